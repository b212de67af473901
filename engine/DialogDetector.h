#pragma once

// Speech detector over one caller-owned state block.
//   size = GetStateSize(rate, maxBlock); allocate size bytes (malloc alignment);
//   Init(block, size, rate, maxBlock); Process(block, samples, count) ...; Release(block); free.
// Works at 32000, 44100 and 48000 Hz. Process never allocates, locks or calls the system.

#include <cstddef>
#include <cstdint>

namespace DialogDetector
{
constexpr int kUndecided = -1;
constexpr int kNoDialogue = 0;
constexpr int kDialogue = 1;
constexpr int kFeatureCount = 7;
// Largest block one Process call may be sized for; keeps every index inside 32 bits.
constexpr unsigned kMaxBlockLimit = 1u << 22;

// Bytes of state for the rate and block size; 0 when either is unsupported.
std::size_t GetStateSize(int sampleRate, unsigned maxBlock);

// 0 on success; negative for an unsupported rate, a block size of 0 or above kMaxBlockLimit,
// a null or misaligned block, or a block smaller than GetStateSize.
int Init(void* state, std::size_t size, int sampleRate, unsigned maxBlock);

// Feeds count full-scale samples (1.0 = 0 dBFS). Longer inputs than maxBlock are taken in
// maxBlock pieces. Returns the latest decision: -1 until the first one (2.048 s of input),
// then 1 = dialogue, 0 = no dialogue, renewed every 512 ms of input.
// A block that was never initialised (or was released) returns -1 and is not touched.
int Process(void* state, const float* samples, unsigned count);

// A byte copy of an initialised block, copied back into that same block, returns it to the copied
// state (the block refers to itself by address, so a copy placed elsewhere is not a valid state).

// Marks the block as no longer initialised; the caller frees the memory.
void Release(void* state);

// Inspection, for tests and tools.
std::uint64_t GetDecisionCount(const void* state);
// Copies the feature vector of the latest decision; false for an invalid block.
bool GetFeatures(const void* state, float* out);
} // namespace DialogDetector
