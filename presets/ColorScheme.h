#pragma once
// Colour-scheme files: "gcls" holds the readout colours in 29 lines, "mcls" one meter's
// six-colour ladder in 8 lines. Each line ends with a single line feed; a colour line is
// "#RRGGBB". Colours are ints 0xRRGGBB, as the colour parameters hold them.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/WholeFileWrite.h"

namespace orvalen3 {

enum class ColorSchemeKind { kReadout, kMeter };

inline constexpr size_t kReadoutSchemeColors = 25;
inline constexpr size_t kMeterSchemeColors = 6;
inline constexpr size_t kColorSchemeMaxFileBytes = 1u << 16;

// Parameter index of each readout colour in file order: the area background (line 4), then
// per readout (IL, SL, ML, time, range, peak) text, background, label and inner background.
inline constexpr std::array<int, kReadoutSchemeColors> kReadoutSchemeParams = {
    124, 129, 126, 127, 128, 133, 130, 131, 132, 137, 134, 135, 136,
    141, 138, 139, 140, 145, 142, 143, 144, 149, 146, 147, 148};
inline constexpr int kLoudnessMeterSchemeFirstParam = 104;  // LMC1 to LMC6
inline constexpr int kPeakMeterSchemeFirstParam = 117;      // PKC1 to PKC6

size_t ColorSchemeSize(ColorSchemeKind kind);

// "#" and hexadecimal digits up to the first other character; anything else is black.
int ColorFromHexString(std::string_view text);
std::string ColorToHexString(int rgb);

// The file text for colours given in file order (ColorSchemeSize entries).
std::string WriteColorScheme(ColorSchemeKind kind, std::span<const int> colors);

// The colours of a file in file order. A wrong tag or a missing version line gives nothing. A
// file that ends early gives the colours it holds (at least the first), and the rest keep theirs.
std::optional<std::vector<int>> ReadColorScheme(ColorSchemeKind kind, std::string_view content);

// File wrappers: the path is UTF-8; only a regular file is read, and a file is replaced only
// once the new one is whole.
WriteResult SaveColorSchemeFile(const std::string& path, ColorSchemeKind kind, std::span<const int> colors,
                                EFileWriteMode mode = EFileWriteMode::kReplace);
std::optional<std::vector<int>> LoadColorSchemeFile(const std::string& path, ColorSchemeKind kind);

}  // namespace orvalen3
