/*
 * Runs a TestPlug inside HeadlessHost, which builds the plug-in from a factory and acts as its
 * host. Values the plug-in sends come back as a list of HostEvents. Values the host sets reach
 * OnParamChange at once, but reach the controls only at an Idle tick. TestPlug writes each kit
 * callback into public members, so a test can check the order and the arguments the kit used.
 * Further tests cover Reset and Process with transport, preset slots and state chunks, host
 * identity, channel I/O strings and an IEditorDelegate used without a plug-in base.
 */
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "kit/HeadlessHost.h"
#include "kit/IPlug.h"

namespace
{
// A small plug-in that records what the kit calls on it.
class TestPlug : public IPlug
{
public:
  // Under AAX the plug-in offers two channel configurations and under other APIs three. "2.2-4" is
  // two input buses of two channels each, feeding one output bus of four, as the ChannelIO test
  // reads it.
  static Config MakeConfig(EAPI api)
  {
    Config c;
    c.nParams = 3;
    c.nPresets = 2;
    c.channelIOStr = api == kAPIAAX ? "1-1 2-2" : "1-1 2-2 2.2-4";
    c.pluginName = "KitTest";
    c.mfrName = "Maker";
    // One byte each for major, minor and bug. HostIdentityAndFormat reads 0x00020304 back as 20304
    // and as "2.3.4".
    c.vendorVersion = 0x00020304;
    return c;
  }

  // The config is built from info.mAPI before IPlug is constructed, so the channel string follows
  // the API the host was created with.
  explicit TestPlug(const InstanceInfo& info)
    : IPlug(info, MakeConfig(info.mAPI))
  {
    // Step 0.5 over -10..10 dB: a normalised 0.75 gives -10 + 0.75 × 20 = 5 dB, which the first
    // test expects.
    GetParam(0)->InitDouble("Gain", 0.0, -10.0, 10.0, 0.5, "dB");
    GetParam(1)->InitEnum("Mode", 0, {"A", "B", "C"});
    GetParam(2)->InitBool("Switch", false, "", IParam::kFlagCannotAutomate);
  }

  void OnParamChange(int idx, EParamSource source, int) override { changes.emplace_back(idx, source); }
  // whileSent is swapped for null before it is called, so it runs only once, even if the call
  // itself leads to another send.
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override
  {
    sentToControls.emplace_back(idx, value, normalized);
    if (whileSent)
      std::exchange(whileSent, nullptr)();
  }
  void OnIdle() override { ++idles; }
  void OnReset() override { resets.emplace_back(GetSampleRate(), GetBlockSize()); }
  int LookUpHost(const char* name) const override { return std::string(name) == "Known" ? 7 : 0; }
  // Copies the transport values seen during the block so tests can read them afterwards. Then it
  // doubles each connected output from the input of the same index, so the input must have at
  // least as many channels as are connected on the output.
  void ProcessBlock(sample** inputs, sample** outputs, int nFrames) override
  {
    tempo = GetTempo();
    running = GetTransportIsRunning();
    samplePos = GetSamplePos();
    blocks.push_back(nFrames);
    for (int c = 0; c < NChannelsConnected(kOutput); ++c)
      for (int s = 0; s < nFrames; ++s)
        outputs[c][s] = inputs[c][s] * 2.0;
  }

  std::vector<std::pair<int, EParamSource>> changes;
  std::function<void()> whileSent; // runs once, inside the next value sent to the controls
  std::vector<std::tuple<int, double, bool>> sentToControls;
  std::vector<std::pair<double, int>> resets;
  std::vector<int> blocks;
  int idles = 0;
  double tempo = 0, samplePos = 0;
  bool running = false;
  // Set during member initialisation, that is inside the constructor, so it shows the rate the
  // host handed over before construction (see RateKnownAtCreation).
  const double rateAtCreation = GetSampleRate();
};

// HeadlessHost calls the factory with its own InstanceInfo, so each host owns a fresh TestPlug.
HeadlessHost::Factory TestFactory()
{
  return [](const InstanceInfo& info) { return std::make_unique<TestPlug>(info); };
}
} // namespace

