// The report covers a file to its last sample, whatever lies after the plug-in's last 50 ms
// output tick, through the linked-in code and through both deliverables alike.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ToolRunner.h"

namespace
{
const float kMinus6dB = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
const int kRates[] = {8000, 22050, 44100, 48000, 96000, 192000, 768000};
// The linked-in code (no option) and the two deliverables.
const std::vector<std::vector<std::string>> kPaths = {{}, {"--format", "vst2"}, {"--format", "vst3"}};

std::string PathName(const std::vector<std::string>& path) { return path.empty() ? "linked" : path[1]; }

ToolRun Measure(const std::filesystem::path& wav, const std::vector<std::string>& path,
                const std::vector<std::string>& settings = {})
{
  std::vector<std::string> args{"measure", wav.string(), "--json"};
  args.insert(args.end(), path.begin(), path.end());
  args.insert(args.end(), settings.begin(), settings.end());
  return RunTool(args);
}

double Number(const ToolRun& run, const char* key)
{
  const std::string text = JsonValue(run.out, key);
  EXPECT_NE(text, "null") << key << " in " << run.out;
  return text == "null" || text == "<missing>" ? 0.0 : std::stod(text);
}

// Mono silence of the given length with one sample at -6 dBFS.
std::filesystem::path LoneSample(const TempDir& dir, int rate, int frames, int at)
{
  std::vector<float> data(static_cast<size_t>(frames), 0.0f);
  data[static_cast<size_t>(at)] = kMinus6dB;
  const auto wav = dir.Path() / (std::to_string(rate) + "_" + std::to_string(frames) + ".wav");
  WriteWav(wav, 1, rate, data);
  return wav;
}

struct TailCase
{
  int rate, frames, at;
  std::vector<std::string> path;
};

void ExpectPeakSeen(const TempDir& dir, const TailCase& c)
{
  const ToolRun run = Measure(LoneSample(dir, c.rate, c.frames, c.at), c.path);
  SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.rate) + " Hz, sample " +
               std::to_string(c.at) + ", " + PathName(c.path));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(JsonValue(run.out, "peakMax"), "-6.0") << run.out;
  EXPECT_EQ(JsonValue(run.out, "peak"), "-6.0") << run.out;
  // Shorter than a 100 ms block and than the short-term window: nothing to gate or range.
  if (c.frames < c.rate / 10)
  {
    for (const char* key : {"integrated", "loudnessRange", "rangeLow", "rangeHigh", "plr"})
      EXPECT_EQ(JsonValue(run.out, key), "null") << key << " in " << run.out;
  }
}
} // namespace

// Files of 1 to 100 samples, the -6 dBFS sample last: every length, the rates and paths taken in
// turn, and the shortest and longest at every rate through every path.
TEST(FileTail, ShortFilesReadTheirPeak)
{
  TempDir dir;
  std::vector<TailCase> cases;
  for (int frames = 1; frames <= 100; ++frames)
    cases.push_back({kRates[frames % std::size(kRates)], frames, frames - 1, kPaths[frames % kPaths.size()]});
  for (const int rate : kRates)
    for (const int frames : {1, 100})
      for (const auto& path : kPaths)
        cases.push_back({rate, frames, frames - 1, path});
  for (const TailCase& c : cases)
    ExpectPeakSeen(dir, c);
}

// Longer files whose peak lies after the last output tick.
TEST(FileTail, LastSamplesOfLongerFilesAreMeasured)
{
  TempDir dir;
  for (const auto& path : kPaths)
  {
    ExpectPeakSeen(dir, {48000, 14000, 13500, path});
    for (const int rate : {22050, 44100, 192000})
      ExpectPeakSeen(dir, {rate, 4800, 4799, path});
  }
}

// The tail is measured as it is, not padded into a block: integrated loudness and loudness range
// of a varied programme stay those of the file cut at its last 100 ms block, while the momentary
// loudness takes the tail in; every path reads the same.
TEST(FileTail, NoPaddingEntersIntegratedOrRange)
{
  TempDir dir;
  const int rate = 48000;
  const int hops = 35;                   // 3.5 s: the short-term window is full, the range has values
  const int cut = hops * rate / 10;      // ends on a 100 ms block
  const int whole = cut + rate / 30;     // 33 ms more, all after the last output tick
  std::vector<float> data(static_cast<size_t>(whole) * 2);
  for (int f = 0; f < whole; ++f)
  {
    const double t = static_cast<double>(f) / rate;
    const double env = 0.05 + 0.3 * (0.5 + 0.5 * std::sin(2.0 * M_PI * 0.7 * t)) + (f >= cut ? 0.5 : 0.0);
    data[2 * static_cast<size_t>(f)] = static_cast<float>(env * std::sin(2.0 * M_PI * 440.0 * t));
    data[2 * static_cast<size_t>(f) + 1] = static_cast<float>(env * std::sin(2.0 * M_PI * 660.0 * t));
  }
  const auto wholeWav = dir.Path() / "whole.wav";
  const auto cutWav = dir.Path() / "cut.wav";
  WriteWav(wholeWav, 2, rate, data);
  data.resize(static_cast<size_t>(cut) * 2);
  WriteWav(cutWav, 2, rate, data);

  const ToolRun reference = Measure(wholeWav, {});
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  for (const auto& path : kPaths)
  {
    SCOPED_TRACE(PathName(path));
    const ToolRun whole = Measure(wholeWav, path);
    const ToolRun shorter = Measure(cutWav, path);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_EQ(shorter.exitCode, 0) << shorter.err;
    for (const char* key : {"integrated", "loudnessRange", "rangeLow", "rangeHigh"})
    {
      EXPECT_NE(JsonValue(whole.out, key), "null") << key;
      EXPECT_EQ(JsonValue(whole.out, key), JsonValue(shorter.out, key)) << key;
    }
    // The louder tail is in what was published last.
    EXPECT_GT(std::stod(JsonValue(whole.out, "momentary")), std::stod(JsonValue(shorter.out, "momentary")) + 0.5)
      << whole.out << shorter.out;
    EXPECT_EQ(whole.out, reference.out);
  }
}

