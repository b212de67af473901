#pragma once
// The plug-in menu button: a two-frame bitmap that opens the menu of about, manual, changelog, update
// check, data folder, tooltips, GUI size/scale resets and parameter submenus.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/WDL_String.h"
#include "kit/graphics/IControlBases.h"
#include "kit/graphics/IPopupMenu.h"

class IBInfoMenuVT : public IControl, public IBitmapBase
{
public:
  // What the menu offers; -1 or an empty list leaves an entry out.
  struct Config
  {
    int mAboutAction = -1;
    int mCheckUpdateAction = -1;
    WDL_String mDataFolder;
    WDL_String mChangelogUrl;
    std::string mPluginName;
    int mTooltipsParam = -1;
    int mAutoUpdateParam = -1;
    int mOptionParam = -1;
    int mResetGuiSizeAction = -1;
    int mResetGuiScaleAction = -1;
    int mMinGuiScaleAction = -1;
    std::vector<int> mParamSubmenus;
    std::vector<int> mExtraItemActions;
    std::vector<std::string> mExtraItemTexts;
    std::vector<IParam*> mExtraParams; // kept outside the host list, not owned
    int mExtraParamBase = -1;
    // The choice of an extra parameter its submenu ticks (-1: none); unset, the parameter's value.
    std::function<int(int extra)> mExtraTicked;
  };

  IBInfoMenuVT(IEditorDelegate* plugin, float x, float y, const IBitmap& bitmap, Config config);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override;
  void Draw(IGraphics& g) override;

  void ShowPluginMenu();
  void SetParamIntFromMenu(int paramIdx, int value);
  void SetParamDoubleFromMenu(int paramIdx, double value, bool normalized);
  IPopupMenu* GetMenu() const { return mMenu.get(); }

  IEditorDelegate* mPlugin;
  Config mConfig;
  bool mHover = false;

private:
  enum class ESubmenu { Option, Param, Extra };
  struct Submenu
  {
    IPopupMenu* menu;
    ESubmenu kind;
    int index; // parameter index, or position in the extra list
  };
  IParam* Param(int idx) const;
  void AddValueSubmenu(const std::string& title, const IParam& p, ESubmenu kind, int index, int ticked);
  void ReportAction(int action);

  std::unique_ptr<IPopupMenu> mMenu;
  std::vector<Submenu> mSubmenus;
  int mTitleIdx = -1, mAboutIdx = -1, mManualIdx = -1, mChangelogIdx = -1, mUpdateIdx = -1, mDataFolderIdx = -1,
      mTooltipsIdx = -1, mResetSizeIdx = -1, mResetScaleIdx = -1, mMinScaleIdx = -1;
  std::vector<int> mExtraItemIdx;
};
