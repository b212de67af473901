/*
 * Tests the fixed byte layout of LogRecord and the bounded, chunked LogRecordList built on it.
 * Records go in through Append or AddCopy, come out through a Read view indexed like an array, and
 * are dropped once capacity or the prepared storage runs out. Clear is deferred while the drawing
 * lock is held and never frees records a live view still reads. Numbered gives every field a value
 * derived from one integer, so Whole can spot torn or mixed records when one thread appends while
 * another reads, marks, clears and copies.
 */
#include "engine/LogRecordList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// A record whose every field is derived from one number, so a torn or mixed-up
// record shows as fields that disagree.
LogRecord Numbered(int32_t n)
{
  LogRecord r;
  r.mGatingMode = n;
  r.mPeakMode = n;
  // Doubles get n + 0.5, exact for any int32 n, so they never equal the int fields' n.
  double* doubles[] = {&r.mIL,    &r.mILProgram, &r.mSL,     &r.mSLMax,   &r.mML,      &r.mMLMax,
                       &r.mLRA,   &r.mLRAProgram, &r.mLRALow, &r.mLRAHigh, &r.mPLR,     &r.mPSR,
                       &r.mPSRMin, &r.mPeakMax,  &r.mTruePeakMax, &r.mPeak, &r.mTruePeak, &r.mDialogPercent};
  for (double* d : doubles)
    *d = n + 0.5;
  int32_t* ints[] = {&r.mHours,      &r.mMinutes,     &r.mSeconds,     &r.mTenths, &r.mClockHour,
                     &r.mClockMinute, &r.mClockSecond, &r.mClockTenth, &r.mYear,   &r.mMonth,
                     &r.mDay,        &r.mDialogPresence};
  for (int32_t* i : ints)
    *i = n;
  // The byte fields keep only n's low byte, so Whole compares them against the same cast.
  r.mMarked = static_cast<uint8_t>(n);
  r.mAlertDialogMin = static_cast<uint8_t>(n);
  r.mHasRange = static_cast<uint8_t>(n);
  return r;
}

// Checks a spread of fields against mGatingMode, first, middle and last bytes of the record, so a
// record mixing two writes fails.
bool Whole(const LogRecord& r)
{
  const int32_t n = r.mGatingMode;
  return r.mPeakMode == n && r.mIL == n + 0.5 && r.mTruePeak == n + 0.5 && r.mDialogPercent == n + 0.5 &&
         r.mHours == n && r.mDay == n && r.mDialogPresence == n && r.mHasRange == static_cast<uint8_t>(n) &&
         r.mAlertDialogMin == static_cast<uint8_t>(n);
}

template <typename T>
T ReadLE(const unsigned char* bytes, size_t offset)
{
  // memcpy avoids an unaligned or aliasing read and yields the value in host byte order.
  T v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}
} // namespace

TEST(LogRecord, ByteImageHasTheStoredLayout)
{
  LogRecord r;
  r.mGatingMode = 3;
  r.mPeakMode = 1;
  r.mIL = -23.1;
  r.mTruePeak = -1.5;
  r.mHours = 2;
  r.mDay = 31;
  r.mMarked = 1;
  r.mDialogPercent = 42.5;
  r.mDialogPresence = 7;
  r.mAlertILMin = 1;
  r.mAlertDialogMin = 1;
  r.mHasRange = 1;
  // Pads are dirtied first so the zero checks below show that ZeroPadding cleared them.
  r.mPad1[1] = 0xAB;
  r.mPad2[3] = 0xCD;
  r.ZeroPadding();

  unsigned char bytes[sizeof(LogRecord)];
  std::memcpy(bytes, &r, sizeof bytes);
  // Little-endian int32 3 at offset 0: low byte first.
  EXPECT_EQ(bytes[0], 3);
  // The int32 at offset 0 holds 3 only in its first byte, so these two checks pass only on a
  // little-endian layout.
  EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
  EXPECT_EQ(ReadLE<int32_t>(bytes, 4), 1);
  EXPECT_EQ(ReadLE<double>(bytes, 8), -23.1);
  EXPECT_EQ(ReadLE<double>(bytes, 136), -1.5);
  EXPECT_EQ(ReadLE<int32_t>(bytes, 144), 2);
  EXPECT_EQ(ReadLE<int32_t>(bytes, 184), 31);
  // Bytes 189 to 191 pad the byte at 188 up to the double at 192; 220 to 223 pad the record's end.
  EXPECT_EQ(bytes[188], 1);
  EXPECT_EQ(ReadLE<double>(bytes, 192), 42.5);
  EXPECT_EQ(ReadLE<int32_t>(bytes, 200), 7);
  EXPECT_EQ(bytes[204], 1);
  EXPECT_EQ(bytes[218], 1);
  EXPECT_EQ(bytes[219], 1);
  for (size_t pad : {189u, 190u, 191u, 220u, 221u, 222u, 223u})
    EXPECT_EQ(bytes[pad], 0) << pad;
  // A fresh record is all zero bytes.
  LogRecord fresh;
  // Padding included, so records can be compared byte for byte with memcmp.
  std::memcpy(bytes, &fresh, sizeof bytes);
  for (unsigned char b : bytes)
    ASSERT_EQ(b, 0);
}

