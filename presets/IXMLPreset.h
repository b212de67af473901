#pragma once
// Preset files: the parameter document in a file of its own (".vrs"), the default preset and
// the check used by the user-preset scan. Every operation takes the plug-in it works on.
#include <string>

#include "kit/WDL_String.h"
#include "kit/WholeFileWrite.h"
#include "presets/NamedParamEntry.h"

class IPlugAPIBase;
class IPluginBase;

// Further PluginName texts that preset files may carry: the previous major version.
inline const char* const kAltPluginNames[] = {"Orvalen2", nullptr};

inline constexpr const char* kDefaultPresetFileName = "default";
inline constexpr const char* kPresetFileExtension = ".vrs";
// A preset file is about 12 kB; anything far larger is not one of ours.
inline constexpr size_t kMaxPresetFileBytes = 1u << 20;

class IXMLPreset {
 public:
  virtual ~IXMLPreset() = default;

  // The document of all current values into path, replacing a file only once the new one is
  // whole. False, with the reason, when it cannot be written whole.
  WriteResult SavePresetXML(const IPluginBase& plug, const WDL_String& path, const WDL_String& presetName,
                            bool filtered, bool withData, const char* data,
                            EFileWriteMode mode = EFileWriteMode::kReplace) const;
  // Reads path and, once the whole document checks out, applies it in one of three modes:
  // initialLoad sets the values and the current host slot (no OnParamChange); checkOnly only
  // checks; otherwise the values go through the host slot with OnParamChange for every
  // parameter. With the filter on, table parameters the file lacks return to their defaults.
  // A file that fails changes nothing.
  bool _LoadPresetXML(IPlugAPIBase& plug, const WDL_String& path, WDL_String& presetName, bool initialLoad,
                      bool checkOnly, bool filtered, bool readData, WDL_String* data);
  // values[i] := the file's value of parameter i (with the filter, only its rows; those the
  // file lacks take their defaults). False, touching nothing, when the file fails.
  bool LoadPresetXML2ParamArray(const IPluginBase& plug, const WDL_String& path, double* values,
                                WDL_String& presetName, bool filtered) const;

  // folder + "/default.vrs".
  static std::string DefaultPresetPath(const WDL_String& folder);
  bool LoadDefaultPreset(IPlugAPIBase& plug, WDL_String folder, bool filtered, bool readData, WDL_String* data);
  WriteResult SaveDefaultPreset(const IPluginBase& plug, WDL_String folder, bool filtered, bool withData,
                                const char* data) const;

  bool IsOwnPluginName(const IPluginBase& plug, const char* name) const;
  static int GetParamIdxByName(const IPluginBase& plug, const char* name);

  WDL_String mPluginNameOverride;
  WDL_String mPluginVersionOverride;
  const NamedParamEntry* mParamFilter = nullptr;
  bool mUseParamFilter = false;
  const char* const* mAltPluginNames = nullptr;
  bool mUseAltPluginNames = false;

 private:
  struct FileDocument;
  bool ReadPresetFile(const IPluginBase& plug, const WDL_String& path, bool filtered, FileDocument& out) const;
};
