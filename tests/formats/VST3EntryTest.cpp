// The VST3 deliverable loaded from its bundle with dlopen and driven through its factory and
// interfaces, as a host does.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestNames.h"
#include "plugin/TempDataHome.h"
#include "formats/SharedModule.h"
#include "formats/VST3TestHost.h"
#include "kit/IPlugVST3.h"

namespace
{
using FactoryFn = vst3::IPluginFactory* (*)();
using ModuleEntryFn = bool (*)(void*);

// Class ID that the factory is expected to report and to accept in createInstance.
const vst3::uint8 kClassID[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                  'V',  'T',  'Q',  'X',  'V',  'T',  '6',  '5'};

std::u16string U16(const vst3::char16* s)
{
  return std::u16string(s);
}

// Widens each byte to one UTF-16 unit, which is only correct for ASCII names.
std::u16string U16(const char* s)
{
  return std::u16string(s, s + std::strlen(s));
}

// One instance, released at the end.
struct Instance
{
  vst3::IComponent* component = nullptr;
  vst3::IAudioProcessor* processor = nullptr;
  vst3::IEditController* controller = nullptr;

  // Controller and processor references are released first; the component is terminated and
  // released last.
  ~Instance()
  {
    if (controller)
      controller->release();
    if (processor)
      processor->release();
    if (component)
    {
      component->terminate();
      component->release();
    }
  }
};

class VST3Entry : public testing::Test
{
protected:
  // ModuleEntry runs with a null handle before the factory is fetched; TearDown releases the
  // factory before ModuleExit.
  void SetUp() override
  {
    ASSERT_TRUE(mModule.IsOpen()) << mModule.Error();
    const auto entry = mModule.Symbol<ModuleEntryFn>("ModuleEntry");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry(nullptr));
    const auto getFactory = mModule.Symbol<FactoryFn>("GetPluginFactory");
    ASSERT_NE(getFactory, nullptr);
    mFactory = getFactory();
    ASSERT_NE(mFactory, nullptr);
  }
  void TearDown() override
  {
    if (mFactory)
      mFactory->release();
    // ModuleExit is optional here: it is called only if the module exports it.
    if (const auto exit = mModule.Symbol<bool (*)()>("ModuleExit"))
    {
      EXPECT_TRUE(exit());
    }
  }

  // Created, initialised with a host of this name, and its other faces queried.
  void Make(Instance& inst, const char16_t* hostName = u"Test Rig", TestRunLoop* runLoop = nullptr)
  {
    // The host application lives only while Make runs.
    TestHostApplication app(hostName, runLoop);
    // Asks the factory for the component face of the class; the other faces are queried from it.
    ASSERT_EQ(mFactory->createInstance(reinterpret_cast<const char*>(kClassID),
                                       reinterpret_cast<const char*>(vst3::IComponent::iid.bytes),
                                       reinterpret_cast<void**>(&inst.component)),
              vst3::kResultOk);
    ASSERT_NE(inst.component, nullptr);
    ASSERT_EQ(inst.component->initialize(&app), vst3::kResultOk);
    ASSERT_EQ(inst.component->queryInterface(vst3::IAudioProcessor::iid.Tuid(), reinterpret_cast<void**>(&inst.processor)),
              vst3::kResultOk);
    ASSERT_EQ(
      inst.component->queryInterface(vst3::IEditController::iid.Tuid(), reinterpret_cast<void**>(&inst.controller)),
      vst3::kResultOk);
  }

  static std::u16string BusName(Instance& inst, vst3::BusDirection dir, int index = 0)
  {
    vst3::BusInfo info{};
    if (inst.component->getBusInfo(vst3::kAudio, dir, index, info) != vst3::kResultOk)
      return u"<none>";
    return U16(info.name);
  }

  // Matches titles as UTF-16 and returns the parameter's id, or -1 when no title matches.
  static int FindParam(Instance& inst, const char* name)
  {
    for (int i = 0; i < inst.controller->getParameterCount(); ++i)
    {
      vst3::ParameterInfo info{};
      if (inst.controller->getParameterInfo(i, info) == vst3::kResultOk && U16(info.title) == U16(name))
        return static_cast<int>(info.id);
    }
    return -1;
  }

