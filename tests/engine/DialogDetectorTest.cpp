/*
 * Tests the dialogue detector's functions, which all work on a memory block the caller owns.
 * GetStateSize gives the block size for a rate and a maximum block length, and returns 0 for any
 * pair it refuses. Init prepares the block and returns 0 on success. Process feeds samples and
 * returns a decision or kUndecided. Release ends use of the block, and GetDecisionCount and
 * GetFeatures read its state. Most tests hold the block through a small RAII wrapper, while the
 * refusal and untouched-block tests call the raw functions directly.
 */
#include "engine/DialogDetector.h"
#include "engine/StumpClassifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
// A state block as a caller would hold it.
class Detector
{
public:
  Detector(int rate, unsigned maxBlock)
      : mSize(DialogDetector::GetStateSize(rate, maxBlock)),
        mBlock(std::make_unique<std::max_align_t[]>(mSize / sizeof(std::max_align_t) + 1))
  {
    // Init's result is kept, not asserted, so each test decides how to react to a refused setup
    // through init().
    mInit = DialogDetector::Init(mBlock.get(), mSize, rate, maxBlock);
  }
  // The destructor body runs before the members are destroyed, so Release sees the block while its
  // memory still exists.
  ~Detector() { DialogDetector::Release(mBlock.get()); }
  // Copying is deleted because two wrappers would otherwise release the same block.
  Detector(const Detector&) = delete;
  Detector& operator=(const Detector&) = delete;

  int init() const { return mInit; }
  void* state() { return mBlock.get(); }
  int Process(const std::vector<float>& x)
  {
    // The size is narrowed to unsigned, matching Process's length parameter.
    return DialogDetector::Process(state(), x.data(), static_cast<unsigned>(x.size()));
  }
  std::uint64_t decisions() const { return DialogDetector::GetDecisionCount(mBlock.get()); }
  std::vector<float> features() const
  {
    // Sized to kFeatureCount so GetFeatures has a full buffer to fill.
    std::vector<float> f(DialogDetector::kFeatureCount);
    DialogDetector::GetFeatures(mBlock.get(), f.data());
    return f;
  }

private:
  std::size_t mSize;
  std::unique_ptr<std::max_align_t[]> mBlock;
  int mInit = -1;
};

// Uniform noise in [-amplitude, amplitude], fixed by the seed so every run sees the same samples.
std::vector<float> Noise(std::size_t n, float amplitude, unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-amplitude, amplitude);
  std::vector<float> x(n);
  for (float& v : x)
    v = u(rng);
  return x;
}

constexpr int kRates[] = {32000, 44100, 48000};
} // namespace

TEST(DialogDetector, RefusesWhatItCannotServe)
{
  // Rates of 88200 and 96000 are refused, as are a block length of 0 and one past kMaxBlockLimit;
  // each gives a size of 0.
  EXPECT_EQ(DialogDetector::GetStateSize(96000, 4800), 0u);
  EXPECT_EQ(DialogDetector::GetStateSize(88200, 4410), 0u);
  EXPECT_EQ(DialogDetector::GetStateSize(48000, 0), 0u);
  EXPECT_EQ(DialogDetector::GetStateSize(48000, DialogDetector::kMaxBlockLimit + 1), 0u);

  const std::size_t size = DialogDetector::GetStateSize(48000, 4800);
  ASSERT_GT(size, 0u);
  // Two spare units leave size bytes behind the pointer offset by 4 bytes, so that call can fail
  // only on alignment, not on room.
  auto block = std::make_unique<std::max_align_t[]>(size / sizeof(std::max_align_t) + 2);
  // Init checks the rate again even when the block is big enough.
  EXPECT_LT(DialogDetector::Init(block.get(), size, 96000, 4800), 0);
  EXPECT_LT(DialogDetector::Init(block.get(), size - 1, 48000, 4800), 0);
  EXPECT_LT(DialogDetector::Init(nullptr, size, 48000, 4800), 0);
  EXPECT_LT(DialogDetector::Init(reinterpret_cast<char*>(block.get()) + 4, size, 48000, 4800), 0);
  EXPECT_EQ(DialogDetector::Init(block.get(), size, 48000, 4800), 0);
}

TEST(DialogDetector, BlockThatIsNotInitialisedIsNeverTouched)
{
  const std::size_t size = DialogDetector::GetStateSize(44100, 4410);
  std::vector<unsigned char> raw(size + 64, 0xA5);
  // Steps forward to the next 64-byte boundary: an address 16 past a boundary moves 48, and one
  // already on a boundary moves a full 64, which the extra 64 bytes of raw cover.
  auto* aligned = raw.data() + (64 - reinterpret_cast<std::uintptr_t>(raw.data()) % 64);
  const auto before = raw;
  const std::vector<float> x(4410, 0.5f);
  EXPECT_EQ(DialogDetector::Process(aligned, x.data(), 4410), DialogDetector::kUndecided);
  EXPECT_EQ(DialogDetector::Process(nullptr, x.data(), 4410), DialogDetector::kUndecided);
  // Comparing every byte with the 0xA5 copy shows that Process wrote nothing to a block that was
  // never initialised.
  EXPECT_EQ(raw, before);

  ASSERT_EQ(DialogDetector::Init(aligned, size, 44100, 4410), 0);
  DialogDetector::Release(aligned);
  EXPECT_EQ(DialogDetector::Process(aligned, x.data(), 4410), DialogDetector::kUndecided);
  EXPECT_EQ(DialogDetector::GetDecisionCount(aligned), 0u);
}

