/*
 * Binds a kit plug-in to a VST 2.4 host through one effect record per instance. Create builds the
 * binding, has the factory make the plug-in and fills the record's counts, flags and version. From
 * then on the host reaches the binding only through the record's static functions, which recover
 * it from the record's object pointer and forward to Dispatch, the processing calls or the
 * parameter calls. The plug-in talks back through CallHost, which lets calls from the kit's
 * background tick through only while the instance is resumed, checked under mBackgroundCallLock.
 * effClose deletes the binding.
 */
#include "kit/IPlugVST2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "kit/HostKeyPress.h"
#include "kit/WDL_String.h"

using namespace vst2;

namespace
{
// Copies a text into a buffer of size bytes, always terminated. The source is read no further
// than the buffer takes: a host's text may lack its terminator.
void CopyBounded(void* dst, const char* src, std::size_t size)
{
  // A null destination or a zero size writes nothing; otherwise at least the terminator is
  // written.
  if (!dst || size == 0)
    return;
  auto* out = static_cast<char*>(dst);
  // strnlen stops at size - 1, so for size 4 and "abcdef" the three bytes "abc" are copied and
  // out[3] gets the terminator; a null source yields an empty text.
  std::size_t n = src ? strnlen(src, size - 1) : 0;
  n = std::min(n, size - 1);
  if (n)
    std::memcpy(out, src, n);
  out[n] = 0;
}

// A host's text that must end within size bytes; nullopt when it does not (or there is none).
std::optional<std::string> HostText(const void* ptr, std::size_t size)
{
  if (!ptr)
    return std::nullopt;
  const auto* text = static_cast<const char*>(ptr);
  // n equals size only when no terminator lies within the first size bytes; such a text is refused
  // rather than cut.
  const std::size_t n = strnlen(text, size);
  if (n == size)
    return std::nullopt;
  return std::string(text, n);
}

// canDo texts have no size in the interface; the longest one is 27 characters.
constexpr std::size_t kMaxCanDoLen = 64;

// The host's vendor version comes as decimal (10203 for 1.2.3); the kit keeps it packed.
int PackHostVersion(intptr_t decimal)
{
  // Zero, negative values and values beyond int range give 0.
  if (decimal <= 0 || decimal > 0x7FFFFFFF)
    return 0;
  const int v = static_cast<int>(decimal);
  // Worked: 10203 gives fields 1, 2 and 3, packed as 0x010203; the two lower fields each keep only
  // two decimal digits.
  return ((v / 10000) << 16) | (((v / 100) % 100) << 8) | (v % 100);
}
} // namespace

vst2::AEffect* IPlugVST2::Create(HostCallback host, PlugFactory factory)
{
  // nothrow new: an allocation failure returns null to the host rather than throwing out of the
  // entry point.
  std::unique_ptr<IPlugVST2> binding(new (std::nothrow) IPlugVST2(host));
  // On a factory failure the unique_ptr frees the binding before null is returned.
  if (!binding || !binding->MakeInstance(factory))
    return nullptr;
  // From here the record owns the binding; effClose frees it.
  return &binding.release()->mAEffect;
}

IPlugVST2::IPlugVST2(HostCallback host)
  : mHost(host)
{
  mAEffect.magic = kEffectMagic;
  // Every static entry point finds this binding again through object (see Of).
  mAEffect.object = this;
  mAEffect.dispatcher = &VSTDispatcher;
  // The accumulating call is obsolete; hosts that still use it get replacing output.
  mAEffect.process = &VSTProcessReplacing;
  mAEffect.processReplacing = &VSTProcessReplacing;
  mAEffect.processDoubleReplacing = &VSTProcessDoubleReplacing;
  mAEffect.setParameter = &VSTSetParameter;
  mAEffect.getParameter = &VSTGetParameter;
  mAEffect.ioRatio = 1.f;
}

IPlugVST2::~IPlugVST2() = default;

bool IPlugVST2::MakeInstance(PlugFactory factory)
{
  // The host callback is passed on to the plug-in as an opaque pointer.
  InstanceInfo info;
  info.mAPI = kAPIVST2;
  info.mHostCallbacks = this;
  info.mFormatHostData = reinterpret_cast<void*>(mHost);
  mPlug = TryMakePlug(factory, info);
  if (!mPlug)
    return false;
  // Ensured before FillRecord reads the preset count.
  mPlug->EnsureDefaultPreset();
  FillRecord();
  return true;
}

