// The VST2 deliverable loaded with dlopen and driven through its effect record, as a host does.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "plugin/TempDataHome.h"
#include "formats/SharedModule.h"
#include "formats/VST2TestHost.h"
#include "presets/StateForm.h"

namespace
{
using EntryFn = vst2::AEffect* (*)(vst2::HostCallback);

class VST2Entry : public testing::Test
{
protected:
  void SetUp() override
  {
    VST2TestHost::Get().Reset();
    ASSERT_TRUE(mModule.IsOpen()) << mModule.Error();
    mMain = mModule.Symbol<EntryFn>("VSTPluginMain");
    ASSERT_NE(mMain, nullptr);
  }
  void TearDown() override
  {
    for (vst2::AEffect* e : mEffects)
      Dispatch(e, vst2::effClose);
  }

  vst2::AEffect* Create(EntryFn entry = nullptr)
  {
    vst2::AEffect* e = (entry ? entry : mMain)(&VST2TestHost::Callback);
    if (e)
    {
      mEffects.push_back(e);
      Dispatch(e, vst2::effOpen);
    }
    return e;
  }
  // Opened, at 48 kHz with blocks of 512, and resumed.
  vst2::AEffect* CreateRunning()
  {
    vst2::AEffect* e = Create();
    Dispatch(e, vst2::effSetSampleRate, 0, 0, nullptr, 48000.f);
    Dispatch(e, vst2::effSetBlockSize, 0, 512);
    Dispatch(e, vst2::effMainsChanged, 0, 1);
    return e;
  }
  static intptr_t Dispatch(vst2::AEffect* e, int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                           float opt = 0.f)
  {
    return e->dispatcher(e, op, index, value, ptr, opt);
  }
  static std::string Text(vst2::AEffect* e, int32_t op, int32_t index = 0)
  {
    char buf[256];
    std::memset(buf, 'x', sizeof(buf));
    Dispatch(e, op, index, 0, buf);
    return std::string(buf, strnlen(buf, sizeof(buf)));
  }
  // Stereo at this rate, resumed. No idle call ever reaches it: the tests below send none.
  vst2::AEffect* CreateStereo(float rate)
  {
    vst2::AEffect* e = Create();
    struct Head
    {
      int32_t type, numChannels;
    } stereo{1, 2};
    Dispatch(e, vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&stereo), &stereo);
    Dispatch(e, vst2::effSetSampleRate, 0, 0, nullptr, rate);
    Dispatch(e, vst2::effSetBlockSize, 0, 512);
    Dispatch(e, vst2::effMainsChanged, 0, 1);
    return e;
  }
  // A stereo 1 kHz sine (at the given peak dBFS) for this many frames, in blocks of 512.
  static void Feed(vst2::AEffect* e, double rate, long long frames, double dbfs)
  {
    constexpr int n = 512;
    const double amp = std::pow(10.0, dbfs / 20.0);
    std::vector<float> l(n), r(n), ol(n), or_(n);
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {ol.data(), or_.data()};
    double phase = 0.0;
    const double step = 2.0 * M_PI * 1000.0 / rate;
    for (long long done = 0; done < frames; done += n)
    {
      const int len = static_cast<int>(std::min<long long>(n, frames - done));
      for (int s = 0; s < len; ++s, phase += step)
        l[s] = r[s] = static_cast<float>(amp * std::sin(phase));
      phase = std::fmod(phase, 2.0 * M_PI);
      e->processReplacing(e, ins, outs, len);
    }
  }
  // The live log's records, as the host's project would store them.
  static size_t LiveRecords(vst2::AEffect* e)
  {
    void* data = nullptr;
    const intptr_t size = Dispatch(e, vst2::effGetChunk, 0, 0, &data);
    if (size <= 0 || !data)
      return 0;
    const auto view = orvalen3::ParseStateForm({static_cast<const uint8_t*>(data), static_cast<size_t>(size)}, 0);
    return view.liveRecords.size() / orvalen3::kStateLogRecordBytes;
  }
  // Waits (up to a few seconds) for the kit's own timer to tell the host of parameter idx.
  static bool AutomatedWithin(int idx, std::chrono::milliseconds limit)
  {
    const auto end = std::chrono::steady_clock::now() + limit;
    do
    {
      for (const VST2HostCall& c : VST2TestHost::Get().Calls(vst2::audioMasterAutomate))
        if (c.index == idx)
          return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  static int FindParam(vst2::AEffect* e, const std::string& name)
  {
    for (int i = 0; i < e->numParams; ++i)
      if (Text(e, vst2::effGetParamName, i) == name)
        return i;
    return -1;
  }

  DataHome mHome;
  SharedModule mModule{DeliverablePath("Orvalen3-vst2.so")};
  EntryFn mMain = nullptr;
  std::vector<vst2::AEffect*> mEffects;
};

TEST_F(VST2Entry, RecordAsTheHostFindsIt)
{
  vst2::AEffect* e = Create();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->magic, vst2::FourCC('V', 's', 't', 'P'));
  EXPECT_EQ(e->numParams, 189);
  EXPECT_EQ(e->numPrograms, 1);
  EXPECT_EQ(e->numInputs, 10);
  EXPECT_EQ(e->numOutputs, 10);
  EXPECT_EQ(e->uniqueID, vst2::FourCC('V', 'T', '6', '5'));
  EXPECT_EQ(e->version, 3100);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_EQ(e->flags, vst2::effFlagsHasEditor | vst2::effFlagsCanReplacing | vst2::effFlagsCanDoubleReplacing |
                        vst2::effFlagsProgramChunks | vst2::effFlagsCanMono);
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_NE(e->processDoubleReplacing, nullptr);
}

TEST_F(VST2Entry, MainAndVSTPluginMainCreateSeparateInstances)
{
  const auto mainEntry = mModule.Symbol<EntryFn>("main");
  ASSERT_NE(mainEntry, nullptr);
  vst2::AEffect* a = Create(mainEntry);
  vst2::AEffect* b = Create(mMain);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(a->object, b->object);
  EXPECT_EQ(a->uniqueID, b->uniqueID);
  // A change in one leaves the other alone.
  const int ref = FindParam(a, "Reference Offset");
  ASSERT_GE(ref, 0);
  a->setParameter(a, ref, 1.f);
  b->setParameter(b, ref, 0.f);
  EXPECT_EQ(a->getParameter(a, ref), 1.f);
  EXPECT_EQ(b->getParameter(b, ref), 0.f);
}

TEST_F(VST2Entry, NamesVersionsAndCanDo)
{
  vst2::AEffect* e = Create();
  EXPECT_EQ(Text(e, vst2::effGetEffectName), "Orvalen3");
  EXPECT_EQ(Text(e, vst2::effGetVendorString), "Vantrelo");
  EXPECT_EQ(Text(e, vst2::effGetProductString), "Orvalen3");
  EXPECT_EQ(Dispatch(e, vst2::effGetVendorVersion), 3100);
  EXPECT_EQ(Dispatch(e, vst2::effGetVstVersion), 2400);
  EXPECT_EQ(Dispatch(e, vst2::effGetPlugCategory), vst2::kPlugCategEffect);
  EXPECT_EQ(Dispatch(e, vst2::effGetProgram), 0);
  char indexed[vst2::kVstMaxProgNameLen];
  EXPECT_EQ(Dispatch(e, vst2::effGetProgramNameIndexed, 0, 0, indexed), 1);
  EXPECT_EQ(indexed, Text(e, vst2::effGetProgramName));
  EXPECT_EQ(Dispatch(e, vst2::effGetProgramNameIndexed, 1, 0, indexed), 0);
  char doTime[] = "receiveVstTimeInfo", doMidi[] = "receiveVstMidiEvent", doOther[] = "somethingElse";
  EXPECT_EQ(Dispatch(e, vst2::effCanDo, 0, 0, doTime), 1);
  EXPECT_EQ(Dispatch(e, vst2::effCanDo, 0, 0, doMidi), -1);
  EXPECT_EQ(Dispatch(e, vst2::effCanDo, 0, 0, doOther), 0);
  EXPECT_EQ(Dispatch(e, vst2::effCanDo, 0, 0, nullptr), 0);
  // The host was asked for its name when the effect was opened.
  EXPECT_FALSE(VST2TestHost::Get().Calls(vst2::audioMasterGetProductString).empty());
}

TEST_F(VST2Entry, ParametersThroughTheRecord)
{
  vst2::AEffect* e = Create();
  for (int i = 0; i < e->numParams; ++i)
  {
    const std::string name = Text(e, vst2::effGetParamName, i);
    EXPECT_FALSE(name.empty()) << i;
    EXPECT_LT(name.size(), vst2::kVstExtMaxParamStrLen) << i;
  }
  const int ref = FindParam(e, "Reference Offset");
  ASSERT_GE(ref, 0);
  EXPECT_EQ(Text(e, vst2::effGetParamLabel, ref), "dBFS");
  e->setParameter(e, ref, 0.75f);  // -120..120: 60
  EXPECT_NEAR(e->getParameter(e, ref), 0.75f, 1e-6);
  EXPECT_EQ(Text(e, vst2::effGetParamDisplay, ref).rfind("60", 0), 0u) << Text(e, vst2::effGetParamDisplay, ref);
  char typed[] = "-12";
  EXPECT_EQ(Dispatch(e, vst2::effString2Parameter, ref, 0, typed), 1);
  EXPECT_NEAR(e->getParameter(e, ref), 108.0 / 240.0, 1e-6);
  // Out-of-range indices and values are ignored without harm.
  e->setParameter(e, -1, 0.5f);
  e->setParameter(e, e->numParams, 0.5f);
  e->setParameter(e, ref, NAN);
  EXPECT_NEAR(e->getParameter(e, ref), 108.0 / 240.0, 1e-6);
  EXPECT_EQ(e->getParameter(e, e->numParams), 0.f);
  EXPECT_EQ(Text(e, vst2::effGetParamName, e->numParams), "");
}

// Without a default preset file the one program is the factory preset "Init".
TEST_F(VST2Entry, DefaultProgramIsInit)
{
  vst2::AEffect* e = Create();
  EXPECT_EQ(Text(e, vst2::effGetProgramName), "Init");
}

// A block passes through unchanged while only metering (pre-gain 0 dB, no limiter), in both precisions.
TEST_F(VST2Entry, ProcessesBlocks)
{
  vst2::AEffect* e = CreateRunning();
  constexpr int n = 512;
  std::vector<std::vector<float>> in(10, std::vector<float>(n)), out(10, std::vector<float>(n, 9.f));
  std::vector<std::vector<double>> inD(10, std::vector<double>(n)), outD(10, std::vector<double>(n, 9.0));
  std::vector<float*> ip, op;
  std::vector<double*> ipD, opD;
  for (int c = 0; c < 10; ++c)
  {
    for (int s = 0; s < n; ++s)
      inD[c][s] = in[c][s] = static_cast<float>(0.5 * std::sin(0.05 * s + c));
    ip.push_back(in[c].data());
    op.push_back(out[c].data());
    ipD.push_back(inD[c].data());
    opD.push_back(outD[c].data());
  }
  e->processReplacing(e, ip.data(), op.data(), n);
  e->processDoubleReplacing(e, ipD.data(), opD.data(), n);
  for (int c = 0; c < 10; ++c)
    for (int s = 0; s < n; ++s)
    {
      ASSERT_FLOAT_EQ(out[c][s], in[c][s]) << c << " " << s;
      ASSERT_DOUBLE_EQ(outD[c][s], inD[c][s]) << c << " " << s;
    }
}

TEST_F(VST2Entry, ChunkRoundTripAndBadChunks)
{
  vst2::AEffect* a = Create();
  const int ref = FindParam(a, "Reference Offset");
  ASSERT_GE(ref, 0);
  a->setParameter(a, ref, 0.25f);
  void* data = nullptr;
  const intptr_t size = Dispatch(a, vst2::effGetChunk, 0, 0, &data);
  ASSERT_GT(size, 0);
  ASSERT_NE(data, nullptr);
  const std::vector<char> saved(static_cast<char*>(data), static_cast<char*>(data) + size);

  vst2::AEffect* b = Create();
  EXPECT_NE(b->getParameter(b, ref), a->getParameter(a, ref));
  EXPECT_EQ(Dispatch(b, vst2::effSetChunk, 0, size, const_cast<char*>(saved.data())), 1);
  EXPECT_FLOAT_EQ(b->getParameter(b, ref), a->getParameter(a, ref));

  // Foreign, empty and null chunks are refused and change nothing.
  std::vector<char> junk(200, 'q');
  EXPECT_EQ(Dispatch(b, vst2::effSetChunk, 0, static_cast<intptr_t>(junk.size()), junk.data()), 0);
  EXPECT_EQ(Dispatch(b, vst2::effSetChunk, 0, 0, junk.data()), 0);
  EXPECT_EQ(Dispatch(b, vst2::effSetChunk, 0, 100, nullptr), 0);
  EXPECT_EQ(Dispatch(b, vst2::effSetChunk, 0, size / 2, const_cast<char*>(saved.data())), 0);
  EXPECT_FLOAT_EQ(b->getParameter(b, ref), a->getParameter(a, ref));
}

TEST_F(VST2Entry, SpeakerArrangementsMatchConfigurations)
{
  vst2::AEffect* e = Create();
  struct Head
  {
    int32_t type, numChannels;
  };
  Head stereo{1, 2}, six{8, 6}, twelve{0, 12};
  EXPECT_EQ(Dispatch(e, vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&stereo), &stereo), 1);
  EXPECT_EQ(Dispatch(e, vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&six), &stereo), 0);
  EXPECT_EQ(Dispatch(e, vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&twelve), &twelve), 0);
  EXPECT_EQ(Dispatch(e, vst2::effSetSpeakerArrangement, 0, 0, &stereo), 0);
}