TEST(HeadlessHost, ParameterValueFromThePlugInInformsTheHost)
{
  HeadlessHost host(TestFactory());
  auto& plug = host.PlugAs<TestPlug>();
  plug.BeginInformHostOfParamChange(0);
  // The value is normalised and goes to the host as given (0.75), while the host reads back the
  // plain 5.0.
  plug.SetParameterValue(0, 0.75, false);
  plug.EndInformHostOfParamChange(0);
  EXPECT_TRUE(plug.changes.empty()); // third argument false: no OnParamChange
  // Through the editor's face, as a control does.
  IEditorDelegate& delegate = plug;
  delegate.BeginInformHostOfParamChangeFromUI(1);
  // Normalised 1.0 on a three-value enum is index 2, "C". The true argument makes the kit call
  // OnParamChange with kUI.
  delegate.SendParameterValueFromUI(1, 1.0, true);
  delegate.EndInformHostOfParamChangeFromUI(1);
  plug.InformHostOfPresetChange();
  plug.SetLatency(127);

  // Preset and latency events belong to no parameter, so they carry index -1. The latency travels
  // as a double.
  const std::vector<HostEvent> expected = {
    {HostEvent::kBeginGesture, 0, 0.0}, {HostEvent::kParamChange, 0, 0.75}, {HostEvent::kEndGesture, 0, 0.0},
    {HostEvent::kBeginGesture, 1, 0.0}, {HostEvent::kParamChange, 1, 1.0},   {HostEvent::kEndGesture, 1, 0.0},
    {HostEvent::kPresetChange, -1, 0.0}, {HostEvent::kLatency, -1, 127.0}};
  EXPECT_EQ(host.Events(), expected);
  EXPECT_EQ(host.GetParam(0), 5.0);
  EXPECT_EQ(host.GetParamDisplay(1), "C");
  ASSERT_EQ(plug.changes.size(), 1u);
  EXPECT_EQ(plug.changes[0], std::make_pair(1, kUI));
  EXPECT_EQ(host.ReportedLatency(), 127);
  EXPECT_EQ(plug.GetLatency(), 127);
  // Invalid indices reach nobody.
  plug.SetParameterValue(3, 0.5, true);
  plug.BeginInformHostOfParamChange(-1);
  EXPECT_EQ(host.Events().size(), expected.size());
  host.ClearEvents();
  EXPECT_TRUE(host.Events().empty());
}

// A long offline run keeps no notices, so its memory does not grow with them; the values and
// the reported latency still reach the host.
TEST(HeadlessHost, NoticesNeedNotBeKept)
{
  HeadlessHost host(TestFactory());
  auto& plug = host.PlugAs<TestPlug>();
  plug.SetParameterValue(0, 0.25, false);
  // Turning keeping off also drops the event already kept, as the empty check on the next line
  // shows.
  host.KeepEvents(false);
  EXPECT_TRUE(host.Events().empty());
  for (int i = 0; i < 1000; ++i)
    plug.SetParameterValue(0, i % 2 ? 0.75 : 0.25, false);
  plug.SetLatency(64);
  EXPECT_TRUE(host.Events().empty());
  EXPECT_EQ(host.GetParam(0), 5.0);
  EXPECT_EQ(host.ReportedLatency(), 64);
  host.KeepEvents(true);
  plug.SetParameterValue(0, 0.25, false);
  // Keeping again records only events sent from now on.
  EXPECT_EQ(host.Events().size(), 1u);
}

TEST(HeadlessHost, HostChangesReachOnParamChangeAndTheControlsAtIdle)
{
  HeadlessHost host(TestFactory());
  auto& plug = host.PlugAs<TestPlug>();
  // 2.4 is constrained to the nearest 0.5 step, 2.5, before it is stored and handed to
  // OnParamChange.
  host.SetParam(0, 2.4);
  EXPECT_EQ(host.GetParam(0), 2.5); // step 0.5
  EXPECT_EQ(host.GetParamName(0), "Gain");
  EXPECT_EQ(host.GetParamLabel(0), "dB");
  EXPECT_EQ(host.FindParam("Mode"), 1);
  // The name match is case-sensitive; no match gives -1.
  EXPECT_EQ(host.FindParam("mode"), -1);
  ASSERT_EQ(plug.changes.size(), 1u);
  EXPECT_EQ(plug.changes[0], std::make_pair(0, kHost));
  EXPECT_TRUE(plug.sentToControls.empty());
  // Two ticks. OnIdle runs on each, but the flagged value goes to the controls once, as a plain
  // value (false: not normalised).
  host.Idle(2);
  ASSERT_EQ(plug.sentToControls.size(), 1u); // once, not per tick
  EXPECT_EQ(plug.sentToControls[0], std::make_tuple(0, 2.5, false));
  EXPECT_EQ(plug.idles, 2);
  // The host never hears back its own change.
  EXPECT_TRUE(host.Events().empty());
}

