#include "engine/PeakBallistics.h"

#include <cmath>

void PeakBallistics::Init(double fallSeconds, double holdSeconds, double sampleRate)
{
  followerAttack = 0.0;
  meterAttack = 0.0;
  followerFall = std::pow(10.0, -1.0 / (fallSeconds * sampleRate));
  meterFall = followerFall;
  holdLength = static_cast<int32_t>(holdSeconds * sampleRate);
  holdCounter = 0;
  Reset();
}

void PeakBallistics::Reset()
{
  followerState = 0.0;
  followerMaximum = 0.0;
  meterValue = 0.0;
  heldMaximum = 0.0;
  phase = 0;
}

void PeakBallistics::Process(double x)
{
  if (x > heldMaximum) heldMaximum = x;
  const double a = std::fabs(x);
  if (a > followerMaximum) followerMaximum = a;
  followerState = (followerState - a) * (a > followerState ? followerAttack : followerFall) + a;

  if (a > meterValue) {
    holdCounter = 0;
    phase = 1;
    meterValue = (meterValue - a) * meterAttack + a;
  } else if (phase == 1) {
    if (++holdCounter > holdLength) {
      phase = 4;
      meterValue = (meterValue - a) * meterFall + a;
    }
  } else if (phase == 4) {
    meterValue = (meterValue - a) * meterFall + a;
  }
  if (meterValue < 1e-8) meterValue = 0.0;
}
