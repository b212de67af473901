// The editor in a real X11 window: the built VST2 and VST3 modules opened by a small embedding host on
// its own Xvfb, driven with real input (XTest) and looked at through screenshots (XGetImage).

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plugin/TempDataHome.h"
#include "formats/SharedModule.h"
#include "formats/VST2TestHost.h"
#include "formats/VST3TestHost.h"
#include "formats/X11TestHost.h"

namespace
{
using VST2EntryFn = vst2::AEffect* (*)(vst2::HostCallback);

// Base-coordinate points of the default editor (832 x 446 at scale 1).
constexpr int kSetupX = 460, kSetupY = 22;     // the "Setup" switch
constexpr int kPreGainX = 372, kPreGainY = 30; // the pre-gain field
// The Integrated readout's value text.
constexpr int kILValueL = 32, kILValueT = 96, kILValueW = 96, kILValueH = 24;

// Threads and open files of this process: what an editor must give back when it closes.
int CountEntries(const char* dir)
{
  int n = 0;
  for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it)
    ++n;
  return n;
}

class EmbeddedEditor : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing): the editor window is not tested";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mHost = std::make_unique<EmbeddingHost>(mServer.Name());
    ASSERT_TRUE(mHost->IsOpen());
    VST2TestHost::Get().Reset();
    ASSERT_TRUE(mVST2.IsOpen()) << mVST2.Error();
  }
  void TearDown() override
  {
    for (vst2::AEffect* e : mEffects)
    {
      Dispatch(e, vst2::effEditClose);
      Dispatch(e, vst2::effClose);
    }
    mHost.reset();
  }

  vst2::AEffect* MakeVST2()
  {
    vst2::AEffect* e = mVST2.Symbol<VST2EntryFn>("VSTPluginMain")(&VST2TestHost::Callback);
    if (!e)
      return nullptr;
    mEffects.push_back(e);
    Dispatch(e, vst2::effOpen);
    Dispatch(e, vst2::effSetSampleRate, 0, 0, nullptr, 48000.f);
    Dispatch(e, vst2::effSetBlockSize, 0, 512);
    Dispatch(e, vst2::effMainsChanged, 0, 1);
    return e;
  }

  // The editor's window inside the top-level one (the last child made).
  Window EditorChild() { return mHost->LastChild(); }

  // Clicks at a point of the top-level window, with the host's loop running in between.
  void Click(int x, int y, const std::function<void()>& tick) { mHost->Click(x, y, tick); }
  // Both clicks sent at once: the server's times of the two presses decide, and a slow host loop between
  // them could set them further apart than a double click's time.
  void DoubleClick(int x, int y, const std::function<void()>& tick)
  {
    mHost->MoveTo(x, y);
    RunHostLoop(60, tick);
    for (int i = 0; i < 2; ++i)
    {
      mHost->Button(true);
      mHost->Button(false);
    }
    RunHostLoop(150, tick);
  }
  void Drag(int x0, int y0, int x1, int y1, const std::function<void()>& tick)
  {
    mHost->MoveTo(x0, y0);
    RunHostLoop(60, tick);
    mHost->Button(true);
    RunHostLoop(60, tick);
    for (int i = 1; i <= 8; ++i)
    {
      mHost->MoveTo(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
      RunHostLoop(30, tick);
    }
    mHost->Button(false);
    RunHostLoop(120, tick);
  }

  // A second of a 997 Hz tone at -23 LUFS in the first channel, in blocks, with the host's loop between.
  void PlayTone(vst2::AEffect* e, const std::function<void()>& tick, double seconds = 1.2)
  {
    const int block = 512;
    std::vector<std::vector<float>> in(static_cast<size_t>(e->numInputs), std::vector<float>(block));
    std::vector<std::vector<float>> out(static_cast<size_t>(e->numOutputs), std::vector<float>(block));
    std::vector<float*> inPtr, outPtr;
    for (auto& c : in)
      inPtr.push_back(c.data());
    for (auto& c : out)
      outPtr.push_back(c.data());
    const double amp = std::pow(10.0, -23.0 / 20.0) * std::sqrt(2.0);
    const int blocks = int(seconds * 48000 / block);
    long n = 0;
    for (int b = 0; b < blocks; ++b)
    {
      for (int i = 0; i < block; ++i, ++n)
        in[0][size_t(i)] = float(amp * std::sin(2.0 * M_PI * 997.0 * double(n) / 48000.0));
      e->processReplacing(e, inPtr.data(), outPtr.data(), block);
      if (b % 8 == 0)
        tick();
    }
  }

  XvfbServer mServer;
  DataHome mHome;
  std::unique_ptr<EmbeddingHost> mHost;
  SharedModule mVST2{DeliverablePath("Orvalen3-vst2.so")};
  std::vector<vst2::AEffect*> mEffects;
};

