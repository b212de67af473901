#pragma once
// The factory every format binding calls; the plug-in defines it.
#include <memory>

#include "kit/IPlug.h"
#include "kit/InstanceInfo.h"

std::unique_ptr<IPlug> MakePlug(const InstanceInfo& info);

// For format bindings: a construction that throws reaches the host as no instance.
inline std::unique_ptr<IPlug> TryMakePlug(const InstanceInfo& info) noexcept
{
  try
  {
    return MakePlug(info);
  }
  catch (...)
  {
    return nullptr;
  }
}
