/*
 * Sets the meter's coefficients from seconds and the sample rate, then clears its running state.
 */
#include "engine/PeakBallistics.h"

#include <cmath>

void PeakBallistics::Init(double fallSeconds, double holdSeconds, double sampleRate)
{
  followerAttack = 0.0;
  meterAttack = 0.0;
  // Falling toward silence the value is multiplied by this each sample, so it reaches a tenth
  // after fallSeconds*sampleRate samples, e.g. 72000 at 1.5 s and 48000 Hz.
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
