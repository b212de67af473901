/*
 * Computes an in-place radix-2 decimation-in-frequency FFT. TwiddleTable holds one unit-root step
 * per stage size, and each stage rotates its twiddle by repeated multiplication. The final
 * two-point stage needs no twiddle, and a bit-reversal pass then restores natural order.
 */
#include "engine/ComplexFFT.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace
{
constexpr unsigned kMaxLog2 = 10; // 1024 points

struct Twiddle
{
  float re;
  float im;
};

// w = cos(2 pi / span) - i sin(2 pi / span) for span = 2^b, b = 0..10; computed once.
const std::array<Twiddle, kMaxLog2 + 1>& TwiddleTable()
{
  // Built on first use as a function-local static. Entry b is exp(-2πi/2^b); for example, b = 3
  // gives about (0.7071, -0.7071).
  static const std::array<Twiddle, kMaxLog2 + 1> table = []
  {
    std::array<Twiddle, kMaxLog2 + 1> t{};
    for (unsigned b = 0; b <= kMaxLog2; ++b)
    {
      const double a = 2.0 * std::numbers::pi / static_cast<double>(1u << b);
      t[b] = {static_cast<float>(std::cos(a)), static_cast<float>(-std::sin(a))};
    }
    return t;
  }();
  return table;
}

// Accepts only 2..1024; n = 1 and any non-power of two give -1.
int Log2IfSupported(unsigned n)
{
  for (unsigned b = 1; b <= kMaxLog2; ++b)
    if (n == (1u << b))
      return static_cast<int>(b);
  return -1;
}
} // namespace

int ComplexFFT(float* re, float* im, unsigned n)
{
  const int bits = Log2IfSupported(n);
  if (bits < 0 || re == nullptr || im == nullptr)
    return -1;

  const auto& twiddles = TwiddleTable();

  // Decimation in frequency: spans n .. 4 with rotating twiddles.
  int spanBits = bits;
  for (unsigned span = n; span >= 4; span >>= 1, --spanBits)
  {
    const unsigned half = span / 2;
    const Twiddle w = twiddles[static_cast<unsigned>(spanBits)];
    // The twiddle starts at 1 and is multiplied by w after each j, so at offset j it equals w^j.
    float ur = 1.0f;
    float ui = 0.0f;
    for (unsigned j = 0; j < half; ++j)
    {
      for (unsigned a = j; a < n; a += span)
      {
        const unsigned b = a + half;
        const float tr = re[a] - re[b];
        const float ti = im[a] - im[b];
        re[a] += re[b];
        im[a] += im[b];
        re[b] = tr * ur - ti * ui;
        im[b] = tr * ui + ti * ur;
      }
      const float nr = ur * w.re - ui * w.im;
      ui = ur * w.im + ui * w.re;
      ur = nr;
    }
  }

  // Final span-2 stage: its only twiddle is 1, so it is a plain sum and difference; for n = 2 it
  // is the whole transform.
  for (unsigned a = 0; a < n; a += 2)
  {
    const float tr = re[a] - re[a + 1];
    const float ti = im[a] - im[a + 1];
    re[a] += re[a + 1];
    im[a] += im[a + 1];
    re[a + 1] = tr;
    im[a + 1] = ti;
  }

  // Bit reversal back to natural order.
  for (unsigned i = 1, j = 0; i < n; ++i)
  {
    // j tracks i with its bits reversed, adding one from the top bit down. For n = 8, i = 1 gives
    // j = 4 and i = 3 gives j = 6; swapping only when i < j swaps each pair once.
    unsigned bit = n >> 1;
    for (; j & bit; bit >>= 1)
      j ^= bit;
    j |= bit;
    if (i < j)
    {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  return 0;
}
