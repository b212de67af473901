#pragma once
// The factory every format binding calls; the plug-in defines it.
#include <memory>

#include "kit/IPlug.h"
#include "kit/InstanceInfo.h"

std::unique_ptr<IPlug> MakePlug(const InstanceInfo& info);
