#include "engine/ChannelConfig.h"
#include "engine/DialogDetector.h"
#include "engine/DialogGate.h"
#include "engine/LoudnessEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>

// The dialogue-gated figures through the whole engine with "Gating mode" Dial.

namespace
{
constexpr int kStereo = 0;

// Noise in syllables of about 140 ms with a pause every 2.2 s: the detector judges it dialogue.
class SpeechLike
{
public:
  explicit SpeechLike(double rate) : mRate(rate) {}
  double operator()(long n)
  {
    const double t = n / mRate;
    const bool on = std::sin(2.0 * std::numbers::pi * 3.5 * t) > 0.0 && std::fmod(t, 2.2) < 1.7;
    return on ? 0.1 * mNoise(mRng) : 0.0;
  }

private:
  double mRate;
  std::mt19937 mRng{11};
  std::normal_distribution<double> mNoise{0.0, 1.0};
};

// A steady chord: loud, but no dialogue.
double Chord(double rate, long n)
{
  const double t = n / rate;
  double x = 0.0;
  for (double f : {220.0, 277.18, 329.63, 440.0})
    x += 0.08 * std::sin(2.0 * std::numbers::pi * f * t);
  return x;
}

struct DialEngine
{
  explicit DialEngine(double rate) : rate(rate), engine(std::make_unique<LoudnessEngine>())
  {
    ok = engine->Init(rate, 3000.0, 400.0, LoudnessEngine::kGatingDial, LoudnessEngine::kMeasureSum);
  }

  // Feeds the same signal to both stereo channels; the detector gets their mean.
  void Run(double seconds, const std::function<double(long)>& signal, const std::function<void()>& eachBlock = {})
  {
    const long count = std::lround(seconds * rate);
    const long hop = static_cast<long>(rate * 0.1);
    std::array<double, kMaxChannels> v{};
    for (long i = 0; i < count; ++i, ++n)
    {
      const double x = signal(n);
      v[0] = v[1] = x;
      engine->ProcessPeaks(v, kChannelConfigs[kStereo], 0);
      engine->ProcessLoudness(v, kChannelConfigs[kStereo], 0, true, x, false);
      if (eachBlock && (i + 1) % hop == 0)
        eachBlock();
    }
  }

  void ExpectNoNaN() const
  {
    const LoudnessEngine& e = *engine;
    for (double v : {e.GetIntegratedLoudness(true), e.GetLoudnessRange(), e.GetRangeLow(), e.GetRangeHigh(),
                     e.GetDialogRatio(), e.GetMomentary(), e.GetShortTerm(), e.mPLR, e.mPSR})
      ASSERT_FALSE(std::isnan(v));
  }

  double rate;
  std::unique_ptr<LoudnessEngine> engine;
  long n = 0;
  bool ok = false;
};

constexpr double kRates[] = {32000.0, 44100.0, 48000.0};
constexpr double kNoLoudness = -143.3;
} // namespace

TEST(DialogGating, NoDataUntilDialogueThenFiguresFromDialogueOnly)
{
  for (double rate : kRates)
  {
    SCOPED_TRACE(rate);
    DialEngine d(rate);
    ASSERT_TRUE(d.ok);
    ASSERT_TRUE(d.engine->mDialogGate.enabled);
    EXPECT_EQ(d.engine->mDialogGate.momentaryDelay.length, 21);
    EXPECT_EQ(d.engine->mDialogGate.shortTermDelay.length, 21);

    // Music: programme figures, but no dialogue figures.
    d.Run(6.0, [&](long n) { return Chord(rate, n); }, [&] { d.ExpectNoNaN(); });
    EXPECT_FALSE(d.engine->HasIntegratedData());
    EXPECT_FALSE(d.engine->HasRangeData());
    EXPECT_EQ(d.engine->GetIntegratedLoudness(true), kNoLoudness);
    EXPECT_EQ(d.engine->GetDialogRatio(), 0.0);
    EXPECT_EQ(d.engine->mDialogPresence, 0);
    EXPECT_GT(d.engine->GetProgramIntegratedLoudness(), -40.0);

    // Then speech: the dialogue figures fill, from the speech's loudness only.
    SpeechLike speech(rate);
    d.Run(12.0, std::ref(speech), [&] { d.ExpectNoNaN(); });
    EXPECT_TRUE(d.engine->HasIntegratedData());
    EXPECT_TRUE(d.engine->HasRangeData());
    EXPECT_EQ(d.engine->mDialogPresence, 1);
    const double ratio = d.engine->GetDialogRatio();
    EXPECT_GT(ratio, 0.4);
    EXPECT_LT(ratio, 12.0 / 18.0 + 0.01);
    const double blocks = std::floor(18.0 * 10.0);
    EXPECT_EQ(d.engine->mDialogGate.blockCount, static_cast<int32_t>(blocks));

    // The speech alone, measured without gating by dialogue, for comparison.
    DialEngine programme(rate);
    SpeechLike same(rate);
    programme.engine->Init(rate, 3000.0, 400.0, LoudnessEngine::kGatingG10, LoudnessEngine::kMeasureSum);
    programme.Run(12.0, std::ref(same));
    EXPECT_NEAR(d.engine->GetIntegratedLoudness(true), programme.engine->GetIntegratedLoudness(true), 2.0);
  }
}

