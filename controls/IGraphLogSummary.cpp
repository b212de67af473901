/*
 * Builds the graph's per-record summary as records arrive. Update compares the list revisions with
 * the one stored and clears the arrays when they no longer match the view. Add then appends each
 * new record's time in tenths, its second of the day and eight flag bits packed into 64-record
 * words. Add also notes every index where either time goes backwards, and RunEnd searches those
 * breaks to split walks into non-decreasing stretches.
 */
#include "controls/IGraphLogSummary.h"

#include <algorithm>

long long IGraphLogSummary::TimeOf(const LogRecord& r)
{
  // Example: 1:02:03.4 gives ((1*60+2)*60+3)*10+4 = 37234 tenths.
  return ((static_cast<long long>(r.mHours) * 60 + r.mMinutes) * 60 + r.mSeconds) * 10 + r.mTenths;
}

long long IGraphLogSummary::SecondOf(const LogRecord& r)
{
  return static_cast<long long>(r.mHours) * 3600 + r.mMinutes * 60LL + r.mSeconds;
}

void IGraphLogSummary::Reset()
{
  mTime.clear();
  mSecond.clear();
  mWords.clear();
  mBreaks.clear();
}

void IGraphLogSummary::Update(const LogRecordList::Reader& view, uint64_t revisionBefore, uint64_t revisionAfter)
{
  // An odd revision, or one that changed while the view was taken, is not treated as settled.
  const bool settled = revisionBefore == revisionAfter && (revisionBefore & 1) == 0;
  const int n = view.Count();
  // A view shorter than what is stored means records were removed, so appending alone cannot catch
  // up.
  if (!settled || revisionBefore != mRevision || n < Count())
    Reset();
  // A view taken while the list changed is summarised for this drawing only.
  mRevision = settled ? revisionBefore : 1;
  if (Count() == 0)
  {
    mTime.reserve(size_t(n));
    mSecond.reserve(size_t(n));
    mWords.reserve(size_t(n / 64 + 1));
  }
  for (int i = Count(); i < n; ++i)
    Add(view[i]);
}

void IGraphLogSummary::Add(const LogRecord& r)
{
  const int i = Count();
  const long long t = TimeOf(r), q = SecondOf(r);
  // A break is noted at i when either time drops below record i-1's; since i only grows, mBreaks
  // stays ascending.
  if (i > 0 && (t < mTime.back() || q < mSecond.back()))
    mBreaks.push_back(i);
  mTime.push_back(t);
  mSecond.push_back(q);
  const bool bits[kNumBits] = {
    r.mAlertLRAMin || r.mAlertPLRMin || r.mAlertPSRMin || r.mAlertDialogMin,
    r.mAlertILMin || r.mAlertSLMin || r.mAlertMLMin,
    r.mAlertILMax || r.mAlertSLMax || r.mAlertMLMax,
    r.mAlertPeakMax != 0,
    r.mAlertTPMax != 0,
    r.mPeakMode == 0,
    r.mPeakMode == 1,
    r.mMarked != 0,
  };
  // Record i goes in word i/64 at bit i%64, and a new word starts at each multiple of 64. For
  // example, record 130 is bit 2 of word 2.
  if (i % 64 == 0)
    mWords.emplace_back();
  auto& words = mWords.back();
  for (int k = 0; k < kNumBits; ++k)
    words[size_t(k)] |= uint64_t(bits[k]) << (i % 64);
}

int IGraphLogSummary::RunEnd(int from, int to) const
{
  // upper_bound finds the first break after from, so a break exactly at from starts this run
  // rather than ending it.
  const auto next = std::upper_bound(mBreaks.begin(), mBreaks.end(), from);
  return next == mBreaks.end() ? to : std::min(*next, to);
}