TEST(LogRecordList, AddCopyKeepsEveryFieldAndZeroesThePads)
{
  LogRecordList list(10);
  LogRecord r = Numbered(9);
  r.mPad1[0] = 0x11;
  r.mPad2[2] = 0x22;
  ASSERT_TRUE(list.AddCopy(r));
  auto reader = list.Read();
  ASSERT_EQ(reader.Count(), 1);
  // AddCopy zeroes the pads in the stored copy, so the local record is zeroed too before the byte
  // comparison.
  r.ZeroPadding();
  EXPECT_EQ(std::memcmp(&reader[0], &r, sizeof r), 0);
}

TEST(LogRecordList, FullListStopsAndLosesNothing)
{
  const int32_t capacity = LogRecordList::kChunkRecords + 100; // spans a chunk boundary
  LogRecordList list(capacity);
  for (int32_t i = 0; i < capacity; ++i)
    ASSERT_TRUE(list.Append(Numbered(i))) << i;
  // A full list refuses both writers, yet, unlike missing storage, this does not count as dropped.
  EXPECT_FALSE(list.Append(Numbered(-1)));
  EXPECT_FALSE(list.AddCopy(Numbered(-1)));
  EXPECT_EQ(list.Count(), capacity);
  auto reader = list.Read();
  for (int32_t i = 0; i < capacity; ++i)
    ASSERT_EQ(reader[i].mGatingMode, i);
  EXPECT_EQ(list.DroppedRecords(), 0u);
}

TEST(LogRecordList, AppendNeverAllocatesAndWaitsForPreparedStorage)
{
  LogRecordList list(4 * LogRecordList::kChunkRecords);
  const int32_t prepared = 2 * LogRecordList::kChunkRecords;
  for (int32_t i = 0; i < prepared; ++i)
    ASSERT_TRUE(list.Append(Numbered(i)));
  // Only two chunks are usable before PrepareStorage, so record 2 × kChunkRecords is refused and
  // counted.
  EXPECT_FALSE(list.Append(Numbered(prepared))); // no chunk yet: dropped, not allocated
  EXPECT_EQ(list.DroppedRecords(), 1u);
  list.PrepareStorage();
  EXPECT_TRUE(list.Append(Numbered(prepared)));
  EXPECT_EQ(list.Count(), prepared + 1);
}

TEST(LogRecordList, ClearWhileDrawingStaysPendingUntilTheGraphClears)
{
  LogRecordList list;
  for (int32_t i = 0; i < 5; ++i)
    list.Append(Numbered(i));
  list.SetDrawingLock(true);
  // Under the drawing lock Clear only sets the pending flag; the owner calls Clear again once the
  // lock is released.
  list.Clear();
  EXPECT_TRUE(list.ClearPending());
  EXPECT_EQ(list.Count(), 5);
  list.SetDrawingLock(false);
  if (list.ClearPending())
    list.Clear();
  EXPECT_FALSE(list.ClearPending());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.Empty());
}

