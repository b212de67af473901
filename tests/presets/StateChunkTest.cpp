// The plug-in's state chunk through the host binding: round trips and every failure path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "engine/LogRecordList.h"
#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"
#include "plugin/TempDataHome.h"
#include "presets/StateForm.h"

using StateChunk = TempDataHome;

namespace {

// Counts OnParamChange calls by source.
class CountingOrvalen3 : public Orvalen3 {
 public:
  using Orvalen3::Orvalen3;
  // Counts only preset-recall changes, then passes every call on, so the plug-in behaves as usual.
  void OnParamChange(int paramIdx, EParamSource source, int sampleOffset) override {
    if (source == kPresetRecall) ++mRecalls;
    Orvalen3::OnParamChange(paramIdx, source, sampleOffset);
  }
  // Callers set it to 0 right before a restore, so it counts only that restore's calls.
  int mRecalls = 0;
};

// A factory for HeadlessHost, so the host builds the counting subclass instead of the plain
// plug-in.
std::unique_ptr<IPlug> MakeCounting(const InstanceInfo& info) { return std::make_unique<CountingOrvalen3>(info); }

// Returns all parameter values in index order, so two hosts can be compared as whole vectors.
std::vector<double> Values(HeadlessHost& host) {
  std::vector<double> v;
  for (int i = 0; i < host.NParams(); ++i) v.push_back(host.GetParam(i));
  return v;
}

// Some changes away from the defaults, over all kinds of parameter.
void ChangeSome(HeadlessHost& host) {
  host.SetParam(kGUIWidth, 1000);
  host.SetParam(kPreGain, -3.4);
  host.SetParam(kLoudness_Target, -23.0);
  host.SetParam(kGate_mode, 2);
  host.SetParam(kML_IntWindow, 400);
  host.SetParam(kColor_Text_Peakc, 0x123456);
  host.SetParam(kTimerMode, 1);
  host.SetParam(kGraph_PSR, 1);
  host.SetParam(kMeasurementMode, 2);
}

// Wraps raw and possibly damaged bytes as a chunk for RestoreState.
IByteChunk ChunkOf(const std::string& bytes) {
  IByteChunk c;
  c.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
  return c;
}

std::string BytesOf(const IByteChunk& c) {
  return std::string(reinterpret_cast<const char*>(c.GetData()), static_cast<size_t>(c.Size()));
}

// A state chunk around an XML text, as the writer lays it out, without logs.
std::string FormAround(const std::string& xml) {
  std::vector<uint8_t> b;
  orvalen3::VectorByteSink sink(b);
  orvalen3::AppendStateForm(sink, xml, nullptr, nullptr);
  return std::string(b.begin(), b.end());
}

// Uses the same offsets as XmlOfChunk: the length at byte 28 and the text from byte 32.
std::string XmlOf(const std::string& form) {
  int32_t n;
  std::memcpy(&n, form.data() + 28, 4);
  return form.substr(32, static_cast<size_t>(n));
}

// Derives a record from i. Gating mode i % 4, tenths i % 10 and mark i & 1 keep each field within
// what a restore keeps, so round trips return every such record.
LogRecord Record(int i) {
  LogRecord r;
  r.mGatingMode = i % 4;
  r.mIL = -23.0 - i * 0.1;
  r.mTruePeakMax = -1.5;
  r.mTenths = i % 10;
  r.mYear = 2026;
  r.mMarked = static_cast<uint8_t>(i & 1);
  r.mAlertDialogMin = 1;
  r.mHasRange = 1;
  return r;
}

// Clears the list first, so it holds exactly n records seeded from seed onward.
void Fill(LogRecordList& list, int n, int seed) {
  list.Clear();
  for (int i = 0; i < n; ++i) ASSERT_TRUE(list.AddCopy(Record(seed + i)));
}

// Compares each record with memcmp over sizeof(LogRecord) bytes, so every byte of the record must
// come back as written.
void ExpectLog(LogRecordList& list, int n, int seed) {
  auto reader = list.Read();
  ASSERT_EQ(reader.Count(), n);
  for (int i = 0; i < n; ++i) {
    const LogRecord expected = Record(seed + i);
    EXPECT_EQ(std::memcmp(&reader[i], &expected, sizeof(LogRecord)), 0) << i;
  }
}

}  // namespace

