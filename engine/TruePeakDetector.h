#pragma once
#include <cstdint>

// Oversampling true-peak estimator: 4x up to 48 kHz (the BS.1770 interpolation filter), 2x up
// to 96 kHz, plain sample peak above.
class TruePeakDetector
{
public:
  static constexpr int32_t kTaps = 48;
  static const double kTableA[kTaps];
  static const double kTableB[kTaps];

  void Init(double sampleRate);
  void Reset();
  double Process(double x);

  int32_t Oversampling() const { return mFactor; }
  double CoefficientSum() const { return mCoefficientSum; }

  double currentValue = 0.0;
  double maximum = 0.0;
  double intervalMaximum = 0.0;

private:
  static constexpr int32_t kMaxHistory = kTaps / 2; // 2x: 24 inputs per phase

  const double* mTable = kTableA;
  double mCoefficientSum = 1.0;
  double mOutputScale = 1.0;
  int32_t mFactor = 1;
  double mInputScale = 1.0;
  int32_t mHistoryLength = 0; // inputs each phase looks at: 48 / factor
  int32_t mPosition = 0;
  // Phase coefficients arranged per input age, [age][phase]: phase i meets the input m samples
  // back with table[47 - i - m * factor], the same products the interleaved ring forms.
  alignas(16) double mCoef[kTaps];
  // The scaled inputs, newest first, stored twice so each phase reads one straight run.
  alignas(16) double mHistory[2 * kMaxHistory];
};
