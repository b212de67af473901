// An X server that goes away (killed, as in a crash) under an open editor: the host can still close the
// editor and delete the instance, and the VST3 view leaves the host's run loop as soon as it finds the
// connection dead. The built VST2 and VST3 modules on an Xvfb of the test's own, on the usual 24-bit
// visual (the editor's pixels go out as they are) and on a 16-bit one (they go through Cairo's Xlib
// surface).

#include <gtest/gtest.h>

#include <X11/Xproto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/CuttingXProxy.h"
#include "plugin/TempDataHome.h"
#include "formats/FormatHosts.h"
#include "formats/MustReturn.h"
#include "formats/X11TestHost.h"
#include "kit/graphics/X11ErrorTrap.h"

namespace
{
using namespace std::chrono_literals;

struct Case
{
  Format format;
  int depth;
  bool closeEditorFirst = true;  // or delete the instance with its editor open
};

class XServerLoss : public testing::TestWithParam<Case>
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing)";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mHostDisplay = XOpenDisplay(mServer.Name().c_str());
    ASSERT_NE(mHostDisplay, nullptr);
    const int screen = DefaultScreen(mHostDisplay);
    mParent = XCreateSimpleWindow(mHostDisplay, RootWindow(mHostDisplay, screen), 0, 0, 900, 500, 0,
                                  BlackPixel(mHostDisplay, screen), WhitePixel(mHostDisplay, screen));
    XMapWindow(mHostDisplay, mParent);
    XSync(mHostDisplay, False);
    mFormat = MakeFormatHost(GetParam().format);
    ASSERT_TRUE(mFormat->OpenEditor(reinterpret_cast<void*>(static_cast<uintptr_t>(mParent))));
  }
  void TearDown() override
  {
    if (mHostDisplay && !mServerKilled)
    {
      mFormat.reset();
      XCloseDisplay(mHostDisplay);
    }
  }

  // Host automation and nothing else, for a while: no idle calls, no run loop, so the editor's own
  // thread draws.
  void QuietHost(std::chrono::milliseconds time)
  {
    double v = 0.0;
    RunHostLoop(int(time.count()), [&] {
      v = v > 0.9 ? 0.1 : v + 0.05;
      mFormat->Automate(v);
    }, 4);
  }
  void KillServer()
  {
    mServer.Kill();
    mServerKilled = true;
    // The host's own connection broke too: any call on it would end the process through Xlib's default
    // handler, so it is never touched again.
    X11ErrorTrap::Abandon({mHostDisplay});
  }

  XvfbServer mServer{GetParam().depth};
  DataHome mHome;
  Display* mHostDisplay = nullptr;
  Window mParent = 0;
  bool mServerKilled = false;
  std::unique_ptr<FormatHost> mFormat;
};

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
  return std::string(info.param.format == Format::VST2 ? "VST2" : "VST3") + "_Depth" +
         std::to_string(info.param.depth) + (info.param.closeEditorFirst ? "" : "_EditorOpen");
}

// The host goes quiet while the editor draws (its own thread takes over), the server dies, and only
// then does the host close the editor and delete the instance (or delete it with the editor open).
TEST_P(XServerLoss, QuietHostStillClosesTheEditorAndDeletesTheInstance)
{
  QuietHost(200ms);
  KillServer();
  QuietHost(200ms);
  if (GetParam().closeEditorFirst)
    MustReturn("closing the editor", [this] { mFormat->CloseEditor(); });
  MustReturn("deleting the instance", [this] { mFormat->DeleteInstance(); });
  MustReturn("unloading the module", [this] { mFormat.reset(); });
}

INSTANTIATE_TEST_SUITE_P(Formats, XServerLoss,
                         testing::Values(Case{Format::VST2, 24}, Case{Format::VST2, 16}, Case{Format::VST3, 24},
                                         Case{Format::VST3, 16}, Case{Format::VST2, 24, false},
                                         Case{Format::VST3, 24, false}),
                         CaseName);

using XServerLossRunLoop = XServerLoss;

// Serves the loop for the given time, and on while the view is in it (bounded): a busy machine may let
// that time pass before a single turn.
void ServeUntilOut(TestRunLoop& loop, std::chrono::milliseconds time)
{
  loop.Serve(time);
  for (const auto end = std::chrono::steady_clock::now() + kStepLimit;
       (loop.mHandler || loop.mTimer) && std::chrono::steady_clock::now() < end;)
    loop.Serve(100ms);
}

