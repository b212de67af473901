/*
 * Invisible control that runs a file dialog on click and reports an action before and after it.
 * The before-action sees a cleared mFilePath, so a handler can offer a name through SetFileName
 * that the dialog then uses as its default. The after-action reads mFilePath, mDirectory and
 * mWriteMode as the dialog left them.
 */
#include "controls/IVFileSelectorControlHiddenVT.h"

#include "controls/IVClickControlsVT.h"
#include "kit/graphics/IGraphics.h"

IVFileSelectorControlHiddenVT::IVFileSelectorControlHiddenVT(const IRECT& bounds, int actionAfter, int fileAction,
                                                             const char* directory, const char* extension,
                                                             int actionBefore)
  : IControl(bounds), mFileAction(fileAction), mActionAfter(actionAfter), mActionBefore(actionBefore)
{
  // A null directory or extension leaves that string as constructed.
  if (directory) mDirectory.Set(directory);
  if (extension) mExtension.Set(extension);
}

void IVFileSelectorControlHiddenVT::OnMouseDown(float, float, const IMouseMod&)
{
  // Only 0 (open) and 1 (save) open anything; other values make the click do nothing.
  if (mFileAction != 0 && mFileAction != 1)
    return;
  mFilePath.Set("");
  ReportAction(*this, mActionBefore);
  // With no UI the after-action still runs, right away and with the empty path.
  if (!GetUI())
  {
    ReportAction(*this, mActionAfter);
    SetDirty(true);
    return;
  }
  // The dialog answers at a later tick; the after-action runs then, cancelled or not.
  GetUI()->PromptForFile(mFilePath.Get(), mDirectory.Get(), mFileAction == 0 ? EFileAction::Open : EFileAction::Save,
                         mExtension.Get(),
                         [this](const std::string& path, const std::string& directory, EFileWriteMode mode) {
                           // The callback captures this, so it writes into the control after
                           // OnMouseDown has returned.
                           mFilePath.Set(path.c_str());
                           mWriteMode = mode;
                           mDirectory.Set(directory.c_str());
                           ReportAction(*this, mActionAfter);
                           SetDirty(true);
                         });
}
