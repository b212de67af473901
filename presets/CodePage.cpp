/*
 * Repairs text into well-formed UTF-8. CharLength measures the character at each position, and a
 * valid character is copied whole. Each byte that starts no valid character becomes one U+FFFD,
 * and scanning resumes at the next byte, so a cut-off E2 82 at the end gives two replacements.
 */
#include "presets/CodePage.h"

namespace orvalen3 {

namespace {

// Length of the well-formed character at text[i], or 0.
size_t CharLength(std::string_view text, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  // The bound is checked before the byte is read, so a sequence cut off at the end of text yields
  // 0 instead of reading past it.
  const auto cont = [&](size_t k) { return i + k < text.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  // Leads 0xC0 and 0xC1 fall through to 0 because they could only start overlong two-byte forms.
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F)) return 0;  // overlong, surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F)) return 0;  // overlong, above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharLength(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

}  // namespace orvalen3
