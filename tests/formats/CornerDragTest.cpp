// The editor's corner dragged as a host delivers the drag: a press on the corner, motion events with
// the host's idle calls between them, a release. A plain drag sizes the editor and a Ctrl drag scales
// it, from the press to the release, in the built VST2 and VST3 modules under their own Xvfb. In a VST3
// host that keeps its window as large as it opened, the editor still takes the size and scale chosen, and
// a run of Ctrl drags in VST3 leaves the size a session saves as it was, whatever the host answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "formats/HostedEditor.h"
#include "plugin/TempDataHome.h"
#include "formats/SharedModule.h"
#include "formats/VST2TestHost.h"
#include "formats/VST3TestHost.h"
#include "formats/X11TestHost.h"

namespace
{
constexpr int kBaseW = 832, kBaseH = 446;

// The value a saved state holds for a parameter, NaN when the state does not name it.
double StateValue(const std::string& state, const std::string& name)
{
  const std::string key = "name=\"" + name + "\" val=\"";
  const size_t at = state.find(key);
  return at == std::string::npos ? NAN : std::strtod(state.c_str() + at + key.size(), nullptr);
}

// The state with "GUI Scale" at a whole scale; the text keeps its length, so no size field changes.
std::string WithGuiScale(std::string state, int scale)
{
  const std::string key = "name=\"GUI Scale\" val=\"";
  const size_t at = state.find(key);
  if (at != std::string::npos)
    state[at + key.size()] = char('0' + scale);
  return state;
}

// What a drag leaves: the window, the host's view of it, and the editor settings the host saves.
struct DragResult
{
  int windowW = 0, windowH = 0;     // the editor's X window
  int reportedW = 0, reportedH = 0; // the size the editor gives the host
  int askedW = 0, askedH = 0;       // the last size the editor asked the host for
  double guiWidth = 0, guiHeight = 0, guiScale = 0;
  bool operator==(const DragResult& o) const
  {
    return std::tie(windowW, windowH, reportedW, reportedH, askedW, askedH, guiWidth, guiHeight, guiScale) ==
           std::tie(o.windowW, o.windowH, o.reportedW, o.reportedH, o.askedW, o.askedH, o.guiWidth, o.guiHeight,
                    o.guiScale);
  }
};

std::ostream& operator<<(std::ostream& os, const DragResult& r)
{
  return os << "window " << r.windowW << "x" << r.windowH << ", reported " << r.reportedW << "x" << r.reportedH
            << ", asked " << r.askedW << "x" << r.askedH << ", GUI Width " << r.guiWidth << ", GUI Height "
            << r.guiHeight << ", GUI Scale " << r.guiScale;
}

// The editor's window inside the host's (the last child made).
bool EditorGeometry(EmbeddingHost& host, int& x, int& y, int& w, int& h)
{
  const auto kids = host.Children();
  return !kids.empty() && host.Geometry(kids.back(), x, y, w, h);
}

DragResult ObserveOnce(EmbeddingHost& host, HostedEditor& e)
{
  DragResult r;
  int x = 0, y = 0;
  EXPECT_TRUE(EditorGeometry(host, x, y, r.windowW, r.windowH));
  EXPECT_TRUE(e.Size(r.reportedW, r.reportedH));
  e.AskedSize(r.askedW, r.askedH);
  const std::string state = e.State();
  r.guiWidth = StateValue(state, "GUI Width");
  r.guiHeight = StateValue(state, "GUI Height");
  r.guiScale = StateValue(state, "GUI Scale");
  return r;
}

// What the editor shows once it is still: a full repaint at a large scale takes a while, and the
// resize the idle handler defers follows a frame later.
// windowIsEditor: else the host may have sized the editor's window to its frame.
DragResult Observe(EmbeddingHost& host, HostedEditor& e, const std::function<void()>& tick, bool windowIsEditor = true)
{
  DragResult last = ObserveOnce(host, e);
  for (int round = 0; round < 40; ++round)
  {
    RunHostLoop(100, tick);
    const DragResult now = ObserveOnce(host, e);
    if (now == last && (!windowIsEditor || (now.windowW == now.reportedW && now.windowH == now.reportedH)))
      break;
    last = now;
  }
  return last;
}

enum class Format
{
  kVST2,
  kVST3
};

struct DragCase
{
  Format format;
  int startScale; // "GUI Scale" restored before the editor opens
  bool ctrl;      // Ctrl held from before the press to after the release
  bool hostIdle = true; // else the host makes no idle calls and the editor's own thread serves it
  // How far the corner is dragged, in pixels: mostly to the right, a little down, unless given.
  int dragX = 300, dragY = 120;
};

std::string Describe(const DragCase& c)
{
  return std::string(c.format == Format::kVST2 ? "VST2" : "VST3") + "Scale" + std::to_string(c.startScale) +
         (c.ctrl ? "CtrlDrag" : "PlainDrag") + (c.hostIdle ? "" : "HostSilent") + (c.dragX < 0 ? "Inward" : "");
}
void PrintTo(const DragCase& c, std::ostream* os) { *os << Describe(c); }
std::string CaseName(const testing::TestParamInfo<DragCase>& info) { return Describe(info.param); }

class CornerDrag : public testing::TestWithParam<DragCase>
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing): the editor window is not tested";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    // Room for the editor at twice its size and the drag beyond it.
    mHost = std::make_unique<EmbeddingHost>(mServer.Name(), 2400, 1400);
    ASSERT_TRUE(mHost->IsOpen());
    ASSERT_TRUE(mVST2.IsOpen()) << mVST2.Error();
    ASSERT_TRUE(mVST3.IsOpen()) << mVST3.Error();
  }

  std::unique_ptr<HostedEditor> MakeEditor()
  {
    if (GetParam().format == Format::kVST2)
    {
      auto e = std::make_unique<VST2Editor>(mVST2);
      return e->IsOpen() ? std::move(e) : nullptr;
    }
    auto e = std::make_unique<VST3Editor>(mVST3);
    return e->IsOpen() ? std::move(e) : nullptr;
  }

  // Opens a fresh instance's editor at the case's scale, drags its corner by the case's distance in the
  // given number of motion events with the host's idle between them, and gives what the drag left,
  // then what the editor shows when it is closed and opened again.
  void DragCorner(int steps, DragResult& dragged, DragResult& reopened)
  {
    const std::unique_ptr<HostedEditor> e = MakeEditor();
    ASSERT_NE(e, nullptr);
    if (GetParam().startScale != 1)
    {
      const std::string state = WithGuiScale(e->State(), GetParam().startScale);
      ASSERT_EQ(StateValue(state, "GUI Scale"), GetParam().startScale);
      ASSERT_TRUE(e->Restore(state));
    }
    ASSERT_TRUE(e->Open(mHost->ParentHandle()));
    const auto tick = [&e, idle = GetParam().hostIdle] {
      if (idle)
        e->Tick();
    };
    RunHostLoop(150, tick);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(EditorGeometry(*mHost, x, y, w, h));
    ASSERT_EQ(w, kBaseW * GetParam().startScale);
    ASSERT_EQ(h, kBaseH * GetParam().startScale);

    const int x0 = x + w - 4, y0 = y + h - 4;
    mHost->MoveTo(x0, y0);
    RunHostLoop(50, tick);
    if (GetParam().ctrl)
      mHost->Modifier(XK_Control_L, true);
    mHost->Button(true);
    RunHostLoop(50, tick);
    for (int i = 1; i <= steps; ++i)
    {
      mHost->MoveTo(x0 + GetParam().dragX * i / steps, y0 + GetParam().dragY * i / steps);
      // A few of the host's frames: the editor's idle runs its deferred resize between the motions.
      RunHostLoop(50, tick);
    }
    mHost->Button(false);
    if (GetParam().ctrl)
      mHost->Modifier(XK_Control_L, false);
    RunHostLoop(150, tick);
    dragged = Observe(*mHost, *e, tick);

    e->Close();
    ASSERT_TRUE(e->Open(mHost->ParentHandle()));
    RunHostLoop(150, tick);
    reopened = Observe(*mHost, *e, tick);
  }

  XvfbServer mServer;
  DataHome mHome;
  std::unique_ptr<EmbeddingHost> mHost;
  SharedModule mVST2{DeliverablePath("Orvalen3-vst2.so")};
  SharedModule mVST3{DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so")};
};

