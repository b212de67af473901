#pragma once
// The fonts and PNG art compiled into every module, by resource name ("ROBOTO-REGULAR.TTF", "PLAY@2X.PNG").
#include "kit/graphics/IResourceTable.h"

IResourceTable EmbeddedResources();