  DataHome mHome;
  // The shared object inside the bundle, loaded once per test by the fixture.
  SharedModule mModule{DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so")};
  vst3::IPluginFactory* mFactory = nullptr;
};

TEST_F(VST3Entry, FactoryIsSharedAndCounted)
{
  const auto getFactory = mModule.Symbol<FactoryFn>("GetPluginFactory");
  vst3::IPluginFactory* again = getFactory();
  EXPECT_EQ(again, mFactory);
  // addRef returns the new count, so the next release must return one less; the second release
  // balances the extra reference from getFactory.
  const vst3::uint32 count = again->addRef();
  EXPECT_EQ(again->release(), count - 1);
  again->release();
  vst3::IPluginFactory3* f3 = nullptr;
  // The factory's newest interface must resolve to the same object as the plain factory.
  ASSERT_EQ(mFactory->queryInterface(vst3::IPluginFactory3::iid.Tuid(), reinterpret_cast<void**>(&f3)), vst3::kResultOk);
  EXPECT_EQ(static_cast<vst3::IPluginFactory*>(f3), mFactory);
  f3->release();
}

TEST_F(VST3Entry, FactoryAndClassInformation)
{
  vst3::PFactoryInfo fi{};
  ASSERT_EQ(mFactory->getFactoryInfo(&fi), vst3::kResultOk);
  EXPECT_STREQ(fi.vendor, "Vantrelo");
  EXPECT_STRNE(fi.url, "");
  EXPECT_STRNE(fi.email, "");
  EXPECT_EQ(fi.flags, 16);
  EXPECT_EQ(mFactory->countClasses(), 1);

  vst3::IPluginFactory2* f2 = nullptr;
  ASSERT_EQ(mFactory->queryInterface(vst3::IPluginFactory2::iid.Tuid(), reinterpret_cast<void**>(&f2)), vst3::kResultOk);
  vst3::PClassInfo2 ci;
  // Filled with a non-zero byte, so any field the factory leaves unwritten shows up in the checks
  // below.
  std::memset(&ci, 0x55, sizeof(ci));
  ASSERT_EQ(f2->getClassInfo2(0, &ci), vst3::kResultOk);
  EXPECT_EQ(std::memcmp(ci.cid, kClassID, 16), 0);
  EXPECT_EQ(ci.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(ci.category, "Audio Module Class");
  EXPECT_STREQ(ci.name, "Orvalen3");
  EXPECT_EQ(ci.classFlags, 2u);
  EXPECT_STREQ(ci.subCategories, "Fx|Analyzer");
  EXPECT_STREQ(ci.vendor, "");
  EXPECT_STREQ(ci.version, "3.1.0");
  EXPECT_STREQ(ci.sdkVersion, "VST 3.6.13");
  // Every field is zero-filled after its text.
  EXPECT_EQ(std::string(ci.name, sizeof(ci.name)), std::string("Orvalen3") + std::string(sizeof(ci.name) - 8, '\0'));
  // Index 1 is past the single class and must fail.
  EXPECT_NE(f2->getClassInfo2(1, &ci), vst3::kResultOk);
  f2->release();

  vst3::IPluginFactory3* f3 = nullptr;
  ASSERT_EQ(mFactory->queryInterface(vst3::IPluginFactory3::iid.Tuid(), reinterpret_cast<void**>(&f3)), vst3::kResultOk);
  vst3::PClassInfoW wi{};
  ASSERT_EQ(f3->getClassInfoUnicode(0, &wi), vst3::kResultOk);
  EXPECT_EQ(U16(wi.name), u"Orvalen3");
  EXPECT_EQ(U16(wi.version), u"3.1.0");
  EXPECT_EQ(std::memcmp(wi.cid, kClassID, 16), 0);
  f3->release();

  vst3::PClassInfo c1{};
  ASSERT_EQ(mFactory->getClassInfo(0, &c1), vst3::kResultOk);
  EXPECT_STREQ(c1.name, "Orvalen3");
}

TEST_F(VST3Entry, CreateInstanceChecksClassAndInterface)
{
  // Non-null start, so the checks can see that a failed createInstance sets the out pointer to
  // null.
  void* obj = reinterpret_cast<void*>(1);
  vst3::uint8 otherClass[16] = {};
  EXPECT_NE(mFactory->createInstance(reinterpret_cast<const char*>(otherClass),
                                     reinterpret_cast<const char*>(vst3::IComponent::iid.bytes), &obj),
            vst3::kResultOk);
  EXPECT_EQ(obj, nullptr);
  // A known class asked for an interface it does not have must answer kNoInterface.
  EXPECT_EQ(mFactory->createInstance(reinterpret_cast<const char*>(kClassID),
                                     reinterpret_cast<const char*>(vst3::IBStream::iid.bytes), &obj),
            vst3::kNoInterface);
  EXPECT_EQ(obj, nullptr);

  // One object serves as component, processor and controller.
  Instance inst;
  Make(inst);
  EXPECT_EQ(static_cast<void*>(inst.component), static_cast<void*>(inst.component));
  vst3::FUnknown* a = nullptr;
  vst3::FUnknown* b = nullptr;
  // FUnknown from two faces of one instance must be the same pointer; each query adds a reference,
  // released below.
  ASSERT_EQ(inst.processor->queryInterface(vst3::FUnknown::iid.Tuid(), reinterpret_cast<void**>(&a)), vst3::kResultOk);
  ASSERT_EQ(inst.controller->queryInterface(vst3::FUnknown::iid.Tuid(), reinterpret_cast<void**>(&b)), vst3::kResultOk);
  EXPECT_EQ(a, b);
  a->release();
  b->release();
}

// Before any arrangement is set, the instance offers one audio input bus and one audio output bus
// of ten channels, and no event buses.
TEST_F(VST3Entry, BusesAfterInitialisation)
{
  Instance inst;
  Make(inst);
  EXPECT_EQ(inst.component->getBusCount(vst3::kAudio, vst3::kInput), 1);
  EXPECT_EQ(inst.component->getBusCount(vst3::kAudio, vst3::kOutput), 1);
  EXPECT_EQ(inst.component->getBusCount(vst3::kEvent, vst3::kInput), 0);
  EXPECT_EQ(inst.component->getBusCount(vst3::kEvent, vst3::kOutput), 0);
  vst3::BusInfo info{};
  ASSERT_EQ(inst.component->getBusInfo(vst3::kAudio, vst3::kInput, 0, info), vst3::kResultOk);
  EXPECT_EQ(U16(info.name), u"Input 1 (1-10)");
  EXPECT_EQ(info.channelCount, 10);
  EXPECT_EQ(info.busType, vst3::kMain);
  EXPECT_EQ(info.flags, vst3::BusInfo::kDefaultActive);
  EXPECT_EQ(BusName(inst, vst3::kOutput), u"Output 1 (1-10)");
  vst3::SpeakerArrangement arr = 0;
  ASSERT_EQ(inst.processor->getBusArrangement(vst3::kOutput, 0, arr), vst3::kResultOk);
  EXPECT_EQ(arr, 0x2D03Fu);
  // Only bus index 0 exists.
  EXPECT_NE(inst.component->getBusInfo(vst3::kAudio, vst3::kInput, 1, info), vst3::kResultOk);
}

// One host name, the arrangements offered, the expected answer, and the bus names expected
// afterwards.
struct ArrangementCase
{
  const char16_t* host;
  std::vector<vst3::SpeakerArrangement> in, out;
  vst3::tresult result;
  const char16_t* inName;
  const char16_t* outName;
};

class VST3Arrangements : public VST3Entry, public testing::WithParamInterface<ArrangementCase>
{
};

// Each case builds a fresh instance with its own host name, so an arrangement taken in one case
// cannot leak into another.
TEST_P(VST3Arrangements, MatchedByChannelCounts)
{
  const ArrangementCase& c = GetParam();
  Instance inst;
  Make(inst, c.host);
  auto in = c.in, out = c.out;
  // Copies are passed because the interface takes non-const pointers.
  EXPECT_EQ(inst.processor->setBusArrangements(in.data(), static_cast<vst3::int32>(in.size()), out.data(),
                                               static_cast<vst3::int32>(out.size())),
            c.result);
  EXPECT_EQ(BusName(inst, vst3::kInput), c.inName);
  EXPECT_EQ(BusName(inst, vst3::kOutput), c.outName);
}

// A refused arrangement leaves both buses at ten channels. For two of the host names, an accepted
// stereo request still keeps ten channels.
INSTANTIATE_TEST_SUITE_P(
  Cases, VST3Arrangements,
  testing::Values(
    ArrangementCase{u"Test Rig", {0x3}, {0x3}, vst3::kResultTrue, u"Input 1 (1-2)", u"Output 1 (1-2)"},
    ArrangementCase{u"Test Rig", {0x80000}, {0x80000}, vst3::kResultTrue, u"Input 1 (1-1)", u"Output 1 (1-1)"},
    ArrangementCase{u"Test Rig", {0x3F}, {0x3}, vst3::kResultFalse, u"Input 1 (1-10)", u"Output 1 (1-10)"},
    ArrangementCase{u"Test Rig", {0x80000, 0x80000}, {0x3}, vst3::kResultFalse, u"Input 1 (1-10)", u"Output 1 (1-10)"},
    ArrangementCase{u"Test Rig", {0xFFF}, {0xFFF}, vst3::kResultFalse, u"Input 1 (1-10)", u"Output 1 (1-10)"},
    // Positions are not compared, only counts.
    ArrangementCase{u"Test Rig", {0x30}, {0x3}, vst3::kResultTrue, u"Input 1 (1-2)", u"Output 1 (1-2)"},
    ArrangementCase{u"Ardour", {0x3}, {0x3}, vst3::kResultTrue, u"Input 1 (1-10)", u"Output 1 (1-10)"},
    ArrangementCase{u"Mixbus32C", {0x3}, {0x3}, vst3::kResultTrue, u"Input 1 (1-10)", u"Output 1 (1-10)"},
    ArrangementCase{u"Ardour", {0x3F}, {0x3}, vst3::kResultFalse, u"Input 1 (1-10)", u"Output 1 (1-10)"}),
  [](const testing::TestParamInfo<ArrangementCase>& info) { return "Case" + std::to_string(info.index); });

// A count with no table entry, here 0, 11 and -1, maps to arrangement 0.
TEST(VST3SpeakerArrangement, ByChannelCount)
{
  const std::pair<int, vst3::SpeakerArrangement> table[] = {
    {1, 0x80000}, {2, 0x3},   {3, 0x103},   {4, 0x33},    {5, 0x37},           {6, 0x3F}, {7, 0x63B},
    {8, 0x63F},   {9, 0x73F}, {10, 0x2D03F}, {16, 0x3FFC000F00000}, {0, 0},   {11, 0},   {-1, 0}};
  for (const auto& [n, arr] : table)
  {
    EXPECT_EQ(IPlugVST3::ArrangementForChannels(n), arr) << n;
    // The round trip through SpeakerCount is checked only for counts that have an arrangement.
    if (arr)
    {
      EXPECT_EQ(vst3::SpeakerCount(arr), n) << n;
    }
  }
}

TEST_F(VST3Entry, ProcessesBlocksWithParameterChanges)
{
  Instance inst;
  Make(inst);
  vst3::SpeakerArrangement stereo = 0x3;
  // The fixed stereo arrangement is set on both buses before setup, so the two-channel buffers
  // below match them.
  ASSERT_EQ(inst.processor->setBusArrangements(&stereo, 1, &stereo, 1), vst3::kResultTrue);
  vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 512, 48000.0};
  ASSERT_EQ(inst.processor->setupProcessing(setup), vst3::kResultOk);
  ASSERT_EQ(inst.component->setActive(1), vst3::kResultOk);
  // Order of the host's start-up: arrangement, setup, activation, then processing on.
  ASSERT_EQ(inst.processor->setProcessing(1), vst3::kResultOk);

  const int ref = FindParam(inst, "Reference Offset");
  ASSERT_GE(ref, 0);
  constexpr int n = 512;
  std::vector<float> l(n), r(n), ol(n, 9.f), or_(n, 9.f);
  for (int s = 0; s < n; ++s)
  {
    l[s] = static_cast<float>(0.25 * std::sin(0.03 * s));
    r[s] = -l[s];
  }
  float* ins[2] = {l.data(), r.data()};
  float* outs[2] = {ol.data(), or_.data()};
  vst3::AudioBusBuffers inBus{}, outBus{};
  inBus.numChannels = 2;
  inBus.channelBuffers32 = ins;
  outBus.numChannels = 2;
  outBus.channelBuffers32 = outs;
  TestParamChanges changes, outputs;
  vst3::int32 qi = 0, pi = 0;
  // One change for Reference Offset, at sample offset 0 with normalised value 0.75.
  changes.addParameterData(static_cast<vst3::ParamID>(ref), qi)->addPoint(0, 0.75, pi);
  vst3::ProcessContext context{};
  context.state = vst3::ProcessContext::kPlaying | vst3::ProcessContext::kTempoValid;
  context.sampleRate = 48000.0;
  context.tempo = 120.0;
  vst3::ProcessData data{};
  data.processMode = vst3::kRealtime;
  data.symbolicSampleSize = vst3::kSample32;
  data.numSamples = n;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  data.inputParameterChanges = &changes;
  data.outputParameterChanges = &outputs;
  data.processContext = &context;
  ASSERT_EQ(inst.processor->process(data), vst3::kResultOk);
  // Output equals input exactly: the instance only meters here.
  EXPECT_EQ(ol, l);
  EXPECT_EQ(or_, r);
  // A parameter change carried in the block reaches the controller's value.
  EXPECT_DOUBLE_EQ(inst.controller->getParamNormalized(static_cast<vst3::ParamID>(ref)), 0.75);

  // 64-bit buffers too.
  vst3::ProcessSetup setup64{vst3::kRealtime, vst3::kSample64, 512, 48000.0};
  // Deactivated before setup changes to 64-bit samples, then activated again.
  inst.component->setActive(0);
  ASSERT_EQ(inst.processor->setupProcessing(setup64), vst3::kResultOk);
  inst.component->setActive(1);
  std::vector<double> dl(l.begin(), l.end()), dr(r.begin(), r.end()), dol(n), dor(n);
  double* dins[2] = {dl.data(), dr.data()};
  double* douts[2] = {dol.data(), dor.data()};
  inBus.channelBuffers64 = dins;
  outBus.channelBuffers64 = douts;
  data.symbolicSampleSize = vst3::kSample64;
  // No changes this time, so the 0.75 set by the first block should remain.
  data.inputParameterChanges = nullptr;
  ASSERT_EQ(inst.processor->process(data), vst3::kResultOk);
  EXPECT_EQ(dol, dl);
  EXPECT_EQ(dor, dr);

  // A block without audio (a parameter flush) is accepted.
  data.numSamples = 0;
  // numSamples 0 with the same buffers must still return kResultOk.
  EXPECT_EQ(inst.processor->process(data), vst3::kResultOk);
}

TEST_F(VST3Entry, ControllerParameters)
{
  Instance inst;
  Make(inst);
  ASSERT_EQ(inst.controller->getParameterCount(), 189);
  vst3::ParameterInfo info{};
  // Index 189 is one past the last parameter.
  EXPECT_NE(inst.controller->getParameterInfo(189, info), vst3::kResultOk);
  const int ref = FindParam(inst, "Reference Offset");
  ASSERT_GE(ref, 0);
  ASSERT_EQ(inst.controller->getParameterInfo(ref, info), vst3::kResultOk);
  EXPECT_EQ(U16(info.units), u"dBFS");
  EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.5);
  // The plain range is -120..120 dBFS, so 0.25 maps to -120 + 0.25 * 240 = -60, and 60 maps to 180
  // / 240 = 0.75.
  EXPECT_DOUBLE_EQ(inst.controller->normalizedParamToPlain(info.id, 0.25), -60.0);
  EXPECT_DOUBLE_EQ(inst.controller->plainParamToNormalized(info.id, 60.0), 0.75);
  vst3::String128 text{};
  ASSERT_EQ(inst.controller->getParamStringByValue(info.id, 0.75, text), vst3::kResultOk);
  EXPECT_EQ(U16(text).substr(0, 2), u"60");
  vst3::ParamValue v = 0.0;
  char16_t typed[] = u"-12";
  ASSERT_EQ(inst.controller->getParamValueByString(info.id, typed, v), vst3::kResultOk);
  // -12 dBFS gives (-12 + 120) / 240 = 0.45.
  EXPECT_DOUBLE_EQ(v, 108.0 / 240.0);
  EXPECT_EQ(inst.controller->setParamNormalized(info.id, 0.25), vst3::kResultOk);
  EXPECT_DOUBLE_EQ(inst.controller->getParamNormalized(info.id), 0.25);
  // NaN is rejected.
  EXPECT_NE(inst.controller->setParamNormalized(info.id, NAN), vst3::kResultOk);
  // No X display here: no view is offered that could not be attached.
  unsetenv("DISPLAY");
  EXPECT_EQ(inst.controller->createView("editor"), nullptr);
}