// The mode chosen at the press holds to the release: a drag in many motion events ends where the same
// drag in one does, a plain drag keeps the scale and a Ctrl drag the size, and the editor opens again
// as it was left.
TEST_P(CornerDrag, ModeChosenAtThePressHoldsForTheWholeDrag)
{
  const DragCase& c = GetParam();
  DragResult single, singleReopened, stepped, steppedReopened;
  {
    SCOPED_TRACE("one motion");
    DragCorner(1, single, singleReopened);
  }
  if (HasFatalFailure())
    return;
  {
    SCOPED_TRACE("twelve motions");
    DragCorner(12, stepped, steppedReopened);
  }
  if (HasFatalFailure())
    return;

  // Where the pointer ends, in pixels of the window.
  const double s = c.startScale;
  const double endX = kBaseW * s - 4 + c.dragX, endY = kBaseH * s - 4 + c.dragY;
  DragResult expected;
  if (c.ctrl)
  {
    // The size stays; the scale follows the pointer to within a step of "GUI Scale".
    expected.guiWidth = kBaseW;
    expected.guiHeight = kBaseH;
    EXPECT_NEAR(stepped.guiScale, std::max(endX / kBaseW, endY / kBaseH), 0.01);
    expected.guiScale = stepped.guiScale;
  }
  else
  {
    // The scale stays; the window's corner is where the pointer is, but no narrower than the full
    // layout's width.
    expected.guiWidth = std::max(kBaseW, int(std::lround(endX / s)));
    expected.guiHeight = std::lround(endY / s);
    expected.guiScale = s;
  }
  expected.windowW = expected.reportedW = expected.askedW = int(std::lround(expected.guiWidth * expected.guiScale));
  expected.windowH = expected.reportedH = expected.askedH = int(std::lround(expected.guiHeight * expected.guiScale));

  EXPECT_EQ(stepped, expected);
  EXPECT_EQ(single, expected);
  // Opened again, the editor has the same size and scale, the size the host was last asked for.
  EXPECT_EQ(steppedReopened, expected);
  EXPECT_EQ(singleReopened, expected);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, CornerDrag,
                         testing::Values(DragCase{Format::kVST2, 1, false}, DragCase{Format::kVST2, 1, true},
                                         DragCase{Format::kVST2, 2, false}, DragCase{Format::kVST2, 2, true},
                                         DragCase{Format::kVST3, 1, false}, DragCase{Format::kVST3, 1, true},
                                         DragCase{Format::kVST3, 2, false}, DragCase{Format::kVST3, 2, true},
                                         DragCase{Format::kVST2, 1, false, false},
                                         DragCase{Format::kVST2, 2, true, false},
                                         DragCase{Format::kVST3, 2, false, false},
                                         DragCase{Format::kVST2, 1, false, true, -150, 60},
                                         DragCase{Format::kVST3, 2, false, true, -150, 60}),
                         CaseName);

