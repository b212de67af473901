/*
 * Lists presets from a headless VST3 instance of the plug-in: factory names one per line, then
 * user presets tagged as such, each checked against the name lookup --preset uses.
 */
#include "tools/PresetList.h"

#include <algorithm>

#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"
#include "tools/EscapedText.h"

std::string PresetListText()
{
  HeadlessHost host(kAPIVST3);
  auto& plug = host.PlugAs<Orvalen3>();
  plug.StopBackgroundIdle();
  plug.ScanUserPresets();
  const auto& factory = plug.mPresetStore.mFactoryPresets;
  std::string text;
  for (const auto& preset : factory)
    text += EscapedText(preset->mName) + "\n";
  // --preset takes the first preset of a name, factory presets first, and needs a name at all.
  for (const auto& preset : plug.mPresetStore.mUserPresets)
  {
    // --preset reaches only the preset this lookup returns for its name, so any other result means
    // an earlier preset shadows this one.
    const IPreset* chosen = plug.FindPreset(preset->mName);
    const char* note = "";
    if (!*preset->mName)
      note = "; --preset cannot choose it: it has no name";
    else if (chosen != preset.get())
      note = std::any_of(factory.begin(), factory.end(), [chosen](const auto& f) { return f.get() == chosen; })
               ? "; --preset cannot choose it: a factory preset has its name"
               : "; --preset cannot choose it: a user preset listed before has its name";
    // The note sits inside the parentheses, for example "(user; --preset cannot choose it: it has
    // no name)".
    text += EscapedText(preset->mName) + "\t(user" + note + ")\n";
  }
  return text;
}