// First decision after 2.048 s of input, then one every 512 ms, found sample by sample.
TEST(DialogDetector, DecisionTimingAtEveryRate)
{
  for (int rate : kRates)
  {
    SCOPED_TRACE(rate);
    Detector d(rate, 256);
    ASSERT_EQ(d.init(), 0);
    // 4.2 s of noise holds decisions at 2.048, 2.56, 3.072, 3.584 and 4.096 s, which is 5 in all.
    const auto x = Noise(static_cast<std::size_t>(rate * 4.2), 0.3f, 1);
    std::vector<std::size_t> at; // input length when each decision appeared
    for (std::size_t i = 0; i < x.size(); ++i)
    {
      // Feeding one sample per call pins each decision to the exact sample at which the count
      // grew.
      const int r = DialogDetector::Process(d.state(), &x[i], 1);
      if (d.decisions() > at.size())
      {
        at.push_back(i + 1);
        EXPECT_NE(r, DialogDetector::kUndecided);
      }
      else if (at.empty())
      {
        // Before the first decision every call must be undecided; calls between later decisions
        // are not checked.
        ASSERT_EQ(r, DialogDetector::kUndecided) << "at sample " << i;
      }
    }
    ASSERT_EQ(at.size(), 5u);
    for (std::size_t k = 0; k < at.size(); ++k)
      EXPECT_NEAR(static_cast<double>(at[k]), (2.048 + 0.512 * k) * rate, 2.0) << "decision " << k;
  }
}

TEST(DialogDetector, HundredMillisecondBlocksDecideOnTheTwentyFirstCall)
{
  for (int rate : kRates)
  {
    SCOPED_TRACE(rate);
    // 100 ms blocks: after 20 calls 2.0 s have passed, short of 2.048 s, so the 21st call (2.1 s)
    // is the first that can decide.
    const unsigned block = static_cast<unsigned>(rate / 10);
    Detector d(rate, block);
    ASSERT_EQ(d.init(), 0);
    const std::vector<float> silence(block, 0.0f);
    // Starts at 1 because the loop condition already makes the first call; the cap of 100 stops a
    // detector that never decides.
    int calls = 1;
    while (d.Process(silence) == DialogDetector::kUndecided && calls < 100)
      ++calls;
    EXPECT_EQ(calls, 21);
  }
}

// Below one 16-bit step a resampler block is digital silence; silence is "no dialogue".
TEST(DialogDetector, SilenceAndSubLsbNoiseGiveNoDialogueAndZeroFeatures)
{
  // 0.99/32768 stays just under one 16-bit step.
  for (float amplitude : {0.0f, 0.99f / 32768.0f})
  {
    SCOPED_TRACE(amplitude);
    Detector d(48000, 4800);
    ASSERT_EQ(d.init(), 0);
    const auto x = Noise(4800, amplitude, 3);
    int r = DialogDetector::kUndecided;
    // 60 calls of 100 ms are 6 s, well past the first decision.
    for (int i = 0; i < 60; ++i)
      r = d.Process(x);
    EXPECT_EQ(r, DialogDetector::kNoDialogue);
    EXPECT_EQ(d.features(), std::vector<float>(DialogDetector::kFeatureCount, 0.0f));
  }
}

TEST(DialogDetector, AllZeroFeatureVectorIsNoDialogue)
{
  const float zero[DialogDetector::kFeatureCount] = {};
  EXPECT_NEAR(StumpClassifier::Score(zero), -0.8785f, 1e-4f);
  StumpClassifier c{};
  c.Init();
  // Six calls fill and then cycle the classifier's score history with the same negative score, so
  // every answer stays 0.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(c.Classify(zero), 0);
}

TEST(DialogDetector, ScoreRingSummingToExactlyZeroIsDialogue)
{
  // Every stump on one side, then every stump on the other: scores +s and -s exactly.
  const float high[DialogDetector::kFeatureCount] = {100, 100, 100, 100, 100, 100, 100};
  const float low[DialogDetector::kFeatureCount] = {-100, -100, -100, -100, -100, -100, -100};
  ASSERT_EQ(StumpClassifier::Score(high), -StumpClassifier::Score(low));
  StumpClassifier c{};
  c.Init();
  c.Classify(high);
  c.Classify(low);
  c.Classify(high);
  // With scores +s, -s, +s, -s the sum is exactly 0, and a zero sum counts as dialogue.
  EXPECT_EQ(c.Classify(low), 1) << "sum of the four scores is 0";
  // One more low score tips the sum below zero.
  EXPECT_EQ(c.Classify(low), 0);
}

// One long call must behave exactly like the same audio in maxBlock pieces.
TEST(DialogDetector, CallsLongerThanTheStagingBufferAreSplit)
{
  // 5 s at 48000 Hz is 240000 samples; decisions fall at 2.048 s plus multiples of 0.512 s up to
  // 4.608 s, which is 6 before 5.12 s.
  const auto x = Noise(48000 * 5, 0.2f, 7);
  Detector whole(48000, 480);
  Detector pieces(48000, 480);
  ASSERT_EQ(whole.init(), 0);
  ASSERT_EQ(pieces.init(), 0);
  // One call of 240000 samples, 500 times the maxBlock of 480.
  const int r = whole.Process(x);
  int q = DialogDetector::kUndecided;
  for (std::size_t i = 0; i < x.size(); i += 480)
    q = DialogDetector::Process(pieces.state(), &x[i], 480);
  EXPECT_EQ(r, q);
  EXPECT_EQ(whole.decisions(), pieces.decisions());
  EXPECT_EQ(whole.decisions(), 6u);
  EXPECT_EQ(whole.features(), pieces.features());
}
