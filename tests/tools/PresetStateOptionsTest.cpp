// The offline host's --preset, --save-state and --restore options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "ToolRunner.h"
#include "plugin/TempDataHome.h"

namespace
{
std::vector<float> StereoSine(double seconds, double dbfs)
{
  const double amp = std::pow(10.0, dbfs / 20.0);
  const size_t frames = static_cast<size_t>(seconds * 48000);
  std::vector<float> data(frames * 2);
  for (size_t f = 0; f < frames; ++f)
    data[2 * f] = data[2 * f + 1] = static_cast<float>(amp * std::sin(2.0 * M_PI * 1000.0 * f / 48000.0));
  return data;
}

// Each test gets its own data folder, so no user preset or default preset from elsewhere counts.
class PresetStateOptions : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mData.emplace("ORVALEN3_DATA_HOME", (mDir.Path() / "home").c_str());
    mWav = mDir.Path() / "tone.wav";
    WriteWav(mWav, 2, 48000, StereoSine(20.0, -23.0));
  }
  void TearDown() override { mData.reset(); }
  std::optional<EnvGuard> mData;

  // Measures with a factory preset, saves the state to `path` and returns its bytes.
  std::string SaveState(const std::filesystem::path& path)
  {
    const ToolRun run = RunTool({"measure", mWav.string(), "--json", "--preset", "EBU R128 LU +18", "--save-state",
                                 path.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  TempDir mDir;
  std::filesystem::path mWav;
};
} // namespace

TEST_F(PresetStateOptions, FactoryPresetSetsTheMeasurement)
{
  const ToolRun run = RunTool({"measure", mWav.string(), "--json", "--preset", "EBU R128 LUFS +18"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonValue(run.out, "integrated"), "-23.0") << run.out;
  EXPECT_EQ(JsonValue(run.out, "unit"), "\"LUFS\"") << run.out;
}

TEST_F(PresetStateOptions, SavedStateRestoresSettings)
{
  const auto state = mDir.Path() / "state.bin";
  const std::string bytes = SaveState(state);
  ASSERT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_NE(bytes.find("VRE0"), std::string::npos);

  // The restored state brings the preset's reference offset back: loudness reads relative to -23.
  ToolRun run = RunTool({"measure", mWav.string(), "--json", "--restore", state.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonValue(run.out, "integrated"), "0.0") << run.out;
}

// A state whose log section is cut short still restores its settings; the shortfall is one
// warning line and the measurement goes on (exit 0).
TEST_F(PresetStateOptions, CutStateRestoresWithAWarning)
{
  const auto state = mDir.Path() / "state.bin";
  const std::string whole = SaveState(state);
  const size_t logTag = whole.rfind("VRE0");
  ASSERT_NE(logTag, std::string::npos);
  const auto cut = mDir.Path() / "cut.bin";
  std::ofstream(cut, std::ios::binary) << whole.substr(0, logTag + 16 + 224 * 10 + 100);

  ToolRun run = RunTool({"measure", mWav.string(), "--json", "--restore", cut.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonValue(run.out, "integrated"), "0.0") << run.out;
  EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cut short"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;

  run = RunTool({"measure", mWav.string(), "--json", "--restore", state.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST_F(PresetStateOptions, ErrorsExitTwoWithOneLine)
{
  const auto notState = mDir.Path() / "not-a-state.bin";
  std::ofstream(notState) << "RIFF but nothing more";
  const struct
  {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
    {{"--preset", "No Such Preset"}, "unknown preset \"No Such Preset\" (orvalen3 presets lists them)"},
    {{"--preset"}, "needs a value"},
    {{"--restore", notState.string()}, "not a state"},
    {{"--restore", (mDir.Path() / "missing.bin").string()}, "cannot read state file"},
    {{"--restore", mDir.Path().string()}, "cannot read state file"},
    {{"--save-state", (mDir.Path() / "no" / "such" / "dir.bin").string()}, "cannot write state file"},
  };
  for (const auto& c : cases)
  {
    std::vector<std::string> args = {"measure", mWav.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_TRUE(run.out.empty()) << run.out;
    ASSERT_FALSE(run.err.empty()) << c.message;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// A measurement restored from a state goes on in the state's timeline: the table's times rise
// from the first record to the last.
TEST_F(PresetStateOptions, RestoredMeasurementGoesOnInOneTimeline)
{
  const auto wav = mDir.Path() / "t2.wav";
  WriteWav(wav, 2, 48000, StereoSine(2.0, -23.0));
  const auto state = mDir.Path() / "st.bin";
  const auto csv = mDir.Path() / "r.csv";
  ASSERT_EQ(RunTool({"measure", wav.string(), "--save-state", state.string()}).exitCode, 0);
  const ToolRun run = RunTool({"measure", wav.string(), "--restore", state.string(), "--csv", csv.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::ifstream in(csv);
  std::string line;
  std::vector<int> tenths;
  const std::regex time("^(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d)");
  while (std::getline(in, line))
  {
    std::smatch m;
    if (std::regex_search(line, m, time))
      tenths.push_back(((std::stoi(m[1]) * 60 + std::stoi(m[2])) * 60 + std::stoi(m[3])) * 10 + std::stoi(m[4]));
  }
  ASSERT_EQ(tenths.size(), 41u);
  for (size_t i = 0; i < tenths.size(); ++i)
    EXPECT_EQ(tenths[i], static_cast<int>(i)) << "row " << i;
}

namespace
{
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}
} // namespace

// "orvalen3 presets" lists every name --preset takes, one a line: the factory presets, then the
// user's presets in the data folder, marked; an unknown name points to that list.
TEST_F(PresetStateOptions, PresetsListsWhatPresetTakes)
{
  ToolRun run = RunTool({"presets"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> factory = Lines(run.out);
  ASSERT_EQ(factory.size(), 51u) << run.out;
  EXPECT_EQ(factory.front(), "Init");
  EXPECT_NE(std::find(factory.begin(), factory.end(), "EBU R128 LUFS +18"), factory.end());

  // A user preset file in the data folder.
  const auto folder = mDir.Path() / "home" / "Orvalen3";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "mine.vrs") << "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n"
                                        "<PluginVendor>Vantrelo</PluginVendor>\n<PluginName>Orvalen3</PluginName>\n"
                                        "<PluginVersion>3.1.0</PluginVersion>\n<Preset name=\"My Gated Check\">\n"
                                        "<Parameter>\n<Param name=\"Gating mode\" val=\"2.000000\" />\n</Parameter>\n"
                                        "</Preset>\n</PresetXMLTree>\n";
  run = RunTool({"presets"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> all = factory;
  all.push_back("My Gated Check\t(user)");
  EXPECT_EQ(Lines(run.out), all);

  // Every name listed measures, and the user's preset applies its setting.
  const auto wav = mDir.Path() / "short.wav";
  WriteWav(wav, 2, 48000, StereoSine(0.2, -23.0));
  all.back() = "My Gated Check";
  for (const std::string& name : all)
  {
    const ToolRun measured = RunTool({"measure", wav.string(), "--json", "--preset", name});
    EXPECT_EQ(measured.exitCode, 0) << name << ": " << measured.err;
  }
  // A second of tone in four: only a gate leaves the silence out.
  std::vector<float> gap = StereoSine(4.0, -20.0);
  std::fill(gap.begin() + 48000 * 2, gap.end(), 0.0f);
  WriteWav(wav, 2, 48000, gap);
  const ToolRun user = RunTool({"measure", wav.string(), "--json", "--preset", "My Gated Check"});
  const ToolRun gated = RunTool({"measure", wav.string(), "--json", "--set", "Gating mode=G10"});
  const ToolRun ungated = RunTool({"measure", wav.string(), "--json"});
  EXPECT_EQ(JsonValue(user.out, "integrated"), JsonValue(gated.out, "integrated"));
  EXPECT_LT(std::stod(JsonValue(ungated.out, "integrated")), std::stod(JsonValue(gated.out, "integrated")) - 3.0);
}

namespace
{
void WriteUserPreset(const std::filesystem::path& file, const std::string& xmlName)
{
  std::ofstream(file) << "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n"
                         "<PluginVendor>Vantrelo</PluginVendor>\n<PluginName>Orvalen3</PluginName>\n"
                         "<PluginVersion>3.1.0</PluginVersion>\n<Preset name=\""
                      << xmlName
                      << "\">\n<Parameter>\n<Param name=\"Gating mode\" val=\"2.000000\" />\n</Parameter>\n"
                         "</Preset>\n</PresetXMLTree>\n";
}
} // namespace

// Whatever a user preset's name holds, the list keeps one name a line: control characters and
// backslashes are shown escaped, and a preset --preset cannot choose (no name, a factory preset's
// name, the name of a user preset before it) carries a note that says so. The others still apply
// by their real names.
TEST_F(PresetStateOptions, PresetsListShowsEveryNameOnOneLine)
{
  const auto folder = mDir.Path() / "home" / "Orvalen3";
  std::filesystem::create_directories(folder);
  const struct
  {
    const char* xmlName;
    std::string realName;
    const char* listed;
  } cases[] = {
    {"Tab&#9;In", "Tab\tIn", "Tab\\tIn\t(user)"},
    {"Two&#10;Lines", "Two\nLines", "Two\\nLines\t(user)"},
    {"Return&#13;", "Return\r", "Return\\r\t(user)"},
    {"Back\\slash", "Back\\slash", "Back\\\\slash\t(user)"},
    {"Next\u0085Line", "Next\u0085Line", "Next\\u0085Line\t(user)"},
    {"Esc&#27;ape", "Esc\x1b" "ape", "Esc\\u001bape\t(user)"},
    {"", "", "\t(user; --preset cannot choose it: it has no name)"},
    {"EBU R128 LUFS +18", "EBU R128 LUFS +18", "EBU R128 LUFS +18\t(user; --preset cannot choose it: a factory preset has its name)"},
    {"Tab&#9;In", "Tab\tIn", "Tab\\tIn\t(user; --preset cannot choose it: a user preset listed before has its name)"},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    WriteUserPreset(folder / ("p" + std::to_string(i) + ".vrs"), cases[i].xmlName);
  const ToolRun run = RunTool({"presets"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 51u + std::size(cases)) << run.out;
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(lines[51 + i], cases[i].listed);
  const auto wav = mDir.Path() / "short.wav";
  WriteWav(wav, 2, 48000, StereoSine(0.2, -23.0));
  for (const auto& c : cases)
    if (std::string(c.listed).find("cannot") == std::string::npos)
    {
      const ToolRun measured = RunTool({"measure", wav.string(), "--json", "--preset", c.realName});
      EXPECT_EQ(measured.exitCode, 0) << c.listed << ": " << measured.err;
    }
  // An unknown name with a control character in it gets a one-line message.
  const ToolRun unknown = RunTool({"measure", wav.string(), "--preset", "No\nSuch\x1b"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.err, "orvalen3: unknown preset \"No\\nSuch\\u001b\" (orvalen3 presets lists them)\n");
}

// A name that is not valid UTF-8 reaches the terminal with every stray byte as \xNN (a lone 0x9B
// is an 8-bit CSI there); valid sequences pass as they are, C1 controls as \u00XX.
TEST_F(PresetStateOptions, BytesThatAreNotUtf8AreEscapedInMessages)
{
  const struct
  {
    std::string name;
    std::string shown;
  } cases[] = {
    {"x\x9b" "31my", "x\\x9b31my"},                              // a lone continuation byte
    {"\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb5", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb5"}, // two- and four-byte characters
    {"\xc2\x9b", "\\u009b"},                                       // C1 control as UTF-8
    {"a\xe2\x82", "a\\xe2\\x82"},                                 // cut short
    {"\xc0\xaf", "\\xc0\\xaf"},                                    // overlong "/"
    {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                          // a surrogate
    {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},                 // past U+10FFFF
    {"\xff\xfe", "\\xff\\xfe"},
    {"\xe2\x82\xac\x80", "\xe2\x82\xac\\x80"},                      // one byte too many
  };
  for (const auto& c : cases)
  {
    const ToolRun run = RunTool({"measure", mWav.string(), "--preset", c.name});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "orvalen3: unknown preset \"" + c.shown + "\" (orvalen3 presets lists them)\n") << c.shown;
  }
}

// Measured with the plug-in's defaults, unweighted and ungated, the run ends with one note on
// stderr that says so and how to measure after EBU R128; the figures are those of the defaults.
// Nothing is noted once the user chose the weighting or the gating, through a preset, a state or a
// setting of either, on any path.
TEST_F(PresetStateOptions, DefaultsAreNotedOnce)
{
  // A stereo 100 Hz tone at -20 dBFS, 5 s.
  const auto wav = mDir.Path() / "low.wav";
  std::vector<float> data(48000 * 5 * 2);
  const double amp = std::pow(10.0, -20.0 / 20.0);
  for (size_t f = 0; f < data.size() / 2; ++f)
    data[2 * f] = data[2 * f + 1] = static_cast<float>(amp * std::sin(2.0 * M_PI * 100.0 * f / 48000.0));
  WriteWav(wav, 2, 48000, data);
  const auto state = mDir.Path() / "defaults.bin";
  ASSERT_EQ(RunTool({"measure", wav.string(), "--save-state", state.string()}).exitCode, 0);
  const struct
  {
    std::vector<std::string> args;
    bool noted;
    const char* integrated;
  } cases[] = {
    {{}, true, "-20.2"},
    {{"--set", "PreGain=0"}, true, "-20.2"},
    {{"--set", "WFilter Mode=Custom"}, false, nullptr},
    {{"--set", "Custom WFilter LC Freq=100"}, true, "-20.2"},
    {{"--format", "vst2"}, true, "-20.2"},
    {{"--format", "vst3"}, true, "-20.2"},
    {{"--set", "WFilter Mode=Off", "--set", "Gating mode=Off"}, false, "-20.2"},
    {{"--set", "WFilter Mode=Leq(K)"}, false, nullptr},
    {{"--set", "Gating mode=G10"}, false, "-20.2"},
    {{"--format", "vst3", "--set", "Gating mode=G8"}, false, "-20.2"},
    {{"--preset", "Init"}, false, "-20.2"},
    {{"--preset", "EBU R128 LUFS +18"}, false, "-21.9"},
    {{"--restore", state.string()}, false, "-20.2"},
    {{"--restore", state.string(), "--format", "vst2"}, false, "-20.2"},
  };
  for (const auto& c : cases)
  {
    std::vector<std::string> args = {"measure", wav.string(), "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.size() > 3 ? args[3] + " " + args.back() : "defaults");
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, c.noted ? kDefaultsNote : "");
    if (c.integrated)
      EXPECT_EQ(JsonValue(run.out, "integrated"), c.integrated) << run.out;
  }
  // A report that cannot be written is the one line that says so.
  const ToolRun full = RunTool({"measure", wav.string()}, {.stdoutTo = "/dev/full", .user = std::nullopt});
  EXPECT_EQ(full.exitCode, 2);
  EXPECT_EQ(std::count(full.err.begin(), full.err.end(), '\n'), 1) << full.err;
}