// What the user does to an editor in a VST3 host that keeps its window at least as large as it opened
// (Ardour 7.3), step by step.
struct UserStep
{
  enum Kind
  {
    kPlainDrag,       // the corner, by (x, y) pixels
    kCtrlDrag,
    kMenu,            // a plug-in menu entry, by its keys from the menu's last item
    kDoubleClick,     // on the corner: "Reset GUI size"
    kCtrlDoubleClick, // "Reset GUI scale"
    kHostFrame,       // the user sizes the host's window: its frame becomes (x, y)
    kReopen,          // the editor closes and opens again, in a window of the size it opens at
    kReopenInFrame    // and the host gives it at once the frame (x, y) its window kept from before
  } kind;
  int x = 0, y = 0;
  std::vector<KeySym> keys = {};
};

const UserStep kFixedHalf{UserStep::kMenu, 0, 0, {XK_Right}};
const UserStep kFixedUp{UserStep::kMenu, 0, 0, {XK_Right, XK_Down, XK_Down, XK_Down, XK_Down}}; // 150 %
const UserStep kResetScale{UserStep::kMenu, 0, 0, {XK_Up, XK_Up}};
const UserStep kResetSize{UserStep::kMenu, 0, 0, {XK_Up, XK_Up, XK_Up}};

struct RefusedCase
{
  const char* name;
  int startScale; // "GUI Scale" of the state the instance is made from
  std::vector<UserStep> steps;
  // What the editor then shows at its window's top-left, saves, and opens again at.
  int guiW, guiH;
  double scale;
  double scaleTolerance = 0; // a Ctrl drag ends within a step of the pointer
};