TEST_F(StateChunk, RoundTripsBothLogs) {
  // Logs of one to three records are kept too.
  for (auto [live, stored] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{3, 2}, std::pair{4, 1}, std::pair{250, 37}}) {
    HeadlessHost a;
    auto& pa = a.PlugAs<Orvalen3>();
    Fill(pa.mLogRecords, live, 1);
    Fill(pa.mStoredLogRecords, stored, 1000);
    IByteChunk chunk;
    ASSERT_TRUE(a.SaveState(chunk));
    HeadlessHost b;
    auto& pb = b.PlugAs<Orvalen3>();
    // Both logs are prefilled with five records, so a restore that kept or appended to old logs
    // would be caught. For the 0 0 case the restore must leave both logs empty.
    Fill(pb.mLogRecords, 5, 77);  // replaced by the restore
    Fill(pb.mStoredLogRecords, 5, 78);
    ASSERT_TRUE(b.RestoreState(chunk));
    ExpectLog(pb.mLogRecords, live, 1);
    ExpectLog(pb.mStoredLogRecords, stored, 1000);
  }
}

// Hosts restore a project before they set up processing; a new rate then sets the DSP up
// afresh, which must not wipe the restored logs. Once audio has run, a new rate clears them.
TEST_F(StateChunk, RestoredLogsSurviveTheSetUpBeforeAudio) {
  HeadlessHost a;
  auto& pa = a.PlugAs<Orvalen3>();
  Fill(pa.mLogRecords, 21, 1);
  Fill(pa.mStoredLogRecords, 4, 500);
  IByteChunk chunk;
  ASSERT_TRUE(a.SaveState(chunk));

  HeadlessHost b;
  auto& pb = b.PlugAs<Orvalen3>();
  // Resets at 44100 before the restore, then at a new rate of 48000 before activation, then with a
  // new block size of 1024 after it. No audio has run yet, so none of these clears the restored
  // logs.
  b.Reset(44100.0, 512);
  ASSERT_TRUE(b.RestoreState(chunk));
  b.Reset(48000.0, 512);
  b.Activate(true);
  b.Reset(48000.0, 1024);
  ExpectLog(pb.mLogRecords, 21, 1);
  ExpectLog(pb.mStoredLogRecords, 4, 500);

  // One 512-sample block of 0.1 on two channels counts as audio having run, so the following
  // change of rate to 96000 clears both logs.
  std::vector<std::vector<double>> in(2, std::vector<double>(512, 0.1)), out(2, std::vector<double>(512));
  b.Process(in, out);
  b.Reset(96000.0, 512);
  EXPECT_TRUE(pb.mLogRecords.Empty());
  EXPECT_TRUE(pb.mStoredLogRecords.Empty());
}

// A restore changing several measurement settings builds the engine once, with all of them.
TEST_F(StateChunk, RestoreBuildsTheEngineOnce) {
  HeadlessHost a;
  ChangeSome(a);
  IByteChunk chunk;
  ASSERT_TRUE(a.SaveState(chunk));
  HeadlessHost b;
  auto& pb = b.PlugAs<Orvalen3>();
  // The generation rises by exactly one across the restore, even though ChangeSome changed several
  // measurement settings. The new engine already has gating 2 and a 400 ms momentary window.
  const uint64_t generation = pb.mEngineGeneration;
  ASSERT_TRUE(b.RestoreState(chunk));
  EXPECT_EQ(pb.mEngineGeneration, generation + 1);
  EXPECT_EQ(pb.mEngine->GatingMode(), 2);
  EXPECT_EQ(pb.mEngine->mMomentaryLengthMs, 400.0);
}

