/*
 * Draws the current preset's name, with optional previous and next bitmaps beside it. A click on
 * the name opens a menu of load, reset, save and save-default entries, plus factory and user
 * preset submenus. A preset from the store is applied by copying it into slot 0, restoring that
 * slot and informing the host. File operations instead prompt for a path, keep it in mFilePath and
 * report an action number for its handler to read. mPresetPosition is the previous/next buttons'
 * place in the factory list.
 */
#include "controls/IBPresetMenuVT.h"

#include "controls/ValueText.h"
#include "kit/IPlugAPIBase.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/Utf8.h"
#include "presets/IPresetStore.h"

// The user preset folder starts out as the dialog folder.
IBPresetMenuVT::IBPresetMenuVT(IPlugAPIBase* plugin, const IRECT& bounds, const Config& c)
  : IControl(bounds), mPlugin(plugin), mPresetStore(c.mPresetStore), mNameRect(c.mNameRect), mTextRect(c.mTextRect),
    mPrevRect(c.mPrevX, c.mPrevY, c.mPrevX + c.mPrevBitmap.FW(), c.mPrevY + c.mPrevBitmap.FH()),
    mNextRect(c.mNextX, c.mNextY, c.mNextX + c.mNextBitmap.FW(), c.mNextY + c.mNextBitmap.FH()),
    mShowButtons(c.mShowButtons), mPrevBitmap(c.mPrevBitmap), mNextBitmap(c.mNextBitmap),
    mMaxNameLength(c.mMaxNameLength), mLoadPresetAction(c.mLoadPresetAction), mSavePresetAction(c.mSavePresetAction),
    mSaveDefaultAction(c.mSaveDefaultAction), mScanUserPresetsAction(c.mScanUserPresetsAction),
    mDefaultPresetAction(c.mDefaultPresetAction), mAfterPresetAction(c.mAfterPresetAction),
    mDialogFolder(c.mDialogFolder), mExtension(c.mExtension), mUserPresetsFromFiles(c.mUserPresetsFromFiles),
    mUserPresetFolder(c.mDialogFolder)
{
  mText = c.mText;
  // Double clicks are handled as single clicks, so fast presses on previous or next each take a
  // step.
  mDblAsSingleClick = true;
}

void IBPresetMenuVT::ReportAction(int action)
{
  if (mPlugin && action >= 0)
    mPlugin->OnParamChange(action, kUI, -1);
}

std::string IBPresetMenuVT::FullName() const
{
  // The name is cut to at most 255 bytes. Without a plugin, the name is empty.
  return utf8::TruncateBytes(mPlugin ? mPlugin->GetPresetName(mPlugin->GetCurrentPresetIdx()) : "", 255);
}

std::string IBPresetMenuVT::ShownName() const { return ShortenMiddle(FullName(), mMaxNameLength); }

void IBPresetMenuVT::ApplyPreset(const IPreset& preset, bool filtered)
{
  if (!mPlugin)
    return;
  // The steps run in a fixed order: the store is handed the preset, the preset is copied into slot
  // 0 and restored from there, the host is informed, and then the after-preset action is reported.
  if (mPresetStore)
    mPresetStore->WriteDeferred(*mPlugin, preset);
  IPresetStore::CopyPresetToSlot(*mPlugin, preset, 0);
  mPlugin->RestorePreset(0, filtered);
  mPlugin->InformHostOfPresetChange();
  ReportAction(mAfterPresetAction);
}