TEST_F(EmbeddedEditor, VST2EditorOpensEmbeddedAndAnswersRealInput)
{
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->flags & vst2::effFlagsHasEditor, 0);
  vst2::ERect* rect = nullptr;
  ASSERT_EQ(Dispatch(e, vst2::effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, 832);
  EXPECT_EQ(rect->bottom - rect->top, 446);
  ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  const auto idle = [e] { Dispatch(e, vst2::effEditIdle); };
  RunHostLoop(150, idle);
  const Window editor = EditorChild();
  ASSERT_NE(editor, 0u);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(mHost->Geometry(editor, x, y, w, h));
  EXPECT_EQ(w, 832);
  EXPECT_EQ(h, 446);
  // Something is drawn: the header alone has several colours.
  RunHostLoopUntil([&] { return DistinctColours(mHost->Grab(editor, 0, 0, 832, 446)) > 8u; }, idle);
  EXPECT_GT(DistinctColours(mHost->Grab(editor, 0, 0, 832, 446)), 8u);

  const int setup = FindParam(e, "Setup"), preGain = FindParam(e, "PreGain");
  ASSERT_GE(setup, 0);
  ASSERT_GE(preGain, 0);
  const auto beforeSetup = mHost->Grab(editor, 0, 50, 832, 380);
  Click(kSetupX, kSetupY, idle);
  RunHostLoopUntil([&] {
    return e->getParameter(e, setup) != 0.f && CountDifferent(beforeSetup, mHost->Grab(editor, 0, 50, 832, 380)) > 5000;
  }, idle);
  EXPECT_EQ(e->getParameter(e, setup), 1.f);
  SaveShot("vst2-editor-setup", mHost->Grab(editor, 0, 0, 832, 446), 832, 446);
  // The setup pages replace what the body showed.
  EXPECT_GT(CountDifferent(beforeSetup, mHost->Grab(editor, 0, 50, 832, 380)), 5000);

  const float gain0 = e->getParameter(e, preGain);
  Drag(kPreGainX, kPreGainY, kPreGainX, kPreGainY - 40, idle);
  RunHostLoopUntil([&] { return e->getParameter(e, preGain) > gain0; }, idle);
  EXPECT_GT(e->getParameter(e, preGain), gain0);
}

TEST_F(EmbeddedEditor, SettingsWithoutUIClaimNoEditorEvenWithADisplay)
{
  mHome.WriteSettings("HasUI=0\n");
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->flags & vst2::effFlagsHasEditor, 0);
  EXPECT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 0);
  EXPECT_TRUE(mHost->Children().empty());
}

TEST_F(EmbeddedEditor, VST2CornerDragAsksTheHostToResize)
{
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  const auto idle = [e] { Dispatch(e, vst2::effEditIdle); };
  RunHostLoop(150, idle);
  Drag(832 - 4, 446 - 4, 1000, 600, idle);
  // The last size asked for, once the editor's window has taken it.
  RunHostLoopUntil([&] {
    const auto asked = VST2TestHost::Get().Calls(vst2::audioMasterSizeWindow);
    int x = 0, y = 0, w = 0, h = 0;
    return !asked.empty() && asked.back().index > 832 && mHost->Geometry(EditorChild(), x, y, w, h) &&
           w == asked.back().index && h == asked.back().value;
  }, idle);
  const auto calls = VST2TestHost::Get().Calls(vst2::audioMasterSizeWindow);
  ASSERT_FALSE(calls.empty());
  EXPECT_GT(calls.back().index, 832);
  EXPECT_GT(calls.back().value, 446);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(mHost->Geometry(EditorChild(), x, y, w, h));
  EXPECT_EQ(w, calls.back().index);
  EXPECT_EQ(h, calls.back().value);
}

TEST_F(EmbeddedEditor, IntegratedReadoutShowsDigitsAfterATone)
{
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  const auto idle = [e] { Dispatch(e, vst2::effEditIdle); };
  RunHostLoop(150, idle);
  const Window editor = EditorChild();
  const auto noData = mHost->Grab(editor, kILValueL, kILValueT, kILValueW, kILValueH);
  PlayTone(e, idle);
  RunHostLoop(200, idle);
  RunHostLoopUntil([&] {
    const auto now = mHost->Grab(editor, kILValueL, kILValueT, kILValueW, kILValueH);
    return DistinctColours(now) > 2u && CountDifferent(noData, now) > 60;
  }, idle);
  const auto measured = mHost->Grab(editor, kILValueL, kILValueT, kILValueW, kILValueH);
  SaveShot("vst2-editor-after-tone", mHost->Grab(editor, 0, 0, 832, 446), 832, 446);
  // "---" became a number: more ink, in other places.
  EXPECT_GT(DistinctColours(measured), 2u);
  EXPECT_GT(CountDifferent(noData, measured), 60);
}