const RefusedCase kRefusedCases[] = {
  {"CtrlDragInward", 1, {{UserStep::kCtrlDrag, -40, -20}}, kBaseW, kBaseH, 0.947, 0.01},
  {"FixedHalfScale", 1, {kFixedHalf}, kBaseW, kBaseH, 0.5},
  {"FixedHalfScaleThenReset", 1, {kFixedHalf, kResetScale}, kBaseW, kBaseH, 1.0},
  {"DoubleClick", 1, {{UserStep::kDoubleClick}}, kBaseW, kBaseH, 1.0},
  {"CtrlDoubleClick", 1, {{UserStep::kCtrlDoubleClick}}, kBaseW, kBaseH, 1.0},
  {"FixedScaleUp", 1, {kFixedUp}, kBaseW, kBaseH, 1.5},
  {"FixedScaleUpThenHalf", 1, {kFixedUp, kFixedHalf}, kBaseW, kBaseH, 0.5},
  {"ThreeTimesThenResetScale", 3, {kResetScale}, kBaseW, kBaseH, 1.0},
  {"ThreeTimesThenCtrlDoubleClick", 3, {{UserStep::kCtrlDoubleClick}}, kBaseW, kBaseH, 1.0},
  {"ThreeTimesThenFixedHalf", 3, {kFixedHalf}, kBaseW, kBaseH, 0.5},
  // The host's window keeps its size from before: the editor opens at its own.
  {"ThreeTimesResetScaleThenReopenInTheOldFrame",
   3,
   {kResetScale, {UserStep::kReopenInFrame, 3 * kBaseW, 3 * kBaseH}},
   kBaseW,
   kBaseH,
   1.0},
  {"PlainDragOutReopenThenIn",
   1,
   {{UserStep::kPlainDrag, 200, 100}, {UserStep::kReopen}, {UserStep::kPlainDrag, -150, -80}},
   874,
   458,
   1.0},
  // "Reset GUI size" at another scale gives the default size at that scale, and "Reset GUI scale" after
  // it the default size at 1.
  {"ResetSizeAtAnotherScale",
   1,
   {{UserStep::kCtrlDrag, -40, -20}, {UserStep::kPlainDrag, 120, 60}, kResetSize},
   kBaseW,
   kBaseH,
   0.947,
   0.01},
  {"ResetSizeThenScale",
   1,
   {{UserStep::kCtrlDrag, -40, -20}, {UserStep::kPlainDrag, 120, 60}, {UserStep::kDoubleClick},
    {UserStep::kCtrlDoubleClick}},
   kBaseW,
   kBaseH,
   1.0},
  {"FixedScaleUpDragOutThenResetSize",
   1,
   {kFixedUp, {UserStep::kPlainDrag, 90, 60}, {UserStep::kReopen}, kResetSize},
   kBaseW,
   kBaseH,
   1.5},
  // A frame the host grows is the editor's.
  {"FixedHalfScaleThenHostGrowsItsFrame", 1, {kFixedHalf, {UserStep::kHostFrame, 900, 480}}, 1800, 960, 0.5},
};

