/*
 * Builds a popup menu afresh on every press from the Config, recording the index of each entry it
 * adds so that a selection can be matched back to what it does. A top-level pick reports an action
 * number through the plugin's OnParamChange, opens a file or web URL, or toggles the tooltips
 * parameter. A pick in a value submenu sets the parameter or extra entry that submenu was built
 * for. Parameter changes go through SetParamIntFromMenu or SetParamDoubleFromMenu, which update
 * the IParam and then send the value both from the delegate and from the UI. The menu and the
 * submenu records are replaced by the next ShowPluginMenu.
 */
#include "controls/IBInfoMenuVT.h"

#include <cmath>

#include "kit/IEditorDelegate.h"
#include "kit/IParam.h"
#include "kit/URLEncoding.h"
#include "kit/graphics/IGraphics.h"

namespace
{
// The submenu entry of a parameter's value.
int ChoiceOf(const IParam& p) { return p.Int() - int(p.GetMin()); }
} // namespace

IBInfoMenuVT::IBInfoMenuVT(IEditorDelegate* plugin, float x, float y, const IBitmap& bitmap, Config config)
  : IControl(IRECT(x, y, x + bitmap.FW(), y + bitmap.FH())), IBitmapBase(bitmap), mPlugin(plugin),
    mConfig(std::move(config))
{
}

IParam* IBInfoMenuVT::Param(int idx) const
{
  // Returns null for a missing plugin or for any index outside 0 to NParams()-1. A -1 in the
  // Config therefore simply leaves that entry out.
  return mPlugin && idx >= 0 && idx < mPlugin->NParams() ? mPlugin->GetParam(idx) : nullptr;
}

void IBInfoMenuVT::ReportAction(int action)
{
  // Actions travel as OnParamChange calls from the UI, with the action number in place of a
  // parameter index. Negative numbers, the Config's "none", are dropped.
  if (mPlugin && action >= 0)
    mPlugin->OnParamChange(action, kUI, -1);
}

void IBInfoMenuVT::OnMouseDown(float, float, const IMouseMod&)
{
  // SetDirty(false) redraws without reporting a value.
  SetDirty(false);
  ShowPluginMenu();
}

void IBInfoMenuVT::OnMouseUp(float, float, const IMouseMod&) { SetDirty(false); }

void IBInfoMenuVT::OnMouseOver(float, float, const IMouseMod&)
{
  mHover = true;
  SetDirty(false);
}

void IBInfoMenuVT::OnMouseOut()
{
  mHover = false;
  SetDirty(false);
}

void IBInfoMenuVT::Draw(IGraphics& g) { g.DrawBitmap(mBitmap, FrameRect(mRECT), mHover ? 2 : 1, &mBlend); }

void IBInfoMenuVT::AddValueSubmenu(const std::string& title, const IParam& p, ESubmenu kind, int index, int ticked)
{
  auto sub = std::make_unique<IPopupMenu>(title);
  // One entry is made per integer step of the range, capped at 4096. For example, a parameter from
  // 0 to 3 gives 4 entries displaying 0, 1, 2 and 3. A ticked value of -1 ticks none.
  const int n = int(std::lround(p.GetRange())) + 1;
  for (int i = 0; i < n && i < 4096; ++i)
  {
    WDL_String s;
    p.GetDisplay(p.GetMin() + i, false, s);
    sub->AddItem(s.Get(), i == ticked ? IPopupMenu::Item::kChecked : 0);
  }
  // The raw pointer is taken before ownership moves into the parent menu. It is only compared
  // against the menu a selection comes from.
  mSubmenus.push_back({sub.get(), kind, index});
  mMenu->AddItem(title, std::move(sub));
}

void IBInfoMenuVT::ShowPluginMenu()
{
  // Replacing mMenu frees the previous menu and its submenus, so the submenu records and the item
  // indices are reset along with it.
  mMenu = std::make_unique<IPopupMenu>();
  mSubmenus.clear();
  mExtraItemIdx.clear();
  mAboutIdx = mManualIdx = mChangelogIdx = mUpdateIdx = mDataFolderIdx = mTooltipsIdx = mResetSizeIdx =
    mResetScaleIdx = mMinScaleIdx = -1;
  // Returns the index the item just received, for matching in OnPopupMenuSelection.
  auto add = [this](const char* text, int flags = 0) {
    mMenu->AddItem(text, flags);
    return mMenu->NItems() - 1;
  };
  // The title gets an index but has no handler, so choosing it does nothing.
  mTitleIdx = add(">> Plugin menu <<");
  mMenu->AddSeparator();
  mAboutIdx = add("About ...");
  mMenu->AddSeparator();
  mManualIdx = add("Open manual ...");
  mChangelogIdx = add("Changelog ...");
  // Only the update entry depends on the Config. The manual and data folder entries always appear,
  // and they do nothing when the folder is empty.
  if (mConfig.mCheckUpdateAction >= 0)
    mUpdateIdx = add("Check for update ...");
  mMenu->AddSeparator();
  mDataFolderIdx = add("Open data folder ...");
  if (const IParam* tips = Param(mConfig.mTooltipsParam))
  {
    mMenu->AddSeparator();
    // The entry is ticked when the tooltips parameter's integer value is 1.
    mTooltipsIdx = add("Tooltips", tips->Int() == 1 ? IPopupMenu::Item::kChecked : 0);
  }
  if (const IParam* opt = Param(mConfig.mOptionParam))
  {
    mMenu->AddSeparator();
    AddValueSubmenu(opt->GetName(), *opt, ESubmenu::Option, mConfig.mOptionParam, ChoiceOf(*opt));
  }
  if (mConfig.mResetGuiSizeAction >= 0)
  {
    mMenu->AddSeparator();
    mResetSizeIdx = add("Reset GUI size");
  }
  if (mConfig.mResetGuiScaleAction >= 0)
  {
    mMenu->AddSeparator();
    mResetScaleIdx = add("Reset GUI scale");
  }
  if (mConfig.mMinGuiScaleAction >= 0)
    mMinScaleIdx = add("Set min GUI scale");
  if (!mConfig.mParamSubmenus.empty())
  {
    mMenu->AddSeparator();
    for (int idx : mConfig.mParamSubmenus)
      if (const IParam* p = Param(idx))
        AddValueSubmenu(p->GetName(), *p, ESubmenu::Param, idx, ChoiceOf(*p));
  }
  if (!mConfig.mExtraParams.empty())
  {
    mMenu->AddSeparator();
    for (std::size_t i = 0; i < mConfig.mExtraParams.size(); ++i)
      if (const IParam* p = mConfig.mExtraParams[i])
        AddValueSubmenu(p->GetName(), *p, ESubmenu::Extra, int(i),
                        mConfig.mExtraTicked ? mConfig.mExtraTicked(int(i)) : ChoiceOf(*p));
  }
  if (!mConfig.mExtraItemTexts.empty())
  {
    mMenu->AddSeparator();
    for (const auto& text : mConfig.mExtraItemTexts)
      mExtraItemIdx.push_back(add(text.c_str()));
  }
  if (GetUI())
    GetUI()->CreatePopupMenu(*this, *mMenu, mRECT);
}

