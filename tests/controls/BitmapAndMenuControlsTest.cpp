/*
 * Tests the editor's bitmap controls and its menu controls against a recording UI and a test
 * delegate. Each test builds a BitmapFixture, attaches a control to the recording UI, sends mouse
 * events through ui.g, and checks three things: the delegate's parameter values and its logs
 * (fromUI, changes, fromDelegate), what the prompts recorded (menu texts, URLs), and the draw
 * calls that DrawOnly returns. Menu choices are preset in the prompts before the click, and
 * ui.Tick() runs after such a click before the outcome is checked.
 */
#include <gtest/gtest.h>

#include "controls/IBBitmapControlsVT.h"
#include "controls/IBInfoMenuVT.h"
#include "controls/IVPopupMenuVT.h"
#include "controls/ValueText.h"
#include "graphics_support/GraphicsTestSupport.h"
#include "kit/graphics/Utf8.h"
#include "resources/EmbeddedResources.h"

namespace
{
struct BitmapFixture
{
  // Tests rely on these indices and starting values: 1 and 2 start false, 3 starts true, and 4
  // starts at entry 1 of three.
  BitmapFixture()
  {
    ui.g.SetResources(EmbeddedResources());
    d.GetParam(1)->InitBool("Play", false);
    d.GetParam(2)->InitBool("Reset", false);
    d.GetParam(3)->InitBool("Toggle Tooltips", true);
    d.GetParam(4)->InitEnum("Mode", 1, {"LRA", "PLR", "PSR"});
  }
  IBitmap Load(const char* name, int frames) { return ui.g.LoadBitmap(name, frames); }
  TestDelegate d;
  // Members are built in declaration order, so d already exists when ui takes its address.
  RecordingUI ui{&d};
};
} // namespace

TEST(BitmapControls, StaticBitmapFrameFollowsValue)
{
  BitmapFixture f;
  auto* lamp = f.ui.Attach<IBBitmapControlVT>(10.f, 20.f, f.Load("readoutLED.png", 4));
  // readoutLED.png is 10 by 10 per frame, so the control's rect is its position plus one frame.
  EXPECT_EQ(lamp->GetRECT(), IRECT(10, 20, 20, 30));
  // Frames are counted from 1 and the pairs follow frame = 1 + value × 3; for example, 2/3 gives
  // frame 3.
  for (auto [value, frame] : {std::pair{0.0, 1}, {1.0 / 3, 2}, {2.0 / 3, 3}, {1.0, 4}})
  {
    lamp->SetValue(value);
    const auto calls = f.ui.DrawOnly(*lamp);
    EXPECT_EQ(calls[0].frame, frame) << value;
    EXPECT_EQ(calls[0].bitmap, "readoutLED.png");
  }
  f.ui.g.OnMouseDown(15, 25, IMouseMod(false, true)); // right click: no prompt, nothing
  EXPECT_EQ(f.ui.prompts->menuCalls + f.ui.prompts->textCalls, 0);
}

TEST(BitmapControls, PushButtonReturnsToZeroWhenReleasedOutside)
{
  BitmapFixture f;
  // reset.png is 30 by 30, so the rect spans 224 to 254 and 8 to 38. The press at (230, 10) lands
  // inside it and the release at (600, 300) lies outside.
  auto* push = f.ui.Attach<IBPushControlVT>(224.f, 8.f, 2, f.Load("reset.png", 2));
  f.ui.g.OnMouseDown(230, 10, IMouseMod());
  EXPECT_TRUE(f.d.GetParam(2)->Bool());
  EXPECT_EQ(f.ui.DrawOnly(*push)[0].frame, 2);
  f.ui.g.OnMouseUp(600, 300, IMouseMod());
  EXPECT_FALSE(f.d.GetParam(2)->Bool());
  // The release outside still sends the return to zero after the press's 1.0.
  EXPECT_EQ(f.d.fromUI, (std::vector<std::pair<int, double>>{{2, 1.0}, {2, 0.0}}));
}

