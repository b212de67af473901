#include <gtest/gtest.h>

#include "presets/ExportTake.h"

TEST(ExportTake, HoldsTheRecordsAcrossTheResetUntilReleased)
{
  LogRecordList log(64);
  LoudnessAlerts alerts;
  ExportTake take;
  EXPECT_FALSE(take.Hold(log, alerts)); // an empty take is not held
  EXPECT_FALSE(take.Release());

  for (int i = 0; i < 5; ++i)
  {
    LogRecord r;
    r.mSeconds = i;
    ASSERT_TRUE(log.Append(r));
  }
  LoudnessAlert& tp = alerts[kAlertTPMax];
  tp.kind = LoudnessAlert::kAbove;
  tp.mode = LoudnessAlert::kModeOn;
  tp.Update(1.0, 100.0); // above its level of 0 with no period: counted
  ASSERT_GT(tp.Count(), 0);
  const int32_t counted = tp.Count();
  ASSERT_TRUE(take.Hold(log, alerts));
  log.Clear();
  alerts[kAlertTPMax].ClearState();
  for (int i = 0; i < 3; ++i)
  {
    LogRecord r;
    r.mSeconds = 100 + i;
    ASSERT_TRUE(log.Append(r)); // the new take goes behind the held one
  }
  EXPECT_FALSE(take.Hold(log, alerts)); // one take waits at a time

  auto held = take.Release();
  ASSERT_TRUE(held);
  ASSERT_EQ(held->records.Count(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(held->records[i].mSeconds, i);
  EXPECT_EQ(held->alertCounts[kAlertTPMax], counted); // the counter as the take ended
  EXPECT_EQ(tp.Count(), 0);
  EXPECT_FALSE(take.Release());

  const auto live = log.Read();
  ASSERT_EQ(live.Count(), 3);
  EXPECT_EQ(live[0].mSeconds, 100);
}