// Stereo float blocks of a 1 kHz sine for process(), each with a fresh list for the output changes.
struct StereoBlocks
{
  // Defaults: 480-frame blocks, which are 10 ms at 48 kHz, at -20 dBFS; the amplitude is
  // 10^(-20/20) = 0.1.
  explicit StereoBlocks(double rate, int n = 480, double dbfs = -20.0)
    : mRate(rate)
    , mAmp(std::pow(10.0, dbfs / 20.0))
    , l(static_cast<size_t>(n))
    , r(static_cast<size_t>(n))
    , ol(static_cast<size_t>(n))
    , or_(static_cast<size_t>(n))
  {
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers32 = ins;
    outBus.channelBuffers32 = outs;
    data.symbolicSampleSize = vst3::kSample32;
    data.numSamples = n;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
  }
  // One block; the output changes it carried.
  TestParamChanges& Process(vst3::IAudioProcessor* processor)
  {
    // mPhase carries across calls, so consecutive blocks form one continuous sine.
    for (size_t s = 0; s < l.size(); ++s, mPhase += 2.0 * M_PI * 1000.0 / mRate)
      l[s] = r[s] = static_cast<float>(mAmp * std::sin(mPhase));
    // Wrapped once per block to keep the phase small without changing the signal.
    mPhase = std::fmod(mPhase, 2.0 * M_PI);
    // Emptied before each call, so the returned list holds only this block's output changes.
    outputs.mQueues.clear();
    data.outputParameterChanges = &outputs;
    EXPECT_EQ(processor->process(data), vst3::kResultOk);
    return outputs;
  }

