#include "controls/IVFileSelectorControlHiddenVT.h"

#include "controls/IVClickControlsVT.h"
#include "kit/graphics/IGraphics.h"

IVFileSelectorControlHiddenVT::IVFileSelectorControlHiddenVT(const IRECT& bounds, int actionAfter, int fileAction,
                                                             const char* directory, const char* extension,
                                                             int actionBefore)
  : IControl(bounds), mFileAction(fileAction), mActionAfter(actionAfter), mActionBefore(actionBefore)
{
  if (directory) mDirectory.Set(directory);
  if (extension) mExtension.Set(extension);
}

void IVFileSelectorControlHiddenVT::OnMouseDown(float, float, const IMouseMod&)
{
  if (mFileAction != 0 && mFileAction != 1)
    return;
  mFilePath.Set("");
  ReportAction(*this, mActionBefore);
  if (GetUI())
  {
    std::string name = mFilePath.Get();
    std::string dir = mDirectory.Get();
    GetUI()->PromptForFile(name, dir, mFileAction == 0 ? EFileAction::Open : EFileAction::Save, mExtension.Get());
    mFilePath.Set(name.c_str());
    mDirectory.Set(dir.c_str());
  }
  ReportAction(*this, mActionAfter);
  SetDirty(true);
}
