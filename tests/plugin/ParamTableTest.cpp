/*
 * Checks the plug-in's parameter table against values written out by hand. A HeadlessHost builds
 * an Orvalen3, and each test reads its parameters through GetParam, the host's display path, the
 * extra-parameter list or the atomic mirror fields. Explicit rows in kRows and generated rows from
 * PatternRows both go through CheckRow, which compares every field of a Row with a freshly built
 * IParam, so table values must match the expected defaults exactly. The generated rows carry no
 * names of their own, so PatternName rebuilds them from the index.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDataHome.h"
#include "kit/HeadlessHost.h"
#include "kit/WDL_String.h"
#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"

namespace
{
enum Kind
{
  D, // double
  I, // int
  E  // enum
};

// One expected parameter. flags holds only the bits that CheckRow masks out of GetFlags, and texts
// is read only for E rows.
struct Row
{
  int idx;
  const char* name;
  Kind kind;
  // All four are compared by exact double equality in CheckRow, so a step written as 0.1 must
  // equal the parameter's step bit for bit.
  double minVal, maxVal, defaultVal, step;
  const char* unit;
  const char* group;
  int flags;
  std::vector<std::string> texts; // enum items, value 0 first
};

// Shared text list for the many capitalised on/off enums; Toggle Tooltips uses lowercase texts and
// so lists its own.
const std::vector<std::string> kOffOn = {"Off", "On"};

// Expected values, written out from the parameter list independently of the table.
const Row kRows[] = {
  {0, "GUI Scale", D, 0.5, 3.0, 1.0, 0.01, "", "GUI", 1, {}},
  {1, "GUI Width", I, 304, 2496, 832, 1, "", "GUI", 1, {}},
  {2, "GUI Height", I, 446, 1338, 446, 1, "", "GUI", 1, {}},
  {3, "Toggle Tooltips", E, 0, 1, 1, 1, "", "GUI", 1, {"off", "on"}},
  {4, "OUT:IL", D, -144, 144, -144, 0.1, "LU", "Automation", 0, {}},
  {7, "OUT:LRA", D, -144, 144, 0, 0.1, "LU", "Automation", 0, {}},
  {10, "OUT:Peak/TP", D, -144, 144, -144, 0.1, "dBFS", "Automation", 0, {}},
  {11, "OUT:Dialog Percentage", D, 0, 100, 0, 1, "%", "Automation", 0, {}},
  {12, "OUT:Dialog Presence", I, 0, 1, 0, 1, "", "Automation", 0, {}},
  {16, "OUT:LRA High", D, -144, 144, -144, 0.1, "LU", "Automation", 0, {}},
  {17, "OUT:Peak/TP Max", D, -144, 144, -144, 0.1, "dBFS", "Automation", 0, {}},
  {21, "OUT:Peak/TP Max Alert", I, 0, 1, 0, 1, "", "Automation", 0, {}},
  {22, "GUI Layout", E, 0, 1, 1, 1, "", "GUI", 0, {"Compact", "Full"}},
  {23, "DisplayMode", E, 0, 1, 0, 1, "", "GUI", 0, kOffOn},
  {24, "Setup", E, 0, 1, 0, 1, "", "GUI", 0, kOffOn},
  {25, "SetupPage", E, 0, 6, 0, 1, "", "GUI", 0, {"Main 1", "Main 2", "Alerts 1", "Alerts 2", "GUI 1", "GUI 2", "Misc"}},
  {26, "Sync", E, 0, 1, 0, 1, "", "Measurement", 0, kOffOn},
  {27, "Reset", E, 0, 1, 0, 1, "", "Measurement", 0, kOffOn},
  {28, "Play", E, 0, 1, 1, 1, "", "Measurement", 0, kOffOn},
  {29, "WriteAutomationData", E, 0, 1, 0, 1, "", "Automation", 0, kOffOn},
  {30, "PreGain", D, -60, 60, 0, 0.1, "dB", "Processing", 0, {}},
  {31, "Match IL", E, 0, 1, 0, 1, "", "Measurement", 0, kOffOn},
  {33, "Match ML", E, 0, 1, 0, 1, "", "Measurement", 0, kOffOn},
  {34, "Loudness Target Level", D, -144, 144, -18, 0.1, "dBFS", "Settings", 0, {}},
  {35, "Max Peak Target Level", D, -144, 144, -1, 0.1, "dBFS", "Settings", 0, {}},
  {36, "Enable Limiter", E, 0, 1, 0, 1, "", "Processing", 0, kOffOn},
  {37, "Gating mode", E, 0, 3, 0, 1, "", "Settings", 0, {"Off", "G8", "G10", "Dial"}},
  {38, "SL Integration Time", D, 10, 60000, 3000, 1, "ms", "Settings", 0, {}},
  {39, "ML Integration Time", D, 10, 60000, 600, 1, "ms", "Settings", 0, {}},
  {40, "Channel Config", E, 0, 11, 0, 1, "", "Settings", 0,
   {"Stereo", "Left", "Right", "2.0 Ch", "2.1/3.0 Ch", "3.1/4.0 Ch", "4.1/5.0 Ch", "5.1/6.0 Ch", "6.1/7.0 Ch",
    "7.1/8.0 Ch", "8.1/9.0 Ch", "9.1/10.0 Ch"}},
  {41, "Channel Routing", E, 0, 43, 1, 1, "", "Settings", 0,
   {"(1:1)",     "2.0 Stereo", "2.1 Stereo", "3.0 Cine",   "3.0 Music",  "3.1 Cine",  "3.1 Music", "4.0 Cine",
    "4.0 Music", "4.1 Cine",   "4.1 Music",  "4.1 ITU",    "5.0 Cine",   "5.0 Music", "5.1 Film",  "5.1 ITU",
    "5.1 DTS",   "6.0 Cine",   "6.0 Music",  "6.1 Cine",   "6.1 Music",  "7.0 Cine",  "7.0 Music", "7.1 DTS1",
    "7.1 DTS2",  "7.1 Dolby1", "7.1 Dolby2", "7.1 SDDS1",  "7.1 SDDS2",  "8.0 Cine",  "8.0 Music", "8.1 Cine",
    "8.1 Music", "9.0 Cine",   "9.1 DTS1",   "9.1 DTS2",   "10.0 Cine",  "Custom 1",  "Custom 2",  "Custom 3",
    "Custom 4",  "7.1.2",      "unused",     "unused"}},
  {42, "LM Unit Mode", E, 0, 2, 0, 1, "", "Settings", 0, {"dB", "LU", "LK"}},
  {43, "Reference Offset", D, -120, 120, 0, 0.1, "dBFS", "Settings", 0, {}},
  {44, "WFilter Mode", E, 0, 7, 0, 1, "", "Settings", 0,
   {"Off", "Leq(K)", "Leq(A)", "Leq(B)", "Leq(C)", "Leq(M)", "Leq(A)+3", "Custom"}},
  {45, "Custom WFilter LC Freq", D, 10, 22000, 300, 1, "Hz", "Settings", 0, {}},
  {46, "Custom WFilter LC Slope", E, 0, 1, 0, 1, "", "Settings", 0, {"12 dB/Oct", "24 dB/Oct"}},
  {47, "Custom WFilter HC Freq", D, 10, 22000, 16000, 1, "Hz", "Settings", 0, {}},
  {48, "Custom WFilter HC Slope", E, 0, 1, 0, 1, "", "Settings", 0, {"12 dB/Oct", "24 dB/Oct"}},
  {49, "Loudness Range Mode", E, 0, 2, 2, 1, "", "Settings", 0, {"LRA", "PLR", "PSR"}},
  {50, "Peak Mode", E, 0, 1, 0, 1, "", "Settings", 0, {"Peak", "True Peak"}},
  {51, "Timer Mode", E, 0, 2, 0, 1, "", "Settings", 0, {"Elapsed", "TimeCode", "System"}},
  {97, "LM Max Level", D, -144, 144, 0, 0.1, "dBFS", "Settings", 0, {}},
  {99, "LM Split2 Level", D, -144, 144, -18, 0.1, "dBFS", "Settings", 0, {}},
  {102, "LM Min Level", D, -144, 144, -36, 0.1, "dBFS", "Settings", 0, {}},
  {103, "LM Scale", E, 0, 3, 0, 1, "", "Settings", 0, {"Std", "EBU", "BS1770", "K-System"}},
  {104, "LMC1", I, 0, 16777215, 0xFF382D, 1, "", "Settings", 0, {}},
  {109, "LMC6", I, 0, 16777215, 0x205079, 1, "", "Settings", 0, {}},
  {110, "Peak MMax Level", D, -144, 144, 6, 0.1, "dBFS", "Settings", 0, {}},
  {114, "Peak Split4 Level", D, -144, 144, -30, 0.1, "dBFS", "Settings", 0, {}},
  {115, "Peak Min Level", D, -144, 144, -60, 0.1, "dBFS", "Settings", 0, {}},
  {116, "Peak Scale", E, 0, 2, 0, 1, "", "Settings", 0, {"Std", "EBU", "BS1770"}},
  {117, "PKC1", I, 0, 16777215, 0xFF382D, 1, "", "Settings", 0, {}},
  {119, "PKC3", I, 0, 16777215, 0x919898, 1, "", "Settings", 0, {}},
  {122, "PKC6", I, 0, 16777215, 0x2B2C30, 1, "", "Settings", 0, {}},
  {123, "RVC11", I, 0, 16777215, 0, 1, "", "Settings", 0, {}},
  {124, "RVC12", I, 0, 16777215, 0x232323, 1, "", "Settings", 0, {}},
  {125, "RVC13", I, 0, 16777215, 0, 1, "", "Settings", 0, {}},
  {150, "Export Decimal Format", E, 0, 1, 0, 1, "", "Settings", 0, {"Dot (.)", "Comma (,)"}},
  {151, "Export CSV Data Separator", E, 0, 1, 0, 1, "", "Settings", 0, {"Comma (,)", "Semi. (;)"}},
  {152, "AutoExportLogCSV", E, 0, 1, 0, 1, "", "Settings", 0, kOffOn},
  {172, "Graph Timescale", E, 0, 17, 2, 1, "", "Settings", 0,
   {"10 s", "15 s", "30 s", "1 min", "2 min", "3 min", "4 min", "5 min", "10 min", "20 min", "30 min", "1 hr", "2 hr",
    "3 hr", "4 hr", "5 hr", "10 hr", "24 hr"}},
  {173, "Graph Scroll", E, 0, 1, 1, 1, "", "Settings", 16, kOffOn},
  {174, "Graph IL", E, 0, 1, 1, 1, "", "Settings", 0, kOffOn},
  {177, "Graph LRA", E, 0, 1, 0, 1, "", "Settings", 0, kOffOn},
  {178, "Graph Alert LM", E, 0, 1, 0, 1, "", "Settings", 0, kOffOn},
  {180, "Graph Loudness Target", E, 0, 1, 0, 1, "", "Settings", 0, kOffOn},
  {182, "Graph Dialog Presence", E, 0, 1, 0, 1, "", "Settings", 0, kOffOn},
  {183, "Graph Store", E, 0, 1, 1, 1, "", "Settings", 0, kOffOn},
  {184, "Distribution Display Mode", E, 0, 6, 2, 1, "", "Settings", 0, {"Off", "IL", "SL", "ML", "LRA", "PLR", "PSR"}},
  {186, "Graph PSR", E, 0, 1, 0, 1, "", "Settings", 0, kOffOn},
  {187, "Online Update Check", E, 0, 1, 1, 1, "", "GUI", 1, kOffOn},
  {188, "Measurement Mode", E, 0, 2, 0, 1, "", "Settings", 0, {"Sum", "AES17", "Avg"}},
};

// Rows of the patterned groups: alerts, readout colours, CSV columns, the remaining outputs.
std::vector<Row> PatternRows()
{
  // Filled in index order: 45 alert rows from 52 to 96, 24 colour rows from 126 to 149, then 19
  // CSV rows from 153 to 171. Names are left empty or null because CheckRow takes them from
  // PatternName instead.
  std::vector<Row> rows;
  // The per-alert values that differ between groups: the Mode default, and the Level range, unit
  // and default.
  struct Alert
  {
    const char* name;
    int mode;
    double minVal, maxVal;
    const char* unit;
    double level;
  };
  const Alert alerts[] = {{"IL Min", 0, -144, 144, "dBFS", -19},     {"IL Dial Min", 0, -144, 144, "dBFS", -19},
                          {"SL Min", 0, -144, 144, "dBFS", -21},     {"ML Min", 0, -144, 144, "dBFS", -24},
                          {"IL Max", 0, -144, 144, "dBFS", -17},     {"IL Dial Max", 0, -144, 144, "dBFS", -17},
                          {"SL Max", 0, -144, 144, "dBFS", -15},     {"ML Max", 0, -144, 144, "dBFS", -12},
                          {"TP Max", 2, -144, 144, "dBFS", -1},      {"Peak Max", 2, -144, 144, "dBFS", -1},
                          {"LRA Min", 0, 0, 144, "LU", 15},          {"LRADial Min", 0, 0, 144, "LU", 15},
                          {"PLR Min", 0, 0, 144, "LU", 15},          {"PSR Min", 0, -12, 144, "LU", 15},
                          {"Dialog Min", 0, 0, 100, "%", 15}};
  // Each alert takes three consecutive indices, Mode, Level and Period, so the 15 alerts fill 52
  // to 96; idx advances once per row.
  int idx = 52;
  for (const Alert& a : alerts)
  {
    // Mode row: an Off/On/Auto enum whose default is the alert's mode, 2 (Auto) for TP Max and
    // Peak Max and 0 (Off) for the rest.
    rows.push_back({idx++, "", E, 0, 2, double(a.mode), 1, "", "Settings", 0, {"Off", "On", "Auto"}});
    // Level row: range, unit and default come from the alert, e.g. PSR Min spans -12 to 144 LU
    // with default 15.
    rows.push_back({idx++, nullptr, D, a.minVal, a.maxVal, a.level, 0.1, a.unit, "Settings", 0, {}});
    // Period row: 0 to 60 s in whole seconds with default 0; DisplayTexts expects value 0 to show
    // as Instant.
    rows.push_back({idx++, nullptr, D, 0, 60, 0, 1, "s", "Settings", 0, {}});
  }
  // The colour defaults repeat with period four over 126 to 149. For example, index 127 gives (127
  // - 126) % 4 = 1, so 0xA7A8AC, and index 130 wraps back to 0x434343.
  const int colours[] = {0x434343, 0xA7A8AC, 0x1E1E1E, 0xD7D7D7};
  for (int i = 126; i < 150; ++i)
    rows.push_back({i, nullptr, I, 0, 16777215, double(colours[(i - 126) % 4]), 1, "", "Settings", 0, {}});
  // CSV column switches: on/off enums that all default to On.
  for (int i = 153; i < 172; ++i)
    rows.push_back({i, nullptr, E, 0, 1, 1, 1, "", "Settings", 0, kOffOn});
  return rows;
}

// Rebuilds an alert parameter's name: (idx - 52) / 3 picks the alert and (idx - 52) % 3 the
// suffix. Example: idx 80 gives 28 / 3 = 9, Peak Max, and 28 % 3 = 1, Level, so Peak Max Level.
// Valid only for 52 to 96.
std::string AlertName(int idx)
{
  const char* alerts[] = {"IL Min", "IL Dial Min", "SL Min", "ML Min", "IL Max", "IL Dial Max", "SL Max", "ML Max",
                          "TP Max", "Peak Max", "LRA Min", "LRADial Min", "PLR Min", "PSR Min", "Dialog Min"};
  const char* parts[] = {" Mode", " Level", " Period"};
  return std::string(alerts[(idx - 52) / 3]) + parts[(idx - 52) % 3];
}

// Names any row that PatternRows produced. An index outside 52 to 96 and 126 to 149 is taken as a
// CSV column, so it must lie in 153 to 171.
std::string PatternName(int idx)
{
  if (idx >= 52 && idx <= 96)
    return AlertName(idx);
  // Colour names count from RVC21. Index 126 gives RVC21, 129 gives RVC24 and 130 gives RVC31,
  // while 149 gives 23 / 4 + 2 = 7 and 23 % 4 + 1 = 4, so RVC74. RVC11 to RVC13 are explicit rows
  // at 123 to 125.
  if (idx >= 126 && idx <= 149)
    return "RVC" + std::to_string((idx - 126) / 4 + 2) + std::to_string((idx - 126) % 4 + 1);
  const char* cols[] = {"IL",    "SL",     "ML",     "LRA",   "PxR",   "TP",      "PK",
                        "SLMAX", "MLMAX",  "LRALOW", "LRAHIG", "TPMAX", "PKMAX",  "AlertLM",
                        "AlertLRA", "TPOVER", "PKOVER", "MARKED", "DIALPRESENT"};
  // Index 153 maps to CSV Export IL and 171 to CSV Export DIALPRESENT, the 19th and last column.
  return std::string("CSV Export ") + cols[idx - 153];
}

// Checks one parameter of a fresh instance against its Row. The name is passed separately because
// pattern rows have none of their own.
void CheckRow(const IParam& p, const Row& r, const std::string& name)
{
  // Labels every failure below with the index and name, since the checks run inside loops.
  SCOPED_TRACE("parameter " + std::to_string(r.idx) + " " + name);
  EXPECT_EQ(p.GetName(), name);
  EXPECT_EQ(p.Type(), r.kind == D ? IParam::kTypeDouble : r.kind == I ? IParam::kTypeInt : IParam::kTypeEnum);
  EXPECT_EQ(p.GetMin(), r.minVal);
  EXPECT_EQ(p.GetMax(), r.maxVal);
  EXPECT_EQ(p.GetDefault(), r.defaultVal);
  // Value must still equal the default, so CheckRow only holds before anything sets the parameter.
  EXPECT_EQ(p.Value(), r.defaultVal);
  EXPECT_EQ(p.GetStep(), r.step);
  EXPECT_STREQ(p.GetLabel(), r.unit);
  EXPECT_STREQ(p.GetGroup(), r.group);
  // Only these two flag bits are compared; any other flag the parameter carries is ignored.
  EXPECT_EQ(p.GetFlags() & (IParam::kFlagCannotAutomate | IParam::kFlagMeta), r.flags);
  if (r.kind == E)
  {
    // On a count mismatch, ASSERT leaves CheckRow, so the loop below never asks for more texts
    // than the parameter has.
    ASSERT_EQ(p.NDisplayTexts(), static_cast<int>(r.texts.size()));
    for (size_t i = 0; i < r.texts.size(); ++i)
    {
      // Enum texts are looked up by value: 0.0 for the first item, 1.0 for the second, and so on.
      const char* text = p.GetDisplayText(static_cast<double>(i));
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text, r.texts[i]);
    }
  }
}
} // namespace

using ParamTable = TempDataHome;

// The host sees 189 parameters, indices 0 to 188, with nothing one past either end. Fixed GUI
// Scale exists only among the extra parameters. kParamTable must be ordered so that entry i
// describes index i.
TEST_F(ParamTable, ExactlyTheHostParametersAndNoMore)
{
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  EXPECT_EQ(host.NParams(), 189);
  EXPECT_EQ(plug.GetParam(189), nullptr);
  EXPECT_EQ(plug.GetParam(-1), nullptr);
  EXPECT_EQ(host.FindParam("Fixed GUI Scale"), -1);
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(kParamTable[i].idx, i);
}

// Every explicit and generated row is checked, and seen records which indices were covered.
// GetParam is dereferenced unchecked, relying on every listed index being below 189.
TEST_F(ParamTable, RowsMatchTheParameterList)
{
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  std::vector<bool> seen(kNumParams, false);
  for (const Row& r : kRows)
  {
    CheckRow(*plug.GetParam(r.idx), r, r.name);
    seen[r.idx] = true;
  }
  for (const Row& r : PatternRows())
  {
    CheckRow(*plug.GetParam(r.idx), r, PatternName(r.idx));
    seen[r.idx] = true;
  }
  // The outputs not listed above follow the same two shapes.
  for (int i = 4; i <= 21; ++i)
    if (!seen[i])
    {
      // Indices 5, 6, 8, 9, 13 to 15 and 18 to 20 reach here; only their group and two flag bits
      // are checked.
      const IParam& p = *plug.GetParam(i);
      EXPECT_STREQ(p.GetGroup(), "Automation") << i;
      // A literal mask of bits 0 and 4, the bits the explicit rows set as 1 and 16; both must be
      // clear for these outputs.
      EXPECT_EQ(p.GetFlags() & 0x11, 0) << i;
    }
}

// Each value is set through the host and its display string read back, all on one instance in the
// listed order.
TEST_F(ParamTable, DisplayTexts)
{
  HeadlessHost host;
  struct Case
  {
    int idx;
    double value;
    const char* shown;
  };
  // Covers what formatting adds to the raw value: period 0 reads Instant, PreGain -4.6 keeps one
  // decimal, GUI Scale keeps two, integer-step values show none, and both trailing Channel Routing
  // items read unused.
  const Case cases[] = {
    {kIL_Min_Period, 0, "Instant"}, {kIL_Min_Period, 1, "1"},       {kDialog_Min_Period, 0, "Instant"},
    {kTooltips, 0, "off"},          {kTooltips, 1, "on"},           {kSync, 1, "On"},
    {kChannelRouting, 42, "unused"}, {kChannelRouting, 43, "unused"}, {kPreGain, -4.6, "-4.6"},
    {kGUIScale, 1.25, "1.25"},      {kSL_IntWindow, 3000, "3000"},  {kGUIWidth, 1000, "1000"},
    {kTP_Max_Mode, 2, "Auto"},      {kOut_Dialog_Percentage, 42, "42"}};
  for (const Case& c : cases)
  {
    host.SetParam(c.idx, c.value);
    EXPECT_EQ(host.GetParamDisplay(c.idx), c.shown) << c.idx << " = " << c.value;
  }
}

// The Fixed GUI Scale enum sits outside the 189 host parameters as the single extra parameter,
// numbered from base 229; asking for 228, one below the base, returns null.
TEST_F(ParamTable, FixedGuiScaleIsAnExtraParameter)
{
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  EXPECT_EQ(plug.mExtraParamBase, 229);
  EXPECT_EQ(plug.mExtraParams.GetSize(), 1);
  const IParam* p = plug.GetExtraParam(kActionGuiScalePreset);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(plug.GetExtraParam(228), nullptr);
  EXPECT_STREQ(p->GetName(), "Fixed GUI Scale");
  EXPECT_EQ(p->Type(), IParam::kTypeEnum);
  EXPECT_EQ(p->NDisplayTexts(), 11);
  // Default 2 selects the third of its 11 texts, 100%; the list runs from 50% at 0 to 300% at 10.
  EXPECT_EQ(p->Value(), 2.0);
  EXPECT_STREQ(p->GetDisplayText(0), "50%");
  EXPECT_STREQ(p->GetDisplayText(2), "100%");
  EXPECT_STREQ(p->GetDisplayText(10), "300%");
  EXPECT_STREQ(p->GetLabel(), "");
  EXPECT_STREQ(p->GetGroup(), "");
  EXPECT_EQ(p->GetFlags() & 0x11, 0);
}

// Each listed atomic mirror must already hold its parameter's default when the constructor
// returns, before any parameter is set.
TEST_F(ParamTable, SettingsMirrorStartsAtTheDefaults)
{
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  // A new instance measures ungated, unweighted, 3000/600 ms, and shows PSR.
  EXPECT_EQ(plug.mGateMode.load(), 0);
  EXPECT_EQ(plug.mWFilterMode.load(), 0);
  EXPECT_EQ(plug.mSLIntWindow.load(), 3000.0);
  EXPECT_EQ(plug.mMLIntWindow.load(), 600.0);
  EXPECT_EQ(plug.mLRangeMode.load(), 2);
  EXPECT_EQ(plug.mPlay.load(), 1);
  EXPECT_EQ(plug.mLoudnessTarget.load(), -18.0);
  EXPECT_EQ(plug.mPeakLimit.load(), -1.0);
  EXPECT_EQ(plug.mChannelRouting.load(), 1);
  EXPECT_EQ(plug.mMaxValLm.load(), 0.0);
  // 16726061 is 0xFF382D, the LMC1 default in kRows, and the parameter's Int value must agree with
  // the mirror.
  EXPECT_EQ(plug.mColorMeterPeakLEDLmc.load(), 16726061);
  EXPECT_EQ(plug.GetParam(kColor_MeterPeakLED_lmc)->Int(), 16726061);
  // 0x232323 matches RVC12's default, and 0xD7D7D7 is the fourth colour of the cycle in
  // PatternRows.
  EXPECT_EQ(plug.mColorBGReadoutc.load(), 0x232323);
  EXPECT_EQ(plug.mColorTextPeakc.load(), 0xD7D7D7);
  EXPECT_EQ(plug.mCSVExportIL.load(), 1);
  EXPECT_EQ(plug.mCSVExportDIALPRESENT.load(), 1);
  EXPECT_EQ(plug.mGraphTimescale.load(), 2);
  EXPECT_EQ(plug.mGraphScroll.load(), 1);
  EXPECT_EQ(plug.mDistributionDisplayMode.load(), 2);
  EXPECT_EQ(plug.mMeasurementMode.load(), 0);

  // Every mirror equals its parameter's value, and every parameter with a mirror is named
  // by the rule.
  int mirrors = 0;
  // Walks the whole table. An int mirror is compared with the value truncated to int and a double
  // mirror with the exact value; a ParamDef may have either or neither.
  for (const ParamDef& def : kParamTable)
  {
    const double value = plug.GetParam(def.idx)->Value();
    if (def.intMirror)
    {
      EXPECT_EQ((plug.*def.intMirror).load(), static_cast<int>(value)) << def.enumName;
    }
    if (def.doubleMirror)
    {
      EXPECT_EQ((plug.*def.doubleMirror).load(), value) << def.enumName;
    }
    const bool hasMirror = def.intMirror || def.doubleMirror;
    mirrors += hasMirror;
    // Parameters without a mirror: the 18 outputs 4 to 21, the 45 alert rows 52 to 96, and RVC11
    // and RVC13 at 123 and 125.
    const bool outside = (def.idx >= 4 && def.idx <= 21) || (def.idx >= 52 && def.idx <= 96) || def.idx == 123 ||
                         def.idx == 125;
    EXPECT_EQ(hasMirror, !outside) << def.enumName;
    // Continuous parameters mirror as doubles, the rest as ints.
    if (hasMirror)
    {
      EXPECT_EQ(def.doubleMirror != nullptr, def.kind == ParamDef::kDouble) << def.enumName;
    }
  }
  // 189 minus the 65 unmirrored parameters leaves 124 with a mirror.
  EXPECT_EQ(mirrors, 189 - 18 - 45 - 2);
}