TEST_F(EmbeddedEditor, OpenAndCloseAHundredTimesLeavesNothingBehind)
{
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  // The first open loads what stays for the process (fonts, X and Cairo state).
  ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  Dispatch(e, vst2::effEditIdle);
  Dispatch(e, vst2::effEditClose);
  const int threads = CountEntries("/proc/self/task"), files = CountEntries("/proc/self/fd");
  for (int i = 0; i < 100; ++i)
  {
    ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1) << i;
    Dispatch(e, vst2::effEditIdle);
    Dispatch(e, vst2::effEditClose);
  }
  EXPECT_EQ(CountEntries("/proc/self/task"), threads);
  EXPECT_EQ(CountEntries("/proc/self/fd"), files);
  EXPECT_TRUE(mHost->Children().empty());
}

TEST_F(EmbeddedEditor, TwoInstancesKeepTheirOwnWindows)
{
  vst2::AEffect* a = MakeVST2();
  vst2::AEffect* b = MakeVST2();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Two host windows side by side: b's editor lies below a's.
  EmbeddingHost second(mServer.Name(), 900, 500);
  ASSERT_TRUE(second.IsOpen());
  XMoveWindow(second.Dpy(), second.Top(), 0, 500);
  XSync(second.Dpy(), False);
  ASSERT_EQ(Dispatch(a, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  ASSERT_EQ(Dispatch(b, vst2::effEditOpen, 0, 0, second.ParentHandle()), 1);
  const auto idle = [a, b] {
    Dispatch(a, vst2::effEditIdle);
    Dispatch(b, vst2::effEditIdle);
  };
  RunHostLoop(150, idle);
  const int setup = FindParam(a, "Setup");
  Click(kSetupX, 500 + kSetupY, idle);
  RunHostLoopUntil([&] { return b->getParameter(b, setup) != 0.f; }, idle);
  EXPECT_EQ(b->getParameter(b, setup), 1.f);
  EXPECT_EQ(a->getParameter(a, setup), 0.f);
  // Closing one leaves the other drawing with its own fonts and pictures.
  Dispatch(a, vst2::effEditClose);
  const auto kids = second.Children();
  ASSERT_EQ(kids.size(), 1u);
  const auto before = second.Grab(kids[0], 0, 0, 832, 446);
  Click(kSetupX, 500 + kSetupY, idle);
  RunHostLoopUntil([&] {
    return b->getParameter(b, setup) == 0.f && CountDifferent(before, second.Grab(kids[0], 0, 0, 832, 446)) > 5000;
  }, idle);
  EXPECT_EQ(b->getParameter(b, setup), 0.f);
  const auto after = second.Grab(kids[0], 0, 0, 832, 446);
  EXPECT_GT(CountDifferent(before, after), 5000);
  EXPECT_GT(DistinctColours(after), 8u);
}

// Some hosts run plug-in editors on a GUI thread of their own, not the one that made the instance: the
// editor still follows its settings there (no setup page shows while "Setup" is off).
TEST_F(EmbeddedEditor, EditorOnAHostsOwnGuiThreadFollowsItsSettings)
{
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> ticks{0};
  std::thread gui([&] {
    Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle());
    while (!stop)
    {
      Dispatch(e, vst2::effEditIdle);
      ++ticks;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    Dispatch(e, vst2::effEditClose);
  });
  // A few dozen frames, however slow the machine.
  for (int i = 0; i < 1000 && ticks < 30; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const Window editor = EditorChild();
  ASSERT_NE(editor, 0u);
  // The setup pages are light grey; the meter view they would cover is dark.
  const auto body = mHost->Grab(editor, 340, 80, 440, 240);
  stop = true;
  gui.join();
  const auto light = std::count_if(body.begin(), body.end(), [](uint32_t px) {
    return ((px >> 16) & 0xFF) > 140 && ((px >> 8) & 0xFF) > 140 && (px & 0xFF) > 140;
  });
  EXPECT_LT(light, 2000);
}

// ---- pictures after a corner resize, and keys ---------------------------------------------------

// Pixels of two grabs that differ by more than a few levels in a channel. Bitmaps resampled at a
// fractional scale may round a level apart between a whole frame and a repaint; a seam is far darker.
constexpr int kMenuX = 24, kMenuY = 28; // the plug-in menu button
// The host interfaces' virtual keys.
constexpr intptr_t kVstKeyReturn = 4, kVstKeyEscape = 6;

int CountUnlike(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int shift : {0, 8, 16})
      if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 3)
      {
        ++n;
        break;
      }
  return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

class EmbeddedEditorPictures : public EmbeddedEditor
{
protected:
  void SetUp() override
  {
    EmbeddedEditor::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // Room for the editor at twice its size.
    mHost = std::make_unique<EmbeddingHost>(mServer.Name(), 2400, 1400);
    ASSERT_TRUE(mHost->IsOpen());
  }
  // The whole editor window as it is now.
  std::vector<uint32_t> GrabEditor(int& w, int& h)
  {
    int x = 0, y = 0;
    w = h = 0;
    if (!mHost->Geometry(EditorChild(), x, y, w, h))
      return {};
    return mHost->Grab(EditorChild(), 0, 0, w, h);
  }
  // Drags the editor's corner (pixels) to a new one, the scale with Ctrl held, the size without.
  void DragCorner(int w, int h, int toW, int toH, bool scale, const std::function<void()>& tick)
  {
    if (scale)
      mHost->Modifier(XK_Control_L, true);
    Drag(w - 4, h - 4, toW, toH, tick);
    if (scale)
      mHost->Modifier(XK_Control_L, false);
  }
  // Rests the mouse where tooltips show over the readouts, the meters and the header, then leaves the
  // window: every tooltip drawn and taken away again is a repaint of an area across those panels.
  void TourTooltips(float scale, const std::function<void()>& tick)
  {
    for (const auto& [x, y] : {std::pair{100, 130}, {250, 250}, {470, 300}, {386, 30}})
    {
      mHost->MoveTo(int(x * scale), int(y * scale));
      RunHostLoop(700, tick);
    }
    mHost->MoveTo(2500, 1550);
    RunHostLoop(300, tick);
  }
};

// After the corner's drag, and tooltips coming and going over the panels, the window shows what a
// fresh open at that size shows: no seams where areas were repainted. No audio runs, so no readout
// changes between the two. Half a minute of real-time input, so run on its own with the label slow.
TEST_F(EmbeddedEditorPictures, DISABLED_CornerResizeLooksLikeAFreshOpenAtThatSize)
{
  struct Case
  {
    bool startAtScale2;
    bool byScale; // Ctrl held: the drag changes the scale, else the size
    int w, h;     // the corner's target, pixels
  };
  const Case cases[] = {{false, true, 990, 531}, {false, true, 937, 501}, {false, false, 990, 531},
                        {true, true, 1874, 1002}, {true, false, 1980, 1062}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.startAtScale2 ? "from scale 2" : "from scale 1") << (c.byScale ? ", scale " : ", size ")
                                    << c.w << "x" << c.h);
    vst2::AEffect* e = MakeVST2();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
    const auto idle = [e] { Dispatch(e, vst2::effEditIdle); };
    RunHostLoop(150, idle);
    if (c.startAtScale2)
      DragCorner(832, 446, 1664, 892, true, idle);
    int w0 = 0, h0 = 0;
    GrabEditor(w0, h0);
    DragCorner(w0, h0, c.w, c.h, c.byScale, idle);
    int w = 0, h = 0;
    GrabEditor(w, h);
    // The editor takes the corner's place within a step of "GUI Scale" (a hundredth).
    EXPECT_NEAR(w, c.w, c.w / 100 + 2);
    EXPECT_NEAR(h, c.h, c.h / 100 + 2);
    // The base layout is 832 wide: a scale drag keeps it, a size drag keeps the scale.
    TourTooltips(float(c.byScale ? w : w0) / 832.f, idle);
    const auto resized = GrabEditor(w, h);
    Dispatch(e, vst2::effEditClose);

    ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
    RunHostLoop(300, idle);
    int fw = 0, fh = 0;
    const auto fresh = GrabEditor(fw, fh);
    EXPECT_EQ(fw, w);
    EXPECT_EQ(fh, h);
    const std::string name = std::string("resized-") + (c.byScale ? "scale-" : "size-") + std::to_string(w) + "x" +
                             std::to_string(h);
    SaveShot(name, resized, w, h);
    SaveShot(name + "-fresh", fresh, fw, fh);
    EXPECT_EQ(CountUnlike(resized, fresh), 0);
    Dispatch(e, vst2::effEditClose);
  }
}

