// The editor's controls after changes they did not make (presets from the menu, reset, preset files,
// host state and program changes, values the plug-in sets itself): every bound control shows its
// parameter by the next tick, and the first choice, drag or click acts from what it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "editor/EditorByMouse.h"
#include "plugin/Orvalen3ParamTable.h"

namespace fs = std::filesystem;

namespace
{
constexpr const char* kEbuLu18 = "EBU R128 LU +18"; // Gating G10, Reference Offset -23
}

class ControlsFollowParams : public EditorByMouse
{
protected:
  // Bound controls that show another value than their parameter holds.
  int StaleControls(std::string* which = nullptr)
  {
    int n = 0;
    for (int i = 0; i < UI()->NControls(); ++i)
    {
      IControl* c = UI()->GetControl(i);
      const IParam* p = c ? c->GetParam() : nullptr;
      if (p && c->GetValue() != p->GetNormalized())
      {
        ++n;
        if (which)
          *which += std::string(p->GetName()) + " ";
      }
    }
    return n;
  }

  IBPresetMenuVT& Strip()
  {
    return *dynamic_cast<IBPresetMenuVT*>(UI()->GetControlWithTag(layout::kCtrlTagPresetMenu));
  }
  // The preset strip's menu, by mouse: a root item, or with sub the item of that submenu.
  void ChoosePresetMenuItem(const std::string& root, const std::string& sub = "")
  {
    Click(PresetName());
    ASSERT_NE(Menu(), nullptr);
    if (sub.empty())
    {
      ASSERT_FALSE(Item(0, root).Empty()) << root;
      Click(Item(0, root));
      return;
    }
    const IRECT r = Item(0, root);
    UI()->OnMouseOver(r.MW(), r.MH(), {});
    ASSERT_EQ(Menu()->NPanels(), 2);
    ASSERT_FALSE(Item(1, sub).Empty()) << sub;
    Click(Item(1, sub));
  }
};

// Each path sets parameters the controls show differently; a tick later no control is stale. The
// tick is the host's idle call, or the window's own frame where the host gives none.
class ControlsFollowRestores : public ControlsFollowParams,
                               public testing::WithParamInterface<std::tuple<int, bool>>
{
protected:
  // A value entered in the parameter's control, as the user enters it.
  void SetByControl(int paramIdx, double value)
  {
    IControl* c = ControlWithParam(paramIdx);
    ASSERT_NE(c, nullptr);
    c->SetValueFromUserInput(Plug().GetParam(paramIdx)->ToNormalized(value));
    Host().Idle();
  }
  // A state away from the defaults and from the factory preset, as a user leaves it.
  void MoveAway()
  {
    SetByControl(kGate_mode, 0);
    SetByControl(kRefOffset, 5.0);
    SetByControl(kDisplayMode, 1);
    SetByControl(kLoudness_Target, -16.0);
    SetByControl(kPreGain, 3.0);
    ASSERT_EQ(StaleControls(), 0);
  }
  void Tick(bool hostIdle)
  {
    if (hostIdle)
      Host().Idle();
    else
      UI()->OnGUIIdle();
  }
};