TEST_F(StateChunk, PresetLoadsLeaveTheLogsAlone) {
  HeadlessHost a;
  auto& plug = a.PlugAs<Orvalen3>();
  Fill(plug.mLogRecords, 6, 3);
  Fill(plug.mStoredLogRecords, 2, 9);
  ASSERT_TRUE(plug.ApplyPreset(*plug.FindPreset("YouTube"), true));
  // The slot's chunk carries no logs, so nothing was copied or replaced; the preset's settings
  // reset the measurement, but not the log.
  EXPECT_EQ(plug.GetPreset(0)->mChunk.Size(), plug.FindPreset("YouTube")->mChunk.Size());
  ExpectLog(plug.mLogRecords, 6, 3);
  ExpectLog(plug.mStoredLogRecords, 2, 9);
  // A reset asked for afterwards still clears the live log.
  a.SetParam(kMeterReset, 1);
  EXPECT_TRUE(plug.mLogRecords.Empty());
}

// A state whose log section is cut short restores its parameters and the whole records present,
// and says what it could not take in.
TEST_F(StateChunk, CutLogSectionKeepsParametersAndWholeRecords) {
  HeadlessHost src;
  ChangeSome(src);
  Fill(src.PlugAs<Orvalen3>().mLogRecords, 6, 20);
  Fill(src.PlugAs<Orvalen3>().mStoredLogRecords, 4, 90);
  IByteChunk good;
  ASSERT_TRUE(src.SaveState(good));
  const std::string form = BytesOf(good);
  // rfind finds the last VRE0, the log section's tag. The live count sits 12 bytes after the tag
  // and the records follow from +16 in steps of 224 bytes, so storedCount is where the stored
  // count begins after the six live records.
  const size_t logTag = form.rfind("VRE0");
  const size_t storedCount = logTag + 16 + 6 * 224;

  // The cut falls where the stored count would begin. With the live count raised to 10, six
  // records are read and 4 are missing.
  std::string tenLive = form.substr(0, storedCount);  // a count of 10 with 6 records behind it
  int32_t ten = 10;
  std::memcpy(tenLive.data() + logTag + 12, &ten, 4);
  // Cutting 50 bytes into the fourth live record keeps three records, with three of the six
  // missing. Cutting 10 bytes into the second stored record keeps all six live records, with three
  // of the four stored records missing.
  const struct {
    const char* what;
    std::string bytes;
    int live;
    uint64_t missing;
  } cases[] = {
      {"count of 10 with 6 records", tenLive, 6, 4},
      {"cut in the fourth live record", form.substr(0, logTag + 16 + 3 * 224 + 50), 3, 3},
      {"cut in the stored records", form.substr(0, storedCount + 4 + 224 + 10), 6, 3},
  };
  for (const auto& c : cases) {
    HeadlessHost b;
    auto& plug = b.PlugAs<Orvalen3>();
    Fill(plug.mStoredLogRecords, 2, 300);
    ASSERT_TRUE(b.RestoreState(ChunkOf(c.bytes))) << c.what;
    // All parameters come back despite the cut.
    EXPECT_EQ(Values(b), Values(src)) << c.what;
    ExpectLog(plug.mLogRecords, c.live, 20);
    // The shortfall notes the cut and how many announced records were not read; DescribeShortfall
    // mentions "cut short".
    const auto shortfall = plug.LastRestoreShortfall();
    EXPECT_TRUE(shortfall.logCut) << c.what;
    EXPECT_EQ(shortfall.missingRecords, c.missing) << c.what;
    EXPECT_NE(Orvalen3::DescribeShortfall(shortfall).find("cut short"), std::string::npos) << c.what;
  }
  HeadlessHost whole;
  ASSERT_TRUE(whole.RestoreState(good));
  // A whole chunk gives an empty description.
  EXPECT_EQ(Orvalen3::DescribeShortfall(whole.PlugAs<Orvalen3>().LastRestoreShortfall()), "");
}

