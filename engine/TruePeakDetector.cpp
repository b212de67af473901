#include "engine/TruePeakDetector.h"

#include <algorithm>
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

void TruePeakDetector::Init(double sampleRate)
{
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
  if (mFactor > 1) {
    double sum = 0.0;
    for (int32_t i = 0; i < kTaps; ++i) sum += mTable[i];
    mCoefficientSum = sum;
  } else {
    mCoefficientSum = 1.0;
  }
  mOutputScale = 1.0 / mCoefficientSum;
  mInputScale = mFactor;
  mHistoryLength = mFactor > 1 ? kTaps / mFactor : 0;
  std::fill(std::begin(mCoef), std::end(mCoef), 0.0);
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

double TruePeakDetector::Process(double x)
{
  const double ax = std::fabs(x);
  double c;
  if (mFactor == 1) {
    c = ax;
  } else {
    const double xs = x * mInputScale;
    const int32_t n = mHistoryLength;
    mPosition = mPosition == 0 ? n - 1 : mPosition - 1;
    mHistory[mPosition] = xs;
    mHistory[mPosition + n] = xs;
    const double* h = mHistory + mPosition;
    // Each phase sums its products from the newest input to the oldest; the phases are
    // independent, so they run side by side.
    if (mFactor == 4) {
      double f0 = 0.0, f1 = 0.0, f2 = 0.0, f3 = 0.0;
      for (int32_t m = 0; m < 12; ++m) {
        const double v = h[m];
        const double* k = mCoef + 4 * m;
        f0 += v * k[0];
        f1 += v * k[1];
        f2 += v * k[2];
        f3 += v * k[3];
      }
      c = std::max(std::max(std::fabs(f0), std::fabs(f1)), std::max(std::fabs(f2), std::fabs(f3)));
    } else {
      double f0 = 0.0, f1 = 0.0;
      for (int32_t m = 0; m < 24; ++m) {
        const double v = h[m];
        f0 += v * mCoef[2 * m];
        f1 += v * mCoef[2 * m + 1];
      }
      c = std::max(std::fabs(f0), std::fabs(f1));
    }
  }
  currentValue = std::max(c, ax) * mOutputScale;
  if (currentValue > maximum) maximum = currentValue;
  if (currentValue > intervalMaximum) intervalMaximum = currentValue;
  return currentValue;
}
