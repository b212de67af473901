// The editor's corner dragged as a host delivers the drag: a press on the corner, motion events with
// the host's idle calls between them, a release. A plain drag sizes the editor and a Ctrl drag scales
// it, from the press to the release, in the built VST2 and VST3 modules under their own Xvfb. A VST3
// host that keeps the window as large as it opened leaves the editor as it was shown.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "formats/DataHome.h"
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

// One plug-in instance with an editor, behind the calls a host makes.
class HostedEditor
{
public:
  virtual ~HostedEditor() = default;
  virtual bool Open(void* parent) = 0;
  virtual void Close() = 0;
  virtual void Tick() = 0;
  virtual std::string State() = 0;
  virtual bool Restore(const std::string& state) = 0;
  // The size the editor reports to the host, and the last size it asked the host for.
  virtual bool Size(int& w, int& h) = 0;
  virtual bool AskedSize(int& w, int& h) = 0;
};

using VST2EntryFn = vst2::AEffect* (*)(vst2::HostCallback);

class VST2Editor : public HostedEditor
{
public:
  explicit VST2Editor(const SharedModule& module)
  {
    VST2TestHost::Get().Reset();
    if (const auto entry = module.Symbol<VST2EntryFn>("VSTPluginMain"))
      mEffect = entry(&VST2TestHost::Callback);
    if (!mEffect)
      return;
    Dispatch(vst2::effOpen);
    Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000.f);
    Dispatch(vst2::effSetBlockSize, 0, 512);
    Dispatch(vst2::effMainsChanged, 0, 1);
  }
  ~VST2Editor() override
  {
    if (!mEffect)
      return;
    Close();
    Dispatch(vst2::effClose);
  }
  bool IsOpen() const { return mEffect != nullptr; }
  bool Open(void* parent) override { return Dispatch(vst2::effEditOpen, 0, 0, parent) == 1; }
  void Close() override { Dispatch(vst2::effEditClose); }
  void Tick() override { Dispatch(vst2::effEditIdle); }
  std::string State() override
  {
    void* data = nullptr;
    const intptr_t size = Dispatch(vst2::effGetChunk, 0, 0, &data);
    return size > 0 && data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
  }
  bool Restore(const std::string& state) override
  {
    std::string copy = state;
    return Dispatch(vst2::effSetChunk, 0, intptr_t(copy.size()), copy.data()) == 1;
  }
  bool Size(int& w, int& h) override
  {
    vst2::ERect* r = nullptr;
    if (Dispatch(vst2::effEditGetRect, 0, 0, &r) != 1 || !r)
      return false;
    w = r->right - r->left;
    h = r->bottom - r->top;
    return true;
  }
  bool AskedSize(int& w, int& h) override
  {
    const auto calls = VST2TestHost::Get().Calls(vst2::audioMasterSizeWindow);
    if (calls.empty())
      return false;
    w = calls.back().index;
    h = int(calls.back().value);
    return true;
  }

private:
  intptr_t Dispatch(int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.f)
  {
    return mEffect->dispatcher(mEffect, op, index, value, ptr, opt);
  }
  vst2::AEffect* mEffect = nullptr;
};

using ModuleEntryFn = bool (*)(void*);
using ModuleExitFn = bool (*)();
using FactoryFn = vst3::IPluginFactory* (*)();
constexpr vst3::uint8 kClassID[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                      'V',  'T',  'Q',  'X',  'V',  'T',  '6',  '5'};

