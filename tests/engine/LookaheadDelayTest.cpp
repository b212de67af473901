/*
 * Tests LookaheadDelay: after a length change the output glides to the new delay without a step
 * larger than the input's own slope, then equals the input delayed exactly; Clear empties the
 * line.
 */
#include "engine/LookaheadDelay.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LookaheadDelay, LengthChangeGlidesWithoutAJumpAndSettlesExactly)
{
  constexpr double kRate = 48000.0;
  LookaheadDelay d;
  d.Init(200, static_cast<int>(0.2 * kRate));
  d.SetTargetLength(50);
  d.SnapToTarget();
  auto input = [](int t) { return std::sin(0.001 * t); }; // slow: a jump would stand out

  int t = 0;
  for (; t < 1000; ++t)
    ASSERT_EQ(d.Process(input(t)), t >= 50 ? input(t - 50) : 0.0) << t;

  d.SetTargetLength(120);
  // The last output at delay 50 was input(999 − 50), that is input(t − 51).
  double previous = input(t - 51);
  for (const int end = t + 30000; t < end; ++t)
  {
    const double y = d.Process(input(t));
    // A jump from 50 to 120 samples of delay would move the output by up to about 0.07.
    ASSERT_LT(std::fabs(y - previous), 0.002) << t; // one step of the sine is 0.001 at most
    previous = y;
  }
  for (const int end = t + 1000; t < end; ++t)
    ASSERT_EQ(d.Process(input(t)), input(t - 120)) << t;
}

TEST(LookaheadDelay, ClearForgetsTheContents)
{
  LookaheadDelay d;
  d.Init(10, 100);
  d.SetTargetLength(3);
  d.SnapToTarget();
  for (int t = 0; t < 20; ++t)
    d.Process(1.0);
  d.Clear();
  // With a delay of 3, three zeros come out before the first new input.
  for (int t = 0; t < 3; ++t)
    EXPECT_EQ(d.Process(2.0), 0.0);
  EXPECT_EQ(d.Process(2.0), 2.0);
}
