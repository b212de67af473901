/*
 * Checks the scale drawn beside the meters through recorded draw calls. The checks cover the step
 * choice for labels and ticks, label order, the zero line, scale modes with a reference, empty
 * ranges and the unit caption. Labels keeps drawn strings in order, and the unit text is always
 * the last string.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "controls/IMeterScaleControl.h"
#include "graphics_support/GraphicsTestSupport.h"

namespace
{
// Scale beside the loudness meters: bounds (0, 56, 120, 422) give tick lines from 94 to 402.
const IRECT kScaleBounds(0, 56, 120, 422);

std::vector<std::string> Labels(const std::vector<IDrawCall>& calls)
{
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.op == "DrawText") out.push_back(c.text);
  return out;
}
} // namespace

// Steps grow with the span. 44 dB (+6..-38) gives labels every 3 and ticks every 1. 45 to 65 dB
// gives 6 and 3. 66 dB gives 12 and 6. The line area starts 30 px in from the left.
TEST(MeterScaleControl, ScaleRectAndSteps)
{
  IMeterScaleControl s(kScaleBounds);
  EXPECT_EQ(s.mScaleRect, IRECT(30, 94, 120, 402));
  struct Case { double max, min, label, tick; };
  for (const Case& c : {Case{6, -38, 3, 1}, Case{6, -39, 6, 3}, Case{6, -59, 6, 3}, Case{6, -60, 12, 6}})
  {
    s.SetScale(c.max, c.min, 0, 0);
    EXPECT_EQ(s.mLabelStep, c.label) << c.min;
    EXPECT_EQ(s.mTickStep, c.tick) << c.min;
  }
}

TEST(MeterScaleControl, DefaultScaleTicksAndLabels)
{
  RecordingUI ui;
  auto* s = ui.Attach<IMeterScaleControl>(kScaleBounds);
  const auto calls = ui.DrawOnly(*s);
  EXPECT_EQ(Labels(calls),
            (std::vector<std::string>{"-12.0", "-24.0", "-36.0", "-48.0", "+6.0", "-60.0", "0.0", "dBFS"}));
  int minor = 0;
  for (const auto& c : calls)
    minor += c.op == "DrawLine" && c.thickness == 1.0f;
  // Twelve thin lines at 6 dB spacing cover the 66 dB span.
  EXPECT_EQ(minor, 12); // every 6 dB from +6 to -60
  // The 0 line is the mark colour; the label column ends 4 px left of the lines.
  const auto& zero = calls[calls.size() - 3];
  EXPECT_EQ(zero.op, "DrawLine");
  EXPECT_EQ(zero.color, IColor(255, 0, 0, 0));
  // The 1e-9 keeps 308 * 60 / 66, which floating point can give just under 280, from truncating to
  // 279.
  EXPECT_FLOAT_EQ(zero.rect.T, float(402 - std::trunc(308 * 60.0 / 66 + 1e-9)));
  // The label just before the unit ends at x 26, 4 px left of the lines at 30.
  EXPECT_EQ(calls[calls.size() - 2].rect.R, 26);
}

TEST(MeterScaleControl, TableModesAndReferenceOffset)
{
  RecordingUI ui;
  auto* s = ui.Attach<IMeterScaleControl>(kScaleBounds);
  // With a reference of -23, the labels mix values relative to the reference (+6 to -9) with
  // absolute ones below it.
  s->SetScale(-17, -83, -23, 1); // relative +6 to -60
  EXPECT_EQ(Labels(ui.DrawOnly(*s)), (std::vector<std::string>{"+6.0", "+3.0", "0.0", "-3.0", "-6.0", "-9.0",
                                                                "-18.0", "-23.0", "-27.0", "-36.0", "-45.0",
                                                                "-54.0", "dBFS"}));
  s->SetScale(-10, -70, 0, 0); // entirely below 0: no 0 line
  const auto labels = Labels(ui.DrawOnly(*s));
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "0.0"), 0);
  s->SetScale(6, -60, 0, 7); // unknown mode: only the unit
  EXPECT_EQ(Labels(ui.DrawOnly(*s)), (std::vector<std::string>{"dBFS"}));
}

TEST(MeterScaleControl, ZeroOrNegativeRangeDrawsEmptyScale)
{
  RecordingUI ui;
  auto* s = ui.Attach<IMeterScaleControl>(kScaleBounds);
  // Max at or below min (-60 or -80 against -60) draws only the unit, at a finite position.
  for (double max : {-60.0, -80.0})
  {
    s->SetScale(max, -60, 0, 0);
    const auto calls = ui.DrawOnly(*s);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "dBFS");
    EXPECT_TRUE(std::isfinite(calls[0].rect.T));
  }
}

TEST(MeterScaleControl, UnitUnderTheScale)
{
  RecordingUI ui;
  auto* s = ui.Attach<IMeterScaleControl>(kScaleBounds);
  s->SetStyle(11, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, WDL_String("LUFS"));
  const auto calls = ui.DrawOnly(*s);
  EXPECT_EQ(calls.back().text, "LUFS");
  EXPECT_EQ(calls.back().rect, IRECT(0, 407, 26, 423)); // h = 11 / 2 = 5
}