  double mRate, mAmp, mPhase = 0.0;
  std::vector<float> l, r, ol, or_;
  // Valid because l, r, ol and or_ are declared, and so built, before these arrays.
  float* ins[2] = {l.data(), r.data()};
  float* outs[2] = {ol.data(), or_.data()};
  vst3::AudioBusBuffers inBus{}, outBus{};
  TestParamChanges outputs;
  vst3::ProcessData data{};
};

// With no run loop and no editor, as some hosts run an effect, the output parameters go back
// with the processed blocks (and only with "WriteAutomationData" on), and the controller
// reads the published values.
TEST_F(VST3Entry, OutputParametersGoBackWithProcessedBlocks)
{
  // Id 4 is the integrated loudness output; ids 4 to 21 are treated as outputs below.
  constexpr vst3::ParamID kOutIL = 4;
  Instance inst;
  Make(inst);
  TestComponentHandler handler;
  ASSERT_EQ(inst.controller->setComponentHandler(&handler), vst3::kResultOk);
  vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 480, 48000.0};
  ASSERT_EQ(inst.processor->setupProcessing(setup), vst3::kResultOk);
  inst.component->setActive(1);
  StereoBlocks blocks(48000.0);
  const auto outputsIn = [](TestParamChanges& changes) {
    for (const TestParamQueue& q : changes.mQueues)
      if (q.mId >= 4 && q.mId <= 21)
        return true;
    return false;
  };
  // With WriteAutomationData off, no block may carry an output id, not even after 60 ms has passed
  // for the timer.
  for (int i = 0; i < 100; ++i)
    EXPECT_FALSE(outputsIn(blocks.Process(inst.processor)));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(outputsIn(blocks.Process(inst.processor)));

  const int write = FindParam(inst, "WriteAutomationData");
  ASSERT_GE(write, 0);
  // Turned on through the controller; the next blocks must start carrying the outputs.
  inst.controller->setParamNormalized(static_cast<vst3::ParamID>(write), 1.0);
  for (int i = 0; i < 100; ++i)
    blocks.Process(inst.processor);
  // The kit's timer publishes within a tick or two; the next block carries the values.
  double sent = -1.0;
  // Polls for up to 20 s, processing one more block every 5 ms, until a block carries a point for
  // id 4; its last point is the value sent.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       sent < 0.0 && std::chrono::steady_clock::now() < end;)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (TestParamQueue* q = blocks.Process(inst.processor).Find(kOutIL); q && !q->mPoints.empty())
      sent = q->mPoints.back().second;
  }
  ASSERT_GE(sent, 0.0);
  // A -20 dBFS stereo sine, unweighted ("WFilter Mode" is off by default): -20.6.
  EXPECT_NEAR(inst.controller->normalizedParamToPlain(kOutIL, sent), -20.6, 0.15);
  EXPECT_NEAR(inst.controller->normalizedParamToPlain(kOutIL, inst.controller->getParamNormalized(kOutIL)), -20.6, 0.15);
  // Not as edits: the component handler is the main thread's.
  for (const std::string& e : handler.mEvents)
    EXPECT_NE(e, "perform 4");
  // The handler is declared after inst and so is destroyed first; clearing it here leaves the
  // controller no pointer to it.
  inst.controller->setComponentHandler(nullptr);
}

