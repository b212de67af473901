/*
 * Implements the chunked log list around one atomic view word that packs the published end index,
 * the base index of retired records and a clear-request bit. Appends run one at a time under
 * mAppending: AppendExclusive first settles any posted clear, then writes the slot and publishes
 * the new end. Registered readers keep retired records in place so new ones go behind them; only
 * with no readers may TryReuseStorage shut readers out and move live records to the front. Chunk
 * memory is allocated only under mAllocMutex and kept until destruction.
 */
#include "engine/LogRecordList.h"

#include <algorithm>
#include <thread>

namespace
{

// Example: the default 864000 records need ceil(864000/4096) = 211 chunks, plus the spare gives
// 212; a capacity of 1 still gets 2.
int32_t ChunksFor(int32_t capacity)
{
  // One spare chunk: records appended after a clear while readers still hold
  // the old ones go behind them until the memory can be reused.
  return (capacity + LogRecordList::kChunkRecords - 1) / LogRecordList::kChunkRecords + 1;
}

int32_t ClampCapacity(int32_t capacity)
{
  // The upper bound, 13,824,000 records, needs 3376 chunks or 13,828,096 slots, which keeps every
  // slot index below 2^24 and so within the 24-bit end and base fields of the view.
  return std::clamp(capacity, 1, LogRecordList::kMaxLogRecords * 16);
}
} // namespace

LogRecordList::LogRecordList(int32_t capacity)
  : mCapacity(ClampCapacity(capacity))
  , mChunkCount(ChunksFor(mCapacity))
  , mChunks(std::make_unique<std::atomic<LogRecord*>[]>(static_cast<size_t>(mChunkCount)))
  , mOwned(static_cast<size_t>(mChunkCount))
{
  for (int32_t c = 0; c < mChunkCount; ++c)
    mChunks[static_cast<size_t>(c)].store(nullptr, std::memory_order_relaxed);
  PrepareStorage();
}

LogRecordList::~LogRecordList() = default;

