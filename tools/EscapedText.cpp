#include "tools/EscapedText.h"

#include <cstdio>

std::string EscapedText(std::string_view text, char quote)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
  {
    const auto c = static_cast<unsigned char>(text[i]);
    unsigned code = c;
    // A C1 control is two bytes in UTF-8, 0xC2 then 0x80 to 0x9F.
    if (c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80)
      code = static_cast<unsigned char>(text[++i]);
    else if (c >= 0x80)
      code = 0x20;
    if (c == '\\' || (quote && c == static_cast<unsigned char>(quote)))
      out += {'\\', static_cast<char>(c)};
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (code < 0x20 || code >= 0x7F)
    {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", code);
      out += buf;
    }
    else
      out += static_cast<char>(c);
  }
  return out;
}
