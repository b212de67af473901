#include <ebur128.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "ToolRunner.h"

namespace
{
// EBU Tech 3341 case 1: stereo 1 kHz sine at -23 dBFS for 20 s, measured with BS.1770 settings.
std::vector<float> Sine(int channels, int sampleRate, double seconds, double dbfs, double hz = 1000.0)
{
  const double amp = std::pow(10.0, dbfs / 20.0);
  const size_t frames = static_cast<size_t>(seconds * sampleRate);
  std::vector<float> data(frames * channels);
  for (size_t f = 0; f < frames; ++f)
  {
    const float v = static_cast<float>(amp * std::sin(2.0 * M_PI * hz * f / sampleRate));
    for (int c = 0; c < channels; ++c)
      data[f * channels + c] = v;
  }
  return data;
}

const std::vector<std::string> kBs1770 = {"--set", "WFilter Mode=Leq(K)", "--set", "Gating mode=G10",
                                          "--set", "ML Integration Time=400", "--set", "SL Integration Time=3000"};

std::vector<std::string> Args(std::initializer_list<std::vector<std::string>> parts)
{
  std::vector<std::string> all;
  for (const auto& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Measures wav as JSON through the linked-in code ("") or a deliverable ("vst2", "vst3").
ToolRun MeasureJsonThrough(const std::filesystem::path& wav, const char* format)
{
  std::vector<std::string> args{"measure", wav.string(), "--json"};
  if (*format)
    args.insert(args.end(), {"--format", format});
  return RunTool(args);
}
} // namespace

TEST(OfflineHost, Tech3341Case1ReadsMinus23Integrated)
{
  TempDir dir;
  const auto wav = dir.Path() / "case1.wav";
  WriteWav(wav, 2, 48000, Sine(2, 48000, 20.0, -23.0));
  const ToolRun run = RunTool(Args({{"measure", wav.string(), "--json"}, kBs1770}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonValue(run.out, "integrated"), "-23.0") << run.out;
  EXPECT_EQ(JsonValue(run.out, "shortTerm"), "-23.0");
  EXPECT_EQ(JsonValue(run.out, "momentary"), "-23.0");
  EXPECT_EQ(JsonValue(run.out, "peakMax"), "-23.0");
  EXPECT_EQ(JsonValue(run.out, "loudnessRange"), "0.0");
  EXPECT_EQ(JsonValue(run.out, "dialogPercentage"), "null"); // no Dial gating
  EXPECT_EQ(JsonValue(run.out, "ilMaxAlert"), "0");
  EXPECT_EQ(JsonValue(run.out, "unit"), "\"dBFS\"");
  EXPECT_EQ(JsonValue(run.out, "referenceOffset"), "0.0");
  for (const char* key : {"plr", "psr", "peak", "shortTermMax", "momentaryMax", "rangeLow", "rangeHigh",
                          "dialogPresence", "slMaxAlert", "mlMaxAlert", "peakMaxAlert"})
    EXPECT_NE(JsonValue(run.out, key), "<missing>") << key;
}

TEST(OfflineHost, LoudnessIsRelativeToTheReferenceOffset)
{
  TempDir dir;
  const auto wav = dir.Path() / "case1.wav";
  WriteWav(wav, 2, 48000, Sine(2, 48000, 20.0, -23.0));
  const ToolRun run =
    RunTool(Args({{"measure", wav.string(), "--json", "--set", "Reference Offset=-23", "--set", "LM Unit Mode=LU"},
                  kBs1770}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonValue(run.out, "integrated"), "0.0") << run.out;
  EXPECT_EQ(JsonValue(run.out, "peakMax"), "-23.0"); // peaks stay absolute
  EXPECT_EQ(JsonValue(run.out, "unit"), "\"LU\"");
  EXPECT_EQ(JsonValue(run.out, "referenceOffset"), "-23.0");
}

TEST(OfflineHost, SilenceHasNoData)
{
  TempDir dir;
  const auto wav = dir.Path() / "silence.wav";
  WriteWav(wav, 1, 44100, std::vector<float>(44100, 0.0f));
  const ToolRun run = RunTool(Args({{"measure", wav.string(), "--json", "--set", "Channel Config=Left"}, kBs1770}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* key : {"integrated", "shortTerm", "momentary", "loudnessRange", "plr", "psr", "peak", "peakMax"})
    EXPECT_EQ(JsonValue(run.out, key), "null") << key << " in " << run.out;
}

TEST(OfflineHost, TableOutputNamesValuesAndUnit)
{
  TempDir dir;
  const auto wav = dir.Path() / "tone.wav";
  WriteWav(wav, 2, 48000, Sine(2, 48000, 3.0, -20.0));
  const ToolRun run = RunTool(Args({{"measure", wav.string()}, kBs1770}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Integrated"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Reference offset"), std::string::npos);
  EXPECT_NE(run.out.find(" dBFS\n"), std::string::npos);
}

// A signal whose level and peaks change inside every block, so any block-size dependence shows.
TEST(OfflineHost, BlockSizeDoesNotChangeTheResult)
{
  TempDir dir;
  const auto wav = dir.Path() / "varied.wav";
  const int sr = 48000;
  std::vector<float> data(static_cast<size_t>(sr * 2.5) * 2);
  uint32_t seed = 12345;
  for (size_t f = 0; f < data.size() / 2; ++f)
  {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / (1u << 24) - 0.5);
    const double env = 0.05 + 0.45 * std::fabs(std::sin(2.0 * M_PI * 0.7 * f / sr));
    data[2 * f] = static_cast<float>(env * noise + 0.1 * std::sin(2.0 * M_PI * 440.0 * f / sr));
    data[2 * f + 1] = static_cast<float>(env * 0.5 * noise);
  }
  WriteWav(wav, 2, sr, data);
  std::string first;
  for (const char* block : {"1", "7", "512", "4096", "48000"})
  {
    const ToolRun run = RunTool(Args({{"measure", wav.string(), "--json", "--block", block, "--set",
                                       "Peak Mode=True Peak", "--set", "TP Max Level=-12", "--set",
                                       "SL Max Mode=On"},
                                      kBs1770}));
    ASSERT_EQ(run.exitCode, 0) << block << ": " << run.err;
    if (first.empty())
      first = run.out;
    EXPECT_EQ(run.out, first) << "block size " << block;
  }
  EXPECT_NE(JsonValue(first, "integrated"), "null");
}

struct ErrorCase
{
  const char* name;
  std::vector<std::string> args; // FILE stands for a valid stereo file, BAD for a text file
  const char* message;           // part of the one-line message
  bool everyPath = true;         // the paths through the deliverables refuse it with the same line
};

class OfflineHostErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(OfflineHostErrors, ExitTwoWithOneLine)
{
  TempDir dir;
  const auto wav = dir.Path() / "ok.wav";
  WriteWav(wav, 2, 48000, Sine(2, 48000, 0.2, -20.0));
  const auto bad = dir.Path() / "notaudio.wav";
  std::ofstream(bad) << "this is not audio\n";
  const auto slow = dir.Path() / "slow.wav";
  WriteWav(slow, 1, 4000, std::vector<float>(4000, 0.1f));
  const auto many = dir.Path() / "eleven.wav";
  WriteWav(many, 11, 48000, std::vector<float>(11 * 4800, 0.1f));
  const auto wide = dir.Path() / "sixtyfive.wav";
  WriteWav(wide, 65, 48000, std::vector<float>(65 * 4800, 0.1f));
  std::vector<std::string> args;
  for (auto a : GetParam().args)
  {
    if (a == "FILE")
      a = wav.string();
    else if (a == "BAD")
      a = bad.string();
    else if (a == "SLOW")
      a = slow.string();
    else if (a == "ELEVEN")
      a = many.string();
    else if (a == "SIXTYFIVE")
      a = wide.string();
    else if (a == "MISSING")
      a = (dir.Path() / "nothing-here.wav").string();
    args.push_back(a);
  }
  const ToolRun run = RunTool(args);
  EXPECT_EQ(run.exitCode, 2) << run.out;
  EXPECT_TRUE(run.out.empty()) << run.out;
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err; // one line
  EXPECT_TRUE(std::none_of(run.err.begin(), run.err.end() - 1, [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    << run.err; // and no control character that a terminal would act on
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  if (!GetParam().everyPath)
    return;
  for (const char* format : {"vst2", "vst3"})
  {
    std::vector<std::string> loaded = args;
    loaded.insert(loaded.end(), {"--format", format});
    const ToolRun other = RunTool(loaded);
    EXPECT_EQ(other.exitCode, 2) << format;
    EXPECT_EQ(other.err, run.err) << format;
  }
}

INSTANTIATE_TEST_SUITE_P(
  Paths, OfflineHostErrors,
  ::testing::Values(ErrorCase{"MissingFile", {"measure", "MISSING"}, "nothing-here.wav"},
                    ErrorCase{"UnreadableFile", {"measure", "BAD"}, "cannot read"},
                    ErrorCase{"UnknownParameter", {"measure", "FILE", "--set", "Loudness Knob=3"}, "unknown parameter"},
                    ErrorCase{"ValueOutOfRange", {"measure", "FILE", "--set", "PreGain=61"}, "out of range"},
                    ErrorCase{"UnknownDisplayText", {"measure", "FILE", "--set", "Gating mode=G12"}, "not a value"},
                    ErrorCase{"TooManyChannels", {"measure", "ELEVEN"}, "11 channels"},
                    ErrorCase{"SixtyFiveChannels", {"measure", "SIXTYFIVE"}, "65 channels"},
                    ErrorCase{"Hexadecimal", {"measure", "FILE", "--set", "PreGain=0x10"}, "not a value"},
                    ErrorCase{"Exponent", {"measure", "FILE", "--set", "PreGain=1e1"}, "not a value"},
                    ErrorCase{"Infinity", {"measure", "FILE", "--set", "PreGain=-inf"}, "not a value"},
                    ErrorCase{"InfinityWord", {"measure", "FILE", "--set", "PreGain=Infinity"}, "not a value"},
                    ErrorCase{"TwoSigns", {"measure", "FILE", "--set", "PreGain=+-3"}, "not a value"},
                    ErrorCase{"LonePoint", {"measure", "FILE", "--set", "PreGain=."}, "not a value"},
                    ErrorCase{"TwoPoints", {"measure", "FILE", "--set", "PreGain=1.2.3"}, "not a value"},
                    ErrorCase{"BlankInside", {"measure", "FILE", "--set", "PreGain=3 5"}, "not a value"},
                    ErrorCase{"OnlyBlanks", {"measure", "FILE", "--set", "PreGain= \t"}, "a decimal number from -60 to 60"},
                    ErrorCase{"UnknownCommand", {"mesure", "FILE"}, "unknown command \"mesure\" (orvalen3 --help shows the usage)", false},
                    ErrorCase{"UnknownOption", {"measure", "FILE", "--jsno"}, "unknown option \"--jsno\" (orvalen3 --help"},
                    ErrorCase{"OptionAfterTheEnd", {"measure", "--", "FILE", "--json"}, "more than one file given (\"--json\")"},
                    ErrorCase{"PresetsTakeNoFile", {"presets", "FILE"}, "presets takes no arguments", false},
                    ErrorCase{"Underflow", {"measure", "FILE", "--set", "PreGain=1e-400"}, "not a value"},
                    ErrorCase{"Overflow", {"measure", "FILE", "--set", "PreGain=" + std::string(5000, '9')}, "out of range"},
                    ErrorCase{"RawCarriageReturn", {"measure", "FILE", "--set", "PreGain=3\r"}, "\"3\\r\" is not a value"},
                    ErrorCase{"ControlCharactersInName", {"measure", "FILE", "--set", "Pre\x1b\nGain=3"},
                              "unknown parameter \"Pre\\u001b\\nGain\""},
                    ErrorCase{"NotANumber", {"measure", "FILE", "--set", "PreGain=nan"}, "not a value"},
                    ErrorCase{"UnsupportedSampleRate", {"measure", "SLOW"}, "4000 Hz"},
                    ErrorCase{"NoFile", {"measure"}, "missing FILE"},
                    ErrorCase{"NoCommand", {}, "missing command", false},
                    ErrorCase{"BadBlockSize", {"measure", "FILE", "--block", "0"}, "block size"},
                    ErrorCase{"SetWithoutValue", {"measure", "FILE", "--set", "PreGain"}, "NAME=VALUE"}),
  [](const auto& info) { return std::string(info.param.name); });

// An RF64 file whose ds64 chunk gives sizes beyond what it holds, up to and past what a signed
// 64-bit number holds: the reader's seeks past such a data chunk do not wrap (the sanitizer build
// checks), and the frames the file holds are measured with the warning, on every path.
TEST(OfflineHost, RF64WithTheLargestDataSizeIsMeasuredWithAWarning)
{
  TempDir dir;
  const auto wav = dir.Path() / "huge.wav";
  const int frames = 4800;
  const uint64_t largest = std::numeric_limits<int64_t>::max();
  const struct
  {
    const char* what;
    uint64_t size;
    bool riffSize, sampleCount; // also set to the size
    uint64_t declared;          // frames the warning gives
  } cases[] = {
    {"data size", largest, false, false, largest / 4},
    {"data and RIFF size", largest, true, false, largest / 4},
    {"all three", largest, true, true, largest / 4},
    {"data size 2^63", largest + 1, false, false, (largest + 1) / 4},
    {"all three 2^63", largest + 1, true, true, (largest + 1) / 4},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 48000;
    info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(wav.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    const std::vector<float> data = Sine(2, 48000, 0.1, -20.0);
    ASSERT_EQ(sf_writef_float(out, data.data(), frames), frames);
    sf_close(out);
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t ds64 = bytes.find("ds64");
    ASSERT_NE(ds64, std::string::npos);
    std::memcpy(bytes.data() + ds64 + 16, &c.size, 8);
    if (c.riffSize)
      std::memcpy(bytes.data() + ds64 + 8, &c.size, 8);
    if (c.sampleCount)
      std::memcpy(bytes.data() + ds64 + 24, &c.size, 8);
    std::ofstream(wav, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (const char* format : {"", "vst2", "vst3"})
    {
      SCOPED_TRACE(format);
      const ToolRun run = MeasureJsonThrough(wav, format);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(WithoutDefaultsNote(run.err), "orvalen3: warning: \"" + wav.string() + "\" declares " +
                                                  std::to_string(c.declared) + " frames but holds " +
                                                  std::to_string(frames) + "; the frames found are measured\n");
      EXPECT_EQ(JsonValue(run.out, "peakMax"), "-20.0") << run.out;
    }
  }
}

// A plain decimal is taken at any length while it is in range: one too small for a double reads as
// zero, and long runs of digits read as their value.
TEST(OfflineHost, LongPlainDecimalsInRangeAreTaken)
{
  TempDir dir;
  const auto wav = dir.Path() / "tone.wav";
  WriteWav(wav, 2, 48000, Sine(2, 48000, 0.5, -20.0));
  const struct
  {
    std::string value;
    const char* same; // a short value that measures alike
  } cases[] = {
    {"0." + std::string(330, '0') + "1", "0"},
    {"-." + std::string(1000, '0') + "7", "0"},
    {"+0." + std::string(320, '0') + "1", "0"},
    {"3." + std::string(600, '0'), "3"},
    {std::string(700, '0') + "3", "3"},
    {"-2." + std::string(400, '9'), "-3"},
    {"59." + std::string(400, '9'), "60"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.value.substr(0, 12) + "... (" + std::to_string(c.value.size()) + " characters)");
    const ToolRun run = RunTool({"measure", wav.string(), "--json", "--set", "PreGain=" + c.value});
    const ToolRun same = RunTool({"measure", wav.string(), "--json", "--set", std::string("PreGain=") + c.same});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, same.out);
  }
}

// An output option naming the input file, under any spelling or link, is refused before anything
// is written, on every path.
TEST(OfflineHost, OutputsNeverReplaceTheInput)
{
  TempDir dir;
  const auto wav = dir.Path() / "in.wav";
  WriteWav(wav, 2, 48000, Sine(2, 48000, 0.5, -20.0));
  std::ifstream original(wav, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
  const auto hard = dir.Path() / "hard.wav";
  const auto soft = dir.Path() / "soft.wav";
  std::filesystem::create_hard_link(wav, hard);
  std::filesystem::create_symlink(wav, soft);
  const std::string spellings[] = {wav.string(), (dir.Path() / "." / "in.wav").string(), hard.string(), soft.string()};
  for (const std::string& target : spellings)
    for (const char* option : {"--save-state", "--csv", "--log"})
      for (const char* format : {"", "vst2", "vst3"})
      {
        if (*format && std::string(option) != "--save-state")
          continue;
        std::vector<std::string> args{"measure", wav.string(), option, target};
        if (*format)
          args.insert(args.end(), {"--format", format});
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2) << option << " " << target << " " << format;
        EXPECT_NE(run.err.find("names an input file"), std::string::npos) << run.err;
      }
  std::ifstream after(wav, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
  // A state saved back where it was restored from is an update, not a loss.
  const auto state = (dir.Path() / "state.bin").string();
  ASSERT_EQ(RunTool({"measure", wav.string(), "--save-state", state}).exitCode, 0);
  EXPECT_EQ(RunTool({"measure", wav.string(), "--restore", state, "--save-state", state}).exitCode, 0);
  const ToolRun overState = RunTool({"measure", wav.string(), "--restore", state, "--csv", state});
  EXPECT_EQ(overState.exitCode, 2) << overState.err;
}

// The peak read at the end of a file is the last interval's, also when the file ends on a
// 100 ms mark.
TEST(OfflineHost, PeakAtTheEndOfTheFile)
{
  TempDir dir;
  for (const double seconds : {1.0, 1.05})
  {
    const auto wav = dir.Path() / "tone.wav";
    WriteWav(wav, 2, 48000, Sine(2, 48000, seconds, -20.0));
    const ToolRun run = RunTool({"measure", wav.string(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue(run.out, "peak"), "-20.0") << seconds << ": " << run.out;
  }
}

// The loudness unit as the editor shows it: "FS" follows the unit word while the reference offset
// is 0; ranges keep the word.
TEST(OfflineHost, UnitsFollowTheEditor)
{
  TempDir dir;
  const auto wav = dir.Path() / "tone.wav";
  WriteWav(wav, 2, 48000, Sine(2, 48000, 1.0, -20.0));
  const struct
  {
    const char* mode;
    const char* offset;
    const char* unit;
    const char* range;
  } cases[] = {{"dB", "0", "dBFS", "dB"}, {"LU", "0", "LUFS", "LU"}, {"LK", "0", "LKFS", "LK"},
               {"LU", "-23", "LU", "LU"}, {"dB", "-20", "dB", "dB"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.mode) + " " + c.offset);
    const std::vector<std::string> sets = {"--set", std::string("LM Unit Mode=") + c.mode, "--set",
                                           std::string("Reference Offset=") + c.offset};
    ToolRun run = RunTool(Args({{"measure", wav.string(), "--json"}, sets}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue(run.out, "unit"), "\"" + std::string(c.unit) + "\"") << run.out;
    EXPECT_EQ(JsonValue(run.out, "rangeUnit"), "\"" + std::string(c.range) + "\"") << run.out;
    run = RunTool(Args({{"measure", wav.string()}, sets}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("Integrated +-?[0-9.]+ " + std::string(c.unit) + "\n"))) << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("PLR +-?[0-9.]+ " + std::string(c.range) + "\n"))) << run.out;
  }
}

// Without a "Channel Config" from the user, the file's channel count chooses configuration and
// routing from the parameters' own texts; every path measures alike.
TEST(OfflineHost, ChannelLayoutFollowsTheFile)
{
  TempDir dir;
  const char* expected[][2] = {{"Left", "(1:1)"},        {"Stereo", "2.0 Stereo"},    {"2.1/3.0 Ch", "3.0 Cine"},
                               {"3.1/4.0 Ch", "4.0 Music"}, {"4.1/5.0 Ch", "5.0 Cine"},   {"5.1/6.0 Ch", "5.1 ITU"},
                               {"6.1/7.0 Ch", "6.1 Cine"},  {"7.1/8.0 Ch", "7.1 Dolby2"}, {"8.1/9.0 Ch", "8.1 Music"},
                               {"9.1/10.0 Ch", "9.1 DTS2"}};
  for (int channels = 1; channels <= 10; ++channels)
  {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    const auto wav = dir.Path() / ("ch" + std::to_string(channels) + ".wav");
    WriteWav(wav, channels, 48000, Sine(channels, 48000, 0.5, -20.0));
    const ToolRun run = RunTool({"measure", wav.string(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, kDefaultsNote);
    EXPECT_EQ(JsonValue(run.out, "channelConfig"), "\"" + std::string(expected[channels - 1][0]) + "\"");
    EXPECT_EQ(JsonValue(run.out, "channelRouting"), "\"" + std::string(expected[channels - 1][1]) + "\"");
    if (channels == 6)
      for (const char* format : {"vst2", "vst3"})
      {
        const ToolRun other = RunTool({"measure", wav.string(), "--json", "--format", format});
        ASSERT_EQ(other.exitCode, 0) << other.err;
        EXPECT_EQ(other.out, run.out) << format;
      }
  }
  const auto wav = dir.Path() / "ch6.wav";
  // The table's line says which of the two the host chose.
  const struct
  {
    std::vector<std::string> args;
    const char* line;
  } lines[] = {
    {{}, "  Channels: \"5.1/6.0 Ch\", routing \"5.1 ITU\" (chosen for the file's channels)\n"},
    {{"--set", "Channel Routing=5.1 Film"},
     "  Channels: \"5.1/6.0 Ch\" (chosen for the file's channels), routing \"5.1 Film\" (from --set)\n"},
    {{"--set", "Channel Config=Stereo"}, "  Channels: \"Stereo\", routing \"2.0 Stereo\"\n"},
  };
  for (const auto& l : lines)
    for (const char* format : {"", "vst3"})
    {
      std::vector<std::string> args = {"measure", wav.string()};
      args.insert(args.end(), l.args.begin(), l.args.end());
      if (*format)
        args.insert(args.end(), {"--format", format});
      const ToolRun table = RunTool(args);
      EXPECT_NE(table.out.find(l.line), std::string::npos) << format << "\n" << table.out;
    }
  // The user's configuration stays; the channels it leaves out are named on stderr.
  ToolRun run = RunTool({"measure", wav.string(), "--json", "--set", "Channel Config=Stereo"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonValue(run.out, "channelConfig"), "\"Stereo\"");
  EXPECT_EQ(run.err, "orvalen3: warning: \"" + wav.string() +
                       "\" has 6 channels; Channel Config \"Stereo\" leaves channels 3, 4, 5, 6 unmeasured\n" +
                       kDefaultsNote);
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1); // stdout stays one JSON line
  // A user's routing is kept with the chosen configuration.
  run = RunTool({"measure", wav.string(), "--json", "--set", "Channel Routing=5.1 Film"});
  EXPECT_EQ(JsonValue(run.out, "channelConfig"), "\"5.1/6.0 Ch\"");
  EXPECT_EQ(JsonValue(run.out, "channelRouting"), "\"5.1 Film\"");
}

// A 5.1 programme in WAV order through the README's main job: the same integrated loudness as
// libebur128 (which weighs L R C Ls Rs and leaves the LFE out, as BS.1770 does).
TEST(OfflineHost, FivePointOneMatchesLibebur128)
{
  TempDir dir;
  const auto wav = dir.Path() / "five-one.wav";
  const int sr = 48000, channels = 6;
  const size_t frames = static_cast<size_t>(sr) * 12;
  // Each channel its own tone and level, moving in loudness so the gates matter; a loud LFE.
  const double hz[channels] = {1000.0, 700.0, 500.0, 60.0, 2000.0, 3000.0};
  const double db[channels] = {-26.0, -28.0, -22.0, -8.0, -27.0, -30.0};
  std::vector<float> data(frames * channels);
  for (size_t f = 0; f < frames; ++f)
  {
    const double env = 0.3 + 0.7 * std::fabs(std::sin(2.0 * M_PI * 0.15 * f / sr));
    for (int c = 0; c < channels; ++c)
      data[f * channels + c] = static_cast<float>(env * std::pow(10.0, db[c] / 20.0) * std::sin(2.0 * M_PI * hz[c] * f / sr));
  }
  WriteWav(wav, channels, sr, data);
  ebur128_state* st = ebur128_init(channels, sr, EBUR128_MODE_I);
  ASSERT_NE(st, nullptr);
  ebur128_add_frames_float(st, data.data(), frames);
  double expected = 0.0;
  ASSERT_EQ(ebur128_loudness_global(st, &expected), EBUR128_SUCCESS);
  ebur128_destroy(&st);

  const ToolRun run = RunTool({"measure", wav.string(), "--json", "--preset", "EBU R128 LUFS +18"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string il = JsonValue(run.out, "integrated");
  ASSERT_NE(il, "null") << run.out;
  EXPECT_NEAR(std::stod(il), expected, 0.1) << run.out;
  EXPECT_EQ(JsonValue(run.out, "unit"), "\"LUFS\"");
  std::printf("5.1 integrated: %s LUFS here, %.2f LUFS libebur128\n", il.c_str(), expected);
}

// Samples that are not finite read as silence; the run says how many and where the first was.
TEST(OfflineHost, NonFiniteSamplesAreCountedAndPlaced)
{
  TempDir dir;
  const auto wav = dir.Path() / "broken.wav";
  std::vector<float> data = Sine(2, 48000, 1.0, -20.0);
  const auto clean = dir.Path() / "clean.wav";
  WriteWav(clean, 2, 48000, data);
  for (size_t f = 24000; f < 24000 + 100; ++f)
    data[f * 2 + 1] = std::numeric_limits<float>::quiet_NaN();
  data[30000 * 2] = std::numeric_limits<float>::infinity();
  data[30001 * 2 + 1] = -std::numeric_limits<float>::infinity();
  WriteWav(wav, 2, 48000, data);
  for (const char* format : {"", "vst2", "vst3"})
  {
    SCOPED_TRACE(format);
    const ToolRun run = MeasureJsonThrough(wav, format);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue(run.out, "nonFiniteSamples"), "102") << run.out;
    EXPECT_EQ(run.err, "orvalen3: warning: \"" + wav.string() +
                         "\" has 102 samples that are not finite (NaN or infinite), measured as silence; the first "
                         "at 0.500000 s, channel 2\n" + kDefaultsNote);
    EXPECT_NE(JsonValue(run.out, "integrated"), "null");
  }
  const ToolRun run = RunTool({"measure", clean.string(), "--json"});
  EXPECT_EQ(JsonValue(run.out, "nonFiniteSamples"), "0");
  EXPECT_EQ(run.err, kDefaultsNote);
}

// The file is read in large pieces and handed out in blocks: samples that are not finite around
// the seams of those pieces (and at the file's end) are counted once each, the first is placed
// right, and the figures are those of the same file with silence in their place, whatever the block.
TEST(OfflineHost, NonFiniteSamplesAcrossTheReadersPieces)
{
  TempDir dir;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const int channels : {1, 2})
  {
    SCOPED_TRACE(channels);
    const int frames = 70001;
    std::vector<float> data = Sine(channels, 8000, frames / 8000.0, -20.0, 300.0);
    data.resize(static_cast<size_t>(frames) * channels, 0.25f);
    std::vector<float> silenced = data;
    // Frames either side of every multiple of 16384 the file spans, the last sample, and one
    // channel or the other.
    std::vector<size_t> broken;
    for (const size_t seam : {16384u, 32768u, 49152u, 65536u})
      for (const size_t frame : {seam - 1, seam, seam + 1})
        broken.push_back(frame * channels + (frame % channels));
    broken.push_back(data.size() - 1);
    for (size_t i = 0; i < broken.size(); ++i)
    {
      data[broken[i]] = i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf);
      silenced[broken[i]] = 0.0f;
    }
    const auto wav = dir.Path() / "broken.wav";
    const auto clean = dir.Path() / "silenced.wav";
    WriteWav(wav, channels, 8000, data);
    WriteWav(clean, channels, 8000, silenced);
    const std::string count = std::to_string(broken.size());
    char first[64];
    std::snprintf(first, sizeof first, "the first at %.6f s, channel %zu", (broken[0] / channels) / 8000.0,
                  broken[0] % channels + 1);
    const auto figures = [](std::string json) {
      return std::regex_replace(json, std::regex("\"nonFiniteSamples\": [0-9]+"), "");
    };
    for (const char* block : {"7", "512", "1000", "40000"})
    {
      SCOPED_TRACE(block);
      const ToolRun run = RunTool(Args({{"measure", wav.string(), "--json", "--block", block}, kBs1770}));
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(JsonValue(run.out, "nonFiniteSamples"), count) << run.out;
      EXPECT_NE(run.err.find(first), std::string::npos) << run.err;
      const ToolRun reference = RunTool(Args({{"measure", clean.string(), "--json", "--block", block}, kBs1770}));
      ASSERT_EQ(reference.exitCode, 0) << reference.err;
      EXPECT_EQ(JsonValue(reference.out, "nonFiniteSamples"), "0");
      EXPECT_EQ(figures(run.out), figures(reference.out));
    }
  }
}

namespace
{
// Writes the samples in a format of libsndfile's choosing and returns what libsndfile itself
// decodes from that file, reading it by name.
std::vector<float> WriteAndDecode(const std::filesystem::path& path, int format, int channels, int rate,
                                  const std::vector<float>& data)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!out)
    return {};
  sf_writef_float(out, data.data(), static_cast<sf_count_t>(data.size() / channels));
  sf_close(out);
  SF_INFO readInfo{};
  SNDFILE* in = sf_open(path.c_str(), SFM_READ, &readInfo);
  if (!in)
    return {};
  std::vector<float> decoded(static_cast<size_t>(readInfo.frames) * channels);
  sf_readf_float(in, decoded.data(), readInfo.frames);
  sf_close(in);
  return decoded;
}
} // namespace

// The tool reads files in large pieces of its own: formats whose decoders seek about as they open
// and read, and a WAV whose audio starts far behind a large chunk, give the figures of the samples
// libsndfile decodes from them.
TEST(OfflineHost, FormatsThatSeekReadAsLibsndfileDecodesThem)
{
  TempDir dir;
  const int rate = 8000;
  std::vector<float> data = Sine(2, rate, 12.0, -18.0, 250.0);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] *= static_cast<float>(0.5 + 0.5 * std::sin(i * 1e-4));
  const std::pair<const char*, int> formats[] = {{"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                                 {"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
                                                 {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}};
  for (const auto& [name, format] : formats)
  {
    SCOPED_TRACE(name);
    const auto file = dir.Path() / name;
    const std::vector<float> decoded = WriteAndDecode(file, format, 2, rate, data);
    ASSERT_FALSE(decoded.empty());
    const auto reference = dir.Path() / "decoded.wav";
    WriteWav(reference, 2, rate, decoded);
    const ToolRun run = RunTool(Args({{"measure", file.string(), "--json"}, kBs1770}));
    const ToolRun expected = RunTool(Args({{"measure", reference.string(), "--json"}, kBs1770}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected.out);
  }
  // A 300 KB chunk between the header and the format: libsndfile skips it with a seek.
  const auto plain = dir.Path() / "plain.wav";
  WriteWav(plain, 2, rate, data);
  std::ifstream in(plain, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uint32_t junkSize = 300 * 1024;
  std::string junk = "JUNK" + std::string(4, '\0') + std::string(junkSize, 'x');
  std::memcpy(junk.data() + 4, &junkSize, 4);
  bytes.insert(12, junk);
  uint32_t riffSize = 0;
  std::memcpy(&riffSize, bytes.data() + 4, 4);
  riffSize += static_cast<uint32_t>(junk.size());
  std::memcpy(bytes.data() + 4, &riffSize, 4);
  const auto padded = dir.Path() / "padded.wav";
  std::ofstream(padded, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const ToolRun run = RunTool(Args({{"measure", padded.string(), "--json"}, kBs1770}));
  const ToolRun expected = RunTool(Args({{"measure", plain.string(), "--json"}, kBs1770}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, expected.out);
  EXPECT_NE(JsonValue(run.out, "integrated"), "null");
}

// Blanks around a name or a value are not part of it, and a number is a plain decimal with or
// without its sign, leading zeros and point: each spelling measures as the plain one.
TEST(OfflineHost, SpellingsOfOneSettingMeasureAlike)
{
  TempDir dir;
  const auto wav = dir.Path() / "tone.wav";
  WriteWav(wav, 2, 48000, Sine(2, 48000, 0.5, -20.0));
  const struct
  {
    const char* plain;
    std::vector<const char*> spellings;
  } cases[] = {
    {"PreGain=3", {"PreGain= 3", "PreGain=3 ", "PreGain=\t3\t", " PreGain =3", "PreGain=+3", "PreGain=3.", "PreGain=003.000"}},
    {"PreGain=-0.5", {"PreGain=-.5", "PreGain= -0.50 "}},
    {"Gating mode=G10", {"Gating mode= G10 ", "gating mode=G10"}},
  };
  for (const auto& c : cases)
  {
    const ToolRun plain = RunTool({"measure", wav.string(), "--json", "--set", c.plain});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    for (const char* spelling : c.spellings)
    {
      const ToolRun run = RunTool({"measure", wav.string(), "--json", "--set", spelling});
      EXPECT_EQ(run.exitCode, 0) << spelling << ": " << run.err;
      EXPECT_EQ(run.out, plain.out) << spelling;
    }
  }
  // The setting does take effect.
  const ToolRun flat = RunTool({"measure", wav.string(), "--json"});
  const ToolRun gained = RunTool({"measure", wav.string(), "--json", "--set", "PreGain= 3 "});
  EXPECT_EQ(JsonValue(flat.out, "peakMax"), "-20.0");
  EXPECT_EQ(JsonValue(gained.out, "peakMax"), "-17.0");
}

// The usage: asked for anywhere before the end of the options, it is printed whole on stdout with
// exit code 0, and nothing is measured.
TEST(OfflineHost, HelpPrintsTheUsage)
{
  TempDir dir;
  const auto wav = dir.Path() / "tone.wav";
  WriteWav(wav, 2, 48000, Sine(2, 48000, 0.5, -20.0));
  const std::vector<std::vector<std::string>> asks = {
    {"--help"}, {"-h"}, {"measure", "--help"}, {"measure", "-h"}, {"measure", wav.string(), "--json", "--help"},
    {"measure", "--set", "PreGain=3", "-h", wav.string()}, {"presets", "--help"}};
  const ToolRun first = RunTool(asks[0]);
  for (const auto& args : asks)
  {
    const ToolRun run = RunTool(args);
    SCOPED_TRACE(args.back());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, first.out);
  }
  EXPECT_EQ(first.out.rfind("usage: orvalen3 measure [OPTION]... [--] FILE\n", 0), 0) << first.out;
  for (const char* option : {"--preset NAME", "--restore FILE", "--set NAME=VALUE", "--block N", "--json",
                             "--format vst2|vst3", "--save-state FILE", "--csv FILE", "--log FILE", "-h, --help",
                             "\n  --  ", "orvalen3 presets", "EBU R128 LUFS +18"})
    EXPECT_NE(first.out.find(option), std::string::npos) << option;
}

// "--" ends the options: what follows is the file, even when it looks like an option.
TEST(OfflineHost, DoubleDashEndsTheOptions)
{
  TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  WriteWav(dir.Path() / "-tone.wav", 2, 48000, Sine(2, 48000, 0.5, -20.0));
  WriteWav(dir.Path() / "--help", 2, 48000, Sine(2, 48000, 0.5, -14.0));
  const ToolRun plain = RunTool({"measure", "--json", (dir.Path() / "-tone.wav").string()});
  const struct
  {
    std::vector<std::string> args;
    int exitCode;
    const char* out; // part of stdout
    const char* err; // part of stderr
  } cases[] = {
    {{"measure", "--json", "--", "-tone.wav"}, 0, "\"peakMax\": -20.0", ""},
    {{"measure", "--", "--help"}, 0, "--help: 2 ch, 48000 Hz, 0.5 s\n", ""},
    {{"measure", "--json", "--", "--help"}, 0, "\"peakMax\": -14.0", ""},
    {{"measure", "-tone.wav"}, 2, "", "unknown option \"-tone.wav\""},
    {{"measure", "--", "-tone.wav", "--json"}, 2, "", "more than one file given (\"--json\")"},
    {{"measure", "--json", "--"}, 2, "", "missing FILE"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.args.back());
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  EXPECT_EQ(RunTool({"measure", "--json", "--", "-tone.wav"}).out, plain.out);
  std::filesystem::current_path(before);
}

// A WAV file whose data chunk declares more frames than the file holds is measured as it is, with
// one warning giving the frames declared and found, on every path. Files that declare what they
// hold, or leave the length open as a stream writer does, or whose blocks are not frames, get none.
TEST(OfflineHost, FileShorterThanItsHeaderSaysIsMeasuredWithAWarning)
{
  TempDir dir;
  const int declared = 48000;
  const struct
  {
    const char* what;
    int format;
    int channels;
    int frameBytes;   // 0: not a whole number of bytes per frame
    long long keep;   // frames left in the file, -1 all
    int extraBytes;   // of a frame cut in two
    bool openLength;  // the data chunk's size set to 0xFFFFFFFF
    bool warned;
    bool oddChunk = false; // a chunk of 3 bytes and its pad byte before the format
  } cases[] = {
    {"16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4, 24000, 0, false, true},
    {"16-bit, a frame cut in two", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4, 24000, 3, false, true},
    {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 4, 1000, 0, false, true},
    {"extensible 24-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, 18, 12345, 0, false, true},
    {"big-endian", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 2, 4, 30000, 0, false, true},
    {"RF64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, 4, 20000, 0, false, true},
    {"mu-law", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 1, 40000, 0, false, true},
    {"whole", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4, -1, 0, false, false},
    {"length left open", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4, 24000, 0, true, false},
    {"IMA ADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 0, 20000, 0, false, false},
    {"behind a chunk of odd size", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4, 24000, 0, false, true, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const auto wav = dir.Path() / "short.wav";
    std::vector<float> data = Sine(c.channels, 48000, 1.0, -20.0);
    SF_INFO info{};
    info.channels = c.channels;
    info.samplerate = 48000;
    info.format = c.format;
    SNDFILE* out = sf_open(wav.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(sf_writef_float(out, data.data(), declared), declared);
    sf_close(out);
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (c.oddChunk)
    {
      bytes.insert(12, std::string("odd \x03\0\0\0abc\0", 12));
      uint32_t riffSize = 0;
      std::memcpy(&riffSize, bytes.data() + 4, 4);
      riffSize += 12;
      std::memcpy(bytes.data() + 4, &riffSize, 4);
    }
    const size_t dataAt = bytes.find("data") + 8;
    ASSERT_NE(dataAt, std::string::npos + 8);
    if (c.openLength)
      std::memset(bytes.data() + dataAt - 4, 0xFF, 4);
    if (c.keep >= 0)
    {
      const size_t kept = c.frameBytes > 0 ? dataAt + c.keep * c.frameBytes + c.extraBytes : bytes.size() * c.keep / declared;
      bytes.resize(kept);
    }
    std::ofstream(wav, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::string warning = "orvalen3: warning: \"" + wav.string() + "\" declares " + std::to_string(declared) +
                                " frames but holds " + std::to_string(c.keep) + "; the frames found are measured\n";
    for (const char* format : {"", "vst2", "vst3"})
    {
      SCOPED_TRACE(format);
      std::vector<std::string> args{"measure", wav.string()};
      if (*format)
        args.insert(args.end(), {"--format", format});
      const ToolRun run = RunTool(args);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(WithoutDefaultsNote(run.err), c.warned ? warning : "");
      if (c.warned)
      {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, " Hz, %.1f s\n", c.keep / 48000.0);
        EXPECT_NE(run.out.find(seconds), std::string::npos) << run.out;
      }
    }
  }
}
