/*
 * Reads and writes preset files that each hold one parameter document. Saving collects the current
 * values, drops parameters outside mParamFilter when filtering, applies the name and version
 * overrides to the header and writes the whole file. Loading reads the file within a size limit
 * and resolves it against the accepted plug-in names: the plug-in's own, plus the
 * nullptr-terminated mAltPluginNames list when enabled. Only a file that resolves changes
 * parameters. Preset names are written in the ANSI code page; _LoadPresetXML converts them back to
 * UTF-8.
 */
#include "presets/IXMLPreset.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "kit/IPlugAPIBase.h"
#include "presets/CodePage.h"
#include "presets/IXMLParameters.h"
#include "presets/ParamDocument.h"
#include "presets/RegularFile.h"

using namespace orvalen3;

// Holds one file's resolved document, kept apart from the plug-in until it has passed every check.
struct IXMLPreset::FileDocument {
  ResolvedParams mParams;
};

bool IXMLPreset::IsOwnPluginName(const IPluginBase& plug, const char* name) const {
  if (!name) return false;
  if (std::strcmp(name, plug.GetPluginName()) == 0) return true;
  // mAltPluginNames is walked until its nullptr entry, as in kAltPluginNames.
  if (mUseAltPluginNames && mAltPluginNames)
    for (const char* const* alt = mAltPluginNames; *alt; ++alt)
      if (std::strcmp(name, *alt) == 0) return true;
  return false;
}

int IXMLPreset::GetParamIdxByName(const IPluginBase& plug, const char* name) {
  if (!name) return -1;
  // The first match wins; a null name or no match gives -1.
  for (int i = 0; i < plug.NParams(); ++i)
    if (std::strcmp(plug.GetParam(i)->GetName(), name) == 0) return i;
  return -1;
}

WriteResult IXMLPreset::SavePresetXML(const IPluginBase& plug, const WDL_String& path,
                                      const WDL_String& presetName, bool filtered, bool withData,
                                      const char* data, EFileWriteMode mode) const {
  std::vector<double> values = IXMLParameters::CurrentValues(plug);
  ParamDocumentHeader header = IXMLParameters::DocumentHeader(plug);
  if (!mPluginNameOverride.IsEmpty()) header.mName = mPluginNameOverride.Get();
  if (!mPluginVersionOverride.IsEmpty()) header.mVersion = mPluginVersionOverride.Get();
  std::vector<NamedValue> named;
  for (int i = 0; i < plug.NParams(); ++i) {
    // Filtering needs both the filtered argument and mUseParamFilter; otherwise every parameter is
    // written.
    if (filtered && mUseParamFilter && !NamedParamTableHas(mParamFilter, i)) continue;
    named.push_back({plug.GetParam(i)->GetName(), values[i]});
  }
  // With withData but no data, the document carries an empty data section; without withData it
  // carries none.
  const std::string dataText = data ? data : "";
  const std::string text =
      WriteParamDocument(header, UTF8ToACP(presetName.Get()), named, withData ? &dataText : nullptr);
  // An empty document returns before any file is opened, so an existing file stays as it is.
  if (text.empty()) return WriteResult(std::errc::invalid_argument);
  return WriteWholeFile(path.Str(), text, mode);
}

bool IXMLPreset::ReadPresetFile(const IPluginBase& plug, const WDL_String& path, bool filtered,
                                FileDocument& out) const {
  std::optional<std::string> content = ReadRegularFile(path.Str(), kMaxPresetFileBytes);
  if (!content) return false;
  std::vector<std::string_view> names = {plug.GetPluginName()};
  if (mUseAltPluginNames && mAltPluginNames)
    for (const char* const* alt = mAltPluginNames; *alt; ++alt) names.push_back(*alt);
  const NamedParamEntry* filter = filtered && mUseParamFilter ? mParamFilter : nullptr;
  auto resolved = IXMLParameters::ResolveParamsDocument(plug, *content, ParamDocumentSource::kFile, names, filter);
  if (!resolved) return false;
  out.mParams = std::move(*resolved);
  return true;
}

bool IXMLPreset::_LoadPresetXML(IPlugAPIBase& plug, const WDL_String& path, WDL_String& presetName,
                                bool initialLoad, bool checkOnly, bool filtered, bool readData, WDL_String* data) {
  FileDocument doc;
  // Nothing is touched before the whole file has been read and checked.
  if (!ReadPresetFile(plug, path, filtered && !initialLoad, doc)) return false;
  presetName.Set(ACPToUTF8(doc.mParams.mPresetName).c_str());
  if (readData && data && doc.mParams.mData) data->Set(doc.mParams.mData->c_str());
  // checkOnly still hands back the name and the data, so a caller can list a file without applying
  // it.
  if (checkOnly) return true;

  // Table parameters the file does not give return to their defaults.
  if (mUseParamFilter && mParamFilter)
    for (const NamedParamEntry* e = mParamFilter; e->mParamIdx != -1; ++e)
      if (IParam* p = plug.GetParam(e->mParamIdx)) p->SetToDefault();
  IXMLParameters::ApplyResolvedParams(plug, doc.mParams);

  // Stores the values in the current host slot under the file's preset name; on the initial load
  // that is all that happens.
  plug.ModifyCurrentPreset(presetName.Get());
  if (initialLoad) return true;
  // Restoring from the slot is what drives the parameter changes on a non-initial load. The slot
  // is then stored and named again before the host is told.
  plug.RestorePreset(plug.GetCurrentPresetIdx());
  plug.ModifyCurrentPreset(presetName.Get());
  plug.InformHostOfPresetChange();
  return true;
}

bool IXMLPreset::LoadPresetXML2ParamArray(const IPluginBase& plug, const WDL_String& path, double* values,
                                          WDL_String& presetName, bool filtered) const {
  FileDocument doc;
  // values must have room for NParams entries, because resolved indices run up to NParams-1.
  if (!values || !ReadPresetFile(plug, path, filtered, doc)) return false;
  if (mUseParamFilter && mParamFilter)
    for (const NamedParamEntry* e = mParamFilter; e->mParamIdx != -1; ++e)
      if (const IParam* p = plug.GetParam(e->mParamIdx)) values[e->mParamIdx] = p->GetDefault();
  // Runs after the table defaults, so table rows the file gives keep the file's values. Parameters
  // in neither the file nor the table keep whatever values already held.
  for (const auto& [idx, value] : doc.mParams.mValues) values[idx] = value;
  presetName.Set(doc.mParams.mPresetName.c_str());
  return true;
}

std::string IXMLPreset::DefaultPresetPath(const WDL_String& folder) {
  return folder.Str() + "/" + kDefaultPresetFileName + kPresetFileExtension;
}

bool IXMLPreset::LoadDefaultPreset(IPlugAPIBase& plug, WDL_String folder, bool filtered, bool readData,
                                   WDL_String* data) {
  WDL_String name;
  // Passes initialLoad as true, so the default preset only sets the values and the current slot,
  // with no restore and no host notice.
  return _LoadPresetXML(plug, WDL_String(DefaultPresetPath(folder).c_str()), name, true, false, filtered, readData,
                        data);
}

WriteResult IXMLPreset::SaveDefaultPreset(const IPluginBase& plug, WDL_String folder, bool filtered,
                                          bool withData, const char* data) const {
  // Without a data folder the path would name the root folder.
  if (folder.IsEmpty()) return WriteResult(std::errc::no_such_file_or_directory);
  // The default preset file is always saved under the name "Init".
  return SavePresetXML(plug, WDL_String(DefaultPresetPath(folder).c_str()), WDL_String("Init"), filtered, withData,
                       data);
}
