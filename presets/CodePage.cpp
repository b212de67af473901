#include "presets/CodePage.h"

namespace orvalen3 {

std::string_view TruncateUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t cut = maxBytes;
  // Step back over continuation bytes (10xxxxxx) to the start of the character that would be split.
  size_t back = 0;
  while (cut > 0 && back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
    ++back;
  }
  return text.substr(0, cut);
}

}  // namespace orvalen3
