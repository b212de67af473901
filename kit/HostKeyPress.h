#pragma once
// Keys a host hands to the editor through its plug-in interface (VST2 effEditKeyDown, VST3
// IPlugView::onKeyDown) rather than through the window: both interfaces number the keys that type
// nothing the same way and carry the same modifier bits.
#include "kit/graphics/IGraphicsStructs.h"

// character: what the key types (0 for none); virtualKey: the interfaces' virtual key number (0 for none);
// modifiers: their modifier bits (Shift 1, Alt 2, Command 4, Control 8; Command is Ctrl off the Mac).
IKeyPress HostKeyPress(char32_t character, int virtualKey, int modifiers);
