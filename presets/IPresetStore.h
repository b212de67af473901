#pragma once
// The plug-in's ready-made presets: the factory list, the user presets found in the data
// folder and the embedded default "Init". Every preset's chunk is the plug-in's state form
// without the log section, so applying a preset is an ordinary restore from the host slot.
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "kit/IPreset.h"
#include "presets/FactoryPresetTable.h"
#include "presets/NamedParamEntry.h"

class IPluginBase;

// Marks a value-array entry that no pair has set.
inline constexpr double kPresetValueUnset = 9.999e-8;

struct IPresetStore {
  std::vector<std::unique_ptr<IPreset>> mFactoryPresets;
  std::vector<std::unique_ptr<IPreset>> mUserPresets;
  IPreset mDefaultPreset;
  bool mAppendToFactoryList = false;
  const NamedParamEntry* mParamTable = nullptr;

  // Fills preset with the given values and every other parameter at its default.
  static void FillPresetFromNamedParams(const IPluginBase& plug, IPreset& preset, const char* name,
                                        std::span<const PresetPair> pairs);
  // A new preset at the end of the factory list, or, when not appending, the first
  // uninitialised host slot (none: nothing happens). A factory preset's chunk is written when
  // it is first applied (WriteDeferred): fifty documents at every instance's creation cost
  // more than the rest of its set-up.
  void MakePresetFromNamedParams(IPluginBase& plug, const char* name, std::span<const PresetPair> pairs);
  // Writes the chunk of a factory preset made by MakePresetFromNamedParams, if not yet written;
  // any other preset is left as it is. Safe from any thread.
  void WriteDeferred(const IPluginBase& plug, const IPreset& preset);
  // Fills preset from values (one per parameter; kPresetValueUnset takes the default).
  static void FillPresetFromValues(const IPluginBase& plug, IPreset& preset, const char* name,
                                   std::vector<double>& values);
  // The host slot takes a copy of src.
  static void CopyPresetToSlot(IPluginBase& plug, const IPreset& src, int slot);

 private:
  std::vector<std::optional<std::vector<PresetPair>>> mDeferred;  // by factory list index
  std::mutex mDeferredMutex;
};