TEST_P(ControlsFollowRestores, NoControlStaysStale)
{
  const auto [path, hostIdle] = GetParam();
  MoveAway();
  IByteChunk saved;
  switch (path)
  {
  case 0: // factory preset from the editor's menu
    ChoosePresetMenuItem("Factory", kEbuLu18);
    break;
  case 1: // "Reset to default"
    ChoosePresetMenuItem("Reset to default");
    break;
  case 2: // a preset file loaded from the menu
  {
    const fs::path file = fs::path(Plug().mDataPath.Get()) / "Other.vrs";
    SetByControl(kGate_mode, 3);
    SetByControl(kRefOffset, -7.0);
    mPrompts->filePath = file.string();
    ChoosePresetMenuItem("Save preset ...");
    Host().Idle(2);
    ASSERT_TRUE(fs::exists(file));
    MoveAway();
    ChoosePresetMenuItem("Load preset ...");
    UI()->OnGUIIdle(); // the choice asks for the file
    UI()->OnGUIIdle(); // the answer loads it
    EXPECT_EQ(Param(kGate_mode), 3);
    break;
  }
  case 3: // the host's state restore (effSetChunk, setState)
    ASSERT_TRUE(Host().SaveState(saved));
    SetByControl(kGate_mode, 2);
    SetByControl(kRefOffset, -20.0);
    SetByControl(kDisplayMode, 0);
    ASSERT_TRUE(Host().RestoreState(saved));
    break;
  case 4: // the host's program change (effSetProgram): the slot's state
    Plug().ModifyCurrentPreset("Mine");
    SetByControl(kGate_mode, 2);
    SetByControl(kRefOffset, -20.0);
    SetByControl(kDisplayMode, 0);
    ASSERT_TRUE(Plug().RestorePreset(0));
    break;
  case 5: // values the plug-in sets itself, on no control's behalf
    Plug().GetParam(kGate_mode)->Set(2);
    Plug().GetParam(kRefOffset)->Set(-11.0);
    Plug().GetParam(kDisplayMode)->Set(0);
    break;
  }
  const int before = StaleControls();
  Tick(hostIdle);
  std::string which;
  EXPECT_EQ(StaleControls(&which), 0) << which << "(stale before the tick: " << before << ")";
}

std::string RestorePathName(const testing::TestParamInfo<std::tuple<int, bool>>& info)
{
  static const char* names[] = {"FactoryPreset", "ResetToDefault", "PresetFile",
                                "StateRestore",  "ProgramChange",  "PluginsOwnValue"};
  return std::string(names[std::get<0>(info.param)]) + (std::get<1>(info.param) ? "HostIdle" : "WindowFrameOnly");
}

INSTANTIATE_TEST_SUITE_P(Paths, ControlsFollowRestores, testing::Combine(testing::Range(0, 6), testing::Bool()),
                         RestorePathName);

// A value set on another thread (the host's, the kit's timer) reaches the controls at the editor's
// next tick, on the editor's thread.
TEST_F(ControlsFollowParams, ValueSetOnAnotherThreadShowsAtTheNextTick)
{
  IControl* gate = ControlWithParam(kGate_mode);
  ASSERT_NE(gate, nullptr);
  std::thread([&] { Plug().GetParam(kGate_mode)->Set(3); }).join();
  EXPECT_NE(gate->GetValue(), Plug().GetParam(kGate_mode)->GetNormalized());
  UI()->OnGUIIdle();
  EXPECT_EQ(gate->GetValue(), Plug().GetParam(kGate_mode)->GetNormalized());
}

// The user's steps after a factory preset from the menu, each acting from what the control shows.
TEST_F(ControlsFollowParams, ChoiceDragAndClickAfterAPresetActFromTheShownValue)
{
  ASSERT_NE(ControlWithParam(kSetup), nullptr);
  Click(ControlWithParam(kSetup)->GetRECT());
  Host().Idle();
  ASSERT_EQ(Param(kSetup), 1);
  ASSERT_EQ(Param(kSetupPage), 0); // Main 1
  ChoosePresetMenuItem("Factory", kEbuLu18);
  Host().Idle();
  ASSERT_EQ(Param(kGate_mode), 2);
  ASSERT_EQ(Param(kRefOffset), -23.0);

  // Gate Mode "Off" from its menu.
  IControl* gate = ControlWithParam(kGate_mode);
  ASSERT_NE(gate, nullptr);
  Click(gate->GetRECT());
  ASSERT_NE(Menu(), nullptr);
  Click(Item(0, "Off"));
  Host().Idle();
  EXPECT_EQ(Param(kGate_mode), 0);

  // "Offset (db)" dragged 4 px upward, a motion event at a time with ticks between.
  IControl* offset = ControlWithParam(kRefOffset);
  ASSERT_NE(offset, nullptr);
  const IRECT r = offset->GetRECT();
  UI()->OnMouseDown(r.MW(), r.MH(), {});
  Host().Idle();
  for (int i = 1; i <= 4; ++i)
  {
    UI()->OnMouseDrag(r.MW(), r.MH() - float(i), 0.f, -1.f, {});
    Host().Idle();
  }
  UI()->OnMouseUp(r.MW(), r.MH() - 4.f, {});
  Host().Idle();
  EXPECT_DOUBLE_EQ(Param(kRefOffset), -13.0);

  // Graph view on, then "Reset to default": the switch's first click turns it on again.
  IControl* view = ControlWithParam(kDisplayMode);
  ASSERT_NE(view, nullptr);
  Click(view->GetRECT());
  Host().Idle();
  ASSERT_EQ(Param(kDisplayMode), 1);
  ChoosePresetMenuItem("Reset to default");
  Host().Idle();
  ASSERT_EQ(Param(kDisplayMode), 0);
  EXPECT_EQ(view->GetValue(), 0.0);
  Click(view->GetRECT());
  Host().Idle();
  EXPECT_EQ(Param(kDisplayMode), 1);
}

