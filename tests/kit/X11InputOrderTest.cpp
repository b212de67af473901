// The editor's window takes its input in the order it came, in bounded portions per call: a backlog of
// keys, pointer motions, wheel clicks and resizes is worked through over several calls, each motion
// before the keys that followed it, and every key the editor does not use goes on to the host in order.
// Only a run of motions with nothing between them is taken as its last. Real input through XTest.

#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "formats/X11TestHost.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "kit/graphics/X11Window.h"

namespace
{
constexpr int kEditorW = 832, kEditorH = 446;
constexpr int kMaxEventsPerCall = 1024;  // the window's own bound on one call's work

// What reached the editor, in order: a hover at x, a wheel click, a key pressed or released.
struct Input
{
  char kind;  // 'o' hover, 'w' wheel, 'd' key down, 'u' key up
  int value;  // x, or the key's virtual code
  bool operator==(const Input&) const = default;
};

class Recorder : public IControl
{
public:
  Recorder(const IRECT& r, std::vector<Input>& log) : IControl(r), mLog(log) {}
  void OnMouseOver(float x, float, const IMouseMod&) override { mLog.push_back({'o', int(x)}); }
  void OnMouseWheel(float, float, const IMouseMod&, float) override { mLog.push_back({'w', 0}); }
  void Draw(IGraphics& g) override { g.FillRect(IColor(255, 40, 60, 80), mRECT); }

private:
  std::vector<Input>& mLog;
};

class X11InputOrder : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing)";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mHost = std::make_unique<EmbeddingHost>(mServer.Name(), 1000, 600);
    ASSERT_TRUE(mHost->IsOpen());
    Display* d = mHost->Dpy();
    XSelectInput(d, mHost->Top(), KeyPressMask | KeyReleaseMask);
    XSetInputFocus(d, mHost->Top(), RevertToParent, CurrentTime);
    mGraphics = std::make_unique<IGraphics>(nullptr, kEditorW, kEditorH);
    mGraphics->SetBackend(std::make_unique<IGraphicsCairo>());
    mGraphics->AttachControl(std::make_unique<Recorder>(IRECT(0.f, 0.f, float(kEditorW), float(kEditorH)), mLog));
    mGraphics->EnableMouseOver(true);
    // The editor uses no key: every one goes on to the host.
    mGraphics->SetKeyHandlerFunc([this](const IKeyPress& k, bool isUp) {
      mLog.push_back({isUp ? 'u' : 'd', k.VK});
      return false;
    });
    mWindow = X11Window::Open(*mGraphics, mHost->Top(), nullptr);
    ASSERT_NE(mWindow, nullptr);
    // The pointer in the editor, and everything of its arrival handled: up to a key typed after it.
    Move(5);
    Key(XK_F9, true);
    Key(XK_F9, false);
    XSync(d, False);
    const Input marker{'u', int(XK_F9 - XK_F1) + kVK_F1};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((mLog.empty() || !(mLog.back() == marker) || mHostKeys.empty() || !(mHostKeys.back() == marker)) &&
           std::chrono::steady_clock::now() < end)
    {
      mWindow->Frame();
      XSync(d, False);
      ServeHost();
    }
    ASSERT_TRUE(mLog.size() >= 1 && mLog.back() == marker);
    mLog.clear();
    mHostKeys.clear();
  }
  void TearDown() override
  {
    mWindow.reset();
    mGraphics.reset();
  }

  void Move(int x) { XTestFakeMotionEvent(mHost->Dpy(), -1, x, 100, CurrentTime); }
  void Key(KeySym sym, bool down)
  {
    XTestFakeKeyEvent(mHost->Dpy(), XKeysymToKeycode(mHost->Dpy(), sym), down ? True : False, CurrentTime);
  }
  // The host's own events: the keys that reached it, as the editor's virtual codes of F-keys.
  void ServeHost()
  {
    Display* d = mHost->Dpy();
    while (XPending(d) > 0)
    {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == KeyPress || e.type == KeyRelease)
        mHostKeys.push_back({e.type == KeyPress ? 'd' : 'u', int(XLookupKeysym(&e.xkey, 0) - XK_F1) + kVK_F1});
    }
  }
  // Bytes waiting on the editor's connection, unread.
  int Unread()
  {
    int n = 0;
    ioctl(mWindow->ConnectionFD(), FIONREAD, &n);
    return n;
  }
  // Host calls, one after another, until the editor has had `count` inputs (bounded): the most inputs
  // one call took.
  size_t CallUntil(size_t count)
  {
    size_t most = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int call = 0; call < 100000 && mLog.size() < count && std::chrono::steady_clock::now() < end; ++call)
    {
      const size_t before = mLog.size();
      mWindow->ProcessEvents();
      most = std::max(most, mLog.size() - before);
    }
    return most;
  }

  XvfbServer mServer;
  std::unique_ptr<EmbeddingHost> mHost;
  std::unique_ptr<IGraphics> mGraphics;
  std::unique_ptr<X11Window> mWindow;
  std::vector<Input> mLog;
  std::vector<Input> mHostKeys;
};