// Lock-free when the chunk exists; otherwise, if allowed, allocates under mAllocMutex, rechecking
// mOwned so two callers racing for one chunk allocate it once.
LogRecord* LogRecordList::ChunkFor(int32_t index, bool mayAllocate)
{
  const size_t c = static_cast<size_t>(index / kChunkRecords);
  LogRecord* chunk = mChunks[c].load(std::memory_order_acquire);
  if (chunk || !mayAllocate)
    return chunk;
  std::lock_guard<std::mutex> lock(mAllocMutex);
  if (!mOwned[c])
  {
    static_assert(std::is_trivially_copyable_v<LogRecord> && std::is_trivially_destructible_v<LogRecord> &&
                  alignof(LogRecord) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    mOwned[c] = std::make_unique_for_overwrite<std::byte[]>(static_cast<size_t>(kChunkRecords) * sizeof(LogRecord));
    mChunks[c].store(reinterpret_cast<LogRecord*>(mOwned[c].get()), std::memory_order_release);
  }
  return reinterpret_cast<LogRecord*>(mOwned[c].get());
}

void LogRecordList::PrepareStorage()
{
  // The chunk being filled and the next one, so Append always finds room for
  // the next 4096 records (almost seven minutes of log).
  const int32_t end = End(mView.load(std::memory_order_acquire));
  // end is an absolute index that includes retired records; end 5000 lies in chunk 1, so chunks 0
  // to 2 are ensured, capped at the last table entry.
  const int32_t last = std::min(mChunkCount - 1, end / kChunkRecords + 1);
  for (int32_t c = 0; c <= last; ++c)
    ChunkFor(c * kChunkRecords, true);
}

LogRecord& LogRecordList::Slot(int32_t index) const
{
  LogRecord* chunk = mChunks[static_cast<size_t>(index / kChunkRecords)].load(std::memory_order_acquire);
  return chunk[index % kChunkRecords];
}

int32_t LogRecordList::Count() const
{
  const uint64_t v = mView.load(std::memory_order_acquire);
  // A posted clear reads as empty at once, before the appending side has retired the records.
  return (v & kClearRequested) ? 0 : End(v) - Base(v);
}

void LogRecordList::Clear()
{
  // Counted before and after the clear is posted (odd in between), so a view that sees the clear
  // never pairs with the revision of the records it replaced.
  mRevision.fetch_add(1, std::memory_order_acq_rel);
  if (DrawingLock())
    mClearPending.store(1, std::memory_order_release);
  else
  {
    // Posting the clear itself drops any pending flag, so calling Clear again after drawing
    // settles it.
    mClearPending.store(0, std::memory_order_release);
    mView.fetch_or(kClearRequested, std::memory_order_release);
  }
  mRevision.fetch_add(1, std::memory_order_acq_rel);
}

bool LogRecordList::TryReuseStorage()
{
  uint32_t idle = 0;
  // Succeeds only with zero readers; the excluded bit then makes AcquireReader yield and TryRead
  // give up until the store below.
  if (!mReaders.compare_exchange_strong(idle, kReadersExcluded, std::memory_order_acquire, std::memory_order_relaxed))
    return false;
  uint64_t v = mView.load(std::memory_order_acquire);
  const bool clearing = (v & kClearRequested) != 0;
  int32_t end = 0;
  if (!clearing)
  {
    // Move the records kept since the last clear to the front; readers are
    // shut out for these few copies.
    const int32_t base = Base(v);
    // Example: base 4096 and end 4100 move four records to slots 0 to 3 and publish end 4, base 0;
    // copying upwards is safe since each source lies after its target.
    end = End(v) - base;
    for (int32_t i = 0; i < end; ++i)
      Slot(i) = Slot(i + base);
  }
  for (;;)
  {
    // A clear being consumed here drops its bit with the records; otherwise a clear posted during
    // the copy, seen through the failed exchange refreshing v, keeps its bit for the next settle.
    const uint64_t keep = clearing ? 0 : (v & kClearRequested);
    if (mView.compare_exchange_weak(v, MakeView(static_cast<uint64_t>(end), 0, keep), std::memory_order_acq_rel,
                                    std::memory_order_acquire))
      break;
  }
  mReaders.store(0, std::memory_order_release);
  return true;
}

void LogRecordList::SettleClear()
{
  uint64_t v = mView.load(std::memory_order_acquire);
  if (!(v & kClearRequested) && Base(v) == 0)
    return;
  if (TryReuseStorage())
    return;
  if (!(v & kClearRequested))
    return;
  // Readers still hold the old records: retire them in place and append behind.
  for (;;)
  {
    // Example: end 300 with a clear posted becomes base 300, end 300, so Count is 0 and the next
    // record goes to slot 300.
    const uint64_t end = static_cast<uint64_t>(End(v));
    if (mView.compare_exchange_weak(v, MakeView(end, end, 0), std::memory_order_acq_rel, std::memory_order_acquire))
      break;
  }
}

bool LogRecordList::AppendExclusive(const LogRecord& record, bool mayAllocate)
{
  SettleClear();
  uint64_t v = mView.load(std::memory_order_acquire);
  const int32_t end = End(v);
  if (end - Base(v) >= mCapacity)
    return false; // a full log takes no more records
  // With retired records held in front by readers, the absolute end can reach the table's last
  // slot before the live count reaches capacity.
  if (end >= mChunkCount * kChunkRecords)
  {
    mDropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  // Append passes false, so an unprepared chunk drops the record instead of allocating.
  LogRecord* chunk = ChunkFor(end, mayAllocate);
  if (!chunk)
  {
    mDropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  LogRecord& slot = chunk[end % kChunkRecords];
  slot = record;
  slot.ZeroPadding();
  // Publish; only a concurrent Clear can have changed the view meanwhile.
  for (;;)
  {
    // A clear bit posted meanwhile is carried into the new view, so once settled it hides this
    // record as well.
    const uint64_t next = MakeView(static_cast<uint64_t>(End(v)) + 1, static_cast<uint64_t>(Base(v)),
                                   v & kClearRequested);
    if (mView.compare_exchange_weak(v, next, std::memory_order_acq_rel, std::memory_order_acquire))
      break;
  }
  return true;
}

bool LogRecordList::Append(const LogRecord& record)
{
  if (mAppending.exchange(true, std::memory_order_acquire))
  {
    mDropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  const bool stored = AppendExclusive(record, false);
  mAppending.store(false, std::memory_order_release);
  return stored;
}

bool LogRecordList::AddCopy(const LogRecord& record)
{
  while (mAppending.exchange(true, std::memory_order_acquire))
    std::this_thread::yield();
  const bool stored = AppendExclusive(record, true);
  mAppending.store(false, std::memory_order_release);
  return stored;
}

void LogRecordList::AcquireReader()
{
  uint32_t s = mReaders.load(std::memory_order_relaxed);
  for (;;)
  {
    if (s & kReadersExcluded)
    {
      std::this_thread::yield();
      s = mReaders.load(std::memory_order_relaxed);
      continue;
    }
    if (mReaders.compare_exchange_weak(s, s + 1, std::memory_order_acquire, std::memory_order_relaxed))
      return;
  }
}

void LogRecordList::ReleaseReader()
{
  mReaders.fetch_sub(1, std::memory_order_release);
}

LogRecordList::Reader::Reader(LogRecordList& list) : mList(&list)
{
  mList->AcquireReader();
  Refresh();
}

LogRecordList::Reader::Reader(LogRecordList& list, Adopt) : mList(&list)
{
  Refresh();
}

std::optional<LogRecordList::Reader> LogRecordList::TryRead()
{
  uint32_t s = mReaders.load(std::memory_order_relaxed);
  while (!(s & kReadersExcluded))
  {
    if (mReaders.compare_exchange_weak(s, s + 1, std::memory_order_acquire, std::memory_order_relaxed))
      return std::optional<Reader>(Reader(*this, Reader::Adopt{}));
  }
  return std::nullopt;
}

LogRecordList::Reader::Reader(Reader&& other) noexcept : mList(other.mList), mBase(other.mBase), mEnd(other.mEnd)
{
  // The moved-from reader no longer releases, so each registration is released once.
  other.mList = nullptr;
}

LogRecordList::Reader::~Reader()
{
  if (mList)
    mList->ReleaseReader();
}

void LogRecordList::Reader::Refresh()
{
  const uint64_t v = mList->mView.load(std::memory_order_acquire);
  mEnd = End(v);
  // A posted clear empties the view while the old slots stay untouched, since this reader's
  // registration blocks compaction.
  mBase = (v & kClearRequested) ? mEnd : Base(v);
}

LogRecord& LogRecordList::Reader::At(int32_t index) const
{
  return mList->Slot(mBase + index);
}

const LogRecord& LogRecordList::Reader::operator[](int32_t index) const
{
  return At(index);
}

void LogRecordList::Reader::SetMarked(int32_t index, uint8_t marked)
{
  // Bracketed like Clear, so readers comparing Revision before and after a read notice the marker
  // change.
  mList->mRevision.fetch_add(1, std::memory_order_acq_rel);
  At(index).mMarked = marked;
  mList->mRevision.fetch_add(1, std::memory_order_acq_rel);
}
