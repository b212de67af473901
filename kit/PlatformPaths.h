#pragma once
#include "kit/WDL_String.h"

// The per-user application-data folder: the variable named overrideEnvVar when it is set
// and not empty, else $XDG_DATA_HOME when absolute, else ~/.local/share. isSystem gives the
// machine-wide folder instead. Missing folders on the way are created. False (and an empty
// path) when no folder can be named.
bool AppSupportPath(WDL_String& path, bool isSystem = false, const char* overrideEnvVar = nullptr);