using RefusedParam = std::tuple<TestPlugFrame::Shrink, RefusedCase>;

std::string RefusedCaseName(const testing::TestParamInfo<RefusedParam>& info)
{
  static const char* const hosts[] = {"Grants", "AnswersAtOnce", "AnswersAtItsNextTurn"};
  return hosts[int(std::get<0>(info.param))] + std::string(std::get<1>(info.param).name);
}

class RefusedShrink : public testing::TestWithParam<RefusedParam>
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing): the editor window is not tested";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mHost = std::make_unique<EmbeddingHost>(mServer.Name(), 2560, 1400);
    ASSERT_TRUE(mHost->IsOpen());
    ASSERT_TRUE(mVST3.IsOpen()) << mVST3.Error();
    mEditor = std::make_unique<VST3Editor>(mVST3);
    ASSERT_TRUE(mEditor->IsOpen());
  }
  void TearDown() override { mEditor.reset(); }

  TestPlugFrame::Shrink Host() const { return std::get<0>(GetParam()); }
  const RefusedCase& Case() const { return std::get<1>(GetParam()); }

  void Run(int ms) { RunHostLoop(ms, [this] { mEditor->Tick(); }); }
  void Away()
  {
    mHost->MoveTo(2550, 1390);
    Run(100);
  }
  // Opens the editor in a host window of the size it reports, or of a size the window kept from before
  // (given at once), which the host never shrinks; a host that lays out sizes the editor's window too.
  void OpenEditor(int frameW = 0, int frameH = 0)
  {
    ASSERT_TRUE(mEditor->Open(mHost->ParentHandle()));
    int w = 0, h = 0;
    ASSERT_TRUE(mEditor->Size(w, h));
    mEditor->Frame().KeepAtLeast(Host(), std::max(w, frameW), std::max(h, frameH));
    mEditor->Frame().sizeWindow = [this](int width, int height) {
      const auto kids = mHost->Children();
      if (!kids.empty())
        XResizeWindow(mHost->Dpy(), kids.back(), unsigned(width), unsigned(height));
      XSync(mHost->Dpy(), False);
    };
    if (frameW > 0)
      ASSERT_TRUE(mEditor->HostResize(frameW, frameH));
    Run(150);
    Away();
  }
  // The editor's corner (its window may be larger: a host's frame).
  void Corner(int& x, int& y)
  {
    int w = 0, h = 0;
    ASSERT_TRUE(EditorGeometry(*mHost, x, y, w, h));
    ASSERT_TRUE(mEditor->Size(w, h));
    x += w - 4;
    y += h - 4;
  }
  void Click(int x, int y, bool twice = false)
  {
    mHost->MoveTo(x, y);
    Run(50);
    for (int i = 0; i < (twice ? 2 : 1); ++i)
    {
      mHost->Button(true);
      Run(20);
      mHost->Button(false);
      Run(20);
    }
    Run(150);
  }
  void Type(KeySym sym)
  {
    mHost->Key(sym, true);
    Run(20);
    mHost->Key(sym, false);
    Run(80);
  }
  void ChooseFromPluginMenu(const std::vector<KeySym>& keys)
  {
    // The menu button, where the editor's scale puts it.
    const double s = StateValue(mEditor->State(), "GUI Scale");
    Click(int(24 * s), int(28 * s));
    // Keys typed before the menu holds the keyboard would go to the host.
    RunHostLoopUntil([this] {
      Window focus = None;
      int revert = 0;
      XGetInputFocus(mHost->Dpy(), &focus, &revert);
      return focus != None && focus == mHost->LastChild();
    }, [this] { mEditor->Tick(); });
    Type(XK_End);
    for (const KeySym k : keys)
      Type(k);
    Type(XK_Return);
    Run(200);
  }
  void DragCorner(int dx, int dy)
  {
    int x0 = 0, y0 = 0;
    Corner(x0, y0);
    mHost->MoveTo(x0, y0);
    Run(50);
    mHost->Button(true);
    Run(50);
    for (int i = 1; i <= 4; ++i)
    {
      mHost->MoveTo(x0 + dx * i / 4, y0 + dy * i / 4);
      Run(50);
    }
    mHost->Button(false);
    Run(150);
  }
  void WithCtrl(const std::function<void()>& act)
  {
    mHost->Modifier(XK_Control_L, true);
    act();
    mHost->Modifier(XK_Control_L, false);
  }
  void Do(const UserStep& step)
  {
    int x = 0, y = 0;
    switch (step.kind)
    {
    case UserStep::kPlainDrag: DragCorner(step.x, step.y); break;
    case UserStep::kCtrlDrag: WithCtrl([&] { DragCorner(step.x, step.y); }); break;
    case UserStep::kMenu: ChooseFromPluginMenu(step.keys); break;
    case UserStep::kDoubleClick:
      Corner(x, y);
      Click(x, y, true);
      break;
    case UserStep::kCtrlDoubleClick:
      Corner(x, y);
      WithCtrl([&] { Click(x, y, true); });
      break;
    case UserStep::kHostFrame: ASSERT_TRUE(mEditor->HostResize(step.x, step.y)); break;
    case UserStep::kReopen:
      mEditor->Close();
      OpenEditor();
      break;
    case UserStep::kReopenInFrame:
      mEditor->Close();
      OpenEditor(step.x, step.y);
      break;
    }
    Away();
  }
  std::vector<uint32_t> Picture(int w, int h) { return mHost->Grab(mHost->Top(), 0, 0, w, h); }
  // The colours right of and below the editor, where it first opened: one, the host's (or the editor
  // window's plain fill where the host sized that window to its frame), never an old picture.
  size_t ColoursBeyond(int w, int h)
  {
    const std::vector<uint32_t> all = mHost->Grab(mHost->Top(), 0, 0, kBaseW, kBaseH);
    std::vector<uint32_t> beyond;
    for (int j = 0; j < kBaseH; ++j)
      for (int i = 0; i < kBaseW; ++i)
        if (i >= w || j >= h)
          beyond.push_back(all[size_t(j * kBaseW + i)] & 0xFFFFFF);
    return beyond.empty() ? 1 : DistinctColours(beyond);
  }

  XvfbServer mServer;
  DataHome mHome;
  std::unique_ptr<EmbeddingHost> mHost;
  SharedModule mVST3{DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so")};
  std::unique_ptr<VST3Editor> mEditor;
};