void IBInfoMenuVT::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  // Every close resets the control value and redraws, even when nothing was chosen.
  SetValue(0.0);
  SetDirty(false);
  // A negative chosen index means the menu was dismissed without a pick.
  if (!menu || !mMenu || menu->GetChosenItemIdx() < 0)
    return;
  const int chosen = menu->GetChosenItemIdx();
  if (menu == mMenu.get())
  {
    IGraphics* g = GetUI();
    // For example, folder "/data" and plugin name "X" open "/data/X manual.pdf".
    const std::string folder = mConfig.mDataFolder.Get();
    // Indices left at -1 never equal a chosen index, so entries that were left out cannot match.
    // The extra items are tried last.
    if (chosen == mAboutIdx) ReportAction(mConfig.mAboutAction);
    else if (chosen == mUpdateIdx) ReportAction(mConfig.mCheckUpdateAction);
    else if (chosen == mManualIdx && !folder.empty() && g)
      g->OpenURL(FileURLFromPath(folder + "/" + mConfig.mPluginName + " manual.pdf"));
    else if (chosen == mChangelogIdx && g) g->OpenURL(mConfig.mChangelogUrl.Get());
    else if (chosen == mDataFolderIdx && !folder.empty() && g) g->OpenURL(FileURLFromPath(folder));
    else if (chosen == mTooltipsIdx)
    {
      if (const IParam* tips = Param(mConfig.mTooltipsParam))
        SetParamDoubleFromMenu(mConfig.mTooltipsParam, tips->Int() == 1 ? 0.0 : 1.0, false);
    }
    else if (chosen == mResetSizeIdx) ReportAction(mConfig.mResetGuiSizeAction);
    else if (chosen == mResetScaleIdx) ReportAction(mConfig.mResetGuiScaleAction);
    else if (chosen == mMinScaleIdx) ReportAction(mConfig.mMinGuiScaleAction);
    else
      for (std::size_t i = 0; i < mExtraItemIdx.size(); ++i)
        if (chosen == mExtraItemIdx[i] && i < mConfig.mExtraItemActions.size())
          ReportAction(mConfig.mExtraItemActions[i]);
    return;
  }
  // Otherwise the pick came from a submenu, which is found by pointer among the submenus built for
  // the current menu.
  for (const Submenu& s : mSubmenus)
  {
    if (s.menu != menu)
      continue;
    if (s.kind == ESubmenu::Extra)
    {
      IParam* p = mConfig.mExtraParams[std::size_t(s.index)];
      // An extra parameter is set directly, with entry i giving min + i. If a base is set, it is
      // announced only by reporting mExtraParamBase plus its position. No parameter value is sent
      // for it.
      p->Set(p->GetMin() + chosen);
      if (mConfig.mExtraParamBase >= 0)
        ReportAction(mConfig.mExtraParamBase + s.index);
    }
    else if (const IParam* p = Param(s.index))
      SetParamIntFromMenu(s.index, int(p->GetMin()) + chosen);
    return;
  }
}

void IBInfoMenuVT::SetParamIntFromMenu(int paramIdx, int value)
{
  IParam* p = Param(paramIdx);
  // Nothing is set or sent when the value is already current, so re-picking the ticked entry has
  // no effect.
  if (!p || value == p->Int())
    return;
  p->Set(value);
  // The plain value goes out from the delegate and the normalized value from the UI.
  mPlugin->SendParameterValueFromDelegate(paramIdx, value, false);
  mPlugin->SendParameterValueFromUI(paramIdx, p->ToNormalized(value), true);
}

void IBInfoMenuVT::SetParamDoubleFromMenu(int paramIdx, double value, bool normalized)
{
  IParam* p = Param(paramIdx);
  if (!p)
    return;
  if (normalized)
  {
    // In normalized mode the value is compared, stored and sent as normalized in both calls.
    if (value == p->GetNormalized())
      return;
    p->SetNormalized(value);
    mPlugin->SendParameterValueFromDelegate(paramIdx, value, true);
    mPlugin->SendParameterValueFromUI(paramIdx, value, true);
  }
  else
  {
    if (value == p->Value())
      return;
    p->Set(value);
    mPlugin->SendParameterValueFromDelegate(paramIdx, value, false);
    mPlugin->SendParameterValueFromUI(paramIdx, p->ToNormalized(value), true);
  }
}
