/*
 * Holds the mean squares of up to capacity blocks that pass the absolute gate and, after each
 * AddBlock, gives the absolute-gated loudness of all stored blocks and the integrated loudness of
 * those at or above that level plus relativeGate. Each stored slot is also linked into the list of
 * the level bucket it falls in; File and Unfile keep the per-bucket and per-group compensated
 * sums, block counts and level bounds in step with the ring, so GatedSum compares only one
 * bucket's blocks and adds whole buckets and groups above it. Init must run before AddBlock, which
 * does nothing while the ring is unallocated.
 */
#include "engine/GatedIntegrator.h"

#include "engine/LoudnessLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>

void GatedIntegrator::Init(int32_t cap, double absGate, double relGate)
{
  // Nothing is stored now: the reset below has no filed blocks to clear.
  position = 0;
  wrapped = 0;
  // At least one slot, so the ring always has a place to write.
  capacity = std::max<int32_t>(1, cap);
  // Left uninitialised: AddBlock writes a slot before File or GatedSum reads it, and Reset reads
  // only the first StoredBlocks() slots.
  mRing = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(capacity));
  mSlots = std::make_unique_for_overwrite<Slot[]>(static_cast<size_t>(capacity));
  absoluteGate = absGate;
  relativeGate = relGate;

  // Nothing below the absolute gate (or the level floor) is ever filed.
  mBucketBase = std::max({absGate, kLevelFloor, kBottomLevel});
  // With an absolute gate of -70 at or above kLevelFloor, the base is -70 and the span is ceil(90
  // * 80) = 7200 buckets, in 75 groups of 96.
  const double span = std::ceil((kTopLevel - mBucketBase) * kBucketsPerDb);
  // At least one bucket, even when the base is at or above kTopLevel.
  mBucketCount = span >= 1.0 ? static_cast<int32_t>(span) : 1;
  const auto buckets = static_cast<size_t>(mBucketCount);
  // Rounded up so a last, partial group still gets its own sums.
  const auto groups = static_cast<size_t>((mBucketCount + kBucketsPerGroup - 1) / kBucketsPerGroup);
  mBucketSums.assign(buckets, CompensatedSum{});
  mBucketDrift.assign(buckets, SumDriftGuard{});
  mBucketBlocks.assign(buckets, 0);
  mBucketHead.assign(buckets, -1);
  mBucketLowest.assign(buckets, std::numeric_limits<double>::infinity());
  mBucketHighest.assign(buckets, -std::numeric_limits<double>::infinity());
  mGroupSums.assign(groups, CompensatedSum{});
  mGroupDrift.assign(groups, SumDriftGuard{});
  mGroupBlocks.assign(groups, 0);
  Reset();
}

void GatedIntegrator::Reset()
{
  // A bucket is left clear when it empties: only those holding blocks need clearing.
  for (int32_t i = 0; i < StoredBlocks(); ++i) {
    const int32_t b = BucketOf(mSlots[i].level);
    ClearBucket(b);
    const int32_t g = b / kBucketsPerGroup;
    mGroupSums[g] = CompensatedSum{};
    mGroupDrift[g].Restart(0.0);
    mGroupBlocks[g] = 0;
  }
  position = 0;
  wrapped = 0;
  blockSum = 0.0;
  mDrift.Restart(0.0);
  absoluteGatedLoudness = -144.0;
  integratedLoudness = -144.0;
  gatedBlocks = 0;
}

void GatedIntegrator::ClearBucket(int32_t b)
{
  mBucketSums[b] = CompensatedSum{};
  mBucketDrift[b].Restart(0.0);
  mBucketBlocks[b] = 0;
  mBucketHead[b] = -1;
  mBucketLowest[b] = std::numeric_limits<double>::infinity();
  mBucketHighest[b] = -std::numeric_limits<double>::infinity();
}

// Non-decreasing in the level: a block at or above a threshold is never in a lower bucket than
// the threshold, and a block in a higher bucket is always above it.
int32_t GatedIntegrator::BucketOf(double level) const
{
  const double x = (level - mBucketBase) * kBucketsPerDb;
  // NaN and levels below the base fall into bucket 0; with a base of -70, a level of -69.9 gives x
  // = 8 and bucket 8.
  if (!(x >= 0.0)) return 0;
  if (x >= static_cast<double>(mBucketCount - 1)) return mBucketCount - 1;
  return static_cast<int32_t>(x);
}

void GatedIntegrator::AddToGroup(int32_t g, double x)
{
  CompensatedSum& sum = mGroupSums[g];
  // Callers change the group's count first; a group that has just emptied is zeroed outright, so
  // no rounding residue is left in it.
  if (mGroupBlocks[g] == 0) {
    sum = CompensatedSum{};
    mGroupDrift[g].Restart(0.0);
    return;
  }
  sum.Add(x);
  // When the guard asks for it, the group sum is rebuilt from the current sums of its buckets.
  if (mGroupDrift[g].NeedsResum(sum.Value(), sum.Value())) {
    const int32_t first = g * kBucketsPerGroup;
    // The last group may hold fewer than kBucketsPerGroup buckets.
    const int32_t end = std::min(first + kBucketsPerGroup, mBucketCount);
    CompensatedSum fresh;
    for (int32_t b = first; b < end; ++b) fresh.Add(mBucketSums[b].Value());
    sum = fresh;
    mGroupDrift[g].Restart(fresh.Value());
  }
}

