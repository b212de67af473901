/*
 * A three-state slot (free, filling, ready) passes a pinned log view and copied alert counts from
 * Hold to Release. The compare-exchange lets Hold claim only a free slot, and the release stores
 * pair with the acquire loads.
 */
#include "presets/ExportTake.h"

bool ExportTake::Hold(LogRecordList& log, const LoudnessAlerts& alerts)
{
  int expected = kFree;
  if (!mState.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
    return false;
  mRecords.reset();
  // TryRead may give no view. A missing or empty view frees the slot again and returns false.
  if (auto view = log.TryRead(); view && view->Count() > 0)
  {
    mRecords.emplace(std::move(*view));
    for (size_t i = 0; i < alerts.size(); ++i)
      mAlertCounts[i] = alerts[i].Count();
    mState.store(kReady, std::memory_order_release);
    return true;
  }
  mState.store(kFree, std::memory_order_release);
  return false;
}

std::optional<ExportTake::Take> ExportTake::Release()
{
  if (mState.load(std::memory_order_acquire) != kReady)
    return std::nullopt;
  std::optional<Take> take(Take{std::move(*mRecords), mAlertCounts});
  // Resets the moved-from optional before the slot is marked free.
  mRecords.reset();
  mState.store(kFree, std::memory_order_release);
  return take;
}