// Esc closes the editor's own menu and text entry, whether the key reaches its window, the host sends
// it on to that window, or the host hands it on through effEditKeyDown. Keys the editor does not use
// stay with the host.
TEST_F(EmbeddedEditorPictures, EscapeClosesMenusAndEntriesByWindowAndByHost)
{
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  const auto idle = [e] { Dispatch(e, vst2::effEditIdle); };
  RunHostLoop(150, idle);
  int w = 0, h = 0;
  const auto closed = GrabEditor(w, h);
  const auto opensMenu = [&] { Click(kMenuX, kMenuY, idle); };
  const auto opensEntry = [&] { DoubleClick(kPreGainX, kPreGainY, idle); };
  const auto escByWindow = [&] {
    mHost->Key(XK_Escape, true);
    mHost->Key(XK_Escape, false);
    RunHostLoop(150, idle);
  };
  // Hosts that keep the focus in their own window (XEmbed sockets) send keys on to the editor's window.
  const auto escSentOn = [&] {
    Display* d = mHost->Dpy();
    XSetInputFocus(d, mHost->Top(), RevertToParent, CurrentTime);
    XEvent ev{};
    ev.xkey.display = d;
    ev.xkey.window = EditorChild();
    ev.xkey.root = DefaultRootWindow(d);
    ev.xkey.same_screen = True;
    ev.xkey.keycode = XKeysymToKeycode(d, XK_Escape);
    for (const int type : {KeyPress, KeyRelease})
    {
      ev.xkey.type = type;
      XSendEvent(d, EditorChild(), False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
    }
    XFlush(d);
    RunHostLoop(150, idle);
  };
  const auto escByHost = [&] {
    EXPECT_EQ(Dispatch(e, vst2::effEditKeyDown, 0, kVstKeyEscape), 1);
    Dispatch(e, vst2::effEditKeyUp, 0, kVstKeyEscape);
    RunHostLoop(150, idle);
  };
  for (const auto& open : {std::function<void()>(opensMenu), std::function<void()>(opensEntry)})
    for (const auto& esc :
         {std::function<void()>(escByWindow), std::function<void()>(escSentOn), std::function<void()>(escByHost)})
    {
      open();
      mHost->MoveTo(2500, 1550);
      RunHostLoop(150, idle);
      RunHostLoopUntil([&] { return CountUnlike(GrabEditor(w, h), closed) > 200; }, idle);
      EXPECT_GT(CountUnlike(GrabEditor(w, h), closed), 200) << "nothing opened";
      esc();
      RunHostLoopUntil([&] { return CountUnlike(GrabEditor(w, h), closed) == 0; }, idle);
      EXPECT_EQ(CountUnlike(GrabEditor(w, h), closed), 0) << "still open after Esc";
    }
  // With nothing open the host keeps its keys.
  EXPECT_EQ(Dispatch(e, vst2::effEditKeyDown, 0, kVstKeyEscape), 0);
  EXPECT_EQ(Dispatch(e, vst2::effEditKeyDown, 'q', 0), 0);
}

// A value typed through the host's keys lands in the parameter.
TEST_F(EmbeddedEditorPictures, TextEntryTakesTheHostsKeys)
{
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  const int preGain = FindParam(e, "PreGain");
  ASSERT_GE(preGain, 0);
  ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  const auto idle = [e] { Dispatch(e, vst2::effEditIdle); };
  RunHostLoop(150, idle);
  DoubleClick(kPreGainX, kPreGainY, idle);
  // The whole text is selected: typing replaces it.
  for (const char c : std::string("-6.5"))
    EXPECT_EQ(Dispatch(e, vst2::effEditKeyDown, c, 0), 1) << c;
  EXPECT_EQ(Dispatch(e, vst2::effEditKeyDown, 0, kVstKeyReturn), 1);
  char text[64] = {};
  RunHostLoopUntil([&] {
    Dispatch(e, vst2::effGetParamDisplay, preGain, 0, text);
    return std::string(text) == "-6.5";
  }, idle);
  EXPECT_STREQ(text, "-6.5");
}

// ---- VST3 -----------------------------------------------------------------------------------------

using ModuleEntryFn = bool (*)(void*);
using FactoryFn = vst3::IPluginFactory* (*)();
constexpr vst3::uint8 kClassID[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'V', 'T', 'Q', 'X', 'V', 'T', '6', '5'};

class EmbeddedEditorVST3 : public EmbeddedEditor
{
protected:
  void SetUp() override
  {
    EmbeddedEditor::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(mVST3.IsOpen()) << mVST3.Error();
    ASSERT_TRUE(mVST3.Symbol<ModuleEntryFn>("ModuleEntry")(nullptr));
    mFactory = mVST3.Symbol<FactoryFn>("GetPluginFactory")();
    ASSERT_NE(mFactory, nullptr);
    TestHostApplication app(u"Test Rig");
    ASSERT_TRUE(CreateVST3Instance(*mFactory, kClassID, &app, mComponent, mController));
  }
  void TearDown() override
  {
    ReleaseVST3Instance(mComponent, mController);
    if (mFactory)
      mFactory->release();
    if (const auto exit = mVST3.Symbol<bool (*)()>("ModuleExit"))
      exit();
    EmbeddedEditor::TearDown();
  }
  int FindParam3(const char* name) { return FindParamID(mController, name); }

  SharedModule mVST3{DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so")};
  vst3::IPluginFactory* mFactory = nullptr;
  vst3::IComponent* mComponent = nullptr;
  vst3::IEditController* mController = nullptr;
  TestPlugFrame mFrame;
};

TEST_F(EmbeddedEditorVST3, ViewAttachesToX11AndRunsOnTheHostsRunLoop)
{
  EXPECT_EQ(mController->createView("other"), nullptr);
  vst3::IPlugView* view = mController->createView("editor");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), vst3::kResultTrue);
  EXPECT_NE(view->isPlatformTypeSupported("HWND"), vst3::kResultTrue);
  vst3::ViewRect size{};
  ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
  EXPECT_EQ(size.getWidth(), 832);
  EXPECT_EQ(size.getHeight(), 446);
  EXPECT_EQ(view->canResize(), vst3::kResultTrue);
  ASSERT_EQ(view->setFrame(&mFrame), vst3::kResultOk);
  ASSERT_EQ(view->attached(mHost->ParentHandle(), "X11EmbedWindowID"), vst3::kResultOk);
  EXPECT_NE(mFrame.loop.mTimer, nullptr);
  EXPECT_NE(mFrame.loop.mHandler, nullptr);
  EXPECT_GE(mFrame.loop.mInterval, 10u);
  EXPECT_LE(mFrame.loop.mInterval, 20u);
  const auto turn = [this] { mFrame.Turn(); };
  RunHostLoop(150, turn);

  // Host-initiated sizes are held within the editor's limits.
  vst3::ViewRect tooSmall{0, 0, 100, 100}, tooLarge{0, 0, 5000, 5000};
  EXPECT_EQ(view->checkSizeConstraint(&tooSmall), vst3::kResultTrue);
  EXPECT_EQ(tooSmall.getWidth(), 304);
  EXPECT_EQ(tooSmall.getHeight(), 446);
  EXPECT_EQ(view->checkSizeConstraint(&tooLarge), vst3::kResultTrue);
  EXPECT_EQ(tooLarge.getWidth(), 2496);
  EXPECT_EQ(tooLarge.getHeight(), 1338);
  vst3::ViewRect bigger{0, 0, 1000, 600};
  EXPECT_EQ(view->onSize(&bigger), vst3::kResultOk);
  RunHostLoop(100, turn);
  int x = 0, y = 0, w = 0, h = 0;
  RunHostLoopUntil([&] { return mHost->Geometry(EditorChild(), x, y, w, h) && w == 1000 && h == 600; }, turn);
  ASSERT_TRUE(mHost->Geometry(EditorChild(), x, y, w, h));
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 600);
  ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
  EXPECT_EQ(size.getWidth(), 1000);
  SaveShot("vst3-editor-1000x600", mHost->Grab(EditorChild(), 0, 0, 1000, 600), 1000, 600);

  const int setup = FindParam3("Setup"), preGain = FindParam3("PreGain");
  Click(kSetupX, kSetupY, turn);
  RunHostLoopUntil([&] { return mController->getParamNormalized(vst3::ParamID(setup)) != 0.0; }, turn);
  EXPECT_EQ(mController->getParamNormalized(vst3::ParamID(setup)), 1.0);
  const double gain0 = mController->getParamNormalized(vst3::ParamID(preGain));
  Drag(kPreGainX, kPreGainY, kPreGainX, kPreGainY - 40, turn);
  RunHostLoopUntil([&] { return mController->getParamNormalized(vst3::ParamID(preGain)) > gain0; }, turn);
  EXPECT_GT(mController->getParamNormalized(vst3::ParamID(preGain)), gain0);

  // The corner's drag reaches the host's frame.
  Drag(1000 - 4, 600 - 4, 1100, 700, turn);
  RunHostLoopUntil([&] { return !mFrame.resizes.empty() && mFrame.resizes.back().getWidth() > 1000; }, turn);
  ASSERT_FALSE(mFrame.resizes.empty());
  EXPECT_GT(mFrame.resizes.back().getWidth(), 1000);

  EXPECT_EQ(view->removed(), vst3::kResultOk);
  EXPECT_EQ(mFrame.loop.mTimer, nullptr);
  EXPECT_EQ(mFrame.loop.mHandler, nullptr);
  EXPECT_TRUE(mHost->Children().empty());
  view->release();
}