// Records whose fields the measurement cannot have written are dropped on restore and counted,
// so they reach neither the graph nor the exports.
TEST_F(StateChunk, UnsoundRecordsAreDroppedAndCounted) {
  // Each spoil puts one field of a record outside what a measurement writes. HasSoundFields is
  // asserted false for each, so every case really is unsound.
  const struct {
    const char* what;
    void (*spoil)(LogRecord&);
  } spoils[] = {
      {"NaN level", [](LogRecord& r) { r.mSL = std::nan(""); }},
      {"infinite level", [](LogRecord& r) { r.mTruePeakMax = -HUGE_VAL; }},
      {"INT_MAX hours", [](LogRecord& r) { r.mHours = 2147483647; }},
      {"INT_MIN clock minute", [](LogRecord& r) { r.mClockMinute = -2147483647 - 1; }},
      {"tenths of 10", [](LogRecord& r) { r.mTenths = 10; }},
      {"month 13", [](LogRecord& r) { r.mMonth = 13; }},
      {"flag byte 255", [](LogRecord& r) { r.mAlertTPMax = 255; }},
      {"marker byte 2", [](LogRecord& r) { r.mMarked = 2; }},
      {"dialogue percent 101", [](LogRecord& r) { r.mDialogPercent = 101.0; }},
      {"gating mode 7", [](LogRecord& r) { r.mGatingMode = 7; }},
  };
  HeadlessHost src;
  auto& ps = src.PlugAs<Orvalen3>();
  ps.mLogRecords.Clear();
  std::vector<int> kept;
  int i = 0;
  // Bad records use even seeds, and each is followed by a sound record with the next odd seed,
  // which goes into kept. The live log holds 20 records, and the 10 sound ones must survive.
  for (const auto& spoil : spoils) {
    LogRecord bad = Record(i++);
    spoil.spoil(bad);
    ASSERT_FALSE(bad.HasSoundFields()) << spoil.what;
    ASSERT_TRUE(ps.mLogRecords.AddCopy(bad));
    kept.push_back(i);
    ASSERT_TRUE(ps.mLogRecords.AddCopy(Record(i++)));
  }
  Fill(ps.mStoredLogRecords, 4, 500);
  LogRecord badStored = Record(504);
  // A year of -1 spoils one stored record, on top of four sound ones.
  badStored.mYear = -1;
  ASSERT_TRUE(ps.mStoredLogRecords.AddCopy(badStored));
  IByteChunk chunk;
  ASSERT_TRUE(src.SaveState(chunk));

  HeadlessHost b;
  auto& plug = b.PlugAs<Orvalen3>();
  ASSERT_TRUE(b.RestoreState(chunk));
  auto reader = plug.mLogRecords.Read();
  ASSERT_EQ(reader.Count(), static_cast<int32_t>(kept.size()));
  for (size_t k = 0; k < kept.size(); ++k) {
    const LogRecord expected = Record(kept[k]);
    EXPECT_EQ(std::memcmp(&reader[static_cast<int32_t>(k)], &expected, sizeof(LogRecord)), 0) << k;
  }
  ExpectLog(plug.mStoredLogRecords, 4, 500);
  const auto shortfall = plug.LastRestoreShortfall();
  EXPECT_FALSE(shortfall.logCut);
  // Ten live records and one stored record are dropped, 11 in all, and DescribeShortfall reports
  // that number.
  EXPECT_EQ(shortfall.droppedRecords, std::size(spoils) + 1);
  EXPECT_EQ(Orvalen3::DescribeShortfall(shortfall), "11 log records with impossible values were dropped");
}

TEST_F(StateChunk, RoundTripsEveryParameter) {
  HeadlessHost a;
  ChangeSome(a);
  IByteChunk chunk;
  ASSERT_TRUE(a.SaveState(chunk));

  HeadlessHost b(MakeCounting);
  auto& plug = b.PlugAs<CountingOrvalen3>();
  plug.mRecalls = 0;
  ASSERT_TRUE(b.RestoreState(chunk));
  // One preset-recall change per parameter, kNumParams in all.
  EXPECT_EQ(plug.mRecalls, kNumParams);
  const auto va = Values(a), vb = Values(b);
  for (int i = 0; i < kNumParams; ++i) EXPECT_NEAR(va[i], vb[i], 5e-7) << a.GetParamName(i);
  EXPECT_EQ(b.GetParam(kGate_mode), 2);
}

