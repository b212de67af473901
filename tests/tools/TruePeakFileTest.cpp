// True peak of a file as the offline host reads it: never below the file's sample peak.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "ToolRunner.h"

namespace
{
double PeakMax(const ToolRun& run)
{
  std::smatch m;
  const std::regex re("\"peakMax\": (-?[0-9.]+)");
  return std::regex_search(run.out, m, re) ? std::stod(m[1].str()) : -1000.0;
}
} // namespace

TEST(OfflineHostTruePeak, NeverBelowTheSamplePeak)
{
  // A tone close to half the rate, where the interpolation filter reads low, and a lone sample.
  TempDir dir;
  for (const int rate : {44100, 48000, 96000})
  {
    SCOPED_TRACE(rate);
    const auto wav = dir.Path() / ("tone" + std::to_string(rate) + ".wav");
    std::vector<float> data(static_cast<size_t>(rate) * 2);
    for (size_t n = 0; n < data.size() / 2; ++n)
    {
      data[2 * n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 0.47 * n + 0.3));
      data[2 * n + 1] = n == 1000 ? 0.25f : 0.0f;
    }
    WriteWav(wav, 2, rate, data);
    const ToolRun samplePeak = RunTool({"measure", wav.string(), "--json", "--set", "Peak Mode=Peak"});
    const ToolRun truePeak = RunTool({"measure", wav.string(), "--json", "--set", "Peak Mode=True Peak"});
    ASSERT_EQ(samplePeak.exitCode, 0) << samplePeak.err;
    ASSERT_EQ(truePeak.exitCode, 0) << truePeak.err;
    EXPECT_GT(PeakMax(samplePeak), -7.0) << samplePeak.out;
    EXPECT_GE(PeakMax(truePeak), PeakMax(samplePeak)) << truePeak.out << samplePeak.out;
  }
}