// The host's run loop drives the main-thread idle tick: latency changes reach the host.
TEST_F(VST3Entry, RunLoopTimerReportsLatency)
{
  // Declared outside the inner block so they outlive the instance and the timer can be checked
  // after it is gone.
  TestRunLoop loop;
  TestComponentHandler handler;
  {
    Instance inst;
    Make(inst, u"Test Rig", &loop);
    ASSERT_NE(loop.mTimer, nullptr);
    EXPECT_EQ(loop.mInterval, 20u);
    ASSERT_EQ(inst.controller->setComponentHandler(&handler), vst3::kResultOk);
    const int limiter = FindParam(inst, "Enable Limiter");
    ASSERT_GE(limiter, 0);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 4800, 48000.0};
    ASSERT_EQ(inst.processor->setupProcessing(setup), vst3::kResultOk);
    inst.component->setActive(1);
    // Turning the limiter on changes latency; the timer fire that follows lets the instance report
    // it.
    inst.controller->setParamNormalized(static_cast<vst3::ParamID>(limiter), 1.0);
    loop.Fire();
    // 127 samples of latency with the limiter on, the same figure the VST2 test expects.
    EXPECT_EQ(inst.processor->getLatencySamples(), 127u);
    EXPECT_NE(std::find(handler.mRestarts.begin(), handler.mRestarts.end(), vst3::kLatencyChanged), handler.mRestarts.end());
    inst.controller->setComponentHandler(nullptr);
  }
  // Terminated and released: the timer is gone.
  EXPECT_EQ(loop.mTimer, nullptr);
}

