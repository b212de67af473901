/*
 * Serves a VST3 host from a single reference-counted object that is component, audio processor and
 * edit controller over one kit instance. Create makes the instance and sizes the channel pointer
 * arrays and parameter queues; initialize, counted so it may be called for both roles, builds
 * buses, identifies the host and starts an idle timer; process applies incoming changes, gathers
 * the host's channel pointers and runs the plug-in. Plug-in notices are routed by thread: queued
 * for the next block from the background tick, added to the block's output changes on the process
 * thread, sent to the component handler otherwise.
 */
#include "kit/IPlugVST3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kit/IByteChunk.h"
#include "kit/IPlugVST3View.h"
#include "kit/WDL_String.h"

namespace
{
// Byte chunks count in int.
constexpr vst3::int32 kMaxStateBytes = 0x7FFFFFF0;

// UTF-8 to UTF-16 into a host buffer of 128 units, always terminated. Bad bytes become U+FFFD.
void ToString128(const char* src, vst3::String128 dst)
{
  // n counts UTF-16 units written and stays below 127, so dst[127] remains for the terminator.
  size_t n = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(src ? src : "");
  while (*s && n < 127)
  {
    // A lead byte matching no pattern, such as a stray continuation byte or 0xF8 and above, keeps
    // U+FFFD and consumes one byte.
    char32_t cp = 0xFFFD;
    int extra = 0;
    if (*s < 0x80)
      cp = *s;
    else if ((*s & 0xE0) == 0xC0)
      cp = *s & 0x1F, extra = 1;
    else if ((*s & 0xF0) == 0xE0)
      cp = *s & 0x0F, extra = 2;
    else if ((*s & 0xF8) == 0xF0)
      cp = *s & 0x07, extra = 3;
    ++s;
    for (int i = 0; i < extra; ++i, ++s)
    {
      // A mismatched byte, the terminator included, is not consumed: it is read again as the next
      // lead, so a cut sequence never reads past the end.
      if ((*s & 0xC0) != 0x80)
      {
        cp = 0xFFFD;
        break;
      }
      // Worked: "é" as C3 A9 gives lead 0x03 with one extra byte, then (0x03 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (*s & 0x3F);
    }
    if (cp >= 0x10000)
    {
      // A pair that would not fit ends the text there, so no lone high surrogate is written.
      if (n + 2 > 127)
        break;
      // Worked: U+1F600 less 0x10000 is 0xF600, giving units 0xD83D then 0xDE00.
      cp -= 0x10000;
      dst[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      dst[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    else
      dst[n++] = static_cast<char16_t>(cp);
  }
  dst[n] = 0;
}

// The host's UTF-16 text with each unit narrowed to one byte (host names and typed values are ASCII).
std::string Narrow(const vst3::TChar* src, size_t maxUnits)
{
  // Stops at the first zero unit or after maxUnits; a null source gives an empty string.
  std::string out;
  for (size_t i = 0; src && i < maxUnits && src[i]; ++i)
    out.push_back(static_cast<char>(src[i]));
  return out;
}

std::u16string BusName(const char* kind, int busIdx, int firstChan, int nChans)
{
  char name[64];
  // Example: kind "Input", busIdx 0, firstChan 1, nChans 2 gives "Input 1 (1-2)"; the ASCII bytes
  // widen one-to-one to UTF-16.
  std::snprintf(name, sizeof(name), "%s %d (%d-%d)", kind, busIdx + 1, firstChan, firstChan + nChans - 1);
  return std::u16string(name, name + std::char_traits<char>::length(name));
}

template <typename Interface>
bool Offer(Interface* self, const vst3::TUID iid, void** obj)
{
  // obj is written only on a match; the caller adds the reference.
  if (!Interface::iid.Matches(iid))
    return false;
  *obj = self;
  return true;
}
} // namespace

IPlugVST3* IPlugVST3::Create(PlugFactory factory, KeepsBusLayoutFn keepsBusLayout)
{
  // On a factory failure the object is given up through release, the same path the host uses,
  // rather than deleted directly.
  IPlugVST3* object = new (std::nothrow) IPlugVST3(keepsBusLayout);
  if (object && !object->MakeInstance(factory))
  {
    object->release();
    return nullptr;
  }
  return object;
}

vst3::SpeakerArrangement IPlugVST3::ArrangementForChannels(int nChans)
{
  // Each listed channel count maps to one fixed arrangement; counts without an entry (0, 11 to 15,
  // above 16) give 0.
  switch (nChans)
  {
    case 1: return 0x80000;
    case 2: return 0x3;
    case 3: return 0x103;
    case 4: return 0x33;
    case 5: return 0x37;
    case 6: return 0x3F;
    case 7: return 0x63B;
    case 8: return 0x63F;
    case 9: return 0x73F;
    case 10: return 0x2D03F;
    case 16: return 0x3FFC000F00000;
    default: return 0;
  }
}

IPlugVST3::IPlugVST3(KeepsBusLayoutFn keepsBusLayout)
  : mKeepsBusLayout(keepsBusLayout)
{
}

IPlugVST3::~IPlugVST3()
{
  // The timer is unregistered before the plug-in goes, since onTimer calls into mPlug.
  StopIdleTimer();
  mPlug.reset();
  if (mComponentHandler)
    mComponentHandler->release();
}

bool IPlugVST3::MakeInstance(PlugFactory factory)
{
  InstanceInfo info;
  info.mAPI = kAPIVST3;
  info.mHostCallbacks = this;
  mPlug = TryMakePlug(factory, info);
  if (!mPlug)
    return false;
  // The pointer arrays are sized once to the widest configuration, so process fills them without
  // allocating.
  for (int dir = 0; dir < 2; ++dir)
    mChannelPtrs[dir].assign(static_cast<size_t>(mPlug->MaxNChannels(static_cast<ERoute>(dir))), nullptr);
  const size_t nParams = static_cast<size_t>(std::max(0, mPlug->NParams()));
  // One value and one flag per parameter, atomic because the background tick writes them and
  // process reads them.
  mQueuedValues = std::make_unique<std::atomic<double>[]>(nParams);
  mQueued = std::make_unique<std::atomic<bool>[]>(nParams);
  return true;
}

// ---- FUnknown ----------------------------------------------------------------------------------

vst3::tresult IPlugVST3::queryInterface(const vst3::TUID iid, void** obj)
{
  if (!obj)
    return vst3::kInvalidArgument;
  *obj = nullptr;
  // Both base interfaces resolve to the IComponent view of this object, so either route returns
  // the same pointer.
  if (vst3::FUnknown::iid.Matches(iid) || vst3::IPluginBase::iid.Matches(iid))
    *obj = static_cast<vst3::IComponent*>(this);
  else if (!Offer<vst3::IComponent>(this, iid, obj) && !Offer<vst3::IAudioProcessor>(this, iid, obj) &&
           !Offer<vst3::IEditController>(this, iid, obj))
    return vst3::kNoInterface;
  // Every successful query adds a reference the caller must release.
  addRef();
  return vst3::kResultOk;
}

vst3::uint32 IPlugVST3::addRef() { return ++mRefCount; }

vst3::uint32 IPlugVST3::release()
{
  const vst3::uint32 left = --mRefCount;
  // The last release deletes the object; no member may be touched after that.
  if (left == 0)
    delete this;
  return left;
}

// ---- set-up ------------------------------------------------------------------------------------

vst3::tresult IPlugVST3::initialize(vst3::FUnknown* context)
{
  // Component and controller share this object, so the host may initialize it twice; only the
  // first call does the work, and terminate undoes it on the matching last call.
  if (mInitCount++ > 0)
    return vst3::kResultOk;
  Initialize();
  IdentifyHost(context);
  StartIdleTimer(context);
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3::terminate()
{
  if (mInitCount > 0 && --mInitCount == 0)
  {
    // The timer and the component handler go at the last terminate; the plug-in stays until the
    // object is destroyed.
    StopIdleTimer();
    if (mComponentHandler)
      mComponentHandler->release();
    mComponentHandler = nullptr;
  }
  return vst3::kResultOk;
}

void IPlugVST3::StartIdleTimer(vst3::FUnknown* source)
{
  // At most one run loop is held; later sources are ignored once one is registered.
  if (mRunLoop || !source)
    return;
  void* loop = nullptr;
  // A source that offers no run loop leaves no timer running from it.
  if (source->queryInterface(vst3::linux_runloop::IRunLoop::iid.Tuid(), &loop) != vst3::kResultOk || !loop)
    return;
  mRunLoop = static_cast<vst3::linux_runloop::IRunLoop*>(loop);
  // A refused registration gives the run loop reference back and leaves mRunLoop null, so a later
  // source can try again.
  if (mRunLoop->registerTimer(&mIdleTimer, kIdleTimerMs) != vst3::kResultOk)
  {
    mRunLoop->release();
    mRunLoop = nullptr;
  }
}

void IPlugVST3::StopIdleTimer()
{
  if (!mRunLoop)
    return;
  // Unregistered before release, so the run loop keeps no pointer to mIdleTimer.
  mRunLoop->unregisterTimer(&mIdleTimer);
  mRunLoop->release();
  mRunLoop = nullptr;
}

vst3::tresult IPlugVST3::IdleTimer::queryInterface(const vst3::TUID iid, void** obj)
{
  if (!obj)
    return vst3::kInvalidArgument;
  // The timer lives inside the binding and counts no references; a successful query hands out the
  // pointer without adding one.
  if (vst3::FUnknown::iid.Matches(iid) || vst3::linux_runloop::ITimerHandler::iid.Matches(iid))
  {
    *obj = this;
    return vst3::kResultOk;
  }
  *obj = nullptr;
  return vst3::kNoInterface;
}

// Each tick of the host's run loop ticks the plug-in.
void IPlugVST3::IdleTimer::onTimer() { mOwner.mPlug->OnIdleTick(); }

void IPlugVST3::IdentifyHost(vst3::FUnknown* context)
{
  if (mPlug->GetHost() != -1)  // -1: not identified yet
    return;
  std::string name;
  void* app = nullptr;
  if (context && context->queryInterface(vst3::IHostApplication::iid.Tuid(), &app) == vst3::kResultOk && app)
  {
    auto* host = static_cast<vst3::IHostApplication*>(app);
    vst3::String128 buffer{};
    if (host->getName(buffer) == vst3::kResultOk)
    {
      // The last unit is forced to 0 in case the host filled all 128.
      buffer[127] = 0;
      name = Narrow(buffer, 127);
    }
    // The reference taken by queryInterface is released once the name is copied.
    host->release();
  }
  // A host without the application interface or a name is recorded with an empty name; the version
  // is 0 on this path.
  mPlug->SetHost(name.c_str(), 0);
}

void IPlugVST3::Initialize()
{
  // The configuration with the most buses per direction; the later one wins a tie.
  for (int dir = 0; dir < 2; ++dir)
  {
    const auto route = static_cast<ERoute>(dir);
    const IOConfig* pick = nullptr;
    for (int i = 0; i < mPlug->NIOConfigs(); ++i)
      if (!pick || mPlug->GetIOConfig(i)->NBuses(route) >= pick->NBuses(route))
        pick = mPlug->GetIOConfig(i);
    // Each bus of the chosen configuration gets the fixed arrangement for its channel count.
    std::vector<vst3::SpeakerArrangement> arrangements;
    std::vector<int> chans;
    if (pick)
      for (int n : pick->mBusChans[dir])
      {
        arrangements.push_back(ArrangementForChannels(n));
        chans.push_back(n);
      }
    AddBuses(route, arrangements, chans);
  }
}

void IPlugVST3::AddBuses(ERoute dir, const std::vector<vst3::SpeakerArrangement>& arrangements,
                         const std::vector<int>& chans)
{
  mBuses[dir].clear();
  // Channels are numbered from 1 across buses, so two buses of 2 channels are named (1-2) and
  // (3-4); chans needs an entry for each arrangement.
  int first = 1;
  for (size_t j = 0; j < arrangements.size(); ++j)
  {
    mBuses[dir].push_back(
      {BusName(dir == kInput ? "Input" : "Output", static_cast<int>(j), first, chans[j]), arrangements[j], j == 0});
    first += chans[j];
  }
}

bool IPlugVST3::SetBusArrangements(const vst3::SpeakerArrangement* inputs, int numIns,
                                   const vst3::SpeakerArrangement* outputs, int numOuts)
{
  for (int dir = 0; dir < 2; ++dir)
    mPlug->SetChannelConnections(static_cast<ERoute>(dir), 0, mPlug->MaxNChannels(static_cast<ERoute>(dir)), false);
  // At most 64 buses each way, and a count above zero needs a buffer.
  if (numIns < 0 || numOuts < 0 || numIns > 64 || numOuts > 64 || (numIns > 0 && !inputs) ||
      (numOuts > 0 && !outputs))
    return false;
  const std::vector<vst3::SpeakerArrangement> in(inputs, inputs + numIns), out(outputs, outputs + numOuts);
  std::vector<int> inChans, outChans;
  for (auto a : in)
    inChans.push_back(vst3::SpeakerCount(a));
  for (auto a : out)
    outChans.push_back(vst3::SpeakerCount(a));
  if (mPlug->GetIOConfigWithChanCounts(inChans, outChans) < 0)
    return false;
  // When the optional keepsBusLayout callback answers true for this host, the arrangement is
  // accepted but the advertised buses stay as they were.
  if (!(mKeepsBusLayout && mKeepsBusLayout(mPlug->GetHost())))
  {
    AddBuses(kInput, in, inChans);
    AddBuses(kOutput, out, outChans);
  }
  return true;
}

// ---- component ---------------------------------------------------------------------------------

vst3::tresult IPlugVST3::getControllerClassId(vst3::TUID) { return vst3::kNotImplemented; }

vst3::tresult IPlugVST3::setIoMode(vst3::IoMode) { return vst3::kResultOk; }

vst3::int32 IPlugVST3::getBusCount(vst3::MediaType type, vst3::BusDirection dir)
{
  // Only audio buses exist; any other media type or direction counts 0, which also keeps the
  // mBuses index below in range.
  if (type != vst3::kAudio || (dir != vst3::kInput && dir != vst3::kOutput))
    return 0;
  return static_cast<vst3::int32>(mBuses[dir].size());
}

vst3::tresult IPlugVST3::getBusInfo(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index, vst3::BusInfo& bus)
{
  if (index < 0 || index >= getBusCount(type, dir))
    return vst3::kInvalidArgument;
  const Bus& b = mBuses[dir][static_cast<size_t>(index)];
  bus.mediaType = vst3::kAudio;
  bus.direction = dir;
  bus.channelCount = vst3::SpeakerCount(b.arrangement);
  // Names longer than 127 units are cut to leave room for the terminator.
  const size_t n = std::min<size_t>(b.name.size(), 127);
  std::copy_n(b.name.begin(), n, bus.name);
  bus.name[n] = 0;
  // Bus 0 is the main bus and the only one flagged default active; the rest are auxiliary.
  bus.busType = index == 0 ? vst3::kMain : vst3::kAux;
  bus.flags = index == 0 ? static_cast<vst3::uint32>(vst3::BusInfo::kDefaultActive) : 0u;
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3::getRoutingInfo(vst3::RoutingInfo&, vst3::RoutingInfo&) { return vst3::kNotImplemented; }

vst3::tresult IPlugVST3::activateBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index, vst3::TBool state)
{
  if (index < 0 || index >= getBusCount(type, dir))
    return vst3::kInvalidArgument;
  // Only the stored flag changes.
  mBuses[dir][static_cast<size_t>(index)].active = state != 0;
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3::setActive(vst3::TBool state)
{
  // Activation resets the plug-in before OnActivate(true), so it sees the rate and block size from
  // setupProcessing.
  if (state)
    mPlug->OnReset();
  mPlug->OnActivate(state != 0);
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3::ReadState(vst3::IBStream* stream)
{
  if (!stream)
    return vst3::kInvalidArgument;
  // A stream longer than any state the plug-in takes is refused as soon as it passes that size,
  // before it all sits in memory.
  const size_t limit = std::min<size_t>(mPlug->MaxStateBytes(), kMaxStateBytes);
  IByteChunk chunk;
  // The stream is read 64 KiB at a time until it fails or yields nothing.
  std::vector<char> buffer(65536);
  for (;;)
  {
    vst3::int32 got = 0;
    if (stream->read(buffer.data(), static_cast<vst3::int32>(buffer.size()), &got) != vst3::kResultOk || got <= 0)
      break;
    const size_t take = std::min(static_cast<size_t>(got), buffer.size());
    // Worked: with a limit of 100000, a first read of 65536 fits, and a second 65536 exceeds the
    // 34464 left, so the whole state is refused.
    if (take > limit - static_cast<size_t>(chunk.Size()))
      return vst3::kResultFalse;
    chunk.PutBytes(buffer.data(), static_cast<int>(take));
  }
  // An empty stream is refused, as is a state the plug-in does not take.
  return chunk.Size() > 0 && mPlug->UnserializeState(chunk, 0) > 0 ? vst3::kResultOk : vst3::kResultFalse;
}

vst3::tresult IPlugVST3::SetComponentState(vst3::IBStream* state) { return ReadState(state); }

vst3::tresult IPlugVST3::GetComponentState(vst3::IBStream* state)
{
  if (!state)
    return vst3::kInvalidArgument;
  IByteChunk chunk;
  if (!mPlug->SerializeState(chunk))
    return vst3::kResultFalse;
  // A stream may take only part of a write, so writing repeats until the chunk is out; a write of
  // 0 bytes fails rather than looping forever.
  for (vst3::int32 done = 0; done < chunk.Size();)
  {
    vst3::int32 wrote = 0;
    if (state->write(chunk.GetData() + done, chunk.Size() - done, &wrote) != vst3::kResultOk || wrote <= 0)
      return vst3::kResultFalse;
    done += wrote;
  }
  return vst3::kResultOk;
}

// ---- audio processor ---------------------------------------------------------------------------

vst3::tresult IPlugVST3::setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                            vst3::SpeakerArrangement* outputs, vst3::int32 numOuts)
{
  return SetBusArrangements(inputs, numIns, outputs, numOuts) ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult IPlugVST3::getBusArrangement(vst3::BusDirection dir, vst3::int32 index, vst3::SpeakerArrangement& arr)
{
  if (index < 0 || index >= getBusCount(vst3::kAudio, dir))
    return vst3::kInvalidArgument;
  arr = mBuses[dir][static_cast<size_t>(index)].arrangement;
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3::canProcessSampleSize(vst3::int32 symbolicSampleSize)
{
  // Both 32-bit and 64-bit samples are processed.
  return symbolicSampleSize == vst3::kSample32 || symbolicSampleSize == vst3::kSample64 ? vst3::kResultTrue
                                                                                          : vst3::kResultFalse;
}

// A negative latency is reported as 0.
vst3::uint32 IPlugVST3::getLatencySamples() { return static_cast<vst3::uint32>(std::max(0, mPlug->GetLatency())); }

vst3::tresult IPlugVST3::setupProcessing(vst3::ProcessSetup& setup)
{
  // A refused setup leaves the previous sample size, rate and block size in place.
  if (canProcessSampleSize(setup.symbolicSampleSize) != vst3::kResultTrue ||
      !mPlug->IsSampleRateSupported(setup.sampleRate) || setup.maxSamplesPerBlock < 0)
    return vst3::kResultFalse;
  mSampleSize = setup.symbolicSampleSize;
  mPlug->SetSampleRate(setup.sampleRate);
  mPlug->SetBlockSize(setup.maxSamplesPerBlock);
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3::setProcessing(vst3::TBool) { return vst3::kResultOk; }

vst3::uint32 IPlugVST3::getTailSamples() { return 0; }

void IPlugVST3::ApplyParameterChanges(vst3::IParameterChanges* changes)
{
  if (!changes)
    return;
  const vst3::int32 n = changes->getParameterCount();
  for (vst3::int32 i = 0; i < n; ++i)
  {
    vst3::IParamValueQueue* queue = changes->getParameterData(i);
    if (!queue)
      continue;
    const vst3::int32 points = queue->getPointCount();
    vst3::int32 offset = 0;
    vst3::ParamValue value = 0.0;
    // Parameter ids are the parameter indices, as getParameterInfo assigns them.
    const int idx = static_cast<int>(queue->getParameterId());
    // A queue is skipped when empty, when its id is not a parameter, or when its last point cannot
    // be read or is not finite.
    if (points <= 0 || !mPlug->GetParam(idx) || queue->getPoint(points - 1, offset, value) != vst3::kResultOk ||
        !std::isfinite(value))
      continue;
    // The block is processed as one: the last point of each queue holds for all of it.
    mPlug->SetParameterFromHost(idx, std::clamp(value, 0.0, 1.0), offset);
  }
}

void IPlugVST3::SendQueuedChanges(vst3::IParameterChanges* changes)
{
  // The summary flag skips the scan when nothing was queued; acquire pairs with the release stores
  // in InformHostOfParamChange.
  if (!mAnyQueued.exchange(false, std::memory_order_acquire))
    return;
  for (int i = 0; i < mPlug->NParams(); ++i)
  {
    // Each flag is cleared as it is read, so a value queued after this point waits for the next
    // block rather than being lost.
    if (!mQueued[static_cast<size_t>(i)].exchange(false, std::memory_order_acquire))
      continue;
    vst3::int32 queueIdx = 0, pointIdx = 0;
    if (!changes)
      continue;  // the host takes none with this block; it still reads the value from the controller
    // Queued changes go out at sample offset 0 of this block.
    if (vst3::IParamValueQueue* queue = changes->addParameterData(static_cast<vst3::ParamID>(i), queueIdx))
      queue->addPoint(0, mQueuedValues[static_cast<size_t>(i)].load(std::memory_order_relaxed), pointIdx);
  }
}

void IPlugVST3::UpdateTimeInfo(const vst3::ProcessContext* c)
{
  ITimeInfo info;
  // Without a process context every field keeps its default.
  if (c)
  {
    using PC = vst3::ProcessContext;
    info.mSamplePos = static_cast<double>(c->projectTimeSamples);
    if (c->state & PC::kTempoValid)
      info.mTempo = c->tempo;
    if (c->state & PC::kProjectTimeMusicValid)
      info.mPPQPos = c->projectTimeMusic;
    if (c->state & PC::kBarPositionValid)
      info.mLastBar = c->barPositionMusic;
    if (c->state & PC::kCycleValid)
    {
      info.mCycleStart = c->cycleStartMusic;
      info.mCycleEnd = c->cycleEndMusic;
    }
    // A zero or negative part of the time signature leaves the default signature.
    if ((c->state & PC::kTimeSigValid) && c->timeSigNumerator > 0 && c->timeSigDenominator > 0)
    {
      info.mNumerator = c->timeSigNumerator;
      info.mDenominator = c->timeSigDenominator;
    }
    info.mTransportIsRunning = (c->state & PC::kPlaying) != 0;
    info.mTransportLoopEnabled = (c->state & PC::kCycleActive) != 0;
  }
  mPlug->SetTimeInfo(info);
}

vst3::tresult IPlugVST3::process(vst3::ProcessData& data)
{
  // Recording the thread lets notices the plug-in makes during this block be told apart from those
  // on other threads.
  mProcessThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  // Held only for the length of process, so notices on this thread can add to the block's output
  // changes.
  mOutputChanges = data.outputParameterChanges;
  ApplyParameterChanges(data.inputParameterChanges);
  // Host changes are applied first, then queued background changes are sent, both before any audio
  // runs.
  SendQueuedChanges(data.outputParameterChanges);

  // The channels the host's buffers carry are the connected ones.
  int carried[2] = {0, 0};
  const vst3::AudioBusBuffers* buses[2] = {data.inputs, data.outputs};
  const vst3::int32 nBuses[2] = {data.numInputs, data.numOutputs};
  for (int dir = 0; dir < 2; ++dir)
  {
    const int maxChans = static_cast<int>(mChannelPtrs[dir].size());
    for (vst3::int32 b = 0; buses[dir] && b < nBuses[dir]; ++b)
    {
      const vst3::AudioBusBuffers& bus = buses[dir][b];
      // The buffers are read through the 32-bit field for either sample size and cast to the
      // chosen width below; a bus without buffers adds no channels.
      void** ptrs = bus.channelBuffers32 ? reinterpret_cast<void**>(bus.channelBuffers32) : nullptr;
      // Channels are packed across buses in order up to the widest configuration; any beyond that
      // are dropped.
      for (vst3::int32 c = 0; ptrs && c < bus.numChannels && carried[dir] < maxChans; ++c)
        mChannelPtrs[dir][static_cast<size_t>(carried[dir]++)] = ptrs[c];
    }
    const auto route = static_cast<ERoute>(dir);
    // All are disconnected, then the first carried ones connected, matching the packed pointers.
    mPlug->SetChannelConnections(route, 0, maxChans, false);
    mPlug->SetChannelConnections(route, 0, carried[dir], true);
  }

  // A block with no samples or no output channels still applies parameter changes but runs no
  // audio.
  if (data.numSamples > 0 && carried[kOutput] > 0)
  {
    UpdateTimeInfo(data.processContext);
    if (data.symbolicSampleSize == vst3::kSample64)
      mPlug->ProcessBuffers(reinterpret_cast<double**>(mChannelPtrs[kInput].data()),
                            reinterpret_cast<double**>(mChannelPtrs[kOutput].data()), data.numSamples);
    else
      mPlug->ProcessBuffers(reinterpret_cast<float**>(mChannelPtrs[kInput].data()),
                            reinterpret_cast<float**>(mChannelPtrs[kOutput].data()), data.numSamples);
  }

  // Cleared after the block so later notices go to the component handler.
  mOutputChanges = nullptr;
  mProcessThread.store(std::thread::id(), std::memory_order_relaxed);
  return vst3::kResultOk;
}

// ---- edit controller ---------------------------------------------------------------------------

vst3::tresult IPlugVST3::setComponentState(vst3::IBStream*)
{
  // Component and controller are one object: the component's state is already applied.
  return vst3::kResultOk;
}

vst3::int32 IPlugVST3::getParameterCount() { return mPlug->NParams(); }

vst3::tresult IPlugVST3::getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo& info)
{
  const IParam* param = mPlug->GetParam(paramIndex);
  if (!param)
    return vst3::kInvalidArgument;
  // Ids are parameter indices, which every id lookup in this object casts straight back.
  info.id = static_cast<vst3::ParamID>(paramIndex);
  ToString128(param->GetName(), info.title);
  // The short title repeats the full name.
  ToString128(param->GetName(), info.shortTitle);
  ToString128(param->GetLabel(), info.units);
  info.stepCount = 0;
  // Worked: a stepped parameter with range 10 and step 1 reports 10 steps; double parameters, and
  // those with no step, report 0, which marks a continuous value.
  if (param->Type() != IParam::kTypeDouble && param->GetStep() > 0.0)
    info.stepCount = static_cast<vst3::int32>(std::lround(param->GetRange() / param->GetStep()));
  info.defaultNormalizedValue = param->GetDefault(true);
  info.unitId = vst3::kRootUnitId;
  info.flags = param->GetCanAutomate() ? vst3::ParameterInfo::kCanAutomate : vst3::ParameterInfo::kNoFlags;
  if (param->Type() == IParam::kTypeEnum)
    info.flags |= vst3::ParameterInfo::kIsList;
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3::getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized, vst3::String128 string)
{
  const IParam* param = mPlug->GetParam(static_cast<int>(id));
  if (!param || !string)
    return vst3::kInvalidArgument;
  WDL_String display;
  // The host's value is clamped to 0..1 before display.
  param->GetDisplay(std::clamp(valueNormalized, 0.0, 1.0), true, display);
  ToString128(display.Get(), string);
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3::getParamValueByString(vst3::ParamID id, vst3::TChar* string, vst3::ParamValue& valueNormalized)
{
  const IParam* param = mPlug->GetParam(static_cast<int>(id));
  if (!param || !string)
    return vst3::kInvalidArgument;
  // The text comes in a String128; one without its terminator there is refused, not cut.
  const std::string text = Narrow(string, 128);
  if (text.size() == 128)
    return vst3::kResultFalse;
  double value = 0.0;
  // Texts the parameter maps itself are tried first; otherwise a leading number is read, so "12dB"
  // gives 12 and "abc" is refused.
  if (!param->MapDisplayText(text.c_str(), &value))
  {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value))
      return vst3::kResultFalse;
  }
  valueNormalized = param->ToNormalized(value);
  return vst3::kResultOk;
}

vst3::ParamValue IPlugVST3::normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized)
{
  const IParam* param = mPlug->GetParam(static_cast<int>(id));
  // An id that is not a parameter passes the value back unchanged.
  return param ? param->FromNormalized(valueNormalized) : valueNormalized;
}

vst3::ParamValue IPlugVST3::plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue)
{
  const IParam* param = mPlug->GetParam(static_cast<int>(id));
  return param ? param->ToNormalized(plainValue) : plainValue;
}

vst3::ParamValue IPlugVST3::getParamNormalized(vst3::ParamID id)
{
  const IParam* param = mPlug->GetParam(static_cast<int>(id));
  // Ids that are not parameters read as 0.
  return param ? param->GetNormalized() : 0.0;
}

vst3::tresult IPlugVST3::setParamNormalized(vst3::ParamID id, vst3::ParamValue value)
{
  const IParam* param = mPlug->GetParam(static_cast<int>(id));
  if (!param || !std::isfinite(value))
    return vst3::kInvalidArgument;
  // The host mirrors into the controller what it also sends to the processor; apply it once.
  value = std::clamp(value, 0.0, 1.0);
  // Compared as plain values, so a value that maps to the current one is not set again.
  if (param->FromNormalized(value) != param->Value())
    mPlug->SetParameterFromHost(static_cast<int>(id), value, 0);
  return vst3::kResultOk;
}

vst3::tresult IPlugVST3::setComponentHandler(vst3::IComponentHandler* handler)
{
  // Setting the same handler again changes nothing.
  if (handler == mComponentHandler)
    return vst3::kResultOk;
  // The new handler is referenced before the old one is released; null clears it.
  if (handler)
    handler->addRef();
  if (mComponentHandler)
    mComponentHandler->release();
  mComponentHandler = handler;
  // Some hosts offer their run loop on the handler rather than on the context.
  StartIdleTimer(handler);
  return vst3::kResultOk;
}

vst3::IPlugView* IPlugVST3::createView(vst3::FIDString name)
{
  // Only the "editor" view is offered; other names get null.
  if (!name || std::strcmp(name, "editor") != 0)
    return nullptr;
  return IPlugVST3View::Create(*this);
}

// ---- host notifications ------------------------------------------------------------------------

void IPlugVST3::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  if (mPlug->InBackgroundIdle())
  {
    // The tick may run on the kit's thread, where the component handler must not be called:
    // its changes go with the next block, whichever thread ran it.
    if (paramIdx < 0 || paramIdx >= mPlug->NParams())
      return;
    // The value is stored before its flag is released, and the flag before the summary flag, so
    // SendQueuedChanges reading them with acquire finds the value; a later notice for the same
    // parameter before the next block overwrites it.
    mQueuedValues[static_cast<size_t>(paramIdx)].store(normalizedValue, std::memory_order_relaxed);
    mQueued[static_cast<size_t>(paramIdx)].store(true, std::memory_order_release);
    mAnyQueued.store(true, std::memory_order_release);
    return;
  }
  // mProcessThread is set only inside process, so this matches only during a block, on its thread.
  if (mProcessThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
  {
    // On the audio thread inside process: the change goes back with the block.
    if (mOutputChanges)
    {
      vst3::int32 queueIdx = 0, pointIdx = 0;
      const vst3::ParamID id = static_cast<vst3::ParamID>(paramIdx);
      if (vst3::IParamValueQueue* queue = mOutputChanges->addParameterData(id, queueIdx))
        queue->addPoint(0, normalizedValue, pointIdx);
    }
    // Without output changes for this block the notice is dropped.
    return;
  }
  // Any other thread reports through the component handler, when one is set.
  if (mComponentHandler)
    mComponentHandler->performEdit(static_cast<vst3::ParamID>(paramIdx), normalizedValue);
}

// Changes sent with a block carry no gestures.
void IPlugVST3::BeginInformHostOfParamChange(int paramIdx)
{
  // Gestures go to the handler only from outside the process thread and the background tick.
  if (mComponentHandler && mProcessThread.load(std::memory_order_relaxed) != std::this_thread::get_id() &&
      !mPlug->InBackgroundIdle())
    mComponentHandler->beginEdit(static_cast<vst3::ParamID>(paramIdx));
}

void IPlugVST3::EndInformHostOfParamChange(int paramIdx)
{
  if (mComponentHandler && mProcessThread.load(std::memory_order_relaxed) != std::this_thread::get_id() &&
      !mPlug->InBackgroundIdle())
    mComponentHandler->endEdit(static_cast<vst3::ParamID>(paramIdx));
}

void IPlugVST3::InformHostOfPresetChange()
{
  // A preset change asks the host to reread all parameter values.
  if (mComponentHandler)
    mComponentHandler->restartComponent(vst3::kParamValuesChanged);
}

void IPlugVST3::InformHostOfLatencyChange(int)
{
  // The latency is not passed along: the host reads it back through getLatencySamples on restart;
  // no restart is asked for from the process thread.
  if (mComponentHandler && mProcessThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
    mComponentHandler->restartComponent(vst3::kLatencyChanged);
}
