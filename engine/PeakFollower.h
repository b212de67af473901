/*
 * One-pole magnitude smoother plus the largest magnitude seen, both cleared by Clear.
 */
#pragma once
#include <cmath>

// One-pole follower with separate attack and release coefficients.
struct PeakFollower
{
  double attack = 0.0;
  double release = 0.0;
  double state = 0.0;
  double largest = 0.0;

  double Process(double x)
  {
    const double a = std::fabs(x);
    if (a > largest) largest = a;
    // A coefficient of 0 jumps straight to a; nearer 1 moves toward it more slowly.
    state = (state - a) * (a > state ? attack : release) + a;
    return state;
  }

  void Clear()
  {
    state = 0.0;
    largest = 0.0;
  }
};