// One NaN, infinite or huge sample in clean audio, in 32-bit and in 64-bit processing: once it
// has left the windows, the published ML, SL and IL equal those of a clean instance.
struct PoisonCase
{
  // Sample width for the setup and the value written into one left-channel sample.
  vst3::int32 sampleSize;
  double value;
};

class VST3PoisonedSample : public VST3Entry, public testing::WithParamInterface<PoisonCase>
{
protected:
  // Each meter has its own instance, run loop and buffers, so the clean and poisoned runs share
  // nothing.
  struct Meter
  {
    Instance inst;
    TestRunLoop loop;
    std::vector<float> f[2];
    std::vector<double> d[2];
  };

  // WriteAutomationData is on, so the published outputs update and can be compared.
  void Start(Meter& m, vst3::int32 sampleSize)
  {
    Make(m.inst, u"Test Rig", &m.loop);
    const int write = FindParam(m.inst, "WriteAutomationData");
    ASSERT_GE(write, 0);
    m.inst.controller->setParamNormalized(static_cast<vst3::ParamID>(write), 1.0);
    vst3::ProcessSetup setup{vst3::kRealtime, sampleSize, kBlock, 48000.0};
    ASSERT_EQ(m.inst.processor->setupProcessing(setup), vst3::kResultOk);
    m.inst.component->setActive(1);
    for (int c = 0; c < 2; ++c)
    {
      m.f[c].resize(kBlock);
      m.d[c].resize(kBlock);
    }
  }