TEST(LogRecordList, ClearNeverPullsRecordsFromUnderAReader)
{
  LogRecordList list;
  for (int32_t i = 0; i < 100; ++i)
    list.Append(Numbered(i));
  {
    auto old = list.Read();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    for (int32_t i = 0; i < 10; ++i)
      list.Append(Numbered(1000 + i));
    // The old view still reads the old records, whole.
    ASSERT_EQ(old.Count(), 100);
    for (int32_t i = 0; i < 100; ++i)
      ASSERT_EQ(old[i].mGatingMode, i);
    auto fresh = list.Read();
    ASSERT_EQ(fresh.Count(), 10);
    EXPECT_EQ(fresh[0].mGatingMode, 1000);
    // Refresh moves the view onto the current records.
    old.Refresh();
    EXPECT_EQ(old.Count(), 10);
  }
  // With no reader left the memory is reused; the kept records move to the front.
  list.Append(Numbered(1010));
  auto reader = list.Read();
  ASSERT_EQ(reader.Count(), 11);
  for (int32_t i = 0; i < 11; ++i)
    ASSERT_EQ(reader[i].mGatingMode, 1000 + i);
}

TEST(LogRecordList, MarkerByteIsSetThroughAReader)
{
  LogRecordList list;
  list.Append(LogRecord{});
  list.Read().SetMarked(0, 1);
  EXPECT_EQ(list.Read()[0].mMarked, 1);
}

TEST(LogRecordListConcurrency, AppendsReadsAndClearsNeverTear)
{
  // Two chunks of capacity, so the appender keeps filling the list and the clears keep making
  // room.
  LogRecordList list(2 * LogRecordList::kChunkRecords);
  std::atomic<bool> done{false};
  std::atomic<int64_t> checked{0};
  std::atomic<int> rounds{0};
  // Marks AddCopy records, which land among the appended ones and so are exempt from the ordering
  // check.
  constexpr int32_t kCopied = 1 << 22;

  std::atomic<bool> readerGone{false};
  std::thread main([&] {
    // A failed assertion returns early; the appender must not wait for rounds then.
    struct Gone
    {
      std::atomic<bool>& flag;
      ~Gone() { flag = true; }
    } gone{readerGone};
    int round = 0;
    while (!done.load())
    {
      // Storage is prepared on this thread, never on the appender's.
      list.PrepareStorage();
      {
        // One round in three holds the drawing lock, so some of its clears stay pending.
        list.SetDrawingLock(round % 3 == 0);
        auto reader = list.Read();
        int32_t previous = -1;
        for (int32_t i = 0; i < reader.Count(); ++i)
        {
          // Rounds 3, 10, 17 and so on clear halfway through reading.
          if (i == reader.Count() / 2 && round % 7 == 3)
            list.Clear(); // under a live view: the rest must still read whole
          const LogRecord& r = reader[i];
          ASSERT_TRUE(Whole(r)) << "torn record at " << i;
          if (r.mGatingMode == kCopied)
            continue;
          // The appender counts upward and clears only drop records, so any view holds strictly
          // rising numbers.
          ASSERT_GT(r.mGatingMode, previous) << "records out of order";
          previous = r.mGatingMode;
        }
        if (reader.Count() > 0)
          reader.SetMarked(0, 1);
        checked += reader.Count();
        list.SetDrawingLock(false);
      }
      ++round;
      // A clear deferred under the lock is carried out here, as is one every fifth round.
      if (list.ClearPending() || round % 5 == 0)
        list.Clear();
      if (round % 11 == 0)
        list.AddCopy(Numbered(kCopied)); // a second writer: waits its turn
      rounds = round;
    }
  });

  // Runs at least 20000 appends and until the reader has done 50 rounds, or until it has stopped
  // on a failure.
  for (int32_t n = 0; n < 20000 || (rounds.load() < 50 && !readerGone.load()); ++n)
  {
    list.Append(Numbered(n));
    if (n % 16 == 0)
      std::this_thread::yield();
  }
  done = true;
  main.join();
  EXPECT_GT(checked.load(), 0);
}
