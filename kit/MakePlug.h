#pragma once
// The factory every format binding calls; the plug-in defines it.
#include <memory>

#include "kit/IPlug.h"
#include "kit/InstanceInfo.h"

std::unique_ptr<IPlug> MakePlug(const InstanceInfo& info);

// Format bindings are handed the factory by the module's entry, so the kit never calls into the
// plug-in's code on its own.
using PlugFactory = std::unique_ptr<IPlug> (*)(const InstanceInfo& info);

// For format bindings: a construction that throws reaches the host as no instance.
inline std::unique_ptr<IPlug> TryMakePlug(PlugFactory make, const InstanceInfo& info) noexcept
{
  try
  {
    return make ? make(info) : nullptr;
  }
  catch (...)
  {
    return nullptr;
  }
}