TEST_F(StateChunk, ReturnsThePositionAfterTheForm) {
  HeadlessHost a;
  IByteChunk chunk;
  // These bytes stand for data written before the form. The restore starts at their end and must
  // return the form's end, not the chunk's, since four tail bytes follow.
  const std::string head = "host data before";
  chunk.PutBytes(head.data(), static_cast<int>(head.size()));
  ASSERT_TRUE(a.Plug().SerializeState(chunk));
  const int end = chunk.Size();
  chunk.PutBytes("tail", 4);
  HeadlessHost b;
  EXPECT_EQ(b.Plug().UnserializeState(chunk, static_cast<int>(head.size())), end);
}

TEST_F(StateChunk, ParametersOnlyStateHasAnEmptyTail) {
  HeadlessHost a;
  IByteChunk chunk;
  ASSERT_TRUE(a.SaveState(chunk));
  const std::string bytes = BytesOf(chunk);
  // RIFF at byte 0, its size at byte 4, and VRCMVRCS at byte 12.
  ASSERT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(12, 8), "VRCMVRCS");
  int32_t formSize;
  std::memcpy(&formSize, bytes.data() + 4, 4);
  // The size field counts every byte after the first 8 and is even.
  EXPECT_EQ(static_cast<size_t>(formSize) + 8, bytes.size());
  EXPECT_EQ(formSize % 2, 0);
  // Both logs empty: a log section of size 12 with two zero counts ends the form.
  const std::string tail = bytes.substr(bytes.size() - 20);
  EXPECT_EQ(tail.substr(0, 4), "VRE0");
  // After the tag come a size of 12, a field of 3 (the one the log-version case changes), and then
  // the live and stored counts, both 0.
  EXPECT_EQ(tail.substr(4), std::string("\x0c\0\0\0\x03\0\0\0\0\0\0\0\0\0\0\0", 16));
}

