#include "controls/IVTextControlVT.h"

void IVTextControlVT::SetStr(const char* str)
{
  const std::string s = str ? str : "";
  if (s == mStr)
    return;
  mStr = s;
  SetDirty(true);
}
