// Our X connections' errors stay ours; the host's reach the host's handler, before and after, however
// the editors and the host's own handlers come and go.

#include "kit/graphics/X11ErrorTrap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "formats/CuttingXProxy.h"
#include "formats/X11TestHost.h"
#include "kit/graphics/X11Window.h"

namespace
{
// What the host's handlers saw (handlers are plain functions: the counts are too).
int gHostErrors = 0;
int gLaterHostErrors = 0;
XErrorHandler gBelowLater = nullptr;

int HostHandler(Display*, XErrorEvent*)
{
  ++gHostErrors;
  return 0;
}
// A handler a host installs while an editor is open, passing what it does not want on.
int LaterHostHandler(Display* d, XErrorEvent* e)
{
  ++gLaterHostErrors;
  return gBelowLater ? gBelowLater(d, e) : 0;
}

// A host's (or a toolkit's) I/O error handler that returns: Xlib then ends the process, for a connection
// of ours that met it while it opened. (Called for one of ours that broke once open, it is the host's
// choice to hear of it: Xlib then calls our connection's own exit handler.)
thread_local bool tOpening = false;
std::atomic<int> gIOErrorsWhileOpening{0};
int HostIOHandler(Display*)
{
  if (tOpening)
  {
    ++gIOErrorsWhileOpening;
    std::fprintf(stderr, "the host's I/O error handler was called for a connection while it opened\n");
  }
  return 0;
}

// One BadWindow error on the connection, reported before this returns.
void RaiseError(Display* d)
{
  XWindowAttributes a;
  XGetWindowAttributes(d, 0x1FFFFFF0, &a);
  XSync(d, False);
}

// The handler now in force (swapped out and back).
XErrorHandler Current()
{
  const XErrorHandler h = XSetErrorHandler(HostHandler);
  XSetErrorHandler(h);
  return h;
}

XIOErrorHandler CurrentIO()
{
  const XIOErrorHandler h = XSetIOErrorHandler(HostIOHandler);
  XSetIOErrorHandler(h);
  return h;
}

class X11ErrorTrapTest : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing)";
    mHostDisplay = XOpenDisplay(mServer.Name().c_str());
    ASSERT_NE(mHostDisplay, nullptr);
    mOriginal = XSetErrorHandler(HostHandler);
    gHostErrors = gLaterHostErrors = 0;
  }
  void TearDown() override
  {
    if (!mHostDisplay)
      return;
    EXPECT_FALSE(X11ErrorTrap::Installed());
    XSetErrorHandler(mOriginal);
    XCloseDisplay(mHostDisplay);
  }
  Display* OpenOurs() { return XOpenDisplay(mServer.Name().c_str()); }
  // The server's messages Xlib reads while it opens a connection under a trap (0: none opened).
  int OpeningMessages()
  {
    CuttingXProxy whole(mServer.Name(), {});
    X11ErrorTrap trap;
    Display* d = whole.Started() ? trap.Open(whole.Name().c_str()) : nullptr;
    if (!d)
      return 0;
    const int opening = whole.Messages().at(0);
    XCloseDisplay(d);
    return opening;
  }

  XvfbServer mServer;
  Display* mHostDisplay = nullptr;
  XErrorHandler mOriginal = nullptr;
};

TEST_F(X11ErrorTrapTest, OurErrorsAreTakenAndTheHostsPassOn)
{
  Display* ours = OpenOurs();
  ASSERT_NE(ours, nullptr);
  {
    X11ErrorTrap trap(ours);
    RaiseError(ours);
    RaiseError(ours);
    EXPECT_EQ(gHostErrors, 0);
    const X11ErrorTrap::Errors e = trap.Take();
    EXPECT_EQ(e.count, 2u);
    EXPECT_EQ(e.lastResource, 0x1FFFFFF0u);
    EXPECT_EQ(trap.Take().count, 0u);
    RaiseError(mHostDisplay);
    EXPECT_EQ(gHostErrors, 1);
    EXPECT_FALSE(trap.ConnectionLost());
    XCloseDisplay(ours);
  }
  // Gone with the last trap: the host's handler is in force again, as it was.
  EXPECT_EQ(Current(), &HostHandler);
  RaiseError(mHostDisplay);
  EXPECT_EQ(gHostErrors, 2);
}

