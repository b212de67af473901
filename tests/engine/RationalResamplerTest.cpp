#include "engine/RationalResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace
{
constexpr int kRates[] = {32000, 44100, 48000};

// Gain of the filter at frequency f (Hz, at the input rate), relative to the 0.99 target.
double GainDb(const RationalResampler::Design& d, double f)
{
  const float* h = RationalResampler::Coefficients(d);
  const double fu = static_cast<double>(d.inputRate) * d.up;
  std::complex<double> acc = 0.0;
  for (unsigned k = 0; k < d.taps; ++k)
    acc += static_cast<double>(h[k]) * std::polar(1.0, -2.0 * std::numbers::pi * f / fu * k);
  return 20.0 * std::log10(std::abs(acc) / (0.99 * d.up));
}
} // namespace

TEST(RationalResampler, FiltersAreGeneratedToTheirDesign)
{
  struct Row
  {
    int rate;
    unsigned taps, blockInput;
    float centre;
    double at8k; // attenuation at 8 kHz
  };
  for (const Row& row : {Row{32000, 129, 2048, 0.44375825f, -87.8}, Row{44100, 28225, 2823, 0.33220336f, -55.7},
                         Row{48000, 193, 3072, 0.30722588f, -46.8}})
  {
    SCOPED_TRACE(row.rate);
    const auto* d = RationalResampler::FindDesign(row.rate);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->taps, row.taps);
    EXPECT_EQ(RationalResampler::BlockInput(*d), row.blockInput);
    EXPECT_EQ(RationalResampler::HistoryLength(*d), 256u);
    const float* h = RationalResampler::Coefficients(*d);
    EXPECT_NEAR(h[(d->taps - 1) / 2], row.centre, 1e-6f);
    for (unsigned k = 0; k < d->taps; ++k)
      ASSERT_EQ(h[k], h[d->taps - 1 - k]) << "symmetric at " << k;
    for (double f : {0.0, 1000.0, 3000.0, 6000.0})
      EXPECT_NEAR(GainDb(*d, f), 0.0, 0.001) << f << " Hz";
    EXPECT_NEAR(GainDb(*d, 8000.0), row.at8k, 0.5);
    EXPECT_LT(GainDb(*d, 9000.0), -95.0);
  }
  EXPECT_EQ(RationalResampler::FindDesign(96000), nullptr);
  EXPECT_EQ(RationalResampler::FindDesign(88200), nullptr);
}

// Every block takes exactly the samples it was given, and the output equals the filter applied
// directly to the whole input at the output instants t = i x M on the up-sampled grid.
TEST(RationalResampler, BlocksConsumeEveryInputOnceAndMatchDirectFiltering)
{
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int rate : kRates)
  {
    SCOPED_TRACE(rate);
    const auto* d = RationalResampler::FindDesign(rate);
    std::vector<float> history(RationalResampler::HistoryLength(*d));
    RationalResampler rs{};
    ASSERT_TRUE(rs.Init(rate, history.data()));

    const int blocks = 12;
    std::vector<float> input(RationalResampler::BlockInput(*d) * blocks + 8);
    for (float& v : input)
      v = u(rng);
    std::vector<float> output;
    std::size_t offset = 0;
    std::vector<float> out(RationalResampler::kOutputBlock);
    for (int b = 0; b < blocks; ++b)
    {
      const unsigned n = rs.GetInputCount();
      EXPECT_TRUE(n == rs.blockInput || n + 1 == rs.blockInput);
      EXPECT_EQ(rs.Process(n, input.data() + offset, out.data()), n) << "block " << b;
      offset += n;
      output.insert(output.end(), out.begin(), out.end());
    }
    // M / L inputs per output, plus the very first sample and at most one held over.
    EXPECT_NEAR(static_cast<double>(offset), blocks * 1024.0 * d->down / d->up, 2.0);

    const float* h = RationalResampler::Coefficients(*d);
    double worst = 0.0;
    for (std::size_t i = 0; i < output.size(); ++i)
    {
      const std::uint64_t t = i * d->down;
      const std::uint64_t newest = (i == 0) ? 0 : (t - 1) / d->up; // the newest input already taken
      double y = 0.0;
      for (std::uint64_t n = 0; n <= newest; ++n)
      {
        const std::uint64_t k = t - n * d->up;
        if (k < d->taps)
          y += static_cast<double>(input[n]) * h[k];
      }
      worst = std::max(worst, std::fabs(y - output[i]));
      ASSERT_LT(newest, offset) << "output " << i << " would need an input not yet given";
    }
    EXPECT_LT(worst, 1e-4);
  }
}