// The host keeps its window as large as it opened, yet the editor takes the size and scale the user
// chose, drawn whole at the window's top-left with the rest left to the host; the settings a session
// saves say what is shown, and the editor opens again at that size.
TEST_P(RefusedShrink, EditorTakesTheSizeAndScaleChosen)
{
  const RefusedCase& c = Case();
  if (c.startScale != 1)
  {
    const std::string state = WithGuiScale(mEditor->State(), c.startScale);
    ASSERT_EQ(StateValue(state, "GUI Scale"), c.startScale);
    ASSERT_TRUE(mEditor->Restore(state));
  }
  OpenEditor();
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(EditorGeometry(*mHost, x, y, w, h));
  ASSERT_EQ(std::tie(x, y, w, h), std::make_tuple(0, 0, kBaseW * c.startScale, kBaseH * c.startScale));
  for (const UserStep& step : c.steps)
  {
    Do(step);
    if (HasFatalFailure())
      return;
  }

  const auto tick = [this] { mEditor->Tick(); };
  DragResult shown = Observe(*mHost, *mEditor, tick, false);
  EXPECT_NEAR(shown.guiScale, c.scale, c.scaleTolerance + 1e-9);
  DragResult expected;
  expected.guiScale = shown.guiScale;
  expected.guiWidth = c.guiW;
  expected.guiHeight = c.guiH;
  expected.windowW = expected.reportedW = int(std::lround(c.guiW * shown.guiScale));
  expected.windowH = expected.reportedH = int(std::lround(c.guiH * shown.guiScale));
  // A host that sized the editor's window to its frame keeps it so: the editor draws at its top-left.
  const TestPlugFrame& frame = mEditor->Frame();
  if (frame.windowW > 0)
  {
    expected.windowW = frame.windowW;
    expected.windowH = frame.windowH;
  }
  // Whatever the editor asked for on the way.
  expected.askedW = shown.askedW;
  expected.askedH = shown.askedH;
  EXPECT_EQ(shown, expected);
  ASSERT_TRUE(EditorGeometry(*mHost, x, y, w, h));
  EXPECT_EQ(std::tie(x, y), std::make_tuple(0, 0));
  EXPECT_EQ(ColoursBeyond(expected.reportedW, expected.reportedH), 1u);
  const int pw = std::min(expected.reportedW, 2560), ph = std::min(expected.reportedH, 1400);
  const std::vector<uint32_t> picture = Picture(pw, ph);
  SaveShot(std::string(RefusedCaseName({GetParam(), 0})) + "-shown", picture, pw, ph);

  mEditor->Close();
  OpenEditor();
  shown = Observe(*mHost, *mEditor, tick);
  // A new host window opens at the editor's size.
  expected.windowW = expected.reportedW;
  expected.windowH = expected.reportedH;
  expected.askedW = shown.askedW;
  expected.askedH = shown.askedH;
  EXPECT_EQ(shown, expected) << "opened again";
  // Drawn whole: as a fresh opening at that size draws it (a gradient redrawn in part may differ by a
  // step of a channel).
  const std::vector<uint32_t> reopened = Picture(pw, ph);
  SaveShot(std::string(RefusedCaseName({GetParam(), 0})) + "-reopened", reopened, pw, ph);
  EXPECT_LT(CountDifferent(reopened, picture, 2), 50) << "opened again";
}

