#pragma once
#include "engine/RunningSum.h"

#include <cstdint>
#include <memory>
#include <vector>

// Block store with absolute and relative gating: the integrated loudness of up to one hour of
// 100 ms hops. Levels are in the L form (with the -0.691 offset).
//
// The relative gate would read every stored block at every hop. Instead the blocks are also
// filed in level buckets (linked lists through the ring) with a compensated sum per bucket, and
// the bucket sums in groups: a hop compares the blocks of the one bucket the threshold falls in
// and adds whole buckets and groups above it, so its cost does not grow with the stored blocks.
class GatedIntegrator
{
public:
  static constexpr int32_t kBlocksPerHour = 36000;
  static constexpr int32_t kBucketsPerDb = 80;
  static constexpr int32_t kBucketsPerGroup = 96;
  // Levels outside these share the bottom or the top bucket (still measured exactly): the
  // relative gate of a real programme falls between them.
  static constexpr double kBottomLevel = -80.0;
  static constexpr double kTopLevel = 20.0;

  // Sizes the ring and sets the gates; clears everything. Throws std::bad_alloc.
  void Init(int32_t capacity, double absoluteGate, double relativeGate);
  void Reset();
  void AddBlock(double blockMeanSquare);

  bool HasData() const { return wrapped || position > 0; }
  int32_t StoredBlocks() const { return wrapped ? capacity : position; }

  double blockSum = 0.0;
  double absoluteGatedLoudness = -144.0;
  int32_t capacity = 0;
  int32_t position = 0;
  int32_t wrapped = 0;
  double integratedLoudness = -144.0;
  // The blocks that passed both gates at the last hop.
  int32_t gatedBlocks = 0;
  double absoluteGate = -144.0;
  double relativeGate = -144.0;

private:
  // A running sum kept with the rounding of each step beside it (value = sum + error), so adding
  // and removing blocks for hours leaves no drift; a far larger block leaving is caught by the guard.
  struct CompensatedSum
  {
    double sum = 0.0;
    double error = 0.0;
    void Add(double x)
    {
      const double s = sum + x;
      const double back = s - sum;
      error += (sum - (s - back)) + (x - back);
      sum = s;
    }
    double Value() const { return sum + error; }
  };

  int32_t BucketOf(double level) const;
  void File(int32_t slot);
  void Unfile(int32_t slot);
  void ResumBucket(int32_t bucket);
  void ClearBucket(int32_t bucket);
  void AddToGroup(int32_t group, double x);
  // Sum and count of the stored blocks at or above the threshold.
  void GatedSum(double threshold, double& sum, int32_t& count);

  // Written before read, so left unset until then.
  std::unique_ptr<double[]> mRing;
  SumDriftGuard mDrift;

  // A stored block as its bucket's list holds it, in one place for the walk through a bucket.
  struct Slot
  {
    double power;
    // Kept so the relative gate needs no logarithm per block and hop; exactly the value the
    // gate would compute.
    double level;
    // Neighbours in the bucket's list (-1 ends it).
    int32_t next;
    int32_t prev;
  };
  std::unique_ptr<Slot[]> mSlots;

  double mBucketBase = -144.0;
  int32_t mBucketCount = 1;
  std::vector<CompensatedSum> mBucketSums;
  std::vector<SumDriftGuard> mBucketDrift;
  std::vector<int32_t> mBucketBlocks;
  std::vector<int32_t> mBucketHead;
  // Bounds of the levels filed in a bucket since it was last empty: a threshold outside them
  // takes all or none of the bucket without comparing its blocks.
  std::vector<double> mBucketLowest;
  std::vector<double> mBucketHighest;

  // The same running sums over groups of buckets, so a hop adds few of them.
  std::vector<CompensatedSum> mGroupSums;
  std::vector<SumDriftGuard> mGroupDrift;
  std::vector<int32_t> mGroupBlocks;
};