TEST(BitmapControls, SwitchTogglesAndHiddenSwitchStillReacts)
{
  BitmapFixture f;
  auto* sw = f.ui.Attach<IBSwitchControlVT>(189.f, 8.f, 1, f.Load("play.png", 2), false, true);
  // The first toggle takes a full press and release, but the second check follows a mouse down
  // alone.
  f.ui.g.OnMouseDown(195, 10, IMouseMod());
  f.ui.g.OnMouseUp(195, 10, IMouseMod());
  EXPECT_TRUE(f.d.GetParam(1)->Bool());
  f.ui.g.OnMouseDown(195, 10, IMouseMod());
  EXPECT_FALSE(f.d.GetParam(1)->Bool());
  EXPECT_TRUE(f.ui.DrawOnly(*sw).empty()); // invisible: no bitmap, no highlight
  sw->mVisible = true;
  f.ui.g.EnableMouseOver(true);
  f.ui.g.OnMouseOver(195, 10, IMouseMod());
  const auto calls = f.ui.DrawOnly(*sw);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, "FillRoundRect");
  // The hover highlight is white at alpha 16 over the whole rect, drawn before the bitmap.
  EXPECT_EQ(calls[0].color, IColor(16, 255, 255, 255));
  EXPECT_EQ(calls[0].rect, sw->GetRECT());
}

TEST(BitmapControls, UpdateIconIgnoresPushedValues)
{
  BitmapFixture f;
  auto* icon = f.ui.Attach<IBUpdateControlVT>(141.f, 13.f, f.Load("iconupdateavailable.png", 2), 191);
  icon->SetValueFromDelegate(1.0);
  // A value pushed from the delegate leaves frame 1 in place, because the frame follows hover
  // instead.
  EXPECT_EQ(f.ui.DrawOnly(*icon)[0].frame, 1);
  EXPECT_EQ(icon->GetTooltip(), "Click to check for updates");
  f.ui.g.EnableMouseOver(true);
  f.ui.g.OnMouseOver(145, 20, IMouseMod());
  EXPECT_EQ(f.ui.DrawOnly(*icon)[0].frame, 2);
  f.ui.g.OnMouseDown(145, 20, IMouseMod());
  // The click reports the action index given at construction, 191, with source kUI.
  EXPECT_EQ(f.d.changes.back(), std::make_pair(191, kUI));
}

TEST(BitmapControls, CornerResizerActions)
{
  BitmapFixture f;
  const IBitmap bm = f.Load("button_resize.png", 2);
  f.ui.g.AttachCornerResizer(
    std::make_unique<IBCornerResizerControlVT>(f.ui.g.GetBounds(), bm, 200, 201, 202, 203, 0), EUIResizerMode::Scale,
    true);
  auto* r = f.ui.g.GetControl(f.ui.g.NControls() - 1);
  // The resizer sits in the bottom-right corner of the 832 by 446 bounds, sized by the 16 by 16
  // frame of button_resize.png.
  EXPECT_EQ(r->GetRECT(), IRECT(816, 430, 832, 446));
  const IMouseMod ctrl(true, false, false, true, false);
  f.ui.g.OnMouseDblClick(820, 440, ctrl);
  f.ui.g.OnMouseDblClick(820, 440, IMouseMod());
  // A Ctrl double-click reports the fourth index (203) and a plain double-click the second (201),
  // in that order.
  EXPECT_EQ(f.d.changes, (std::vector<std::pair<int, EParamSource>>{{203, kUI}, {201, kUI}}));
  f.d.changes.clear();
  f.ui.g.OnMouseDown(820, 440, IMouseMod()); // plain drag resizes
  f.ui.g.OnMouseDrag(900, 500, 80, 60, IMouseMod());
  f.ui.g.OnMouseUp(900, 500, IMouseMod());
  EXPECT_EQ(f.ui.g.Width(), 900);
  EXPECT_EQ(f.d.changes, (std::vector<std::pair<int, EParamSource>>{{200, kUI}}));
  // After the drag to (900, 500), the resizer follows the new corner: 900 − 16 = 884 and 500 − 16
  // = 484.
  EXPECT_EQ(r->GetRECT(), IRECT(884, 484, 900, 500));
  f.d.changes.clear();
  f.ui.g.OnMouseDown(890, 490, ctrl); // Ctrl-drag rescales
  f.ui.g.OnMouseDrag(1800, 1000, 900, 500, ctrl);
  // Dragging from 900 by 500 to 1800 by 1000 doubles the draw scale and reports the third index
  // (202) instead of the first.
  EXPECT_FLOAT_EQ(f.ui.g.GetDrawScale(), 2.f);
  EXPECT_EQ(f.d.changes, (std::vector<std::pair<int, EParamSource>>{{202, kUI}}));
}

