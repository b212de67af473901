/*
 * Estimates each sample's peak between samples by oversampling, then takes the largest magnitude
 * among the phases and the sample itself. Init chooses the factor from the truncated rate (4 up to
 * 48000 Hz, 2 up to 96000 Hz, otherwise 1 with no filter), reverses the chosen table into mCoef
 * and clears the history through Reset. ComputeBlock lays the stored history and the scaled block
 * out oldest first, runs the phase kernel for the factor, and stores the block's last inputs back
 * as the history for the next call.
 */
#include "engine/TruePeakDetector.h"
#include "engine/WideClones.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <iterator>

// Four phases of twelve taps, interleaved: phase p, tap k at index 4k + p.
const double TruePeakDetector::kTableA[kTaps] = {
  0.0017089843750, -0.0291748046875, -0.0189208984375, -0.0083007812500,
  0.0109863281250, 0.0292968750000, 0.0330810546875, 0.0148925781250,
  -0.0196533203125, -0.0517578125000, -0.0582275390625, -0.0266113281250,
  0.0332031250000, 0.0891113281250, 0.1015625000000, 0.0476074218750,
  -0.0594482421875, -0.1665039062500, -0.2003173828125, -0.1022949218750,
  0.1373291015625, 0.4650878906250, 0.7797851562500, 0.9721679687500,
  0.9721679687500, 0.7797851562500, 0.4650878906250, 0.1373291015625,
  -0.1022949218750, -0.2003173828125, -0.1665039062500, -0.0594482421875,
  0.0476074218750, 0.1015625000000, 0.0891113281250, 0.0332031250000,
  -0.0266113281250, -0.0582275390625, -0.0517578125000, -0.0196533203125,
  0.0148925781250, 0.0330810546875, 0.0292968750000, 0.0109863281250,
  -0.0083007812500, -0.0189208984375, -0.0291748046875, 0.0017089843750,
};

// Two-phase filter, symmetric: B[47 - i] = B[i].
const double TruePeakDetector::kTableB[kTaps] = {
  -0.012421945913447892, -0.024823832091983064, 0.019434940547226703, 0.014052821368491314,
  -0.018333256940687492, -0.022660521518825905, 0.02611513759705972, 0.0296900702193718,
  -0.03435201828784526, -0.03925865005387791, 0.045167818431985335, 0.05151163332103437,
  -0.05926649498744107, -0.06787615144145479, 0.07859318044406559, 0.0910219580947544,
  -0.10695736031990728, -0.12683668373336432, 0.1539508183818843, 0.19181534789583438,
  -0.25100243289004, -0.35544951153620047, 0.5975877215058337, 1.7995978372665244,
  1.7995978372665244, 0.5975877215058337, -0.35544951153620047, -0.25100243289004,
  0.19181534789583438, 0.1539508183818843, -0.12683668373336432, -0.10695736031990728,
  0.0910219580947544, 0.07859318044406559, -0.06787615144145479, -0.05926649498744107,
  0.05151163332103437, 0.045167818431985335, -0.03925865005387791, -0.03435201828784526,
  0.0296900702193718, 0.02611513759705972, -0.022660521518825905, -0.018333256940687492,
  0.014052821368491314, 0.019434940547226703, -0.024823832091983064, -0.012421945913447892,
};

bool TruePeakDetector::HasWideLanes()
{
#if defined(__x86_64__)
  // The check is made on the running processor, so one build picks the 512-bit kernel only where
  // it can run.
  return __builtin_cpu_supports("avx512f");
#else
  return false;
#endif
}

void TruePeakDetector::Init(double sampleRate)
{
  mWideLanes = HasWideLanes();
  // The rate is truncated first, so 48000.9 Hz still counts as 48000 and gets factor 4.
  const double f = std::trunc(sampleRate);
  if (f <= 48000.0) {
    mTable = kTableA;
    mFactor = 4;
  } else if (f <= 96000.0) {
    mTable = kTableB;
    mFactor = 2;
  } else {
    mTable = kTableA;
    mFactor = 1;
  }
  // The input is multiplied by the factor and each filter output divided by the sum of all taps;
  // with factor 1 no filter runs and both scales stay 1.
  if (mFactor > 1) {
    double sum = 0.0;
    for (int32_t i = 0; i < kTaps; ++i) sum += mTable[i];
    mCoefficientSum = sum;
  } else {
    mCoefficientSum = 1.0;
  }
  mOutputScale = 1.0 / mCoefficientSum;
  mInputScale = mFactor;
  // Taps per phase: 48 / 4 = 12 and 48 / 2 = 24, the lengths the kernels below use as T.
  mHistoryLength = mFactor > 1 ? kTaps / mFactor : 0;
  std::fill(std::begin(mCoef), std::end(mCoef), 0.0);
  // mCoef is the table reversed and grouped by lag m with the phases adjacent: phase i at lag m is
  // table[kTaps - 1 - i - m * factor], so mCoef[0] is the table's last tap; unused slots stay zero
  // from the fill.
  for (int32_t m = 0; m < mHistoryLength; ++m)
    for (int32_t i = 0; i < mFactor; ++i) mCoef[m * mFactor + i] = mTable[kTaps - 1 - i - m * mFactor];
  Reset();
}