// The limiter's latency reaches the host through the callback and the record's initial delay.
TEST_F(VST2Entry, LatencyChangesGoThroughTheHostCallback)
{
  vst2::AEffect* e = CreateRunning();
  const int limiter = FindParam(e, "Enable Limiter");
  ASSERT_GE(limiter, 0);
  VST2TestHost::Get().Reset();
  e->setParameter(e, limiter, 1.f);
  Dispatch(e, vst2::effIdle);
  Dispatch(e, vst2::effEditIdle);
  EXPECT_EQ(e->initialDelay, 127);
  EXPECT_FALSE(VST2TestHost::Get().Calls(vst2::audioMasterIOChanged).empty());
  e->setParameter(e, limiter, 0.f);
  Dispatch(e, vst2::effIdle);
  EXPECT_EQ(e->initialDelay, 0);
}

// The editor flag follows the settings alone: a host that scans without an X display records the editor
// it will find later. Opening one without a display fails cleanly.
TEST_F(VST2Entry, EditorIsClaimedUnlessTheSettingsTurnItOff)
{
  unsetenv("DISPLAY");
  const std::vector<std::pair<const char*, bool>> cases = {{"", true}, {"HasUI=0\n", false}, {"HasUI=1\n", true}};
  for (const auto& [settings, claimed] : cases)
  {
    mHome.WriteSettings(settings);
    vst2::AEffect* e = Create();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ((e->flags & vst2::effFlagsHasEditor) != 0, claimed) << settings;
    vst2::ERect* rect = nullptr;
    EXPECT_EQ(Dispatch(e, vst2::effEditGetRect, 0, 0, &rect), claimed ? 1 : 0) << settings;
    EXPECT_EQ(rect != nullptr, claimed) << settings;
    EXPECT_EQ(Dispatch(e, vst2::effEditOpen), 0);
    // A window id that would be fine with a display.
    EXPECT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(0x200001)), 0) << settings;
    Dispatch(e, vst2::effEditClose);
    Dispatch(e, vst2::effEditIdle);
  }
}