TEST(MenuControls, ShortenMiddle)
{
  const std::string n28 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";
  // Here 12 leading characters, " ... " and 11 trailing characters make 28. So a name of exactly
  // the limit is shortened, while the 27-character one below is kept.
  EXPECT_EQ(ShortenMiddle(n28, 28), "ABCDEFGHIJKL ... RSTUVWXYZ01");
  EXPECT_EQ(ShortenMiddle(n28.substr(0, 27), 28), n28.substr(0, 27));
  // With a limit as small as 6, the name comes back whole.
  EXPECT_EQ(ShortenMiddle(n28, 6), n28);
  // Characters, not bytes: a name of 30 two-byte letters keeps whole letters.
  std::string wide;
  for (int i = 0; i < 30; ++i) wide += "\xC3\xA9";
  const std::string s = ShortenMiddle(wide, 28);
  EXPECT_EQ(utf8::Length(s), 28u);
  EXPECT_EQ(utf8::Sanitize(s), s);
}

TEST(MenuControls, EnumSelectorMenuAndWheel)
{
  BitmapFixture f;
  auto* sel = f.ui.Attach<IVPopupMenuVT>(IRECT(0, 100, 80, 120), 4, ParameterControlLook, true, false);
  f.ui.prompts->menuChoice = 2;
  f.ui.g.OnMouseDown(10, 110, IMouseMod()); // hidden still opens its menu
  f.ui.Tick();
  EXPECT_EQ(f.ui.prompts->menuTexts, (std::vector<std::string>{"LRA", "PLR", "PSR"}));
  // The preset choice 2 lands on the parameter directly, as its enum index.
  EXPECT_EQ(f.d.GetParam(4)->Int(), 2);
  EXPECT_TRUE(f.ui.DrawOnly(*sel).empty());
  f.ui.g.OnMouseWheel(10, 110, IMouseMod(), 1.f); // up selects the previous entry
  EXPECT_EQ(f.d.GetParam(4)->Int(), 1);
  // A wheel of 5 steps from entry 1 stops at entry 0 instead of wrapping.
  f.ui.g.OnMouseWheel(10, 110, IMouseMod(), 5.f);
  EXPECT_EQ(f.d.GetParam(4)->Int(), 0);
  const auto sent = f.d.fromUI.size();
  f.ui.g.OnMouseWheel(10, 110, IMouseMod(), 0.5f); // below one step: nothing
  EXPECT_EQ(f.d.fromUI.size(), sent);
  sel->mVisible = true;
  // Once visible, the control's last draw call shows the current entry's text.
  EXPECT_EQ(f.ui.DrawOnly(*sel).back().text, "LRA");
  sel->mWheelSteps = false;
  f.ui.g.OnMouseWheel(10, 110, IMouseMod(), -1.f);
  // With mWheelSteps off, the wheel leaves the value unchanged.
  EXPECT_EQ(f.d.GetParam(4)->Int(), 0);
}