class VST3Editor : public HostedEditor
{
public:
  explicit VST3Editor(const SharedModule& module) : mModule(module)
  {
    const auto entry = module.Symbol<ModuleEntryFn>("ModuleEntry");
    const auto factory = module.Symbol<FactoryFn>("GetPluginFactory");
    if (!entry || !factory || !entry(nullptr) || !(mFactory = factory()))
      return;
    TestHostApplication app(u"Test Rig");
    if (!CreateVST3Instance(*mFactory, kClassID, &app, mComponent, mController))
      ReleaseVST3Instance(mComponent, mController);
  }
  ~VST3Editor() override
  {
    Close();
    ReleaseVST3Instance(mComponent, mController);
    if (mFactory)
      mFactory->release();
    if (const auto exit = mModule.Symbol<ModuleExitFn>("ModuleExit"))
      exit();
  }
  bool IsOpen() const { return mController != nullptr; }
  bool Open(void* parent) override
  {
    mView = mController->createView("editor");
    return mView && mView->setFrame(&mFrame) == vst3::kResultOk &&
           mView->attached(parent, "X11EmbedWindowID") == vst3::kResultOk;
  }
  void Close() override
  {
    if (!mView)
      return;
    mFrame.Forget();
    mView->removed();
    mView->release();
    mView = nullptr;
  }
  void Tick() override { mFrame.Turn(); }
  std::string State() override
  {
    MemoryStream stream;
    if (mComponent->getState(&stream) != vst3::kResultOk)
      return {};
    return std::string(stream.mData.begin(), stream.mData.end());
  }
  bool Restore(const std::string& state) override
  {
    MemoryStream stream;
    stream.mData.assign(state.begin(), state.end());
    return mComponent->setState(&stream) == vst3::kResultOk;
  }
  bool Size(int& w, int& h) override
  {
    vst3::ViewRect r{};
    if (!mView || mView->getSize(&r) != vst3::kResultOk)
      return false;
    w = r.getWidth();
    h = r.getHeight();
    return true;
  }
  bool AskedSize(int& w, int& h) override
  {
    if (mFrame.resizes.empty())
      return false;
    w = mFrame.resizes.back().getWidth();
    h = mFrame.resizes.back().getHeight();
    return true;
  }

