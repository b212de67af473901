// A user's steps in the built VST2 and VST3 editors under Xvfb with openbox, after changes the controls
// did not make: a factory preset from the editor's preset menu, "Reset to default" and the host's state
// restore. Each following menu choice, drag and click acts from the value the control shows, and the
// preset strip shows the restored state's name. Real input through XTest, the host's loop between events;
// where things are on screen comes from a headless twin of the same editor.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/IBPresetMenuVT.h"
#include "editor/Orvalen3LayoutTable.h"
#include "plugin/TempDataHome.h"
#include "formats/FormatHosts.h"
#include "formats/HostedEditor.h"
#include "graphics_support/MenuItems.h"
#include "kit/HeadlessHost.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"
// Last: Xlib defines names (Bool, None) that the headers above use.
#include "formats/X11TestHost.h"

namespace
{
constexpr const char* kEbuLu18 = "EBU R128 LU +18"; // Gating G10, Reference Offset -23
constexpr const char* kAtsc = "ATSC A 85 LKFS";

// The same editor headless, in this process: its controls' and menus' rectangles (base units, scale 1)
// are where the built module's editor has them.
class Twin
{
public:
  Twin()
  {
    mHost.SetChannels(2, 2);
    mHost.Reset(48000.0, 512);
    mUI = Plug().OpenWindow();
    if (mUI)
      Click(Bound(kSetup)); // the setup pages, "Main 1"
  }
  ~Twin() { Plug().CloseWindow(); }
  bool IsOpen() const { return mUI != nullptr; }
  Orvalen3& Plug() { return mHost.PlugAs<Orvalen3>(); }
  IRECT Bound(int paramIdx)
  {
    IRECT r;
    mUI->ForControlWithParam(paramIdx, [&](IControl& c) {
      if (r.Empty() && !c.IsHidden() && !c.GetRECT().Empty())
        r = c.GetRECT();
    });
    return r;
  }
  IRECT StripName()
  {
    return dynamic_cast<IBPresetMenuVT*>(mUI->GetControlWithTag(layout::kCtrlTagPresetMenu))->mNameRect;
  }
  // Opens the menu a click at r opens; the item's rectangle in the panel at level, after hovering
  // over the root item that opens that panel.
  IRECT MenuItem(const IRECT& r, const std::string& text, int level = 0, const std::string& root = "")
  {
    Click(r);
    if (level > 0)
    {
      const IRECT h = Item(0, root);
      mUI->OnMouseOver(h.MW(), h.MH(), {});
    }
    const IRECT item = Item(level, text);
    mUI->OnKeyDown(IKeyPress("", kVK_ESCAPE));
    mUI->OnKeyDown(IKeyPress("", kVK_ESCAPE));
    mHost.Idle();
    return item;
  }
  // A normalised value of a parameter in its own units.
  double Value(int paramIdx, double normalized) { return Plug().GetParam(paramIdx)->FromNormalized(normalized); }

private:
  void Click(const IRECT& r)
  {
    mUI->OnMouseDown(r.MW(), r.MH(), {});
    mUI->OnMouseUp(r.MW(), r.MH(), {});
    mHost.Idle();
  }
  IRECT Item(int level, const std::string& text) { return MenuItemRect(*mUI, level, text); }

  HeadlessHost mHost;
  IGraphics* mUI = nullptr;
};

std::string FormatName(Format f) { return f == Format::VST2 ? "VST2" : "VST3"; }

class ControlsFollowRestoresInWindow : public testing::TestWithParam<Format>
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing): the editor window is not tested";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mHost = std::make_unique<EmbeddingHost>(mServer.Name(), 1000, 600);
    ASSERT_TRUE(mHost->IsOpen());
    std::string error;
    mWM = StartWindowManager(*mHost, error);
    if (!mWM)
    {
      ASSERT_TRUE(error.empty()) << error;
      GTEST_SKIP() << "openbox is not installed: the editor is not tried under a window manager";
    }
    mTwin = std::make_unique<Twin>();
    ASSERT_TRUE(mTwin->IsOpen());
    if (GetParam() == Format::VST2)
    {
      auto e = std::make_unique<VST2Editor>(mVST2);
      ASSERT_TRUE(e->IsOpen());
      mEditor = std::move(e);
    }
    else
    {
      auto e = std::make_unique<VST3Editor>(mVST3);
      ASSERT_TRUE(e->IsOpen());
      mEditor = std::move(e);
    }
    ASSERT_TRUE(mEditor->Open(mHost->ParentHandle()));
    mTick = [this] { mEditor->Tick(); };
    ASSERT_TRUE(RunHostLoopUntil([this] { return mHost->LastChild() != 0; }, mTick));
    mWindow = mHost->LastChild();
    ASSERT_TRUE(RunHostLoopUntil([this] { return DistinctColours(mHost->Grab(mWindow, 0, 0, 832, 446)) > 8u; }, mTick));
    Window child = 0;
    XTranslateCoordinates(mHost->Dpy(), mWindow, DefaultRootWindow(mHost->Dpy()), 0, 0, &mOriginX, &mOriginY, &child);
  }
  void TearDown() override
  {
    mEditor.reset();
    mTwin.reset();
    mWM.reset();
    mHost.reset();
  }

  // Real input at a point of the editor (base units).
  void MoveTo(float x, float y)
  {
    mHost->MoveTo(mOriginX + int(std::lround(x)), mOriginY + int(std::lround(y)));
    RunHostLoop(80, mTick);
  }
  void Click(const IRECT& r)
  {
    ASSERT_FALSE(r.Empty());
    MoveTo(r.MW(), r.MH());
    mHost->Button(true);
    RunHostLoop(60, mTick);
    mHost->Button(false);
    RunHostLoop(120, mTick);
  }
  // A menu opened by a click at opener; the item chosen by moving onto it and clicking.
  void Choose(const IRECT& opener, const IRECT& item, const IRECT& root = IRECT())
  {
    Click(opener);
    if (!root.Empty())
      MoveTo(root.MW(), root.MH());
    Click(item);
  }
  void ChoosePreset(const std::string& name)
  {
    const IRECT strip = mTwin->StripName();
    Choose(strip, mTwin->MenuItem(strip, name, 1, "Factory"), mTwin->MenuItem(strip, "Factory"));
  }
  void ResetToDefault()
  {
    const IRECT strip = mTwin->StripName();
    Choose(strip, mTwin->MenuItem(strip, "Reset to default"));
  }
  // The parameter in its own units once the host reads expected, or what it reads after a while.
  double WaitFor(int paramIdx, double expected)
  {
    const char* name = mTwin->Plug().GetParam(paramIdx)->GetName();
    const auto value = [&] { return mTwin->Value(paramIdx, mEditor->Param(name)); };
    RunHostLoopUntil([&] { return std::fabs(value() - expected) < 1e-9; }, mTick, 5000);
    return value();
  }
  std::vector<uint32_t> StripPixels()
  {
    const IRECT r = mTwin->StripName();
    return mHost->Grab(mWindow, int(r.L), int(r.T), int(r.W()), int(r.H()));
  }
  // Pointer off the editor, frames enough to draw what changed.
  void Settle()
  {
    mHost->MoveTo(mOriginX + 900, mOriginY + 560);
    RunHostLoop(300, mTick);
  }

  XvfbServer mServer;
  DataHome mHome;
  std::unique_ptr<EmbeddingHost> mHost;
  std::unique_ptr<ChildProcess> mWM;
  std::unique_ptr<Twin> mTwin;
  SharedModule mVST2{DeliverablePath("Orvalen3-vst2.so")};
  SharedModule mVST3{DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so")};
  std::unique_ptr<HostedEditor> mEditor;
  std::function<void()> mTick;
  Window mWindow = 0;
  int mOriginX = 0, mOriginY = 0;
};

