#pragma once
// Host-side VST3 objects for tests: the application context, a memory stream, parameter-change lists
// and a component handler that records what the effect reports. They live on the test's stack, so
// reference counting is not needed.

#include "kit/vst3/VST3HostObject.h"
#include "kit/vst3/VST3Interface.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

template <typename Interface>
using TestObject = vst3::HostObject<Interface>;

// A run loop whose timers the test fires by hand; Turn also serves a handler whose descriptor is readable.
class TestRunLoop : public TestObject<vst3::linux_runloop::IRunLoop>
{
public:
  vst3::tresult registerEventHandler(vst3::linux_runloop::IEventHandler* handler, int fd) override
  {
    mHandler = handler;
    mHandlerFD = fd;
    return vst3::kResultOk;
  }
  vst3::tresult unregisterEventHandler(vst3::linux_runloop::IEventHandler* handler) override
  {
    if (handler == mHandler)
      mHandler = nullptr;
    return vst3::kResultOk;
  }
  vst3::tresult registerTimer(vst3::linux_runloop::ITimerHandler* handler, vst3::uint64 ms) override
  {
    mTimer = handler;
    mInterval = ms;
    return vst3::kResultOk;
  }
  vst3::tresult unregisterTimer(vst3::linux_runloop::ITimerHandler* handler) override
  {
    if (handler == mTimer)
      mTimer = nullptr;
    return vst3::kResultOk;
  }
  void Fire()
  {
    if (mTimer)
      mTimer->onTimer();
  }
  void Turn()
  {
    pollfd p{mHandlerFD, POLLIN, 0};
    if (mHandler && poll(&p, 1, 0) > 0)
      mHandler->onFDIsSet(mHandlerFD);
    Fire();
  }
  // Serves the loop for a while the way a host does: the descriptor is watched with poll() until the
  // next timer is due (the first after one interval), and its handler called whenever poll() reports it
  // (counted).
  void Serve(std::chrono::milliseconds time)
  {
    const auto interval = std::chrono::milliseconds(mInterval ? mInterval : 16);
    const auto end = std::chrono::steady_clock::now() + time;
    auto nextTimer = std::chrono::steady_clock::now() + interval;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
    {
      if (now >= nextTimer)
      {
        Fire();
        nextTimer = now + interval;
      }
      const int wait = int(std::chrono::ceil<std::chrono::milliseconds>(nextTimer - now).count());
      pollfd p{mHandlerFD, POLLIN, 0};
      if (!mHandler)
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
      else if (poll(&p, 1, wait) > 0 && p.revents && mHandler)
      {
        ++mHandlerCalls;
        mHandler->onFDIsSet(mHandlerFD);
      }
    }
  }
  vst3::linux_runloop::ITimerHandler* mTimer = nullptr;
  vst3::uint64 mInterval = 0;
  vst3::linux_runloop::IEventHandler* mHandler = nullptr;
  int mHandlerFD = -1;
  long mHandlerCalls = 0;
};

// The host's frame: records resize requests (and grants them, unless told to keep the window at least
// as large as it first showed), and offers a run loop the test turns.
class TestPlugFrame : public TestObject<vst3::IPlugFrame>
{
public:
  // What the host does with a request below the floor.
  enum class Shrink
  {
    kGrant,
    // Answers the request with onSize at the size it keeps.
    kRefuseNow,
    // Ardour 7.3: onSize with the size asked for; at its next turn its toolkit's layout hands the view
    // first the size the window still has, then the size the window takes (the one asked for, never
    // below the floor), each when the view has another, and sizes the view's window to it (sizeWindow).
    // So a size it grants comes back twice.
    kRefuseLater
  };
  void KeepAtLeast(Shrink mode, int width, int height)
  {
    shrink = mode;
    floorW = width;
    floorH = height;
    mWindow = vst3::ViewRect{0, 0, width, height};
    windowW = windowH = 0;
  }
  // The host's layout gives the view's window the frame's size (the Ardour-like host only).
  void LayOutWindow(int width, int height)
  {
    if (shrink != Shrink::kRefuseLater)
      return;
    windowW = width;
    windowH = height;
    if (sizeWindow)
      sizeWindow(width, height);
  }

  vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override
  {
    if (vst3::linux_runloop::IRunLoop::iid.Matches(iid))
    {
      *obj = static_cast<vst3::linux_runloop::IRunLoop*>(&loop);
      return vst3::kResultOk;
    }
    return TestObject<vst3::IPlugFrame>::queryInterface(iid, obj);
  }
  vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* r) override
  {
    resizes.push_back(*r);
    vst3::ViewRect kept{0, 0, std::max(r->getWidth(), floorW), std::max(r->getHeight(), floorH)};
    if (shrink == Shrink::kGrant)
      return view->onSize(r);
    if (shrink == Shrink::kRefuseNow)
      return view->onSize(kept.right == r->getWidth() && kept.bottom == r->getHeight() ? r : &kept);
    mLaidOut = view;
    mTaken = kept;
    return view->onSize(r);
  }
  // The host's turn: its layout hands the view the size its window had and then the one it has, each
  // when the view has another.
  void Turn()
  {
    if (vst3::IPlugView* view = mLaidOut)
    {
      mLaidOut = nullptr;
      const vst3::ViewRect had = mWindow;
      mWindow = mTaken;
      for (vst3::ViewRect size : {had, mWindow})
      {
        vst3::ViewRect now{};
        view->getSize(&now);
        if (size.getWidth() != now.getWidth() || size.getHeight() != now.getHeight())
          view->onSize(&size);
      }
      LayOutWindow(mWindow.getWidth(), mWindow.getHeight());
    }
    loop.Turn();
  }
  // The view goes away: no layout is left to do for it.
  void Forget() { mLaidOut = nullptr; }

  TestRunLoop loop;
  // Sizes the view's X window, as a host's layout may; the size it gave last (0: none since KeepAtLeast).
  std::function<void(int width, int height)> sizeWindow;
  int windowW = 0, windowH = 0;
  std::vector<vst3::ViewRect> resizes;
  Shrink shrink = Shrink::kGrant;
  int floorW = 0, floorH = 0;

private:
  vst3::IPlugView* mLaidOut = nullptr;
  // The host's window, which opened at the floor; the size it takes at the next turn.
  vst3::ViewRect mWindow{}, mTaken{};
};

class TestHostApplication : public TestObject<vst3::IHostApplication>
{
public:
  explicit TestHostApplication(std::u16string name, TestRunLoop* runLoop = nullptr)
    : mName(std::move(name))
    , mRunLoop(runLoop)
  {
  }
  vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override
  {
    if (mRunLoop && vst3::linux_runloop::IRunLoop::iid.Matches(iid))
    {
      *obj = static_cast<vst3::linux_runloop::IRunLoop*>(mRunLoop);
      return vst3::kResultOk;
    }
    return TestObject<vst3::IHostApplication>::queryInterface(iid, obj);
  }
  vst3::tresult getName(vst3::String128 name) override
  {
    const size_t n = std::min<size_t>(mName.size(), 127);
    std::copy_n(mName.begin(), n, name);
    name[n] = 0;
    return vst3::kResultOk;
  }
  vst3::tresult createInstance(vst3::TUID, vst3::TUID, void** obj) override
  {
    *obj = nullptr;
    return vst3::kResultFalse;
  }

private:
  std::u16string mName;
  TestRunLoop* mRunLoop;
};

// One instance as a host makes it: created by class from the factory, initialised with the host's
// context, its controller face queried. False at the first step that fails.
inline bool CreateVST3Instance(vst3::IPluginFactory& factory, const vst3::uint8 (&classID)[16], vst3::FUnknown* host,
                               vst3::IComponent*& component, vst3::IEditController*& controller)
{
  return factory.createInstance(reinterpret_cast<const char*>(classID),
                                reinterpret_cast<const char*>(vst3::IComponent::iid.bytes),
                                reinterpret_cast<void**>(&component)) == vst3::kResultOk &&
         component && component->initialize(host) == vst3::kResultOk &&
         component->queryInterface(vst3::IEditController::iid.Tuid(), reinterpret_cast<void**>(&controller)) ==
           vst3::kResultOk &&
         controller;
}

// Lets go of what CreateVST3Instance made, in a host's order: the controller, then the component.
inline void ReleaseVST3Instance(vst3::IComponent*& component, vst3::IEditController*& controller)
{
  if (controller)
    controller->release();
  controller = nullptr;
  if (component)
  {
    component->terminate();
    component->release();
  }
  component = nullptr;
}

class MemoryStream : public TestObject<vst3::IBStream>
{
public:
  std::vector<char> mData;
  vst3::int64 mPos = 0;

