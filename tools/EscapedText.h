#pragma once

#include <string>
#include <string_view>

// text on one line whatever it holds: backslashes and control characters (C0, DEL, and C1 as UTF-8)
// written as escapes (\\, \t, \n, \r, \u00XX), and `quote` as \" when given. The JSON output
// quotes with it too.
std::string EscapedText(std::string_view text, char quote = '\0');