void IPlugVST2::FillRecord()
{
  const int v = mPlug->GetPluginVersion(false);
  // At least one program is reported, even when the plug-in has no presets.
  mAEffect.numPrograms = std::max(1, mPlug->NPresets());
  mAEffect.numParams = mPlug->NParams();
  // The record's pin counts are the widest configuration in each direction; SetSpeakerArrangement
  // can later narrow the connected channels.
  mAEffect.numInputs = mPlug->MaxNChannels(kInput);
  mAEffect.numOutputs = mPlug->MaxNChannels(kOutput);
  mAEffect.uniqueID = mPlug->GetUniqueID();
  // Worked: the packed version 0x010203 (1.2.3) becomes 1*1000 + 2*100 + 3*10 = 1230;
  // effGetVendorVersion reports this same number.
  mAEffect.version = ((v >> 16) & 0xFFFF) * 1000 + ((v >> 8) & 0xFF) * 100 + (v & 0xFF) * 10;
  mAEffect.initialDelay = mPlug->GetLatency();

  int32_t flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (mPlug->DoesStateChunks())
    flags |= effFlagsProgramChunks;
  // Mono is claimed when any configuration has exactly one input channel in total.
  for (int i = 0; i < mPlug->NIOConfigs(); ++i)
    if (mPlug->GetIOConfig(i)->GetTotalNChannels(kInput) == 1)
      flags |= effFlagsCanMono;
  if (EditorAvailable())
    flags |= effFlagsHasEditor;
  mAEffect.flags = flags;

  // A VST2 host hands a buffer for every input and output of the record.
  mPlug->SetChannelConnections(kInput, 0, mAEffect.numInputs, true);
  mPlug->SetChannelConnections(kOutput, 0, mAEffect.numOutputs, true);
}

// Read after construction, so a settings file that turns the editor off is honoured. Not whether a
// display can be opened now: hosts scan without one and keep what the record said.
bool IPlugVST2::EditorAvailable() const { return mPlug->HasUI(); }

intptr_t IPlugVST2::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  // Only calls made during the background idle tick are gated; calls from any other context go
  // straight to the host.
  if (mPlug && mPlug->InBackgroundIdle())
  {
    // Suspending waits for this notice; once suspended none goes out.
    std::lock_guard<std::mutex> lock(mBackgroundCallLock);
    // mResumed is read under the same lock that effClose and effMainsChanged hold while changing
    // it, so no background call can start after either has returned with it false.
    if (!mResumed)
      return 0;
    return mHost ? mHost(&mAEffect, opcode, index, value, ptr, opt) : 0;
  }
  return mHost ? mHost(&mAEffect, opcode, index, value, ptr, opt) : 0;
}

// ---- host notifications ------------------------------------------------------------------------

void IPlugVST2::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  // The host takes the normalized value as a float, so precision beyond float is lost.
  CallHost(audioMasterAutomate, paramIdx, 0, nullptr, static_cast<float>(normalizedValue));
}

void IPlugVST2::BeginInformHostOfParamChange(int paramIdx) { CallHost(audioMasterBeginEdit, paramIdx); }

void IPlugVST2::EndInformHostOfParamChange(int paramIdx) { CallHost(audioMasterEndEdit, paramIdx); }

void IPlugVST2::InformHostOfPresetChange() { CallHost(audioMasterUpdateDisplay); }

void IPlugVST2::InformHostOfLatencyChange(int latency)
{
  mAEffect.initialDelay = latency;
  // initialDelay is updated before the notice, so the record already holds the new latency when
  // the host reacts.
  CallHost(audioMasterIOChanged);
}

// ---- dispatcher --------------------------------------------------------------------------------

