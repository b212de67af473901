// Exports on the main thread while the audio thread appends, hands takes over and resets.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "presets/ExportTake.h"
#include "presets/MeasurementCSVTable.h"
#include "presets/MeasurementSummaryLog.h"

namespace
{
// Every record of a view belongs to one take (mDay) and they follow each other (mSeconds).
void ExpectWholeTake(const LogRecordList::Reader& records)
{
  for (int32_t i = 1; i < records.Count(); ++i)
  {
    ASSERT_EQ(records[i].mDay, records[0].mDay) << i;
    ASSERT_EQ(records[i].mSeconds, records[0].mSeconds + i) << i;
  }
}
} // namespace

TEST(ExportConcurrency, ExportsAndTakesStayWholeWhileTheAudioThreadAppendsAndResets)
{
  LogRecordList log(3 * LogRecordList::kChunkRecords);
  LoudnessAlerts alerts;
  ExportTake take;
  std::atomic<bool> done{false};
  constexpr int kTakes = 300;
  constexpr int kRecordsPerTake = 60;

  std::thread audio([&] {
    for (int g = 1; g <= kTakes; ++g)
    {
      int stored = 0;
      for (int i = 0; i < kRecordsPerTake; ++i)
      {
        LogRecord r;
        r.mDay = g;
        r.mSeconds = stored;
        if (log.Append(r))
          ++stored;
      }
      take.Hold(log, alerts); // a transport start: the take first, then the reset
      log.Clear();
    }
    done = true;
  });

  MeasurementExportSettings s;
  s.columns.fill(true);
  std::string line;
  int takesSeen = 0;
  while (!done)
  {
    log.PrepareStorage();
    {
      const LogRecordList::Reader records = log.Read();
      ExpectWholeTake(records);
      for (int32_t i = 0; i < records.Count(); ++i)
        FormatMeasurementCSVRow(line, records[i], s);
      if (records.Count() > 0)
        FormatMeasurementSummary(&records[0], &records[records.Count() - 1], s);
    }
    if (auto t = take.Release())
    {
      ASSERT_GT(t->records.Count(), 0);
      ExpectWholeTake(t->records);
      ASSERT_EQ(t->records[0].mSeconds, 0);
      ++takesSeen;
    }
  }
  audio.join();
  if (take.Release())
    ++takesSeen;
  EXPECT_GT(takesSeen, 0);
}