// The view holds its controller: the host may let go of the instance first, and of the view after.
TEST_F(EmbeddedEditorVST3, ViewOutlivesTheInstancesOtherReferences)
{
  vst3::IPlugView* view = mController->createView("editor");
  ASSERT_NE(view, nullptr);
  view->setFrame(&mFrame);
  ASSERT_EQ(view->attached(mHost->ParentHandle(), "X11EmbedWindowID"), vst3::kResultOk);
  RunHostLoop(100, [this] { mFrame.Turn(); });
  mController->release();
  mController = nullptr;
  mComponent->terminate();
  mComponent->release();
  mComponent = nullptr;
  RunHostLoop(100, [this] { mFrame.Turn(); });
  EXPECT_FALSE(mHost->Children().empty());
  // Released without removed(): the editor closes with the view, then the instance goes.
  view->release();
  EXPECT_TRUE(mHost->Children().empty());
  EXPECT_EQ(mFrame.loop.mTimer, nullptr);
}

// ---- a host's window that goes away, and handles that are no window --------------------------------

// One round of a host that stops its idle calls while the editor draws from its own thread (automation
// keeps it drawing), destroys its window, and only then closes the editor. Xlib's default error handler
// would end the process at the first request on the vanished window.
template <typename OpenFn, typename CloseFn>
void DestroyWhileDrawing(const std::string& display, int round, const OpenFn& open, const std::function<void()>& automate,
                         const CloseFn& close)
{
  EmbeddingHost host(display, 900, 500);
  ASSERT_TRUE(host.IsOpen());
  // The window handed to the editor: the host's frame for it, inside its top-level window.
  Display* d = host.Dpy();
  const Window frame = XCreateSimpleWindow(d, host.Top(), 0, 0, 900, 500, 0, 0, 0);
  XMapWindow(d, frame);
  XSync(d, False);
  ASSERT_TRUE(open(reinterpret_cast<void*>(frame))) << round;
  // Silent long enough for the editor's own thread to take over, then a varying moment of its drawing.
  RunHostLoop(80 + (round % 5) * 7, automate, 4);
  XDestroyWindow(d, frame);
  XSync(d, False);
  RunHostLoop(30, automate, 4);
  close();
}

