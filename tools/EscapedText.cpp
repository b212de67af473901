#include "tools/EscapedText.h"

#include <cstdint>
#include <cstdio>

namespace
{
// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when the byte there
// does not start one (a stray continuation byte, an overlong form, a surrogate, a code point
// past U+10FFFF, or a sequence cut short).
size_t Utf8Sequence(std::string_view text, size_t i, uint32_t& code)
{
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t len = 0;
  uint32_t min = 0;
  if (lead < 0x80)
  {
    code = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF)
    len = 2, min = 0x80, code = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF)
    len = 3, min = 0x800, code = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4)
    len = 4, min = 0x10000, code = lead & 0x07;
  else
    return 0;
  if (text.size() - i < len)
    return 0;
  for (size_t k = 1; k < len; ++k)
  {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (c & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return len;
}

std::string Escaped(std::string_view text, char quote, bool json)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();)
  {
    const auto c = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    const size_t len = Utf8Sequence(text, i, code);
    char buf[12];
    if (len == 0)
    {
      std::snprintf(buf, sizeof buf, json ? "\\\\x%02x" : "\\x%02x", c);
      out += buf;
      i += 1;
      continue;
    }
    if (c == '\\' || (quote && c == static_cast<unsigned char>(quote)))
      out += {'\\', static_cast<char>(c)};
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
    {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(code));
      out += buf;
    }
    else
      out.append(text.substr(i, len));
    i += len;
  }
  return out;
}
} // namespace

std::string EscapedText(std::string_view text, char quote) { return Escaped(text, quote, false); }

std::string JsonEscapedText(std::string_view text) { return Escaped(text, '"', true); }
