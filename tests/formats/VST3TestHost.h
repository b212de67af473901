#pragma once
// Host-side VST3 objects for tests: the application context, a memory stream, parameter-change lists
// and a component handler that records what the effect reports. They live on the test's stack, so
// reference counting is not needed.

#include "kit/vst3/VST3HostObject.h"
#include "kit/vst3/VST3Interface.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <string>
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
  vst3::linux_runloop::ITimerHandler* mTimer = nullptr;
  vst3::uint64 mInterval = 0;
  vst3::linux_runloop::IEventHandler* mHandler = nullptr;
  int mHandlerFD = -1;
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

// The host's frame: records resize requests (and grants them), and offers a run loop the test turns.
class TestPlugFrame : public TestObject<vst3::IPlugFrame>
{
public:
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
    view->onSize(r);
    return vst3::kResultOk;
  }
  void Turn() { loop.Turn(); }

  TestRunLoop loop;
  std::vector<vst3::ViewRect> resizes;
};
