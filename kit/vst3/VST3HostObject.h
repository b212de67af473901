#pragma once

#include "kit/vst3/VST3Interface.h"

namespace vst3
{

// A host-side object answering one interface. The host owns it by value, so reference counts
// are not tracked.
template <typename Interface>
class HostObject : public Interface
{
public:
  tresult queryInterface(const TUID iid, void** obj) override
  {
    if (Interface::iid.Matches(iid) || FUnknown::iid.Matches(iid))
    {
      *obj = static_cast<Interface*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 addRef() override { return 1; }
  uint32 release() override { return 1; }
};

} // namespace vst3
