#pragma once

#include "engine/LogRecord.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The owning list of 100 ms log records, up to 24 hours of them.
//
// One thread appends (the audio thread for the live log) while others read
// (graph, exports, state writer) and any thread may clear:
// - records live in fixed chunks that never move; the chunk table is sized up
//   front, chunk memory is allocated ahead of need by PrepareStorage (or by
//   AddCopy), never by Append, which stays allocation- and wait-free;
// - the record count is published with release/acquire, so a reader sees whole
//   records only;
// - Clear only posts a request; the appending side retires the old records, and
//   reuses their memory only while no Reader holds it. Nothing is freed before
//   the list is destroyed.
// Appends from two threads at once are refused rather than interleaved: Append
// drops its record, AddCopy waits its turn.
class LogRecordList
{
public:
  static constexpr int32_t kMaxLogRecords = 864000; // 24 hours of 100 ms records
  static constexpr int32_t kChunkRecords = 4096;

  // A consistent view of the records, valid while the reader lives. Records
  // stay in place even if the list is cleared meanwhile.
  class Reader
  {
  public:
    Reader(Reader&& other) noexcept;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    Reader& operator=(Reader&&) = delete;
    ~Reader();

    int32_t Count() const { return mEnd - mBase; }
    const LogRecord& operator[](int32_t index) const;
    // Takes in records appended (or a clear posted) since the view was made.
    void Refresh();
    // The marker byte is the one field changed after a record is written.
    void SetMarked(int32_t index, uint8_t marked);

  private:
    friend class LogRecordList;
    struct Adopt
    {
    };
    explicit Reader(LogRecordList& list);
    // For a reader slot already taken by TryRead.
    Reader(LogRecordList& list, Adopt);
    LogRecord& At(int32_t index) const;

    LogRecordList* mList;
    int32_t mBase = 0;
    int32_t mEnd = 0;
  };

  explicit LogRecordList(int32_t capacity = kMaxLogRecords);
  ~LogRecordList();
  LogRecordList(const LogRecordList&) = delete;
  LogRecordList& operator=(const LogRecordList&) = delete;

  // Real-time append for the audio thread: never allocates, frees or waits.
  // False (record dropped) when the list is full, when the next chunk has not
  // been prepared, or while another thread appends.
  bool Append(const LogRecord& record);
  // Appends a copy (pad bytes zeroed), allocating a chunk when needed; not for
  // the audio thread. False when the list is full: nothing stored is lost.
  bool AddCopy(const LogRecord& record);
  // While the drawing lock is set only marks the clear pending; otherwise the
  // list reads empty at once. Safe from any thread.
  void Clear();
  // Allocates chunk memory ahead of the appends; call from a non-audio thread
  // (the plug-in's idle timer).
  void PrepareStorage();

  int32_t Count() const;
  bool Empty() const { return Count() == 0; }
  int32_t Capacity() const { return mCapacity; }
  Reader Read() { return Reader(*this); }
  // A view for the audio thread: never waits; none while the storage is being compacted.
  // The records it holds survive a later Clear until the view is gone.
  std::optional<Reader> TryRead();

  // Drawing protocol of the history graph: set while drawing; afterwards a
  // pending clear is carried out by calling Clear.
  void SetDrawingLock(bool locked) { mDrawingLock.store(locked ? 1 : 0, std::memory_order_release); }
  bool DrawingLock() const { return mDrawingLock.load(std::memory_order_acquire) != 0; }
  bool ClearPending() const { return mClearPending.load(std::memory_order_acquire) != 0; }

  // Changes whenever records already in the list change or go (a clear, a marker byte); appends leave
  // it alone. Odd while such a change is under way. Read before and after taking a Reader: when both
  // reads agree on an even value, the view holds the records of that revision (plus any appended).
  uint64_t Revision() const { return mRevision.load(std::memory_order_acquire); }

  // Records refused by Append because no storage was ready or another append ran.
  uint64_t DroppedRecords() const { return mDropped.load(std::memory_order_relaxed); }

private:
  static constexpr uint32_t kReadersExcluded = 1u << 31;
  static constexpr uint64_t kIndexMask = (1ull << 24) - 1;
  static constexpr uint64_t kClearRequested = 1ull << 48;

  static uint64_t MakeView(uint64_t end, uint64_t base, uint64_t clear) { return end | (base << 24) | clear; }
  static int32_t End(uint64_t v) { return static_cast<int32_t>(v & kIndexMask); }
  static int32_t Base(uint64_t v) { return static_cast<int32_t>((v >> 24) & kIndexMask); }

  bool AppendExclusive(const LogRecord& record, bool mayAllocate);
  void SettleClear();
  bool TryReuseStorage();
  LogRecord* ChunkFor(int32_t index, bool mayAllocate);
  LogRecord& Slot(int32_t index) const;
  void AcquireReader();
  void ReleaseReader();

  const int32_t mCapacity;
  const int32_t mChunkCount;
  std::unique_ptr<std::atomic<LogRecord*>[]> mChunks;
  // Raw storage: every slot is written whole before it is read, so pages are only touched
  // as records arrive (start-up does not clear megabytes it may never use).
  std::vector<std::unique_ptr<std::byte[]>> mOwned; // guarded by mAllocMutex
  std::mutex mAllocMutex;                           // never taken by Append

  std::atomic<uint64_t> mView{0};
  std::atomic<uint32_t> mReaders{0};
  std::atomic<bool> mAppending{false};
  std::atomic<uint8_t> mDrawingLock{0};
  std::atomic<uint8_t> mClearPending{0};
  std::atomic<uint64_t> mDropped{0};
  std::atomic<uint64_t> mRevision{0};
};