void IBPresetMenuVT::OnMouseDown(float x, float y, const IMouseMod&)
{
  if (mNameRect.Contains(x, y))
  {
    // The scan action is reported before the menu is built from the store's lists.
    ReportAction(mScanUserPresetsAction);
    SetDirty(true);
    ShowPresetMenu();
    return;
  }
  if (!mShowButtons || !mPresetStore)
    return;
  const int n = int(mPresetStore->mFactoryPresets.size());
  if (mPrevRect.Contains(x, y))
  {
    // Stepping stops at the ends without applying anything. Previous at position 0 stays at 0, and
    // next past the last factory preset stays at n-1. With an empty list, both leave the position
    // at 0 and nothing is read.
    if (--mPresetPosition < 0)
      mPresetPosition = 0;
    else
      ApplyPreset(*mPresetStore->mFactoryPresets[std::size_t(mPresetPosition)], true);
  }
  else if (mNextRect.Contains(x, y))
  {
    if (++mPresetPosition >= n)
      mPresetPosition = std::max(0, n - 1);
    else
      ApplyPreset(*mPresetStore->mFactoryPresets[std::size_t(mPresetPosition)], true);
  }
  else
    return;
  // Only clicks on a button reach this point. A click elsewhere in the bounds returns without a
  // redraw.
  SetDirty(true);
}

void IBPresetMenuVT::OnMouseUp(float, float, const IMouseMod&) { SetDirty(true); }

void IBPresetMenuVT::OnMouseOver(float x, float y, const IMouseMod&)
{
  mHoverName = mNameRect.Contains(x, y);
  // Button hovers count only while the buttons are shown.
  mHoverPrev = mShowButtons && mPrevRect.Contains(x, y);
  mHoverNext = mShowButtons && mNextRect.Contains(x, y);
  SetDirty(false);
}

void IBPresetMenuVT::OnMouseOut()
{
  mHoverName = mHoverPrev = mHoverNext = false;
  SetDirty(false);
}

void IBPresetMenuVT::Draw(IGraphics& g)
{
  if (mShowButtons)
  {
    g.DrawBitmap(mPrevBitmap, mPrevRect, mHoverPrev ? 2 : 1, &mBlend);
    g.DrawBitmap(mNextBitmap, mNextRect, mHoverNext ? 2 : 1, &mBlend);
  }
  IText t = mText;
  if (mHoverName)
    t.mFGColor = IColor(t.mFGColor.A, 255, 255, 255);
  const std::string full = FullName();
  // A name short enough by length may still be wider than the area (wide capitals): shortened further
  // the same way until it fits.
  std::string shown = ShortenMiddle(full, mMaxNameLength);
  // Each pass shortens the name by one more character, down to 7 characters at the least. For
  // example, a 20-character name that is too wide tries 19, then 18, and so on, down to 7.
  for (int n = int(utf8::Length(shown)) - 1; n > 6 && g.MeasureText(t, shown) > mTextRect.W(); --n)
    shown = ShortenMiddle(full, n);
  g.DrawText(t, shown, mTextRect);
  SetTooltip("Preset menu: " + full);
  // The name is remembered so that OnGUIIdle can redraw when the preset name changes from
  // elsewhere.
  mDrawnName = full;
}

void IBPresetMenuVT::OnGUIIdle()
{
  if (FullName() != mDrawnName)
    SetDirty(false);
}

