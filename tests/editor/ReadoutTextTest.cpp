/*
 * Checks the readout strings and alert lamp values the editor shows. ReadoutText formats a level
 * relative to a reference, with its unit appended. MaxReadoutText, CountText and TimeText cover
 * the maxima, counters and clock. AlertLampValue and MinMaxAlertLampValue take the lamp value
 * already shown, one or two LoudnessAlert objects, their modes and whether data exists, and return
 * the new lamp value. They may also latch an alert as they go. Prepare builds each alert's state
 * before the lamp functions read it.
 */
#include <gtest/gtest.h>

#include "editor/AlertLamp.h"
#include "editor/ReadoutText.h"
#include "engine/LoudnessAlert.h"

TEST(ReadoutText, FormatsLevelsRelativeToTheReference)
{
  // Each row holds ReadoutText's six inputs and the exact string it must return. A null unit adds
  // nothing, while an empty unit still leaves a trailing space, as the 57 row shows.
  struct Case
  {
    double value, reference, floor;
    bool hasData;
    const char* unit;
    int decimals;
    const char* expected;
  };
  // Worked rows: -24.3 against a -23.0 reference reads -1.3. -143.3 against -23.0 reads -120.3. A
  // value below the -143.9 floor reads "-inf". hasData false gives "---" whatever the value.
  const Case cases[] = {
    {-23.0, 0.0, -143.9, false, nullptr, 1, "---"},
    {-144.0, 0.0, -143.9, true, nullptr, 1, "-inf"},
    {-143.9, 0.0, -143.9, true, nullptr, 1, "-143.9"}, // the floor itself still shows
    {-23.0, -23.0, -143.9, true, nullptr, 1, "+0.0"},
    {-24.3, -23.0, -143.9, true, nullptr, 1, "-1.3"},
    {-143.3, -23.0, -143.9, true, nullptr, 1, "-120.3"},
    {-21.7, -23.0, -143.9, true, "IL", 1, "+1.3 IL"},
    {-25.0, 0.0, -143.9, true, "Max", 1, "-25.0 Max"},
    {57.0, 0.0, 0.0, true, "", 0, "57 "},
    {-23.0, -23.000000000001, -143.9, true, nullptr, 1, "+0.0"}, // no "-0.0" from rounding noise
  };
  for (const Case& c : cases)
  {
    // The value and reference are streamed into the failure message so a failing row can be told
    // apart.
    EXPECT_EQ(ReadoutText(c.value, c.reference, c.floor, c.hasData, c.unit, c.decimals), c.expected)
      << c.value << " ref " << c.reference;
  }
  // A value far outside any level is cut short, never written past the buffer.
  EXPECT_EQ(ReadoutText(1e300, 0.0, -143.9, true, "LRA", 1).substr(0, 2), "+1");
}

TEST(ReadoutText, MaximaCountersAndTime)
{
  // Below the floor the maximum reads "-inf" with no unit. Above it, the text is relative to the
  // reference and ends in "Max": -20.0 against -23.0 gives "+3.0 Max".
  EXPECT_EQ(MaxReadoutText(-144.0, -23.0), "-inf");
  EXPECT_EQ(MaxReadoutText(-143.3, 0.0), "-143.3 Max");
  EXPECT_EQ(MaxReadoutText(-20.0, -23.0), "+3.0 Max");
  // Counters carry a leading space.
  EXPECT_EQ(CountText(0), " 0");
  EXPECT_EQ(CountText(999), " 999");
  // Counts past 999 are capped, so 12345 still shows " 999".
  EXPECT_EQ(CountText(12345), " 999");
  // Hours, minutes and seconds are each written with two digits, and tenths with one.
  EXPECT_EQ(TimeText(1, 2, 3, 4), " 01:02:03.4");
}

namespace
{
// An upper-limit alert with the given Mode, made active or not.
void Prepare(LoudnessAlert& a, int mode, bool active)
{
  // Starting from a cleared state means only the Update below can make the alert active.
  a.ClearState();
  a.kind = LoudnessAlert::kAbove;
  a.level = 0.0;
  a.period = 0.0;
  // The mode is On while Update runs, so the value 1.0 above the 0.0 level counts whatever mode
  // the caller wants.
  a.mode = LoudnessAlert::kModeOn;
  if (active)
    a.Update(1.0, 100.0);
  // The requested mode is set only after Update. This lets an Off or Auto alert still carry an
  // active state, which rows such as the kOff one rely on.
  a.mode = mode;
}
constexpr int kOff = LoudnessAlert::kModeOff;
constexpr int kOn = LoudnessAlert::kModeOn;
constexpr int kAuto = LoudnessAlert::kModeAuto;
} // namespace

