/*
 * Stands in for a plug-in host with no window: it creates one instance through a factory, handing
 * itself over as the instance's host callbacks, then drives it by forwarding reset, activation,
 * processing, parameter, state and idle calls. Each Process call hands the current transport to
 * the plug-in, runs the block, then moves the transport on by the block's length. Notices the
 * plug-in sends back are stored under one mutex, so any thread may report them. When the instance
 * was created with setUpAtFirstReset, Reset must come before the first Process.
 */
#include "kit/HeadlessHost.h"

#include "kit/graphics/IGraphics.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "kit/WDL_String.h"

HeadlessHost::HeadlessHost(const Factory& factory, EAPI api, double sampleRate, bool setUpAtFirstReset)
{
  InstanceInfo info;
  info.mAPI = api;
  info.mSampleRate = sampleRate;
  info.mSetUpAtFirstReset = setUpAtFirstReset;
  // The plug-in may report to this object from inside the factory call, before the constructor
  // body ends.
  info.mHostCallbacks = this;
  mPlug = factory(info);
  if (!mPlug)
    throw std::runtime_error("the plug-in could not be created");
  // Stereo where the plug-in allows it: a plug-in with at most one input gets 1 in and 2 out.
  SetChannels(std::min(2, mPlug->MaxNChannels(kInput)), std::min(2, mPlug->MaxNChannels(kOutput)));
}

// The plug-in goes first: it may still report while it is destroyed.
HeadlessHost::~HeadlessHost() { mPlug.reset(); }

void HeadlessHost::SetHost(const char* name, int version) { mPlug->SetHost(name, version); }

void HeadlessHost::SetChannels(int nIn, int nOut)
{
  // Everything is disconnected first, so a smaller second call leaves no channel connected from
  // the first, e.g. SetChannels(2,2) and then SetChannels(1,1).
  mPlug->SetChannelConnections(kInput, 0, mPlug->MaxNChannels(kInput), false);
  mPlug->SetChannelConnections(kOutput, 0, mPlug->MaxNChannels(kOutput), false);
  mPlug->SetChannelConnections(kInput, 0, nIn, true);
  mPlug->SetChannelConnections(kOutput, 0, nOut, true);
}

void HeadlessHost::Reset(double sampleRate, int blockSize)
{
  mPlug->SetSampleRate(sampleRate);
  mPlug->SetBlockSize(blockSize);
  mPlug->OnReset();
}

void HeadlessHost::Activate(bool active) { mPlug->OnActivate(active); }

void HeadlessHost::AdvanceTransport(int nFrames)
{
  // Only a running transport with a known (non-negative) sample position moves, and only for a
  // real block.
  if (!mTimeInfo.mTransportIsRunning || mTimeInfo.mSamplePos < 0.0 || nFrames <= 0)
    return;
  mTimeInfo.mSamplePos += nFrames;
  const double sr = mPlug->GetSampleRate();
  if (mTimeInfo.mTempo > 0.0 && mTimeInfo.mPPQPos >= 0.0 && sr > 0.0)
    mTimeInfo.mPPQPos += nFrames / sr * mTimeInfo.mTempo / 60.0;
}

void HeadlessHost::Process(sample** inputs, sample** outputs, int nFrames)
{
  // The plug-in sees the position at the start of the block; it advances only after the block.
  mPlug->SetTimeInfo(mTimeInfo);
  mPlug->ProcessBuffers(inputs, outputs, nFrames);
  AdvanceTransport(nFrames);
}

void HeadlessHost::Process(float** inputs, float** outputs, int nFrames)
{
  mPlug->SetTimeInfo(mTimeInfo);
  mPlug->ProcessBuffers(inputs, outputs, nFrames);
  AdvanceTransport(nFrames);
}

void HeadlessHost::Process(const std::vector<std::vector<double>>& inputs, std::vector<std::vector<double>>& outputs)
{
  const int nIn = mPlug->NChannelsConnected(kInput);
  const int nOut = mPlug->NChannelsConnected(kOutput);
  // The block length is the longest input channel; with no inputs it is zero frames.
  size_t nFrames = 0;
  for (const auto& ch : inputs)
    nFrames = std::max(nFrames, ch.size());
  // Missing or short input channels read as silence.
  std::vector<std::vector<double>> in(static_cast<size_t>(nIn), std::vector<double>(nFrames, 0.0));
  for (size_t c = 0; c < in.size() && c < inputs.size(); ++c)
    std::copy(inputs[c].begin(), inputs[c].end(), in[c].begin());
  // Outputs get exactly one zeroed vector per connected output, whatever size the caller passed.
  outputs.assign(static_cast<size_t>(nOut), std::vector<double>(nFrames, 0.0));
  // The pointer arrays are taken after outputs is assigned, so they point into its final storage.
  std::vector<sample*> inPtrs, outPtrs;
  for (auto& ch : in)
    inPtrs.push_back(ch.data());
  for (auto& ch : outputs)
    outPtrs.push_back(ch.data());
  Process(inPtrs.data(), outPtrs.data(), static_cast<int>(nFrames));
}

