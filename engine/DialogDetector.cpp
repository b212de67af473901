/*
 * Carves one caller-supplied block into a header, the feature objects, the resampler and their
 * buffers, and runs speech detection in it. Process scales input to 16-bit units and passes it
 * through a staging buffer into a ring. Drain cuts the ring into resampler blocks and feeds each
 * resampled block to every feature; every eighth block, Decide reads seven features into the
 * classifier. The header stores its own address and a magic value, so only a block that Init
 * completed is accepted. Init must run before Process, and Release invalidates the block.
 */
#include "engine/DialogDetector.h"

#include "engine/DialogFeatures.h"
#include "engine/RationalResampler.h"
#include "engine/SampleRing.h"
#include "engine/StumpClassifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr std::uint32_t kMagic = 0x44494147; // "DIAG"
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr float kInputScale = 32768.0f;
// Counting up from -24 puts the first decision after 24 + 8 = 32 blocks; later decisions come
// every 8 blocks.
constexpr int kPrimingBlocks = -24;   // the first decision needs 32 resampler blocks (2.048 s)
constexpr int kBlocksPerDecision = 8; // 8 x 1024 samples at 16 kHz = 512 ms

struct Header
{
  std::uint32_t magic;
  const void* self; // a copied block is not a valid state
  SlopeFeature* slope;
  StumpClassifier* classifier;
  EnergyRhythmFeature* energyRhythm;
  LowEnergyFeature* lowEnergy;
  VarianceRhythmFeature* varianceRhythm;
  SpectralFluxFeature* flux;
  ZeroCrossingFeature* zeroCrossing[2]; // [0] median ratio, [1] skewness
  RationalResampler* resampler;
  float* staging;
  float* resamplerIn;
  float* resamplerOut;
  SampleRing ring;
  unsigned maxBlock;
  float x[DialogDetector::kFeatureCount];
  int blockCounter;
  int decision;
  std::uint64_t decisions;
};

struct Layout
{
  // Byte offsets from the block start, each a multiple of kAlign; total is the whole block size.
  std::size_t slope, classifier, energyRhythm, lowEnergy, varianceRhythm, flux, zeroCrossing0, zeroCrossing1;
  std::size_t resampler, history, staging, resamplerIn, resamplerOut, ring, total;
  unsigned historyLength, blockInput, ringCapacity;
};

std::size_t RoundUp(std::size_t n)
{
  // Rounds up to a multiple of kAlign; with kAlign 16, 40 becomes 48.
  return (n + kAlign - 1) / kAlign * kAlign;
}

bool MakeLayout(int sampleRate, unsigned maxBlock, Layout& l)
{
  const RationalResampler::Design* d = RationalResampler::FindDesign(sampleRate);
  if (d == nullptr || maxBlock == 0 || maxBlock > DialogDetector::kMaxBlockLimit)
    return false;
  l.historyLength = RationalResampler::HistoryLength(*d);
  l.blockInput = RationalResampler::BlockInput(*d);
  // The ring must accept a piece of up to maxBlock while still holding an unfinished resampler
  // block, so it is twice the larger of the two.
  l.ringCapacity = 2 * std::max(l.blockInput, maxBlock);

  // Header first, then each part at the next aligned offset. Init places objects at these same
  // offsets, so GetStateSize and Init must get the same rate and maxBlock.
  std::size_t at = RoundUp(sizeof(Header));
  auto take = [&at](std::size_t bytes)
  {
    const std::size_t start = at;
    at += RoundUp(bytes);
    return start;
  };
  l.slope = take(sizeof(SlopeFeature));
  l.classifier = take(sizeof(StumpClassifier));
  l.energyRhythm = take(sizeof(EnergyRhythmFeature));
  l.lowEnergy = take(sizeof(LowEnergyFeature));
  l.varianceRhythm = take(sizeof(VarianceRhythmFeature));
  l.flux = take(sizeof(SpectralFluxFeature));
  l.zeroCrossing0 = take(sizeof(ZeroCrossingFeature));
  l.zeroCrossing1 = take(sizeof(ZeroCrossingFeature));
  l.resampler = take(sizeof(RationalResampler));
  l.history = take(sizeof(float) * l.historyLength);
  l.staging = take(sizeof(float) * maxBlock);
  l.resamplerIn = take(sizeof(float) * l.blockInput);
  l.resamplerOut = take(sizeof(float) * RationalResampler::kOutputBlock);
  l.ring = take(sizeof(float) * l.ringCapacity);
  l.total = at;
  return true;
}

