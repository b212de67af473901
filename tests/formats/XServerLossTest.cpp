// An X server that goes away (killed, as in a crash) under an open editor: the host can still close the
// editor and delete the instance, and the VST3 view leaves the host's run loop as soon as it finds the
// connection dead. The built VST2 and VST3 modules on an Xvfb of the test's own, on the usual 24-bit
// visual (the editor's pixels go out as they are) and on a 16-bit one (they go through Cairo's Xlib
// surface).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "formats/DataHome.h"
#include "formats/SharedModule.h"
#include "formats/VST2TestHost.h"
#include "formats/VST3TestHost.h"
#include "formats/X11TestHost.h"
#include "kit/graphics/X11ErrorTrap.h"

namespace
{
using namespace std::chrono_literals;
using VST2EntryFn = vst2::AEffect* (*)(vst2::HostCallback);
using ModuleEntryFn = bool (*)(void*);
using FactoryFn = vst3::IPluginFactory* (*)();
constexpr vst3::uint8 kClassID[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'V', 'T', 'Q', 'X', 'V', 'T', '6', '5'};

// Generous: a close takes milliseconds, a hang forever.
constexpr auto kStepLimit = 10s;

// Runs one of the host's calls on a thread of its own. A call that has not returned in time fails the
// test; its thread waits forever (inside libX11), so the process cannot go on and ends with the failure.
void MustReturn(const std::string& what, const std::function<void()>& call)
{
  std::promise<void> done;
  std::future<void> returned = done.get_future();
  std::thread t([&] {
    call();
    done.set_value();
  });
  if (returned.wait_for(kStepLimit) == std::future_status::ready)
  {
    t.join();
    return;
  }
  ADD_FAILURE() << what << " has not returned after " << kStepLimit.count() << " s: the host hangs";
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}

// One instance of a plug-in format, driven as a host drives it.
class FormatHost
{
public:
  virtual ~FormatHost() = default;
  virtual bool OpenEditor(void* parent) = 0;
  // A parameter change from the host (automation): it keeps the editor drawing.
  virtual void Automate(double value) = 0;
  virtual void CloseEditor() = 0;
  // Lets go of the instance, and of an editor still open with it.
  virtual void DeleteInstance() = 0;
};

intptr_t Dispatch(vst2::AEffect* e, int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.f)
{
  return e->dispatcher(e, op, index, value, ptr, opt);
}

class VST2Host final : public FormatHost
{
public:
  VST2Host()
  {
    VST2TestHost::Get().Reset();
    const auto entry = mModule.Symbol<VST2EntryFn>("VSTPluginMain");
    mEffect = entry ? entry(&VST2TestHost::Callback) : nullptr;
    if (!mEffect)
      return;
    Dispatch(mEffect, vst2::effOpen);
    Dispatch(mEffect, vst2::effSetSampleRate, 0, 0, nullptr, 48000.f);
    Dispatch(mEffect, vst2::effMainsChanged, 0, 1);
    for (int i = 0; i < mEffect->numParams; ++i)
    {
      char name[256] = {};
      Dispatch(mEffect, vst2::effGetParamName, i, 0, name);
      if (std::strcmp(name, "PreGain") == 0)
        mPreGain = i;
    }
  }
  ~VST2Host() override { DeleteInstance(); }
  bool OpenEditor(void* parent) override
  {
    return mEffect && Dispatch(mEffect, vst2::effEditOpen, 0, 0, parent) == 1;
  }
  void Automate(double value) override { mEffect->setParameter(mEffect, mPreGain, float(value)); }
  void CloseEditor() override { Dispatch(mEffect, vst2::effEditClose); }
  void DeleteInstance() override
  {
    if (mEffect)
      Dispatch(mEffect, vst2::effClose);
    mEffect = nullptr;
  }

private:
  SharedModule mModule{DeliverablePath("Orvalen3-vst2.so")};
  vst2::AEffect* mEffect = nullptr;
  int mPreGain = 0;
};

class VST3Host final : public FormatHost
{
public:
  VST3Host()
  {
    const auto entry = mModule.Symbol<ModuleEntryFn>("ModuleEntry");
    const auto factory = mModule.Symbol<FactoryFn>("GetPluginFactory");
    if (!entry || !factory || !entry(nullptr) || !(mFactory = factory()))
      return;
    TestHostApplication app(u"Test Rig");
    if (mFactory->createInstance(reinterpret_cast<const char*>(kClassID),
                                 reinterpret_cast<const char*>(vst3::IComponent::iid.bytes),
                                 reinterpret_cast<void**>(&mComponent)) != vst3::kResultOk ||
        mComponent->initialize(&app) != vst3::kResultOk ||
        mComponent->queryInterface(vst3::IEditController::iid.Tuid(), reinterpret_cast<void**>(&mController)) !=
          vst3::kResultOk)
      return;
    for (int i = 0; i < mController->getParameterCount(); ++i)
    {
      vst3::ParameterInfo info{};
      mController->getParameterInfo(i, info);
      if (std::u16string(info.title) == u"PreGain")
        mPreGain = info.id;
    }
  }
  ~VST3Host() override
  {
    DeleteInstance();
    if (mFactory)
      mFactory->release();
    if (const auto exit = mModule.Symbol<bool (*)()>("ModuleExit"))
      exit();
  }
  bool OpenEditor(void* parent) override
  {
    if (!mController || !(mView = mController->createView("editor")))
      return false;
    mView->setFrame(&frame);
    return mView->attached(parent, "X11EmbedWindowID") == vst3::kResultOk;
  }
  void Automate(double value) override { mController->setParamNormalized(mPreGain, value); }
  void CloseEditor() override
  {
    if (!mView)
      return;
    mView->removed();
    mView->release();
    mView = nullptr;
  }
  void DeleteInstance() override
  {
    // A view released without removed() first closes its editor itself.
    if (mView)
      mView->release();
    mView = nullptr;
    if (mController)
      mController->release();
    if (mComponent)
    {
      mComponent->terminate();
      mComponent->release();
    }
    mController = nullptr;
    mComponent = nullptr;
  }

  TestPlugFrame frame;

private:
  SharedModule mModule{DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so")};
  vst3::IPluginFactory* mFactory = nullptr;
  vst3::IComponent* mComponent = nullptr;
  vst3::IEditController* mController = nullptr;
  vst3::IPlugView* mView = nullptr;
  vst3::ParamID mPreGain = 0;
};

enum class Format
{
  VST2,
  VST3
};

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
    if (GetParam().format == Format::VST2)
      mFormat = std::make_unique<VST2Host>();
    else
      mFormat = std::make_unique<VST3Host>();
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
  loop.Serve(500ms);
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
  loop.Serve(300ms);
  ExpectOutOfTheRunLoop(loop);
  MustReturn("closing the editor", [this] { mFormat->CloseEditor(); });
  MustReturn("deleting the instance", [this] { mFormat->DeleteInstance(); });
}

INSTANTIATE_TEST_SUITE_P(VST3, XServerLossRunLoop,
                         testing::Values(Case{Format::VST3, 24}, Case{Format::VST3, 16}), CaseName);
} // namespace
