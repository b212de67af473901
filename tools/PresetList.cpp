#include "tools/PresetList.h"

#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"

std::string PresetListText()
{
  HeadlessHost host(kAPIVST3);
  auto& plug = host.PlugAs<Orvalen3>();
  plug.StopBackgroundIdle();
  plug.ScanUserPresets();
  std::string text;
  for (const auto& preset : plug.mPresetStore.mFactoryPresets)
    text += std::string(preset->mName) + "\n";
  for (const auto& preset : plug.mPresetStore.mUserPresets)
    text += std::string(preset->mName) + "\t(user)\n";
  return text;
}