Header* Valid(void* state)
{
  auto* h = static_cast<Header*>(state);
  // The self check rejects a byte copy placed at another address; the zeroed magic rejects a
  // released or half-initialised block.
  return (h != nullptr && h->magic == kMagic && h->self == state) ? h : nullptr;
}

const Header* Valid(const void* state)
{
  return Valid(const_cast<void*>(state));
}

void FeedFeatures(Header& h, const float* y)
{
  // Each resampled block is 1024 samples: slope takes two 512-sample frames, flux takes the whole
  // block, and the other features take four 256-sample frames each.
  SlopeFeatureFrame(h.slope, y);
  SlopeFeatureFrame(h.slope, y + 512);
  for (int q = 0; q < 4; ++q)
    EnergyRhythmFeatureFrame(h.energyRhythm, y + 256 * q);
  for (int q = 0; q < 4; ++q)
    LowEnergyFeatureFrame(h.lowEnergy, y + 256 * q);
  for (int q = 0; q < 4; ++q)
    VarianceRhythmFeatureFrame(h.varianceRhythm, y + 256 * q);
  SpectralFluxFeatureFrame(h.flux, y);
  for (ZeroCrossingFeature* z : h.zeroCrossing)
    for (int q = 0; q < 4; ++q)
      ZeroCrossingFeatureFrame(z, y + 256 * q);
}

void Decide(Header& h)
{
  // The order of x is the classifier's input order. EnergyRhythm and VarianceRhythm Peak also
  // advance their own histories, so each must be read exactly once per decision.
  h.x[0] = SpectralFluxFeatureLogMean(h.flux);
  h.x[1] = SlopeFeatureSkew(h.slope);
  h.x[2] = LowEnergyFeatureCount(h.lowEnergy);
  h.x[3] = ZeroCrossingSkewness(h.zeroCrossing[1]);
  h.x[4] = ZeroCrossingMedianRatio(h.zeroCrossing[0]);
  h.x[5] = VarianceRhythmFeaturePeak(h.varianceRhythm);
  h.x[6] = EnergyRhythmFeaturePeak(h.energyRhythm);
  h.decision = h.classifier->Classify(h.x);
  ++h.decisions;
}

// Runs every complete resampler block the ring holds.
void Drain(Header& h)
{
  RationalResampler& rs = *h.resampler;
  // The needed count is read anew for each block. Samples short of a full block stay in the ring
  // for the next Process call.
  for (unsigned n = rs.GetInputCount(); h.ring.Fill() >= n; n = rs.GetInputCount())
  {
    h.ring.Read(h.resamplerIn, n);

    // Below one 16-bit step the block counts as digital silence.
    float peak = 0.0f;
    for (unsigned i = 0; i < n; ++i)
      peak = std::max(peak, std::fabs(h.resamplerIn[i]));
    if (peak < 1.0f)
      std::fill(h.resamplerIn, h.resamplerIn + n, 0.0f);

    rs.Process(n, h.resamplerIn, h.resamplerOut);
    FeedFeatures(h, h.resamplerOut);

    if (++h.blockCounter == kBlocksPerDecision)
    {
      Decide(h);
      h.blockCounter = 0;
    }
  }
}
} // namespace

