#pragma once
#include <cmath>

// Time of day counted from processed samples: measured time (Elapsed) or the host position (TimeCode).
struct SampleClock
{
  double sampleRate = 44100.0;
  double seconds = 0.0;
  double minutes = 0.0;
  double hours = 0.0;
  long long samplesInMinute = 0;

  void Set(double rate)
  {
    sampleRate = rate;
    Clear();
  }
  void Clear()
  {
    seconds = minutes = hours = 0.0;
    samplesInMinute = 0;
  }

  // Counted in whole samples, so the time does not drift with the block size.
  void Advance(int nFrames)
  {
    if (sampleRate <= 0.0)
      return;
    samplesInMinute += nFrames;
    seconds = samplesInMinute / sampleRate;
    if (seconds >= 60.0)
    {
      samplesInMinute -= static_cast<long long>(std::llround(60.0 * sampleRate));
      seconds = samplesInMinute / sampleRate;
      minutes += 1.0;
      if (minutes > 59.0)
      {
        minutes = 0.0;
        hours += 1.0;
        if (hours > 23.0)
          hours = 0.0;
      }
    }
  }

  // Elapsed time of this many samples (wrapping after a day), so counting goes on from there.
  void SetElapsed(long long samples)
  {
    Clear();
    if (sampleRate <= 0.0 || samples <= 0)
      return;
    const long long perMinute = std::llround(60.0 * sampleRate);
    const long long wholeMinutes = samples / perMinute;
    samplesInMinute = samples - wholeMinutes * perMinute;
    seconds = samplesInMinute / sampleRate;
    minutes = static_cast<double>(wholeMinutes % 60);
    hours = static_cast<double>((wholeMinutes / 60) % 24);
  }

  void SetFromPosition(double samplePosition, double rate)
  {
    if (samplePosition < 0.0 || !(rate > 0.0))
    {
      Clear();
      return;
    }
    double t = samplePosition / rate;
    hours = std::floor(t / 3600.0);
    t -= hours * 3600.0;
    minutes = std::floor(t / 60.0);
    seconds = t - minutes * 60.0;
    samplesInMinute = 0;
  }
};
