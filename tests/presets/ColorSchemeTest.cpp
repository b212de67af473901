#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "presets/ColorScheme.h"

using namespace orvalen3;

namespace {

const std::vector<int> kDefaultReadout = [] {
  std::vector<int> c{0x232323};
  for (int r = 0; r < 6; ++r) c.insert(c.end(), {0xD7D7D7, 0x434343, 0xA7A8AC, 0x1E1E1E});
  return c;
}();

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t nl = s.find('\n', pos);
    out.push_back(s.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return out;
}

}  // namespace

TEST(ColorScheme, WritesTheReadoutFile) {
  std::string text = WriteColorScheme(ColorSchemeKind::kReadout, kDefaultReadout);
  auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines[0], "gcls");
  EXPECT_EQ(lines[1], "01");
  EXPECT_EQ(lines[2], "#000000");
  EXPECT_EQ(lines[3], "#232323");
  EXPECT_EQ(lines[4], "#000000");
  EXPECT_EQ(lines[5], "#D7D7D7");
  EXPECT_EQ(lines[6], "#434343");
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

TEST(ColorScheme, RoundTripsBothKinds) {
  std::vector<int> readout(25);
  for (int i = 0; i < 25; ++i) readout[i] = 0x010203 * (i + 1);
  auto back = ReadColorScheme(ColorSchemeKind::kReadout, WriteColorScheme(ColorSchemeKind::kReadout, readout));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, readout);
  std::vector<int> ladder = {0xFF382D, 0xFF382D, 0xB6C0C5, 0x5F85A7, 0x386B95, 0x205079};
  std::string m = WriteColorScheme(ColorSchemeKind::kMeter, ladder);
  EXPECT_EQ(m, "mcls\n01\n#FF382D\n#FF382D\n#B6C0C5\n#5F85A7\n#386B95\n#205079\n");
  EXPECT_EQ(*ReadColorScheme(ColorSchemeKind::kMeter, m), ladder);
  // A meter file is not a readout file and the other way round.
  EXPECT_FALSE(ReadColorScheme(ColorSchemeKind::kReadout, m));
}

TEST(ColorScheme, ReaderCases) {
  const std::string ladder = "#000001\n#000002\n#000003\n#000004\n#000005\n#000006\n";
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"mcls\n01\n" + ladder, true},
      {"mclsX\n01\n" + ladder, true},   // text after the tag is ignored
      {"mcl\n01\n" + ladder, false},
      {"mcls\nx1\n" + ladder, false},
      {"mcls\n7\n" + ladder, true},
      {"mcls\n\n" + ladder, false},
      {"mcls\r\n01\r\n" + std::string("#000001\r\n#000002\r\n#000003\r\n#000004\r\n#000005\r\n#000006\r\n"), true},
      {"mcls\n01\n", false},  // no colour: nothing changes
      {"", false},
      {"mcls", false},
  };
  for (const Case& c : cases) {
    auto r = ReadColorScheme(ColorSchemeKind::kMeter, c.text);
    EXPECT_EQ(r.has_value(), c.ok) << c.text;
    if (r) {
      ASSERT_EQ(r->size(), 6u) << c.text;
      EXPECT_EQ((*r)[5], 6) << c.text;
    }
  }
}

// A meter file that ends early gives the colours of the lines it holds, the first ones of the
// ladder; the rest keep theirs. One that ends before its first colour gives nothing.
TEST(ColorScheme, MeterFileCutShortGivesTheColoursItHolds) {
  const std::string ladder[] = {"#000001\n", "#000002\n", "#000003\n", "#000004\n", "#000005\n", "#000006"};
  for (size_t held = 0; held <= std::size(ladder); ++held) {
    std::string text = "mcls\n01\n";
    for (size_t i = 0; i < held; ++i) text += ladder[i];
    auto r = ReadColorScheme(ColorSchemeKind::kMeter, text);
    ASSERT_EQ(r.has_value(), held > 0) << held;
    if (!r) continue;
    ASSERT_EQ(r->size(), held);
    for (size_t i = 0; i < held; ++i) EXPECT_EQ((*r)[i], static_cast<int>(i + 1)) << held;
  }
}