int HeadlessHost::FindParam(const char* name) const
{
  if (!name)
    return -1;
  for (int i = 0; i < NParams(); ++i)
    if (std::strcmp(mPlug->GetParam(i)->GetName(), name) == 0)
      return i;
  return -1;
}

void HeadlessHost::SetParam(int paramIdx, double value)
{
  // An unknown index is ignored; the real value is constrained and normalised before taking the
  // host path.
  if (const IParam* param = mPlug->GetParam(paramIdx))
    SetParamNormalized(paramIdx, param->ToNormalized(value));
}

void HeadlessHost::SetParamNormalized(int paramIdx, double normalizedValue)
{
  // Sample offset 0: the change applies from the start of the next block.
  mPlug->SetParameterFromHost(paramIdx, normalizedValue, 0);
}

double HeadlessHost::GetParam(int paramIdx) const
{
  const IParam* param = mPlug->GetParam(paramIdx);
  return param ? param->Value() : 0.0;
}

double HeadlessHost::GetParamNormalized(int paramIdx) const
{
  const IParam* param = mPlug->GetParam(paramIdx);
  return param ? param->GetNormalized() : 0.0;
}

std::string HeadlessHost::GetParamName(int paramIdx) const
{
  const IParam* param = mPlug->GetParam(paramIdx);
  return param ? param->GetName() : "";
}

std::string HeadlessHost::GetParamDisplay(int paramIdx) const
{
  const IParam* param = mPlug->GetParam(paramIdx);
  if (!param)
    return "";
  WDL_String display;
  param->GetDisplay(display);
  return display.Get();
}

std::string HeadlessHost::GetParamLabel(int paramIdx) const
{
  const IParam* param = mPlug->GetParam(paramIdx);
  return param ? param->GetLabel() : "";
}

bool HeadlessHost::SaveState(IByteChunk& chunk) { return mPlug->SerializeState(chunk); }

// UnserializeState returns a read position; success needs it to be past the start.
bool HeadlessHost::RestoreState(const IByteChunk& chunk) { return mPlug->UnserializeState(chunk, 0) > 0; }

void HeadlessHost::Idle(int ticks)
{
  for (int i = 0; i < ticks; ++i)
  {
    // Each tick runs the plug-in's idle before the editor's.
    mPlug->OnIdleTick();
    // The editor's own tick, as its window gives it: answers to questions complete here.
    if (IGraphics* g = mPlug->GetUI())
      g->OnGUIIdle();
  }
}

std::vector<HostEvent> HeadlessHost::Events() const
{
  std::lock_guard<std::mutex> lock(mEventsMutex);
  // A copy, taken under the lock, so reporting can continue while the caller reads it.
  return mEvents;
}

void HeadlessHost::KeepEvents(bool keep)
{
  std::lock_guard<std::mutex> lock(mEventsMutex);
  mKeepEvents = keep;
  if (!keep)
    std::vector<HostEvent>().swap(mEvents);
}

void HeadlessHost::ClearEvents()
{
  std::lock_guard<std::mutex> lock(mEventsMutex);
  mEvents.clear();
}

int HeadlessHost::ReportedLatency() const
{
  std::lock_guard<std::mutex> lock(mEventsMutex);
  return mReportedLatency;
}

void HeadlessHost::Record(const HostEvent& event)
{
  // A notice that is neither kept nor read back costs no lock: output parameters send them by
  // the million in a long offline run.
  if (event.kind != HostEvent::kLatency && !mKeepEvents.load(std::memory_order_relaxed))
    return;
  std::lock_guard<std::mutex> lock(mEventsMutex);
  // Read again under the lock: it may have changed since the unlocked test.
  if (mKeepEvents)
    mEvents.push_back(event);
  // Latency is tracked whether or not notices are kept.
  if (event.kind == HostEvent::kLatency)
    mReportedLatency = static_cast<int>(event.value);
}

void HeadlessHost::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  Record({HostEvent::kParamChange, paramIdx, normalizedValue});
}

void HeadlessHost::BeginInformHostOfParamChange(int paramIdx) { Record({HostEvent::kBeginGesture, paramIdx, 0.0}); }

void HeadlessHost::EndInformHostOfParamChange(int paramIdx) { Record({HostEvent::kEndGesture, paramIdx, 0.0}); }

void HeadlessHost::InformHostOfPresetChange() { Record({HostEvent::kPresetChange, -1, 0.0}); }

// The latency travels in value as a double and is turned back into an int by Record.
void HeadlessHost::InformHostOfLatencyChange(int latency) { Record({HostEvent::kLatency, -1, static_cast<double>(latency)}); }