namespace
{
// Stereo, both channels alike: level(t) in dBFS of a 440 Hz sine, and a lone sample `spikeDb` at `spikeAt` s.
std::vector<float> Shaped(int rate, double seconds, const std::function<double(double)>& level, double spikeAt = -1.0,
                          double spikeDb = 0.0)
{
  const size_t frames = static_cast<size_t>(std::lround(seconds * rate));
  std::vector<float> data(frames * 2);
  for (size_t f = 0; f < frames; ++f)
  {
    const double t = static_cast<double>(f) / rate;
    const float v = static_cast<float>(std::pow(10.0, level(t) / 20.0) * std::sin(2.0 * M_PI * 440.0 * t));
    data[2 * f] = data[2 * f + 1] = v;
  }
  if (spikeAt >= 0.0)
  {
    const size_t f = static_cast<size_t>(std::lround(spikeAt * rate));
    data[2 * f] = data[2 * f + 1] = static_cast<float>(std::pow(10.0, spikeDb / 20.0));
  }
  return data;
}

const std::vector<std::string> kLoudness = {"--set", "WFilter Mode=Leq(K)", "--set", "Gating mode=G10"};
} // namespace

// The loudest peak after the last 100 ms hop: the PLR published with the last samples is the peak
// max minus the integrated loudness published with it (each to 0.1), and PSR moves with the
// short-term loudness published with it; integrated loudness and range stay those of the file cut
// at its last hop. Every path reads the same.
TEST(FileTail, RatiosAgreeWithTheFiguresPublishedWithThem)
{
  TempDir dir;
  const int rate = 48000;
  const auto steps = [](double t) { return t < 3.0 ? -30.0 + 4.0 * std::floor(t / 0.5) : -0.5; };
  const struct
  {
    const char* what;
    double seconds; // the file; cut at the last hop for the reference
    std::function<double(double)> level;
    double spikeAt;
    std::vector<std::string> settings;
  } cases[] = {
    // Ends on a 50 ms output tick, so the last tick has published the peak already.
    {"-1 dBFS 49 ms before the end", 5.05, [](double) { return -24.0; }, 5.001, kLoudness},
    {"-1 dBFS 49 ms before the end, past a tick", 5.07, [](double) { return -24.0; }, 5.021, kLoudness},
    {"rising steps", 3.06, steps, -1.0, kLoudness},
    {"rising steps, true peak", 3.06, steps, -1.0, {"--set", "WFilter Mode=Leq(K)", "--set", "Peak Mode=True Peak"}},
    {"rising steps, ungated", 3.09, steps, -1.0, {"--block", "4096"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<float> data = Shaped(rate, c.seconds, c.level, c.spikeAt, -1.0);
    const auto wav = dir.Path() / "whole.wav";
    const auto cutWav = dir.Path() / "cut.wav";
    WriteWav(wav, 2, rate, data);
    data.resize(static_cast<size_t>(std::floor(c.seconds * 10.0)) * (rate / 10) * 2);
    WriteWav(cutWav, 2, rate, data);
    const ToolRun reference = Measure(wav, {}, c.settings);
    for (const auto& path : kPaths)
    {
      SCOPED_TRACE(PathName(path));
      const ToolRun whole = Measure(wav, path, c.settings);
      const ToolRun cut = Measure(cutWav, path, c.settings);
      ASSERT_EQ(whole.exitCode, 0) << whole.err;
      ASSERT_EQ(cut.exitCode, 0) << cut.err;
      EXPECT_EQ(whole.out, reference.out);
      EXPECT_GT(Number(whole, "peakMax"), Number(cut, "peakMax") + 3.0) << whole.out;
      EXPECT_NEAR(Number(whole, "plr"), Number(whole, "peakMax") - Number(whole, "integrated"), 0.1 + 1e-9)
        << whole.out;
      // PSR is the smoothed peak of the last hop over the short-term loudness: their sum stays.
      EXPECT_NEAR(Number(whole, "psr") + Number(whole, "shortTerm"), Number(cut, "psr") + Number(cut, "shortTerm"),
                  0.2 + 1e-9)
        << whole.out << cut.out;
      for (const char* key : {"integrated", "loudnessRange", "rangeLow", "rangeHigh"})
        EXPECT_EQ(JsonValue(whole.out, key), JsonValue(cut.out, key)) << key;
    }
  }
}
