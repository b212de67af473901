#pragma once

#include <string>

// "orvalen3 presets": the names --preset takes, one a line, as the plug-in finds them: the factory
// presets, then the user's presets in its data folder, each followed by a tab and "(user)".
std::string PresetListText();