  vst3::tresult read(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesRead) override
  {
    const vst3::int64 n = std::clamp<vst3::int64>(static_cast<vst3::int64>(mData.size()) - mPos, 0, numBytes);
    if (n > 0)
      std::memcpy(buffer, mData.data() + mPos, static_cast<size_t>(n));
    mPos += n;
    if (numBytesRead)
      *numBytesRead = static_cast<vst3::int32>(n);
    return vst3::kResultOk;
  }
  vst3::tresult write(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesWritten) override
  {
    if (numBytes < 0)
      return vst3::kInvalidArgument;
    if (mData.size() < static_cast<size_t>(mPos + numBytes))
      mData.resize(static_cast<size_t>(mPos + numBytes));
    if (numBytes > 0)
      std::memcpy(mData.data() + mPos, buffer, static_cast<size_t>(numBytes));
    mPos += numBytes;
    if (numBytesWritten)
      *numBytesWritten = numBytes;
    return vst3::kResultOk;
  }
  vst3::tresult seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override
  {
    const vst3::int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? mPos : static_cast<vst3::int64>(mData.size());
    if (base + pos < 0)
      return vst3::kResultFalse;
    mPos = base + pos;
    if (result)
      *result = mPos;
    return vst3::kResultOk;
  }
  vst3::tresult tell(vst3::int64* pos) override
  {
    *pos = mPos;
    return vst3::kResultOk;
  }
};

class TestParamQueue : public TestObject<vst3::IParamValueQueue>
{
public:
  explicit TestParamQueue(vst3::ParamID id) : mId(id) {}
  vst3::ParamID getParameterId() override { return mId; }
  vst3::int32 getPointCount() override { return static_cast<vst3::int32>(mPoints.size()); }
  vst3::tresult getPoint(vst3::int32 index, vst3::int32& offset, vst3::ParamValue& value) override
  {
    if (index < 0 || index >= getPointCount())
      return vst3::kResultFalse;
    offset = mPoints[static_cast<size_t>(index)].first;
    value = mPoints[static_cast<size_t>(index)].second;
    return vst3::kResultOk;
  }
  vst3::tresult addPoint(vst3::int32 offset, vst3::ParamValue value, vst3::int32& index) override
  {
    index = getPointCount();
    mPoints.emplace_back(offset, value);
    return vst3::kResultOk;
  }
  vst3::ParamID mId;
  std::vector<std::pair<vst3::int32, vst3::ParamValue>> mPoints;
};

class TestParamChanges : public TestObject<vst3::IParameterChanges>
{
public:
  TestParamChanges() { mQueues.reserve(256); }
  vst3::int32 getParameterCount() override { return static_cast<vst3::int32>(mQueues.size()); }
  vst3::IParamValueQueue* getParameterData(vst3::int32 index) override
  {
    return index >= 0 && index < getParameterCount() ? &mQueues[static_cast<size_t>(index)] : nullptr;
  }
  vst3::IParamValueQueue* addParameterData(const vst3::ParamID& id, vst3::int32& index) override
  {
    for (size_t i = 0; i < mQueues.size(); ++i)
      if (mQueues[i].mId == id)
      {
        index = static_cast<vst3::int32>(i);
        return &mQueues[i];
      }
    index = getParameterCount();
    mQueues.emplace_back(id);
    return &mQueues.back();
  }
  TestParamQueue* Find(vst3::ParamID id)
  {
    for (auto& q : mQueues)
      if (q.mId == id)
        return &q;
    return nullptr;
  }
  std::vector<TestParamQueue> mQueues;  // reserved up front, so handed-out pointers stay put
};

class TestComponentHandler : public TestObject<vst3::IComponentHandler>
{
public:
  vst3::tresult beginEdit(vst3::ParamID id) override { mEvents.push_back("begin " + std::to_string(id)); return vst3::kResultOk; }
  vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue) override
  {
    mEvents.push_back("perform " + std::to_string(id));
    return vst3::kResultOk;
  }
  vst3::tresult endEdit(vst3::ParamID id) override { mEvents.push_back("end " + std::to_string(id)); return vst3::kResultOk; }
  vst3::tresult restartComponent(vst3::int32 flags) override
  {
    mRestarts.push_back(flags);
    return vst3::kResultOk;
  }
  std::vector<std::string> mEvents;
  std::vector<vst3::int32> mRestarts;
};

// The id of the parameter of that title, or -1.
inline int FindParamID(vst3::IEditController* controller, const char* title)
{
  for (int i = 0; i < controller->getParameterCount(); ++i)
  {
    vst3::ParameterInfo info{};
    controller->getParameterInfo(i, info);
    std::string s;
    for (int k = 0; info.title[k]; ++k)
      s.push_back(char(info.title[k]));
    if (s == title)
      return int(info.id);
  }
  return -1;
}
