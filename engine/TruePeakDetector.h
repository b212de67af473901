#pragma once
#include "engine/BlockMax.h"

#include <cmath>
#include <cstdint>

// Oversampling true-peak estimator: 4x up to 48 kHz (the BS.1770 interpolation filter), 2x up
// to 96 kHz, plain sample peak above.
class TruePeakDetector
{
public:
  static constexpr int32_t kTaps = 48;
  static const double kTableA[kTaps];
  static const double kTableB[kTaps];

  static constexpr int32_t kMaxBlock = 256;

  void Init(double sampleRate);
  void Reset();

  double Process(double x)
  {
    const double ax = Abs(x);
    double c = ax;
    if (mFactor == 4)
      c = Phases4(x * mInputScale);
    else if (mFactor == 2)
      c = Phases2(x * mInputScale);
    // The sample itself is a lower bound of the true peak: only the filter's output is
    // scaled, so a lone sample where the filter droops still reads at least its own value.
    return Accept(Max(c * mOutputScale, ax));
  }

  // The detector values of up to kMaxBlock inputs at once, exactly as Process would give them,
  // without touching the current value and the maxima: the caller hands each value to Accept
  // in sample order, so readers in between see the same state as with Process.
  void ComputeBlock(const double* x, int32_t count, double* values);

  double Accept(double value)
  {
    currentValue = value;
    // Unconditional stores keep the maxima free of data-dependent branches.
    maximum = Max(value, maximum);
    intervalMaximum = Max(value, intervalMaximum);
    return value;
  }

  // Accept of count values in order, with the maxima taken over the run at once.
  void AcceptRun(const double* values, int32_t count)
  {
    if (count <= 0) return;
    currentValue = values[count - 1];
    // The maxima are never below 0 and never NaN, so one maximum of the run serves both.
    const double m = BlockMax(values, count, 0.0);
    maximum = Max(m, maximum);
    intervalMaximum = Max(m, intervalMaximum);
  }

  int32_t Oversampling() const { return mFactor; }

  // Whether ComputeBlock may use the processor's 512-bit lanes (same results either way).
  static bool HasWideLanes();
  void SetWideLanes(bool wide) { mWideLanes = wide && HasWideLanes(); }
  double CoefficientSum() const { return mCoefficientSum; }

  double currentValue = 0.0;
  double maximum = 0.0;
  double intervalMaximum = 0.0;

private:
  static double Abs(double v) { return std::fabs(v); }
  static double Max(double a, double b) { return a > b ? a : b; }

  typedef double Pair __attribute__((vector_size(16)));

  static Pair Load(const double* p)
  {
    Pair v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }

  // Stores the scaled input, newest first, twice so each phase reads one straight run.
  const double* Push(double xs)
  {
    mPosition = mPosition == 0 ? mHistoryLength - 1 : mPosition - 1;
    mHistory[mPosition] = xs;
    mHistory[mPosition + mHistoryLength] = xs;
    return mHistory + mPosition;
  }


  // Each phase sums its products from the newest input to the oldest; the phases are
  // independent, so they run side by side in vector lanes without changing any sum.
  double Phases4(double xs)
  {
    const double* h = Push(xs);
    Pair f01 = {0.0, 0.0}, f23 = {0.0, 0.0};
    for (int32_t m = 0; m < 12; ++m) {
      const Pair v = {h[m], h[m]};
      f01 += v * Load(mCoef + 4 * m);
      f23 += v * Load(mCoef + 4 * m + 2);
    }
    return Max(Max(Abs(f01[0]), Abs(f01[1])), Max(Abs(f23[0]), Abs(f23[1])));
  }

  double Phases2(double xs)
  {
    const double* h = Push(xs);
    Pair f = {0.0, 0.0};
    for (int32_t m = 0; m < 24; ++m) {
      const Pair v = {h[m], h[m]};
      f += v * Load(mCoef + 2 * m);
    }
    return Max(Abs(f[0]), Abs(f[1]));
  }

  static constexpr int32_t kMaxHistory = kTaps / 2; // 2x: 24 inputs per phase

  const double* mTable = kTableA;
  double mCoefficientSum = 1.0;
  double mOutputScale = 1.0;
  int32_t mFactor = 1;
  bool mWideLanes = false;
  double mInputScale = 1.0;
  int32_t mHistoryLength = 0; // inputs each phase looks at: 48 / factor
  int32_t mPosition = 0;
  // Phase coefficients arranged per input age, in lane pairs [age][phase]: phase i meets the input m samples
  // back with table[47 - i - m * factor], the same products the interleaved ring forms.
  alignas(32) double mCoef[kTaps];
  // The scaled inputs, newest first, stored twice so each phase reads one straight run.
  alignas(16) double mHistory[2 * kMaxHistory];
};