// A chunk that fails changes no parameter and is reported as a failure.
TEST_F(StateChunk, FailuresChangeNothing) {
  HeadlessHost src;
  ChangeSome(src);
  Fill(src.PlugAs<Orvalen3>().mLogRecords, 2, 40);
  IByteChunk good;
  ASSERT_TRUE(src.SaveState(good));
  const std::string form = BytesOf(good);
  const size_t logTag = form.rfind("VRE0");
  ASSERT_NE(logTag, std::string::npos);
  const std::string xml = XmlOf(form);

  // Replaces the first occurrence of from in the XML and rebuilds the form around the result. If
  // from is not found, the check fails and the XML is used as it was.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string x = xml;
    size_t at = x.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) x.replace(at, from.size(), to);
    return FormAround(x);
  };
  std::string tenThenOther = xml;
  {
    // After ten Param elements, one element of another name.
    size_t at = 0;
    // Each find lands on the next <Param, and the +1 moves past it. After ten rounds, the
    // following find gives the eleventh Param, and the foreign element is inserted before it.
    for (int i = 0; i < 10; ++i) at = tenThenOther.find("<Param ", at) + 1;
    at = tenThenOther.find("<Param ", at);
    tenThenOther.insert(at, "<Other name=\"x\" />\n");
  }
  std::string lengthTooLong = form;
  {
    int32_t n = 100000;  // the length field says more than follows
    std::memcpy(lengthTooLong.data() + 28, &n, 4);
  }
  // Each case is damaged so that the restore must reject it. The damage covers the header bytes, a
  // cut inside the header, an XML length past the end, and a foreign maker, product or previous
  // version. It also covers XML shapes the reader refuses, deep nesting, and log sections with
  // another version or a negative count.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not RIFF", "XIFF" + form.substr(4)},
      {"a foreign RIFF form", form.substr(0, 12) + "WAVE" + form.substr(16)},
      {"form version 2", form.substr(0, 8) + std::string("\x02\0\0\0", 4) + form.substr(12)},
      {"section version 2", form.substr(0, 24) + std::string("\x02\0\0\0", 4) + form.substr(28)},
      {"cut inside the header", form.substr(0, 10)},
      {"length past the chunk", lengthTooLong},
      {"other maker", replaced("<PluginVendor>Vantrelo<", "<PluginVendor>Other<")},
      {"other product", replaced("<PluginName>Orvalen3<", "<PluginName>Other<")},
      {"previous version in a chunk", replaced("<PluginName>Orvalen3<", "<PluginName>Orvalen2<")},
      {"no PluginVersion", replaced("<PluginVersion>v3.1.0</PluginVersion>", "")},
      {"Preset without name first", replaced("<Preset name=", "<Preset id=\"1\" name=")},
      {"Parameter starting with a comment", replaced("<Parameter>", "<Parameter><!-- c -->")},
      {"another element after ten Params", FormAround(tenThenOther)},
      {"not XML", FormAround("this is not XML")},
      {"deep nesting", FormAround(std::string(5000, '<'))},
      {"log section version 2", form.substr(0, logTag + 8) + std::string("\x02\0\0\0", 4) + form.substr(logTag + 12)},
      {"negative live count",
       form.substr(0, logTag + 12) + std::string("\xff\xff\xff\xff", 4) + form.substr(logTag + 16)},
  };
  // Every rejection must leave the values, the recall count of 0 and the three live records
  // untouched.
  for (const auto& c : cases) {
    HeadlessHost b(MakeCounting);
    auto& plug = b.PlugAs<CountingOrvalen3>();
    Fill(plug.mLogRecords, 3, 60);
    const auto before = Values(b);
    plug.mRecalls = 0;
    EXPECT_FALSE(b.RestoreState(ChunkOf(c.bytes))) << c.what;
    EXPECT_EQ(Values(b), before) << c.what;
    EXPECT_EQ(plug.mRecalls, 0) << c.what;
    ExpectLog(plug.mLogRecords, 3, 60);
  }
}

// Values that are empty, not numbers or not finite stand for 0 one by one; values out of range,
// 0 among them, take the nearest end of it.
TEST_F(StateChunk, BadValuesStandForZeroPerParameter) {
  HeadlessHost src;
  IByteChunk good;
  ASSERT_TRUE(src.SaveState(good));
  std::string xml = XmlOf(BytesOf(good));
  // Replaces the val text of the named row. The key includes the name's closing quote and `
  // val="`, so only a row with exactly that name matches.
  auto set = [&xml](const char* name, const char* val) {
    const std::string key = std::string("name=\"") + name + "\" val=\"";
    size_t at = xml.find(key);
    ASSERT_NE(at, std::string::npos) << name;
    at += key.size();
    xml.replace(at, xml.find('"', at) - at, val);
  };
  set("GUI Width", "5000");             // above the range: its top
  set("PreGain", "nan");
  set("Loudness Target Level", "-1e400");
  set("Reference Offset", "");
  set("Custom WFilter LC Freq", "abc");
  set("Max Peak Target Level", "-6.5");  // good
  set("Gating mode", "3.000000");        // good
  set("ML Integration Time", "-7");      // below the range: its bottom
  // Out-of-range values clamp: 5000 to the top of 2496, and -7 and the 0 that "abc" stands for to
  // the bottom of 10. nan, -1e400 (infinite once parsed) and the empty value become 0, which lies
  // in those ranges.
  HeadlessHost b;
  ASSERT_TRUE(b.RestoreState(ChunkOf(FormAround(xml))));
  EXPECT_EQ(b.GetParam(kGUIWidth), 2496);
  EXPECT_EQ(b.GetParam(kPreGain), 0.0);
  EXPECT_EQ(b.GetParam(kLoudness_Target), 0.0);
  EXPECT_EQ(b.GetParam(kRefOffset), 0.0);
  EXPECT_EQ(b.GetParam(kWFilterLCFreq), 10.0);  // the range's bottom
  EXPECT_EQ(b.GetParam(kPeak_Limit), -6.5);
  EXPECT_EQ(b.GetParam(kGate_mode), 3);
  EXPECT_EQ(b.GetParam(kML_IntWindow), 10.0);
}

