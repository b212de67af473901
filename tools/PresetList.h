#pragma once

#include <string>

// "orvalen3 presets": the names --preset takes, one a line, as the plug-in finds them: the factory
// presets, then the user's presets in its data folder, each followed by a tab and "(user)", with a
// note when --preset cannot choose it (no name, or the name of a preset listed before). Control
// characters and backslashes in a name are shown escaped (tools/EscapedText.h).
std::string PresetListText();
