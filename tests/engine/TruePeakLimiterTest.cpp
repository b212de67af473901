/*
 * Checks a look-ahead limiter that delays each processed channel by 127 frames and keeps its
 * output under a ceiling, measured on samples in mode 0 and on true peaks in mode 1. Prepare calls
 * Init then Configure, and RunThrough calls Process once per frame, reading Output after each call
 * and appending silent frames so the delayed tail emerges. TruePeak4x is an independent
 * oversampled peak meter for judging mode 1, and AdversarialSignals builds noise, impulse, burst
 * and square inputs. Other tests cover bit-exact pass-through below the ceiling, channel counts,
 * Reset against Restart, re-Init, nonsense settings and settings changed from another thread.
 */
#include "engine/TruePeakLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int kLatency = 127;
constexpr double kCeilingDb = -1.0;
const double kCeiling = std::pow(10.0, kCeilingDb / 20.0);

using Signal = std::vector<double>;

// Set up the way the plug-in does: Init with (rate, 122, 1, 1), then Configure
// with the fixed arguments and the ceiling as threshold and ceiling.
void Prepare(TruePeakLimiter& lim, double rate, int peakMode, double ceilingDb = kCeilingDb)
{
  lim.Init(rate, 122, 1, 1);
  lim.Configure(0.0, ceilingDb, ceilingDb, 0.0, 61, peakMode, 1);
}

// Runs per-channel signals through the limiter, flushing the delay with silence.
std::vector<Signal> RunThrough(TruePeakLimiter& lim, const std::vector<Signal>& in, bool flush = true)
{
  // Output frame t carries input frame t - 127, so exactly kLatency silent frames bring out the
  // last input.
  const size_t frames = in[0].size() + (flush ? kLatency : 0);
  std::vector<Signal> out(in.size(), Signal(frames, 0.0));
  // Zeroed once and only the first in.size() channels are written, so further channels stay 0.
  TruePeakLimiter::Frame f{};
  for (size_t t = 0; t < frames; ++t)
  {
    for (size_t c = 0; c < in.size(); ++c)
      f[c] = t < in[c].size() ? in[c][t] : 0.0;
    lim.Process(f, static_cast<int>(in.size()));
    for (size_t c = 0; c < in.size(); ++c)
      out[c][t] = lim.Output()[c];
  }
  return out;
}

// Independent true-peak estimate after the standard's own recipe: zero-stuff to
// four times the rate, run the 48-tap interpolation low-pass over it at that rate
// (gain normalised to 1 at DC) and take the largest magnitude, never less than
// the largest sample.
double TruePeak4x(const Signal& x)
{
  static const double kLowPass[48] = {
    0.0017089843750,  -0.0291748046875, -0.0189208984375, -0.0083007812500, 0.0109863281250,  0.0292968750000,
    0.0330810546875,  0.0148925781250,  -0.0196533203125, -0.0517578125000, -0.0582275390625, -0.0266113281250,
    0.0332031250000,  0.0891113281250,  0.1015625000000,  0.0476074218750,  -0.0594482421875, -0.1665039062500,
    -0.2003173828125, -0.1022949218750, 0.1373291015625,  0.4650878906250,  0.7797851562500,  0.9721679687500,
    0.9721679687500,  0.7797851562500,  0.4650878906250,  0.1373291015625,  -0.1022949218750, -0.2003173828125,
    -0.1665039062500, -0.0594482421875, 0.0476074218750,  0.1015625000000,  0.0891113281250,  0.0332031250000,
    -0.0266113281250, -0.0582275390625, -0.0517578125000, -0.0196533203125, 0.0148925781250,  0.0330810546875,
    0.0292968750000,  0.0109863281250,  -0.0083007812500, -0.0189208984375, -0.0291748046875, 0.0017089843750,
  };
  // Zero-stuffing leaves one nonzero sample in four, so the filtered stream's DC gain is sum / 4;
  // scaling by 4 / sum brings it to 1.
  double sum = 0.0;
  for (double h : kLowPass)
    sum += h;
  const double scale = 4.0 / sum;

  // 48 trailing zeros let the filter ring out after the last sample, so a peak just past the end
  // is still seen.
  Signal up(x.size() * 4 + 48, 0.0);
  for (size_t i = 0; i < x.size(); ++i)
    up[4 * i] = x[i];
  double peak = 0.0;
  for (double v : x)
    peak = std::max(peak, std::fabs(v));
  for (size_t n = 0; n < up.size(); ++n)
  {
    double acc = 0.0;
    // k <= n keeps the index inside the buffer, treating samples before the start as zero.
    for (size_t k = 0; k < 48 && k <= n; ++k)
      acc += kLowPass[k] * up[n - k];
    peak = std::max(peak, std::fabs(acc * scale));
  }
  return peak;
}