TEST_F(StateChunk, UnknownParamsAreSkippedAndMissingOnesKept) {
  // A hand-written document with a comment between Params, an unknown name and an empty name; both
  // unknown rows are skipped. Peak Mode maps to the true-peak mode parameter, and the version
  // string v9.9.9 is accepted.
  const std::string xml =
      "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\"><PluginVendor>Vantrelo</PluginVendor>"
      "<PluginName>Orvalen3</PluginName><PluginVersion>v9.9.9</PluginVersion><Preset name=\"Mine\"><Parameter>"
      "<Param name=\"Gating mode\" val=\"1.000000\" /><!-- older builds --><Param name=\"No Such\" val=\"1\" />"
      "<Param name=\"\" val=\"1\" /><Param name=\"Peak Mode\" val=\"1.000000\" /></Parameter></Preset>"
      "</PresetXMLTree>\n";
  HeadlessHost b;
  b.SetParam(kPreGain, 5.0);
  ASSERT_TRUE(b.RestoreState(ChunkOf(FormAround(xml))));
  EXPECT_EQ(b.GetParam(kGate_mode), 1);
  EXPECT_EQ(b.GetParam(kTruePeak_mode), 1);
  // PreGain is absent from the document, so it keeps the 5.0 set before the restore.
  EXPECT_EQ(b.GetParam(kPreGain), 5.0);
  EXPECT_STREQ(b.Plug().GetPresetName(0).c_str(), "Mine");
}

TEST_F(StateChunk, LongPresetNamesAreCutAtACharacter) {
  HeadlessHost src;
  IByteChunk good;
  ASSERT_TRUE(src.SaveState(good));
  std::string xml = XmlOf(BytesOf(good));
  std::string name;
  for (int i = 0; i < 100; ++i) name += "\xE2\x82\xAC";  // 300 bytes
  const std::string key = "<Preset name=\"";
  size_t at = xml.find(key) + key.size();
  xml.replace(at, xml.find('"', at) - at, name);
  HeadlessHost b;
  ASSERT_TRUE(b.RestoreState(ChunkOf(FormAround(xml))));
  // The 300-byte name is cut to 255 bytes. With three-byte characters, that is exactly 85 whole
  // characters.
  EXPECT_EQ(std::string(b.Plug().GetPresetName(0)), name.substr(0, 255));

  // A 300-byte ASCII name is cut to 255 bytes as well.
  std::string ascii(300, 'n');
  xml.replace(at, xml.find('"', at) - at, ascii);
  ASSERT_TRUE(b.RestoreState(ChunkOf(FormAround(xml))));
  EXPECT_EQ(std::string(b.Plug().GetPresetName(0)), ascii.substr(0, 255));
}

TEST_F(StateChunk, APresetChunkRestoresItsParameters) {
  HeadlessHost a;
  auto& plug = a.PlugAs<Orvalen3>();
  // The ninth factory preset's chunk starts empty, so WriteDeferred fills it first. Restoring that
  // chunk on its own returns its full size and sets the reference offset to -24.
  const IPreset& atsc = *plug.mPresetStore.mFactoryPresets[8];
  plug.mPresetStore.WriteDeferred(plug, atsc);
  HeadlessHost b;
  const int end = b.Plug().UnserializeState(atsc.mChunk, 0);
  EXPECT_EQ(end, atsc.mChunk.Size());
  EXPECT_GT(end, 0);
  EXPECT_EQ(b.GetParam(kRefOffset), -24.0);
}
