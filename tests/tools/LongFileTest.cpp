// A file longer than the hour that integrated loudness and loudness range keep.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ToolRunner.h"

namespace
{
// Mono 16-bit WAV at 8 kHz of a 1 kHz tone in parts of (seconds, dBFS). The tone repeats every
// eight samples, so one second of it is written again and again: an hour takes a moment.
void WriteLongTone(const std::filesystem::path& path, const std::vector<std::pair<int, double>>& parts)
{
  constexpr int kRate = 8000;
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = kRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f)
    throw std::runtime_error("cannot write " + path.string());
  std::vector<short> second(kRate);
  for (const auto& [seconds, dbfs] : parts)
  {
    const double amp = 32767.0 * std::pow(10.0, dbfs / 20.0);
    for (int n = 0; n < kRate; ++n)
      second[n] = static_cast<short>(std::lround(amp * std::sin(2.0 * M_PI * 1000.0 * n / kRate)));
    for (int s = 0; s < seconds; ++s)
      sf_writef_short(f, second.data(), kRate);
  }
  sf_close(f);
}
} // namespace

TEST(OfflineHostLongFile, SaysIntegratedLoudnessAndRangeCoverTheLastHour)
{
  TempDir dir;
  const auto wav = dir.Path() / "long.wav";
  // 62 minutes: -13 LUFS for the first ten, -23 LUFS after. The last hour holds only two of the
  // loud minutes and reads -19.6; the whole file would read -19.1.
  WriteLongTone(wav, {{600, -10.0}, {3120, -20.0}});
  // The linked-in code as JSON and as a table, and the built plug-in.
  const std::vector<std::vector<std::string>> extras = {{"--json"}, {}, {"--json", "--format", "vst3"}};
  for (const auto& extra : extras)
  {
    std::vector<std::string> args{"measure", wav.string(), "--set", "Gating mode=G10"};
    args.insert(args.end(), extra.begin(), extra.end());
    const bool json = !extra.empty();
    SCOPED_TRACE(extra.size() > 1 ? "vst3" : json ? "json" : "table");
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "orvalen3: note: \"" + wav.string() +
                         "\" is 62 min 0 s long; integrated loudness and loudness range cover only its last 60 min 0 s "
                         "(36000 blocks of 100 ms; blocks below the gate are not kept)\n");
    if (json)
    {
      // stdout stays one JSON object.
      ASSERT_FALSE(run.out.empty());
      EXPECT_EQ(run.out.front(), '{') << run.out;
      EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
      EXPECT_EQ(run.out.substr(run.out.size() - 2), "}\n") << run.out;
      EXPECT_NE(run.out.find("\"integrated\": -19.6,"), std::string::npos) << run.out;
    }
    else
    {
      EXPECT_NE(run.out.find("3720.0 s"), std::string::npos) << run.out;
    }
  }
}