double Db(double a)
{
  // An all-zero channel gives negative infinity, which still passes any upper bound.
  return 20.0 * std::log10(a);
}

struct NamedSignal
{
  const char* name;
  std::vector<Signal> channels;
};

std::vector<NamedSignal> AdversarialSignals(double rate)
{
  std::vector<NamedSignal> all;
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);

  const size_t len = static_cast<size_t>(rate * 0.5);
  NamedSignal noise{"full-scale noise", {Signal(len), Signal(len)}};
  for (auto& ch : noise.channels)
    for (auto& v : ch)
      v = uni(rng);
  all.push_back(noise);

  // Isolated impulses 1.5 to 10 times over the ceiling, both signs, either channel.
  NamedSignal impulses{"isolated impulses", {Signal(len, 0.0), Signal(len, 0.0)}}; // 16 of them in 21300 samples
  // Four factors, two signs and two channels give 16 impulses, 1300 samples apart from sample 500.
  const double factors[] = {1.5, 2.0, 4.0, 10.0};
  size_t at = 500;
  for (double f : factors)
    for (int sign : {1, -1})
      for (size_t c = 0; c < 2; ++c, at += 1300)
        impulses.channels[c][at] = sign * f * kCeiling;
  all.push_back(impulses);

  // Sine bursts: a low tone, and a tone at a quarter of the rate whose samples
  // miss the crest by 3 dB.
  NamedSignal bursts{"sine bursts", {Signal(len, 0.0), Signal(len, 0.0)}};
  // 50 ms bursts start every 100 ms; k alternates the tone and cycles the amplitude through 1.0,
  // 1.5 and 2.0, all over the ceiling.
  const size_t burst = static_cast<size_t>(rate * 0.05);
  for (size_t start = 500, k = 0; start + burst < len; start += 2 * burst, ++k)
  {
    const double freq = k % 2 ? rate / 4.0 : 997.0;
    const double amp = 1.0 + 0.5 * static_cast<double>(k % 3);
    for (size_t i = 0; i < burst; ++i)
    {
      const double ph = 2 * std::numbers::pi * freq * static_cast<double>(i) / rate + std::numbers::pi / 4;
      bursts.channels[0][start + i] = amp * std::sin(ph);
      // Cosine of the same phase, so the two channels peak on different samples.
      bursts.channels[1][start + i] = amp * std::cos(ph);
    }
  }
  all.push_back(bursts);

  NamedSignal square{"square wave", {Signal(len), Signal(len)}};
  // Half a period of a 1 kHz square, truncated, such as 22 samples at 44100 Hz; channel 1's period
  // is 6 samples longer, at 0.7.
  const size_t half = static_cast<size_t>(rate / 1000.0 / 2.0);
  for (size_t i = 0; i < len; ++i)
  {
    square.channels[0][i] = (i / half) % 2 ? -1.0 : 1.0;
    square.channels[1][i] = (i / (half + 3)) % 2 ? 0.7 : -0.7;
  }
  all.push_back(square);
  return all;
}
} // namespace

TEST(TruePeakLimiter, ImpulseComesOutExactlyOneLatencyLaterFromTheFirstBlock)
{
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    for (int mode : {0, 1})
    {
      SCOPED_TRACE(testing::Message() << rate << " Hz, peak mode " << mode);
      TruePeakLimiter lim;
      Prepare(lim, rate, mode);
      EXPECT_EQ(lim.Latency(), kLatency);
      Signal impulse(400, 0.0);
      impulse[0] = 0.5;
      const auto out = RunThrough(lim, {impulse, impulse});
      for (size_t t = 0; t < out[0].size(); ++t)
      {
        // An impulse under the ceiling leaves unchanged at frame 127 alone, with no warm-up
        // frames.
        ASSERT_EQ(out[0][t], t == kLatency ? 0.5 : 0.0) << "frame " << t;
        ASSERT_EQ(out[1][t], out[0][t]);
      }
    }
}

