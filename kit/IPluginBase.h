#pragma once
// The format-neutral face of a plug-in: identity, host type, state and preset slots.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "kit/Config.h"
#include "kit/IByteChunk.h"
#include "kit/IEditorDelegate.h"
#include "kit/IPreset.h"
#include "kit/WDL_String.h"

class IPluginBase : public IEditorDelegate
{
public:
  IPluginBase(const Config& config, EAPI api);
  ~IPluginBase() override;

  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  // decimal: major * 10000 + minor * 100 + bugfix; else the packed form of the config.
  int GetPluginVersion(bool decimal) const;
  void GetPluginVersionStr(WDL_String& str) const;
  int GetUniqueID() const { return mConfig.uniqueID; }
  int GetMfrID() const { return mConfig.mfrID; }
  // Numbers and switches of the config; its texts are read through the getters above.
  const Config& GetConfig() const { return mConfig; }

  EAPI GetAPI() const { return mAPI; }
  // "VST2", "VST3" or "AAX".
  const char* GetAPIStr() const;
  const char* GetArchStr() const;
  bool HasUI() const { return mHasUI; }
  bool DoesStateChunks() const { return mConfig.plugDoesChunks; }

  // Host identification, as the plug-in's host table numbers it: -1 until the binding calls
  // SetHost with the host's name, 0 for a host the table does not know.
  void SetHost(const char* name, int version);
  int GetHost() const { return mHost.load(std::memory_order_relaxed); }
  const char* GetHostStr() const { return mHostName.c_str(); }
  int GetHostVersion(bool decimal) const;
  // The plug-in's host table; the kit knows no host and answers 0.
  virtual int LookUpHost(const char* name) const;

  // State. The defaults store and restore every parameter value.
  virtual bool SerializeState(IByteChunk& chunk);
  // Returns the position after the state, or a value <= 0 on failure.
  virtual int UnserializeState(const IByteChunk& chunk, int startPos);
  // The largest state UnserializeState can take: a binding reading a host's stream stops
  // there and refuses. The default is what the parameters take.
  virtual size_t MaxStateBytes() const;
  // What a host preset slot stores; the default is the whole state.
  virtual bool SerializePresetState(IByteChunk& chunk) { return SerializeState(chunk); }
  bool SerializeParams(IByteChunk& chunk) const;
  int UnserializeParams(const IByteChunk& chunk, int startPos);
  // OnParamChange for every parameter in index order.
  void OnParamReset(EParamSource source);

  // Host preset slots. Restores on the host's threads name and fill them while the editor draws
  // the name: the slots are read and written through the calls below, which take the slot lock.
  int NPresets() const { return mPresets.GetSize(); }
  // The slot itself, for set-up before any other thread runs.
  IPreset* GetPreset(int idx) const { return mPresets.Get(idx); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx.load(std::memory_order_relaxed); }
  // A copy of the name; "" for an index that is not a slot.
  std::string GetPresetName(int idx) const;
  void SetPresetName(int idx, const char* name);
  // The slot takes name and state and counts as filled.
  void FillPreset(int idx, const char* name, const IByteChunk& chunk);
  // The current slot takes the current state and, when given, the name.
  void ModifyCurrentPreset(const char* name = nullptr);
  // Restores a filled slot through UnserializePreset; true when it reported success. filtered: a
  // preset the user picked, of which the plug-in may take only the parameters its presets steer.
  bool RestorePreset(int idx, bool filtered = false);
  bool RestorePreset(const char* name);
  // Every unfilled slot is named "Empty" and takes the current state.
  void EnsureDefaultPreset();

protected:
  // A slot's state as RestorePreset hands it over; the default restores it whole.
  virtual int UnserializePreset(const IByteChunk& chunk, int startPos, bool filtered);

  bool mHasUI;
  WDL_PtrList<IPreset> mPresets;
  std::atomic<int> mCurrentPresetIdx{0};

private:
  // Guards the slots' names, states and fill flags.
  mutable std::mutex mPresetMutex;
  Config mConfig;
  EAPI mAPI;
  std::string mPluginName;
  std::string mProductName;
  std::string mMfrName;
  std::atomic<int> mHost{-1};
  std::string mHostName;
  int mHostVersion = 0;
};
