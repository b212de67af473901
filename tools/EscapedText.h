#pragma once

#include <string>
#include <string_view>

// text on one line whatever it holds: backslashes and control characters (C0, DEL, and C1 as UTF-8)
// written as escapes (\\, \t, \n, \r, \u00XX), each byte that is not part of valid UTF-8 as \xNN,
// and `quote` as \" when given.
std::string EscapedText(std::string_view text, char quote = '\0');

// The same inside a JSON string (quoted with '"'). JSON has no escape for a byte, so a byte that is
// not valid UTF-8 is carried as the text \xNN (written \\xNN): the value reads as the line form does.
std::string JsonEscapedText(std::string_view text);