TEST(MenuControls, PluginMenuItemsAndChoices)
{
  BitmapFixture f;
  IBInfoMenuVT::Config cfg;
  cfg.mAboutAction = 190;
  cfg.mCheckUpdateAction = 191;
  cfg.mDataFolder.Set("/home/u/.local/share/Product");
  cfg.mChangelogUrl.Set("https://example.invalid/products/x#Changelog");
  cfg.mPluginName = "Product";
  cfg.mTooltipsParam = 3;
  cfg.mResetGuiSizeAction = 201;
  cfg.mResetGuiScaleAction = 203;
  cfg.mMinGuiScaleAction = 204;
  IParam fixedScale;
  fixedScale.InitEnum("Fixed GUI Scale", 0, {"50%", "100%", "300%"});
  cfg.mExtraParams = {&fixedScale};
  cfg.mExtraParamBase = 229;
  auto* menu = f.ui.Attach<IBInfoMenuVT>(&f.d, 8.f, 13.f, f.Load("pluginmenu.png", 2), cfg);
  f.ui.g.OnMouseDown(10, 15, IMouseMod());
  EXPECT_EQ(f.ui.prompts->menuTexts,
            (std::vector<std::string>{">> Plugin menu <<", "", "About ...", "", "Open manual ...", "Changelog ...",
                                      "Check for update ...", "", "Open data folder ...", "", "Tooltips", "",
                                      "Reset GUI size", "", "Reset GUI scale", "Set min GUI scale", "",
                                      "Fixed GUI Scale"}));
  // Item 10 is "Tooltips", checked because parameter 3 starts true.
  EXPECT_TRUE(menu->GetMenu()->GetItem(10)->GetChecked());

  // Sets the recorded menu answer (item and submenu owner) and then clicks the icon, so each call
  // opens the menu anew.
  auto choose = [&](int item, int sub = -1) {
    f.ui.prompts->menuChoice = item;
    f.ui.prompts->submenuOf = sub;
    f.ui.g.OnMouseDown(10, 15, IMouseMod());
    f.ui.Tick();
  };
  choose(2);
  choose(14);
  // Item 2 ("About ...") reports 190 and item 14 ("Reset GUI scale") reports 203, the indices
  // given in cfg.
  EXPECT_EQ(f.d.changes, (std::vector<std::pair<int, EParamSource>>{{190, kUI}, {203, kUI}}));
  choose(4);
  // Items 4 and 8 open file URLs built from mDataFolder: the manual's PDF inside it, and the
  // folder itself.
  choose(8);
  // Encoded, so that the blank reaches the desktop as part of the file name.
  EXPECT_EQ(f.ui.prompts->urls, (std::vector<std::string>{"file:///home/u/.local/share/Product/Product%20manual.pdf",
                                                          "file:///home/u/.local/share/Product"}));
  choose(10); // tooltips off: host and OnParamChange told
  EXPECT_FALSE(f.d.GetParam(3)->Bool());
  EXPECT_EQ(f.d.fromUI.back(), std::make_pair(3, 0.0));
  EXPECT_EQ(f.d.fromDelegate.back(), std::make_pair(3, 0.0));
  // The submenu belongs to item 17, "Fixed GUI Scale", and entry 2 of it is "300%".
  choose(2, 17); // "300%" of the extra parameter
  EXPECT_EQ(fixedScale.Int(), 2);
  EXPECT_EQ(f.d.changes.back(), std::make_pair(229, kUI)); // the base id plus its position 0
  choose(0); // the title does nothing
  choose(-1);
}

TEST(MenuControls, SetParamFromMenuSendsOnlyChanges)
{
  BitmapFixture f;
  auto* menu = f.ui.Attach<IBInfoMenuVT>(&f.d, 8.f, 13.f, f.Load("pluginmenu.png", 2), IBInfoMenuVT::Config());
  menu->SetParamIntFromMenu(4, 1); // already 1
  EXPECT_TRUE(f.d.fromUI.empty());
  menu->SetParamIntFromMenu(4, 2);
  // A real change sets the value, sends exactly one fromUI entry and reports the index with source
  // kUI.
  EXPECT_EQ(f.d.GetParam(4)->Int(), 2);
  EXPECT_EQ(f.d.fromUI.size(), 1u);
  EXPECT_EQ(f.d.changes.back(), std::make_pair(4, kUI));
  menu->SetParamDoubleFromMenu(4, 1.0, true);
  // A double that maps to an unchanged or rejected value sends nothing: the parameter stays at 2
  // and fromUI keeps one entry.
  EXPECT_EQ(f.d.GetParam(4)->Int(), 2);
  EXPECT_EQ(f.d.fromUI.size(), 1u);
  menu->SetParamIntFromMenu(99, 1); // no such parameter
  EXPECT_EQ(f.d.fromUI.size(), 1u);
}