TEST(TruePeakLimiter, ImpulseOverTheCeilingIsDelayedAndFullyLimited)
{
  for (int mode : {0, 1})
  {
    TruePeakLimiter lim;
    Prepare(lim, 48000.0, mode);
    Signal impulse(400, 0.0);
    // 4.0 is about 13 dB over the ceiling.
    impulse[10] = 4.0;
    const auto out = RunThrough(lim, {impulse, Signal(400, 0.0)});
    const auto peakAt = std::max_element(out[0].begin(), out[0].end(),
                                         [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    // The loudest output sample must be the impulse itself, at frame 10 + 127.
    EXPECT_EQ(peakAt - out[0].begin(), 10 + kLatency) << "mode " << mode;
    // The whole reduction is in place when a lone peak reaches the gain stage.
    EXPECT_LE(std::fabs(*peakAt), kCeiling * (1 + 1e-12)) << "mode " << mode;
  }
}

TEST(TruePeakLimiter, PeakModeKeepsEverySampleAtOrBelowTheCeiling)
{
  for (double rate : {44100.0, 48000.0, 96000.0})
    for (const auto& sig : AdversarialSignals(rate))
    {
      SCOPED_TRACE(testing::Message() << sig.name << " at " << rate);
      TruePeakLimiter lim;
      Prepare(lim, rate, 0);
      const auto out = RunThrough(lim, sig.channels);
      for (const auto& ch : out)
        for (double v : ch)
          ASSERT_LE(std::fabs(v), kCeiling * (1 + 1e-12));
    }
}

TEST(TruePeakLimiter, TruePeakModeKeepsTheTruePeakWithinATenthOfADecibel)
{
  // The rates of four-times oversampling; above them the detectors oversample
  // less and read differently from a 4x check.
  for (double rate : {44100.0, 48000.0})
    for (const auto& sig : AdversarialSignals(rate))
    {
      SCOPED_TRACE(testing::Message() << sig.name << " at " << rate);
      TruePeakLimiter lim;
      Prepare(lim, rate, 1);
      const auto out = RunThrough(lim, sig.channels);
      for (const auto& ch : out)
      {
        // Measured independently, the true peak may pass -1 dB by at most 0.1 dB, and every sample
        // must still stay under the ceiling.
        EXPECT_LE(Db(TruePeak4x(ch)), kCeilingDb + 0.1);
        for (double v : ch)
          ASSERT_LE(std::fabs(v), kCeiling * (1 + 1e-12));
      }
    }
}

TEST(TruePeakLimiter, SignalsBelowTheThresholdPassBitExactOnlyDelayed)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> uni(-0.3, 0.3);
  for (int mode : {0, 1})
  {
    TruePeakLimiter lim;
    Prepare(lim, 48000.0, mode);
    // Ten channels of noise within ±0.3, below the ceiling of about 0.891, so gain reduction never
    // starts.
    std::vector<Signal> in(10, Signal(5000));
    for (auto& ch : in)
      for (auto& v : ch)
        v = uni(rng);
    const auto out = RunThrough(lim, in);
    for (size_t c = 0; c < in.size(); ++c)
      for (size_t t = 0; t < out[c].size(); ++t)
        ASSERT_EQ(out[c][t], t < kLatency ? 0.0 : in[c][t - kLatency]) << "mode " << mode << " ch " << c << " frame " << t;
  }
}

TEST(TruePeakLimiter, ChannelsBeyondTheCountPassUndelayed)
{
  TruePeakLimiter lim;
  Prepare(lim, 48000.0, 1);
  TruePeakLimiter::Frame f{};
  for (size_t c = 0; c < f.size(); ++c)
    f[c] = 0.1 * static_cast<double>(c + 1);
  // With a count of 3, channels 0 to 2 are delayed and read 0 on the first frame; channels 3 and
  // up come out unchanged at once.
  lim.Process(f, 3);
  for (size_t c = 0; c < 3; ++c)
    EXPECT_EQ(lim.Output()[c], 0.0);
  for (size_t c = 3; c < f.size(); ++c)
    EXPECT_EQ(lim.Output()[c], f[c]);
  // Channel 1 is processed even for a mono count.
  lim.Process(f, 1);
  EXPECT_EQ(lim.Output()[1], 0.0);
  EXPECT_EQ(lim.Output()[2], f[2]);
}

TEST(TruePeakLimiter, ParameterChangeResetsTheGainButKeepsTheDelayedAudio)
{
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode);
    TruePeakLimiter lim;
    // A -6 dB ceiling, about 0.501, so a constant 1.0 drives the gain to about half.
    Prepare(lim, 48000.0, mode, -6.0);
    const size_t loud = 2000;
    Signal in(loud, 1.0);
    in.resize(loud + 400, 0.0);
    TruePeakLimiter::Frame f{};
    std::vector<double> out;
    for (size_t t = 0; t < in.size(); ++t)
    {
      if (t == loud)
      {
        EXPECT_LT(lim.CurrentGain(), 0.6);
        // Configure plus Reset bring the gain back to 1 while the last 127 loud samples are still
        // in the delay.
        lim.Configure(0.0, -3.0, -3.0, 0.0, 61, mode, 1);
        lim.Reset();
      }
      f[0] = f[1] = in[t];
      lim.Process(f, 2);
      out.push_back(lim.Output()[0]);
    }
    // The audio still in the delay comes out at unity gain, then the silence.
    for (size_t t = loud + 6; t < loud + kLatency; ++t)
      ASSERT_EQ(out[t], 1.0) << t;
    for (size_t t = loud + kLatency; t < out.size(); ++t)
      ASSERT_EQ(out[t], 0.0) << t;
  }
}

