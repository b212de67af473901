// The editor's own menus and text entry as a user drives them: mouse presses and keys into the graphics
// context, answers at the GUI ticks the host's idle gives. Only file dialogs are scripted.
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/IBPresetMenuVT.h"
#include "editor/EditorByMouse.h"
#include "editor/Orvalen3LayoutTable.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "kit/graphics/ITextEntryControl.h"
#include "plugin/Orvalen3ParamTable.h"

namespace fs = std::filesystem;

class EditorMenusByMouse : public EditorByMouse
{
};

TEST_F(EditorMenusByMouse, PluginMenuChoicesAndItsSubmenu)
{
  ASSERT_EQ(Param(kTooltips), 1.0);
  Click(PluginMenuButton());
  ASSERT_NE(Menu(), nullptr);
  const IRECT tooltips = Item(0, "Tooltips");
  ASSERT_FALSE(tooltips.Empty());
  Hover(tooltips);
  Click(tooltips);
  EXPECT_EQ(Menu(), nullptr);
  Host().Idle();
  EXPECT_EQ(Param(kTooltips), 0.0);
  EXPECT_FALSE(UI()->TooltipsEnabled());

  Click(PluginMenuButton());
  Hover(Item(0, "Fixed GUI Scale"));
  ASSERT_EQ(Menu()->NPanels(), 2);
  Click(Item(1, "125%"));
  Host().Idle(); // the choice
  Host().Idle(); // the resize it asked for, once no menu is open
  EXPECT_DOUBLE_EQ(Param(kGUIScale), 1.25);
  EXPECT_FLOAT_EQ(UI()->GetDrawScale(), 1.25f);
}

TEST_F(EditorMenusByMouse, PluginMenuByKeyboardOpensTheAboutBox)
{
  Click(PluginMenuButton());
  Key(kVK_DOWN); // the title
  Key(kVK_DOWN); // "About ..."
  ASSERT_EQ(Menu()->GetHighlight(0), 2);
  Key(kVK_RETURN);
  Host().Idle(); // the choice raises the request
  Host().Idle(); // the idle step shows the box
  ASSERT_EQ(mPrompts->boxes.size(), 1u);
  EXPECT_EQ(mPrompts->boxes[0].first, "About");
}

TEST_F(EditorMenusByMouse, PresetMenuFactorySubmenuAndSaveDialog)
{
  Click(PresetName());
  ASSERT_NE(Menu(), nullptr);
  Hover(Item(0, "Factory"));
  ASSERT_EQ(Menu()->NPanels(), 2);
  const std::string second = Plug().mPresetStore.mFactoryPresets.at(1)->mName;
  // Fifty-one presets do not fit the window: the submenu scrolls, and the second is in view.
  EXPECT_FALSE(Menu()->GetScrollDownRect(1).Empty());
  Click(Item(1, second));
  Host().Idle();
  EXPECT_EQ(std::string(Plug().GetPresetName(Plug().GetCurrentPresetIdx())), second);

  const fs::path target = fs::path(Plug().mDataPath.Get()) / "Mine.vrs";
  mPrompts->filePath = target.string();
  Click(PresetName());
  Click(Item(0, "Save preset ..."));
  Host().Idle(); // the choice asks for the file
  Host().Idle(); // the answer saves
  EXPECT_EQ(mPrompts->lastAction, EFileAction::Save);
  EXPECT_TRUE(fs::exists(target));
}

TEST_F(EditorMenusByMouse, ValueFieldTakesATypedValue)
{
  IControl* field = ControlWithParam(kPreGain);
  ASSERT_NE(field, nullptr);
  const IRECT r = field->GetRECT();
  UI()->OnMouseDblClick(r.MW(), r.MH(), {});
  ITextEntryControl* entry = UI()->GetTextEntry();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetRECT(), r);
  for (const char* c : {"-", "3", ".", "5"})
    Key(0, c);
  Key(kVK_RETURN);
  Host().Idle();
  EXPECT_DOUBLE_EQ(Param(kPreGain), -3.5);

  UI()->OnMouseDblClick(r.MW(), r.MH(), {});
  Key(0, "9");
  Key(kVK_ESCAPE);
  Host().Idle();
  EXPECT_DOUBLE_EQ(Param(kPreGain), -3.5);
}