TEST_F(EmbeddedEditor, HostDestroyingItsWindowWhileTheEditorDrawsEndsNothing)
{
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  const int preGain = FindParam(e, "PreGain");
  float v = 0.f;
  const auto automate = [&] {
    v = v > 0.9f ? 0.1f : v + 0.05f;
    e->setParameter(e, preGain, v);
  };
  for (int round = 0; round < 50; ++round)
    DestroyWhileDrawing(
      mServer.Name(), round, [e](void* parent) { return Dispatch(e, vst2::effEditOpen, 0, 0, parent) == 1; },
      automate, [e] { Dispatch(e, vst2::effEditClose); });
  // Still a working editor afterwards.
  ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  RunHostLoop(100, [e] { Dispatch(e, vst2::effEditIdle); });
  EXPECT_GT(DistinctColours(mHost->Grab(EditorChild(), 0, 0, 832, 446)), 8u);
  Dispatch(e, vst2::effEditClose);
}

// What a host may hand over as its window: none of these opens an editor, and nothing ends.
std::vector<std::pair<std::string, Window>> NotWindows(EmbeddingHost& host)
{
  Display* d = host.Dpy();
  const Window gone = XCreateSimpleWindow(d, host.Top(), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(d, gone);
  const Pixmap pixmap = XCreatePixmap(d, host.Top(), 16, 16, unsigned(DefaultDepth(d, DefaultScreen(d))));
  XSetWindowAttributes wa{};
  const Window inputOnly = XCreateWindow(d, host.Top(), 0, 0, 10, 10, 0, 0, InputOnly, CopyFromParent, 0, &wa);
  XSync(d, False);
  return {{"destroyed window", gone},
          {"pixmap", pixmap},
          {"input-only window", inputOnly},
          {"never made", 0x1FFFFF00},
          {"beyond X ids", Window(0xDEADBEEF00ull)}};
}

TEST_F(EmbeddedEditor, VST2HandleThatIsNotAWindowFailsCleanly)
{
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  for (const auto& [what, id] : NotWindows(*mHost))
  {
    EXPECT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(id)), 0) << what;
    Dispatch(e, vst2::effEditIdle);
    Dispatch(e, vst2::effEditClose);
  }
  ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  Dispatch(e, vst2::effEditIdle);
  Dispatch(e, vst2::effEditClose);
}

