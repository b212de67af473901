// The offline host's --preset, --save-state and --restore options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "ToolRunner.h"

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
    setenv("ORVALEN3_DATA_HOME", (mDir.Path() / "home").c_str(), 1);
    mWav = mDir.Path() / "tone.wav";
    WriteWav(mWav, 2, 48000, StereoSine(20.0, -23.0));
  }
  void TearDown() override { unsetenv("ORVALEN3_DATA_HOME"); }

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
    {{"--preset", "No Such Preset"}, "unknown preset"},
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
