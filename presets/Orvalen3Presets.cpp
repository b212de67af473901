// The plug-in's presets: the factory list, applying presets, the user-preset scan.
#include <cstring>
#include <string>

#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"
#include "presets/CodePage.h"
#include "presets/FactoryPresetTable.h"
#include "presets/RegularFile.h"

using namespace orvalen3;

void Orvalen3::CreateFactoryPresets() {
  // The default preset is built from named parameters with no overrides, so it holds every
  // parameter's default.
  IPresetStore::FillPresetFromNamedParams(*this, mPresetStore.mDefaultPreset, "Init", {});
  for (const FactoryPreset& preset : kFactoryPresets) {
    const std::vector<PresetPair> pairs = FactoryPresetPairs(preset);
    mPresetStore.MakePresetFromNamedParams(*this, preset.mName, pairs);
    // Only after the first factory preset, and only when the store asks for it, the default preset
    // is copied into slot 0.
    if (&preset == &kFactoryPresets.front() && mPresetStore.mAppendToFactoryList)
      IPresetStore::CopyPresetToSlot(*this, mPresetStore.mDefaultPreset, 0);
  }
}

bool Orvalen3::ApplyPreset(const IPreset& preset, bool filtered) {
  // The preset is staged and placed in slot 0 before slot 0 is restored, and the host is told of
  // the change whether or not the restore succeeded.
  mPresetStore.WriteDeferred(*this, preset);
  IPresetStore::CopyPresetToSlot(*this, preset, 0);
  const bool restored = RestorePreset(0, filtered);
  InformHostOfPresetChange();
  return restored;
}

const IPreset* Orvalen3::FindPreset(const char* name) const {
  // Factory presets are searched before user presets, so on a duplicate name the factory one is
  // returned.
  if (!name) return nullptr;
  for (const auto* list : {&mPresetStore.mFactoryPresets, &mPresetStore.mUserPresets})
    for (const auto& preset : *list)
      if (std::strcmp(preset->mName, name) == 0) return preset.get();
  return nullptr;
}

void Orvalen3::MakePresetFromXMLFile(IPreset* preset, const WDL_String& path, bool filtered) {
  if (!preset) return;
  // Parameters that the file does not set keep kPresetValueUnset, so FillPresetFromValues can tell
  // them apart from values that were read.
  std::vector<double> values(static_cast<size_t>(NParams()), kPresetValueUnset);
  WDL_String name;
  LoadPresetXML2ParamArray(*this, path, values.data(), name, filtered);
  IPresetStore::FillPresetFromValues(*this, *preset, ACPToUTF8(name.Get()).c_str(), values);
}

void Orvalen3::ScanUserPresets() {
  // The list is emptied first, so an unset data folder or a failed scan leaves no stale entries.
  mPresetStore.mUserPresets.clear();
  if (mDataPath.IsEmpty()) return;
  for (const std::string& entry : ListRegularFiles(mDataPath.Str())) {
    // The extension may appear anywhere in the file name, not only at its end.
    if (entry.size() < 4 || entry.find(kPresetFileExtension) == std::string::npos) continue;
    const WDL_String path((mDataPath.Str() + "/" + ACPToUTF8(entry)).c_str());
    WDL_String name;
    // Each file is loaded once as a check and parsed again into the preset only when that check
    // passes.
    if (!_LoadPresetXML(*this, path, name, false, true, false, false, nullptr)) continue;
    auto preset = std::make_unique<IPreset>();
    MakePresetFromXMLFile(preset.get(), path, false);
    mPresetStore.mUserPresets.push_back(std::move(preset));
  }
}

void Orvalen3::CopyParamsToMirrors() {
  // Each table row copies its parameter into its int mirror when it has one, otherwise into its
  // double mirror; rows with neither are skipped.
  for (const ParamDef& def : kParamTable) {
    if (def.intMirror)
      (this->*def.intMirror) = GetParam(def.idx)->Int();
    else if (def.doubleMirror)
      (this->*def.doubleMirror) = GetParam(def.idx)->Value();
  }
}
