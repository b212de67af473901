#pragma once
// What the history graph needs from every record of a log, in compact form and kept up to date as
// records arrive: the record times and one bit per alert kind and marker. A whole-window or whole-log
// walk then touches a few words per pixel column instead of every 224-byte record. Editor thread only;
// it reads the log through the caller's snapshot.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/LogRecordList.h"

class IGraphLogSummary
{
public:
  enum EBit
  {
    kRangeAlert, // LRA, PLR, PSR or dialogue minimum
    kLoudnessMinAlert, // IL, SL or ML minimum
    kLoudnessMaxAlert, // IL, SL or ML maximum
    kPeakAlert,
    kTruePeakAlert,
    kSamplePeakMode,
    kTruePeakMode,
    kMarked,
    kNumBits
  };

  // Takes in the records of `view` not yet summarised. Starts over when the list changed in place or
  // was cleared since (revisions read before and after the view was made), or when the view is shorter.
  void Update(const LogRecordList::Reader& view, uint64_t revisionBefore, uint64_t revisionAfter);
  void Reset();

  int Count() const { return int(mTime.size()); }
  // Time in tenths of a second and second of the day, as the graph computes them from the record.
  long long Time(int i) const { return mTime[size_t(i)]; }
  long long Second(int i) const { return mSecond[size_t(i)]; }
  // 64 records' bits of one kind, records 64w to 64w + 63 (bit k is record 64w + k); 0 past the end.
  uint64_t Word(EBit bit, int w) const { return size_t(w) < mWords.size() ? mWords[size_t(w)][bit] : 0; }
  // The end of the stretch starting at `from` over which neither time nor second of the day decreases
  // (at most `to`).
  int RunEnd(int from, int to) const;

  static long long TimeOf(const LogRecord& r);
  static long long SecondOf(const LogRecord& r);

private:
  void Add(const LogRecord& r);

  std::vector<long long> mTime;
  std::vector<long long> mSecond;
  std::vector<std::array<uint64_t, kNumBits>> mWords; // 64 records each
  std::vector<int> mBreaks; // indices whose time or second is below its predecessor's, ascending
  uint64_t mRevision = 1;   // odd: nothing summarised under a settled revision yet
};