// A choice made before any tick (the parameter changed in this very frame) still acts.
TEST_F(ControlsFollowParams, ChoiceComparesWithTheParameterNotTheStaleControl)
{
  IControl* gate = ControlWithParam(kGate_mode);
  ASSERT_NE(gate, nullptr);
  const IParam& p = *Plug().GetParam(kGate_mode);
  ASSERT_EQ(p.Int(), 0);
  Plug().GetParam(kGate_mode)->Set(2); // no tick: the control still shows "Off"
  gate->SetValueFromUserInput(p.ToNormalized(0));
  EXPECT_EQ(p.Int(), 0);
  EXPECT_EQ(gate->GetValue(), p.GetNormalized());
}

// The preset strip and the menu's tick after a host's restore or program change: the name the restored
// state carries, at once and after the editor is opened again.
class PresetStripFollowsHost : public ControlsFollowParams,
                               public testing::WithParamInterface<int>
{
protected:
  // Draws what is dirty, as a frame does.
  void Frame()
  {
    UI()->OnGUIIdle();
    UI()->Draw();
  }
  std::string StripShows() { return Strip().GetTooltip(); }
  // The ticked items of the preset menu's submenus, by name.
  std::vector<std::string> TickedPresets()
  {
    std::vector<std::string> ticked;
    Strip().ShowPresetMenu();
    for (int level : {0})
    {
      IPopupMenu* root = Menu() ? Menu()->GetPanelMenu(level) : nullptr;
      for (int i = 0; root && i < root->NItems(); ++i)
        if (IPopupMenu* sub = root->GetItem(i)->GetSubmenu())
          for (int k = 0; k < sub->NItems(); ++k)
            if (sub->GetItem(k)->GetChecked())
              ticked.push_back(sub->GetItem(k)->GetText());
    }
    UI()->OnKeyDown(IKeyPress("", kVK_ESCAPE));
    return ticked;
  }
};

TEST_P(PresetStripFollowsHost, StripAndTickShowTheRestoredName)
{
  Frame();
  ASSERT_EQ(StripShows(), "Preset menu: Init");
  IByteChunk initState;
  ASSERT_TRUE(Host().SaveState(initState));
  ChoosePresetMenuItem("Factory", "ATSC A 85 LKFS");
  Frame();
  ASSERT_EQ(StripShows(), "Preset menu: ATSC A 85 LKFS");
  EXPECT_EQ(TickedPresets(), std::vector<std::string>{"ATSC A 85 LKFS"});

  switch (GetParam())
  {
  case 0: // the host's state restore
    ASSERT_TRUE(Host().RestoreState(initState));
    break;
  case 1: // the host's program change to a slot holding that state
    Plug().FillPreset(0, "Init", initState);
    ASSERT_TRUE(Plug().RestorePreset(0));
    break;
  case 2: // the host names the program
    Plug().ModifyCurrentPreset("Init");
    break;
  }
  Frame();
  EXPECT_EQ(StripShows(), "Preset menu: Init");
  EXPECT_EQ(TickedPresets(), std::vector<std::string>{"Init"});
  CloseEditor();
  ASSERT_NE(OpenEditor(), nullptr);
  Frame();
  EXPECT_EQ(StripShows(), "Preset menu: Init");
}

std::string HostPathName(const testing::TestParamInfo<int>& info)
{
  static const char* names[] = {"StateRestore", "ProgramChange", "ProgramName"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Paths, PresetStripFollowsHost, testing::Range(0, 3), HostPathName);