intptr_t IPlugVST2::VSTDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  // A record without its object pointer answers 0 to every opcode.
  if (!effect || !effect->object)
    return 0;
  IPlugVST2* self = Of(effect);
  // effClose is handled here rather than in Dispatch because it deletes the binding, after which
  // no member may be touched.
  if (opcode == effClose)
  {
    {
      // Clearing mResumed under the lock waits out any background notice in flight and turns away
      // later ones before the binding is destroyed.
      std::lock_guard<std::mutex> lock(self->mBackgroundCallLock);
      self->mResumed = false;
    }
    delete self;
    return 1;
  }
  return self->Dispatch(opcode, index, value, ptr, opt);
}

void IPlugVST2::Open()
{
  // Skipped once the host has been identified, so repeated effOpen calls ask the host only once.
  if (mPlug->GetHost() != -1)  // -1: not identified yet
    return;
  // The buffer is zeroed and its last byte forced to 0, so a host that fills all 256 bytes or
  // writes nothing still leaves a terminated text.
  char product[256] = {};
  CallHost(audioMasterGetProductString, 0, 0, product);
  product[sizeof(product) - 1] = 0;
  // The vendor version is asked for only when the host gave a product name; otherwise 0 is stored
  // with the empty name.
  const int version = product[0] ? PackHostVersion(CallHost(audioMasterGetVendorVersion)) : 0;
  mPlug->SetHost(product, version);
}

