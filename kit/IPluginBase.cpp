/*
 * Keeps a plug-in's identity, host identification and preset slots, and stores state as the raw
 * parameter values, one double each in index order. SerializeState goes to SerializeParams;
 * UnserializeState goes to UnserializeParams and then to OnParamReset. Preset slots hold copies of
 * such chunks under the slot lock. Restoring copies a chunk out and unserializes it with the lock
 * released, and serializing a slot's state also runs unlocked.
 */
#include "kit/IPluginBase.h"

#include <cstring>
#include <memory>

namespace
{
// Maps a null text to the empty literal, so the name strings can always be built from it.
const char* NonNull(const char* s) { return s ? s : ""; }
}

IPluginBase::IPluginBase(const Config& config, EAPI api)
  : IEditorDelegate(config.nParams)
  , mHasUI(config.plugHasUI)
  , mConfig(config)
  , mAPI(api)
  , mPluginName(NonNull(config.pluginName))
  , mProductName(NonNull(config.productName))
  , mMfrName(NonNull(config.mfrName))
{
  // The texts live in our own strings; the copy keeps no pointers into the caller's.
  mConfig.channelIOStr = nullptr;
  mConfig.pluginName = mConfig.productName = mConfig.mfrName = mConfig.bundleID = nullptr;
  // Each slot starts unfilled with the IPreset default name; a zero or negative count leaves no
  // slots.
  for (int i = 0; i < config.nPresets; ++i)
    mPresets.Add(std::make_unique<IPreset>());
}

IPluginBase::~IPluginBase() = default;

int IPluginBase::GetPluginVersion(bool decimal) const
{
  const int v = mConfig.vendorVersion;
  if (!decimal)
    return v;
  // Unpacks major (16 bits), minor and bugfix (8 bits each): 0x00010203 gives 1*10000 + 2*100 + 3
  // = 10203.
  return ((v >> 16) & 0xFFFF) * 10000 + ((v >> 8) & 0xFF) * 100 + (v & 0xFF);
}

void IPluginBase::GetPluginVersionStr(WDL_String& str) const
{
  const int v = mConfig.vendorVersion;
  str.SetFormatted(32, "%d.%d.%d", (v >> 16) & 0xFFFF, (v >> 8) & 0xFF, v & 0xFF);
}

const char* IPluginBase::GetAPIStr() const
{
  switch (mAPI)
  {
  case kAPIVST2:
    return "VST2";
  case kAPIVST3:
    return "VST3";
  case kAPIAAX:
    return "AAX";
  }
  // Reached for any other API value.
  return "";
}

const char* IPluginBase::GetArchStr() const
{
#if defined(__x86_64__) || defined(_M_X64)
  return "x64";
#elif defined(__aarch64__)
  return "arm64";
#else
  // Chosen at compile time; any target that is neither x64 nor arm64 reports x86.
  return "x86";
#endif
}

void IPluginBase::SetHost(const char* name, int version)
{
  mHostName = NonNull(name);
  mHostVersion = version;
  // The lookup result replaces the initial -1; with the kit's own LookUpHost it becomes 0.
  mHost.store(LookUpHost(mHostName.c_str()), std::memory_order_relaxed);
}

int IPluginBase::GetHostVersion(bool decimal) const
{
  if (!decimal)
    return mHostVersion;
  const int v = mHostVersion;
  return ((v >> 16) & 0xFFFF) * 10000 + ((v >> 8) & 0xFF) * 100 + (v & 0xFF);
}

int IPluginBase::LookUpHost(const char*) const { return 0; }

bool IPluginBase::SerializeState(IByteChunk& chunk) { return SerializeParams(chunk); }

int IPluginBase::UnserializeState(const IByteChunk& chunk, int startPos)
{
  const int pos = UnserializeParams(chunk, startPos);
  // A failed read leaves the parameters untouched and sends no notification. A zero position, as
  // when no parameters are read from position 0, also skips the reset.
  if (pos > 0)
    OnParamReset(kPresetRecall);
  return pos;
}