TEST_P(ControlsFollowRestoresInWindow, ChoiceDragAndClickActFromTheShownValue)
{
  Click(mTwin->Bound(kSetup));
  ASSERT_EQ(WaitFor(kSetup, 1), 1);

  ChoosePreset(kEbuLu18);
  ASSERT_EQ(WaitFor(kGate_mode, 2), 2);
  ASSERT_EQ(WaitFor(kRefOffset, -23.0), -23.0);

  // Gate Mode "Off" from its menu.
  const IRECT gate = mTwin->Bound(kGate_mode);
  Choose(gate, mTwin->MenuItem(gate, "Off"));
  EXPECT_EQ(WaitFor(kGate_mode, 0), 0);
  SaveShot(std::string("controls-follow-gate-off-") + FormatName(GetParam()), mHost->Grab(mWindow, 0, 0, 832, 446),
           832, 446);

  // "Offset (db)" dragged 4 px upward, one pixel per motion event with the host's loop between.
  const IRECT offset = mTwin->Bound(kRefOffset);
  MoveTo(offset.MW(), offset.MH());
  mHost->Button(true);
  RunHostLoop(60, mTick);
  for (int i = 1; i <= 4; ++i)
    MoveTo(offset.MW(), offset.MH() - float(i));
  mHost->Button(false);
  RunHostLoop(120, mTick);
  EXPECT_DOUBLE_EQ(WaitFor(kRefOffset, -13.0), -13.0);

  // Graph view on, "Reset to default", then the switch's first click turns it on again.
  const IRECT view = mTwin->Bound(kDisplayMode);
  Click(view);
  ASSERT_EQ(WaitFor(kDisplayMode, 1), 1);
  ResetToDefault();
  ASSERT_EQ(WaitFor(kDisplayMode, 0), 0);
  Click(view);
  EXPECT_EQ(WaitFor(kDisplayMode, 1), 1);

  // The host restores a state with the graph off: the switch's first click turns it on.
  Click(view);
  ASSERT_EQ(WaitFor(kDisplayMode, 0), 0);
  const std::string graphOff = mEditor->State();
  Click(view);
  ASSERT_EQ(WaitFor(kDisplayMode, 1), 1);
  ASSERT_TRUE(mEditor->Restore(graphOff));
  ASSERT_EQ(WaitFor(kDisplayMode, 0), 0);
  RunHostLoop(100, mTick);
  Click(view);
  EXPECT_EQ(WaitFor(kDisplayMode, 1), 1);
}

// The strip after the host restores a state saved at "Init": it reads "Init" again, as it did then.
TEST_P(ControlsFollowRestoresInWindow, PresetStripShowsTheRestoredName)
{
  Settle();
  const std::vector<uint32_t> init = StripPixels();
  const std::string initState = mEditor->State();
  ChoosePreset(kAtsc);
  Settle();
  ASSERT_GT(CountDifferent(init, StripPixels()), 0) << "the strip did not change to the factory preset's name";
  ASSERT_TRUE(mEditor->Restore(initState));
  RunHostLoopUntil([&] { return CountDifferent(init, StripPixels()) == 0; }, mTick, 5000);
  EXPECT_EQ(CountDifferent(init, StripPixels()), 0);
  SaveShot(std::string("controls-follow-strip-restored-") + FormatName(GetParam()),
           mHost->Grab(mWindow, 0, 0, 832, 446), 832, 446);
}


INSTANTIATE_TEST_SUITE_P(Formats, ControlsFollowRestoresInWindow, testing::Values(Format::VST2, Format::VST3),
                         [](const testing::TestParamInfo<Format>& info) { return FormatName(info.param); });

} // namespace