intptr_t IPlugVST2::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  IPlug& plug = *mPlug;
  // Looked up once for every opcode; null when index is not a parameter, which the parameter
  // opcodes below check.
  const IParam* param = plug.GetParam(index);
  switch (opcode)
  {
    case effOpen: Open(); return 0;
    case effSetProgram:
      // Program numbers outside the preset range are ignored.
      if (value >= 0 && value < plug.NPresets())
        plug.RestorePreset(static_cast<int>(value));
      return 0;
    case effGetProgram: return plug.GetCurrentPresetIdx();
    case effSetProgramName:
      if (ptr)
      {
        char name[kVstMaxProgNameLen];
        CopyBounded(name, static_cast<const char*>(ptr), sizeof(name));
        // The name reaches the plug-in cut to kVstMaxProgNameLen - 1 bytes.
        plug.ModifyCurrentPreset(name);
      }
      return 0;
    case effGetProgramName: CopyBounded(ptr, plug.GetPresetName(plug.GetCurrentPresetIdx()).c_str(), kVstMaxProgNameLen); return 0;
    case effGetProgramNameIndexed:
      // Returns 1 only for an existing preset index; otherwise 0 with the buffer untouched.
      if (index < 0 || index >= plug.NPresets())
        return 0;
      CopyBounded(ptr, plug.GetPresetName(index).c_str(), kVstMaxProgNameLen);
      return 1;
    case effGetParamLabel:
      CopyBounded(ptr, param ? param->GetLabel() : "", kVstExtMaxParamStrLen);
      return 0;
    case effGetParamDisplay:
    {
      // An unknown parameter answers with an empty display text.
      WDL_String display;
      if (param)
        param->GetDisplay(display);
      CopyBounded(ptr, display.Get(), kVstExtMaxParamStrLen);
      return 0;
    }
    case effGetParamName: CopyBounded(ptr, param ? param->GetName() : "", kVstExtMaxParamStrLen); return 0;
    case effCanBeAutomated: return param && param->GetCanAutomate() ? 1 : 0;
    case effString2Parameter:
    {
      if (!param)
        return 0;
      if (!ptr)
        return 1;  // the host asks whether texts are accepted
      // A typed value comes in a parameter-text buffer.
      const auto text = HostText(ptr, kVstExtMaxParamStrLen);
      if (!text)
        return 0;
      double v = 0.0;
      // Texts the parameter maps itself are tried first; otherwise the text must begin with a
      // number, so "12dB" reads as 12 while "abc" fails with end left at the start.
      if (!param->MapDisplayText(text->c_str(), &v))
      {
        char* end = nullptr;
        v = std::strtod(text->c_str(), &end);
        if (end == text->c_str() || !std::isfinite(v))
          return 0;
      }
      // Both paths yield a plain value, which is normalized before it is set.
      plug.SetParameterFromHost(index, param->ToNormalized(v), 0);
      return 1;
    }
    case effSetSampleRate:
      plug.SetSampleRate(opt);
      return 0;
    case effSetBlockSize:
      // Negative sizes become 0 and sizes above 1 << 20 (1048576) are capped, so the cast to int
      // cannot overflow.
      plug.SetBlockSize(static_cast<int>(std::clamp<intptr_t>(value, 0, 1 << 20)));
      return 0;
    case effMainsChanged:
      // Resuming resets the plug-in before activating it, so OnReset sees the rate and block size
      // the host set while suspended.
      if (value)
        plug.OnReset();
      plug.OnActivate(value != 0);
      {
        std::lock_guard<std::mutex> lock(mBackgroundCallLock);
        // mResumed changes only after OnActivate and under the lock, so a background notice either
        // completes first or sees the new state.
        mResumed = value != 0;
      }
      return 0;
    case effEditGetRect: return EditGetRect(ptr);
    case effEditOpen: return EditOpen(ptr);
    case effEditClose:
      // Destroying the editor closes its window; later effEditIdle calls tick the plug-in
      // directly.
      mEditor.reset();
      return 0;
    // A key the host's window took: index is its character, value its virtual key, opt the modifiers.
    case effEditKeyDown:
    case effEditKeyUp:
      // The host's values are clamped before conversion: index to a Unicode code point, value to
      // 16 bits, and a non-finite opt to no modifiers; 1 tells the host the editor used the key.
      return mEditor && mEditor->HostKey(HostKeyPress(char32_t(std::clamp(index, 0, 0x10FFFF)),
                                                      int(std::clamp<intptr_t>(value, 0, 0xFFFF)),
                                                      std::isfinite(opt) ? int(std::clamp(opt, 0.f, 65535.f)) : 0),
                                         opcode == effEditKeyDown)
               ? 1
               : 0;
    case effEditIdle:
      // An open editor takes the host's tick; without one the idle call ticks the plug-in
      // directly.
      if (mEditor)
        mEditor->HostTick();
      else
        IdleTick();
      return 0;
    case effIdle: IdleTick(); return 0;
    // GetChunk stores the data pointer through ptr and returns its size.
    case effGetChunk: return GetChunk(static_cast<void**>(ptr));
    case effSetChunk: return SetChunk(ptr, value);
    case effGetInputProperties:
    case effGetOutputProperties:
    {
      const bool input = opcode == effGetInputProperties;
      // A null buffer or a pin beyond the record's counts answers 0.
      if (!ptr || index < 0 || index >= (input ? mAEffect.numInputs : mAEffect.numOutputs))
        return 0;
      auto* pin = static_cast<VstPinProperties*>(ptr);
      char label[kVstMaxLabelLen];
      // Labels number pins from 1: index 0 gives "Input 1" and "In1".
      std::snprintf(label, sizeof(label), "%s %d", input ? "Input" : "Output", index + 1);
      CopyBounded(pin->label, label, sizeof(pin->label));
      std::snprintf(label, sizeof(label), "%s%d", input ? "In" : "Out", index + 1);
      CopyBounded(pin->shortLabel, label, sizeof(pin->shortLabel));
      pin->flags = kVstPinIsActive;
      // Pins pair into stereo from even indices: with 3 inputs pin 0 is marked stereo, pin 1 is
      // not (odd), and pin 2 is not because it has no partner.
      if (index % 2 == 0 && index + 1 < (input ? mAEffect.numInputs : mAEffect.numOutputs))
        pin->flags |= kVstPinIsStereo;
      return 1;
    }
    // A plugType of 1 reports a synth; any other value reports an effect.
    case effGetPlugCategory: return plug.GetConfig().plugType == 1 ? kPlugCategSynth : kPlugCategEffect;
    // value carries the input arrangement pointer and ptr the output one.
    case effSetSpeakerArrangement: return SetSpeakerArrangement(reinterpret_cast<const void*>(value), ptr) ? 1 : 0;
    case effGetEffectName: CopyBounded(ptr, plug.GetPluginName(), kVstMaxEffectNameLen); return 1;
    case effGetVendorString: CopyBounded(ptr, plug.GetMfrName(), kVstMaxVendorStrLen); return 1;
    case effGetProductString: CopyBounded(ptr, plug.GetProductName(), kVstMaxProductStrLen); return 1;
    case effGetVendorVersion: return mAEffect.version;
    case effCanDo:
    {
      const auto what = HostText(ptr, kMaxCanDoLen);
      // A text without a terminator within kMaxCanDoLen bytes is answered 0.
      return what ? CanDo(what->c_str()) : 0;
    }
    case effGetVstVersion: return kVstVersion;
    case effSetProcessPrecision: return 1;  // both precisions are processed
    default: return 0;
  }
}