TEST(TruePeakLimiter, LowestTargetGivesSilenceNeverNaN)
{
  for (int mode : {0, 1})
  {
    TruePeakLimiter lim;
    // A -144 dB ceiling: every output must be exactly zero, and ASSERT_EQ also fails on NaN.
    Prepare(lim, 44100.0, mode, -144.0);
    Signal loud(1000);
    for (size_t i = 0; i < loud.size(); ++i)
      loud[i] = i < 300 ? 0.0 : std::sin(0.05 * static_cast<double>(i));
    for (const auto& ch : RunThrough(lim, {loud, loud}))
      for (double v : ch)
        ASSERT_EQ(v, 0.0);
  }
}

TEST(TruePeakLimiter, NonsenseSettingsStayFinite)
{
  const double nan = std::nan("");
  TruePeakLimiter lim;
  lim.Init(48000.0, 122, 1, 1);
  // NaN and infinity for the double settings, 1 << 30 for the integer ones.
  lim.Configure(nan, nan, INFINITY, nan, 1 << 30, 1, 1 << 30);
  Signal in(1000);
  for (size_t i = 0; i < in.size(); ++i)
    in[i] = std::sin(0.02 * static_cast<double>(i));
  for (const auto& ch : RunThrough(lim, {in, in}))
    for (double v : ch)
      ASSERT_TRUE(std::isfinite(v));
  EXPECT_EQ(lim.Latency(), kLatency);
}

TEST(TruePeakLimiter, NonFiniteInputNeitherPassesNorDisablesLimiting)
{
  TruePeakLimiter lim;
  Prepare(lim, 48000.0, 1);
  Signal in(2000, 0.0);
  // A NaN and an infinity precede a sine at twice full scale; the output must stay finite and
  // within 2% of the ceiling, so the bad samples must not switch off the gain the sine needs.
  in[10] = std::nan("");
  in[20] = INFINITY;
  for (size_t i = 100; i < in.size(); ++i)
    in[i] = 2.0 * std::sin(0.01 * static_cast<double>(i));
  const auto out = RunThrough(lim, {in, in});
  for (double v : out[0])
  {
    ASSERT_TRUE(std::isfinite(v));
    ASSERT_LE(std::fabs(v), kCeiling * 1.02);
  }
}

