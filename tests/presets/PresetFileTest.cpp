// Preset files, the default preset, the user-preset scan, colour-scheme actions, the golden
// "Init" document and the independent check in Python.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>

#include "engine/LogRecordList.h"
#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"
#include "plugin/TempDataHome.h"
#include "presets/ColorSchemeFiles.h"

using PresetFiles = TempDataHome;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened comes back as an empty string,
// which is why the golden comparison first asserts that the text is not empty.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes the bytes verbatim in binary mode, so no line-end translation changes them. The stream is
// a temporary, so the file is flushed and closed at the end of the statement, before any later
// read.
void WriteFile(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Pulls the XML text out of a state or preset chunk. The signed 32-bit length sits at byte 28 in
// host byte order and the text starts at byte 32, the same offsets XmlOf uses for state chunks.
std::string XmlOfChunk(const IByteChunk& c) {
  int32_t n;
  // The length is copied out with memcpy rather than read through a cast, so the field is read
  // whatever its alignment.
  std::memcpy(&n, c.GetData() + 28, 4);
  return std::string(reinterpret_cast<const char*>(c.GetData()) + 32, static_cast<size_t>(n));
}

WDL_String Path(const fs::path& p) { return WDL_String(p.string().c_str()); }

// Runs the Python checker from the source tree with the given mode and paths, discarding its
// standard output. std::system returns 0 only when the script exits with 0, so callers compare the
// result against 0.
int RunPython(const std::string& args) {
  const std::string cmd =
      "python3 " ORVALEN3_SOURCE_DIR "/tests/presets/check_persistence.py " + args + " > /dev/null";
  return std::system(cmd.c_str());
}

}  // namespace

// The golden Init document must match byte for byte in three places: the default preset's chunk, a
// fresh instance's saved state, and a preset file written from that instance.
TEST_F(PresetFiles, GoldenInitDocument) {
  const std::string golden = ReadFile(ORVALEN3_SOURCE_DIR "/tests/presets/data/Init.xml");
  ASSERT_FALSE(golden.empty());
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  EXPECT_EQ(XmlOfChunk(plug.mPresetStore.mDefaultPreset.mChunk), golden);
  IByteChunk state;
  ASSERT_TRUE(host.SaveState(state));
  EXPECT_EQ(XmlOfChunk(state), golden);  // a new instance's state is "Init" at its defaults
  // A preset file holds the same document.
  const fs::path file = mRoot / "init.vrs";
  // The preset file holds the bare document without the chunk header around it, so its whole text
  // compares directly with the golden file.
  ASSERT_TRUE(plug.SavePresetXML(plug, Path(file), WDL_String("Init"), false, false, nullptr));
  EXPECT_EQ(ReadFile(file), golden);
}

// Adds three default live records and one stored record with non-default fields, and moves PreGain
// off its default. The state is then written out twice for the checker: the whole chunk, and the
// XML text alone.
TEST_F(PresetFiles, PythonReadsTheDocumentAndTheChunk) {
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(plug.mLogRecords.AddCopy(LogRecord{}));
  LogRecord r;
  r.mGatingMode = 3;
  r.mPeakMode = 1;
  r.mIL = -23.4;
  ASSERT_TRUE(plug.mStoredLogRecords.AddCopy(r));
  host.SetParam(kPreGain, 1.5);
  IByteChunk state;
  ASSERT_TRUE(host.SaveState(state));
  const fs::path chunkFile = mRoot / "state.bin", xmlFile = mRoot / "state.xml";
  WriteFile(chunkFile, std::string(reinterpret_cast<const char*>(state.GetData()), state.Size()));
  WriteFile(xmlFile, XmlOfChunk(state));
  EXPECT_EQ(RunPython("xml " + xmlFile.string()), 0);
  // "3 1" matches the three live records and the one stored record added above. "0 0" must make
  // the checker exit non-zero, which shows that it really compares these counts.
  EXPECT_EQ(RunPython("chunk " + chunkFile.string() + " 3 1"), 0);
  EXPECT_NE(RunPython("chunk " + chunkFile.string() + " 0 0"), 0);  // the checker does check
}

