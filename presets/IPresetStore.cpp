/*
 * Builds preset chunks from (parameter, value) pairs: the pairs become a full value array with
 * defaults filling the gaps, and the array is written into the chunk as a parameter document in
 * the state form. Factory presets made while appending keep only their pairs in mDeferred, guarded
 * by mDeferredMutex, until WriteDeferred writes their chunk.
 */
#include "presets/IPresetStore.h"

#include <string>

#include "kit/IPluginBase.h"
#include "presets/ChunkByteSink.h"
#include "presets/IXMLParameters.h"

void IPresetStore::FillPresetFromValues(const IPluginBase& plug, IPreset& preset, const char* name,
                                        std::vector<double>& values) {
  preset.mInitialized = true;
  preset.SetName(name);
  // Short arrays are padded with the marker, so with NParams 3 and values {0.5} the result is
  // {0.5, default of parameter 1, default of parameter 2}.
  values.resize(static_cast<size_t>(plug.NParams()), kPresetValueUnset);
  for (int i = 0; i < plug.NParams(); ++i)
    if (values[i] == kPresetValueUnset) values[i] = plug.GetParam(i)->GetDefault();

  // The state form with only its text section.
  const std::string text = IXMLParameters::ParamsDocument(plug, values, preset.mName);
  preset.mChunk.Clear();
  ChunkByteSink sink(preset.mChunk);
  orvalen3::AppendStateForm(sink, text, nullptr, nullptr);
}

void IPresetStore::FillPresetFromNamedParams(const IPluginBase& plug, IPreset& preset, const char* name,
                                             std::span<const PresetPair> pairs) {
  std::vector<double> values(static_cast<size_t>(plug.NParams()), kPresetValueUnset);
  // Pairs with an index outside 0..NParams-1 are dropped; a later pair for the same index replaces
  // an earlier one.
  for (const PresetPair& pair : pairs)
    if (pair.mParamIdx >= 0 && pair.mParamIdx < plug.NParams()) values[pair.mParamIdx] = pair.mValue;
  FillPresetFromValues(plug, preset, name, values);
}

void IPresetStore::MakePresetFromNamedParams(IPluginBase& plug, const char* name,
                                             std::span<const PresetPair> pairs) {
  if (mAppendToFactoryList) {
    std::lock_guard<std::mutex> lock(mDeferredMutex);
    IPreset& preset = *mFactoryPresets.emplace_back(std::make_unique<IPreset>());
    preset.SetName(name);
    preset.mInitialized = true;
    // Keeps mDeferred index-aligned with mFactoryPresets, so the pairs sit at the new preset's own
    // list index.
    mDeferred.resize(mFactoryPresets.size());
    mDeferred.back().emplace(pairs.begin(), pairs.end());
    return;
  }
  IPreset* target = nullptr;
  for (int i = 0; i < plug.NPresets() && !target; ++i)
    if (!plug.GetPreset(i)->mInitialized) target = plug.GetPreset(i);
  if (target) FillPresetFromNamedParams(plug, *target, name, pairs);
}

void IPresetStore::WriteDeferred(const IPluginBase& plug, const IPreset& preset) {
  std::lock_guard<std::mutex> lock(mDeferredMutex);
  for (size_t i = 0; i < mDeferred.size() && i < mFactoryPresets.size(); ++i) {
    if (mFactoryPresets[i].get() != &preset || !mDeferred[i]) continue;
    // Copied first because filling sets this same preset's name, and passing preset.mName would
    // hand it a pointer into the field being overwritten.
    const std::string name = preset.mName;
    FillPresetFromNamedParams(plug, *mFactoryPresets[i], name.c_str(), *mDeferred[i]);
    // Marks the chunk as written, so later calls for this preset do nothing.
    mDeferred[i].reset();
    return;
  }
}

void IPresetStore::CopyPresetToSlot(IPluginBase& plug, const IPreset& src, int slot) {
  // When the slot already is src, filling it would copy its name and chunk onto themselves, so
  // nothing is done.
  if (plug.GetPreset(slot) != &src) plug.FillPreset(slot, src.mName, src.mChunk);
}
