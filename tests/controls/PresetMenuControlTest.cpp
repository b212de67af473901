/*
 * Checks the preset bar: menu contents, applying factory and default presets, the load and save
 * file actions, name shortening with the tooltip, and the previous/next buttons. PresetPlug
 * records each restore by reading the single int that Preset() writes as a chunk. It also logs
 * OnParamChange calls, which is how the bar reports its action numbers 194..197. PresetFixture
 * fills a store with two factory presets numbered 1 and 2 plus a default numbered 0. Attach then
 * adds button layout and bitmaps before attaching the bar.
 */
#include <gtest/gtest.h>

#include "controls/IBPresetMenuVT.h"
#include "graphics_support/GraphicsTestSupport.h"
#include "kit/Config.h"
#include "kit/IPlugAPIBase.h"
#include "presets/IPresetStore.h"
#include "resources/EmbeddedResources.h"

namespace
{
// Plug configuration with two parameters and one preset slot; slot 0 is where applied presets are
// copied.
Config PlugConfig()
{
  Config c;
  c.nParams = 2;
  c.nPresets = 1;
  return c;
}

// Records restores instead of reading the chunk: each preset's chunk holds one int, its number.
class PresetPlug : public IPlugAPIBase
{
public:
  PresetPlug() : IPlugAPIBase(InstanceInfo{}, PlugConfig()) {}
  // Reads the one int at pos and returns the position just after it, matching the chunk Preset()
  // writes.
  int UnserializePreset(const IByteChunk& chunk, int pos, bool filtered) override
  {
    int id = -1;
    chunk.Get(&id, pos);
    restored.push_back({id, filtered});
    return pos + int(sizeof id);
  }
  void OnParamChange(int idx, EParamSource source, int) override { changes.emplace_back(idx, source); }
  std::vector<std::pair<int, bool>> restored; // preset number, filtered
  std::vector<std::pair<int, EParamSource>> changes;
};

// Marks the preset initialized so the store treats its chunk as usable.
std::unique_ptr<IPreset> Preset(const char* name, int id)
{
  auto p = std::make_unique<IPreset>();
  p->SetName(name);
  p->mChunk.Put(&id);
  p->mInitialized = true;
  return p;
}

struct PresetFixture
{
  PresetFixture()
  {
    store.mFactoryPresets.push_back(Preset("EBU R128", 1));
    store.mFactoryPresets.push_back(Preset("ATSC A/85", 2));
    store.mDefaultPreset.SetName("Init");
    // Number 0 tells a default restore apart from factory ones.
    int zero = 0;
    store.mDefaultPreset.mChunk.Put(&zero);
    store.mDefaultPreset.mInitialized = true;
    IBPresetMenuVT::Config c;
    c.mNameRect = IRECT(552, 13, 811, 36);
    c.mTextRect = IRECT(556, 13, 784, 36);
    c.mText = IText(14, IColor(200, 10, 20, 30));
    c.mLoadPresetAction = 194;
    c.mSavePresetAction = 195;
    c.mSaveDefaultAction = 196;
    c.mScanUserPresetsAction = 197;
    c.mPresetStore = &store;
    c.mDialogFolder.Set("/data");
    c.mExtension.Set("vrs");
    c.mMaxNameLength = 28;
    config = c;
    ui.g.SetResources(EmbeddedResources());
  }
  // Buttons sit at x 500 and 520, left of the name rect, which starts at 552.
  IBPresetMenuVT* Attach(bool showButtons)
  {
    config.mShowButtons = showButtons;
    config.mPrevX = 500;
    config.mPrevY = 13;
    config.mNextX = 520;
    config.mNextY = 13;
    config.mPrevBitmap = ui.g.LoadBitmap("button_previous.png", 2);
    config.mNextBitmap = ui.g.LoadBitmap("button_next.png", 2);
    return ui.Attach<IBPresetMenuVT>(&plug, IRECT(480, 13, 811, 36), config);
  }
  PresetPlug plug;
  IPresetStore store;
  IBPresetMenuVT::Config config;
  RecordingUI ui{&plug};
};
} // namespace

// The scan action 197 fires before the menu opens. The last two entries, a blank and "Factory",
// appear only when factory presets exist, so removing them leaves seven.
TEST(PresetMenuControl, MenuItemsAndScanBeforeOpening)
{
  PresetFixture f;
  f.Attach(false);
  f.ui.g.OnMouseDown(600, 20, IMouseMod());
  EXPECT_EQ(f.plug.changes.front(), std::make_pair(197, kUI));
  EXPECT_EQ(f.ui.prompts->menuTexts,
            (std::vector<std::string>{">> Preset menu <<", "", "Load preset ...", "Reset to default", "",
                                      "Save preset ...", "Save as default", "", "Factory"}));
  f.store.mFactoryPresets.clear();
  f.ui.g.OnMouseDown(600, 20, IMouseMod());
  EXPECT_EQ(f.ui.prompts->menuTexts.size(), 7u);
}

