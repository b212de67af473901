#pragma once

#include <vector>

// Delay line whose length glides towards a target and crossfades between two
// read taps whenever the length in use changes, so a new look-ahead never clicks.
class LookaheadDelay
{
public:
  void Init(int capacity, int fadeLength);

  // The owner sets the wanted length; Process glides towards it.
  void SetTargetLength(int length);
  int TargetLength() const { return mTarget; }
  // Starts the glide at the target, so a freshly set-up line delays by the
  // target length from its first sample instead of gliding up from zero.
  void SnapToTarget();
  // Zeroes the contents and the tap state; the length settings stay.
  void Clear();

  double Process(double x);
  double ReadCrossfaded(int length);

  int Capacity() const { return mCapacity; }

private:
  struct Tap
  {
    int delay = 0;
    double weight = 0.0;
    double step = 0.0;
    double value = 0.0;
  };

  double ReadAt(int delay) const;
  void ResetTaps();

  std::vector<double> mBuffer;
  int mCapacity = 0;
  int mWritePos = 0;

  int mTarget = 0;
  double mSmoothed = 0.0;
  double mK = 0.0;
  double mOneMinusK = 1.0;

  int mFade = 1;
  int mPeriodFade = 1;
  Tap mA;
  Tap mB;
  int mPeriod = 0;
  int mCounter = 0;
  int mToggle = 1;
  bool mSteady = false;
};