// A readout file that ends early gives the colours of the lines it holds (line 4, then lines 6 on);
// one that ends before its first colour, or whose tag or version line is wrong, gives nothing.
TEST(ColorScheme, ReadoutFileCutShortGivesTheColoursItHolds) {
  std::vector<int> readout(kReadoutSchemeColors);
  for (size_t i = 0; i < readout.size(); ++i) readout[i] = 0x010101 * static_cast<int>(i + 1);
  const std::string whole = WriteColorScheme(ColorSchemeKind::kReadout, readout);
  // The text up to the end of line n (with its line feed when lf).
  auto upTo = [&whole](int n, bool lf = true) {
    size_t end = 0;
    for (int i = 0; i < n; ++i) end = whole.find('\n', end) + 1;
    return whole.substr(0, lf ? end : end - 1);
  };
  struct Case {
    std::string text;
    size_t colours;  // 0: nothing
  } cases[] = {
      {upTo(2), 0},
      {upTo(3), 0},
      {upTo(4), 1},
      {upTo(5), 1},
      {upTo(10), 6},
      {upTo(10, false), 6},  // the last line without its line feed
      {upTo(28), 24},
      {upTo(29), 25},
      {"gcl\n" + upTo(10).substr(5), 0},      // wrong tag
      {"gcls\nx1\n" + upTo(10).substr(8), 0},  // no version number
      {"mcls\n" + upTo(10).substr(5), 0},     // a meter file
  };
  for (const Case& c : cases) {
    auto r = ReadColorScheme(ColorSchemeKind::kReadout, c.text);
    ASSERT_EQ(r.has_value(), c.colours > 0) << c.text;
    if (!r) continue;
    ASSERT_EQ(r->size(), c.colours) << c.text;
    EXPECT_TRUE(std::equal(r->begin(), r->end(), readout.begin())) << c.text;
  }
}

TEST(ColorScheme, ColourLines) {
  EXPECT_EQ(ColorFromHexString("#fff"), 0x000FFF);
  EXPECT_EQ(ColorFromHexString("#FF382D\r\n"), 0xFF382D);
  EXPECT_EQ(ColorFromHexString("FF0000"), 0);
  EXPECT_EQ(ColorFromHexString(""), 0);
  EXPECT_EQ(ColorFromHexString("#"), 0);
  EXPECT_EQ(ColorFromHexString("#zz"), 0);
  EXPECT_EQ(ColorFromHexString("#123456789ABCDEF0123"), 0xDEF0123 & 0xFFFFFF);
  EXPECT_EQ(ColorToHexString(0xFF382D), "#FF382D");
  EXPECT_EQ(ColorToHexString(0), "#000000");
}

TEST(ColorScheme, LongLinesArriveInPieces) {
  // A 3000-character first line is two pieces: the second piece is read as the version line.
  std::string text = "mcls" + std::string(2043, 'x') + "12" + std::string(951, 'y') + "\n" +
                     "#000001\n#000002\n#000003\n#000004\n#000005\n#000006\n";
  auto r = ReadColorScheme(ColorSchemeKind::kMeter, text);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[0], 1);
}

TEST(ColorScheme, FilesAreRegularFilesOnly) {
  auto dir = std::filesystem::temp_directory_path() / ("orvalen3-colors-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "scheme.gcls").string();
  ASSERT_TRUE(SaveColorSchemeFile(file, ColorSchemeKind::kReadout, kDefaultReadout));
  auto back = LoadColorSchemeFile(file, ColorSchemeKind::kReadout);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, kDefaultReadout);
  EXPECT_FALSE(LoadColorSchemeFile((dir / "missing").string(), ColorSchemeKind::kReadout));
  EXPECT_FALSE(LoadColorSchemeFile(dir.string(), ColorSchemeKind::kReadout));  // a directory
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(LoadColorSchemeFile(fifo, ColorSchemeKind::kReadout));  // returns at once, no hang
  EXPECT_FALSE(LoadColorSchemeFile("/dev/zero", ColorSchemeKind::kReadout));
  EXPECT_FALSE(SaveColorSchemeFile((dir / "no" / "such" / "dir").string(), ColorSchemeKind::kMeter,
                                   std::vector<int>(6)));
  std::filesystem::remove_all(dir);
}