  TestPlugFrame& Frame() { return mFrame; }

private:
  const SharedModule& mModule;
  vst3::IPluginFactory* mFactory = nullptr;
  vst3::IComponent* mComponent = nullptr;
  vst3::IEditController* mController = nullptr;
  vst3::IPlugView* mView = nullptr;
  TestPlugFrame mFrame;
};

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
DragResult Observe(EmbeddingHost& host, HostedEditor& e, const std::function<void()>& tick)
{
  DragResult last = ObserveOnce(host, e);
  for (int round = 0; round < 40; ++round)
  {
    RunHostLoop(100, tick);
    const DragResult now = ObserveOnce(host, e);
    if (now == last && now.windowW == now.reportedW && now.windowH == now.reportedH)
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

// What the user does to an editor in a VST3 host that keeps the window at least as large as it first
// showed (Ardour 7.3).
enum class UserAct
{
  kCtrlDragInward,
  kFixedHalfScale,
  kFixedHalfScaleThenReset,
  kPlainDragInward,
  kDoubleClick,
  kCtrlDoubleClick,
  kFixedScaleUp,        // a size the host grants
  kFixedScaleUpThenHalf  // granted, then refused below the size it opened at
};

struct RefusedCase
{
  TestPlugFrame::Shrink host;
  UserAct act;
};

std::string Describe(const RefusedCase& c)
{
  static const char* const acts[] = {"CtrlDragInward", "FixedHalfScale", "FixedHalfScaleThenReset",
                                     "PlainDragInward", "DoubleClick", "CtrlDoubleClick", "FixedScaleUp",
                                     "FixedScaleUpThenHalf"};
  return std::string(c.host == TestPlugFrame::Shrink::kRefuseNow ? "AnswersAtOnce" : "AnswersAtItsNextTurn") +
         acts[int(c.act)];
}
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << Describe(c); }
std::string RefusedCaseName(const testing::TestParamInfo<RefusedCase>& info) { return Describe(info.param); }

class RefusedShrink : public testing::TestWithParam<RefusedCase>
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing): the editor window is not tested";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mHost = std::make_unique<EmbeddingHost>(mServer.Name(), 2000, 1200);
    ASSERT_TRUE(mHost->IsOpen());
    ASSERT_TRUE(mVST3.IsOpen()) << mVST3.Error();
    mEditor = std::make_unique<VST3Editor>(mVST3);
    ASSERT_TRUE(mEditor->IsOpen());
  }
  void TearDown() override { mEditor.reset(); }

  void Run(int ms) { RunHostLoop(ms, [this] { mEditor->Tick(); }); }
  void Away()
  {
    mHost->MoveTo(1900, 1100);
    Run(100);
  }
  // What the host's window shows where the editor first opened.
  std::vector<uint32_t> Picture() { return mHost->Grab(mHost->Top(), 0, 0, kBaseW, kBaseH); }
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
  // The plug-in menu, by its keys from its last item.
  void ChooseFromPluginMenu(std::initializer_list<KeySym> keys)
  {
    Click(24, 28);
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
  void DragCornerInward()
  {
    const int x0 = kBaseW - 4, y0 = kBaseH - 4;
    mHost->MoveTo(x0, y0);
    Run(50);
    mHost->Button(true);
    Run(50);
    for (int i = 1; i <= 4; ++i)
    {
      mHost->MoveTo(x0 - 40 * i / 4, y0 - 20 * i / 4);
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
  void Act(UserAct act)
  {
    const auto fixedHalf = [this] { ChooseFromPluginMenu({XK_Right}); };
    const auto fixedUp = [this] { ChooseFromPluginMenu({XK_Right, XK_Down, XK_Down, XK_Down, XK_Down}); }; // 150%
    switch (act)
    {
    case UserAct::kCtrlDragInward: WithCtrl([this] { DragCornerInward(); }); break;
    case UserAct::kFixedHalfScale: fixedHalf(); break;
    case UserAct::kFixedHalfScaleThenReset:
      fixedHalf();
      Away();
      ChooseFromPluginMenu({XK_Up, XK_Up});
      break;
    case UserAct::kPlainDragInward: DragCornerInward(); break;
    case UserAct::kDoubleClick: Click(kBaseW - 4, kBaseH - 4, true); break;
    case UserAct::kCtrlDoubleClick: WithCtrl([this] { Click(kBaseW - 4, kBaseH - 4, true); }); break;
    case UserAct::kFixedScaleUp: fixedUp(); break;
    case UserAct::kFixedScaleUpThenHalf:
      fixedUp();
      Away();
      fixedHalf();
      break;
    }
  }

  XvfbServer mServer;
  DataHome mHome;
  std::unique_ptr<EmbeddingHost> mHost;
  SharedModule mVST3{DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so")};
  std::unique_ptr<VST3Editor> mEditor;
};

// Asked to shrink, the host keeps the window as large as it opened: the editor stays as it was shown,
// and the settings a session saves describe the window and what it shows, also when it opens again. A
// larger scale the host grants is shown.
TEST_P(RefusedShrink, EditorStaysAsShownAndItsSettingsSayWhatIsShown)
{
  ASSERT_TRUE(mEditor->Open(mHost->ParentHandle()));
  Run(150);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(EditorGeometry(*mHost, x, y, w, h));
  ASSERT_EQ(std::tie(x, y, w, h), std::make_tuple(0, 0, kBaseW, kBaseH));
  mEditor->Frame().KeepAtLeast(GetParam().host, kBaseW, kBaseH);
  Away();
  const std::vector<uint32_t> before = Picture();
  ASSERT_EQ(before.size(), size_t(kBaseW * kBaseH));

  Act(GetParam().act);
  Away();
  const auto tick = [this] { mEditor->Tick(); };
  DragResult shown = Observe(*mHost, *mEditor, tick);
  const bool grown = GetParam().act == UserAct::kFixedScaleUp;
  DragResult expected;
  expected.guiScale = grown ? 1.5 : 1.0;
  expected.windowW = expected.reportedW = int(std::lround(kBaseW * expected.guiScale));
  expected.windowH = expected.reportedH = int(std::lround(kBaseH * expected.guiScale));
  expected.guiWidth = kBaseW;
  expected.guiHeight = kBaseH;
  // Whatever the editor asked for on the way.
  expected.askedW = shown.askedW;
  expected.askedH = shown.askedH;
  EXPECT_EQ(shown, expected);
  // The whole window shows the editor as it first did (no smaller content, no empty border).
  if (!grown)
    EXPECT_LT(CountDifferent(Picture(), before), 50);

  mEditor->Close();
  ASSERT_TRUE(mEditor->Open(mHost->ParentHandle()));
  Away();
  shown = Observe(*mHost, *mEditor, tick);
  expected.askedW = shown.askedW;
  expected.askedH = shown.askedH;
  EXPECT_EQ(shown, expected) << "opened again";
  if (!grown)
    EXPECT_LT(CountDifferent(Picture(), before), 50) << "opened again";
}

INSTANTIATE_TEST_SUITE_P(
  VST3, RefusedShrink,
  testing::ValuesIn([] {
    std::vector<RefusedCase> cases;
    for (const auto host : {TestPlugFrame::Shrink::kRefuseNow, TestPlugFrame::Shrink::kRefuseLater})
      for (const auto act : {UserAct::kCtrlDragInward, UserAct::kFixedHalfScale, UserAct::kFixedHalfScaleThenReset,
                             UserAct::kPlainDragInward, UserAct::kDoubleClick, UserAct::kCtrlDoubleClick,
                             UserAct::kFixedScaleUp, UserAct::kFixedScaleUpThenHalf})
        cases.push_back({host, act});
    return cases;
  }()),
  RefusedCaseName);
} // namespace
