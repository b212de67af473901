/*
 * Walks UTF-8 text one sequence at a time using SequenceLength, which accepts only well-formed
 * sequences: no overlong forms, no surrogates and nothing past U+10FFFF. Counting, offsets and
 * truncation treat each malformed byte as one unit. Every loop therefore always advances, and on
 * valid text each result falls on a code point boundary.
 */
#include "kit/graphics/Utf8.h"

namespace utf8
{
namespace
{
// Length of the well-formed sequence starting at i, or 0.
std::size_t SequenceLength(std::string_view s, std::size_t i)
{
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n;
  unsigned min;
  if (c < 0x80)
    return 1;
  if ((c & 0xE0) == 0xC0) { n = 2; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { n = 3; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { n = 4; min = 0x10000; }
  else return 0;
  if (i + n > s.size())
    return 0;
  // Keeps the lead byte's payload bits: for n = 3, 0x7F >> 3 = 0x0F keeps the low four bits of a
  // 1110xxxx byte.
  unsigned cp = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k)
  {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), surrogates, and values past the
  // Unicode range.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}
} // namespace

std::string Sanitize(std::string_view s)
{
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();)
  {
    const std::size_t n = SequenceLength(s, i);
    // Each bad byte becomes one '?' and scanning resumes at the next byte, so a cut-off three-byte
    // sequence yields one '?' per byte.
    if (n == 0) { out += '?'; ++i; }
    else { out.append(s.substr(i, n)); i += n; }
  }
  return out;
}

std::size_t Offset(std::string_view s, std::size_t n)
{
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k)
  {
    const std::size_t len = SequenceLength(s, i);
    i += len ? len : 1;
  }
  return i < s.size() ? i : s.size();
}

std::size_t Length(std::string_view s)
{
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++count)
  {
    const std::size_t len = SequenceLength(s, i);
    i += len ? len : 1;
  }
  return count;
}

std::string Head(std::string_view s, std::size_t n) { return std::string(s.substr(0, Offset(s, n))); }

std::string Tail(std::string_view s, std::size_t n)
{
  const std::size_t len = Length(s);
  // Counts code points first, then cuts at code point len - n: with 5 code points, Tail(s, 2)
  // starts at code point 3.
  return n >= len ? std::string(s) : std::string(s.substr(Offset(s, len - n)));
}

std::string TruncateBytes(std::string_view s, std::size_t maxBytes)
{
  std::size_t i = 0;
  while (i < s.size())
  {
    std::size_t len = SequenceLength(s, i);
    if (len == 0) len = 1;
    // Stops before a sequence that would cross the limit, so the result can be up to three bytes
    // shorter than maxBytes.
    if (i + len > maxBytes)
      break;
    i += len;
  }
  return std::string(s.substr(0, i));
}
std::string Encode(char32_t cp)
{
  std::string out;
  if (cp < 0x80)
    out.push_back(char(cp));
  else if (cp < 0x800)
  {
    // Two bytes, 110xxxxx then 10xxxxxx: U+00E9 gives C3 A9.
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
  else if (cp < 0x10000)
  {
    // Surrogate values give an empty string, the same values SequenceLength refuses.
    if (cp >= 0xD800 && cp <= 0xDFFF)
      return out;
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
  else if (cp <= 0x10FFFF)
  {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
  return out;
}
} // namespace utf8