void GatedIntegrator::File(int32_t slot)
{
  Slot& s = mSlots[slot];
  // Unfile computes the bucket from the same stored level, so it unlinks the slot from the very
  // list it was filed in.
  const int32_t b = BucketOf(s.level);
  const int32_t head = mBucketHead[b];
  // The slot goes to the head of the list; prev -1 marks the head.
  s.prev = -1;
  s.next = head;
  if (head >= 0) mSlots[head].prev = slot;
  mBucketHead[b] = slot;
  ++mBucketBlocks[b];
  mBucketLowest[b] = std::min(mBucketLowest[b], s.level);
  mBucketHighest[b] = std::max(mBucketHighest[b], s.level);
  CompensatedSum& sum = mBucketSums[b];
  sum.Add(s.power);
  mBucketDrift[b].NeedsResum(sum.Value(), sum.Value());
  const int32_t g = b / kBucketsPerGroup;
  // Raised before AddToGroup, so that call never sees a count of zero and wipes the group sum.
  ++mGroupBlocks[g];
  AddToGroup(g, s.power);
}

void GatedIntegrator::Unfile(int32_t slot)
{
  const Slot& s = mSlots[slot];
  const int32_t b = BucketOf(s.level);
  // Only the head has prev -1, so removing it moves the bucket head to its successor.
  if (s.prev >= 0)
    mSlots[s.prev].next = s.next;
  else
    mBucketHead[b] = s.next;
  if (s.next >= 0) mSlots[s.next].prev = s.prev;
  // An emptied bucket is cleared whole, which also resets its lowest and highest bounds; while
  // blocks remain, the bounds stay as wide as the earlier blocks made them.
  if (--mBucketBlocks[b] == 0) {
    ClearBucket(b);
  } else {
    CompensatedSum& sum = mBucketSums[b];
    sum.Add(-s.power);
    if (mBucketDrift[b].NeedsResum(sum.Value(), sum.Value())) ResumBucket(b);
  }
  const int32_t g = b / kBucketsPerGroup;
  // Lowered before AddToGroup, so a group that has just emptied is zeroed rather than left with
  // rounding residue.
  --mGroupBlocks[g];
  AddToGroup(g, -s.power);
}

void GatedIntegrator::ResumBucket(int32_t b)
{
  CompensatedSum fresh;
  for (int32_t i = mBucketHead[b]; i >= 0; i = mSlots[i].next) fresh.Add(mSlots[i].power);
  mBucketSums[b] = fresh;
  mBucketDrift[b].Restart(fresh.Value());
}

void GatedIntegrator::GatedSum(double threshold, double& sum, int32_t& count)
{
  double s = 0.0;
  int32_t c = 0;
  const int32_t t = BucketOf(threshold);
  if (mBucketBlocks[t] > 0) {
    // A threshold at or below the bucket's lowest level takes the whole bucket, one above its
    // highest level takes none of it, and one in between compares each block in the list.
    if (threshold <= mBucketLowest[t]) {
      s += mBucketSums[t].Value();
      c += mBucketBlocks[t];
    } else if (threshold <= mBucketHighest[t]) {
      for (int32_t i = mBucketHead[t]; i >= 0; i = mSlots[i].next) {
        if (mSlots[i].level >= threshold) {
          s += mSlots[i].power;
          ++c;
        }
      }
    }
  }
  const int32_t g = t / kBucketsPerGroup;
  const int32_t groupEnd = std::min((g + 1) * kBucketsPerGroup, mBucketCount);
  // The rest of the threshold's group is added bucket by bucket, then every later group as a
  // whole; for t = 150, buckets 151 to 191 and groups 2 onwards.
  for (int32_t b = t + 1; b < groupEnd; ++b) {
    s += mBucketSums[b].Value();
    c += mBucketBlocks[b];
  }
  const auto groups = static_cast<int32_t>(mGroupBlocks.size());
  for (int32_t h = g + 1; h < groups; ++h) {
    s += mGroupSums[h].Value();
    c += mGroupBlocks[h];
  }
  sum = s;
  count = c;
}

void GatedIntegrator::AddBlock(double b)
{
  if (!mRing) return;
  const double lb = LoudnessLevel(b);
  // A block below the absolute gate is not stored and does not advance position, but the figures
  // below are still recomputed.
  if (lb >= absoluteGate) {
    // Once wrapped, the slot at position holds the oldest block and is unlinked before it is
    // overwritten.
    if (wrapped) Unfile(position);
    blockSum = std::max(blockSum - (wrapped ? mRing[position] : 0.0), 0.0) + b;
    mRing[position] = b;
    mSlots[position].power = b;
    mSlots[position].level = lb;
    File(position);
    ++position;
    // After a far louder block has left, or once an hour, the stored blocks are summed afresh.
    if (mDrift.NeedsResum(blockSum, blockSum) || (wrapped && position >= capacity)) {
      blockSum = SumValues(mRing.get(), static_cast<size_t>(StoredBlocks()));
      mDrift.Restart(blockSum);
    }
  }

  const int32_t n = StoredBlocks();
  if (n > 0) {
    absoluteGatedLoudness = LoudnessLevel(blockSum / n);
    double s = 0.0;
    int32_t c = 0;
    // With relativeGate -10, an absolute-gated loudness of -23 puts the threshold at -33.
    GatedSum(absoluteGatedLoudness + relativeGate, s, c);
    // When no block reaches the threshold, the integrated loudness reads -144.
    integratedLoudness = c > 0 ? LoudnessLevel(s / c) : -144.0;
    gatedBlocks = c;
  } else {
    // Nothing is stored yet, so both figures keep the -144 set by Reset.
    absoluteGatedLoudness = integratedLoudness;
  }

  if (position >= capacity) {
    position = 0;
    wrapped = 1;
  }
}