TEST_F(EmbeddedEditorVST3, HostDestroyingItsWindowWhileTheViewDrawsEndsNothing)
{
  const int preGain = FindParam3("PreGain");
  double v = 0.0;
  const auto automate = [&] {
    v = v > 0.9 ? 0.1 : v + 0.05;
    mController->setParamNormalized(vst3::ParamID(preGain), v);
  };
  for (int round = 0; round < 50; ++round)
  {
    vst3::IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(&mFrame);
    // The run loop is never turned: the view's own thread draws.
    DestroyWhileDrawing(
      mServer.Name(), round,
      [view](void* parent) { return view->attached(parent, "X11EmbedWindowID") == vst3::kResultOk; }, automate,
      [view] { view->removed(); });
    view->release();
  }
}

TEST_F(EmbeddedEditorVST3, HandleThatIsNotAWindowFailsCleanly)
{
  vst3::IPlugView* view = mController->createView("editor");
  ASSERT_NE(view, nullptr);
  view->setFrame(&mFrame);
  for (const auto& [what, id] : NotWindows(*mHost))
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(id), "X11EmbedWindowID"), vst3::kResultFalse) << what;
  EXPECT_EQ(mFrame.loop.mTimer, nullptr);
  ASSERT_EQ(view->attached(mHost->ParentHandle(), "X11EmbedWindowID"), vst3::kResultOk);
  view->removed();
  view->release();
}