TEST_F(X11ErrorTrapTest, SeveralEditorsCloseInAnyOrder)
{
  for (const bool firstGoesFirst : {true, false})
  {
    Display* a = OpenOurs();
    Display* b = OpenOurs();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto trapA = std::make_unique<X11ErrorTrap>(a);
    auto trapB = std::make_unique<X11ErrorTrap>(b);
    std::unique_ptr<X11ErrorTrap>& first = firstGoesFirst ? trapA : trapB;
    std::unique_ptr<X11ErrorTrap>& second = firstGoesFirst ? trapB : trapA;
    Display* left = firstGoesFirst ? b : a;
    XCloseDisplay(firstGoesFirst ? a : b);
    first.reset();
    EXPECT_TRUE(X11ErrorTrap::Installed());
    RaiseError(left);
    EXPECT_EQ(second->Take().count, 1u);
    EXPECT_EQ(gHostErrors, 0);
    XCloseDisplay(left);
    second.reset();
    EXPECT_FALSE(X11ErrorTrap::Installed());
    EXPECT_EQ(Current(), &HostHandler);
  }
}

// A host that installs its own handler while an editor is open keeps it when the editor closes; its
// errors still reach it and, through it, the handler below.
TEST_F(X11ErrorTrapTest, AHandlerInstalledOverOursStays)
{
  Display* ours = OpenOurs();
  ASSERT_NE(ours, nullptr);
  auto trap = std::make_unique<X11ErrorTrap>(ours);
  gBelowLater = XSetErrorHandler(LaterHostHandler);
  XCloseDisplay(ours);
  trap.reset();
  EXPECT_EQ(Current(), &LaterHostHandler);
  RaiseError(mHostDisplay);
  EXPECT_EQ(gLaterHostErrors, 1);
  EXPECT_EQ(gHostErrors, 1);
  // The host puts back what it found; the next editor's close then leaves the first handler.
  XSetErrorHandler(gBelowLater);
  ours = OpenOurs();
  ASSERT_NE(ours, nullptr);
  trap = std::make_unique<X11ErrorTrap>(ours);
  RaiseError(ours);
  EXPECT_EQ(gHostErrors, 1);
  XCloseDisplay(ours);
  trap.reset();
  EXPECT_EQ(Current(), &HostHandler);
}

// A server that goes away ends no process: the connection is marked lost and its calls return.
TEST_F(X11ErrorTrapTest, ALostConnectionEndsNothing)
{
  auto server = std::make_unique<XvfbServer>();
  ASSERT_TRUE(server->Started());
  Display* ours = XOpenDisplay(server->Name().c_str());
  ASSERT_NE(ours, nullptr);
  {
    X11ErrorTrap trap(ours);
    server.reset();
    XSync(ours, False);
    XFlush(ours);
    EXPECT_TRUE(trap.ConnectionLost());
    XCloseDisplay(ours);
  }
  EXPECT_EQ(Current(), &HostHandler);
}
// A server lost at any moment while a connection opens, every byte of Xlib's setup included: the trap's
// Open gives no display and the process goes on, the host's handler untouched; cut once Xlib has all it
// waits for, a connection that opens is found lost at its first round trip. The same moments where an
// editor asks whether a display is there at all.
TEST_F(X11ErrorTrapTest, AServerLostWhileAConnectionOpensEndsNothing)
{
  const int opening = OpeningMessages();
  ASSERT_GE(opening, 3) << "the setup answer and Xlib's first replies";
  const char* before = std::getenv("DISPLAY");
  const std::string display = before ? before : "";
  for (int messages = 0; messages <= opening; ++messages)
    for (const bool mid : {false, true})
    {
      if (messages == opening && mid)
        continue;
      const std::string moment = std::to_string(messages) + (mid ? " and a half" : "") + " messages";
      CuttingXProxy proxy(mServer.Name(), {0, messages, mid});
      ASSERT_TRUE(proxy.Started());
      {
        X11ErrorTrap trap;
        Display* d = trap.Open(proxy.Name().c_str());
        // Cut after all Xlib waits for, the opening's last requests may or may not meet the break.
        if (messages < opening)
        {
          EXPECT_EQ(d, nullptr) << moment;
        }
        if (d)
        {
          XSync(d, False);
          EXPECT_TRUE(trap.ConnectionLost()) << moment;
          X11ErrorTrap::Abandon({d});
        }
      }
      EXPECT_FALSE(X11ErrorTrap::Installed()) << moment;
      EXPECT_EQ(Current(), &HostHandler) << moment;
      CuttingXProxy again(mServer.Name(), {0, messages, mid});
      setenv("DISPLAY", again.Name().c_str(), 1);
      const bool available = X11Window::DisplayAvailable();
      if (messages < opening)
      {
        EXPECT_FALSE(available) << moment;
      }
      setenv("DISPLAY", display.c_str(), 1);
    }
  // The host's own connection works as before, and errors on it still reach the host.
  RaiseError(mHostDisplay);
  EXPECT_EQ(gHostErrors, 1);
}