TEST(AlertLamp, OneAlert)
{
  struct Case
  {
    int mode;
    bool active, hasData;
    double current, expected;
    bool latches;
  };
  // current is the lamp value already shown. In these rows, Auto without data goes to Off and Auto
  // with data follows the active state. On lights Upper and latches when it has fired, and
  // otherwise keeps current. Off keeps Within.
  const Case cases[] = {
    {kAuto, true, false, kLampUpper, kLampOff, false},
    {kAuto, true, true, kLampOff, kLampUpper, false},
    {kAuto, false, true, kLampUpper, kLampWithin, false},
    {kOn, true, true, kLampOff, kLampUpper, true},
    {kOn, false, true, kLampWithin, kLampWithin, false}, // keeps what it shows
    {kOff, true, true, kLampWithin, kLampWithin, false},
  };
  for (const Case& c : cases)
  {
    LoudnessAlert a;
    Prepare(a, c.mode, c.active);
    EXPECT_DOUBLE_EQ(AlertLampValue(c.current, a, c.mode, c.hasData), c.expected) << c.mode << c.active;
    // The latch is a side effect of AlertLampValue. It is expected only in the On row whose alert
    // fired.
    EXPECT_EQ(a.LampLatched(), c.latches);
  }
}

TEST(AlertLamp, AnOnAlertThatFiredStaysLitUntilCleared)
{
  LoudnessAlert a;
  Prepare(a, kOn, true);
  double lamp = AlertLampValue(kLampOff, a, kOn, true);
  ASSERT_DOUBLE_EQ(lamp, kLampUpper);
  a.mode = kAuto; // back in range: an Auto alert would go dark, the latched lamp does not
  // -1.0 is below the 0.0 level, so the alert is no longer active. The latched lamp still reads
  // Upper.
  a.Update(-1.0, 100.0);
  lamp = AlertLampValue(lamp, a, kAuto, true);
  EXPECT_DOUBLE_EQ(lamp, kLampUpper);
  // ClearState drops the latch. With the alert inactive under Auto, the lamp falls to Within.
  a.ClearState();
  EXPECT_DOUBLE_EQ(AlertLampValue(lamp, a, kAuto, true), kLampWithin);

  LoudnessAlert lo, hi;
  Prepare(lo, kOn, true);
  Prepare(hi, kOn, false);
  // Only lo fired, so the pair shows Lower, and lo is the one that latches.
  lamp = MinMaxAlertLampValue(kLampWithin, lo, kOn, hi, kOn, true);
  EXPECT_DOUBLE_EQ(lamp, kLampLower);
  EXPECT_TRUE(lo.LampLatched());
  EXPECT_DOUBLE_EQ(MinMaxAlertLampValue(lamp, lo, kOn, hi, kOn, true), kLampLower);
  // With hasData false the pair reads Off even though lo is latched.
  EXPECT_DOUBLE_EQ(MinMaxAlertLampValue(lamp, lo, kOn, hi, kOn, false), kLampOff);
}

TEST(AlertLamp, MinMaxPair)
{
  struct Case
  {
    int loMode;
    bool loActive;
    int hiMode;
    bool hiActive;
    double expected;
  };
  const Case cases[] = {
    {kAuto, true, kAuto, true, kLampUpper}, // the upper alert wins
    {kAuto, true, kAuto, false, kLampLower},
    {kAuto, false, kAuto, false, kLampWithin},
    {kAuto, true, kOff, false, kLampLower},
    {kAuto, false, kOn, false, kLampWithin},
    {kOff, false, kAuto, true, kLampUpper},
    {kOff, false, kAuto, false, kLampWithin},
    {kOn, false, kOn, false, kLampOff},
    {kOn, true, kOn, true, kLampUpper}, // both fired: the upper one latches first
    {kOff, false, kOff, false, kLampOff},
  };
  for (const Case& c : cases)
  {
    LoudnessAlert lo, hi;
    Prepare(lo, c.loMode, c.loActive);
    Prepare(hi, c.hiMode, c.hiActive);
    // Every row starts from the same lamp value 0.5, so each expected value comes from that row's
    // modes and states alone.
    EXPECT_DOUBLE_EQ(MinMaxAlertLampValue(0.5, lo, c.loMode, hi, c.hiMode, true), c.expected)
      << c.loMode << c.loActive << c.hiMode << c.hiActive;
  }
}