// Saves a file with three changed parameters and a name holding the two-byte UTF-8 é. A copy is
// then made with every LF turned into CRLF, and both files must load into a fresh instance with
// the same name and values.
TEST_F(PresetFiles, FileRoundTripAndLineEnds) {
  HeadlessHost a;
  auto& pa = a.PlugAs<Orvalen3>();
  a.SetParam(kGate_mode, 3);
  a.SetParam(kPreGain, -7.5);
  a.SetParam(kColor_BG_Peakc, 0xABCDEF);
  const fs::path file = mRoot / "mine.vrs";
  ASSERT_TRUE(pa.SavePresetXML(pa, Path(file), WDL_String("Mine \xC3\xA9"), false, false, nullptr));
  std::string crlf;
  // Builds the CRLF copy one character at a time: each '\n' becomes "\r\n", and every other byte
  // is copied as it is.
  for (char c : ReadFile(file)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteFile(mRoot / "crlf.vrs", crlf);

  for (const char* name : {"mine.vrs", "crlf.vrs"}) {
    HeadlessHost b;
    auto& pb = b.PlugAs<Orvalen3>();
    WDL_String presetName;
    // Loading a file also renames host slot 0, which the last check in the loop reads back through
    // GetPresetName(0).
    ASSERT_TRUE(pb._LoadPresetXML(pb, Path(mRoot / name), presetName, false, false, false, false, nullptr)) << name;
    EXPECT_STREQ(presetName.Get(), "Mine \xC3\xA9");
    EXPECT_EQ(b.GetParam(kGate_mode), 3);
    EXPECT_EQ(b.GetParam(kPreGain), -7.5);
    EXPECT_EQ(b.GetParam(kColor_BG_Peakc), 0xABCDEF);
    EXPECT_STREQ(pb.GetPresetName(0).c_str(), "Mine \xC3\xA9");
  }
}

// Loading a preset file from the preset menu changes settings only: the stored log stays as it
// was, and so does the live log unless the file changes the Timer Mode its times were taken in.
TEST_F(PresetFiles, LoadingAFileKeepsBothLogs) {
  // Each case names a parameter, the value saved in the file, and how many of the seven live
  // records must remain after the load. The gating mode keeps all 7, while the Timer Mode clears
  // the log to 0.
  const struct {
    const char* what;
    int param, value;
    int live;
  } cases[] = {
      {"Gating mode (the engine is set up anew)", kGate_mode, 3, 7},
      {"Timer Mode (a new take)", kTimerMode, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessHost a;
    auto& pa = a.PlugAs<Orvalen3>();
    // The file holds c.value. Setting the parameter back to 0 afterwards makes the load below a
    // real change of setting.
    a.SetParam(c.param, c.value);
    const fs::path file = mRoot / "setting.vrs";
    ASSERT_TRUE(pa.SavePresetXML(pa, Path(file), WDL_String("Setting"), false, false, nullptr));
    a.SetParam(c.param, 0);
    LogRecord r;
    // Adds seven live records with tenths 0 to 6; the first three also go into the stored log.
    for (int i = 0; i < 7; ++i) {
      r.mTenths = i;
      ASSERT_TRUE(pa.mLogRecords.AddCopy(r));
      if (i < 3) {
        ASSERT_TRUE(pa.mStoredLogRecords.AddCopy(r));
      }
    }
    WDL_String name;
    ASSERT_TRUE(pa._LoadPresetXML(pa, Path(file), name, false, false, false, false, nullptr));
    EXPECT_EQ(a.GetParam(c.param), c.value);
    auto live = pa.mLogRecords.Read();
    ASSERT_EQ(live.Count(), c.live);
    if (c.live > 0) {
      // The seventh record still holding tenths 6 shows that the live log was kept with its
      // contents, not just its count.
      EXPECT_EQ(live[6].mTenths, 6);
    }
    // The stored log keeps its three records in both cases.
    EXPECT_EQ(pa.mStoredLogRecords.Count(), 3);
  }
}

// A file from elsewhere may name its preset in another code page; the name becomes valid
// UTF-8, so the state that carries it afterwards still reads back.
TEST_F(PresetFiles, ForeignNameBytesStillGiveAReadableState) {
  HeadlessHost a;
  auto& pa = a.PlugAs<Orvalen3>();
  const fs::path file = mRoot / "latin1.vrs";
  ASSERT_TRUE(pa.SavePresetXML(pa, Path(file), WDL_String("Xx"), false, false, nullptr));
  std::string text = ReadFile(file);
  // 17 is the length of <Preset name="Xx" (14 + 2 + 1). The whole opening, quotes included, is
  // replaced by a name of two bytes that are not valid UTF-8 on their own.
  text.replace(text.find("<Preset name=\"Xx\""), 17, "<Preset name=\"M\xE9\xEC\"");
  WriteFile(file, text);
  WDL_String name;
  ASSERT_TRUE(pa._LoadPresetXML(pa, Path(file), name, false, false, false, false, nullptr));
  // Each invalid byte becomes the replacement character U+FFFD, which is the three bytes EF BF BD
  // in UTF-8.
  EXPECT_STREQ(pa.GetPresetName(0).c_str(), "M\xEF\xBF\xBD\xEF\xBF\xBD");
  // The state saved next carries the cleaned name. Restoring it in a second host shows that the
  // name reads back together with the parameter.
  a.SetParam(kPreGain, 1.0);
  IByteChunk state;
  ASSERT_TRUE(a.SaveState(state));
  HeadlessHost b;
  ASSERT_TRUE(b.RestoreState(state));
  EXPECT_EQ(b.GetParam(kPreGain), 1.0);
  EXPECT_STREQ(b.Plug().GetPresetName(0).c_str(), "M\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(PresetFiles, PartialFilesAndFailures) {
  HeadlessHost a;
  auto& pa = a.PlugAs<Orvalen3>();
  const fs::path full = mRoot / "full.vrs";
  ASSERT_TRUE(pa.SavePresetXML(pa, Path(full), WDL_String("P"), false, false, nullptr));
  const std::string doc = ReadFile(full);
  // Keeps every line that is not a Param row, plus the one Param row whose name matches. The
  // result is a file that lists only the named parameter.
  auto only = [&doc](const std::string& keep) {
    // The document with Param rows only for the given names.
    std::string out;
    std::istringstream in(doc);
    for (std::string line; std::getline(in, line);)
      if (line.find("<Param ") == std::string::npos || line.find("name=\"" + keep + "\"") != std::string::npos)
        out += line + "\n";
    return out;
  };
  std::string partial = only("Gating mode");
  {
    // Steps 5 past the val=" of the gating-mode row and overwrites the next 8 characters with
    // 1.000000.
    size_t at = partial.find("val=\"", partial.find("Gating mode")) + 5;
    partial.replace(at, 8, "1.000000");
  }
  WriteFile(mRoot / "partial.vrs", partial);

  HeadlessHost b;
  auto& pb = b.PlugAs<Orvalen3>();
  b.SetParam(kLoudness_Target, -30.0);  // in the table, absent from the file: back to its default
  b.SetParam(kPreGain, 3.0);            // not in the table: kept
  WDL_String name;
  ASSERT_TRUE(pb._LoadPresetXML(pb, Path(mRoot / "partial.vrs"), name, false, false, false, false, nullptr));
  EXPECT_EQ(b.GetParam(kGate_mode), 1);
  EXPECT_EQ(b.GetParam(kLoudness_Target), -18.0);
  EXPECT_EQ(b.GetParam(kPreGain), 3.0);

  // A file that fails changes nothing, not even the table parameters.
  std::string other = doc;
  other.replace(other.find("<PluginName>Orvalen3"), 20, "<PluginName>Othering");
  WriteFile(mRoot / "other.vrs", other);
  std::string previous = doc;
  previous.replace(previous.find("<PluginName>Orvalen3"), 20, "<PluginName>Orvalen2");
  WriteFile(mRoot / "previous.vrs", previous);
  WriteFile(mRoot / "garbage.vrs", "not xml at all");
  ::mkfifo((mRoot / "fifo.vrs").c_str(), 0600);
  // Puts the target at -30 so that each failed load below can be seen to leave it there.
  b.SetParam(kLoudness_Target, -30.0);
  // A foreign product, text that is not XML, a missing path, a named pipe and a directory must
  // each fail without touching any parameter.
  for (const char* bad : {"other.vrs", "garbage.vrs", "missing.vrs", "fifo.vrs", "."}) {
    EXPECT_FALSE(pb._LoadPresetXML(pb, Path(mRoot / bad), name, false, false, false, false, nullptr)) << bad;
    EXPECT_EQ(b.GetParam(kLoudness_Target), -30.0) << bad;
  }
  // With the fifth argument true, the previous-version file is accepted but only checked, so the
  // target stays at -30. The next call, with that argument false, loads the file and sets the -18
  // that the file holds.
  EXPECT_TRUE(pb._LoadPresetXML(pb, Path(mRoot / "previous.vrs"), name, false, true, false, false, nullptr));
  EXPECT_EQ(b.GetParam(kLoudness_Target), -30.0);  // check only
  EXPECT_TRUE(pb._LoadPresetXML(pb, Path(mRoot / "previous.vrs"), name, false, false, false, false, nullptr));
  EXPECT_EQ(b.GetParam(kLoudness_Target), -18.0);

  // The file-to-array reader.
  std::vector<double> values(kNumParams, kPresetValueUnset);
  // A rejected file leaves the array as it was.
  EXPECT_FALSE(pb.LoadPresetXML2ParamArray(pb, Path(mRoot / "other.vrs"), values.data(), name, false));
  EXPECT_EQ(values[kGate_mode], kPresetValueUnset);
  // The partial file gives the gating mode its 1 and gives the table parameter it omits its
  // default of -18. PreGain, which is outside the table, stays unset.
  EXPECT_TRUE(pb.LoadPresetXML2ParamArray(pb, Path(mRoot / "partial.vrs"), values.data(), name, true));
  EXPECT_EQ(values[kGate_mode], 1.0);
  EXPECT_EQ(values[kLoudness_Target], -18.0);
  EXPECT_EQ(values[kPreGain], kPresetValueUnset);

  // Saving fails when the target folder does not exist.
  EXPECT_FALSE(pa.SavePresetXML(pa, Path(mRoot / "no" / "dir.vrs"), WDL_String("P"), false, false, nullptr));
  // No data folder: nothing is written, least of all at the root.
  EXPECT_FALSE(pa.SaveDefaultPreset(pa, WDL_String(""), false, false, nullptr));
}

// A Param whose val is missing, empty, not a number or not finite sets its parameter to 0,
// bounded by its range.
TEST_F(PresetFiles, ParamWithoutValueSetsZeroWithinItsRange) {
  HeadlessHost a;
  auto& pa = a.PlugAs<Orvalen3>();
  const fs::path file = mRoot / "novals.vrs";
  ASSERT_TRUE(pa.SavePresetXML(pa, Path(file), WDL_String("P"), false, false, nullptr));
  std::string doc = ReadFile(file);
  // Replaces the val attribute of the named row, from its leading space through its closing quote,
  // with the given text. An empty text removes the attribute altogether.
  auto setVal = [&doc](const std::string& name, const std::string& attribute) {
    const size_t row = doc.find("name=\"" + name + "\"");
    ASSERT_NE(row, std::string::npos) << name;
    const size_t at = doc.find(" val=\"", row);
    // find('"', at + 6) skips the six characters of ` val="` to reach the closing quote, and the
    // +1 takes that quote in too.
    doc.replace(at, doc.find('"', at + 6) + 1 - at, attribute);
  };
  // Each case gives the row name, the parameter, the new val text, the value set before the load
  // and the value expected after it.
  struct Case {
    const char* name;
    int param;
    const char* val;  // nullptr: no val attribute
    double before, after;
  } cases[] = {
      {"Loudness Target Level", kLoudness_Target, nullptr, -30.0, 0.0},  // 0 lies in the range
      {"GUI Scale", kGUIScale, nullptr, 2.0, 0.5},                       // the range's bottom
      {"ML Integration Time", kML_IntWindow, "", 3000.0, 10.0},
      {"PreGain", kPreGain, "x3", 3.0, 0.0},
      {"OUT:IL", kOut_IL, "nan", 5.0, 0.0},
      {"OUT:SL", kOut_SL, "1e400", 5.0, 0.0},
      {"OUT:ML", kOut_ML, "-inf", 5.0, 0.0},
      {"OUT:LRA", kOut_LRA, " ", 5.0, 0.0},
  };
  for (const Case& c : cases) setVal(c.name, c.val ? std::string(" val=\"") + c.val + "\"" : std::string());
  WriteFile(file, doc);

  HeadlessHost b;
  auto& pb = b.PlugAs<Orvalen3>();
  // Setting c.before first means that each expected 0 or range end is a change made by the load.
  for (const Case& c : cases) b.SetParam(c.param, c.before);
  WDL_String name;
  ASSERT_TRUE(pb._LoadPresetXML(pb, Path(file), name, false, false, false, false, nullptr));
  for (const Case& c : cases) EXPECT_EQ(b.GetParam(c.param), c.after) << c.name;
}

TEST_F(PresetFiles, DefaultPresetAtConstruction) {
  {
    // This host saves default.vrs into the format data folder of the fixture's temporary data home
    // and is then destroyed. The host built afterwards must come up with those values already set.
    HeadlessHost a;
    auto& pa = a.PlugAs<Orvalen3>();
    a.SetParam(kGUIWidth, 1000);
    a.SetParam(kGate_mode, 2);
    a.SetParam(kPreGain, 2.5);
    a.SetParam(kColor_Text_ILc, 0x112233);
    // The rename does not carry into the default preset: the next instance's slot is still named
    // Init.
    pa.ModifyCurrentPreset("Renamed");
    ASSERT_TRUE(pa.SaveDefaultPreset(pa, pa.mFormatDataPath, false, false, nullptr));
    EXPECT_TRUE(fs::exists(fs::path(pa.mFormatDataPath.Get()) / "default.vrs"));
  }
  HeadlessHost b;
  auto& pb = b.PlugAs<Orvalen3>();
  EXPECT_EQ(b.GetParam(kGUIWidth), 1000);
  EXPECT_EQ(b.GetParam(kGate_mode), 2);
  EXPECT_EQ(b.GetParam(kPreGain), 2.5);
  EXPECT_STREQ(pb.GetPresetName(0).c_str(), "Init");
  // Every mirror follows the loaded values, not only the editor size.
  EXPECT_EQ(pb.mGUIWidth.load(), 1000);
  EXPECT_EQ(pb.mGateMode.load(), 2);
  EXPECT_EQ(pb.mPreGain.load(), 2.5);
  EXPECT_EQ(pb.mColorTextILc.load(), 0x112233);

  // A damaged default preset changes nothing.
  WriteFile(fs::path(pb.mFormatDataPath.Get()) / "default.vrs", "<PresetXMLTree>");
  HeadlessHost c;
  EXPECT_EQ(c.GetParam(kGate_mode), 0);
  EXPECT_EQ(c.PlugAs<Orvalen3>().mGateMode.load(), 0);
}

TEST_F(PresetFiles, UserPresetScan) {
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  const fs::path data = plug.mDataPath.Get();
  auto save = [&](const char* file, const char* presetName) {
    ASSERT_TRUE(plug.SavePresetXML(plug, Path(data / file), WDL_String(presetName), false, false, nullptr));
  };
  // With nothing saved yet, the scan finds no user presets.
  plug.ScanUserPresets();
  EXPECT_TRUE(plug.mPresetStore.mUserPresets.empty());
  // Gating mode 1 goes into every saved file, so applying Bee later shows the table value coming
  // from the file.
  host.SetParam(kGate_mode, 1);
  save("b.vrs", "Bee");
  save("A.vrs", "Ay");
  save("old.vrs.bak", "Old");
  WriteFile(data / "notes.txt", "hello");
  WriteFile(data / "broken.vrs", "<broken");
  fs::create_directories(data / "dir.vrs");
  ::mkfifo((data / "pipe.vrs").c_str(), 0600);
  std::string other = ReadFile(data / "b.vrs");
  other.replace(other.find("<PluginName>Orvalen3"), 20, "<PluginName>Othering");
  WriteFile(data / "c.vrs", other);

  // Three presets come through, in the order Ay, Bee, Old. old.vrs.bak counts; the text file, the
  // broken document, the directory named like a preset, the pipe and the other product's file are
  // passed over.
  plug.ScanUserPresets();
  const auto& users = plug.mPresetStore.mUserPresets;
  ASSERT_EQ(users.size(), 3u);
  EXPECT_STREQ(users[0]->mName, "Ay");
  EXPECT_STREQ(users[1]->mName, "Bee");
  EXPECT_STREQ(users[2]->mName, "Old");
  // A user preset applied from the menu sets only the table's parameters.
  host.SetParam(kGate_mode, 3);
  host.SetParam(kPreGain, 6.0);
  // ApplyPreset with true takes only the table's parameters from the file, so PreGain keeps its
  // 6.0.
  ASSERT_TRUE(plug.ApplyPreset(*plug.FindPreset("Bee"), true));
  EXPECT_EQ(host.GetParam(kGate_mode), 1);
  EXPECT_EQ(host.GetParam(kPreGain), 6.0);

  // users is a reference to the store's list, so after the folder is deleted and rescanned the
  // same reference reads as empty.
  fs::remove_all(data);
  plug.ScanUserPresets();
  EXPECT_TRUE(users.empty());
}

TEST_F(PresetFiles, ColourSchemeActions) {
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  const std::string readout = (mRoot / "r.gcls").string(), meter = (mRoot / "m.mcls").string();
  ASSERT_TRUE(SaveReadoutColors(plug, readout.c_str()));
  const std::string text = ReadFile(readout);
  // The first 40 bytes are the header lines gcls and 01, followed by the first four colours, each
  // written as # and six hex digits on its own line.
  EXPECT_EQ(text.substr(0, 40), "gcls\n01\n#000000\n#232323\n#000000\n#D7D7D7\n");

  // Moves three colours off their defaults, so the files written next carry values that a reset
  // can be told apart from.
  plug.mColorBGReadoutc = 0x010203;
  plug.mColorTextPeakc = 0x040506;
  plug.mColorMeterSplit5Lmc = 0x070809;
  ASSERT_TRUE(SaveReadoutColors(plug, readout.c_str()));
  ASSERT_TRUE(SaveLoudnessMeterColors(plug, meter.c_str()));
  SetDefaultReadoutColors(plug);
  SetDefaultLoudnessMeterColors(plug);
  EXPECT_EQ(plug.mColorBGReadoutc.load(), 0x232323);
  EXPECT_EQ(plug.mColorMeterSplit5Lmc.load(), 0x205079);
  ASSERT_TRUE(LoadReadoutColors(plug, readout.c_str()));
  EXPECT_EQ(plug.mColorBGReadoutc.load(), 0x010203);
  EXPECT_EQ(plug.mColorTextPeakc.load(), 0x040506);
  // Each file kind has its own header, so the peak-meter loader refuses a readout file.
  EXPECT_FALSE(LoadPeakMeterColors(plug, readout.c_str()));  // a readout file is not a meter file
  // The loudness-meter file loads into the peak meter: the colour saved from Split5Lmc arrives in
  // Split5Pkc.
  ASSERT_TRUE(LoadPeakMeterColors(plug, meter.c_str()));
  EXPECT_EQ(plug.mColorMeterSplit5Pkc.load(), 0x070809);
  SetDefaultPeakMeterColors(plug);
  EXPECT_EQ(plug.mColorMeterSplit5Pkc.load(), 0x2B2C30);
  EXPECT_FALSE(LoadReadoutColors(plug, (mRoot / "missing").string().c_str()));
  EXPECT_FALSE(LoadReadoutColors(plug, nullptr));

  // A readout file that ends after line 10 sets the area background, the integrated readout's four
  // colours and the short-term text, and leaves the rest.
  SetDefaultReadoutColors(plug);
  // The header plus eight colour lines, ten lines in all.
  const std::string cut = "gcls\n01\n#000000\n#0000A1\n#000000\n#0000A2\n#0000A3\n#0000A4\n#0000A5\n#0000A6\n";
  WriteFile(readout, cut);
  plug.mColorBGReadoutc = 0x010203;
  ASSERT_TRUE(LoadReadoutColors(plug, readout.c_str()));
  // Each pair is a pointer to an atomic colour member and the value it must hold; the loop reads
  // each member through plug.*colour.
  const std::pair<std::atomic<int> Orvalen3::*, int> expected[] = {
      {&Orvalen3::mColorBGReadoutc, 0xA1}, {&Orvalen3::mColorTextILc, 0xA2},  {&Orvalen3::mColorBGILc, 0xA3},
      {&Orvalen3::mColorLabelILc, 0xA4},   {&Orvalen3::mColorBGIILc, 0xA5},   {&Orvalen3::mColorTextSLc, 0xA6},
      {&Orvalen3::mColorBGSLc, 0x434343},  // line 11 on: defaults kept
      {&Orvalen3::mColorTextPeakc, 0xD7D7D7},
  };
  for (const auto& [colour, value] : expected) EXPECT_EQ((plug.*colour).load(), value) << std::hex << value;

  // So does a meter file that ends after its third colour.
  SetDefaultPeakMeterColors(plug);
  // The header plus three colours: the peak LED and the first two splits take them, and the later
  // splits keep their defaults.
  WriteFile(meter, "mcls\n01\n#0000B1\n#0000B2\n#0000B3\n");
  ASSERT_TRUE(LoadPeakMeterColors(plug, meter.c_str()));
  const std::pair<std::atomic<int> Orvalen3::*, int> ladder[] = {
      {&Orvalen3::mColorMeterPeakLEDPkc, 0xB1}, {&Orvalen3::mColorMeterSplit1Pkc, 0xB2},
      {&Orvalen3::mColorMeterSplit2Pkc, 0xB3},  {&Orvalen3::mColorMeterSplit3Pkc, 0x808689},  // defaults kept
      {&Orvalen3::mColorMeterSplit5Pkc, 0x2B2C30},
  };
  for (const auto& [colour, value] : ladder) EXPECT_EQ((plug.*colour).load(), value) << std::hex << value;
}
