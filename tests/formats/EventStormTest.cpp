// A storm of input into an open editor while the host makes no call at all (the editor's own thread
// serves it): key press/release pairs at 60,000 a second, each after a pointer motion (or without), a
// wheel click every 50 pairs and a resize of the host's window every 500. The host can close the editor
// at once amid the backlog, and every key the editor does not use reaches the host, in order. The built
// VST2 and VST3 modules on an Xvfb of the test's own.

#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plugin/TempDataHome.h"
#include "formats/FormatHosts.h"
#include "formats/MustReturn.h"
#include "formats/X11TestHost.h"

namespace
{
// Over the Integrated readout of the default editor: a place that takes no key and no wheel.
constexpr int kReadoutX = 80, kReadoutY = 108;
constexpr int kHostW = 1000, kHostH = 600;
constexpr int kPairs = 60000;
constexpr int kPairsPerSecond = 60000;
constexpr int kPairsPerBurst = 600;

struct Case
{
  Format format;
  bool motions;
};

using Key = std::pair<KeySym, bool>;  // and whether it was pressed

class EventStorm : public testing::TestWithParam<Case>
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing)";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mHost = std::make_unique<EmbeddingHost>(mServer.Name(), kHostW, kHostH);
    ASSERT_TRUE(mHost->IsOpen());
    Display* d = mHost->Dpy();
    XSelectInput(d, mHost->Top(), KeyPressMask | KeyReleaseMask);
    XSetInputFocus(d, mHost->Top(), RevertToParent, CurrentTime);
    XSync(d, False);
    mFormat = MakeFormatHost(GetParam().format);
    ASSERT_TRUE(mFormat->OpenEditor(mHost->ParentHandle()));
    for (int i = 0; i < 5; ++i)
      mFormat->Tick();
    mHost->MoveTo(kReadoutX, kReadoutY);
    for (int i = 0; i < 5; ++i)
      mFormat->Tick();
  }
  void TearDown() override
  {
    if (mFormat)
      MustReturn("deleting the instance", [this] { mFormat.reset(); });
  }

  // Typed from a connection of its own, in bursts at the storm's pace; what the host should get.
  std::vector<Key> Storm()
  {
    const KeySym keys[] = {XK_F5, XK_F6, XK_F7, XK_F8};
    std::vector<Key> expected;
    for (int i = 0; i < kPairs; ++i)
      expected.insert(expected.end(), {{keys[i % 4], true}, {keys[i % 4], false}});
    std::atomic<bool> typed{false};
    std::thread storm([display = mServer.Name(), top = mHost->Top(), motions = GetParam().motions, &keys, &typed] {
      Display* d = XOpenDisplay(display.c_str());
      if (!d)
      {
        typed = true;
        return;
      }
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kPairs; ++i)
      {
        if (motions)
          XTestFakeMotionEvent(d, -1, kReadoutX + i % 2, kReadoutY, CurrentTime);
        for (const Bool down : {True, False})
          XTestFakeKeyEvent(d, XKeysymToKeycode(d, keys[i % 4]), down, CurrentTime);
        if (i % 50 == 49)
          for (const Bool down : {True, False})
            XTestFakeButtonEvent(d, 4, down, CurrentTime);
        if (i % 500 == 499)
          XResizeWindow(d, top, kHostW + (i / 500 % 2 ? 0 : 10), kHostH);
        if (i % kPairsPerBurst == kPairsPerBurst - 1)
        {
          XFlush(d);
          std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(i + 1) * 1000000 / kPairsPerSecond));
        }
      }
      XSync(d, False);
      XCloseDisplay(d);
      typed = true;
    });
    // The host reads its own connection only: no call into the editor.
    while (!typed)
      ServeHost();
    storm.join();
    return expected;
  }
  // The host's own events, after a round trip; a short rest when none came.
  void ServeHost()
  {
    Display* d = mHost->Dpy();
    XSync(d, False);
    bool any = false;
    while (XPending(d) > 0)
    {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == KeyPress || e.type == KeyRelease)
      {
        mHostKeys.push_back({XLookupKeysym(&e.xkey, 0), e.type == KeyPress});
        any = true;
      }
    }
    if (!any)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Serves the host until it has `count` keys or none came for a generous while.
  void ServeHostUntil(size_t count, std::chrono::seconds quiet)
  {
    auto last = std::chrono::steady_clock::now();
    size_t had = mHostKeys.size();
    while (mHostKeys.size() < count && std::chrono::steady_clock::now() - last < quiet)
    {
      ServeHost();
      if (mHostKeys.size() != had)
      {
        had = mHostKeys.size();
        last = std::chrono::steady_clock::now();
      }
    }
  }

  XvfbServer mServer;
  DataHome mHome;
  std::unique_ptr<EmbeddingHost> mHost;
  std::unique_ptr<FormatHost> mFormat;
  std::vector<Key> mHostKeys;
};

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
  return std::string(info.param.format == Format::VST2 ? "VST2" : "VST3") +
         (info.param.motions ? "_WithMotions" : "_KeysOnly");
}

// The editor's own thread works through the storm while it comes; every key reaches the host, in order,
// before the host closes the editor.
TEST_P(EventStorm, EveryKeyReachesTheHostInOrder)
{
  const std::vector<Key> expected = Storm();
  // Bounded by the keys' coming: a while with none fails.
  ServeHostUntil(expected.size(), std::chrono::seconds(20));
  ASSERT_EQ(mHostKeys.size(), expected.size());
  EXPECT_TRUE(mHostKeys == expected) << "keys lost or out of order";
  MustReturn("closing the editor", [this] { mFormat->CloseEditor(); });
}

// Closed at once after the storm, the backlog still waiting: the close returns (it waits for no more than
// a bounded part of the backlog), and the keys the host had by then came in order, none skipped.
TEST_P(EventStorm, TheEditorClosesAmidTheBacklog)
{
  const std::vector<Key> expected = Storm();
  const auto start = std::chrono::steady_clock::now();
  MustReturn("closing the editor", [this] { mFormat->CloseEditor(); });
  const auto closing = std::chrono::steady_clock::now() - start;
  RecordProperty("close_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(closing).count()));
  ServeHostUntil(expected.size(), std::chrono::seconds(2));
  ASSERT_LE(mHostKeys.size(), expected.size());
  EXPECT_TRUE(std::equal(mHostKeys.begin(), mHostKeys.end(), expected.begin())) << "keys out of order";
}

INSTANTIATE_TEST_SUITE_P(Formats, EventStorm,
                         testing::Values(Case{Format::VST2, true}, Case{Format::VST2, false}, Case{Format::VST3, true},
                                         Case{Format::VST3, false}),
                         CaseName);
} // namespace
