// Both built plug-in modules in one host process, as a host that offers both formats has them. Each
// module carries its own copy of the X error trap, while Xlib's handlers are the process's: editors of
// the two open and close on two threads at once, and the host's own errors still reach the host's
// handler, each once, and ours never do. Then hosts that exit with both editors open, plainly or from
// their I/O error handler once the server died (as toolkits' handlers do).

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plugin/TempDataHome.h"
#include "formats/FormatHosts.h"
#include "formats/MustReturn.h"
#include "formats/X11TestHost.h"

#if defined(__SANITIZE_THREAD__)
// Cairo (not instrumented) hands objects freed on one thread to another through lock-free pools the
// thread sanitizer cannot see: its copies into them are no races of ours. Two editors drawing on two
// threads meet that.
extern "C" const char* __tsan_default_suppressions()
{
  return "called_from_lib:libcairo.so.2\n";
}
#endif

namespace
{
using namespace std::chrono_literals;

// What reached the host's handlers: errors of its own connection, and of any other (ours, escaped).
std::atomic<Display*> gHostConnection{nullptr};
std::atomic<int> gHostOwnErrors{0};
std::atomic<int> gForeignErrors{0};

int CountingHostHandler(Display* d, XErrorEvent*)
{
  if (d == gHostConnection.load())
    ++gHostOwnErrors;
  else
    ++gForeignErrors;
  return 0;
}

// One BadWindow error on the connection, reported before this returns.
void RaiseError(Display* d)
{
  XWindowAttributes a;
  XGetWindowAttributes(d, 0x1FFFFFF0, &a);
  XSync(d, False);
}

// A handle that names no window: the editor's check of it is an error on its own connection.
void* const kNoWindow = reinterpret_cast<void*>(uintptr_t(0x1FFFFF00));

class TwoModulesConcurrently : public testing::Test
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

  XvfbServer mServer;
  DataHome mHome;
  std::unique_ptr<EmbeddingHost> mHost;
};

// VST2 editors open and close on one thread while VST3 views are made on another: each round a handle
// that is no window (a connection opened, an error on it, closed), every few rounds a real editor that
// draws; the host's thread meets errors of its own meanwhile.
TEST_F(TwoModulesConcurrently, EditorsOfBothModulesOnTwoThreadsLeaveTheHostsErrorsToIt)
{
  constexpr int kRounds = 60, kOpenEvery = 6;
  VST2Host vst2;
  VST3Host vst3;
  gHostConnection = mHost->Dpy();
  gHostOwnErrors = gForeignErrors = 0;
  const XErrorHandler below = XSetErrorHandler(CountingHostHandler);
  std::atomic<int> refused{0}, opened{0}, running{2};
  const auto rounds = [&](FormatHost& format) {
    for (int i = 0; i < kRounds; ++i)
    {
      refused += !format.OpenEditor(kNoWindow);
      format.CloseEditor();
      if (i % kOpenEvery != 0)
        continue;
      if (format.OpenEditor(mHost->ParentHandle()))
      {
        ++opened;
        format.Tick();
        format.Tick();
      }
      format.CloseEditor();
    }
    --running;
  };
  int raised = 0;
  MustReturn("editors of both modules on two threads", [&] {
    std::thread editors2([&] { rounds(vst2); });
    std::thread editors3([&] { rounds(vst3); });
    while (running > 0)
    {
      RaiseError(mHost->Dpy());
      ++raised;
      std::this_thread::sleep_for(1ms);
    }
    editors2.join();
    editors3.join();
  });
  EXPECT_EQ(refused.load(), 2 * kRounds);
  EXPECT_EQ(opened.load(), 2 * kRounds / kOpenEvery);
  EXPECT_EQ(gForeignErrors.load(), 0) << "errors of the editors' own connections reached the host";
  EXPECT_EQ(gHostOwnErrors.load(), raised);
  // Afterwards too: the host's next error reaches its handler once, and returns.
  gHostOwnErrors = 0;
  MustReturn("the host's next error", [&] { RaiseError(mHost->Dpy()); });
  EXPECT_EQ(gHostOwnErrors.load(), 1);
  EXPECT_EQ(XSetErrorHandler(below), &CountingHostHandler) << "the host's handler is on top again";
}

// The child's ways of ending: the status the host asked for, or what went wrong.
constexpr int kPlainExit = 5;
constexpr int kHostsHandlerExit = 7;
constexpr int kOursReachedTheHost = 9;
constexpr int kNoEditor = 11;
constexpr int kNoServer = 12;

// A toolkit's handlers: an I/O error of its own connection ends the process; one of another connection
// (ours) must never come here.
int ExitingHostErrorHandler(Display* d, XErrorEvent*)
{
  if (d != gHostConnection.load())
    _exit(kOursReachedTheHost);
  return 0;
}
int ExitingHostIOHandler(Display* d)
{
  if (d != gHostConnection.load())
    _exit(kOursReachedTheHost);
  std::exit(kHostsHandlerExit);
}

struct ExitCase
{
  const char* name;
  bool killServer;  // or a plain exit()
  int status;
};

class HostExitWithEditorsOpen : public testing::TestWithParam<ExitCase>
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing)";
  }
  XvfbServer mServer;
  DataHome mHome;
};

// Runs in the child: both modules' editors open in the host's window, their own threads drawing (the host
// is quiet), then the host ends as the case says. Never returns.
[[noreturn]] void RunHostThatExits(const ExitCase& c, const std::string& sharedServer)
{
  // A server of the child's own where it is killed (it goes with the child).
  std::unique_ptr<XvfbServer> own = c.killServer ? std::make_unique<XvfbServer>() : nullptr;
  if (own && !own->Started())
    _exit(kNoServer);
  const std::string display = own ? own->Name() : sharedServer;
  setenv("DISPLAY", display.c_str(), 1);
  EmbeddingHost host(display, 900, 500);
  if (!host.IsOpen())
    _exit(kNoServer);
  gHostConnection = host.Dpy();
  XSetErrorHandler(ExitingHostErrorHandler);
  XSetIOErrorHandler(ExitingHostIOHandler);
  VST2Host vst2;
  VST3Host vst3;
  if (!vst2.OpenEditor(host.ParentHandle()) || !vst3.OpenEditor(host.ParentHandle()))
    _exit(kNoEditor);
  RunHostLoop(200, [&] {
    vst2.Tick();
    vst3.Tick();
  });
  // Quiet: the editors' own threads take over.
  std::this_thread::sleep_for(300ms);
  if (!c.killServer)
    std::exit(c.status);
  own->Kill();
  // The host's loop meets the end of its connection.
  for (;;)
  {
    XSync(host.Dpy(), False);
    std::this_thread::sleep_for(10ms);
  }
}

TEST_P(HostExitWithEditorsOpen, EndsWithTheHostsStatus)
{
  const ExitCase& c = GetParam();
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    RunHostThatExits(c, mServer.Name());
  int status = 0;
  pid_t ended = 0;
  for (const auto end = std::chrono::steady_clock::now() + kStepLimit;
       (ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(20ms);
  if (ended == 0)
  {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the host has not ended after " << kStepLimit.count() << " s";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), c.status) << (WEXITSTATUS(status) == kOursReachedTheHost
                                                  ? "an error of our connections reached the host's handler"
                                                  : "see the child's output above");
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostExitWithEditorsOpen,
                         testing::Values(ExitCase{"PlainExit", false, kPlainExit},
                                         ExitCase{"ServerKilledHandlerExits", true, kHostsHandlerExit}),
                         [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });
} // namespace