// The view found the connection dead at the first call after the server died (or the one after, if the
// server's end had not reached it yet) and took its descriptor and timer out of the loop.
void ExpectOutOfTheRunLoop(const TestRunLoop& loop)
{
  EXPECT_LE(loop.mHandlerCalls, 2) << "calls of a handler whose descriptor stays readable";
  EXPECT_EQ(loop.mHandler, nullptr);
  EXPECT_EQ(loop.mTimer, nullptr);
}

// A VST3 host serving its run loop the whole time finds the dead connection readable for ever: the view
// takes it (and its frame timer) out of the loop at once, and still closes.
TEST_P(XServerLossRunLoop, ViewLeavesAPollingHostsRunLoop)
{
  TestRunLoop& loop = static_cast<VST3Host&>(*mFormat).frame.loop;
  ASSERT_NE(loop.mHandler, nullptr);
  ASSERT_NE(loop.mTimer, nullptr);
  loop.Serve(200ms);
  KillServer();
  loop.mHandlerCalls = 0;
  ServeUntilOut(loop, 500ms);
  ExpectOutOfTheRunLoop(loop);
  MustReturn("closing the editor", [this] { mFormat->CloseEditor(); });
  MustReturn("deleting the instance", [this] { mFormat->DeleteInstance(); });
}

// A host whose timer comes first after the break: the timer's call alone takes both out.
TEST_P(XServerLossRunLoop, ViewLeavesTheRunLoopAtATimerCall)
{
  TestRunLoop& loop = static_cast<VST3Host&>(*mFormat).frame.loop;
  loop.Serve(200ms);
  KillServer();
  loop.mHandlerCalls = 0;
  loop.Fire();
  ExpectOutOfTheRunLoop(loop);
  MustReturn("closing the editor", [this] { mFormat->CloseEditor(); });
  MustReturn("deleting the instance", [this] { mFormat->DeleteInstance(); });
}

// A host that was quiet when the server died and then serves its run loop again.
TEST_P(XServerLossRunLoop, ViewLeavesTheRunLoopOfAHostThatWasQuiet)
{
  TestRunLoop& loop = static_cast<VST3Host&>(*mFormat).frame.loop;
  QuietHost(200ms);
  KillServer();
  QuietHost(200ms);
  ServeUntilOut(loop, 300ms);
  ExpectOutOfTheRunLoop(loop);
  MustReturn("closing the editor", [this] { mFormat->CloseEditor(); });
  MustReturn("deleting the instance", [this] { mFormat->DeleteInstance(); });
}

INSTANTIATE_TEST_SUITE_P(VST3, XServerLossRunLoop,
                         testing::Values(Case{Format::VST3, 24}, Case{Format::VST3, 16}), CaseName);
// The server lost while the editor opens, at each of its messages until the editor is open: VST3's
// createView asks whether a display is there (a connection opened and closed), attached opens the
// editor's own; VST2's effEditOpen opens one. Each moment is cut through a proxy in front of the real
// server, the same every time, not left to timing. The host goes on every time: the editor opened or
// did not, and closes; the instance goes; an editor opens again on a server that stays.
class XServerLossAtOpen : public testing::TestWithParam<Format>
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing)";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mHost = std::make_unique<EmbeddingHost>(mServer.Name(), 900, 500);
    ASSERT_TRUE(mHost->IsOpen());
  }

  // Opens the editor through a proxy that cuts as told, turns the host's loop, closes it and deletes the
  // instance; whether it opened. messages: the server's messages per connection once it had opened.
  bool OpenThrough(CuttingXProxy::Cut cut, std::vector<int>* messages = nullptr)
  {
    CuttingXProxy proxy(mServer.Name(), cut);
    EXPECT_TRUE(proxy.Started());
    setenv("DISPLAY", proxy.Name().c_str(), 1);
    std::unique_ptr<FormatHost> format = MakeFormatHost(GetParam());
    bool opened = false;
    MustReturn("opening the editor", [&] { opened = format->OpenEditor(mHost->ParentHandle()); });
    if (messages)
      *messages = proxy.Messages();
    TurnAndClose(format);
    return opened;
  }

  // A few turns of the host's loop, then the editor, the instance and the module go; the display is the
  // real server's again.
  void TurnAndClose(std::unique_ptr<FormatHost>& format)
  {
    for (int i = 0; i < 3; ++i)
      format->Tick();
    MustReturn("closing the editor", [&] { format->CloseEditor(); });
    MustReturn("deleting the instance", [&] { format->DeleteInstance(); });
    MustReturn("unloading the module", [&] { format.reset(); });
    setenv("DISPLAY", mServer.Name().c_str(), 1);
  }

  XvfbServer mServer;
  DataHome mHome;
  std::unique_ptr<EmbeddingHost> mHost;
};

