#pragma once
// The preset bar: the current preset's name (shortened in the middle), a click on it opens the preset
// menu (load, reset, save, save as default, factory and user presets); optional previous/next buttons
// step through the factory list.
#include <memory>
#include <string>

#include "kit/WDL_String.h"
#include "kit/WholeFileWrite.h"
#include "kit/graphics/IControlBases.h"
#include "kit/graphics/IPopupMenu.h"

class IPlugAPIBase;
struct IPresetStore;
struct IPreset;

class IBPresetMenuVT : public IControl
{
public:
  struct Config
  {
    IRECT mNameRect, mTextRect;
    IText mText;
    float mPrevX = 0, mPrevY = 0, mNextX = 0, mNextY = 0;
    IBitmap mPrevBitmap, mNextBitmap;
    int mLoadPresetAction = -1, mSavePresetAction = -1, mSaveDefaultAction = -1, mScanUserPresetsAction = -1;
    int mDefaultPresetAction = -1, mAfterPresetAction = -1;
    IPresetStore* mPresetStore = nullptr;
    WDL_String mDialogFolder;
    WDL_String mExtension;
    int mMaxNameLength = 28;
    bool mShowButtons = false;
    bool mUserPresetsFromFiles = false;
  };

  IBPresetMenuVT(IPlugAPIBase* plugin, const IRECT& bounds, const Config& config);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override { SetDirty(false); }
  // A name that changed without the strip (a host's restore or program change) is drawn anew.
  void OnGUIIdle() override;
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override;
  void Draw(IGraphics& g) override;

  void ShowPresetMenu();
  // Copies the preset into host slot 0, restores it from there and tells the host; filtered: only the
  // preset parameter table's parameters change.
  void ApplyPreset(const IPreset& preset, bool filtered);
  // The current preset's name as shown: at most 255 bytes, then shortened in the middle.
  std::string ShownName() const;

  IPlugAPIBase* mPlugin;
  IPresetStore* mPresetStore;
  IRECT mNameRect, mTextRect, mPrevRect, mNextRect;
  bool mShowButtons;
  IBitmap mPrevBitmap, mNextBitmap;
  int mMaxNameLength;
  int mLoadPresetAction, mSavePresetAction, mSaveDefaultAction, mScanUserPresetsAction, mDefaultPresetAction,
    mAfterPresetAction;
  WDL_String mDialogFolder;
  WDL_String mFilePath;
  // How a save may write mFilePath: a name that was free when chosen replaces no file that appears there.
  EFileWriteMode mWriteMode = EFileWriteMode::kReplace;
  WDL_String mExtension;
  bool mUserPresetsFromFiles;
  WDL_String mUserPresetFolder;
  int mPresetPosition = 0;
  bool mHoverName = false, mHoverPrev = false, mHoverNext = false;

private:
  std::string FullName() const;
  void PromptThenReport(EFileAction action, int actionNumber);
  void ReportAction(int action);
  std::unique_ptr<IPopupMenu> mMenu;
  IPopupMenu* mFactoryMenu = nullptr;
  IPopupMenu* mUserMenu = nullptr;
  int mLoadIdx = -1, mResetIdx = -1, mSaveIdx = -1, mSaveDefaultIdx = -1;
  std::string mDrawnName;
};