TEST(PresetMenuControl, ChoicesApplyPresetsAndReportActions)
{
  PresetFixture f;
  auto* bar = f.Attach(false);
  // The choice is taken from the submenu under entry 8 ("Factory"); index 1 is the second preset.
  f.ui.prompts->submenuOf = 8;
  f.ui.prompts->menuChoice = 1;
  f.ui.g.OnMouseDown(600, 20, IMouseMod()); // factory "ATSC A/85"
  f.ui.Tick();
  // A factory preset is restored filtered, its name copied into slot 0, and its position
  // remembered.
  EXPECT_EQ(f.plug.restored, (std::vector<std::pair<int, bool>>{{2, true}}));
  EXPECT_EQ(std::string(f.plug.GetPresetName(0)), "ATSC A/85");
  EXPECT_EQ(bar->mPresetPosition, 1);

  f.ui.prompts->submenuOf = -1;
  f.ui.prompts->menuChoice = 3; // reset: the default, unfiltered
  f.ui.g.OnMouseDown(600, 20, IMouseMod());
  f.ui.Tick();
  EXPECT_EQ(f.plug.restored.back(), std::make_pair(0, false));

  // Load needs two Ticks: the menu answer opens the file dialog, and the dialog answer runs action
  // 194.
  f.ui.prompts->menuChoice = 2; // load, cancelled: the action still runs with an empty path
  f.ui.g.OnMouseDown(600, 20, IMouseMod());
  f.ui.Tick(); // the menu's answer asks for the file
  f.ui.Tick(); // the file dialog's answer runs the action
  EXPECT_EQ(f.plug.changes.back(), std::make_pair(194, kUI));
  EXPECT_EQ(std::string(bar->mFilePath.Get()), "");
  EXPECT_EQ(f.ui.prompts->lastExtension, "vrs");
  EXPECT_EQ(f.ui.prompts->offeredDirectory, "/data");

  f.ui.prompts->filePath = "/data/mine.vrs";
  f.ui.prompts->menuChoice = 5;
  f.ui.g.OnMouseDown(600, 20, IMouseMod());
  f.ui.Tick();
  f.ui.Tick();
  EXPECT_EQ(f.plug.changes.back(), std::make_pair(195, kUI));
  EXPECT_EQ(f.ui.prompts->lastAction, EFileAction::Save);
  EXPECT_EQ(std::string(bar->mFilePath.Get()), "/data/mine.vrs");
}

// A 28-character name is drawn as its first 12 characters, " ... ", and its last 11 (12 + 5 + 11 =
// 28), inside mTextRect. The tooltip keeps the whole name. Hovering turns the text white at the
// same alpha 200.
TEST(PresetMenuControl, NameIsShortenedAndTooltipKeepsItWhole)
{
  PresetFixture f;
  auto* bar = f.Attach(false);
  f.store.mFactoryPresets[0]->SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
  IPresetStore::CopyPresetToSlot(f.plug, *f.store.mFactoryPresets[0], 0);
  const auto calls = f.ui.DrawOnly(*bar);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "ABCDEFGHIJKL ... RSTUVWXYZ01");
  EXPECT_EQ(calls[0].rect, IRECT(556, 13, 784, 36));
  EXPECT_FALSE(calls[0].hasBlend);
  EXPECT_EQ(bar->GetTooltip(), "Preset menu: ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
  f.ui.g.EnableMouseOver(true);
  f.ui.g.OnMouseOver(600, 20, IMouseMod());
  EXPECT_EQ(f.ui.DrawOnly(*bar)[0].color, IColor(200, 255, 255, 255));
}

// Without buttons, a click at x 505 hits neither the name rect nor anything else. Nothing is
// redrawn or reported.
TEST(PresetMenuControl, ClickOutsideNameDoesNothingWithoutButtons)
{
  PresetFixture f;
  auto* bar = f.Attach(false);
  f.ui.g.Draw();
  f.ui.g.OnMouseDown(505, 20, IMouseMod());
  IRECT area;
  EXPECT_FALSE(f.ui.g.IsDirty(area));
  EXPECT_TRUE(f.plug.changes.empty());
  (void)bar;
}

// Previous at position 0 and next past the last preset both stay put and restore nothing. Moving
// back from position 1 restores preset 1, filtered. The previous bitmap is drawn before the next
// one.
TEST(PresetMenuControl, PreviousAndNextStepThroughFactoryList)
{
  PresetFixture f;
  auto* bar = f.Attach(true);
  f.ui.g.OnMouseDown(505, 20, IMouseMod()); // previous at position 0: nothing applied
  EXPECT_TRUE(f.plug.restored.empty());
  f.ui.g.OnMouseDown(525, 20, IMouseMod()); // next
  EXPECT_EQ(f.plug.restored, (std::vector<std::pair<int, bool>>{{2, true}}));
  f.ui.g.OnMouseDown(525, 20, IMouseMod()); // past the end: stays on the last, nothing applied
  EXPECT_EQ(bar->mPresetPosition, 1);
  EXPECT_EQ(f.plug.restored.size(), 1u);
  f.ui.g.OnMouseDown(505, 20, IMouseMod());
  EXPECT_EQ(f.plug.restored.back(), std::make_pair(1, true));
  const auto calls = f.ui.DrawOnly(*bar);
  EXPECT_EQ(calls[0].bitmap, "button_previous.png");
  EXPECT_EQ(calls[1].bitmap, "button_next.png");
}