// The VST3 host's keys (onKeyDown): Esc closes the editor's menu; with nothing open the host keeps it.
TEST_F(EmbeddedEditorVST3, EscapeFromTheHostClosesTheMenu)
{
  vst3::IPlugView* view = mController->createView("editor");
  ASSERT_NE(view, nullptr);
  view->setFrame(&mFrame);
  ASSERT_EQ(view->attached(mHost->ParentHandle(), "X11EmbedWindowID"), vst3::kResultOk);
  const auto turn = [this] { mFrame.Turn(); };
  RunHostLoop(150, turn);
  const auto closed = mHost->Grab(EditorChild(), 0, 0, 832, 446);
  Click(kMenuX, kMenuY, turn);
  mHost->MoveTo(2500, 1550);
  RunHostLoop(150, turn);
  EXPECT_GT(CountUnlike(mHost->Grab(EditorChild(), 0, 0, 832, 446), closed), 200) << "no menu opened";
  EXPECT_EQ(view->onKeyDown(0, vst3::int16(kVstKeyEscape), 0), vst3::kResultTrue);
  view->onKeyUp(0, vst3::int16(kVstKeyEscape), 0);
  RunHostLoop(150, turn);
  EXPECT_EQ(CountUnlike(mHost->Grab(EditorChild(), 0, 0, 832, 446), closed), 0) << "still open after Esc";
  EXPECT_EQ(view->onKeyDown(0, vst3::int16(kVstKeyEscape), 0), vst3::kResultFalse);
  EXPECT_EQ(view->removed(), vst3::kResultOk);
  view->release();
}

// Without idle calls or a run loop the editor serves itself on its own thread, while the host keeps
// automating from its thread.
TEST_F(EmbeddedEditor, ConcurrencyEditorAnswersWithoutHostTime)
{
  vst2::AEffect* e = MakeVST2();
  ASSERT_NE(e, nullptr);
  const int setup = FindParam(e, "Setup"), preGain = FindParam(e, "PreGain");
  ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  const auto automate = [e, preGain] {
    static float v = 0.f;
    v = v > 0.9f ? 0.1f : v + 0.01f;
    e->setParameter(e, preGain, v);
  };
  RunHostLoop(200, automate);
  Click(kSetupX, kSetupY, automate);
  EXPECT_EQ(e->getParameter(e, setup), 1.f);
  // A late host idle call takes over without a clash.
  RunHostLoop(100, [e] { Dispatch(e, vst2::effEditIdle); });
  Dispatch(e, vst2::effEditClose);
  EXPECT_TRUE(mHost->Children().empty());
}
} // namespace
