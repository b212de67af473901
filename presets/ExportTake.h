#pragma once
// Hands the take that a transport start ends from the audio thread to the idle tick: the
// records are pinned in the live log (its Clear leaves them in place while a view holds
// them) and the alert counters copied, so the export after the reset still describes the
// take. One take waits at a time.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "engine/LogRecordList.h"
#include "engine/LoudnessAlert.h"

class ExportTake
{
public:
  struct Take
  {
    LogRecordList::Reader records;
    std::array<int32_t, kNumAlerts> alertCounts;
  };

  // Audio thread, before the reset: never allocates or waits. False when nothing is held:
  // an empty log, a take still waiting for the idle tick, or the list busy compacting.
  bool Hold(LogRecordList& log, const LoudnessAlerts& alerts);
  // One consumer (the kit's background tick): the waiting take, if any; the slot is free
  // again once this returns.
  std::optional<Take> Release();

private:
  enum : int
  {
    kFree,
    kFilling,
    kReady
  };
  std::optional<LogRecordList::Reader> mRecords;
  std::array<int32_t, kNumAlerts> mAlertCounts{};
  std::atomic<int> mState{kFree};
};