// A host that installs an I/O error handler of its own, one that returns, while one of our connections
// is opening (another thread of the host's, just after its first editor opened), and the server is
// then lost at any moment of the opening: the open gives no display and the process goes on, where
// Xlib's exit would end it. Each moment runs in a child, whose exit status tells.
int ReturningIOHandler(Display*)
{
  return 0;
}

TEST_F(X11ErrorTrapTest, AHandlerInstalledDuringAnOpenThatReturnsEndsNothing)
{
  const int opening = OpeningMessages();
  ASSERT_GE(opening, 3);
  for (int messages = 0; messages < opening; ++messages)
    for (const bool mid : {false, true})
    {
      const std::string moment = std::to_string(messages) + (mid ? " and a half" : "") + " messages";
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0)
      {
        std::thread host;
        std::promise<void> installed;
        std::future<void> done = installed.get_future();
        CuttingXProxy proxy(mServer.Name(), {0, messages, mid});
        proxy.BeforeCut([&] {
          host = std::thread([&] {
            XSetIOErrorHandler(ReturningIOHandler);
            installed.set_value();
          });
          // While Xlib sets a connection up it holds its global lock, and the host's install waits
          // for the end of that: it can only come before the cut at the later moments.
          done.wait_for(std::chrono::seconds(2));
        });
        X11ErrorTrap trap;
        Display* d = proxy.Started() ? trap.Open(proxy.Name().c_str()) : nullptr;
        if (host.joinable())
          host.join();
        std::fflush(nullptr);
        ::_exit(!proxy.Started() ? 4 : d ? 3 : 0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << moment << ": ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 0) << moment << (WEXITSTATUS(status) == 1 ? ": Xlib ended the process" : "");
    }
}

// A host that installed its handlers over ours while an editor was open (as toolkits of other plug-ins
// do), its I/O one returning: two more editors open at once on two threads while the server is lost at
// each moment of their opening. Ours are the handlers Xlib calls then, so the process goes on; the
// host's are on top again after each opening, and its own connection's errors reach them throughout.
TEST_F(X11ErrorTrapTest, HandlersInstalledOverOursLetEditorsOpenOnTwoThreadsWhileTheServerIsLost)
{
  const int opening = OpeningMessages();
  ASSERT_GE(opening, 3);
  auto first = std::make_unique<X11ErrorTrap>();
  Display* ours = first->Open(mServer.Name().c_str());
  ASSERT_NE(ours, nullptr);
  gIOErrorsWhileOpening = 0;
  gBelowLater = XSetErrorHandler(LaterHostHandler);
  const XIOErrorHandler belowIO = XSetIOErrorHandler(HostIOHandler);
  int raised = 0;
  for (int repeat = 0; repeat < 3; ++repeat)
    for (int messages = 0; messages <= opening; ++messages)
      for (const int connection : {0, 1})
        for (const bool mid : {false, true})
        {
          const std::string moment = "connection " + std::to_string(connection) + " cut after " +
                                     std::to_string(messages) + (mid ? " and a half" : "") + " messages";
          CuttingXProxy proxy(mServer.Name(), {connection, messages, mid});
          ASSERT_TRUE(proxy.Started());
          std::atomic<int> opened{0};
          std::vector<std::thread> editors;
          for (int e = 0; e < 2; ++e)
            editors.emplace_back([&] {
              X11ErrorTrap trap;
              tOpening = true;
              Display* d = trap.Open(proxy.Name().c_str());
              tOpening = false;
              if (!d)
                return;
              ++opened;
              XSync(d, False);
              if (!trap.ConnectionLost())
              {
                XCloseDisplay(d);
                return;
              }
              X11ErrorTrap::CloseSocket(d);
              X11ErrorTrap::Abandon({d});
            });
          // The host goes on with its own connection meanwhile.
          for (int i = 0; i < 4; ++i, ++raised)
            RaiseError(mHostDisplay);
          for (std::thread& t : editors)
            t.join();
          EXPECT_GE(opened.load(), 1) << moment << ": only one connection is cut";
          EXPECT_EQ(Current(), &LaterHostHandler) << moment;
          EXPECT_EQ(CurrentIO(), &HostIOHandler) << moment;
        }
  EXPECT_EQ(gIOErrorsWhileOpening.load(), 0);
  EXPECT_EQ(gLaterHostErrors, raised);
  EXPECT_EQ(gHostErrors, raised) << "the handler below the host's, through ours";
  // The host puts back what it found; the first editor closes.
  XSetErrorHandler(gBelowLater);
  XSetIOErrorHandler(belowIO);
  XCloseDisplay(ours);
  first.reset();
  EXPECT_EQ(Current(), &HostHandler);
}
} // namespace