intptr_t IPlugVST2::CanDo(const char* what) const
{
  if (!what)
    return 0;
  const std::string s = what;
  // 1 means supported, -1 declined and 0 unknown.
  if (s == "receiveVstTimeInfo" || s == "plugAsChannelInsert" || s == "plugAsSend")
    return 1;
  if (s == "sendVstEvents" || s == "sendVstMidiEvent" || s == "receiveVstEvents" || s == "receiveVstMidiEvent" ||
      s == "offline" || s == "bypass" || s == "midiProgramNames")
    return -1;
  return 0;
}

intptr_t IPlugVST2::GetChunk(void** data)
{
  if (!data)
    return 0;
  *data = nullptr;
  // *data stays null until serializing succeeds, so a failure leaves no stale pointer; mChunk is
  // cleared and refilled on each call.
  mChunk.Clear();
  if (!mPlug->SerializeState(mChunk) || mChunk.Size() <= 0)
    return 0;
  *data = mChunk.GetData();
  return mChunk.Size();
}

intptr_t IPlugVST2::SetChunk(const void* data, intptr_t size)
{
  // A size beyond any state the plug-in takes is refused before a byte is copied.
  if (!data || size <= 0 || size > 0x7FFFFFFF || static_cast<std::size_t>(size) > mPlug->MaxStateBytes())
    return 0;
  IByteChunk chunk;
  // The host's bytes are copied into a fresh chunk before the plug-in reads them.
  chunk.PutBytes(data, static_cast<int>(size));
  // Only a positive result from UnserializeState counts as success.
  return mPlug->UnserializeState(chunk, 0) > 0 ? 1 : 0;
}

bool IPlugVST2::SetSpeakerArrangement(const void* inputs, const void* outputs)
{
  if (!inputs || !outputs)
    return false;
  VstSpeakerArrangementHead in{}, out{};
  // Only the arrangement heads are read, by memcpy, so the host's pointers need not be aligned for
  // the struct.
  std::memcpy(&in, inputs, sizeof(in));
  std::memcpy(&out, outputs, sizeof(out));
  if (in.numChannels < 0 || out.numChannels < 0 || in.numChannels > mAEffect.numInputs ||
      out.numChannels > mAEffect.numOutputs)
    return false;
  // Accepted only if some configuration has one bus each way with exactly these channel counts.
  if (mPlug->GetIOConfigWithChanCounts({in.numChannels}, {out.numChannels}) < 0)
    return false;
  // Every pin is disconnected first and then the first numChannels reconnected, so no channel from
  // a wider earlier arrangement stays connected.
  mPlug->SetChannelConnections(kInput, 0, mAEffect.numInputs, false);
  mPlug->SetChannelConnections(kOutput, 0, mAEffect.numOutputs, false);
  mPlug->SetChannelConnections(kInput, 0, in.numChannels, true);
  mPlug->SetChannelConnections(kOutput, 0, out.numChannels, true);
  return true;
}

// The host's idle calls (on its main thread, a few dozen a second) stand in for the kit's timer.
void IPlugVST2::IdleTick() { mPlug->OnIdleTick(); }

// ---- editor ------------------------------------------------------------------------------------

intptr_t IPlugVST2::EditGetRect(void* ptr)
{
  if (!ptr)
    return 0;
  // ptr is where the host wants the rectangle's address; null is stored first so every refusal
  // leaves none.
  auto** out = static_cast<ERect**>(ptr);
  *out = nullptr;
  if (!(mAEffect.flags & effFlagsHasEditor))
    return 0;
  int w = 0, h = 0;
  // An open editor reports its current size; otherwise the plug-in's own size is asked for, and
  // having none answers 0.
  if (mEditor)
    mEditor->GetSize(w, h);
  else if (!mPlug->EditorPixelSize(w, h))
    return 0;
  // Each side is capped at 32767 to fit int16, so a width of 40000 is reported as 32767; the
  // rectangle runs top, left, bottom, right from the origin.
  mEditRect = ERect{0, 0, static_cast<int16_t>(std::min(h, 0x7FFF)), static_cast<int16_t>(std::min(w, 0x7FFF))};
  *out = &mEditRect;
  return 1;
}

