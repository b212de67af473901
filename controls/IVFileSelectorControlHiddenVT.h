#pragma once
// Invisible click area that opens the file dialog, with an action reported before (to offer a name)
// and one after (to use the chosen path, empty when cancelled).
#include "kit/WDL_String.h"
#include "kit/WholeFileWrite.h"
#include "kit/graphics/IControl.h"

class IVFileSelectorControlHiddenVT : public IControl
{
public:
  IVFileSelectorControlHiddenVT(const IRECT& bounds, int actionAfter, int fileAction, const char* directory,
                                const char* extension, int actionBefore);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void Draw(IGraphics&) override {}
  void SetFileName(const char* name) { mFilePath.Set(name ? name : ""); }

  WDL_String mDirectory;
  WDL_String mFilePath;
  // How a save may write mFilePath: a name that was free when chosen replaces no file that appears there.
  EFileWriteMode mWriteMode = EFileWriteMode::kReplace;
  WDL_String mExtension;
  int mFileAction;
  int mActionAfter;
  int mActionBefore;
};
