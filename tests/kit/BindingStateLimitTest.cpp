// The format bindings read a host's state no further than the largest state the plug-in takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/IPlug.h"
#include "kit/IPlugVST2.h"
#include "kit/IPlugVST3.h"

namespace
{
// Its state is the kit's default: one double per parameter.
class StatePlug : public IPlug
{
public:
  static Config MakeConfig()
  {
    Config c;
    c.nParams = 2;
    c.nPresets = 1;
    c.channelIOStr = "2-2";
    c.pluginName = "StateTest";
    return c;
  }
  explicit StatePlug(const InstanceInfo& info)
    : IPlug(info, MakeConfig())
  {
    GetParam(0)->InitDouble("A", 0.0, -10.0, 10.0, 0.5, "");
    GetParam(1)->InitDouble("B", 0.0, -10.0, 10.0, 0.5, "");
  }
  void ProcessBlock(sample**, sample**, int) override {}
};

std::unique_ptr<IPlug> MakeStatePlug(const InstanceInfo& info) { return std::make_unique<StatePlug>(info); }

constexpr long long kStateBytes = 2 * sizeof(double);

// A host stream that produces its bytes as they are read and counts them.
class CountingStream : public vst3::IBStream
{
public:
  explicit CountingStream(long long size, char fill)
    : mSize(size), mFill(fill)
  {
  }
  vst3::tresult queryInterface(const vst3::TUID, void** obj) override
  {
    *obj = nullptr;
    return vst3::kNoInterface;
  }
  vst3::uint32 addRef() override { return 1; }
  vst3::uint32 release() override { return 1; }
  vst3::tresult read(void* buffer, vst3::int32 n, vst3::int32* got) override
  {
    const long long take = std::clamp<long long>(mSize - mRead, 0, n);
    std::memset(buffer, mFill, static_cast<size_t>(take));
    mRead += take;
    if (got)
      *got = static_cast<vst3::int32>(take);
    return vst3::kResultOk;
  }
  vst3::tresult write(void*, vst3::int32, vst3::int32*) override { return vst3::kResultFalse; }
  vst3::tresult seek(vst3::int64, vst3::int32, vst3::int64*) override { return vst3::kResultFalse; }
  vst3::tresult tell(vst3::int64* pos) override
  {
    *pos = mRead;
    return vst3::kResultOk;
  }
  long long mRead = 0;

private:
  long long mSize;
  char mFill;
};

TEST(BindingStateLimit, VST3StopsReadingPastTheLargestState)
{
  IPlugVST3* binding = IPlugVST3::Create(&MakeStatePlug, nullptr);
  ASSERT_NE(binding, nullptr);
  CountingStream junk(64LL << 20, 'z');
  EXPECT_EQ(static_cast<vst3::IComponent*>(binding)->setState(&junk), vst3::kResultFalse);
  EXPECT_LE(junk.mRead, kStateBytes + (1 << 16));
  // A state of exactly the largest size is read whole.
  CountingStream whole(kStateBytes, 0);
  EXPECT_EQ(static_cast<vst3::IComponent*>(binding)->setState(&whole), vst3::kResultOk);
  EXPECT_EQ(whole.mRead, kStateBytes);
  binding->release();
}

TEST(BindingStateLimit, VST2RefusesALargerChunkUnread)
{
  vst2::AEffect* effect = IPlugVST2::Create(nullptr, &MakeStatePlug);
  ASSERT_NE(effect, nullptr);
  std::vector<char> state(kStateBytes, 0);
  // Claimed sizes past the buffer would be read past its end if they were not refused first.
  EXPECT_EQ(effect->dispatcher(effect, vst2::effSetChunk, 0, kStateBytes + 1, state.data(), 0.f), 0);
  EXPECT_EQ(effect->dispatcher(effect, vst2::effSetChunk, 0, intptr_t{1} << 40, state.data(), 0.f), 0);
  EXPECT_EQ(effect->dispatcher(effect, vst2::effSetChunk, 0, kStateBytes, state.data(), 0.f), 1);
  effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.f);
}
} // namespace
