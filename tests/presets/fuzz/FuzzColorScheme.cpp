// libFuzzer target: the colour-scheme reader for both kinds of file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "presets/ColorScheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvalen3;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (ColorSchemeKind kind : {ColorSchemeKind::kReadout, ColorSchemeKind::kMeter}) {
    auto colors = ReadColorScheme(kind, text);
    if (!colors) continue;
    if (colors->size() != ColorSchemeSize(kind)) __builtin_trap();
    for (int c : *colors)
      if (c < 0 || c > 0xFFFFFF) __builtin_trap();
    if (ReadColorScheme(kind, WriteColorScheme(kind, *colors)) != colors) __builtin_trap();
  }
  return 0;
}