TEST(DialogGating, UnsupportedRateLeavesDialogueFiguresEmpty)
{
  DialEngine d(96000.0);
  ASSERT_TRUE(d.ok);
  EXPECT_FALSE(d.engine->mDialogGate.enabled);
  EXPECT_NE(d.engine->mDialogGate.Problem(), nullptr);
  SpeechLike speech(96000.0);
  d.Run(4.0, std::ref(speech), [&] { d.ExpectNoNaN(); });
  EXPECT_FALSE(d.engine->HasIntegratedData());
  EXPECT_EQ(d.engine->GetIntegratedLoudness(true), kNoLoudness);
  EXPECT_EQ(d.engine->GetDialogRatio(), 0.0);
  EXPECT_EQ(d.engine->mDialogPresence, 0);
  EXPECT_TRUE(d.engine->mMomentary.mHasData);
  EXPECT_GT(d.engine->GetShortTerm(), -40.0);
}

// Nothing from before a reset may enter the dialogue figures after it: after a reset the engine
// must give exactly what a fresh engine gives for the same audio.
TEST(DialogGating, ResetForgetsDelayedLoudnessAndTheDetectorsLookBack)
{
  const double rate = 48000.0;
  DialEngine used(rate);
  SpeechLike before(rate);
  used.Run(8.0, std::ref(before));
  ASSERT_TRUE(used.engine->HasIntegratedData());

  used.engine->Reset();
  EXPECT_FALSE(used.engine->HasIntegratedData());
  EXPECT_EQ(used.engine->GetDialogRatio(), 0.0);

  // Silence after the reset: the speech still in the delays and in the detector must not count.
  used.Run(4.0, [](long) { return 0.0; });
  EXPECT_FALSE(used.engine->HasIntegratedData());
  EXPECT_EQ(used.engine->mDialogGate.dialogueCount, 0);
  EXPECT_EQ(used.engine->GetIntegratedLoudness(true), kNoLoudness);

  used.engine->Reset();
  used.n = 0;
  DialEngine fresh(rate);
  SpeechLike a(rate), b(rate);
  used.Run(10.0, std::ref(a));
  fresh.Run(10.0, std::ref(b));
  ASSERT_TRUE(fresh.engine->HasIntegratedData());
  EXPECT_EQ(used.engine->GetIntegratedLoudness(true), fresh.engine->GetIntegratedLoudness(true));
  EXPECT_EQ(used.engine->mDialogGate.dialogueMean, fresh.engine->mDialogGate.dialogueMean);
  EXPECT_EQ(used.engine->GetDialogRatio(), fresh.engine->GetDialogRatio());
  EXPECT_EQ(used.engine->GetLoudnessRange(), fresh.engine->GetLoudnessRange());
}

// A detector that cannot be set up disables the gate and says so; nothing feeds a missing detector.
TEST(DialogGating, GateWithoutDetectorIsDisabledAndSaysSo)
{
  LoudnessRangeHistogram range;
  range.Init(36000, -70.0, -144.0, 10.0, 95.0);
  const std::vector<float> input(4800, 0.5f);
  for (int32_t blockLength : {0, -5, static_cast<int32_t>(DialogDetector::kMaxBlockLimit) + 1})
  {
    SCOPED_TRACE(blockLength);
    DialogGate gate;
    gate.Init(36000, 48000.0, blockLength);
    EXPECT_FALSE(gate.enabled);
    EXPECT_FALSE(gate.HasDetector());
    ASSERT_NE(gate.Problem(), nullptr);
    EXPECT_EQ(gate.ProcessBlock(input.data(), 1.0, 1.0, range), 0);
    EXPECT_EQ(gate.blockCount, 0);
    EXPECT_FALSE(gate.HasData());
  }

  // A re-set-up at a good rate brings it back.
  DialogGate gate;
  gate.Init(36000, 48000.0, 0);
  gate.Init(36000, 48000.0, 4800);
  EXPECT_TRUE(gate.enabled);
  EXPECT_TRUE(gate.HasDetector());
  EXPECT_EQ(gate.Problem(), nullptr);
}

// Priming terminates for any block length and sizes the delays from the latency.
TEST(DialogGating, PrimingFindsTheLatencyForOddBlockLengths)
{
  struct Case
  {
    double rate;
    int32_t blockLength;
    int32_t delay;
  };
  // 100 ms blocks decide on the 21st call; a 1-sample block after 2.048 s (20 whole blocks);
  // blocks of 2.5 s after one call (25 blocks).
  for (const Case& c : {Case{44100.0, 4410, 21}, Case{48000.0, 1, 20}, Case{32000.0, 80000, 25}})
  {
    SCOPED_TRACE(c.blockLength);
    DialogGate gate;
    gate.Init(36000, c.rate, c.blockLength);
    EXPECT_TRUE(gate.enabled);
    EXPECT_EQ(gate.momentaryDelay.length, c.delay);
    EXPECT_EQ(gate.shortTermDelay.length, c.delay);
  }
}