// Texts from the host are read no further than their interface sizes; heap buffers without a
// terminator show any read past their end under the address sanitizer.
TEST_F(VST2Entry, HostTextsAreBoundedByTheirSizes)
{
  vst2::AEffect* e = Create();
  std::vector<char> name(vst2::kVstMaxProgNameLen, 'N');
  Dispatch(e, vst2::effSetProgramName, 0, 0, name.data());
  EXPECT_EQ(Text(e, vst2::effGetProgramName), std::string(vst2::kVstMaxProgNameLen - 1, 'N'));

  const int ref = FindParam(e, "Reference Offset");
  ASSERT_GE(ref, 0);
  const float before = e->getParameter(e, ref);
  std::vector<char> typed(vst2::kVstExtMaxParamStrLen, '1');
  EXPECT_EQ(Dispatch(e, vst2::effString2Parameter, ref, 0, typed.data()), 0);
  EXPECT_EQ(e->getParameter(e, ref), before);
  typed[2] = 0;
  EXPECT_EQ(Dispatch(e, vst2::effString2Parameter, ref, 0, typed.data()), 1);
  EXPECT_NEAR(e->getParameter(e, ref), 131.0 / 240.0, 1e-6);

  std::vector<char> canDo(64, 'c');
  EXPECT_EQ(Dispatch(e, vst2::effCanDo, 0, 0, canDo.data()), 0);
}

