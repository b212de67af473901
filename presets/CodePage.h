#pragma once
// Preset names pass through the ANSI code page on their way into and out of files.
// On Linux the ANSI code page is UTF-8, so both conversions keep the bytes as they are.
#include <string>
#include <string_view>

namespace orvalen3 {

inline std::string UTF8ToACP(std::string_view utf8) { return std::string(utf8); }
inline std::string ACPToUTF8(std::string_view acp) { return std::string(acp); }

// text with every byte that does not belong to a well-formed UTF-8 character replaced by
// U+FFFD. Texts written into a document are valid UTF-8, so the document always reads back.
std::string ValidUtf8(std::string_view text);

}  // namespace orvalen3