intptr_t IPlugVST2::EditOpen(void* parent)
{
  if (!(mAEffect.flags & effFlagsHasEditor) || !parent)
    return 0;
  // Any earlier editor is closed first, so a repeated effEditOpen leaves one window.
  mEditor.reset();
  // The editor gets two callbacks: one ticks the plug-in like a host idle call, the other asks the
  // host to resize its window and reports whether the host answered nonzero.
  mEditor = EditorWindow::Open(
    *mPlug, reinterpret_cast<uintptr_t>(parent), [this] { IdleTick(); },
    [this](int w, int h) { return CallHost(audioMasterSizeWindow, w, h) != 0; });
  return mEditor ? 1 : 0;
}

// ---- audio -------------------------------------------------------------------------------------

void IPlugVST2::UpdateTimeInfo()
{
  ITimeInfo info;
  // The flags tell the host which fields to fill; it answers with a pointer cast to intptr_t, or
  // 0, which leaves info at its defaults.
  const intptr_t answer =
    CallHost(audioMasterGetTime, 0, kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid);
  if (const auto* t = reinterpret_cast<const VstTimeInfo*>(answer))
  {
    info.mSamplePos = t->samplePos;
    if (t->flags & kVstTempoValid)
      info.mTempo = t->tempo;
    if (t->flags & kVstPpqPosValid)
      info.mPPQPos = t->ppqPos;
    if (t->flags & kVstBarsValid)
      info.mLastBar = t->barStartPos;
    if (t->flags & kVstCyclePosValid)
    {
      info.mCycleStart = t->cycleStartPos;
      info.mCycleEnd = t->cycleEndPos;
    }
    // A zero or negative part of the time signature leaves the default signature.
    if ((t->flags & kVstTimeSigValid) && t->timeSigNumerator > 0 && t->timeSigDenominator > 0)
    {
      info.mNumerator = t->timeSigNumerator;
      info.mDenominator = t->timeSigDenominator;
    }
    // Transport and loop state come from the flags whatever validity bits were set.
    info.mTransportIsRunning = (t->flags & kVstTransportPlaying) != 0;
    info.mTransportLoopEnabled = (t->flags & kVstTransportCycleActive) != 0;
  }
  mPlug->SetTimeInfo(info);
}

void IPlugVST2::VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t nFrames)
{
  IPlugVST2* self = Of(effect);
  // Null buffers or an empty block return without touching the outputs or the time info.
  if (!inputs || !outputs || nFrames <= 0)
    return;
  self->UpdateTimeInfo();
  // The float overload converts through the scratch buffers sized by effSetBlockSize and splits
  // longer blocks.
  self->mPlug->ProcessBuffers(inputs, outputs, nFrames);
}

void IPlugVST2::VSTProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t nFrames)
{
  IPlugVST2* self = Of(effect);
  if (!inputs || !outputs || nFrames <= 0)
    return;
  self->UpdateTimeInfo();
  self->mPlug->ProcessBuffers(inputs, outputs, nFrames);
}

void IPlugVST2::VSTSetParameter(AEffect* effect, int32_t index, float value)
{
  IPlugVST2* self = Of(effect);
  if (!self->mPlug->GetParam(index) || !std::isfinite(value))
    return;
  // Non-finite values are dropped and others clamped, so 1.5 becomes 1.0.
  self->mPlug->SetParameterFromHost(index, std::clamp(static_cast<double>(value), 0.0, 1.0), 0);
}

float IPlugVST2::VSTGetParameter(AEffect* effect, int32_t index)
{
  const IParam* param = Of(effect)->mPlug->GetParam(index);
  // Indices that are not parameters read as 0.
  return param ? static_cast<float>(param->GetNormalized()) : 0.f;
}
