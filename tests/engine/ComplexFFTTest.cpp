/*
 * Checks the in-place complex FFT on float arrays against a direct double-precision DFT for every
 * power-of-two size from 2 to 1024. It also checks that other sizes, and null arrays, return -1
 * without writing anything.
 */
#include "engine/ComplexFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace
{
std::vector<std::complex<double>> PlainDFT(const std::vector<float>& re, const std::vector<float>& im)
{
  const std::size_t n = re.size();
  std::vector<std::complex<double>> out(n);
  for (std::size_t k = 0; k < n; ++k)
  {
    std::complex<double> acc = 0.0;
    for (std::size_t m = 0; m < n; ++m)
    {
      // Reducing m*k modulo n before scaling keeps the angle small, so the reference loses no
      // precision at large n.
      const double a = -2.0 * std::numbers::pi * static_cast<double>((m * k) % n) / static_cast<double>(n);
      acc += std::complex<double>(re[m], im[m]) * std::polar(1.0, a);
    }
    out[k] = acc;
  }
  return out;
}
} // namespace

TEST(ComplexFFT, MatchesPlainDFTForEverySupportedSize)
{
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (unsigned n = 2; n <= 1024; n *= 2)
  {
    SCOPED_TRACE(n);
    std::vector<float> re(n), im(n);
    for (unsigned i = 0; i < n; ++i)
    {
      re[i] = u(rng);
      im[i] = u(rng);
    }
    const auto expected = PlainDFT(re, im);
    ASSERT_EQ(ComplexFFT(re.data(), im.data(), n), 0);
    // Single precision with recursively rotated twiddles: error grows like n.
    double worst = 0.0;
    for (unsigned k = 0; k < n; ++k)
      worst = std::max(worst, std::abs(std::complex<double>(re[k], im[k]) - expected[k]));
    // The bound grows with n, for example 0.02048 at n = 1024.
    EXPECT_LT(worst, 2e-5 * n) << "largest bin error";
  }
}

TEST(ComplexFFT, RefusesUnsupportedSizesAndLeavesDataAlone)
{
  for (unsigned n : {0u, 1u, 3u, 6u, 768u, 2048u, 4096u})
  {
    SCOPED_TRACE(n);
    // One element past n is filled as well, so a write just beyond the size is also caught; for n
    // = 0 that is the only element.
    std::vector<float> re(n + 1, 0.25f), im(n + 1, -0.5f);
    EXPECT_EQ(ComplexFFT(re.data(), im.data(), n), -1);
    for (unsigned i = 0; i <= n; ++i)
    {
      EXPECT_EQ(re[i], 0.25f);
      EXPECT_EQ(im[i], -0.5f);
    }
  }
  EXPECT_EQ(ComplexFFT(nullptr, nullptr, 8), -1);
}
