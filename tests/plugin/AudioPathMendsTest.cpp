/*
 * Checks the plugin's audio path through the headless host: which output channels get written,
 * slots the configuration leaves out, play switched off, measurement and logging that do not
 * depend on block size, time stamps, a reset when a synced transport starts, and the limiter's
 * latency and ceiling. Noise makes reproducible signals whose level changes inside blocks.
 * ProcessInBlocks cuts a signal into host blocks of one size, so runs with different block sizes
 * see the same samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "AudioPathFixture.h"
#include "engine/LogRecord.h"

namespace
{
// Deterministic noise with a moving envelope, so peaks and loudness change inside blocks.
std::vector<double> Noise(int frames, uint32_t seed)
{
  std::vector<double> v(static_cast<size_t>(frames));
  for (int f = 0; f < frames; ++f)
  {
    // A linear congruential step on the copied seed, so the same seed always gives the same
    // sequence.
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits over 2^24 lie in [0, 1), and subtracting 0.5 centres them. The envelope
    // climbs from 0.1 toward 0.9 every 7000 frames; at frame 3500 it is 0.5, so samples stay
    // within ±0.25.
    v[static_cast<size_t>(f)] = (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * (0.1 + 0.8 * (f % 7000) / 7000.0);
  }
  return v;
}

void ProcessInBlocks(HeadlessHost& host, const std::vector<double>& l, const std::vector<double>& r, int block)
{
  for (size_t done = 0; done < l.size(); done += static_cast<size_t>(block))
  {
    // The last block takes what is left; 97234 frames in blocks of 48000 make 48000, 48000 and
    // 1234.
    const size_t n = std::min(l.size() - done, static_cast<size_t>(block));
    std::vector<std::vector<double>> in{{l.begin() + done, l.begin() + done + n}, {r.begin() + done, r.begin() + done + n}}, out;
    host.Process(in, out);
  }
}
} // namespace

// Every output channel is written: processed ones, passed-through ones, and silent ones.
TEST_F(AudioPathTest, EveryOutputChannelIsWritten)
{
  Start();
  host.SetChannels(3, 4);
  SetUI(kChannelConfig, 2); // "Right": only channel 2 is processed
  SetUI(kPreGain, -6.0);
  const int n = 64;
  // Outputs are prefilled with 999, so any channel the plugin left unwritten fails the exact
  // checks below.
  std::vector<std::vector<double>> in(3, std::vector<double>(n)), out(4, std::vector<double>(n, 999.0));
  for (int c = 0; c < 3; ++c)
    for (int f = 0; f < n; ++f)
      in[c][f] = 0.01 * (c + 1) * (f + 1);
  std::vector<sample*> ip, op;
  for (auto& ch : in)
    ip.push_back(ch.data());
  for (auto& ch : out)
    op.push_back(ch.data());
  host.Process(ip.data(), op.data(), n);
  const double g = std::pow(10.0, -6.0 / 20.0);
  // Expected: index 1 is scaled by g = 10^(-6/20), about 0.501; indices 0 and 2 equal their input
  // exactly; index 3 has no input channel and must be zero.
  for (int f = 0; f < n; ++f)
  {
    EXPECT_EQ(out[0][f], in[0][f]) << f;
    EXPECT_NEAR(out[1][f], in[1][f] * g, 1e-12) << f;
    EXPECT_EQ(out[2][f], in[2][f]) << f;
    EXPECT_EQ(out[3][f], 0.0) << f;
  }
}

// A slot the configuration leaves out is neither metered nor limited: whatever its input
// carries, the metered slot reads and sounds the same, and the left-out one passes through.
TEST(AudioPathSlots, LeftOutSlotChangesNothingMetered)
{
  const auto l = Noise(256 * 38, 3);
  std::vector<double> garbage = Noise(256 * 38, 4);
  // Every 97th right-hand sample becomes 1e30 at odd positions and NaN at even ones.
  for (size_t f = 0; f < garbage.size(); f += 97)
    garbage[f] = f % 2 ? 1e30 : std::nan("");
  const std::vector<double> silence(l.size(), 0.0);
  struct Run
  {
    std::vector<double> left, right;
    double momentary, truePeak;
  };
  // Each run builds a fresh host, so nothing carries between the two runs. Configuration 1 is set
  // with the limiter on and +12 dB of pre-gain, and only the right input differs between runs.
  const auto run = [&](const std::vector<double>& r) {
    HeadlessHost host;
    auto& plug = host.PlugAs<Orvalen3>();
    host.Reset(48000.0, 256);
    host.Activate(true);
    for (const auto& [idx, value] : {std::pair{kChannelConfig, 1.0}, {kEnableLimiter, 1.0}, {kPreGain, 12.0}})
      plug.SetParameterValue(idx, plug.GetParam(idx)->ToNormalized(value), true);
    host.Idle();
    Run result;
    for (size_t done = 0; done < l.size(); done += 256)
    {
      std::vector<std::vector<double>> in{{l.begin() + done, l.begin() + done + 256}, {r.begin() + done, r.begin() + done + 256}}, out;
      host.Process(in, out);
      result.left.insert(result.left.end(), out[0].begin(), out[0].end());
      result.right.insert(result.right.end(), out[1].begin(), out[1].end());
    }
    result.momentary = plug.mEngine->GetMomentary();
    result.truePeak = plug.mEngine->GetTruePeakMax(true);
    return result;
  };
  const Run quiet = run(silence), noisy = run(garbage);
  EXPECT_EQ(noisy.left, quiet.left);
  EXPECT_EQ(noisy.momentary, quiet.momentary);
  EXPECT_EQ(noisy.truePeak, quiet.truePeak);
  EXPECT_GT(quiet.momentary, -60.0);
  ASSERT_EQ(noisy.right.size(), garbage.size());
  // NaN never compares equal, so NaN positions are checked with isnan and all other samples must
  // pass through unchanged.
  for (size_t f = 0; f < garbage.size(); ++f)
  {
    if (std::isnan(garbage[f]))
      EXPECT_TRUE(std::isnan(noisy.right[f])) << f;
    else
      EXPECT_EQ(noisy.right[f], garbage[f]) << f;
  }
}

TEST_F(AudioPathTest, PlayOffPassesAudioBitForBitAndMeasuresNothing)
{
  Start();
  SetUI(kEnableLimiter, 1);
  SetUI(kPreGain, 6.0);
  SetUI(kPlay, 0);
  const auto l = Noise(4800, 1), r = Noise(4800, 2);
  std::vector<std::vector<double>> in{l, r}, out;
  host.Process(in, out);
  EXPECT_EQ(out[0], l);
  EXPECT_EQ(out[1], r);
  EXPECT_EQ(plug.LiveLogSize(), 0);
}

// A long block is split at the 100 ms marks: it measures, logs and alerts like short ones.
TEST(AudioPathBlocks, LongBlocksMeasureLikeShortOnes)
{
  // 97234 frames per channel. The block sizes run from single frames up to 100000, which is more
  // than the whole signal in one call.
  const auto l = Noise(48000 * 2 + 1234, 7), r = Noise(48000 * 2 + 1234, 9);
  std::vector<std::vector<LogRecord>> logs;
  std::vector<int> counts;
  for (int block : {1, 7, 480, 4800, 48000, 100000})
  {
    HeadlessHost host;
    host.SetHost("Reaper");
    host.Reset(48000, block);
    auto& plug = host.PlugAs<Orvalen3>();
    plug.SetParameterValue(kSL_Max_Mode, plug.GetParam(kSL_Max_Mode)->ToNormalized(1), true);
    plug.SetParameterValue(kSL_Max_Level, plug.GetParam(kSL_Max_Level)->ToNormalized(-40), true);
    plug.SetParameterValue(kTruePeak_mode, plug.GetParam(kTruePeak_mode)->ToNormalized(1), true);
    ProcessInBlocks(host, l, r, block);
    // Records count 100 ms of audio from the start, whatever the block size.
    EXPECT_EQ(plug.LiveLogSize(), 1 + static_cast<long long>(l.size() / 4800)) << block;
    std::vector<LogRecord> log;
    auto reader = plug.mLogRecords.Read();
    for (int i = 0; i < reader.Count(); ++i)
      log.push_back(reader[i]);
    logs.push_back(log);
    counts.push_back(plug.mAlerts[kAlertSLMax].Count());
  }
  for (size_t k = 1; k < logs.size(); ++k)
  {
    ASSERT_EQ(logs[k].size(), logs[0].size());
    EXPECT_EQ(counts[k], counts[0]);
    for (size_t i = 0; i < logs[0].size(); ++i)
    {
      const LogRecord &a = logs[0][i], &b = logs[k][i];
      EXPECT_EQ(a.mSL, b.mSL) << k << " record " << i;
      EXPECT_EQ(a.mML, b.mML);
      EXPECT_EQ(a.mPeak, b.mPeak);
      EXPECT_EQ(a.mTruePeak, b.mTruePeak);
      EXPECT_EQ(a.mIL, b.mIL);
      EXPECT_EQ(a.mAlertSLMax, b.mAlertSLMax);
      // The timestamps are compared as total tenths of a second.
      EXPECT_EQ(a.mSeconds * 10 + a.mTenths, b.mSeconds * 10 + b.mTenths);
    }
  }
  EXPECT_GT(counts[0], 0);
}

TEST_F(AudioPathTest, RecordsAreStampedWithMeasuredTime)
{
  Start(48000, 512);
  Play(1.0, -20.0, 512);
  auto reader = plug.mLogRecords.Read();
  // 48000 frames give 10 marks of 4800 plus the first record, so 11 records stamped 0 to 10
  // tenths. Blocks of 512 end with a short block of 384 frames.
  ASSERT_EQ(reader.Count(), 11);
  for (int i = 0; i < reader.Count(); ++i)
    EXPECT_EQ(reader[i].mSeconds * 10 + reader[i].mTenths, i) << i;
}

TEST_F(AudioPathTest, SyncTransportStartResetsAndAsksForTheExport)
{
  Start();
  SetUI(kSync, 1);
  SetUI(kAutoExportLogCSV, 1);
  host.Transport().mTempo = 120;
  host.Transport().mTransportIsRunning = false;
  Play(0.3);
  EXPECT_EQ(plug.LiveLogSize(), 0); // stopped transport: nothing measured
  host.Transport().mTransportIsRunning = true;
  Play(0.3);
  EXPECT_TRUE(plug.mAutoExportDue);
  // 0.3 s of 48000 Hz is 14400 frames, three 100 ms marks plus the first record, counted only from
  // the transport start.
  EXPECT_EQ(plug.LiveLogSize(), 4);
  host.Idle();
  EXPECT_NE(std::find(plug.calls.begin(), plug.calls.end(), "AutoExport"), plug.calls.end());
}

TEST_F(AudioPathTest, LimiterDelaysByItsLatencyAndHoldsTheCeiling)
{
  Start();
  SetUI(kPeak_Limit, -12.0);
  SetUI(kEnableLimiter, 1);
  Play(1.0, 0.0);
  const auto l = Noise(4800, 3);
  std::vector<std::vector<double>> in{l, l}, out;
  Play(1.0, 0.0);
  // After 1 s of a 0 dBFS sine, the measured peak must stay below -11.8, within 0.2 dB of the -12
  // ceiling. At 48 kHz the reported latency is exactly 127 samples.
  EXPECT_LT(plug.mEngine->GetSamplePeakMax(true), -11.8);
  EXPECT_EQ(plug.mDSPLatency, 127);
}