// The tick looks at the host's changes only when one is flagged: a change the host makes while the
// tick hands others to the controls (here to one the scan has passed) must wait for the next tick.
TEST(HeadlessHost, AHostChangeDuringTheTickReachesTheControlsAtTheNext)
{
  HeadlessHost host(TestFactory());
  auto& plug = host.PlugAs<TestPlug>();
  host.Idle(); // nothing flagged
  EXPECT_TRUE(plug.sentToControls.empty());
  host.SetParam(1, 2.0);
  // During the send for index 1, another thread sets index 0, which the scan has already passed.
  // The join makes that set finish before the send returns.
  plug.whileSent = [&host] { std::thread([&host] { host.SetParam(0, 3.0); }).join(); };
  host.Idle();
  ASSERT_EQ(plug.sentToControls.size(), 1u);
  EXPECT_EQ(plug.sentToControls[0], std::make_tuple(1, 2.0, false));
  host.Idle();
  ASSERT_EQ(plug.sentToControls.size(), 2u);
  EXPECT_EQ(plug.sentToControls[1], std::make_tuple(0, 3.0, false));
  // Nothing is flagged any more, so this tick sends nothing.
  host.Idle();
  EXPECT_EQ(plug.sentToControls.size(), 2u);
}

TEST(HeadlessHost, ResetAndProcessWithTransport)
{
  HeadlessHost host(TestFactory());
  auto& plug = host.PlugAs<TestPlug>();
  // Until Reset the rate is 44100 and the block size is 0.
  EXPECT_EQ(plug.GetSampleRate(), 44100.0);
  EXPECT_EQ(plug.GetBlockSize(), 0);
  host.Reset(48000.0, 64);
  ASSERT_EQ(plug.resets.size(), 1u);
  EXPECT_EQ(plug.resets[0], std::make_pair(48000.0, 64));

  std::vector<std::vector<double>> in = {{1, 2, 3}, {4, 5, 6}}, out;
  // out starts empty and comes back with one channel per input channel, each doubled.
  host.Process(in, out);
  EXPECT_EQ(plug.tempo, -1.0); // no transport information by default
  EXPECT_EQ(out, (std::vector<std::vector<double>>{{2, 4, 6}, {8, 10, 12}}));

  host.Transport().mTempo = 120.0;
  host.Transport().mTransportIsRunning = true;
  host.Transport().mSamplePos = 0.0;
  // mSamplePos moves on by the block's frame count after each Process. The second block sees 3,
  // and the transport then holds 6.
  host.Process(in, out);
  host.Process(in, out);
  EXPECT_TRUE(plug.running);
  EXPECT_EQ(plug.samplePos, 3.0);
  EXPECT_EQ(host.Transport().mSamplePos, 6.0);
}

// A host that knows its rate at creation hands it over before the plug-in's constructor runs.
TEST(HeadlessHost, RateKnownAtCreation)
{
  // The third argument is the rate given to the plug-in at creation. Without it, the default 44100
  // applies.
  HeadlessHost host(TestFactory(), kAPIVST3, 96000.0);
  EXPECT_EQ(host.PlugAs<TestPlug>().rateAtCreation, 96000.0);
  HeadlessHost other(TestFactory());
  EXPECT_EQ(other.PlugAs<TestPlug>().rateAtCreation, 44100.0);
}

TEST(HeadlessHost, FloatBlocksLongerThanTheBufferAreSplit)
{
  HeadlessHost host(TestFactory());
  auto& plug = host.PlugAs<TestPlug>();
  // Reset asks for 16 frames, but the scratch buffers hold at least 512, so 1300 frames go through
  // as 512 + 512 + 276.
  host.Reset(48000.0, 16); // scratch holds at least 512 frames
  const int n = 1300;
  // Outputs start at -1, so a frame that processing skipped would fail the checks below.
  std::vector<float> l(n), r(n), ol(n, -1.0f), orr(n, -1.0f);
  for (int i = 0; i < n; ++i)
  {
    l[i] = static_cast<float>(i) * 0.001f;
    r[i] = -l[i];
  }
  float* in[] = {l.data(), r.data()};
  float* out[] = {ol.data(), orr.data()};
  host.Process(in, out, n);
  EXPECT_EQ(plug.blocks, (std::vector<int>{512, 512, 276}));
  for (int i = 0; i < n; ++i)
  {
    ASSERT_FLOAT_EQ(ol[i], 2.0f * l[i]) << i;
    ASSERT_FLOAT_EQ(orr[i], 2.0f * r[i]) << i;
  }
}

