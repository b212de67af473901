#pragma once
// Text for web and file addresses handed to the desktop.
#include <string>
#include <string_view>

// Unreserved characters (letters, digits, "-._~") and the characters of keep stay, every other byte
// becomes %XX.
std::string PercentEncode(std::string_view text, std::string_view keep = {});

// "file://" and the absolute path, each byte outside the unreserved set and "/" percent-encoded, so that
// blanks, "#", "?" and "%" in folder names reach the desktop as part of the path. Empty for a relative path.
std::string FileURLFromPath(std::string_view absolutePath);

// True when the address starts with a scheme ("https:", "file:", ...): letters first, then letters,
// digits, "+", "-" or ".", then a colon. An address starting with "-" can thus never pass for an option.
bool HasURLScheme(std::string_view url);