INSTANTIATE_TEST_SUITE_P(VST3, RefusedShrink,
                         testing::Combine(testing::Values(TestPlugFrame::Shrink::kRefuseNow,
                                                          TestPlugFrame::Shrink::kRefuseLater),
                                          testing::ValuesIn(kRefusedCases)),
                         RefusedCaseName);

// The same host machinery with a host that grants too; the case is only a name.
using CtrlDragScales = RefusedShrink;

// A Ctrl drag changes the scale and keeps the size, as in VST2: through drags to scales above and
// below 1 (where neighbouring sizes share a pixel size), whatever the host answers, the editor shows
// and saves the base size.
TEST_P(CtrlDragScales, SavedSizeStaysTheBaseSize)
{
  OpenEditor();
  const auto tick = [this] { mEditor->Tick(); };
  for (const double target : {0.86, 0.58, 1.3, 0.52, 2.0, 0.8})
  {
    SCOPED_TRACE(target);
    // The corner goes where the window's corner is at the target scale (a little beyond, so the step
    // of "GUI Scale" taken is the target's).
    const double move = target + 0.003 - StateValue(mEditor->State(), "GUI Scale");
    WithCtrl([&] { DragCorner(int(std::lround(kBaseW * move)) + 4, int(std::lround(kBaseH * move)) + 4); });
    Away();
    const DragResult shown = Observe(*mHost, *mEditor, tick, false);
    EXPECT_NEAR(shown.guiScale, target, 0.011);
    EXPECT_EQ(shown.guiWidth, kBaseW);
    EXPECT_EQ(shown.guiHeight, kBaseH);
    const float scale = float(shown.guiScale);
    EXPECT_EQ(shown.reportedW, std::lround(kBaseW * scale));
    EXPECT_EQ(shown.reportedH, std::lround(kBaseH * scale));
  }
}

INSTANTIATE_TEST_SUITE_P(VST3, CtrlDragScales,
                         testing::Combine(testing::Values(TestPlugFrame::Shrink::kGrant,
                                                          TestPlugFrame::Shrink::kRefuseNow,
                                                          TestPlugFrame::Shrink::kRefuseLater),
                                          testing::Values(RefusedCase{"CtrlDrags", 1, {}, kBaseW, kBaseH, 1.0})),
                         RefusedCaseName);
} // namespace