TEST(HeadlessHost, StateAndPresetSlots)
{
  HeadlessHost host(TestFactory());
  auto& plug = host.PlugAs<TestPlug>();
  EXPECT_EQ(plug.NPresets(), 2);
  // Unfilled slots are named "empty", and an index past the slots gives an empty name.
  EXPECT_STREQ(plug.GetPresetName(0).c_str(), "empty");
  EXPECT_STREQ(plug.GetPresetName(5).c_str(), "");
  EXPECT_FALSE(plug.RestorePreset(0)); // not filled yet

  host.SetParam(0, 5.0);
  // Stores the current values (Gain 5) into the current slot, 0, under the new name.
  plug.ModifyCurrentPreset("Loud");
  EXPECT_STREQ(plug.GetPresetName(0).c_str(), "Loud");
  host.SetParam(0, -5.0);
  plug.changes.clear();
  EXPECT_TRUE(plug.RestorePreset("Loud"));
  EXPECT_EQ(host.GetParam(0), 5.0);
  // The restore announces every parameter, in index order.
  const std::vector<std::pair<int, EParamSource>> recall = {{0, kPresetRecall}, {1, kPresetRecall}, {2, kPresetRecall}};
  EXPECT_EQ(plug.changes, recall);

  IByteChunk state;
  EXPECT_TRUE(host.SaveState(state));
  host.SetParam(1, 2.0);
  // Brings back Mode = 0 from the chunk saved before the set.
  EXPECT_TRUE(host.RestoreState(state));
  EXPECT_EQ(host.GetParam(1), 0.0);
  // A short chunk restores nothing and says so.
  host.SetParam(1, 2.0);
  IByteChunk shortChunk;
  // The same state with its last byte missing.
  shortChunk.PutBytes(state.GetData(), state.Size() - 1);
  EXPECT_FALSE(host.RestoreState(shortChunk));
  EXPECT_EQ(host.GetParam(1), 2.0);

  // Only the unfilled slot 1 is filled and named "Empty"; slot 0 keeps "Loud".
  plug.EnsureDefaultPreset();
  EXPECT_STREQ(plug.GetPresetName(0).c_str(), "Loud");
  EXPECT_STREQ(plug.GetPresetName(1).c_str(), "Empty");
  EXPECT_TRUE(plug.GetPreset(1)->mInitialized);
}

TEST(HeadlessHost, HostIdentityAndFormat)
{
  HeadlessHost host(TestFactory(), kAPIAAX);
  auto& plug = host.PlugAs<TestPlug>();
  // -1 before any SetHost. LookUpHost then gives 7 for "Known", and 0 for null.
  EXPECT_EQ(plug.GetHost(), -1);
  host.SetHost("Known", 0x00010203);
  EXPECT_EQ(plug.GetHost(), 7);
  EXPECT_STREQ(plug.GetHostStr(), "Known");
  // 0x00010203 reads back as 10203, one byte per decimal pair.
  EXPECT_EQ(plug.GetHostVersion(true), 10203);
  host.SetHost(nullptr);
  EXPECT_EQ(plug.GetHost(), 0);
  EXPECT_STREQ(plug.GetAPIStr(), "AAX");
  EXPECT_EQ(plug.GetPluginVersion(true), 20304);
  WDL_String v;
  plug.GetPluginVersionStr(v);
  EXPECT_STREQ(v.Get(), "2.3.4");
  // The AAX string "1-1 2-2" allows at most two inputs.
  EXPECT_EQ(plug.MaxNChannels(kInput), 2);
}

