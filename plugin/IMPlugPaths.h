#pragma once
// The plug-in's data folder, its per-format sub-folder, and the settings file.
#include <cstddef>

#include "kit/WDL_String.h"

class IPluginBase;

class IMPlugPaths
{
public:
  virtual ~IMPlugPaths() = default;

  // Fills both paths from the per-user data root and creates the folders. Both stay
  // empty when no data root can be named.
  void InitPaths();
  // Creates the last component of path when nothing exists there yet.
  static void CreateFolderIfMissing(const char* path);
  // The value of the last line "key=integer" in plugin.ini; the default when the file, the
  // key or a valid int value is missing. section is not interpreted.
  // Only a regular file of at most kMaxSettingsFileBytes is read; anything else reads as
  // no settings file.
  int ReadPluginIniInt(const char* section, const char* key, int defaultValue) const;
  // A real settings file holds a line or two.
  static constexpr size_t kMaxSettingsFileBytes = 1u << 20;

  IPluginBase* mPlug = nullptr;
  WDL_String mDataPath;
  WDL_String mFormatDataPath;
};