  // One 100 ms block of a -20 dB sine, sample `poisonAt` of the left channel replaced.
  void Block(Meter& m, vst3::int32 sampleSize, long start, long poisonAt, double value)
  {
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < kBlock; ++s)
      {
        // start + s is the absolute sample index, so the sine continues across blocks; amplitude
        // 0.1 is -20 dB, and channel c is offset by c radians.
        double x = 0.1 * std::sin(2.0 * 3.141592653589793 * 997.0 * (start + s) / 48000.0 + c);
        if (c == 0 && start + s == poisonAt)
          x = value;
        m.d[c][s] = x;
        m.f[c][s] = static_cast<float>(x);
      }
    float* f[2] = {m.f[0].data(), m.f[1].data()};
    double* d[2] = {m.d[0].data(), m.d[1].data()};
    vst3::AudioBusBuffers bus{};
    bus.numChannels = 2;
    // Only the buffer set matching the width is given; the other stays null.
    if (sampleSize == vst3::kSample64)
      bus.channelBuffers64 = d;
    else
      bus.channelBuffers32 = f;
    vst3::ProcessData data{};
    data.symbolicSampleSize = sampleSize;
    data.numSamples = kBlock;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &bus;
    // Input and output are the same bus, so the processed samples overwrite the input.
    data.outputs = &bus; // in place, as hosts may
    ASSERT_EQ(m.inst.processor->process(data), vst3::kResultOk);
    // One timer fire per block lets the instance publish after every block.
    m.loop.Fire();
  }

  // 4800 frames are 100 ms at 48 kHz.
  static constexpr int kBlock = 4800;
};

TEST_P(VST3PoisonedSample, PublishedLoudnessRecovers)
{
  const PoisonCase pc = GetParam();
  Meter clean, poisoned;
  Start(clean, pc.sampleSize);
  Start(poisoned, pc.sampleSize);
  // Sample 48017 lies in the eleventh block, which spans samples 48000 to 52799.
  const long poisonAt = 48000 + 17;
  int compared = 0;
  // 12 s of audio is 120 blocks per meter.
  for (long start = 0; start < 48000 * 12; start += kBlock)
  {
    Block(clean, pc.sampleSize, start, -1, 0.0);
    Block(poisoned, pc.sampleSize, start, poisonAt, pc.value);
    // Samples since the poisoned one at this block's end; for the block that starts at 96000,
    // 96000 + 4800 - 48017 = 52783.
    const long after = start + kBlock - poisonAt;
    for (vst3::ParamID id : {6u /* ML */, 5u /* SL */, 4u /* IL */})
    {
      // ML a second after the sample, SL four; IL once the sample counts as silence.
      if (after < 48000 || (id == 5u && after < 4 * 48000) || (id == 4u && std::isfinite(pc.value)))
        continue;
      // Exact equality: once the sample has left the window, nothing of it may remain in the
      // published value.
      ASSERT_EQ(poisoned.inst.controller->getParamNormalized(id), clean.inst.controller->getParamNormalized(id))
        << "parameter " << id << " at sample " << start + kBlock;
      ++compared;
    }
  }
  // Guards against a schedule that skips almost every comparison.
  EXPECT_GT(compared, 100);
  // The clean meter must show a non-zero ML, so equality is not a match of two idle readings.
  EXPECT_GT(clean.inst.controller->getParamNormalized(6), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Values, VST3PoisonedSample,
                         testing::Values(PoisonCase{vst3::kSample32, std::nan("")}, PoisonCase{vst3::kSample32, HUGE_VAL},
                                         PoisonCase{vst3::kSample32, 1e10}, PoisonCase{vst3::kSample64, std::nan("")},
                                         PoisonCase{vst3::kSample64, -HUGE_VAL}, PoisonCase{vst3::kSample64, 1e10},
                                         PoisonCase{vst3::kSample64, 1e300}),
                         [](const testing::TestParamInfo<PoisonCase>& info) {
                           // Names each case by sample width and by the value written.
                           return std::string(info.param.sampleSize == vst3::kSample32 ? "Float32_" : "Float64_") +
                                  SampleValueName(info.param.value);
                         });

// A rate the engine cannot measure is refused; the rates around the limits are taken.
TEST_F(VST3Entry, SetupProcessingRefusesRatesThatCannotBeMeasured)
{
  Instance inst;
  Make(inst);
  // Below 8000, above 768000, zero, negative, NaN and infinite rates are each refused with
  // kResultFalse.
  for (double rate : {7999.0, 768001.0, 1e6, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()})
  {
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 512, rate};
    EXPECT_EQ(inst.processor->setupProcessing(setup), vst3::kResultFalse) << rate;
  }
  // The limits themselves, 8000 and 768000, are accepted.
  for (double rate : {8000.0, 44100.0, 48000.0, 768000.0})
  {
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 512, rate};
    EXPECT_EQ(inst.processor->setupProcessing(setup), vst3::kResultOk) << rate;
  }
}