TEST(HeadlessHost, DeletingThroughEitherFaceFreesTheWholeObject)
{
  // Each TestPlug is deleted through a different base pointer. AddressSanitizer reports a delete
  // through a base that does not free the whole object.
  InstanceInfo info;
  std::unique_ptr<IPlugProcessor> processor = std::make_unique<TestPlug>(info);
  processor.reset();
  std::unique_ptr<IPluginBase> base = std::make_unique<TestPlug>(info);
  base.reset();
  std::unique_ptr<IEditorDelegate> delegate = std::make_unique<TestPlug>(info);
  delegate.reset();
  SUCCEED(); // AddressSanitizer checks the frees
}

TEST(ChannelIO, ParsingAndMatching)
{
  std::vector<IOConfig> configs;
  int inCh, outCh, inBus, outBus;
  // Returns the count of configurations. inCh and outCh are the most channels any configuration
  // has on each side (2.2 is 4). inBus and outBus are the most buses.
  EXPECT_EQ(IPlugProcessor::ParseChannelIOStr("1-1 2-2 2.2-4", configs, inCh, outCh, inBus, outBus), 3);
  EXPECT_EQ(inCh, 4);
  EXPECT_EQ(outCh, 4);
  EXPECT_EQ(inBus, 2);
  EXPECT_EQ(outBus, 1);
  EXPECT_EQ(configs[2].NBuses(kInput), 2);
  // Bus 2 does not exist in "2.2", so the SAFE lookup gives 0.
  EXPECT_EQ(configs[2].NChansOnBusSAFE(kInput, 1), 2);
  EXPECT_EQ(configs[2].NChansOnBusSAFE(kInput, 2), 0);

  // Each malformed string gives 0 and leaves configs empty.
  for (const char* bad : {"1-", "-1", "1--1", "a-1", "1-1 2", "1.-1", "99999-1", "1-1-1"})
    EXPECT_EQ(IPlugProcessor::ParseChannelIOStr(bad, configs, inCh, outCh, inBus, outBus), 0) << bad;
  EXPECT_TRUE(configs.empty());
  EXPECT_EQ(IPlugProcessor::ParseChannelIOStr(nullptr, configs, inCh, outCh, inBus, outBus), 0);

  HeadlessHost host(TestFactory());
  auto& plug = host.PlugAs<TestPlug>();
  EXPECT_EQ(plug.NIOConfigs(), 3);
  // Counts are matched per bus. {2}/{2} is configuration 1 and {2,2}/{4} is configuration 2.
  // {4}/{4} matches none, because four inputs only come as two buses.
  EXPECT_EQ(plug.GetIOConfigWithChanCounts({2}, {2}), 1);
  EXPECT_EQ(plug.GetIOConfigWithChanCounts({2, 2}, {4}), 2);
  EXPECT_EQ(plug.GetIOConfigWithChanCounts({4}, {4}), -1);
  EXPECT_EQ(plug.GetIOConfig(3), nullptr);

  EXPECT_EQ(plug.NChannelsConnected(kInput), 2);
  // Nine outputs are clamped to 4, so output indices 0..3 are connected and 4 is not.
  host.SetChannels(1, 9);
  EXPECT_EQ(plug.NChannelsConnected(kInput), 1);
  EXPECT_EQ(plug.NChannelsConnected(kOutput), 4); // clamped to the most any configuration has
  EXPECT_TRUE(plug.IsChannelConnected(kOutput, 3));
  EXPECT_FALSE(plug.IsChannelConnected(kOutput, 4));
  EXPECT_FALSE(plug.IsChannelConnected(kInput, -1));
}

TEST(EditorDelegate, ControlChangesWithoutAPlugInBase)
{
  struct Delegate : IEditorDelegate
  {
    // One Int parameter over 0..10.
    Delegate() : IEditorDelegate(1) { GetParam(0)->InitInt("N", 0, 0, 10); }
    void OnParamChange(int idx, EParamSource source, int) override { calls.emplace_back(idx, source); }
    std::vector<std::pair<int, EParamSource>> calls;
  } d;
  // Normalised 0.5 is 5. False means OnParamChange is not called.
  d.SendParameterValueFromUI(0, 0.5, false);
  EXPECT_EQ(d.GetParam(0)->Value(), 5.0);
  EXPECT_TRUE(d.calls.empty());
  d.SendParameterValueFromUI(0, 1.0, true);
  d.SendParameterValueFromUI(3, 1.0, true); // not a parameter: nothing
  ASSERT_EQ(d.calls.size(), 1u);
  EXPECT_EQ(d.calls[0], std::make_pair(0, kUI));
}