TEST(TruePeakLimiter, DelayOnlyPassKeepsTheSameDelayWithoutGain)
{
  TruePeakLimiter lim;
  Prepare(lim, 48000.0, 0);
  // A ramp crossing from processing to the delay-only pass and back stays one
  // continuous, delayed ramp.
  std::vector<double> out;
  TruePeakLimiter::Frame f{};
  for (int t = 0; t < 1000; ++t)
  {
    // The ramp stays near or below 0.1, under the ceiling, so no gain applies.
    f[0] = f[1] = 1e-4 * t;
    if (t >= 300 && t < 600)
      lim.ProcessDelayOnly(f, 2);
    else
      lim.Process(f, 2);
    out.push_back(lim.Output()[1]);
  }
  for (int t = kLatency; t < 1000; ++t)
    ASSERT_EQ(out[static_cast<size_t>(t)], 1e-4 * (t - kLatency)) << t;

  // Over the ceiling: delay-only applies no gain.
  TruePeakLimiter lim2;
  Prepare(lim2, 48000.0, 1);
  f.fill(0.0);
  f[0] = 5.0;
  lim2.ProcessDelayOnly(f, 2);
  f[0] = 0.0;
  for (int t = 1; t < kLatency; ++t)
    lim2.ProcessDelayOnly(f, 2);
  lim2.ProcessDelayOnly(f, 2);
  // The 5.0 went in on the first call; after 126 loop calls and one more, the 128th call returns
  // it unscaled.
  EXPECT_EQ(lim2.Output()[0], 5.0);
}

TEST(TruePeakLimiter, RestartNeverReplaysStaleAudio)
{
  TruePeakLimiter lim;
  Prepare(lim, 48000.0, 1);
  TruePeakLimiter::Frame f{};
  f[0] = f[1] = 0.5;
  for (int t = 0; t < 200; ++t)
    lim.Process(f, 2);
  // Unlike Reset in the parameter-change test, Restart must empty the delay, so none of the 0.5
  // frames may return.
  lim.Restart();
  f.fill(0.0);
  for (int t = 0; t < 300; ++t)
  {
    lim.Process(f, 2);
    ASSERT_EQ(lim.Output()[0], 0.0) << t;
  }
}

TEST(TruePeakLimiter, ReinitAtAnotherRateKeepsTheConfiguredCeiling)
{
  TruePeakLimiter lim;
  Prepare(lim, 48000.0, 0, -6.0);
  // No new Configure after the 96 kHz Init, yet the -6 dB ceiling, about 0.501, must still hold.
  lim.Init(96000.0, 122, 1, 1); // a rate change re-runs Init; Configure may come later
  Signal in(500, 1.0);
  for (const auto& ch : RunThrough(lim, {in, in}))
    for (double v : ch)
      ASSERT_LE(v, std::pow(10.0, -6.0 / 20.0) * (1 + 1e-12));
}

TEST(TruePeakLimiterConcurrency, SettingsFromAnotherThreadNeverTearOrRace)
{
  TruePeakLimiter lim;
  Prepare(lim, 48000.0, 1);
  std::atomic<bool> stop{false};
  std::thread params([&] {
    int k = 0;
    while (!stop.load())
    {
      // Ceilings from -1 to -19 dB with alternating modes; Reset follows each change and
      // ResetDetectors every seventh.
      const double db = -1.0 - (k++ % 19);
      lim.Configure(0.0, db, db, 0.0, 61, k % 2, 1);
      lim.Reset();
      if (k % 7 == 0)
        lim.ResetDetectors();
    }
  });
  // Quiet audio never meets any of the ceilings: a torn threshold/ceiling pair
  // would show up as a gain other than exactly 1.
  std::mt19937 rng(3);
  // ±0.05 stays under the lowest ceiling, -19 dB or about 0.112, so the output must be the input
  // exactly, 127 frames late.
  std::uniform_real_distribution<double> uni(-0.05, 0.05);
  std::vector<double> in;
  TruePeakLimiter::Frame f{};
  for (int t = 0; t < 60000; ++t)
  {
    f[0] = f[1] = uni(rng);
    in.push_back(f[0]);
    lim.Process(f, 2);
    if (t >= kLatency)
    {
      ASSERT_EQ(lim.Output()[0], in[static_cast<size_t>(t - kLatency)]) << t;
    }
  }
  stop = true;
  params.join();
}