TEST_P(XServerLossAtOpen, TheHostGoesOnWhereverTheServerIsLost)
{
  std::vector<int> whole;
  ASSERT_TRUE(OpenThrough({}, &whole));
  ASSERT_EQ(whole.size(), GetParam() == Format::VST3 ? 2u : 1u);
  int cuts = 0;
  for (int connection = 0; connection < int(whole.size()); ++connection)
    for (int messages = 0; messages <= whole[size_t(connection)]; ++messages)
      for (const bool mid : {false, true})
      {
        SCOPED_TRACE("connection " + std::to_string(connection) + ", cut after " + std::to_string(messages) +
                     (mid ? " and a half" : "") + " messages");
        const bool opened = OpenThrough({connection, messages, mid});
        // Cut before the setup answer was whole: no editor.
        if (messages == 0)
        {
          EXPECT_FALSE(opened);
        }
        ++cuts;
      }
  EXPECT_GE(cuts, GetParam() == Format::VST3 ? 20 : 10);
  // Nothing of the lost connections stands in the way of the next editor.
  EXPECT_TRUE(OpenThrough({}));
}

// The descriptors open in this process now.
int OpenDescriptors()
{
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

// Editors whose server was lost after they opened, one after another: each leaves nothing open behind,
// its socket included, however many there are.
TEST_P(XServerLossAtOpen, EditorsLostAfterTheyOpenedLeaveNoDescriptors)
{
  const auto openAndLose = [this] {
    auto proxy = std::make_unique<CuttingXProxy>(mServer.Name(), CuttingXProxy::Cut{});
    ASSERT_TRUE(proxy->Started());
    setenv("DISPLAY", proxy->Name().c_str(), 1);
    std::unique_ptr<FormatHost> format = MakeFormatHost(GetParam());
    bool opened = false;
    MustReturn("opening the editor", [&] { opened = format->OpenEditor(mHost->ParentHandle()); });
    EXPECT_TRUE(opened);
    format->Tick();
    // The server goes away for the editor: its connection reads the end.
    proxy.reset();
    TurnAndClose(format);
  };
  // The first editor may leave what stays for the process's life (caches of the libraries it loads).
  openAndLose();
  const int before = OpenDescriptors();
  for (int i = 0; i < 50; ++i)
    openAndLose();
  EXPECT_EQ(OpenDescriptors(), before);
}

// A host's own handlers: errors of its own connection counted; its I/O handler returns, as toolkits'
// handlers do, and Xlib then ends the process for a connection of ours that met it while it opened.
Display* gHostConnection = nullptr;
std::atomic<int> gHostOwnErrors{0};
int HostErrorHandler(Display* d, XErrorEvent*)
{
  if (d == gHostConnection)
    ++gHostOwnErrors;
  return 0;
}
int HostIOErrorHandler(Display*) { return 0; }

// A host that installed handlers of its own over ours while our first editor was open (as toolkits of
// other plug-ins do): two more editors open at once on two threads, while the server is lost at each
// moment of their opening. The host goes on, its handlers are on top again after each opening and its
// own connection's errors reach them meanwhile.
TEST_P(XServerLossAtOpen, EditorsOpeningOnTwoThreadsUnderAHostsHandlersEndNothing)
{
  std::vector<int> whole;
  ASSERT_TRUE(OpenThrough({}, &whole));
  const int most = *std::max_element(whole.begin(), whole.end());
  std::unique_ptr<FormatHost> first = MakeFormatHost(GetParam());
  ASSERT_TRUE(first->OpenEditor(mHost->ParentHandle()));
  gHostConnection = mHost->Dpy();
  gHostOwnErrors = 0;
  const XErrorHandler belowErrors = XSetErrorHandler(HostErrorHandler);
  const XIOErrorHandler belowIO = XSetIOErrorHandler(HostIOErrorHandler);
  int raised = 0;
  for (int connection = 0; connection < 2 * int(whole.size()); ++connection)
    for (int messages = 0; messages <= most; ++messages)
      for (const bool mid : {false, true})
      {
        SCOPED_TRACE("connection " + std::to_string(connection) + ", cut after " + std::to_string(messages) +
                     (mid ? " and a half" : "") + " messages");
        CuttingXProxy proxy(mServer.Name(), {connection, messages, mid});
        ASSERT_TRUE(proxy.Started());
        setenv("DISPLAY", proxy.Name().c_str(), 1);
        std::unique_ptr<FormatHost> editors[] = {MakeFormatHost(GetParam()), MakeFormatHost(GetParam())};
        MustReturn("opening two editors", [&] {
          std::thread other([&] { editors[1]->OpenEditor(mHost->ParentHandle()); });
          editors[0]->OpenEditor(mHost->ParentHandle());
          other.join();
        });
        // The host's own connection meets an error of its own.
        XWindowAttributes a;
        XGetWindowAttributes(mHost->Dpy(), 0x1FFFFFF0, &a);
        XSync(mHost->Dpy(), False);
        ++raised;
        for (std::unique_ptr<FormatHost>& e : editors)
          TurnAndClose(e);
        EXPECT_EQ(XSetErrorHandler(HostErrorHandler), &HostErrorHandler);
        EXPECT_EQ(XSetIOErrorHandler(HostIOErrorHandler), &HostIOErrorHandler);
      }
  EXPECT_EQ(gHostOwnErrors.load(), raised);
  // The host puts back what it found; the first editor closes.
  XSetErrorHandler(belowErrors);
  XSetIOErrorHandler(belowIO);
  TurnAndClose(first);
}

// The server lost as the editor's first menu or text entry takes the keyboard: the editor marks its window
// (a property), sets up its watch for presses elsewhere and takes the focus, and the server goes away
// after each of those requests in turn. The host goes on, closes the editor and deletes the instance.
using XServerLossAtKeys = XServerLossAtOpen;

TEST_P(XServerLossAtKeys, TheHostGoesOnWhereverTheServerIsLostAsAMenuOrEntryTakesTheKeys)
{
  struct Place
  {
    const char* name;
    int x, y;  // base coordinates of the default editor at scale 1
    int clicks;
  };
  constexpr int kRequestsAfter = 10;
  for (const Place& place : {Place{"the plug-in menu", 24, 28, 1}, Place{"the pre-gain entry", 372, 30, 2}})
    for (int after = 0; after <= kRequestsAfter; ++after)
    {
      SCOPED_TRACE(std::string(place.name) + ", cut after the mark and " + std::to_string(after) + " requests");
      CuttingXProxy proxy(mServer.Name(), {});
      ASSERT_TRUE(proxy.Started());
      setenv("DISPLAY", proxy.Name().c_str(), 1);
      std::unique_ptr<FormatHost> format = MakeFormatHost(GetParam());
      bool opened = false;
      MustReturn("opening the editor", [&] { opened = format->OpenEditor(mHost->ParentHandle()); });
      ASSERT_TRUE(opened);
      const auto tick = [&] { format->Tick(); };
      RunHostLoop(100, tick);
      // The mark on the editor's window is the first request of taking the keyboard.
      proxy.ArmRequestCut(X_ChangeProperty, after);
      mHost->MoveTo(place.x, place.y);
      RunHostLoop(60, tick);
      for (int i = 0; i < place.clicks; ++i)
      {
        mHost->Button(true);
        mHost->Button(false);
      }
      EXPECT_TRUE(RunHostLoopUntil([&] { return proxy.RequestCutDone(); }, tick)) << "the keyboard was never taken";
      RunHostLoop(100, tick);
      TurnAndClose(format);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, XServerLossAtKeys, testing::Values(Format::VST2, Format::VST3),
                         [](const testing::TestParamInfo<Format>& info) {
                           return std::string(info.param == Format::VST2 ? "VST2" : "VST3");
                         });

INSTANTIATE_TEST_SUITE_P(Formats, XServerLossAtOpen, testing::Values(Format::VST2, Format::VST3),
                         [](const testing::TestParamInfo<Format>& info) {
                           return std::string(info.param == Format::VST2 ? "VST2" : "VST3");
                         });
} // namespace