TEST_F(EditorMenusByMouse, GraphViewMenuChoosesItsSetting)
{
  SetParamAndIdle(kDisplayMode, 1);
  IControl* timescale = ControlWithParam(kGraphTimescale);
  ASSERT_NE(timescale, nullptr);
  ASSERT_FALSE(timescale->IsHidden());
  Click(timescale->GetRECT());
  ASSERT_NE(Menu(), nullptr);
  WDL_String text;
  Plug().GetParam(kGraphTimescale)->GetDisplay(5.0, false, text);
  Click(Item(0, text.Get()));
  Host().Idle();
  EXPECT_EQ(Param(kGraphTimescale), 5.0);
}

TEST_F(EditorMenusByMouse, ClosingWithAMenuOrEntryOpenLeavesNothingBehind)
{
  // A choice made but not yet completed when the editor closes changes nothing.
  Click(PluginMenuButton());
  Click(Item(0, "Tooltips"));
  CloseEditor();
  Host().Idle();
  EXPECT_EQ(Param(kTooltips), 1.0);

  ASSERT_NE(OpenEditor(), nullptr);
  Leave(*mPrompts);
  IControl* field = ControlWithParam(kPreGain);
  UI()->OnMouseDblClick(field->GetRECT().MW(), field->GetRECT().MH(), {});
  ASSERT_NE(UI()->GetTextEntry(), nullptr);
  CloseEditor();
  Host().Idle();

  ASSERT_NE(OpenEditor(), nullptr);
  Leave(*mPrompts);
  Click(PluginMenuButton());
  EXPECT_TRUE(Plug().PopupMenuShowing());
  CloseEditor();
  EXPECT_FALSE(Plug().PopupMenuShowing());
  Host().Idle();
}

TEST_F(EditorMenusByMouse, TwoInstancesKeepTheirMenusApart)
{
  HeadlessHost other;
  other.SetChannels(2, 2);
  other.Reset(48000.0, 512);
  Orvalen3& second = other.PlugAs<Orvalen3>();
  auto make = second.mMakeGraphicsFunc;
  ScriptedPrompts* secondPrompts = nullptr;
  second.mMakeGraphicsFunc = [&] {
    auto g = make();
    auto p = std::make_unique<ScriptedPrompts>();
    secondPrompts = p.get();
    Leave(*p);
    g->SetBackend(std::make_unique<IGraphicsRecorder>());
    g->SetPromptProvider(std::move(p));
    return g;
  };
  IGraphics* g2 = second.OpenWindow();
  ASSERT_NE(g2, nullptr);
  // Both menus open at once; the choice in the first reaches only the first.
  Click(PluginMenuButton());
  const IRECT button2 = g2->GetControlWithTag(layout::kCtrlTagPluginMenu)->GetRECT();
  g2->OnMouseDown(button2.MW(), button2.MH(), {});
  g2->OnMouseUp(button2.MW(), button2.MH(), {});
  ASSERT_NE(g2->GetPopupMenuControl(), nullptr);
  Click(Item(0, "Tooltips"));
  Host().Idle();
  other.Idle();
  EXPECT_EQ(Param(kTooltips), 0.0);
  EXPECT_EQ(second.GetParam(kTooltips)->Value(), 1.0);
  EXPECT_NE(g2->GetPopupMenuControl(), nullptr);
  second.CloseWindow();
}

// The user turning elsewhere (a press outside the window, another window taking the keyboard) closes an
// open menu without a choice and commits an open entry, as a click beside them in the editor does.
TEST_F(EditorMenusByMouse, TurningElsewhereClosesTheMenuAndCommitsTheEntry)
{
  Click(PluginMenuButton());
  Hover(Item(0, "Tooltips"));
  ASSERT_NE(Menu(), nullptr);
  UI()->OnInputElsewhere();
  EXPECT_EQ(Menu(), nullptr);
  Host().Idle();
  EXPECT_EQ(Param(kTooltips), 1.0);
  EXPECT_FALSE(Plug().PopupMenuShowing());

  const IRECT r = ControlWithParam(kPreGain)->GetRECT();
  UI()->OnMouseDblClick(r.MW(), r.MH(), {});
  ASSERT_NE(UI()->GetTextEntry(), nullptr);
  for (const char* c : {"-", "6"})
    Key(0, c);
  UI()->OnInputElsewhere();
  EXPECT_EQ(UI()->GetTextEntry(), nullptr);
  Host().Idle();
  EXPECT_DOUBLE_EQ(Param(kPreGain), -6.0);

  // Nothing open: nothing happens.
  UI()->OnInputElsewhere();
  Host().Idle();
  EXPECT_DOUBLE_EQ(Param(kPreGain), -6.0);
}