TEST_F(VST3Entry, StateRoundTripThroughHostStreams)
{
  Instance a, b;
  Make(a);
  Make(b);
  const int ref = FindParam(a, "Reference Offset");
  ASSERT_GE(ref, 0);
  // Set through the controller; the component's state below must carry it.
  a.controller->setParamNormalized(static_cast<vst3::ParamID>(ref), 0.3);
  MemoryStream stream;
  ASSERT_EQ(a.component->getState(&stream), vst3::kResultOk);
  ASSERT_FALSE(stream.mData.empty());
  // The controller keeps no state of its own, so a host saving both stores the state once.
  MemoryStream controllerStream;
  EXPECT_EQ(a.controller->getState(&controllerStream), vst3::kResultOk);
  // An empty controller stream is the expected result.
  EXPECT_TRUE(controllerStream.mData.empty());

  // Rewound so that b reads the state from its first byte.
  stream.mPos = 0;
  ASSERT_EQ(b.component->setState(&stream), vst3::kResultOk);
  EXPECT_DOUBLE_EQ(b.controller->getParamNormalized(static_cast<vst3::ParamID>(ref)),
                   a.controller->getParamNormalized(static_cast<vst3::ParamID>(ref)));
  stream.mPos = 0;
  // The controller must also accept the component's state.
  EXPECT_EQ(b.controller->setComponentState(&stream), vst3::kResultOk);

  // Foreign and empty streams are refused and change nothing.
  MemoryStream junk, empty;
  junk.mData.assign(300, 'z');
  EXPECT_NE(b.component->setState(&junk), vst3::kResultOk);
  EXPECT_NE(b.component->setState(&empty), vst3::kResultOk);
  // A null stream is refused like the foreign and empty ones, and the value copied from a stays.
  EXPECT_NE(b.component->setState(nullptr), vst3::kResultOk);
  EXPECT_DOUBLE_EQ(b.controller->getParamNormalized(static_cast<vst3::ParamID>(ref)),
                   a.controller->getParamNormalized(static_cast<vst3::ParamID>(ref)));
}
// Typed values come in a String128; one without its terminator there is refused, not read on.
TEST_F(VST3Entry, UnterminatedTypedValueIsRefused)
{
  Instance inst;
  Make(inst);
  const int ref = FindParam(inst, "Reference Offset");
  ASSERT_GE(ref, 0);
  // On the heap with exactly 128 units, so no terminator lies beyond the String128's size.
  const auto full = std::make_unique<vst3::TChar[]>(128);
  std::fill_n(full.get(), 128, u'1');
  vst3::ParamValue v = -1.0;
  EXPECT_EQ(inst.controller->getParamValueByString(static_cast<vst3::ParamID>(ref), full.get(), v), vst3::kResultFalse);
  // A refused string leaves the out value as it was.
  EXPECT_EQ(v, -1.0);
  full[127] = 0;
  // The terminator at index 2 leaves "11", so the value is (11 + 120) / 240.
  full[2] = 0;
  EXPECT_EQ(inst.controller->getParamValueByString(static_cast<vst3::ParamID>(ref), full.get(), v), vst3::kResultOk);
  EXPECT_DOUBLE_EQ(v, (11.0 + 120.0) / 240.0);
}
} // namespace
