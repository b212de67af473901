/*
 * Drives the plug-in's editor actions (plug-in menu and preset menu choices, file selectors, size
 * and scale actions, alert resets, log markers, colour scheme files and graph commands) on an
 * instance in a temporary data folder, with a HeadlessHost and scripted prompts answering the
 * dialogs. SetUp wraps the plug-in's graphics factory so that every editor it makes gets an
 * EditorPrompts, which records the menus, boxes, URLs and file answers and whose scripted fields
 * set each answer. Tests call OpenEditor before they use presetMenu, pluginMenu or prompts, which
 * stay null until then. Actions reach the plug-in through OnParamChange as from the UI, and many
 * of them finish only at a later GUI tick or host idle call, which the tests step one by one.
 * MakeAboutText and the web address builders are also checked on their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "controls/IBInfoMenuVT.h"
#include "controls/IBPresetMenuVT.h"
#include "controls/IGraphControl.h"
#include "controls/IVFileSelectorControlHiddenVT.h"
#include "editor/EditorFixture.h"
#include "editor/Orvalen3LayoutTable.h"
#include "kit/URLEncoding.h"
#include "plugin/AboutText.h"
#include "plugin/WebPages.h"
#include "presets/ColorScheme.h"

namespace fs = std::filesystem;

namespace
{
// Notes whether the plug-in saw its menu open.
class EditorPrompts : public ScriptedPrompts
{
public:
  // Notes, at the moment the menu is shown, whether the plug-in already counts a popup menu as
  // open, then lets the scripted answer go ahead.
  bool ChooseFromMenu(IPopupMenu& menu, const IRECT& bounds, MenuDone done) override
  {
    sawMenuShowing = plug && plug->PopupMenuShowing();
    return ScriptedPrompts::ChooseFromMenu(menu, bounds, std::move(done));
  }
  // Set by the fixture's graphics factory; stays null for prompts made without it.
  const Orvalen3* plug = nullptr;
  bool sawMenuShowing = false;
};

// Reads the whole file in binary, so line endings such as "\r\n" compare byte for byte.
std::string ReadFile(const fs::path& p)
{
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
} // namespace

// An instance in a temporary data root; the editor, when a test opens it, is the plug-in's own.
class EditorActionsTest : public EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    plug = &Plug();
    host = &Host();
    host->SetHost("Reaper");
    // The original factory is captured by value and still makes the editor; only the prompt
    // provider is added on top. Since prompts is replaced on every call, after the editor is
    // reopened it points at the new editor's prompts.
    auto make = plug->mMakeGraphicsFunc;
    plug->mMakeGraphicsFunc = [this, make] {
      auto g = make();
      // A factory that returns no editor gets no prompts, and prompts keeps its earlier value.
      if (g)
      {
        auto p = std::make_unique<EditorPrompts>();
        prompts = p.get();
        prompts->plug = plug;
        g->SetPromptProvider(std::move(p));
      }
      return g;
    };
  }

  // Fails the test at once if the editor, either tagged menu or any file selector is missing, so
  // the helpers below can dereference them without checks.
  void OpenEditor()
  {
    ASSERT_NE(EditorFixture::OpenEditor(), nullptr);
    presetMenu = dynamic_cast<IBPresetMenuVT*>(UI()->GetControlWithTag(layout::kCtrlTagPresetMenu));
    pluginMenu = dynamic_cast<IBInfoMenuVT*>(UI()->GetControlWithTag(layout::kCtrlTagPluginMenu));
    ASSERT_NE(presetMenu, nullptr);
    ASSERT_NE(pluginMenu, nullptr);
    for (int idx : plug->mFileSelectorIdx)
      ASSERT_NE(ControlAs<IVFileSelectorControlHiddenVT>(idx), nullptr);
  }

  // Sends the action's index as a parameter change from the UI, the way the editor's controls
  // report it.
  void Act(int action) { plug->OnParamChange(action, kUI, -1); }
  IVFileSelectorControlHiddenVT& Selector(int i)
  {
    // i is the selector's place in mFileSelectorIdx, not its control index.
    return *ControlAs<IVFileSelectorControlHiddenVT>(plug->mFileSelectorIdx[std::size_t(i)]);
  }
  // Takes a plain value, converts it to the parameter's normalized form and sets it as from the
  // UI.
  void SetUI(int idx, double value) { plug->SetParameterValue(idx, plug->GetParam(idx)->ToNormalized(value), true); }
  double Param(int idx) const { return plug->GetParam(idx)->Value(); }
  // Host notices of parameter changes since the last call, as parameter indices.
  std::vector<int> ChangedParams()
  {
    std::vector<int> idx;
    // Only parameter change events are kept, and the events are cleared afterwards, so each call
    // returns what happened since the call before.
    for (const HostEvent& e : host->Events())
      if (e.kind == HostEvent::kParamChange)
        idx.push_back(e.paramIdx);
    host->ClearEvents();
    return idx;
  }
  void AddLiveRecords(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      // Live records start unmarked, so a marker test can see which record SetMarker touched.
      LogRecord r{};
      r.mMarked = 0;
      plug->mLogRecords.AddCopy(r);
    }
  }
  // The plug-in menu as the prompt saw it: "-" for a separator, submenus as "name>".
  std::vector<std::string> ShownPluginMenu()
  {
    // With choice -1 the prompt picks nothing: the menu is only shown and read, and no item acts.
    prompts->menuChoice = -1;
    pluginMenu->OnMouseDown(0, 0, {});
    // The tick completes the menu's answer and closes it.
    Tick();
    std::vector<std::string> items;
    const IPopupMenu& m = *pluginMenu->GetMenu();
    for (int i = 0; i < m.NItems(); ++i)
    {
      const IPopupMenu::Item& it = *m.GetItem(i);
      // A separator is listed as "-" and a submenu's entry with a trailing ">", as in "Fixed GUI
      // Scale>".
      items.push_back(it.GetIsSeparator() ? "-" : it.GetText() + (it.GetSubmenu() ? ">" : ""));
    }
    return items;
  }
  int PluginMenuIndexOf(const std::string& text)
  {
    const std::vector<std::string> items = ShownPluginMenu();
    const auto it = std::find(items.begin(), items.end(), text);
    // -1 when no shown item has that text.
    return it == items.end() ? -1 : int(it - items.begin());
  }
  void ChoosePluginMenu(const std::string& text, int submenuItem = -1)
  {
    // Finding the index opens the menu once with no choice; the menu is then opened a second time
    // with the scripted choice.
    const int idx = PluginMenuIndexOf(text);
    ASSERT_GE(idx, 0) << text;
    // For a submenu item, submenuOf names the root entry and menuChoice the item inside it;
    // otherwise submenuOf is -1 and menuChoice is the root entry itself.
    prompts->submenuOf = submenuItem >= 0 ? idx : -1;
    prompts->menuChoice = submenuItem >= 0 ? submenuItem : idx;
    pluginMenu->OnMouseDown(0, 0, {});
    Tick();
  }
  // The editor's GUI tick: answers complete their actions.
  void Tick() { UI()->OnGUIIdle(); }
  // A click on the preset name, then the ticks that answer its menu and the file dialog a choice opens.
  void ClickPresetMenu()
  {
    // (600, 20) lies inside the preset bar's bounds (552, 13, 811, 36).
    presetMenu->OnMouseDown(600, 20, {});
    Tick();
    Tick();
  }

  // host and plug are set in SetUp; prompts is set whenever an editor is made; both menus are set
  // by OpenEditor.
  HeadlessHost* host = nullptr;
  Orvalen3* plug = nullptr;
  EditorPrompts* prompts = nullptr;
  IBPresetMenuVT* presetMenu = nullptr;
  IBInfoMenuVT* pluginMenu = nullptr;
};

TEST_F(EditorActionsTest, ActionsThatNeedTheEditorDoNothingWithoutOne)
{
  // Kept so the end of the test can show that no action changed the size or scale.
  const double scale = Param(kGUIScale);
  const int width = int(Param(kGUIWidth));
  host->ClearEvents();
  // Steps through every action from kActionAbout to kActionGraph, skipping the alert resets, the
  // colour defaults and the marker and memory actions.
  for (int action = kActionAbout; action <= kActionGraph; ++action)
  {
    // Those that need no editor are checked elsewhere.
    if ((action >= kActionResetAlertsIL && action <= kActionResetAlertsPeak) || action == kActionDefaultReadoutColors ||
        action == kActionDefaultLoudnessMeterColors || action == kActionDefaultPeakMeterColors ||
        (action >= kActionSetMarker && action <= kActionClearMemory))
      continue;
    // With no editor open, no request flag is raised by any of the remaining actions.
    Act(action);
    EXPECT_FALSE(plug->mAboutRequested) << action;
    EXPECT_FALSE(plug->mUpdateCheckRequested) << action;
    EXPECT_FALSE(plug->mEditorResizePending) << action;
  }
  EXPECT_EQ(Param(kGUIScale), scale);
  EXPECT_EQ(int(Param(kGUIWidth)), width);
  // The host was told of no parameter change.
  EXPECT_TRUE(ChangedParams().empty());
  // Nothing was written: no default preset, no export.
  for (const auto& entry : fs::recursive_directory_iterator(DataFolder()))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(EditorActionsTest, SizeAndScaleActionsSetTheParametersAndAskForAResize)
{
  struct Case
  {
    // Fields: the action, the window size and scale the editor opens with, the size and scale
    // expected afterwards (-1 keeps the value set just before the action), and whether a resize is
    // requested.
    int action, windowW, windowH;
    float windowScale;
    int width, height; // expected, -1: unchanged
    double scale;      // expected, -1: unchanged
    bool resize;
  };
  // The third case opens a 700 by 500 window and gets width 832 with height 500; the only case
  // that expects no resize request is the one that takes the scale the window already shows.
  for (const Case c : {Case{kActionResetGuiSize, 1200, 600, 1.f, 832, 446, -1, true},
                       Case{kActionSizeFromWindow, 1200, 600, 1.f, 1200, 600, -1, true},
                       Case{kActionSizeFromWindow, 700, 500, 1.f, 832, 500, -1, true},
                       Case{kActionScaleFromWindow, 832, 446, 1.5f, -1, -1, 1.5, false},
                       Case{kActionResetGuiScale, 832, 446, 1.5f, -1, -1, 1.0, true},
                       Case{kActionMinGuiScale, 832, 446, 1.f, -1, -1, 0.5, true}})
  {
    SCOPED_TRACE(c.action);
    // The editor is closed and opened again so it is built at the case's window size and scale.
    CloseEditor();
    SetUI(kGUIWidth, c.windowW);
    SetUI(kGUIHeight, c.windowH);
    SetUI(kGUIScale, c.windowScale);
    OpenEditor();
    ASSERT_EQ(UI()->Width(), c.windowW);
    ASSERT_EQ(UI()->GetDrawScale(), c.windowScale);
    // Settings the window does not follow yet.
    SetUI(kGUIWidth, 1000);
    SetUI(kGUIHeight, 700);
    SetUI(kGUIScale, 2.0);
    // Cleared, so the check after the action shows that this action is what set it.
    plug->mEditorResizePending = false;
    host->ClearEvents();
    Act(c.action);
    // A -1 field expects the 1000, 700 or 2.0 set above to stay.
    EXPECT_EQ(Param(kGUIWidth), c.width < 0 ? 1000 : c.width);
    EXPECT_EQ(Param(kGUIHeight), c.height < 0 ? 700 : c.height);
    EXPECT_DOUBLE_EQ(Param(kGUIScale), c.scale < 0 ? 2.0 : c.scale);
    // The plug-in's own copies (mGUIWidth, mGUIHeight, mGUIScale) must match the parameters after
    // every action.
    EXPECT_EQ(plug->mGUIWidth, int(Param(kGUIWidth)));
    EXPECT_EQ(plug->mGUIHeight, int(Param(kGUIHeight)));
    EXPECT_DOUBLE_EQ(plug->mGUIScale, Param(kGUIScale));
    EXPECT_EQ(plug->mEditorResizePending, c.resize);
    EXPECT_FALSE(ChangedParams().empty()); // the host heard of it
  }
}

TEST_F(EditorActionsTest, FixedGuiScaleChoosesTheScale)
{
  // Eleven scales in steps of 0.25: entry i is 0.5 + 0.25 × i, so entry 3 is 1.25 and entry 10 is
  // 3.0.
  const double expected[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};
  // This extra parameter holds the submenu entry chosen; the action reads it.
  IParam& fixed = *plug->GetExtraParam(kActionGuiScalePreset);
  for (int i = 0; i < 11; ++i)
  {
    fixed.Set(i);
    plug->mEditorResizePending = false;
    Act(kActionGuiScalePreset);
    EXPECT_DOUBLE_EQ(Param(kGUIScale), expected[i]) << i;
    EXPECT_DOUBLE_EQ(plug->mGUIScale, expected[i]) << i;
    EXPECT_TRUE(plug->mEditorResizePending) << i;
  }
}

TEST_F(EditorActionsTest, PluginMenuListsItsItemsInOrder)
{
  OpenEditor();
  const std::vector<std::string> expected = {
    ">> Plugin menu <<", "-", "About ...", "-", "Open manual ...", "Changelog ...", "Check for update ...", "-",
    "Open data folder ...", "-", "Tooltips", "-", "Reset GUI size", "-", "Reset GUI scale", "Set min GUI scale",
    "-", "Fixed GUI Scale>"};
  EXPECT_EQ(ShownPluginMenu(), expected);
  // While the prompt showed the menu the plug-in counted a popup as open, and it stops once the
  // menu has been answered.
  EXPECT_TRUE(prompts->sawMenuShowing);
  EXPECT_FALSE(plug->PopupMenuShowing());
  // The last root entry holds the scale submenu.
  const IPopupMenu& scales = *pluginMenu->GetMenu()->GetItem(int(expected.size()) - 1)->GetSubmenu();
  ASSERT_EQ(scales.NItems(), 11);
  EXPECT_EQ(scales.GetItem(0)->GetText(), "50%");
  EXPECT_EQ(scales.GetItem(10)->GetText(), "300%");
  // Entry 2 is 100%, matching the scale of 1.0 the editor opens with here.
  EXPECT_TRUE(scales.GetItem(2)->GetChecked());
}

// The submenu ticks the scale the editor shows, however it came there (a session restored at 300 %, a
// Ctrl drag between the entries), and the editor's scale follows the choice.
TEST_F(EditorActionsTest, FixedGuiScaleTicksTheScaleShown)
{
  struct Case
  {
    double scale;
    int ticked; // -1: none
  };
  // The ticked entry is (scale - 0.5) / 0.25 when that is a whole step: 1.25 gives 3 and 3.0 gives
  // 10, while 0.95 and 2.76 match no entry and leave every entry unticked.
  for (const Case c : {Case{3.0, 10}, Case{0.5, 0}, Case{1.25, 3}, Case{0.95, -1}, Case{1.0, 2}, Case{2.76, -1}})
  {
    SCOPED_TRACE(c.scale);
    SetUI(kGUIScale, c.scale);
    OpenEditor();
    ASSERT_FLOAT_EQ(UI()->GetDrawScale(), float(c.scale));
    const int item = PluginMenuIndexOf("Fixed GUI Scale>");
    ASSERT_GE(item, 0);
    const IPopupMenu& scales = *pluginMenu->GetMenu()->GetItem(item)->GetSubmenu();
    ASSERT_EQ(scales.NItems(), 11);
    for (int i = 0; i < scales.NItems(); ++i)
      EXPECT_EQ(scales.GetItem(i)->GetChecked(), i == c.ticked) << scales.GetItem(i)->GetText();
    CloseEditor();
  }
  // A choice is ticked once the editor shows it.
  OpenEditor();
  ChoosePluginMenu("Fixed GUI Scale>", 6); // "200%"
  // The idle tick applies the pending resize, so the editor then shows the chosen scale of 2.
  plug->OnIdleTick();
  ASSERT_FLOAT_EQ(UI()->GetDrawScale(), 2.f);
  const int item = PluginMenuIndexOf("Fixed GUI Scale>");
  EXPECT_TRUE(pluginMenu->GetMenu()->GetItem(item)->GetSubmenu()->GetItem(6)->GetChecked());
}

TEST_F(EditorActionsTest, PluginMenuChoicesReachThePlugin)
{
  OpenEditor();
  // Entry 3 of the submenu is 125%: the choice sets the extra parameter to 3, the scale to 1.25,
  // and asks for a resize.
  ChoosePluginMenu("Fixed GUI Scale>", 3); // "125%"
  EXPECT_EQ(plug->GetExtraParam(kActionGuiScalePreset)->Int(), 3);
  EXPECT_DOUBLE_EQ(Param(kGUIScale), 1.25);
  EXPECT_TRUE(plug->mEditorResizePending);

  ASSERT_EQ(plug->mTooltips, 1);
  // Tooltips start on, so the entry is ticked; each choice flips both the parameter and the
  // editor's setting.
  const int tooltipsItem = PluginMenuIndexOf("Tooltips");
  EXPECT_TRUE(pluginMenu->GetMenu()->GetItem(tooltipsItem)->GetChecked());
  ChoosePluginMenu("Tooltips");
  EXPECT_EQ(Param(kTooltips), 0);
  EXPECT_FALSE(plug->GetUI()->TooltipsEnabled());
  ChoosePluginMenu("Tooltips");
  EXPECT_TRUE(plug->GetUI()->TooltipsEnabled());

  SetUI(kGUIWidth, 1000);
  ChoosePluginMenu("Reset GUI size");
  // "Reset GUI size" brings the width back to 832 from the 1000 just set.
  EXPECT_EQ(Param(kGUIWidth), 832);
  ChoosePluginMenu("Set min GUI scale");
  EXPECT_DOUBLE_EQ(Param(kGUIScale), 0.5);
  ChoosePluginMenu("Reset GUI scale");
  EXPECT_DOUBLE_EQ(Param(kGUIScale), 1.0);

  // The three entries are chosen in this order, and the URLs list keeps the same order: the
  // changelog web page, then the data folder and the manual as file URLs.
  ChoosePluginMenu("Changelog ...");
  ChoosePluginMenu("Open data folder ...");
  ChoosePluginMenu("Open manual ...");
  const std::string folder = plug->mDataPath.Get();
  EXPECT_EQ(prompts->urls, (std::vector<std::string>{"https://www.vantrelo.com/products/orvalen#Changelog",
                                                     FileURLFromPath(folder),
                                                     FileURLFromPath(folder + "/Orvalen3 manual.pdf")}));
  EXPECT_EQ(prompts->urls[2].rfind("file:///", 0), 0u);
  EXPECT_NE(prompts->urls[2].find("/Orvalen3%20manual.pdf"), std::string::npos);
}

TEST_F(EditorActionsTest, AboutAndUpdateCheckWaitForTheIdleTick)
{
  OpenEditor();
  // Both choices only raise requests: no box and no URL is shown before the host's idle call.
  ChoosePluginMenu("About ...");
  ChoosePluginMenu("Check for update ...");
  EXPECT_TRUE(prompts->boxes.empty());
  EXPECT_TRUE(prompts->urls.empty());
  // A press whose release the browser will swallow (a cancelled export).
  const IRECT r = Selector(0).GetRECT();
  UI()->OnMouseDown(r.MW(), r.MH(), {});
  // The press leaves the mouse captured by the first file selector.
  ASSERT_EQ(UI()->GetMouseCapture(), plug->mFileSelectorIdx[0]);
  // One idle call serves both requests and ends the capture, so the box does not leave a press
  // held.
  host->Idle();
  ASSERT_EQ(prompts->boxes.size(), 1u);
  EXPECT_EQ(prompts->boxes[0].first, "About");
  const std::string& text = prompts->boxes[0].second;
  // The box text opens with the maker, name, version and build date lines, followed later by
  // format, host, channels, delay, sample rate, block size and trademarks.
  EXPECT_EQ(text.rfind("Manufacturer: Vantrelo\nPlugin name: Orvalen3\nVersion: 3.1.0\nBuild date: ", 0), 0u) << text;
  EXPECT_NE(text.find("\nFormat: VST3 "), std::string::npos) << text;
  EXPECT_NE(text.find("\nHost: Reaper\nChannels: 2-2 (10-10)\nPlugin delay: 0 smp (0.0 ms)\n"
                      "Sample Rate: 48000.00 Hz\nBlock Size: 512 smp\n\nTrademarks:\n"),
            std::string::npos)
    << text;
  // The update check opens one address built from the product name and version.
  EXPECT_EQ(prompts->urls,
            std::vector<std::string>{"https://www.vantrelo.com/productversioncheck?product=Orvalen3&version=3.1.0"});
  EXPECT_EQ(plug->GetUI()->GetMouseCapture(), -1);
  // Served once.
  host->Idle();
  EXPECT_EQ(prompts->boxes.size(), 1u);
  EXPECT_EQ(prompts->urls.size(), 1u);
}

TEST(AboutText, LinesFollowTheFacts)
{
  AboutFacts f;
  f.maker = "Vantrelo";
  f.pluginName = "Orvalen3";
  f.version = "3.1.0";
  f.buildDate = "Jan  5 2027";
  f.buildTime = "09:00:00";
  f.api = "VST3";
  f.arch = "x64";
  f.host = "Unknown";
  f.inputsConnected = f.outputsConnected = 2;
  f.inputChannels = f.outputChannels = 10;
  f.latency = 64;
  f.sampleRate = 48000.0;
  f.blockSize = 512;
  std::vector<std::string> lines;
  std::string text = MakeAboutText(f);
  ASSERT_EQ(text.back(), '\n');
  // Each line runs up to its '\n'; the text ends with '\n', so no empty trailing piece is counted,
  // which gives 17 lines.
  for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[3], "Build date: Jan  5 2027");
  EXPECT_EQ(lines[4], "Build time: 09:00:00");
  EXPECT_EQ(lines[5], "");
  // The format line holds the API and the architecture, then an upper-case word and "CAIRO" in
  // parentheses.
  EXPECT_TRUE(std::regex_match(lines[6], std::regex(R"(Format: VST3 x64 \([A-Z]+, CAIRO\))"))) << lines[6];
  EXPECT_EQ(lines[7], "Host: Unknown");
  EXPECT_EQ(lines[8], "Channels: 2-2 (10-10)");
  // 64 samples at 48000 Hz is 1.333 ms, shown with one decimal as 1.3.
  EXPECT_EQ(lines[9], "Plugin delay: 64 smp (1.3 ms)");
  EXPECT_EQ(lines[10], "Sample Rate: 48000.00 Hz");
  EXPECT_EQ(lines[11], "Block Size: 512 smp");
  EXPECT_EQ(lines[13], "Trademarks:");

  f.sampleRate = 0.0; // before the host set one: no division by zero
  EXPECT_NE(MakeAboutText(f).find("Plugin delay: 64 smp (0.0 ms)\n"), std::string::npos);
}

TEST(WebPages, AddressesAreBuiltFromConstantsAndEncodedValues)
{
  const std::string check = "https://www.vantrelo.com/productversioncheck?product=Orvalen3&version=3.1.0";
  EXPECT_EQ(UpdateCheckAddress("Orvalen3", "3.1.0"), check);
  // Another name given still yields the same address with the same product value.
  EXPECT_EQ(UpdateCheckAddress("Orvalen3nogpu", "3.1.0"), check);
  // Values cannot add query keys, fragments or another host.
  EXPECT_EQ(UpdateCheckAddress("a&b=c#d", "1 2/..@x"),
            "https://www.vantrelo.com/productversioncheck?product=a%26b%3Dc%23d&version=1%202%2F..%40x");
  // Formats that do not take exactly the values given open nothing.
  for (const char* format : {"check?p=%s", "check?p=%s&v=%s&w=%s", "check?p=%d&v=%s", "check?p=%s&v=%n", "x%"})
    EXPECT_EQ(UpdateCheckAddress("Orvalen3", "3.1.0", format), std::nullopt) << format;
  // "%%" becomes a literal "%" and "%s" the value, appended to the maker's page address.
  EXPECT_EQ(MakerPageAddress("100%%/%s", {"a"}), "https://www.vantrelo.com/100%/a");
  // A 1100-character name yields no address.
  EXPECT_EQ(UpdateCheckAddress(std::string(1100, 'a'), "3.1.0"), std::nullopt);
}

TEST_F(EditorActionsTest, AlertResetsClearTheirRecordsOnly)
{
  struct Case
  {
    int action;
    std::vector<int> cleared;
  };
  const std::vector<Case> cases = {
    {kActionResetAlertsIL, {kAlertILMin, kAlertILMax, kAlertILDialMin, kAlertILDialMax}},
    {kActionResetAlertsSL, {kAlertSLMin, kAlertSLMax}},
    {kActionResetAlertsML, {kAlertMLMin, kAlertMLMax, kAlertDialogMin}},
    {kActionResetAlertsRange, {kAlertLRAMin, kAlertLRADialMin, kAlertPLRMin, kAlertPSRMin}},
    {kActionResetAlertsPeak, {kAlertPeakMax, kAlertTPMax}}};
  for (const Case& c : cases)
  {
    // Every alert is set to fire below level 0 with period 0; the reading of -10 is below it, so
    // each alert counts once, turns active and latches its lamp before the action.
    for (LoudnessAlert& a : plug->mAlerts)
    {
      a.kind = LoudnessAlert::kBelow;
      a.mode = LoudnessAlert::kModeOn;
      a.level = 0.0;
      a.period = 0.0;
      a.ClearState();
      a.Update(-10.0, 100.0);
      a.LatchLamp();
    }
    Act(c.action); // no editor needed
    for (int i = 0; i < kNumAlerts; ++i)
    {
      const LoudnessAlert& a = plug->mAlerts[std::size_t(i)];
      const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), i) != c.cleared.end();
      // The reset's own alerts lose their count, active state and lamp; every other alert keeps
      // its count of 1, and every alert keeps its mode.
      EXPECT_EQ(a.Count(), cleared ? 0 : 1) << c.action << " alert " << i;
      EXPECT_EQ(a.Active(), !cleared) << c.action << " alert " << i;
      EXPECT_EQ(a.LampLatched(), !cleared) << c.action << " alert " << i;
      EXPECT_EQ(a.mode, LoudnessAlert::kModeOn); // settings stay
    }
  }
}

TEST_F(EditorActionsTest, MarkersAndMemory)
{
  Act(kActionSetMarker); // empty live log: nothing to mark
  AddLiveRecords(1);
  // Storing copies the live log into memory: one record in, one stored.
  Act(kActionStoreMemory);
  EXPECT_EQ(plug->mStoredLogRecords.Count(), 1);
  plug->mLogRecords.Clear();
  Act(kActionStoreMemory); // an empty live log empties the memory
  EXPECT_EQ(plug->mStoredLogRecords.Count(), 0);

  AddLiveRecords(3);
  // The marker goes on the newest live record (index 2 of 3), and older records stay unmarked.
  Act(kActionSetMarker);
  {
    const LogRecordList::Reader live = plug->mLogRecords.Read();
    EXPECT_EQ(live[0].mMarked, 0);
    EXPECT_EQ(live[2].mMarked, 1);
  }
  Act(kActionStoreMemory);
  {
    const LogRecordList::Reader stored = plug->mStoredLogRecords.Read();
    ASSERT_EQ(stored.Count(), 3);
    // The stored copy keeps the marks.
    EXPECT_EQ(stored[2].mMarked, 1);
  }
  AddLiveRecords(1);
  Act(kActionSetMarker);
  // Clearing removes every mark, including the one set on the earlier record.
  Act(kActionClearMarkers);
  {
    const LogRecordList::Reader live = plug->mLogRecords.Read();
    for (int32_t i = 0; i < live.Count(); ++i)
      EXPECT_EQ(live[i].mMarked, 0) << i;
  }
  Act(kActionClearMemory);
  EXPECT_EQ(plug->mStoredLogRecords.Count(), 0);
}

TEST_F(EditorActionsTest, ExportSelectorsOfferANameAndWriteTheChosenFile)
{
  OpenEditor();
  for (int i = 0; i < 2; ++i)
  {
    // Selector 0 exports the CSV data and selector 1 the log.
    const fs::path target = mRoot / (i == 0 ? "take.csv" : "take.log");
    prompts->filePath.reset(); // cancelled: nothing written
    UI()->OnMouseDown(Selector(i).GetRECT().MW(), Selector(i).GetRECT().MH(), {});
    // The release can be anywhere; the tick delivers the dialog's answer.
    UI()->OnMouseUp(0, 0, {});
    Tick();
    // The offered name is a fixed prefix followed by eight digits, a dash and six digits.
    EXPECT_TRUE(std::regex_match(prompts->offeredName,
                                 std::regex(i == 0 ? "Orvalen3-LMData-\\d{8}-\\d{6}" : "Orvalen3-Log-\\d{8}-\\d{6}")))
      << prompts->offeredName;
    EXPECT_FALSE(fs::exists(target));
    prompts->filePath = target.string();
    UI()->OnMouseDown(Selector(i).GetRECT().MW(), Selector(i).GetRECT().MH(), {});
    UI()->OnMouseUp(0, 0, {});
    Tick();
    ASSERT_TRUE(fs::exists(target)) << target;
    if (i == 1)
    {
      // With no live records the log file holds only "No Data" with a CRLF ending.
      EXPECT_EQ(ReadFile(target), "No Data\r\n");
    }
  }
}

TEST_F(EditorActionsTest, PresetFilesThroughThePresetStrip)
{
  OpenEditor();
  // The strip scans before it opens its menu: no preset file yet, so no "User" submenu.
  prompts->menuChoice = -1;
  ClickPresetMenu();
  // menuTexts lists what the preset menu showed, so the count of "User" tells whether that submenu
  // exists.
  EXPECT_EQ(std::count(prompts->menuTexts.begin(), prompts->menuTexts.end(), "User"), 0);

  SetUI(kLoudness_Target, -16.0);
  const fs::path broadcast = fs::path(plug->mDataPath.Get()) / "Broadcast.vrs";
  prompts->filePath = broadcast.string();
  prompts->menuChoice = 5; // "Save preset ..."
  ClickPresetMenu();
  ASSERT_TRUE(fs::exists(broadcast));
  // The dialog was asked for as a save.
  EXPECT_EQ(prompts->lastAction, EFileAction::Save);

  prompts->menuChoice = -1;
  ClickPresetMenu();
  // The next opening rescans and finds the one saved file, listed under the file's name without
  // its extension.
  EXPECT_EQ(std::count(prompts->menuTexts.begin(), prompts->menuTexts.end(), "User"), 1);
  ASSERT_EQ(plug->mPresetStore.mUserPresets.size(), 1u);
  EXPECT_STREQ(plug->mPresetStore.mUserPresets[0]->mName, "Broadcast");

  // A dot in a folder name is not the extension's.
  const fs::path loud = mRoot / "My.Presets" / "Loud";
  fs::create_directories(loud.parent_path());
  prompts->filePath = loud.string();
  prompts->menuChoice = 5;
  ClickPresetMenu();
  ASSERT_TRUE(fs::exists(loud));
  std::vector<double> values(std::size_t(plug->NParams()));
  WDL_String name;
  // The file saved without an extension loads back with the name "Loud": the dot in "My.Presets"
  // does not cut the name.
  ASSERT_TRUE(plug->LoadPresetXML2ParamArray(*plug, WDL_String(loud.string().c_str()), values.data(), name, false));
  EXPECT_STREQ(name.Get(), "Loud");

  // Loading brings the saved value back; a cancelled dialog changes nothing.
  SetUI(kLoudness_Target, -23.0);
  // With no path the dialog counts as cancelled, so the load leaves the value at -23.
  prompts->filePath.reset();
  prompts->menuChoice = 2; // "Load preset ..."
  ClickPresetMenu();
  EXPECT_EQ(Param(kLoudness_Target), -23.0);
  prompts->filePath = broadcast.string();
  ClickPresetMenu();
  EXPECT_EQ(Param(kLoudness_Target), -16.0);
  // Loading sets the plug-in's own copy as well as the parameter.
  EXPECT_EQ(plug->mLoudnessTarget, -16.0);

  prompts->menuChoice = 6; // "Save as default"
  ClickPresetMenu();
  // The default preset is written as default.vrs in the format data folder.
  EXPECT_TRUE(fs::exists(fs::path(plug->mFormatDataPath.Get()) / "default.vrs"));
}

TEST_F(EditorActionsTest, ColourSchemesLoadSaveAndDefault)
{
  using namespace orvalen3;
  struct Case
  {
    int load, save, reset;
    int loadSelector, saveSelector;
    ColorSchemeKind kind;
    // Parameter indices in the order the file stores their colours.
    std::vector<int> params; // in file order
  };
  std::vector<int> readout(kReadoutSchemeParams.begin(), kReadoutSchemeParams.end());
  const std::vector<Case> cases = {
    {kActionLoadReadoutColors, kActionSaveReadoutColors, kActionDefaultReadoutColors, 2, 3, ColorSchemeKind::kReadout,
     readout},
    {kActionLoadLoudnessMeterColors, kActionSaveLoudnessMeterColors, kActionDefaultLoudnessMeterColors, 4, 5,
     ColorSchemeKind::kMeter, {104, 105, 106, 107, 108, 109}},
    {kActionLoadPeakMeterColors, kActionSavePeakMeterColors, kActionDefaultPeakMeterColors, 6, 7,
     ColorSchemeKind::kMeter, {117, 118, 119, 120, 121, 122}}};
  OpenEditor();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.load);
    std::vector<int> colors;
    for (std::size_t i = 0; i < c.params.size(); ++i)
      colors.push_back(0x102030 + int(i) * 0x010101);
    const fs::path in = mRoot / "in.cls", out = mRoot / "out.cls";
    // The input file is written by the same save function the plug-in uses.
    ASSERT_TRUE(SaveColorSchemeFile(in.string(), c.kind, colors));

    // With an empty path the load reads nothing and the host hears of no change.
    Selector(c.loadSelector).mFilePath.Set("");
    host->ClearEvents();
    Act(c.load); // no file chosen
    EXPECT_TRUE(ChangedParams().empty());

    Selector(c.loadSelector).mFilePath.Set(in.string().c_str());
    Act(c.load);
    std::vector<int> changed = ChangedParams();
    std::vector<int> sorted = c.params;
    std::sort(sorted.begin(), sorted.end());
    // The host notices come in index order whatever the file order, hence the sorted list.
    EXPECT_EQ(changed, sorted); // every colour, in index order
    for (std::size_t i = 0; i < c.params.size(); ++i)
      EXPECT_EQ(int(Param(c.params[i])), colors[i]) << c.params[i];

    Selector(c.saveSelector).mFilePath.Set(out.string().c_str());
    Act(c.save);
    // Saving the loaded scheme writes the same bytes as the file it came from.
    EXPECT_EQ(ReadFile(out), ReadFile(in));

    // The default action sends the same notices and puts every colour back to its default.
    Act(c.reset);
    EXPECT_EQ(ChangedParams(), sorted);
    for (int idx : c.params)
      EXPECT_EQ(Param(idx), plug->GetParam(idx)->GetDefault()) << idx;
  }
}

TEST_F(EditorActionsTest, GraphCommandsMoveTheLevelAxisAndTime)
{
  struct Case
  {
    int sub;
    // The LM Max and Min Level before the command, the parameters after it, and the plug-in's own
    // copies after it.
    double max, min;       // LM Max / Min Level before
    double newMax, newMin; // after
    double mirrorMax, mirrorMin;
  };
  // Example of the first case: 23.6 and -60 are first rounded to 24 and -60, then moved up one
  // step to 25 and -59.
  for (const Case c : {Case{4, 23.6, -60, 25, -59, 25, -59},   // rounded first, then moved
                       Case{4, 24, -60.4, 24, -60.4, 24, -60}, // at the top: only the mirrors are rounded
                       Case{5, 0, -96, 0, -96, 0, -96},
                       Case{5, 0, -36, -1, -37, -1, -37},
                       Case{6, 23, -95, 24, -96, 24, -96},
                       Case{6, 24, -50, 24, -50, 24, -50},
                       Case{7, -10, -22, -10, -22, -10, -22}, // span 12: narrowest
                       Case{7, -10, -23, -11, -22, -11, -22},
                       Case{8, 3.4, -20, 3.4, -20, 3.4, -20}})
  {
    SCOPED_TRACE(testing::Message() << c.sub << " " << c.max << " " << c.min);
    SetUI(kMaxVal_lm, c.max);
    SetUI(kMinVal_lm, c.min);
    // Both flags are cleared, so the check below shows that the command set them.
    plug->mReadoutsDue = plug->mGraphDue = false;
    EXPECT_EQ(plug->GraphCommand(c.sub), 0);
    EXPECT_DOUBLE_EQ(Param(kMaxVal_lm), c.newMax);
    EXPECT_DOUBLE_EQ(Param(kMinVal_lm), c.newMin);
    EXPECT_DOUBLE_EQ(plug->mMaxValLm, c.mirrorMax);
    EXPECT_DOUBLE_EQ(plug->mMinValLm, c.mirrorMin);
    EXPECT_TRUE(plug->mReadoutsDue && plug->mGraphDue);
  }

  struct TimeCase
  {
    int sub, before, after;
  };
  // Sub 2 adds one to the timescale but stops at 17; sub 3 takes one away but stops at 0. Both
  // return 2.
  for (const TimeCase c : {TimeCase{2, 5, 6}, TimeCase{2, 17, 17}, TimeCase{3, 5, 4}, TimeCase{3, 0, 0}})
  {
    SetUI(kGraphTimescale, c.before);
    EXPECT_EQ(plug->GraphCommand(c.sub), 2);
    EXPECT_EQ(Param(kGraphTimescale), c.after) << c.sub << " " << c.before;
    EXPECT_EQ(plug->mGraphTimescale, c.after) << c.sub << " " << c.before;
  }

  // Sub 1 stops the scroll: parameter and copy both become 0, the host hears of kGraphScroll
  // alone, and the return is 1.
  SetUI(kGraphScroll, 1);
  host->ClearEvents();
  EXPECT_EQ(plug->GraphCommand(1), 1);
  EXPECT_EQ(Param(kGraphScroll), 0);
  EXPECT_EQ(plug->mGraphScroll, 0);
  EXPECT_EQ(ChangedParams(), std::vector<int>{kGraphScroll});

  plug->mReadoutsDue = false;
  // Sub 0 returns 0 and leaves the readouts flag as it was.
  EXPECT_EQ(plug->GraphCommand(0), 0);
  EXPECT_FALSE(plug->mReadoutsDue);
}

TEST_F(EditorActionsTest, GraphReportsReachTheGraphBack)
{
  Act(kActionGraph); // no editor: nothing
  OpenEditor();
  auto* graph = ControlAs<IGraphControl>(plug->mGraphControlIdx);
  ASSERT_NE(graph, nullptr);
  // The graph's action is set, its action parameter is sent as from the UI, then the action is
  // reset to none, so no report carries over to the next one.
  auto report = [&](int sub) {
    graph->mAction = sub;
    plug->OnParamChange(graph->mActionParamIdx, kUI, -1);
    graph->mAction = kGraphActionNone;
  };
  SetUI(kGraphTimescale, 2); // 30 s
  const double window30s = graph->mTimeScale;
  // A longer time moves the timescale from 2 to 3 and widens the graph's window.
  report(kGraphActionLongerTime);
  EXPECT_EQ(Param(kGraphTimescale), 3);
  EXPECT_GT(graph->mTimeScale, window30s);
  report(kGraphActionShorterTime);
  // A shorter time brings the window back to exactly the 30 s it had.
  EXPECT_EQ(graph->mTimeScale, window30s);

  SetUI(kGraphScroll, 1);
  graph->SetScroll(1);
  // Stop turns the scroll off in both the parameter and the graph.
  report(kGraphActionStop);
  EXPECT_EQ(Param(kGraphScroll), 0);
  EXPECT_EQ(graph->mScroll, 0);
}

TEST_F(EditorActionsTest, FactoryPresetsKeepTheEditorAndRoutingWhileResetRestoresAll)
{
  OpenEditor();
  SetUI(kGUIScale, 1.5);
  // Picks a channel configuration other than the current one: 4 if it is 3, otherwise 3.
  const int config = plug->GetParam(kChannelConfig)->Int() == 3 ? 4 : 3;
  SetUI(kChannelConfig, config);
  SetUI(kLoudness_Target, -5.0);
  ASSERT_GE(plug->mPresetStore.mFactoryPresets.size(), 2u);
  prompts->submenuOf = 8; // "Factory"
  // Choice 1 in the factory submenu is the second factory preset, the one compared by name below.
  prompts->menuChoice = 1;
  ClickPresetMenu();
  EXPECT_STREQ(plug->GetPresetName(plug->GetCurrentPresetIdx()).c_str(), plug->mPresetStore.mFactoryPresets[1]->mName);
  // The factory preset keeps the GUI scale and the channel configuration but sets its own loudness
  // target.
  EXPECT_DOUBLE_EQ(Param(kGUIScale), 1.5);
  EXPECT_EQ(Param(kChannelConfig), config);
  EXPECT_NE(Param(kLoudness_Target), -5.0);

  prompts->submenuOf = -1;
  prompts->menuChoice = 3; // "Reset to default"
  // Reset sets every parameter to its default, except the outputs, which carry measurements; the
  // plug-in's scale copy follows too.
  ClickPresetMenu();
  for (int idx = 0; idx < kNumParams; ++idx)
    if (idx < kOut_IL || idx > kOut_PeakTP_Max_Alert) // outputs carry measurements
    {
      EXPECT_EQ(Param(idx), plug->GetParam(idx)->GetDefault()) << idx;
    }
  EXPECT_DOUBLE_EQ(plug->mGUIScale, 1.0);
}

// A name the dialog found free is saved as a new file: a file that appeared by that name after the user chose
// it (another program's) is left as it is and the notice says so. A name the user agreed to replace is.
TEST_F(EditorActionsTest, ASaveReplacesNoFileThatAppearedAfterTheNameWasChosen)
{
  OpenEditor();
  AddLiveRecords(3);
  struct Case
  {
    // Fields: the selector, the action that saves from it, and the file's name.
    int selector; // -1: "Save preset ..." in the preset menu
    int action;   // -1: the selector is clicked (its dialog's answer sets the path and the mode)
    const char* name;
  };
  // Each kind of saved file is tried twice, once per write mode.
  for (const Case c : {Case{0, -1, "t.csv"}, Case{1, -1, "t.log"}, Case{3, kActionSaveReadoutColors, "r.gcls"},
                       Case{5, kActionSaveLoudnessMeterColors, "l.mcls"}, Case{7, kActionSavePeakMeterColors, "p.mcls"},
                       Case{-1, -1, "p.vrs"}})
    for (const EFileWriteMode mode : {EFileWriteMode::kCreateNew, EFileWriteMode::kReplace})
    {
      const bool replace = mode == EFileWriteMode::kReplace;
      SCOPED_TRACE(std::string(c.name) + (replace ? ", replace agreed" : ", the name was free"));
      const fs::path target = mRoot / c.name;
      // The file is there before the save, standing for one that appeared after the name was
      // chosen.
      std::ofstream(target, std::ios::binary) << "KEEP ME\n";
      // The notice is cleared, so a notice found afterwards comes from this save.
      UI()->ShowNotice("");
      prompts->filePath = target.string();
      prompts->fileWriteMode = mode;
      if (c.action >= 0)
      {
        // The colour selectors sit on the setup pages: their dialog's answer is set as it would be.
        Selector(c.selector).mFilePath.Set(target.string().c_str());
        // The path and the write mode go straight into the selector, then the save action is sent.
        Selector(c.selector).mWriteMode = mode;
        Act(c.action);
      }
      else if (c.selector >= 0)
      {
        UI()->OnMouseDown(Selector(c.selector).GetRECT().MW(), Selector(c.selector).GetRECT().MH(), {});
        UI()->OnMouseUp(0, 0, {});
        Tick();
      }
      else
      {
        prompts->menuChoice = 5; // "Save preset ..."
        ClickPresetMenu();
      }
      // In create-new mode the file is left untouched; in replace mode it is overwritten.
      EXPECT_EQ(ReadFile(target) == "KEEP ME\n", !replace);
      EXPECT_EQ(UI()->GetNotice(), replace ? "" : "Could not save \"" + target.string() +
                                                    "\": a file of that name appeared after it was chosen, and was "
                                                    "left as it was.");
    }
}

TEST_F(EditorActionsTest, FailedSavesShowANoticeNamingTheFileAndTheReason)
{
  OpenEditor();
  AddLiveRecords(3);
  // The folder "gone" is never created, so every path inside it fails with "no such file or
  // directory".
  const std::string missing = (mRoot / "gone").string();
  // The reason is the system's own message for that error, as the notice quotes it.
  const std::string why = std::make_error_code(std::errc::no_such_file_or_directory).message();
  struct Case
  {
    int action;
    int selector; // -1: the preset menu's path
    const char* name;
  };
  for (const Case c : {Case{kActionExportCsv, 0, "t.csv"}, Case{kActionExportLog, 1, "t.log"},
                       Case{kActionSaveReadoutColors, 3, "r.gcls"}, Case{kActionSaveLoudnessMeterColors, 5, "l.mcls"},
                       Case{kActionSavePeakMeterColors, 7, "p.mcls"}, Case{kActionSavePreset, -1, "p.vrs"}})
  {
    const std::string path = missing + "/" + c.name;
    // Export and colour saves read their path from a selector; the preset save reads it from the
    // preset menu.
    if (c.selector >= 0)
      Selector(c.selector).mFilePath.Set(path.c_str());
    else
      presetMenu->mFilePath.Set(path.c_str());
    Act(c.action);
    // Notice format: Could not save "path": reason.
    EXPECT_EQ(UI()->GetNotice(), "Could not save \"" + path + "\": " + why + ".") << c.name;
  }
  plug->mFormatDataPath.Set(missing.c_str());
  // The default preset goes to the format data folder, here set to the missing one.
  Act(kActionSaveDefaultPreset);
  EXPECT_EQ(UI()->GetNotice(), "Could not save \"" + missing + "/default.vrs\": " + why + ".");

  // A save that works says nothing.
  UI()->ShowNotice("");
  Selector(0).mFilePath.Set((mRoot / "t.csv").string().c_str());
  Act(kActionExportCsv);
  EXPECT_EQ(UI()->GetNotice(), "");

  // A failure on another thread (the automatic export) waits for the editor's idle tick.
  std::thread([this] {
    // This failure is reported from another thread; the notice shows only after the host's idle
    // call.
    plug->ReportSaveFailure("/data/x.log", WriteResult(std::errc::no_space_on_device));
  }).join();
  EXPECT_EQ(UI()->GetNotice(), "");
  host->Idle();
  EXPECT_EQ(UI()->GetNotice(), "Could not save \"/data/x.log\": " +
                                 std::make_error_code(std::errc::no_space_on_device).message() + ".");
}
