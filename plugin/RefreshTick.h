#pragma once

// A sample counter that wraps at its period; each wrap asks the main thread for a refresh.
struct RefreshTick
{
  int period = 0;
  int count = 0;

  void Init(int samples)
  {
    period = samples;
    count = 0;
  }

  // True when the count reached the period with these frames.
  bool Advance(int nFrames)
  {
    if (period <= 0)
      return false;
    count += nFrames;
    if (count < period)
      return false;
    count %= period;
    return true;
  }
};
