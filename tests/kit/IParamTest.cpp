/*
 * Checks IParam's mapping between plain and normalised values, Constrain's clamping and rounding
 * to the step, and Set, which keeps the previous value and ignores NaN. Init stores the metadata
 * and constrains the default. GetDisplay shows display texts ahead of numbers, printing numbers
 * with as many decimals as the step has. Display formats a plain value, and withText = false asks
 * for the number even where a display text exists.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "kit/IParam.h"
#include "kit/WDL_String.h"

namespace
{
std::string Display(const IParam& p, double value, bool withText = true)
{
  WDL_String s;
  p.GetDisplay(value, false, s, withText);
  return s.Get();
}
} // namespace

TEST(IParamNormalisation, BothWaysOverTheRange)
{
  IParam p;
  p.InitDouble("Gain", 0.0, -60.0, 60.0, 0.1, "dB");
  // (v − min) / (max − min): 0 dB gives 60 / 120 = 0.5, and 0.25 gives -60 + 30 = -30.
  EXPECT_DOUBLE_EQ(p.ToNormalized(-60.0), 0.0);
  EXPECT_DOUBLE_EQ(p.ToNormalized(60.0), 1.0);
  EXPECT_DOUBLE_EQ(p.ToNormalized(0.0), 0.5);
  EXPECT_DOUBLE_EQ(p.FromNormalized(0.25), -30.0);
  // Out of range on either side clamps.
  EXPECT_DOUBLE_EQ(p.ToNormalized(1000.0), 1.0);
  EXPECT_DOUBLE_EQ(p.FromNormalized(-3.0), -60.0);
  EXPECT_DOUBLE_EQ(p.FromNormalized(7.0), 60.0);
  for (double v : {-60.0, -23.4, -4.6, 0.0, 0.1, 12.3, 59.9, 60.0})
    EXPECT_DOUBLE_EQ(p.FromNormalized(p.ToNormalized(v)), v) << v;
}

TEST(IParamNormalisation, IntAndEnumLandOnWholeValues)
{
  IParam width;
  width.InitInt("Width", 832, 304, 2496);
  EXPECT_DOUBLE_EQ(width.FromNormalized(width.ToNormalized(1000.0)), 1000.0);
  // 304 + 0.5 × (2496 − 304) = 1400.
  EXPECT_DOUBLE_EQ(width.FromNormalized(0.5), 1400.0);
  IParam e;
  // Four values, 0..3. 0.49 × 3 = 1.47 rounds to 1, and 0.51 × 3 = 1.53 rounds to 2.
  e.InitEnum("Mode", 0, 4);
  EXPECT_DOUBLE_EQ(e.ToNormalized(3), 1.0);
  EXPECT_DOUBLE_EQ(e.FromNormalized(0.49), 1.0);
  EXPECT_DOUBLE_EQ(e.FromNormalized(0.51), 2.0);
}

TEST(IParamNormalisation, DegenerateRangeGivesZero)
{
  IParam p;
  // A single-value range has zero width, and both directions give 0.
  p.InitEnum("One", 0, 1);
  EXPECT_DOUBLE_EQ(p.ToNormalized(0.0), 0.0);
  EXPECT_DOUBLE_EQ(p.FromNormalized(1.0), 0.0);
}

struct ConstrainCase
{
  double step, minVal, maxVal, in, out;
};

TEST(IParamConstrain, ClampsAndRoundsToStep)
{
  // -4.649 rounds to -4.6 and -4.651 to -4.7. 2999.5 rounds up to 3000. 3 lies below min 10 and
  // clamps to it. -1e300 and infinity clamp to the range ends.
  const ConstrainCase cases[] = {
    {0.1, -60, 60, -4.6, -4.6},       {0.1, -60, 60, -4.649, -4.6},     {0.1, -60, 60, -4.651, -4.7},
    {0.1, -60, 60, 0.3, 0.3},         {0.1, -60, 60, 61.0, 60.0},       {0.1, -60, 60, -1e300, -60.0},
    {0.01, 0.5, 3.0, 1.234, 1.23},    {0.01, 0.5, 3.0, 0.1, 0.5},       {1.0, 10, 60000, 2999.5, 3000.0},
    {1.0, 10, 60000, 3.0, 10.0},      {0.1, -144, 144, 12.3456, 12.3},  {0.1, -144, 144, 11.6546, 11.7},
    {0.1, -144, 144, std::numeric_limits<double>::infinity(), 144.0},
  };
  for (const auto& c : cases)
  {
    IParam p;
    p.InitDouble("x", c.minVal, c.minVal, c.maxVal, c.step);
    // Exact: a stepped value must equal the nearest double of the decimal, not be off by an ulp.
    EXPECT_EQ(p.Constrain(c.in), c.out) << c.in << " step " << c.step;
  }
}

TEST(IParamConstrain, IntAndEnumRound)
{
  IParam p;
  p.InitInt("i", 0, 0, 10);
  EXPECT_EQ(p.Constrain(3.4), 3.0);
  EXPECT_EQ(p.Constrain(3.6), 4.0);
  EXPECT_EQ(p.Constrain(-2.0), 0.0);
  EXPECT_EQ(p.Constrain(11.0), 10.0);
}

TEST(IParamSet, KeepsPreviousValueAndIgnoresNaN)
{
  IParam p;
  p.InitDouble("x", 1.0, 0.0, 10.0, 0.5);
  EXPECT_EQ(p.Value(), 1.0);
  p.Set(3.2);
  EXPECT_EQ(p.Value(), 3.0);
  EXPECT_EQ(p.GetPrevious(), 1.0);
  // NaN is ignored by Set and by SetNormalized alike, so the value and the previous value stay.
  p.Set(std::nan(""));
  EXPECT_EQ(p.Value(), 3.0);
  p.SetNormalized(std::nan(""));
  EXPECT_EQ(p.Value(), 3.0);
  p.SetNormalized(1.0);
  EXPECT_EQ(p.Value(), 10.0);
  EXPECT_EQ(p.GetPrevious(), 3.0);
  p.SetToDefault();
  EXPECT_EQ(p.Value(), 1.0);
  // Normalised default: (1 − 0) / 10 = 0.1.
  EXPECT_EQ(p.GetDefault(true), 0.1);
}

// A set value is held constrained and not constrained again when set or read back normalised:
// that holds only while constraining a constrained value changes no bit.
TEST(IParamConstrain, ConstrainedValuesStayPutToTheBit)
{
  struct Shape
  {
    double min, max, step;
  };
  // Step 0.0 means no rounding. 1/3 is not exact in binary, and -3.3 with step 0.7 does not land
  // on the max.
  const Shape shapes[] = {{-144.0, 144.0, 0.1}, {-60.0, 60.0, 0.01}, {0.0, 100.0, 0.5}, {-10.0, 10.04, 0.1},
                          {-1.0, 2.0, 1.0 / 3.0}, {0.0, 1.0, 0.0},    {-3.3, 7.7, 0.7}, {0.0, 24.0, 1.0}};
  for (const Shape& shape : shapes)
  {
    IParam p;
    p.InitDouble("x", shape.min, shape.min, shape.max, shape.step);
    for (int i = -2; i <= 1002; ++i)
    {
      // n runs from just below 0 to just above 1. The (i % 7) offset puts values between steps;
      // for i = -2 it is -2 × 1.3e-5 below -0.002.
      const double n = i / 1000.0 + (i % 7) * 1.3e-5;
      p.SetNormalized(n);
      const double v = p.Value();
      EXPECT_EQ(p.Constrain(v), v) << shape.step << " " << n;
      EXPECT_EQ(p.Value(), p.FromNormalized(n));
      EXPECT_EQ(p.GetNormalized(), p.ToNormalized(v)) << shape.step << " " << n;
    }
  }
}

TEST(IParamInit, DefaultIsConstrainedAndMetadataKept)
{
  IParam p;
  p.InitDouble("Level", 500.0, -144.0, 144.0, 0.1, "dBFS", IParam::kFlagMeta, "Settings");
  // Default 500 is clamped to the max, 144.
  EXPECT_EQ(p.Value(), 144.0);
  EXPECT_STREQ(p.GetName(), "Level");
  EXPECT_STREQ(p.GetLabel(), "dBFS");
  EXPECT_STREQ(p.GetGroup(), "Settings");
  EXPECT_TRUE(p.GetMeta());
  EXPECT_TRUE(p.GetCanAutomate());
  IParam q;
  q.InitInt("W", 832, 304, 2496, "", IParam::kFlagCannotAutomate, "GUI");
  EXPECT_FALSE(q.GetCanAutomate());
  EXPECT_EQ(q.Type(), IParam::kTypeInt);
  // Null texts are empty, not a crash.
  IParam r;
  // Null name, label and group are read back as empty strings.
  r.InitEnum(nullptr, 0, 2, nullptr, 0, nullptr);
  EXPECT_STREQ(r.GetName(), "");
}

TEST(IParamDisplay, DisplayTextsFirstThenNumberWithStepPrecision)
{
  IParam period;
  period.InitDouble("Period", 0.0, 0.0, 60.0, 1.0, "s");
  period.SetDisplayText(0.0, "Instant");
  EXPECT_EQ(Display(period, 0.0), "Instant");
  // Without texts the number is shown, with no decimals for step 1.
  EXPECT_EQ(Display(period, 0.0, false), "0");
  EXPECT_EQ(Display(period, 1.0), "1");

  IParam gain;
  gain.InitDouble("Gain", 0.0, -60.0, 60.0, 0.1);
  EXPECT_EQ(Display(gain, -4.6), "-4.6");
  EXPECT_EQ(Display(gain, 12.0), "12.0");
  // -0.04 rounds to zero and is printed without a sign.
  EXPECT_EQ(Display(gain, -0.04), "0.0"); // no "-0.0"

  IParam scale;
  scale.InitDouble("Scale", 1.0, 0.5, 3.0, 0.01);
  EXPECT_EQ(Display(scale, 1.25), "1.25");

  IParam e;
  e.InitEnum("Gate", 0, {"Off", "G8", "G10", "Dial"});
  EXPECT_EQ(Display(e, 2.0), "G10");
  EXPECT_EQ(Display(e, 2.0, false), "2");

  IParam b;
  b.InitBool("Tips", true);
  WDL_String s;
  b.GetDisplay(s);
  EXPECT_STREQ(s.Get(), "on");

  // Normalised input goes through the range first.
  e.GetDisplay(1.0, true, s);
  EXPECT_STREQ(s.Get(), "Dial");
}

TEST(IParamDisplay, TextLookupBothWays)
{
  IParam e;
  e.InitEnum("Mode", 0, 3);
  e.SetDisplayText(0, "Off");
  e.SetDisplayText(1, "On");
  e.SetDisplayText(2, "Auto");
  // Setting a text for a value that already has one replaces it, so the count stays 3.
  e.SetDisplayText(1, "ON"); // replaces
  EXPECT_EQ(e.NDisplayTexts(), 3);
  EXPECT_STREQ(e.GetDisplayText(1), "ON");
  EXPECT_EQ(e.GetDisplayText(5), nullptr);
  double v = -1;
  EXPECT_TRUE(e.MapDisplayText("Auto", &v));
  EXPECT_EQ(v, 2.0);
  // The match is case-sensitive, and null never matches.
  EXPECT_FALSE(e.MapDisplayText("auto", &v));
  EXPECT_FALSE(e.MapDisplayText(nullptr, &v));
  EXPECT_EQ(e.GetDisplayTextAtIdx(3), nullptr);
  // Indexes the list of texts and also writes that entry's value into v.
  EXPECT_STREQ(e.GetDisplayTextAtIdx(2, &v), "Auto");
}