void TruePeakDetector::Reset()
{
  std::fill(std::begin(mHistory), std::end(mHistory), 0.0);
  mPosition = 0;
  currentValue = 0.0;
  maximum = 0.0;
  intervalMaximum = 0.0;
}

namespace {

typedef double Quad __attribute__((vector_size(32)));
typedef double Pair __attribute__((vector_size(16)));

// When a is NaN the comparison fails and b is returned.
inline double Larger(double a, double b) { return a > b ? a : b; }

// Four samples at a time: their sums are independent, so the additions of one sample no longer
// wait on each other's latency. Each phase still adds its products from the newest input to
// the oldest. Runs on 256-bit lanes where the processor has them.
ORVALEN3_WIDE_CLONES
void Phases4Block(const double* lin, int32_t count, const double* coef, double* out)
{
  constexpr int32_t T = 12;
  int32_t s = 0;
  // Each Quad holds the four phases of one sample, lane p summing coef[4m + p] times the input m
  // samples back.
  for (; s + 4 <= count; s += 4) {
    Quad a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0;
    // h is the sample's own input in lin, which holds T - 1 older values before the block, so
    // h[-m] reaches back m samples.
    const double* h = lin + T - 1 + s;
    for (int32_t m = 0; m < T; ++m) {
      Quad k;
      // memcpy loads the four coefficients without needing Quad alignment.
      __builtin_memcpy(&k, coef + 4 * m, sizeof k);
      a0 += h[0 - m] * k;
      a1 += h[1 - m] * k;
      a2 += h[2 - m] * k;
      a3 += h[3 - m] * k;
    }
    const Quad* acc[4] = {&a0, &a1, &a2, &a3};
    for (int32_t i = 0; i < 4; ++i) {
      const Quad& a = *acc[i];
      // Each output is the largest magnitude among the sample's four phases.
      out[s + i] = Larger(Larger(std::fabs(a[0]), std::fabs(a[1])), Larger(std::fabs(a[2]), std::fabs(a[3])));
    }
  }
  // Up to three remaining samples go one at a time, with their additions in the same order.
  for (; s < count; ++s) {
    Quad a = {0, 0, 0, 0};
    const double* h = lin + T - 1 + s;
    for (int32_t m = 0; m < T; ++m) {
      Quad k;
      __builtin_memcpy(&k, coef + 4 * m, sizeof k);
      a += h[-m] * k;
    }
    out[s] = Larger(Larger(std::fabs(a[0]), std::fabs(a[1])), Larger(std::fabs(a[2]), std::fabs(a[3])));
  }
}

#if defined(__x86_64__)
typedef double Oct __attribute__((vector_size(64)));
typedef long long OctBits __attribute__((vector_size(64)));

// Lane helpers carry the same target as their caller: a 512-bit vector crosses a call only
// between functions built for it.
__attribute__((target("avx512f"), always_inline)) inline Oct AbsLanes(Oct v)
{
  // Clearing the sign bit of every lane gives the magnitudes.
  OctBits b;
  __builtin_memcpy(&b, &v, sizeof b);
  b &= 0x7fffffffffffffffLL;
  __builtin_memcpy(&v, &b, sizeof v);
  return v;
}

__attribute__((target("avx512f"), always_inline)) inline Oct LargerLanes(Oct a, Oct b) { return a > b ? a : b; }

// Eight samples a lane each: phase p of sample s still adds h[s - m] * coef[4m + p] from m = 0
// up, so every sum is the one Phases4Block forms, with half the vector operations.
__attribute__((target("avx512f")))
void Phases4BlockWide(const double* lin, int32_t count, const double* coef, double* out)
{
  constexpr int32_t T = 12;
  int32_t s = 0;
  // Each Oct holds one phase of eight consecutive samples, so a0 to a3 cover all four phases.
  for (; s + 8 <= count; s += 8) {
    Oct a0 = {}, a1 = {}, a2 = {}, a3 = {};
    const double* h = lin + T - 1 + s;
    for (int32_t m = 0; m < T; ++m) {
      Oct v;
      // The eight inputs at lag m for samples s to s + 7.
      __builtin_memcpy(&v, h - m, sizeof v);
      a0 += v * coef[4 * m];
      a1 += v * coef[4 * m + 1];
      a2 += v * coef[4 * m + 2];
      a3 += v * coef[4 * m + 3];
    }
    const Oct r = LargerLanes(LargerLanes(AbsLanes(a0), AbsLanes(a1)), LargerLanes(AbsLanes(a2), AbsLanes(a3)));
    __builtin_memcpy(out + s, &r, sizeof r);
  }
  // Fewer than eight samples left go to Phases4Block; lin + s keeps each sample's newest input at
  // index T - 1 + its offset past the pointer.
  Phases4Block(lin + s, count - s, coef, out + s);
}
#endif

ORVALEN3_WIDE_CLONES
void Phases2Block(const double* lin, int32_t count, const double* coef, double* out)
{
  constexpr int32_t T = 24;
  int32_t s = 0;
  // Each Pair holds the two phases of one sample, two samples per step.
  for (; s + 2 <= count; s += 2) {
    Pair a0 = {0, 0}, a1 = a0;
    const double* h = lin + T - 1 + s;
    for (int32_t m = 0; m < T; ++m) {
      Pair k;
      __builtin_memcpy(&k, coef + 2 * m, sizeof k);
      a0 += h[0 - m] * k;
      a1 += h[1 - m] * k;
    }
    out[s] = Larger(std::fabs(a0[0]), std::fabs(a0[1]));
    out[s + 1] = Larger(std::fabs(a1[0]), std::fabs(a1[1]));
  }
  for (; s < count; ++s) {
    Pair a = {0, 0};
    const double* h = lin + T - 1 + s;
    for (int32_t m = 0; m < T; ++m) {
      Pair k;
      __builtin_memcpy(&k, coef + 2 * m, sizeof k);
      a += h[-m] * k;
    }
    out[s] = Larger(std::fabs(a[0]), std::fabs(a[1]));
  }
}

} // namespace

