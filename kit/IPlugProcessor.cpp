/*
 * Parses channel I/O strings into bus configurations and runs a plug-in's audio path. The
 * constructor sizes the per-direction connection flags, pointer tables and scratch buffers to the
 * widest configuration. SetChannelConnections marks which leading channels are live, and
 * ProcessBuffers gives ProcessBlock pointers for connected channels only, with null for the rest.
 * The float overload converts through the double scratch buffers in chunks no longer than the
 * scratch size. SetBlockSize grows the scratch so that a block usually fits in one chunk.
 */
#include "kit/IPlugProcessor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace
{
// Scratch never holds fewer frames than this, even when the block size is smaller.
constexpr int kMinScratchFrames = 512;
constexpr int kMaxChannelsPerBus = 1024;

// "2.2" gives {2, 2}; false when any part is not a positive count.
bool ParseBuses(const std::string& text, std::vector<int>& buses)
{
  buses.clear();
  std::stringstream ss(text);
  std::string part;
  while (std::getline(ss, part, '.'))
  {
    // Allowing at most four digits keeps atoi from overflowing, and the range check then caps a
    // bus at kMaxChannelsPerBus; a zero count passes.
    if (part.empty() || part.size() > 4 || part.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const int n = std::atoi(part.c_str());
    if (n < 0 || n > kMaxChannelsPerBus)
      return false;
    buses.push_back(n);
  }
  // getline drops a trailing empty part, so "2." would yield {2}, and the back() check rejects it.
  // An empty text yields no parts and fails on buses.empty() before back() is read.
  return !buses.empty() && text.back() != '.';
}
} // namespace

IPlugProcessor::IPlugProcessor(const Config& config, EAPI)
  : mLatency(config.latency)
{
  int inChans = 0, outChans = 0, inBuses = 0, outBuses = 0;
  ParseChannelIOStr(config.channelIOStr, mIOConfigs, inChans, outChans, inBuses, outBuses);
  // Each direction is sized to the largest total channel count over all configurations.
  for (int dir = 0; dir < 2; ++dir)
  {
    for (const IOConfig& c : mIOConfigs)
      mMaxNChannels[dir] = std::max(mMaxNChannels[dir], c.GetTotalNChannels(static_cast<ERoute>(dir)));
    mConnected[dir].assign(static_cast<size_t>(mMaxNChannels[dir]), 0);
    mScratchPtrs[dir].assign(static_cast<size_t>(mMaxNChannels[dir]), nullptr);
    mHostPtrs[dir].assign(static_cast<size_t>(mMaxNChannels[dir]), nullptr);
  }
  // Scratch is set up here so the float path works before any SetBlockSize.
  AllocateScratch(kMinScratchFrames);
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::ProcessBlock(sample** inputs, sample** outputs, int nFrames)
{
  // Default pass-through: the first min(in, out) connected channels are copied. memmove tolerates
  // overlapping buffers, and identical pointers are skipped.
  const int n = std::min(NChannelsConnected(kInput), NChannelsConnected(kOutput));
  for (int c = 0; c < n; ++c)
    if (inputs[c] != outputs[c])
      std::memmove(outputs[c], inputs[c], sizeof(sample) * static_cast<size_t>(std::max(nFrames, 0)));
}

void IPlugProcessor::OnReset() {}

void IPlugProcessor::OnActivate(bool) {}

void IPlugProcessor::SetLatency(int latency) { mLatency.store(latency, std::memory_order_relaxed); }

// Tokens are whitespace-separated "in-out" pairs, each side a dot-separated bus list, as in "2-2
// 1.1-2". Any bad token discards every configuration and zeroes the totals. The totals are maxima
// over the configurations, not sums.
int IPlugProcessor::ParseChannelIOStr(const char* str, std::vector<IOConfig>& configs, int& totalNInChans,
                                      int& totalNOutChans, int& totalNInBuses, int& totalNOutBuses)
{
  configs.clear();
  totalNInChans = totalNOutChans = totalNInBuses = totalNOutBuses = 0;
  if (!str)
    return 0;
  std::stringstream ss(str);
  std::string token;
  while (ss >> token)
  {
    const size_t dash = token.find('-');
    IOConfig config;
    // Exactly one dash is required, so "2" and "2-2-2" are rejected.
    if (dash == std::string::npos || token.find('-', dash + 1) != std::string::npos ||
        !ParseBuses(token.substr(0, dash), config.mBusChans[kInput]) ||
        !ParseBuses(token.substr(dash + 1), config.mBusChans[kOutput]))
    {
      configs.clear();
      totalNInChans = totalNOutChans = totalNInBuses = totalNOutBuses = 0;
      return 0;
    }
    totalNInChans = std::max(totalNInChans, config.GetTotalNChannels(kInput));
    totalNOutChans = std::max(totalNOutChans, config.GetTotalNChannels(kOutput));
    totalNInBuses = std::max(totalNInBuses, config.NBuses(kInput));
    totalNOutBuses = std::max(totalNOutBuses, config.NBuses(kOutput));
    configs.push_back(std::move(config));
  }
  return static_cast<int>(configs.size());
}

const IOConfig* IPlugProcessor::GetIOConfig(int idx) const
{
  return (idx >= 0 && idx < NIOConfigs()) ? &mIOConfigs[static_cast<size_t>(idx)] : nullptr;
}

int IPlugProcessor::GetIOConfigWithChanCounts(const std::vector<int>& inputBusChans,
                                              const std::vector<int>& outputBusChans) const
{
  for (int i = 0; i < NIOConfigs(); ++i)
    if (mIOConfigs[static_cast<size_t>(i)].mBusChans[kInput] == inputBusChans &&
        mIOConfigs[static_cast<size_t>(i)].mBusChans[kOutput] == outputBusChans)
      return i;
  return -1;
}

// Counts only leading connected channels: flags 1,1,0,1 give 2, so a gap hides every channel after
// it.
int IPlugProcessor::NChannelsConnected(ERoute direction) const
{
  int n = 0;
  for (char c : mConnected[direction])
  {
    if (!c)
      break;
    ++n;
  }
  return n;
}

bool IPlugProcessor::IsChannelConnected(ERoute direction, int chIdx) const
{
  return chIdx >= 0 && chIdx < static_cast<int>(mConnected[direction].size()) &&
         mConnected[direction][static_cast<size_t>(chIdx)];
}

void IPlugProcessor::SetBlockSize(int blockSize)
{
  mBlockSize = blockSize;
  // Scratch only grows: a smaller block size keeps the larger buffers.
  AllocateScratch(std::max(blockSize, kMinScratchFrames));
}

void IPlugProcessor::SetChannelConnections(ERoute direction, int idx, int n, bool connected)
{
  auto& flags = mConnected[direction];
  // The range is clipped to the flag array: idx 3 and n 4 with four flags touch only flag 3, and a
  // negative n touches none.
  const int end = std::min(idx + std::max(n, 0), static_cast<int>(flags.size()));
  for (int i = std::max(idx, 0); i < end; ++i)
    flags[static_cast<size_t>(i)] = connected ? 1 : 0;
}

void IPlugProcessor::AllocateScratch(int nFrames)
{
  // Reallocating moves the buffers, so every channel pointer is rebuilt below and the new memory
  // is zeroed.
  if (nFrames <= mScratchFrames)
    return;
  mScratchFrames = nFrames;
  for (int dir = 0; dir < 2; ++dir)
  {
    // One contiguous buffer per direction, with channel c starting at c times mScratchFrames; with
    // 512 frames, channel 2 starts at 1024.
    mScratch[dir].assign(static_cast<size_t>(mScratchFrames) * static_cast<size_t>(mMaxNChannels[dir]), 0.0);
    for (int c = 0; c < mMaxNChannels[dir]; ++c)
      mScratchPtrs[dir][static_cast<size_t>(c)] = mScratch[dir].data() + static_cast<size_t>(c) * mScratchFrames;
  }
}

void IPlugProcessor::ProcessBuffers(sample** inputs, sample** outputs, int nFrames)
{
  // Empty or negative blocks never reach ProcessBlock.
  if (nFrames <= 0)
    return;
  // ProcessBlock may look at up to MaxNChannels pointers; unconnected ones stay null.
  for (int dir = 0; dir < 2; ++dir)
  {
    sample** host = dir == kInput ? inputs : outputs;
    const int n = NChannelsConnected(static_cast<ERoute>(dir));
    for (int c = 0; c < mMaxNChannels[dir]; ++c)
      mHostPtrs[dir][static_cast<size_t>(c)] = c < n ? host[c] : nullptr;
  }
  ProcessBlock(mHostPtrs[kInput].data(), mHostPtrs[kOutput].data(), nFrames);
}

void IPlugProcessor::ProcessBuffers(float** inputs, float** outputs, int nFrames)
{
  const int nIn = NChannelsConnected(kInput);
  const int nOut = NChannelsConnected(kOutput);
  // A non-positive nFrames skips the loop, so ProcessBlock is not called.
  for (int done = 0; done < nFrames;)
  {
    // With 512 scratch frames, a block of 1200 frames runs as chunks of 512, 512 and 176.
    const int len = std::min(nFrames - done, mScratchFrames);
    for (int c = 0; c < mMaxNChannels[kInput]; ++c)
    {
      sample* dst = mScratchPtrs[kInput][static_cast<size_t>(c)];
      mHostPtrs[kInput][static_cast<size_t>(c)] = c < nIn ? dst : nullptr;
      if (c < nIn)
        for (int s = 0; s < len; ++s)
          dst[s] = inputs[c][done + s];
    }
    for (int c = 0; c < mMaxNChannels[kOutput]; ++c)
    {
      sample* dst = mScratchPtrs[kOutput][static_cast<size_t>(c)];
      mHostPtrs[kOutput][static_cast<size_t>(c)] = c < nOut ? dst : nullptr;
      // Outputs start as the input so that channels the plug-in leaves alone pass through.
      if (c < nOut)
        for (int s = 0; s < len; ++s)
          dst[s] = c < nIn ? inputs[c][done + s] : 0.0f;
    }
    ProcessBlock(mHostPtrs[kInput].data(), mHostPtrs[kOutput].data(), len);
    // Only connected outputs are written back, converted to float; the host's other output
    // channels are not touched.
    for (int c = 0; c < nOut; ++c)
    {
      const sample* src = mScratchPtrs[kOutput][static_cast<size_t>(c)];
      for (int s = 0; s < len; ++s)
        outputs[c][done + s] = static_cast<float>(src[s]);
    }
    done += len;
  }
}