void IBPresetMenuVT::ShowPresetMenu()
{
  mMenu = std::make_unique<IPopupMenu>();
  mFactoryMenu = mUserMenu = nullptr;
  mMenu->AddItem(">> Preset menu <<");
  mMenu->AddSeparator();
  // Each index is read before its AddItem, so it equals the index that item receives.
  mLoadIdx = mMenu->NItems();
  mMenu->AddItem("Load preset ...");
  mResetIdx = mMenu->NItems();
  mMenu->AddItem("Reset to default");
  mMenu->AddSeparator();
  mSaveIdx = mMenu->NItems();
  mMenu->AddItem("Save preset ...");
  mSaveDefaultIdx = mMenu->NItems();
  mMenu->AddItem("Save as default");
  // The preset the current name belongs to is ticked: the first of that name, factory presets first.
  const std::string current = FullName();
  bool ticked = false;
  const auto addPreset = [&](IPopupMenu& sub, const IPreset& p) {
    // Only the first match is ticked, with factory presets checked before user presets because
    // they are added first. An empty current name ticks nothing.
    const bool tick = !ticked && !current.empty() && current == p.mName;
    ticked = ticked || tick;
    sub.AddItem(p.mName, tick ? IPopupMenu::Item::kChecked : IPopupMenu::Item::kNoFlags);
  };
  if (mPresetStore && !mPresetStore->mFactoryPresets.empty())
  {
    auto sub = std::make_unique<IPopupMenu>("Factory");
    for (const auto& p : mPresetStore->mFactoryPresets)
      addPreset(*sub, *p);
    // The submenu pointers are kept only for comparison in OnPopupMenuSelection.
    mFactoryMenu = sub.get();
    mMenu->AddSeparator();
    mMenu->AddItem("Factory", std::move(sub));
  }
  if (mPresetStore && !mPresetStore->mUserPresets.empty())
  {
    auto sub = std::make_unique<IPopupMenu>("User");
    for (const auto& p : mPresetStore->mUserPresets)
      addPreset(*sub, *p);
    mUserMenu = sub.get();
    mMenu->AddSeparator();
    mMenu->AddItem("User", std::move(sub));
  }
  if (GetUI())
    GetUI()->CreatePopupMenu(*this, *mMenu, mRECT);
}

void IBPresetMenuVT::PromptThenReport(EFileAction action, int actionNumber)
{
  // Without a UI, the action is reported at once with the empty path.
  mFilePath.Set("");
  if (!GetUI())
  {
    ReportAction(actionNumber);
    return;
  }
  // The action follows the dialog's answer; a cancelled dialog leaves the path empty.
  GetUI()->PromptForFile("", mDialogFolder.Get(), action, mExtension.Get(),
                         [this, actionNumber](const std::string& path, const std::string&, EFileWriteMode mode) {
                           // The callback stores the chosen write mode along with the path before
                           // reporting the action.
                           mFilePath.Set(path.c_str());
                           mWriteMode = mode;
                           ReportAction(actionNumber);
                           SetDirty(true);
                         });
}

void IBPresetMenuVT::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  if (!menu || !mMenu || menu->GetChosenItemIdx() < 0)
    return;
  const int k = menu->GetChosenItemIdx();
  if (menu == mMenu.get())
  {
    if (k == mLoadIdx) PromptThenReport(EFileAction::Open, mLoadPresetAction);
    else if (k == mSaveIdx) PromptThenReport(EFileAction::Save, mSavePresetAction);
    else if (k == mSaveDefaultIdx) ReportAction(mSaveDefaultAction);
    else if (k == mResetIdx)
    {
      // A configured default action takes precedence. Otherwise the store's default preset is
      // applied unfiltered.
      if (mDefaultPresetAction >= 0) ReportAction(mDefaultPresetAction);
      else if (mPresetStore) ApplyPreset(mPresetStore->mDefaultPreset, false);
    }
  }
  else if (menu == mFactoryMenu && mPresetStore && k < int(mPresetStore->mFactoryPresets.size()))
  {
    // Choosing a factory preset moves the previous/next position to it, and k is checked against
    // the current list size. A user preset resets the position to 0.
    mPresetPosition = k;
    ApplyPreset(*mPresetStore->mFactoryPresets[std::size_t(k)], true);
  }
  else if (menu == mUserMenu && mPresetStore && k < int(mPresetStore->mUserPresets.size()))
  {
    mPresetPosition = 0;
    const IPreset& p = *mPresetStore->mUserPresets[std::size_t(k)];
    if (mUserPresetsFromFiles)
    {
      // Loaded through the load action from the file named after the preset.
      mFilePath.Set((std::string(mUserPresetFolder.Get()) + "/" + p.mName + "." + mExtension.Get()).c_str());
      ReportAction(mLoadPresetAction);
    }
    else
      ApplyPreset(p, true);
  }
  // Any pick, including one that matched nothing, ends in a redraw that reports the value.
  SetDirty(true);
}