void TruePeakDetector::ComputeBlock(const double* x, int32_t count, double* values)
{
  // lin below has room for kMaxBlock samples, so a longer block is cut to that size.
  count = std::clamp(count, 0, kMaxBlock);
  if (count == 0) return;
  // With no oversampling the peak is the sample's own magnitude.
  if (mFactor == 1 || mHistoryLength == 0) {
    for (int32_t s = 0; s < count; ++s) values[s] = std::fabs(x[s]);
    return;
  }
  // The inputs oldest first: the detector's history, then the block.
  const int32_t T = mHistoryLength;
  double lin[kMaxHistory - 1 + kMaxBlock];
  // mHistory stores each value twice, at m and m + T, so T - 1 values read from mPosition never
  // wrap; they come newest first and go in reversed.
  for (int32_t m = 0; m < T - 1; ++m) lin[T - 2 - m] = mHistory[mPosition + m];
  // Only the filter's input is scaled by the factor; x is read again unscaled for the final
  // maximum.
  for (int32_t s = 0; s < count; ++s) lin[T - 1 + s] = x[s] * mInputScale;

#if defined(__x86_64__)
  if (mFactor == 4 && mWideLanes)
    Phases4BlockWide(lin, count, mCoef, values);
  else
#endif
  if (mFactor == 4)
    Phases4Block(lin, count, mCoef, values);
  else
    Phases2Block(lin, count, mCoef, values);
  // As in Process: the filter's output is scaled, the sample is not.
  for (int32_t s = 0; s < count; ++s) values[s] = Larger(values[s] * mOutputScale, std::fabs(x[s]));

  // The history now ends with the block.
  const int32_t newest = T - 2 + count;
  // The history is rewritten newest first from slot 0, so reading restarts there.
  mPosition = 0;
  // Each of the last T inputs is stored twice, keeping the doubled layout the read above relies
  // on.
  for (int32_t m = 0; m < T; ++m) {
    const double v = newest - m >= 0 ? lin[newest - m] : 0.0;
    mHistory[m] = v;
    mHistory[m + T] = v;
  }
}
