// libFuzzer target: the colour-scheme reader for both kinds of file.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "presets/ColorScheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvalen3;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (ColorSchemeKind kind : {ColorSchemeKind::kReadout, ColorSchemeKind::kMeter}) {
    auto colors = ReadColorScheme(kind, text);
    if (!colors) continue;
    // A file may hold fewer colours than a whole scheme, but never none.
    const size_t n = ColorSchemeSize(kind);
    if (colors->empty() || colors->size() > n) __builtin_trap();
    for (int c : *colors)
      if (c < 0 || c > 0xFFFFFF) __builtin_trap();
    // Written out, the colours it lacks are black.
    std::vector<int> whole = *colors;
    whole.resize(n, 0);
    if (ReadColorScheme(kind, WriteColorScheme(kind, *colors)) != whole) __builtin_trap();
  }
  return 0;
}
