/*
 * Reads and writes colour-scheme text. WriteColorScheme emits the tag, a version line "01" and one
 * "#RRGGBB" line per colour, plus two reserved black lines around the first readout colour.
 * ReadColorScheme walks the same layout with LineReader. The file wrappers pass the text through
 * ReadRegularFile, capped at kColorSchemeMaxFileBytes, and WriteWholeFile.
 */
#include "presets/ColorScheme.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "presets/CLocaleNumbers.h"
#include "presets/RegularFile.h"

namespace orvalen3 {

namespace {

// Any kind other than kReadout is treated as a meter file.
const char* Tag(ColorSchemeKind kind) { return kind == ColorSchemeKind::kReadout ? "gcls" : "mcls"; }

// Lines as fgets with a 2048-byte buffer gives them: a longer line arrives in pieces.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : mText(text) {}
  bool Next(std::string_view& line) {
    if (mPos >= mText.size()) return false;
    size_t limit = std::min(mText.size(), mPos + kPiece);
    size_t nl = mText.find('\n', mPos);
    // A piece ends after its line feed or after kPiece bytes, whichever comes first. A
    // 3000-character line plus its line feed gives pieces of 2047 and 954 bytes, and the second
    // piece is read as the next line.
    size_t end = (nl != std::string_view::npos && nl < limit) ? nl + 1 : limit;
    line = mText.substr(mPos, end - mPos);
    mPos = end;
    return true;
  }

 private:
  // One less than the 2048-byte buffer, since fgets keeps the last byte for the terminator.
  static constexpr size_t kPiece = 2047;
  std::string_view mText;
  size_t mPos = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

size_t ColorSchemeSize(ColorSchemeKind kind) {
  return kind == ColorSchemeKind::kReadout ? kReadoutSchemeColors : kMeterSchemeColors;
}

int ColorFromHexString(std::string_view text) {
  if (text.empty() || text[0] != '#') return 0;
  uint32_t v = 0;  // overlong numbers keep their last six digits
  for (size_t i = 1; i < text.size(); ++i) {
    int d = HexDigit(text[i]);
    if (d < 0) break;
    // The uint32_t shift drops the high digits, so "#1234567" gives 0x234567 and "#12" gives 0x12.
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return static_cast<int>(v & 0xFFFFFF);
}

std::string ColorToHexString(int rgb) {
  char buf[8];
  // Only the low 24 bits are written. buf holds '#', six digits and the terminator.
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return buf;
}

std::string WriteColorScheme(ColorSchemeKind kind, std::span<const int> colors) {
  std::string out = std::string(Tag(kind)) + "\n01\n";
  size_t n = ColorSchemeSize(kind);
  for (size_t i = 0; i < n; ++i) {
    if (kind == ColorSchemeKind::kReadout && i == 0) out += "#000000\n";  // reserved, line 3
    // Missing colours are written as black, so the file always has the full line count.
    out += ColorToHexString(i < colors.size() ? colors[i] : 0) + "\n";
    if (kind == ColorSchemeKind::kReadout && i == 0) out += "#000000\n";  // reserved, line 5
  }
  return out;
}

std::optional<std::vector<int>> ReadColorScheme(ColorSchemeKind kind, std::string_view content) {
  LineReader lines(content);
  std::string_view line;
  // Only the first four bytes are compared, so a first line "gclsX" still passes for a readout
  // file.
  if (!lines.Next(line) || line.substr(0, 4) != Tag(kind)) return std::nullopt;
  // The version line is only checked to begin with an integer; its value is not compared.
  if (!lines.Next(line) || !StartsWithCInt(line)) return std::nullopt;
  std::vector<int> colors;
  const bool readout = kind == ColorSchemeKind::kReadout;
  const size_t n = ColorSchemeSize(kind);
  for (size_t i = 0; i < n; ++i) {
    if (readout && i == 0 && !lines.Next(line)) break;  // reserved line 3
    if (!lines.Next(line)) break;
    // A line that is not a colour gives black (0) rather than ending the read.
    colors.push_back(ColorFromHexString(line));
    if (readout && i == 0 && !lines.Next(line)) break;  // reserved line 5
  }
  // A file cut short still sets the colours it holds.
  if (colors.empty()) return std::nullopt;
  return colors;
}

WriteResult SaveColorSchemeFile(const std::string& path, ColorSchemeKind kind, std::span<const int> colors,
                                EFileWriteMode mode) {
  return WriteWholeFile(path, WriteColorScheme(kind, colors), mode);
}

std::optional<std::vector<int>> LoadColorSchemeFile(const std::string& path, ColorSchemeKind kind) {
  auto content = ReadRegularFile(path, kColorSchemeMaxFileBytes);
  if (!content) return std::nullopt;
  return ReadColorScheme(kind, *content);
}

}  // namespace orvalen3
