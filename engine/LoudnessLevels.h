#pragma once
// Level conversions shared by the loudness blocks, the engine and the peak side.
// The constants and the floors are part of what the meter shows; keep them as they are.
#include <cmath>

inline constexpr double kLevelFloor = -144.0;
inline constexpr double kPowerFloor = 4.667e-15;      // mean squares at or below read -144
inline constexpr double kAmplitudeFloor = 6.309e-8;   // amplitudes at or below read -144
inline constexpr double kBs1770Offset = 0.691;

// Loudness level of a mean square (L form: carries the -0.691 offset).
inline double LoudnessLevel(double p)
{
  return std::fabs(p) > kPowerFloor ? std::log(p) * 4.342944819 - 0.691 : kLevelFloor;
}

// Plain 10*log10 of a mean square, used by the range statistics.
inline double PlainLevel(double p)
{
  return std::fabs(p) > kPowerFloor ? std::log(p) * 4.342944819 : kLevelFloor;
}

// 20*log10 of an amplitude.
inline double AmplitudeDb(double a)
{
  const double m = std::fabs(a);
  return m > kAmplitudeFloor ? std::log(m) * 8.685889638065037 : kLevelFloor;
}

inline double Round1(double x)
{
  return std::floor(x * 10.0 + 0.5) / 10.0;
}

// A shown loudness value: the L form with the offset added back, to 0.1.
inline double ShownLoudness(double levelL)
{
  return Round1(levelL + kBs1770Offset);
}
