// The offline host measuring through a built deliverable's entry point and binary interface gives
// what the linked-in plug-in gives.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ToolRunner.h"

namespace
{
// A deterministic signal with loudness changes, peaks and different channel content.
std::vector<float> Programme(int channels, int sampleRate, double seconds)
{
  // Truncates to whole frames; for the listed cases 4.5 s at 44100 Hz gives exactly 198450 frames,
  // so nothing is lost.
  const size_t frames = static_cast<size_t>(seconds * sampleRate);
  std::vector<float> data(frames * static_cast<size_t>(channels));
  // A fixed seed makes every run of the test write the same samples, so outputs can be compared
  // byte for byte.
  unsigned state = 12345;
  for (size_t f = 0; f < frames; ++f)
  {
    const double t = static_cast<double>(f) / sampleRate;
    const double env = 0.05 + 0.2 * (0.5 + 0.5 * std::sin(2.0 * M_PI * 0.3 * t));
    for (int c = 0; c < channels; ++c)
    {
      // A linear congruential step whose unsigned arithmetic wraps; it advances once per sample of
      // each channel, so no two channels share their noise.
      state = state * 1664525u + 1013904223u;
      // With a 32-bit unsigned, the top 24 bits scaled to [0, 1), centred and scaled give noise
      // within ±0.1.
      const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.2;
      // Channel c carries a tone at 220 + 110·c Hz (220, 330, 440 …), so a routing or channel
      // mix-up changes the figures; the envelope tops out at 0.25, so samples stay within ±0.35.
      data[f * channels + c] = static_cast<float>(env * std::sin(2.0 * M_PI * (220.0 + 110.0 * c) * t) + noise);
    }
  }
  return data;
}

struct FormatCase
{
  const char* format;
  int channels;
  int sampleRate;
  // For example, 4.5 s is 90 periods and 1.5 s is 30, so both paths end on a publication tick.
  double seconds;  // a whole number of the plug-in's 50 ms publication period
  std::vector<std::string> extra;
};

// An empty fixture, there only so TEST_P can take a FormatCase.
class FormatMeasure : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatMeasure, SameResultsAsTheLinkedPlugin)
{
  const FormatCase& c = GetParam();
  TempDir dir;
  const auto wav = dir.Path() / "in.wav";
  WriteWav(wav, c.channels, c.sampleRate, Programme(c.channels, c.sampleRate, c.seconds));
  std::vector<std::string> args{"measure", wav.string(), "--json"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  const ToolRun linked = RunTool(args);
  // Appended after the extra settings, so the loaded run differs from the linked one only by the
  // format option.
  args.insert(args.end(), {"--format", c.format});
  const ToolRun loaded = RunTool(args);
  ASSERT_EQ(linked.exitCode, 0) << linked.err;
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  // Guards against two runs agreeing because both measured nothing: the integrated value must be a
  // negative number and the peak must not be null.
  EXPECT_NE(linked.out.find("\"integrated\": -"), std::string::npos) << linked.out;
  EXPECT_EQ(linked.out.find("\"peak\": null"), std::string::npos) << linked.out;
  // The whole report must match character for character, not just the loudness fields.
  EXPECT_EQ(loaded.out, linked.out);
}

// Names such as vst2_0 or vst3_4; the index keeps them unique, since each format appears more than
// once.
INSTANTIATE_TEST_SUITE_P(
  Files, FormatMeasure,
  testing::Values(FormatCase{"vst2", 2, 48000, 6.0, {}},
                  FormatCase{"vst2", 2, 44100, 4.5, {"--block", "7", "--set", "Gating mode=G10"}},
                  FormatCase{"vst2", 6, 48000, 3.0, {"--block", "4096", "--set", "Reference Offset=-3"}},
                  FormatCase{"vst2", 1, 96000, 2.0, {"--set", "WFilter Mode=Leq(A)"}},
                  FormatCase{"vst3", 2, 48000, 6.0, {}},
                  FormatCase{"vst3", 2, 44100, 4.5, {"--block", "7", "--set", "Gating mode=G10"}},
                  FormatCase{"vst3", 6, 48000, 3.0, {"--block", "4096", "--set", "Reference Offset=-3"}},
                  FormatCase{"vst2", 2, 48000, 1.5, {"--set", "WriteAutomationData=Off"}},
                  FormatCase{"vst3", 2, 48000, 1.5, {"--set", "WriteAutomationData=Off"}},
                  FormatCase{"vst2", 2, 48000, 1.5, {"--set", "Reference Offset=-3.25", "--set", "Peak Mode=True Peak"}}),
  [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.format) + "_" + std::to_string(info.index); });

// A state saved through the VST2 chunk restores in the linked plug-in and back, with the same results.
TEST(FormatMeasureState, ChunksTravelBetweenThePaths)
{
  TempDir dir;
  const auto wav = dir.Path() / "in.wav";
  const auto state = (dir.Path() / "state.bin").string();
  WriteWav(wav, 2, 48000, Programme(2, 48000, 2.0));
  // The offset is set only in this saving run, so a -6.0 read later can only have come from the
  // chunk.
  const ToolRun save = RunTool({"measure", wav.string(), "--json", "--format", "vst2", "--set", "Reference Offset=-6",
                                "--save-state", state});
  ASSERT_EQ(save.exitCode, 0) << save.err;
  // A restore with no --set: the linked code must read a chunk written through the VST2 entry
  // point.
  const ToolRun linked = RunTool({"measure", wav.string(), "--json", "--restore", state});
  ASSERT_EQ(linked.exitCode, 0) << linked.err;
  EXPECT_NE(linked.out.find("\"referenceOffset\": -6.0"), std::string::npos) << linked.out;
  // Each deliverable restores the same file and must print the linked-in report unchanged.
  for (const char* format : {"vst2", "vst3"})
  {
    const ToolRun loaded = RunTool({"measure", wav.string(), "--json", "--restore", state, "--format", format});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_EQ(loaded.out, linked.out) << format;
  }
}

TEST(FormatMeasureErrors, ExitTwoWithOneLine)
{
  TempDir dir;
  const auto wav = dir.Path() / "in.wav";
  // A short but valid file, so every failure below comes from the arguments or the named file and
  // not from the audio.
  WriteWav(wav, 2, 48000, Programme(2, 48000, 0.2));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"measure", wav.string(), "--format", "au"},
        std::vector<std::string>{"measure", wav.string(), "--format"},
        std::vector<std::string>{"measure", wav.string(), "--format", "vst2", "--set", "No Such Thing=1"},
        std::vector<std::string>{"measure", wav.string(), "--format", "vst2", "--set", "Reference Offset=500"},
        std::vector<std::string>{"measure", (dir.Path() / "missing.wav").string(), "--format", "vst2"},
        std::vector<std::string>{"measure", wav.string(), "--format", "vst2", "--preset", "Init"},
        std::vector<std::string>{"measure", wav.string(), "--format", "vst2", "--restore", wav.string()},
        std::vector<std::string>{"measure", wav.string(), "--format", "vst3", "--set", "No Such Thing=1"},
        std::vector<std::string>{"measure", wav.string(), "--format", "vst3", "--restore", wav.string()}})
  {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 2) << args[2];
    // Exactly one newline on stderr: the message is a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}
} // namespace
