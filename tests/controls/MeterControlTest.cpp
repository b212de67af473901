/*
 * Checks the value formatters, the level meter and the dynamics meter by drawing each control into
 * a RecordingUI and reading back the recorded draw calls rather than pixels. Fills and TextsOf
 * filter that list down to filled rectangles and drawn strings, keeping drawing order, so checks
 * can pick zones and readouts by position. Each check builds its own RecordingUI and control,
 * writes public fields such as mValue, mPeakValue or mLow directly, then calls DrawOnly. The only
 * state the checks share is the constant meter bounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "controls/IDynaMeterControl.h"
#include "controls/RatioColor.h"
#include "controls/IMeterControl.h"
#include "controls/ValueText.h"
#include "graphics_support/GraphicsTestSupport.h"

namespace
{
// The short-term meter of the meter view: bounds (0, 64, 30, 418) give the bar 94 to 402.
const IRECT kMeterBounds(0, 64, 30, 418);

// Keeps only FillRect calls, in recorded order. The meter checks index on that order: the dim
// zones come first, then the lit zones, then the peak line last.
std::vector<IDrawCall> Fills(const std::vector<IDrawCall>& calls)
{
  std::vector<IDrawCall> out;
  for (const auto& c : calls)
    if (c.op == "FillRect") out.push_back(c);
  return out;
}

// Collects every drawn string in order. For both meters the caption "xxx" comes first, so readouts
// start at index 1.
std::vector<std::string> TextsOf(const std::vector<IDrawCall>& calls)
{
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.op == "DrawText") out.push_back(c.text);
  return out;
}
} // namespace

TEST(ValueText, SignAndZero)
{
  struct Case { double v; const char* sig; const char* plain; };
  for (const Case& c : {Case{1.5, "+1.5", "1.5"}, Case{-1.5, "-1.5", "-1.5"}, Case{0.0, "0.0", "0.0"},
                        Case{-0.0, "0.0", "0.0"}, Case{-0.04, "0.0", "0.0"}, Case{0.04, "0.0", "0.0"},
                        Case{0.05, "+0.1", "0.1"}, Case{-143.9, "-143.9", "-143.9"}, Case{NAN, "---", "---"}})
  {
    EXPECT_EQ(SignedValueText(c.v), c.sig) << c.v;
    EXPECT_EQ(ValueText(c.v), c.plain) << c.v;
  }
}

// From bounds 64..418, the caption takes 64..73, the alert box 80..89, the bar 94..402 and the
// value box 409..418. After SetLabels with an 11-pt value font, the value box grows to 11 px
// (407..418) and its text is far-aligned.
TEST(MeterControl, LayoutRectangles)
{
  IMeterControl m(kMeterBounds);
  EXPECT_EQ(m.mCaptionRect, IRECT(0, 64, 30, 73));
  EXPECT_EQ(m.mAlertRect, IRECT(0, 80, 30, 89));
  EXPECT_EQ(m.mBarRect, IRECT(0, 94, 30, 402));
  EXPECT_EQ(m.mValueRect, IRECT(0, 409, 30, 418));
  m.SetLabels(COLOR_WHITE, 12, WDL_String("SL"), 11, WDL_String("---"));
  EXPECT_EQ(m.mValueRect, IRECT(0, 407, 30, 418));
  EXPECT_EQ(m.mValueText.mAlign, EAlign::Far);
  EXPECT_EQ(m.mCaptionText.mFGColor, COLOR_WHITE);
}

// The peak line is a 1 px rect. With no value set it sits on the bar's bottom edge at 402, below
// every zone.
TEST(MeterControl, FreshMeterDrawsNoLitPartAndNoValue)
{
  RecordingUI ui;
  auto* m = ui.Attach<IMeterControl>(kMeterBounds);
  const auto calls = ui.DrawOnly(*m);
  const auto fills = Fills(calls);
  // Five dim zones and the peak line at the bottom edge; nothing lit.
  ASSERT_EQ(fills.size(), 6u);
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(fills[k].color.A, 32);
  EXPECT_EQ(fills[5].rect, IRECT(0, 402, 30, 403));
  EXPECT_EQ(TextsOf(calls), (std::vector<std::string>{"xxx", "---"}));
}

// A level L sits 308 * (L + 60) / 66 px above 402. The 0 dB split is 402 - 280 = 122 and the -6
// split is 402 - 252 = 150. The bottom zone starts at -24: 402 - 168 = 234. Inner edges are
// truncated; zone 1's lower edge is compared unrounded.
TEST(MeterControl, ZoneGeometryOfDefaultScale)
{
  RecordingUI ui;
  auto* m = ui.Attach<IMeterControl>(kMeterBounds);
  // +6 to -60 over 308 px; splits 0, -6, -12, -24.
  const auto fills = Fills(ui.DrawOnly(*m));
  // Bar height, 402 - 94.
  const double H = 308;
  const float y1 = float(402 - H * 60 / 66); // zone 1's lower edge is exact
  EXPECT_EQ(fills[0].rect, IRECT(0, 94, 30, y1));
  EXPECT_EQ(fills[1].rect, IRECT(0, 402 - std::trunc(H * 60 / 66), 30, 402 - std::trunc(H * 54 / 66)));
  EXPECT_EQ(fills[4].rect, IRECT(0, 402 - std::trunc(H * 36 / 66), 30, 402));
}

// Each level lights the zones from the bottom up to it. -30 lies inside the bottom zone (below
// -24), so one zone is lit; -3 lies in zone 2, so four are lit.
TEST(MeterControl, LitZonesFollowTheValue)
{
  struct Case { double value; int litZones; };
  // Below min lights nothing; exactly on split -12 fills zones 5 and 4 completely; above max all five.
  for (const Case& c : {Case{-70, 0}, Case{-30, 1}, Case{-12, 2}, Case{-3, 4}, Case{20, 5}})
  {
    RecordingUI ui;
    auto* m = ui.Attach<IMeterControl>(kMeterBounds);
    m->mValue = c.value;
    m->mPeakValue = c.value;
    const auto fills = Fills(ui.DrawOnly(*m));
    int lit = 0;
    // Skips the five dim fills and the trailing peak line. Only opaque rects with height left
    // count as lit zones.
    for (std::size_t i = 5; i < fills.size() - 1; ++i)
      lit += fills[i].color.A == 255 && fills[i].rect.H() > 0;
    EXPECT_EQ(lit, c.litZones) << c.value;
  }
}

TEST(MeterControl, ValueAndPeakTexts)
{
  struct Case { double value, alt, peak; int showAlt; double ref; std::vector<std::string> texts; };
  const std::vector<Case> cases = {
    {-143.9, -144, -144, 0, 0, {"xxx", "-143.9"}},
    {-144.0, -10, -144, 1, 0, {"xxx", "---"}},          // no value: the alternative is not shown
    {-10, -7.5, -3, 1, 0, {"xxx", "-3.0", "-7.5"}},     // channel meter shows its alternative value
    {1.5, 0, 1.5, 0, 0, {"xxx", "+1.5", "+1.5"}},
    {-23, -144, -23, 0, -23, {"xxx", "0.0", "0.0"}},    // reference -23: -23 reads 0.0
  };
  for (const Case& c : cases)
  {
    RecordingUI ui;
    auto* m = ui.Attach<IMeterControl>(kMeterBounds);
    // SetScale's first argument is the reference. Rescaling resets the stored values, so the
    // fields are written after it.
    if (c.ref != 0)
      m->SetScale(c.ref, -17, COLOR_WHITE, -23, COLOR_WHITE, -29, COLOR_WHITE, -35, COLOR_WHITE, -47, COLOR_WHITE,
                  -83, COLOR_WHITE, COLOR_WHITE);
    m->mValue = c.value;
    m->mAltValue = c.alt;
    m->mPeakValue = c.peak;
    m->mShowAltValue = c.showAlt;
    EXPECT_EQ(TextsOf(ui.DrawOnly(*m)), c.texts) << c.value;
  }
}

// Absolute levels with reference -23 are stored relative to it. Max -17 becomes +6, min -83
// becomes -60 and split -23 becomes 0, so zone 1's fraction equals that of the default +6..-60
// scale, 60/66.
TEST(MeterControl, ReferenceOffsetScale)
{
  IMeterControl m(kMeterBounds);
  m.SetScale(-23, -17, COLOR_WHITE, -23, COLOR_WHITE, -29, COLOR_WHITE, -35, COLOR_WHITE, -47, COLOR_WHITE, -83,
             COLOR_WHITE, COLOR_WHITE);
  EXPECT_EQ(m.mMax, 6);
  EXPECT_EQ(m.mMin, -60);
  EXPECT_EQ(m.mSplits[0], 0);
  EXPECT_DOUBLE_EQ(m.mZoneFractions[1], 60.0 / 66.0);
  EXPECT_EQ(m.mValue, -144.1); // rescaling resets the values
}

// SetValues' fourth argument sets mShowAltValue. With these levels the first fill is the alert box
// in opaque red.
TEST(MeterControl, AlertBoxAndSetValues)
{
  RecordingUI ui;
  auto* m = ui.Attach<IMeterControl>(kMeterBounds);
  m->SetValues(-20, -18, -10, 1.0);
  EXPECT_EQ(m->mShowAltValue, 1);
  const auto fills = Fills(ui.DrawOnly(*m));
  EXPECT_EQ(fills[0].rect, m->mAlertRect);
  EXPECT_EQ(fills[0].color, IColor(255, 255, 0, 0));
}

// Max at or below min (-60 or -70 against -60) leaves a zero or negative range. The meter then
// fills nothing and keeps every rect finite, but the value readout still prints.
TEST(MeterControl, ZeroOrNegativeRangeDrawsEmptyBar)
{
  for (double max : {-60.0, -70.0})
  {
    RecordingUI ui;
    auto* m = ui.Attach<IMeterControl>(kMeterBounds);
    m->SetScale(0, max, COLOR_WHITE, 0, COLOR_WHITE, -6, COLOR_WHITE, -12, COLOR_WHITE, -24, COLOR_WHITE, -60,
                COLOR_WHITE, COLOR_WHITE);
    m->mValue = m->mPeakValue = -30;
    const auto calls = ui.DrawOnly(*m);
    EXPECT_TRUE(Fills(calls).empty()) << max;
    for (const auto& c : calls)
    {
      EXPECT_TRUE(std::isfinite(c.rect.T) && std::isfinite(c.rect.B));
    }
    EXPECT_EQ(TextsOf(calls).back(), "-30.0");
  }
}

// Until mActive is set, the dynamics meter records just two calls: the caption and a grey fill of
// the whole bar at alpha 32.
TEST(DynaMeterControl, InactiveDrawsCaptionAndBackgroundOnly)
{
  RecordingUI ui;
  auto* m = ui.Attach<IDynaMeterControl>(kMeterBounds);
  const auto calls = ui.DrawOnly(*m);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, "xxx");
  EXPECT_EQ(calls[1].rect, m->mBarRect);
  EXPECT_EQ(calls[1].color, IColor(32, 127, 127, 127));
}

// Dial gating before any dialogue hands the meter PLR -144.7 (and levels of -144): the readouts show
// no value, and the meter draws no bar, no markers and no value either.
TEST(DynaMeterControl, NoValueDrawsLikeInactive)
{
  struct Case { int mode; double low, high; };
  // Mode 1 at -144.7, mode 2 at -144, mode 0 with either end at -144, and NaN all count as no
  // value.
  for (const Case& c : {Case{1, -144.7, 0}, Case{2, -144, 0}, Case{0, -144, -20}, Case{0, -30, -144},
                        Case{1, std::nan(""), 0}})
  {
    RecordingUI ui;
    auto* m = ui.Attach<IDynaMeterControl>(kMeterBounds);
    m->SetScale(0, 6, -60, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE);
    m->mActive = true;
    m->mMode = c.mode;
    m->mLow = c.low;
    m->mHigh = c.high;
    m->mAlertLevel = 12;
    m->mCentre = -20;
    const auto calls = ui.DrawOnly(*m);
    // Two calls means only the caption and background were drawn, even though mAlertLevel and
    // mCentre are set.
    ASSERT_EQ(calls.size(), 2u) << c.mode << " " << c.low;
    EXPECT_EQ(calls[1].rect, m->mBarRect);
  }
}

// Mode 0 fills from mLow to mHigh. With -30..-20 the top edge is 402 - trunc(186.67) = 216 and the
// bottom edge is 402 - 140 = 262. The readouts are high, low, then their difference, +10.0.
TEST(DynaMeterControl, LoudnessRangeMode)
{
  RecordingUI ui;
  auto* m = ui.Attach<IDynaMeterControl>(kMeterBounds);
  m->mActive = true;
  m->mLow = -30;
  m->mHigh = -20;
  const auto calls = ui.DrawOnly(*m);
  const auto fills = Fills(calls);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[1].rect, IRECT(0, 402 - std::trunc(308 * 40.0 / 66), 30, 402 - std::trunc(308 * 30.0 / 66)));
  EXPECT_EQ(TextsOf(calls), (std::vector<std::string>{"xxx", "-20.0", "-30.0", "+10.0"}));
  // When high equals low, only a single 0.0 is drawn.
  m->mHigh = m->mLow;
  EXPECT_EQ(TextsOf(ui.DrawOnly(*m)), (std::vector<std::string>{"xxx", "0.0"}));
}

// Mode 1 reads mLow as a ratio of 6 and centres a bar on -14, spanning half the ratio either side
// (-11 to -17). The three markers are placed unrounded at -11, -14 and -17. The readouts are +3,
// -3 and the ratio.
TEST(DynaMeterControl, RatioModeBarMarkersAndBlend)
{
  RecordingUI ui;
  auto* m = ui.Attach<IDynaMeterControl>(kMeterBounds);
  m->SetScale(0, 6, -60, COLOR_WHITE, COLOR_WHITE, IColor(255, 200, 0, 100), IColor(255, 0, 100, 0));
  m->mActive = true;
  m->mMode = 1;
  m->mLow = 6;
  m->mAlertLevel = 6;
  m->mCentre = -14;
  const auto calls = ui.DrawOnly(*m);
  const auto fills = Fills(calls);
  ASSERT_EQ(fills.size(), 5u);
  auto edge = [](double level) { return float(402 - std::trunc(308 * (level + 60) / 66)); };
  auto mark = [](double level) { return float(402 - 308 * (level + 60) / 66); };
  EXPECT_EQ(fills[1].rect, IRECT(0, edge(-11), 30, edge(-17)));
  // RatioBlend(6, 6) = 0.5 mixes the two colours halfway: (200+0)/2 = 100, (0+100)/2 = 50,
  // (100+0)/2 = 50.
  EXPECT_EQ(fills[1].color, IColor(255, 100, 50, 50)); // t = 0.5
  EXPECT_FLOAT_EQ(fills[2].rect.T, mark(-11));
  EXPECT_FLOAT_EQ(fills[3].rect.T, mark(-14));
  EXPECT_FLOAT_EQ(fills[4].rect.T, mark(-17));
  EXPECT_EQ(TextsOf(calls), (std::vector<std::string>{"xxx", "3.0", "-3.0", "+6.0"}));
}

// The cases pin RatioBlend's factor t. With alert minimum 6: 0 at or below 3, 0.5 at 6, and 1 from
// 9 up. With minimum -12 the switch is at -6. With minimum 0 it is a hard switch at 0.
TEST(DynaMeterControl, RatioBlendPositions)
{
  struct Case { double ratio, alertMin, t; };
  for (const Case& c : {Case{6, 6, 0.5}, Case{9, 6, 1}, Case{20, 6, 1}, Case{3, 6, 0}, Case{1, 6, 0},
                        Case{-5, -12, 1}, Case{-7, -12, 0}, // negative minimum: switch at a/2
                        Case{0, 0, 1}, Case{-1, 0, 0}})     // zero minimum: no division
    EXPECT_DOUBLE_EQ(RatioBlend(c.ratio, c.alertMin), c.t) << c.ratio << " " << c.alertMin;
}

// Max equal to min gives a zero range. Mode 2 then draws a single fill and no bar, but still
// prints its +8.0 readout.
TEST(DynaMeterControl, ZeroRangeScaleDrawsNoBar)
{
  RecordingUI ui;
  auto* m = ui.Attach<IDynaMeterControl>(kMeterBounds);
  m->SetScale(0, -60, -60, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE);
  m->mActive = true;
  m->mMode = 2;
  m->mLow = 8;
  m->mAlertLevel = 6;
  m->mCentre = -14;
  const auto calls = ui.DrawOnly(*m);
  EXPECT_EQ(Fills(calls).size(), 1u);
  EXPECT_EQ(TextsOf(calls).back(), "+8.0");
}