// A chunk size beyond the largest state is refused before a byte of it is read.
TEST_F(VST2Entry, OversizedChunkIsRefusedUnread)
{
  vst2::AEffect* e = Create();
  char small[16] = "RIFF";
  EXPECT_EQ(Dispatch(e, vst2::effSetChunk, 0, intptr_t{1536} << 20, small), 0);
}

// Output parameters reach the host with no idle call at all, and only with
// "WriteAutomationData" on.
TEST_F(VST2Entry, OutputParametersReachTheHostWithoutIdleCalls)
{
  constexpr int kOutIL = 4, kFirstOut = 4, kLastOut = 21;
  vst2::AEffect* e = CreateStereo(48000.f);
  Feed(e, 48000.0, 48000, -20.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (const VST2HostCall& c : VST2TestHost::Get().Calls(vst2::audioMasterAutomate))
    EXPECT_TRUE(c.index < kFirstOut || c.index > kLastOut) << c.index;

  e->setParameter(e, FindParam(e, "WriteAutomationData"), 1.f);
  VST2TestHost::Get().Reset();
  Feed(e, 48000.0, 48000, -20.0);
  ASSERT_TRUE(AutomatedWithin(kOutIL, std::chrono::seconds(20)));
  // -144..144 LU; a -20 dBFS stereo sine, unweighted ("WFilter Mode" is off by default): -20.6, once the
  // publication after the last block has come.
  const auto integrated = [&] { return -144.0 + 288.0 * e->getParameter(e, kOutIL); };
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       std::abs(integrated() + 20.6) > 0.15 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NEAR(integrated(), -20.6, 0.15);
}

// The kit's timer prepares log storage whether or not the host sends idle calls: the live log
// does not stop at the storage made ahead at start-up (8192 records). One record at the start,
// then one per 100 ms of audio; 8 kHz keeps the run short.
TEST_F(VST2Entry, TwentyMinutesWithoutIdleCallsKeepEveryRecord)
{
  constexpr double kRate = 8000.0;
  vst2::AEffect* e = CreateStereo(static_cast<float>(kRate));
  constexpr long long kRecords = 20 * 600;
  Feed(e, kRate, kRecords * 800, -23.0);
  EXPECT_EQ(LiveRecords(e), static_cast<size_t>(kRecords + 1));
}
// VST2 cannot refuse a rate: at one the engine cannot measure, the instance measures nothing
// and passes the audio on, rather than measure with the last rate's filters and timing.
TEST_F(VST2Entry, UnmeasurableRateMeasuresNothing)
{
  constexpr int kOutIL = 4;
  for (float rate : {7999.f, 1e6f})
  {
    vst2::AEffect* e = CreateStereo(48000.f);
    e->setParameter(e, FindParam(e, "WriteAutomationData"), 1.f);
    Feed(e, 48000.0, 24000, -20.0);
    ASSERT_GT(LiveRecords(e), 0u);
    Dispatch(e, vst2::effMainsChanged, 0, 0);
    Dispatch(e, vst2::effSetSampleRate, 0, 0, nullptr, rate);
    Dispatch(e, vst2::effMainsChanged, 0, 1);
    Feed(e, rate, static_cast<long long>(rate), -20.0);
    EXPECT_EQ(LiveRecords(e), 0u) << rate;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LT(-144.0 + 288.0 * e->getParameter(e, kOutIL), -143.0) << rate; // "no data"

    Dispatch(e, vst2::effMainsChanged, 0, 0);
    Dispatch(e, vst2::effSetSampleRate, 0, 0, nullptr, 48000.f);
    Dispatch(e, vst2::effMainsChanged, 0, 1);
    Feed(e, 48000.0, 24000, -20.0);
    EXPECT_GT(LiveRecords(e), 0u) << rate;
  }
}
} // namespace