namespace DialogDetector
{
std::size_t GetStateSize(int sampleRate, unsigned maxBlock)
{
  Layout l{};
  return MakeLayout(sampleRate, maxBlock, l) ? l.total : 0;
}

int Init(void* state, std::size_t size, int sampleRate, unsigned maxBlock)
{
  Layout l{};
  if (!MakeLayout(sampleRate, maxBlock, l))
    return -1;
  if (state == nullptr || reinterpret_cast<std::uintptr_t>(state) % kAlign != 0 || size < l.total)
    return -2;

  auto* base = static_cast<unsigned char*>(state);
  // Zeroing first leaves magic at 0, so if resampler Init fails below, the block still fails
  // Valid.
  std::memset(base, 0, l.total);
  auto* h = new (base) Header{};
  h->slope = new (base + l.slope) SlopeFeature;
  h->classifier = new (base + l.classifier) StumpClassifier;
  h->energyRhythm = new (base + l.energyRhythm) EnergyRhythmFeature;
  h->lowEnergy = new (base + l.lowEnergy) LowEnergyFeature;
  h->varianceRhythm = new (base + l.varianceRhythm) VarianceRhythmFeature;
  h->flux = new (base + l.flux) SpectralFluxFeature;
  h->zeroCrossing[0] = new (base + l.zeroCrossing0) ZeroCrossingFeature;
  h->zeroCrossing[1] = new (base + l.zeroCrossing1) ZeroCrossingFeature;
  h->resampler = new (base + l.resampler) RationalResampler;
  h->staging = reinterpret_cast<float*>(base + l.staging);
  h->resamplerIn = reinterpret_cast<float*>(base + l.resamplerIn);
  h->resamplerOut = reinterpret_cast<float*>(base + l.resamplerOut);
  h->ring.Init(reinterpret_cast<float*>(base + l.ring), l.ringCapacity);

  SlopeFeatureInit(h->slope);
  h->classifier->Init();
  EnergyRhythmFeatureInit(h->energyRhythm);
  LowEnergyFeatureInit(h->lowEnergy);
  VarianceRhythmFeatureInit(h->varianceRhythm);
  SpectralFluxFeatureInit(h->flux);
  ZeroCrossingFeatureInit(h->zeroCrossing[0]);
  ZeroCrossingFeatureInit(h->zeroCrossing[1]);
  if (!h->resampler->Init(sampleRate, reinterpret_cast<float*>(base + l.history)))
    return -1;
  // Build the shared constant tables here rather than on the first Process call.
  HammingWindow512();
  HammingWindow1024();

  // The fields that make the block valid are written last, after every part has been initialised.
  h->maxBlock = maxBlock;
  h->blockCounter = kPrimingBlocks;
  h->decision = kUndecided;
  h->decisions = 0;
  h->self = state;
  h->magic = kMagic;
  return 0;
}

int Process(void* state, const float* samples, unsigned count)
{
  Header* h = Valid(state);
  if (h == nullptr)
    return kUndecided;
  // A null pointer only reports the decision; count 0 does the same by skipping the loop.
  if (samples == nullptr)
    return h->decision;

  // Taken in pieces of at most maxBlock so the staging buffer and the ring never overrun.
  while (count > 0)
  {
    // For example, count 5000 with maxBlock 2048 is taken as 2048, 2048 and 904.
    const unsigned n = std::min(count, h->maxBlock);
    for (unsigned i = 0; i < n; ++i)
      h->staging[i] = samples[i] * kInputScale;
    h->ring.Write(h->staging, n);
    Drain(*h);
    samples += n;
    count -= n;
  }
  return h->decision;
}

void Release(void* state)
{
  if (Header* h = Valid(state))
  {
    // Clearing both makes every later call treat the block as uninitialised; the memory itself is
    // left for the caller.
    h->magic = 0;
    h->self = nullptr;
  }
}

std::uint64_t GetDecisionCount(const void* state)
{
  const Header* h = Valid(state);
  return h != nullptr ? h->decisions : 0;
}

bool GetFeatures(const void* state, float* out)
{
  const Header* h = Valid(state);
  if (h == nullptr || out == nullptr)
    return false;
  // out must hold kFeatureCount floats. Before the first decision, x is all zeros from Init.
  std::copy(h->x, h->x + kFeatureCount, out);
  return true;
}
} // namespace DialogDetector