// A storm typed while the host made no call: key press/release pairs each after a pointer motion, a
// wheel click every 50 pairs and a resize of the editor every 500, all waiting at once.
TEST_F(X11InputOrder, AStormIsTakenInOrderInBoundedPortions)
{
  Display* d = mHost->Dpy();
  const KeySym keys[] = {XK_F5, XK_F6, XK_F7, XK_F8};
  constexpr int kPairs = 6000;
  std::vector<Input> expected, expectedKeys;
  for (int i = 0; i < kPairs; ++i)
  {
    const int x = 10 + i % 800;
    Move(x);
    const int vk = int(keys[i % 4] - XK_F1) + kVK_F1;
    Key(keys[i % 4], true);
    Key(keys[i % 4], false);
    expected.insert(expected.end(), {{'o', x}, {'d', vk}, {'u', vk}});
    expectedKeys.insert(expectedKeys.end(), {{'d', vk}, {'u', vk}});
    if (i % 50 == 49)
    {
      XTestFakeButtonEvent(d, 4, True, CurrentTime);
      XTestFakeButtonEvent(d, 4, False, CurrentTime);
      expected.push_back({'w', 0});
    }
    if (i % 500 == 499)
      XResizeWindow(d, mWindow->WindowID(), kEditorW + (i / 500 % 2 ? 0 : 8), kEditorH);
  }
  XSync(d, False);
  const size_t most = CallUntil(expected.size());
  EXPECT_LE(most, size_t(kMaxEventsPerCall)) << "one call took more than its portion";
  ASSERT_EQ(mLog.size(), expected.size());
  const auto wrong = std::mismatch(mLog.begin(), mLog.end(), expected.begin());
  EXPECT_TRUE(wrong.first == mLog.end()) << "input " << (wrong.first - mLog.begin()) << " out of order: '"
                                         << wrong.first->kind << "' " << wrong.first->value << " where '"
                                         << wrong.second->kind << "' " << wrong.second->value << " came";
  // The keys the editor passed on reach the host, all of them and in order.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (mHostKeys.size() < expectedKeys.size() && std::chrono::steady_clock::now() < end)
  {
    XSync(d, False);
    ServeHost();
  }
  EXPECT_TRUE(mHostKeys == expectedKeys) << mHostKeys.size() << " of " << expectedKeys.size() << " keys";

  // A run of motions with nothing between them, all read at once, is taken as its last.
  mLog.clear();
  constexpr int kRun = 200;
  for (int i = 0; i < kRun; ++i)
    Move(20 + i);
  Key(XK_F9, true);
  XSync(d, False);
  const auto all = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Unread() < (kRun + 1) * 32 && std::chrono::steady_clock::now() < all)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  CallUntil(2);
  ASSERT_GE(mLog.size(), 2u);
  EXPECT_EQ(mLog.size(), 2u) << "the run's motions one by one";
  EXPECT_TRUE(mLog.front() == (Input{'o', 20 + kRun - 1}));
  EXPECT_EQ(mLog.back().kind, 'd');
  Key(XK_F9, false);
}
} // namespace