// Eight bytes per parameter where double takes eight: 10 parameters allow 80 bytes.
size_t IPluginBase::MaxStateBytes() const { return static_cast<size_t>(NParams()) * sizeof(double); }

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  for (int i = 0; i < NParams(); ++i)
  {
    const double v = GetParam(i)->Value();
    chunk.Put(&v);
  }
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  // All or nothing: a short chunk changes no parameter.
  const long long needed = static_cast<long long>(NParams()) * static_cast<long long>(sizeof(double));
  // needed is computed in long long, so a large parameter count cannot overflow int before the
  // comparison.
  if (startPos < 0 || startPos + needed > chunk.Size())
    return -1;
  int pos = startPos;
  for (int i = 0; i < NParams(); ++i)
  {
    double v = 0.0;
    pos = chunk.Get(&v, pos);
    GetParam(i)->Set(v);
  }
  return pos;
}

void IPluginBase::OnParamReset(EParamSource source)
{
  for (int i = 0; i < NParams(); ++i)
    OnParamChange(i, source, -1);
}

int IPluginBase::UnserializePreset(const IByteChunk& chunk, int startPos, bool)
{
  return UnserializeState(chunk, startPos);
}

std::string IPluginBase::GetPresetName(int idx) const
{
  std::lock_guard<std::mutex> lock(mPresetMutex);
  const IPreset* preset = GetPreset(idx);
  return preset ? preset->mName : "";
}

void IPluginBase::SetPresetName(int idx, const char* name)
{
  std::lock_guard<std::mutex> lock(mPresetMutex);
  if (IPreset* preset = GetPreset(idx))
    preset->SetName(name);
}

void IPluginBase::FillPreset(int idx, const char* name, const IByteChunk& chunk)
{
  std::lock_guard<std::mutex> lock(mPresetMutex);
  IPreset* preset = GetPreset(idx);
  if (!preset)
    return;
  preset->mChunk = chunk;
  preset->mInitialized = true;
  preset->SetName(name);
}

void IPluginBase::ModifyCurrentPreset(const char* name)
{
  // The state is written outside the slot lock: writing it reads the first slot's name.
  IByteChunk chunk;
  SerializePresetState(chunk);
  std::lock_guard<std::mutex> lock(mPresetMutex);
  IPreset* preset = GetPreset(mCurrentPresetIdx);
  if (!preset)
    return;
  preset->mChunk = std::move(chunk);
  preset->mInitialized = true;
  if (name)
    preset->SetName(name);
}

bool IPluginBase::RestorePreset(int idx, bool filtered)
{
  IByteChunk chunk;
  {
    std::lock_guard<std::mutex> lock(mPresetMutex);
    const IPreset* preset = GetPreset(idx);
    if (!preset || !preset->mInitialized)
      return false;
    // The current index moves even when the restore below fails.
    mCurrentPresetIdx = idx;
    // A copy: the restore may rewrite the slot, and others may fill it meanwhile.
    chunk = preset->mChunk;
  }
  // A result of 0 or less, as from a short chunk, counts as failure.
  return UnserializePreset(chunk, 0, filtered) > 0;
}

bool IPluginBase::RestorePreset(const char* name)
{
  if (!name)
    return false;
  int found = -1;
  {
    std::lock_guard<std::mutex> lock(mPresetMutex);
    // The first slot whose name matches exactly wins. The lock is released before the restore,
    // because RestorePreset takes it again.
    for (int i = 0; i < NPresets() && found < 0; ++i)
      if (std::strcmp(GetPreset(i)->mName, name) == 0)
        found = i;
  }
  return found >= 0 && RestorePreset(found);
}

void IPluginBase::EnsureDefaultPreset()
{
  for (int i = 0; i < NPresets(); ++i)
  {
    {
      std::lock_guard<std::mutex> lock(mPresetMutex);
      if (GetPreset(i)->mInitialized)
        continue;
    }
    IByteChunk chunk;
    // The slot is checked again after the unlocked serialize: another thread may have filled it
    // meanwhile, and that content must not be overwritten.
    SerializePresetState(chunk);
    std::lock_guard<std::mutex> lock(mPresetMutex);
    IPreset* preset = GetPreset(i);
    if (preset->mInitialized)
      continue;
    preset->SetName("Empty");
    preset->mChunk = std::move(chunk);
    preset->mInitialized = true;
  }
}
