/*
 * Declares every host parameter as one ParamDef row, built by Dbl, Int or Enum from a range,
 * default, unit, group, flags and, for enums, a list of display texts. Each row also names the
 * Orvalen3 member that mirrors the parameter, or nullptr where none does: output rows are written
 * by PublishOutputParams, and alert rows are read straight from the parameters by
 * ReadAlertSettings. StoreMirror looks a row up as kParamTable[paramIdx] and swaps the parameter's
 * current value into the mirror, so a row's position in the table must equal its index. Rows hold
 * spans over the static text arrays below.
 */
#include "plugin/Orvalen3ParamTable.h"

#include "kit/IParam.h"
#include "plugin/Orvalen3.h"

namespace
{
using M = Orvalen3;

// Two-state switches: 0 is Off and 1 is On, which is why the change and idle code tests these
// mirrors against 1.
constexpr const char* kSwitchTexts[] = {"Off", "On"};
// Lower-case pair used only by the tooltip switch; EnableTooltips gets true for any value above 0.
constexpr const char* kToggleTexts[] = {"off", "on"};
// Editor layout choice, defaulting to 1, Full; any change sets mEditorResizePending for the idle
// tick.
constexpr const char* kLayoutTexts[] = {"Compact", "Full"};
// Seven pages give the Setup Page parameter the range 0 to 6; a change stores the mirror and
// refreshes the editor.
constexpr const char* kSetupPageTexts[] = {"Main 1", "Main 2", "Alerts 1", "Alerts 2", "GUI 1", "GUI 2", "Misc"};
// Gating modes 0 to 3. A change requests an engine rebuild and refreshes the editor; in the
// engine's dialog gating mode the momentary match is refused and the dialog outputs are published.
constexpr const char* kGateModeTexts[] = {"Off", "G8", "G10", "Dial"};
// Twelve layouts, 0 to 11, with Stereo the default; a new value resets the measurement under the
// process lock.
constexpr const char* kChannelConfigTexts[] = {"Stereo",     "Left",       "Right",      "2.0 Ch",
                                               "2.1/3.0 Ch", "3.1/4.0 Ch", "4.1/5.0 Ch", "5.1/6.0 Ch",
                                               "6.1/7.0 Ch", "7.1/8.0 Ch", "8.1/9.0 Ch", "9.1/10.0 Ch"};
// 44 texts give the range 0 to 43, with the default 1 being 2.0 Stereo; the last two read unused
// but still count toward the range.
constexpr const char* kChannelRoutingTexts[] = {
  "(1:1)",      "2.0 Stereo", "2.1 Stereo", "3.0 Cine",   "3.0 Music",  "3.1 Cine",   "3.1 Music",  "4.0 Cine",
  "4.0 Music",  "4.1 Cine",   "4.1 Music",  "4.1 ITU",    "5.0 Cine",   "5.0 Music",  "5.1 Film",   "5.1 ITU",
  "5.1 DTS",    "6.0 Cine",   "6.0 Music",  "6.1 Cine",   "6.1 Music",  "7.0 Cine",   "7.0 Music",  "7.1 DTS1",
  "7.1 DTS2",   "7.1 Dolby1", "7.1 Dolby2", "7.1 SDDS1",  "7.1 SDDS2",  "8.0 Cine",   "8.0 Music",  "8.1 Cine",
  "8.1 Music",  "9.0 Cine",   "9.1 DTS1",   "9.1 DTS2",   "10.0 Cine",  "Custom 1",   "Custom 2",   "Custom 3",
  "Custom 4",   "7.1.2",      "unused",     "unused"};
// The first three unit labels; the same texts head mUnitLabels.
constexpr const char* kUnitModeTexts[] = {"dB", "LU", "LK"};
// Choices 0 to 7. This row and the custom low-cut and high-cut frequency and slope rows each
// request an engine rebuild when a new value arrives.
constexpr const char* kWFilterModeTexts[] = {"Off",    "Leq(K)", "Leq(A)",   "Leq(B)",
                                             "Leq(C)", "Leq(M)", "Leq(A)+3", "Custom"};
// Shared by the low-cut and high-cut slope rows, so both take 0 or 1.
constexpr const char* kSlopeTexts[] = {"12 dB/Oct", "24 dB/Oct"};
// Range modes 0 to 2, defaulting to 2, PSR; a change stores the mirror and refreshes the editor.
constexpr const char* kRangeModeTexts[] = {"LRA", "PLR", "PSR"};
// Index 1 is True Peak: PublishOutputParams treats mTruePeakMode == 1 as true-peak mode and
// publishes the true-peak figures and alert instead of the sample-peak ones. A change here
// reconfigures the limiter together with the peak limit.
constexpr const char* kPeakModeTexts[] = {"Peak", "True Peak"};
// The order matters: FillLogRecord takes timer values from the sample clock for 0 and 1 and from
// the system clock for 2. A change resets the measurement and refreshes the editor.
constexpr const char* kTimerModeTexts[] = {"Elapsed", "TimeCode", "System"};
// Alert modes 0 to 2; only the true-peak and peak maximum alerts default to 2, Auto, the rest to
// Off.
constexpr const char* kAlertModeTexts[] = {"Off", "On", "Auto"};
// Four loudness meter scales, 0 to 3, against three for the peak meter below.
constexpr const char* kLMScaleTexts[] = {"Std", "EBU", "BS1770", "K-System"};
// Like every meter row from LM Max Level to the last readout colour, except the two reserved
// colours, a change stores the mirror and refreshes the editor.
constexpr const char* kPeakScaleTexts[] = {"Std", "EBU", "BS1770"};
// Like every row from Export Decimal Format to CSV Export DIALPRESENT, a change is only stored in
// the mirror.
constexpr const char* kDecimalFormatTexts[] = {"Dot (.)", "Comma (,)"};
constexpr const char* kSeparatorTexts[] = {"Comma (,)", "Semi. (;)"};
// 18 timescales, 0 to 17, with the default 2 being 30 s. A change to any graph row re-stores every
// graph mirror and then updates the graph settings.
constexpr const char* kGraphTimescaleTexts[] = {"10 s",   "15 s",   "30 s",  "1 min", "2 min", "3 min",
                                                "4 min",  "5 min",  "10 min", "20 min", "30 min", "1 hr",
                                                "2 hr",   "3 hr",   "4 hr",  "5 hr",  "10 hr", "24 hr"};
// Distribution views 0 to 6, with 0 Off and the default 2 showing SL.
constexpr const char* kDistributionTexts[] = {"Off", "IL", "SL", "ML", "LRA", "PLR", "PSR"};
// Modes 0 to 2; a change requests an engine rebuild like the weighting filter rows.
constexpr const char* kMeasurementModeTexts[] = {"Sum", "AES17", "Avg"};
// Eleven fixed scales, 0 to 10; the fixed scale parameter defaults to 2, which is 100%.
constexpr const char* kFixedGuiScaleTexts[] = {"50%",  "75%",  "100%", "125%", "150%", "175%",
                                               "200%", "225%", "250%", "275%", "300%"};

// Builds a double row whose mirror fills the double slot, with the int slot nullptr. textValue and
// text pair one value with a display text, as the alert period rows pair 0 with Instant. Output
// and alert rows pass nullptr as the mirror, so StoreMirror returns false for them.
constexpr ParamDef Dbl(int idx, const char* enumName, const char* name, double minVal, double maxVal,
                       double defaultVal, double step, const char* unit, const char* group,
                       std::atomic<double> M::*mirror, int flags = 0, double textValue = 0.0,
                       const char* text = nullptr)
{
  // The initializer follows ParamDef's field order: the empty braces stand for the enum text list
  // a double row lacks, and the two pointers after text are the int and double mirrors.
  return {idx,  enumName, name,      ParamDef::kDouble, minVal, maxVal, defaultVal, step, unit, group, flags, {},
          textValue, text, nullptr, mirror};
}

// Builds an integer row with step 1 and no unit; bounds and default are widened to double, so
// every row keeps its range as doubles whatever its kind.
constexpr ParamDef Int(int idx, const char* enumName, const char* name, int minVal, int maxVal, int defaultVal,
                       const char* group, std::atomic<int> M::*mirror, int flags = 0)
{
  return {idx,   enumName, name,    ParamDef::kInt, double(minVal), double(maxVal), double(defaultVal), 1.0, "",
          group, flags,    {},      0.0,           nullptr,        mirror,         nullptr};
}

// Builds an enum row whose range comes from its texts: min 0, max one less than the item count, so
// the four gating texts give 0 to 3.
constexpr ParamDef Enum(int idx, const char* enumName, const char* name, std::span<const char* const> items,
                        int defaultVal, const char* group, std::atomic<int> M::*mirror, int flags = 0)
{
  // An empty list would give a max of -1; every list here has at least two texts.
  return {idx,   enumName, name,  ParamDef::kEnum, 0.0, double(items.size()) - 1.0, double(defaultVal), 1.0, "",
          group, flags,    items, 0.0,            nullptr, mirror,                  nullptr};
}
} // namespace

// One row per parameter, in index order. GUI Scale, Width, Height, Tooltips and Online Update
// Check carry kFlagCannotAutomate, so OnParamChange ignores host changes to them. Output rows span
// -144 to 144 with no mirror; alert rows come as mode, level and period triples, the order
// ReadAlertSettings relies on at modeParam, +1 and +2. Colour rows take 0 to 16777215, every value
// that fits in 24 bits. Graph Scroll carries kFlagMeta, and the idle tick sets it back to 1 when
// asked.
const ParamDef kParamTable[kNumParams] = {
  Dbl(kGUIScale, "kGUIScale", "GUI Scale", 0.5, 3.0, 1.0, 0.01, "", "GUI", &M::mGUIScale, IParam::kFlagCannotAutomate),
  Int(kGUIWidth, "kGUIWidth", "GUI Width", 304, 2496, 832, "GUI", &M::mGUIWidth, IParam::kFlagCannotAutomate),
  Int(kGUIHeight, "kGUIHeight", "GUI Height", 446, 1338, 446, "GUI", &M::mGUIHeight, IParam::kFlagCannotAutomate),
  Enum(kTooltips, "kTooltips", "Toggle Tooltips", kToggleTexts, 1, "GUI", &M::mTooltips, IParam::kFlagCannotAutomate),
  Dbl(kOut_IL, "kOut_IL", "OUT:IL", -144.0, 144.0, -144.0, 0.1, "LU", "Automation", nullptr),
  Dbl(kOut_SL, "kOut_SL", "OUT:SL", -144.0, 144.0, -144.0, 0.1, "LU", "Automation", nullptr),
  Dbl(kOut_ML, "kOut_ML", "OUT:ML", -144.0, 144.0, -144.0, 0.1, "LU", "Automation", nullptr),
  Dbl(kOut_LRA, "kOut_LRA", "OUT:LRA", -144.0, 144.0, 0.0, 0.1, "LU", "Automation", nullptr),
  Dbl(kOut_PLR, "kOut_PLR", "OUT:PLR", -144.0, 144.0, 0.0, 0.1, "LU", "Automation", nullptr),
  Dbl(kOut_PSR, "kOut_PSR", "OUT:PSR", -144.0, 144.0, 0.0, 0.1, "LU", "Automation", nullptr),
  Dbl(kOut_PeakTP, "kOut_PeakTP", "OUT:Peak/TP", -144.0, 144.0, -144.0, 0.1, "dBFS", "Automation", nullptr),
  Dbl(kOut_Dialog_Percentage, "kOut_Dialog_Percentage", "OUT:Dialog Percentage", 0.0, 100.0, 0.0, 1.0, "%", "Automation", nullptr),
  Int(kOut_Dialog_Presence, "kOut_Dialog_Presence", "OUT:Dialog Presence", 0, 1, 0, "Automation", nullptr),
  Dbl(kOut_SL_Max, "kOut_SL_Max", "OUT:SL Max", -144.0, 144.0, -144.0, 0.1, "LU", "Automation", nullptr),
  Dbl(kOut_ML_Max, "kOut_ML_Max", "OUT:ML Max", -144.0, 144.0, -144.0, 0.1, "LU", "Automation", nullptr),
  Dbl(kOut_LRA_Low, "kOut_LRA_Low", "OUT:LRA Low", -144.0, 144.0, -144.0, 0.1, "LU", "Automation", nullptr),
  Dbl(kOut_LRA_High, "kOut_LRA_High", "OUT:LRA High", -144.0, 144.0, -144.0, 0.1, "LU", "Automation", nullptr),
  Dbl(kOut_PeakTP_Max, "kOut_PeakTP_Max", "OUT:Peak/TP Max", -144.0, 144.0, -144.0, 0.1, "dBFS", "Automation", nullptr),
  Int(kOut_IL_Max_Alert, "kOut_IL_Max_Alert", "OUT:IL Max Alert", 0, 1, 0, "Automation", nullptr),
  Int(kOut_SL_Max_Alert, "kOut_SL_Max_Alert", "OUT:SL Max Alert", 0, 1, 0, "Automation", nullptr),
  Int(kOut_ML_Max_Alert, "kOut_ML_Max_Alert", "OUT:ML Max Alert", 0, 1, 0, "Automation", nullptr),
  Int(kOut_PeakTP_Max_Alert, "kOut_PeakTP_Max_Alert", "OUT:Peak/TP Max Alert", 0, 1, 0, "Automation", nullptr),
  Enum(kGUILayout, "kGUILayout", "GUI Layout", kLayoutTexts, 1, "GUI", &M::mGUILayout),
  Enum(kDisplayMode, "kDisplayMode", "DisplayMode", kSwitchTexts, 0, "GUI", &M::mDisplayMode),
  Enum(kSetup, "kSetup", "Setup", kSwitchTexts, 0, "GUI", &M::mSetup),
  Enum(kSetupPage, "kSetupPage", "SetupPage", kSetupPageTexts, 0, "GUI", &M::mSetupPage),
  Enum(kSync, "kSync", "Sync", kSwitchTexts, 0, "Measurement", &M::mSync),
  Enum(kMeterReset, "kMeterReset", "Reset", kSwitchTexts, 0, "Measurement", &M::mMeterReset),
  Enum(kPlay, "kPlay", "Play", kSwitchTexts, 1, "Measurement", &M::mPlay),
  Enum(kWriteAutomationData, "kWriteAutomationData", "WriteAutomationData", kSwitchTexts, 0, "Automation", &M::mWriteAutomationData),
  Dbl(kPreGain, "kPreGain", "PreGain", -60.0, 60.0, 0.0, 0.1, "dB", "Processing", &M::mPreGain),
  Enum(kMatch_IL, "kMatch_IL", "Match IL", kSwitchTexts, 0, "Measurement", &M::mMatchIL),
  Enum(kMatch_SL, "kMatch_SL", "Match SL", kSwitchTexts, 0, "Measurement", &M::mMatchSL),
  Enum(kMatch_ML, "kMatch_ML", "Match ML", kSwitchTexts, 0, "Measurement", &M::mMatchML),
  Dbl(kLoudness_Target, "kLoudness_Target", "Loudness Target Level", -144.0, 144.0, -18.0, 0.1, "dBFS", "Settings", &M::mLoudnessTarget),
  Dbl(kPeak_Limit, "kPeak_Limit", "Max Peak Target Level", -144.0, 144.0, -1.0, 0.1, "dBFS", "Settings", &M::mPeakLimit),
  Enum(kEnableLimiter, "kEnableLimiter", "Enable Limiter", kSwitchTexts, 0, "Processing", &M::mEnableLimiter),
  Enum(kGate_mode, "kGate_mode", "Gating mode", kGateModeTexts, 0, "Settings", &M::mGateMode),
  Dbl(kSL_IntWindow, "kSL_IntWindow", "SL Integration Time", 10.0, 60000.0, 3000.0, 1.0, "ms", "Settings", &M::mSLIntWindow),
  Dbl(kML_IntWindow, "kML_IntWindow", "ML Integration Time", 10.0, 60000.0, 600.0, 1.0, "ms", "Settings", &M::mMLIntWindow),
  Enum(kChannelConfig, "kChannelConfig", "Channel Config", kChannelConfigTexts, 0, "Settings", &M::mChannelConfig),
  Enum(kChannelRouting, "kChannelRouting", "Channel Routing", kChannelRoutingTexts, 1, "Settings", &M::mChannelRouting),
  Enum(kUnitMode, "kUnitMode", "LM Unit Mode", kUnitModeTexts, 0, "Settings", &M::mUnitMode),
  Dbl(kRefOffset, "kRefOffset", "Reference Offset", -120.0, 120.0, 0.0, 0.1, "dBFS", "Settings", &M::mRefOffset),
  Enum(kWFilterMode, "kWFilterMode", "WFilter Mode", kWFilterModeTexts, 0, "Settings", &M::mWFilterMode),
  Dbl(kWFilterLCFreq, "kWFilterLCFreq", "Custom WFilter LC Freq", 10.0, 22000.0, 300.0, 1.0, "Hz", "Settings", &M::mWFilterLCFreq),
  Enum(kWFilterLCSlope, "kWFilterLCSlope", "Custom WFilter LC Slope", kSlopeTexts, 0, "Settings", &M::mWFilterLCSlope),
  Dbl(kWFilterHCFreq, "kWFilterHCFreq", "Custom WFilter HC Freq", 10.0, 22000.0, 16000.0, 1.0, "Hz", "Settings", &M::mWFilterHCFreq),
  Enum(kWFilterHCSlope, "kWFilterHCSlope", "Custom WFilter HC Slope", kSlopeTexts, 0, "Settings", &M::mWFilterHCSlope),
  Enum(kLRange_mode, "kLRange_mode", "Loudness Range Mode", kRangeModeTexts, 2, "Settings", &M::mLRangeMode),
  Enum(kTruePeak_mode, "kTruePeak_mode", "Peak Mode", kPeakModeTexts, 0, "Settings", &M::mTruePeakMode),
  Enum(kTimerMode, "kTimerMode", "Timer Mode", kTimerModeTexts, 0, "Settings", &M::mTimerMode),
  Enum(kIL_Min_Mode, "kIL_Min_Mode", "IL Min Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kIL_Min_Level, "kIL_Min_Level", "IL Min Level", -144.0, 144.0, -19.0, 0.1, "dBFS", "Settings", nullptr),
  Dbl(kIL_Min_Period, "kIL_Min_Period", "IL Min Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kILDial_Min_Mode, "kILDial_Min_Mode", "IL Dial Min Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kILDial_Min_Level, "kILDial_Min_Level", "IL Dial Min Level", -144.0, 144.0, -19.0, 0.1, "dBFS", "Settings", nullptr),
  Dbl(kILDial_Min_Period, "kILDial_Min_Period", "IL Dial Min Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kSL_Min_Mode, "kSL_Min_Mode", "SL Min Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kSL_Min_Level, "kSL_Min_Level", "SL Min Level", -144.0, 144.0, -21.0, 0.1, "dBFS", "Settings", nullptr),
  Dbl(kSL_Min_Period, "kSL_Min_Period", "SL Min Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kML_Min_Mode, "kML_Min_Mode", "ML Min Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kML_Min_Level, "kML_Min_Level", "ML Min Level", -144.0, 144.0, -24.0, 0.1, "dBFS", "Settings", nullptr),
  Dbl(kML_Min_Period, "kML_Min_Period", "ML Min Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kIL_Max_Mode, "kIL_Max_Mode", "IL Max Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kIL_Max_Level, "kIL_Max_Level", "IL Max Level", -144.0, 144.0, -17.0, 0.1, "dBFS", "Settings", nullptr),
  Dbl(kIL_Max_Period, "kIL_Max_Period", "IL Max Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kILDial_Max_Mode, "kILDial_Max_Mode", "IL Dial Max Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kILDial_Max_Level, "kILDial_Max_Level", "IL Dial Max Level", -144.0, 144.0, -17.0, 0.1, "dBFS", "Settings", nullptr),
  Dbl(kILDial_Max_Period, "kILDial_Max_Period", "IL Dial Max Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kSL_Max_Mode, "kSL_Max_Mode", "SL Max Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kSL_Max_Level, "kSL_Max_Level", "SL Max Level", -144.0, 144.0, -15.0, 0.1, "dBFS", "Settings", nullptr),
  Dbl(kSL_Max_Period, "kSL_Max_Period", "SL Max Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kML_Max_Mode, "kML_Max_Mode", "ML Max Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kML_Max_Level, "kML_Max_Level", "ML Max Level", -144.0, 144.0, -12.0, 0.1, "dBFS", "Settings", nullptr),
  Dbl(kML_Max_Period, "kML_Max_Period", "ML Max Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kTP_Max_Mode, "kTP_Max_Mode", "TP Max Mode", kAlertModeTexts, 2, "Settings", nullptr),
  Dbl(kTP_Max_Level, "kTP_Max_Level", "TP Max Level", -144.0, 144.0, -1.0, 0.1, "dBFS", "Settings", nullptr),
  Dbl(kTP_Max_Period, "kTP_Max_Period", "TP Max Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kPeak_Max_Mode, "kPeak_Max_Mode", "Peak Max Mode", kAlertModeTexts, 2, "Settings", nullptr),
  Dbl(kPeak_Max_Level, "kPeak_Max_Level", "Peak Max Level", -144.0, 144.0, -1.0, 0.1, "dBFS", "Settings", nullptr),
  Dbl(kPeak_Max_Period, "kPeak_Max_Period", "Peak Max Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kLRA_Min_Mode, "kLRA_Min_Mode", "LRA Min Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kLRA_Min_Level, "kLRA_Min_Level", "LRA Min Level", 0.0, 144.0, 15.0, 0.1, "LU", "Settings", nullptr),
  Dbl(kLRA_Min_Period, "kLRA_Min_Period", "LRA Min Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kLRADial_Min_Mode, "kLRADial_Min_Mode", "LRADial Min Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kLRADial_Min_Level, "kLRADial_Min_Level", "LRADial Min Level", 0.0, 144.0, 15.0, 0.1, "LU", "Settings", nullptr),
  Dbl(kLRADial_Min_Period, "kLRADial_Min_Period", "LRADial Min Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kPLR_Min_Mode, "kPLR_Min_Mode", "PLR Min Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kPLR_Min_Level, "kPLR_Min_Level", "PLR Min Level", 0.0, 144.0, 15.0, 0.1, "LU", "Settings", nullptr),
  Dbl(kPLR_Min_Period, "kPLR_Min_Period", "PLR Min Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kPSR_Min_Mode, "kPSR_Min_Mode", "PSR Min Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kPSR_Min_Level, "kPSR_Min_Level", "PSR Min Level", -12.0, 144.0, 15.0, 0.1, "LU", "Settings", nullptr),
  Dbl(kPSR_Min_Period, "kPSR_Min_Period", "PSR Min Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Enum(kDialog_Min_Mode, "kDialog_Min_Mode", "Dialog Min Mode", kAlertModeTexts, 0, "Settings", nullptr),
  Dbl(kDialog_Min_Level, "kDialog_Min_Level", "Dialog Min Level", 0.0, 100.0, 15.0, 0.1, "%", "Settings", nullptr),
  Dbl(kDialog_Min_Period, "kDialog_Min_Period", "Dialog Min Period", 0.0, 60.0, 0.0, 1.0, "s", "Settings", nullptr, 0, 0.0, "Instant"),
  Dbl(kMaxVal_lm, "kMaxVal_lm", "LM Max Level", -144.0, 144.0, 0.0, 0.1, "dBFS", "Settings", &M::mMaxValLm),
  Dbl(kMeterSplit_lm_Val1, "kMeterSplit_lm_Val1", "LM Split1 Level", -144.0, 144.0, -9.0, 0.1, "dBFS", "Settings", &M::mMeterSplitLmVal1),
  Dbl(kMeterSplit_lm_Val2, "kMeterSplit_lm_Val2", "LM Split2 Level", -144.0, 144.0, -18.0, 0.1, "dBFS", "Settings", &M::mMeterSplitLmVal2),
  Dbl(kMeterSplit_lm_Val3, "kMeterSplit_lm_Val3", "LM Split3 Level", -144.0, 144.0, -24.0, 0.1, "dBFS", "Settings", &M::mMeterSplitLmVal3),
  Dbl(kMeterSplit_lm_Val4, "kMeterSplit_lm_Val4", "LM Split4 Level", -144.0, 144.0, -30.0, 0.1, "dBFS", "Settings", &M::mMeterSplitLmVal4),
  Dbl(kMinVal_lm, "kMinVal_lm", "LM Min Level", -144.0, 144.0, -36.0, 0.1, "dBFS", "Settings", &M::mMinValLm),
  Enum(kScaleLabelMode_lm, "kScaleLabelMode_lm", "LM Scale", kLMScaleTexts, 0, "Settings", &M::mScaleLabelModeLm),
  Int(kColor_MeterPeakLED_lmc, "kColor_MeterPeakLED_lmc", "LMC1", 0, 16777215, 0xFF382D, "Settings", &M::mColorMeterPeakLEDLmc),
  Int(kColor_MeterSplit1_lmc, "kColor_MeterSplit1_lmc", "LMC2", 0, 16777215, 0xFF382D, "Settings", &M::mColorMeterSplit1Lmc),
  Int(kColor_MeterSplit2_lmc, "kColor_MeterSplit2_lmc", "LMC3", 0, 16777215, 0xB6C0C5, "Settings", &M::mColorMeterSplit2Lmc),
  Int(kColor_MeterSplit3_lmc, "kColor_MeterSplit3_lmc", "LMC4", 0, 16777215, 0x5F85A7, "Settings", &M::mColorMeterSplit3Lmc),
  Int(kColor_MeterSplit4_lmc, "kColor_MeterSplit4_lmc", "LMC5", 0, 16777215, 0x386B95, "Settings", &M::mColorMeterSplit4Lmc),
  Int(kColor_MeterSplit5_lmc, "kColor_MeterSplit5_lmc", "LMC6", 0, 16777215, 0x205079, "Settings", &M::mColorMeterSplit5Lmc),
  Dbl(kMaxVal_pk, "kMaxVal_pk", "Peak MMax Level", -144.0, 144.0, 6.0, 0.1, "dBFS", "Settings", &M::mMaxValPk),
  Dbl(kMeterSplit_pk_Val1, "kMeterSplit_pk_Val1", "Peak Split1 Level", -144.0, 144.0, 0.0, 0.1, "dBFS", "Settings", &M::mMeterSplitPkVal1),
  Dbl(kMeterSplit_pk_Val2, "kMeterSplit_pk_Val2", "Peak Split2 Level", -144.0, 144.0, -6.0, 0.1, "dBFS", "Settings", &M::mMeterSplitPkVal2),
  Dbl(kMeterSplit_pk_Val3, "kMeterSplit_pk_Val3", "Peak Split3 Level", -144.0, 144.0, -18.0, 0.1, "dBFS", "Settings", &M::mMeterSplitPkVal3),
  Dbl(kMeterSplit_pk_Val4, "kMeterSplit_pk_Val4", "Peak Split4 Level", -144.0, 144.0, -30.0, 0.1, "dBFS", "Settings", &M::mMeterSplitPkVal4),
  Dbl(kMinVal_pk, "kMinVal_pk", "Peak Min Level", -144.0, 144.0, -60.0, 0.1, "dBFS", "Settings", &M::mMinValPk),
  Enum(kScaleLabelMode_pk, "kScaleLabelMode_pk", "Peak Scale", kPeakScaleTexts, 0, "Settings", &M::mScaleLabelModePk),
  Int(kColor_MeterPeakLED_pkc, "kColor_MeterPeakLED_pkc", "PKC1", 0, 16777215, 0xFF382D, "Settings", &M::mColorMeterPeakLEDPkc),
  Int(kColor_MeterSplit1_pkc, "kColor_MeterSplit1_pkc", "PKC2", 0, 16777215, 0xFF382D, "Settings", &M::mColorMeterSplit1Pkc),
  Int(kColor_MeterSplit2_pkc, "kColor_MeterSplit2_pkc", "PKC3", 0, 16777215, 0x919898, "Settings", &M::mColorMeterSplit2Pkc),
  Int(kColor_MeterSplit3_pkc, "kColor_MeterSplit3_pkc", "PKC4", 0, 16777215, 0x808689, "Settings", &M::mColorMeterSplit3Pkc),
  Int(kColor_MeterSplit4_pkc, "kColor_MeterSplit4_pkc", "PKC5", 0, 16777215, 0x505358, "Settings", &M::mColorMeterSplit4Pkc),
  Int(kColor_MeterSplit5_pkc, "kColor_MeterSplit5_pkc", "PKC6", 0, 16777215, 0x2B2C30, "Settings", &M::mColorMeterSplit5Pkc),
  Int(kColor_Reserved1_Readoutc, "kColor_Reserved1_Readoutc", "RVC11", 0, 16777215, 0x000000, "Settings", nullptr),
  Int(kColor_BG_Readoutc, "kColor_BG_Readoutc", "RVC12", 0, 16777215, 0x232323, "Settings", &M::mColorBGReadoutc),
  Int(kColor_Reserved2_Readoutc, "kColor_Reserved2_Readoutc", "RVC13", 0, 16777215, 0x000000, "Settings", nullptr),
  Int(kColor_BG_ILc, "kColor_BG_ILc", "RVC21", 0, 16777215, 0x434343, "Settings", &M::mColorBGILc),
  Int(kColor_Label_ILc, "kColor_Label_ILc", "RVC22", 0, 16777215, 0xA7A8AC, "Settings", &M::mColorLabelILc),
  Int(kColor_BGI_ILc, "kColor_BGI_ILc", "RVC23", 0, 16777215, 0x1E1E1E, "Settings", &M::mColorBGIILc),
  Int(kColor_Text_ILc, "kColor_Text_ILc", "RVC24", 0, 16777215, 0xD7D7D7, "Settings", &M::mColorTextILc),
  Int(kColor_BG_SLc, "kColor_BG_SLc", "RVC31", 0, 16777215, 0x434343, "Settings", &M::mColorBGSLc),
  Int(kColor_Label_SLc, "kColor_Label_SLc", "RVC32", 0, 16777215, 0xA7A8AC, "Settings", &M::mColorLabelSLc),
  Int(kColor_BGI_SLc, "kColor_BGI_SLc", "RVC33", 0, 16777215, 0x1E1E1E, "Settings", &M::mColorBGISLc),
  Int(kColor_Text_SLc, "kColor_Text_SLc", "RVC34", 0, 16777215, 0xD7D7D7, "Settings", &M::mColorTextSLc),
  Int(kColor_BG_MLc, "kColor_BG_MLc", "RVC41", 0, 16777215, 0x434343, "Settings", &M::mColorBGMLc),
  Int(kColor_Label_MLc, "kColor_Label_MLc", "RVC42", 0, 16777215, 0xA7A8AC, "Settings", &M::mColorLabelMLc),
  Int(kColor_BGI_MLc, "kColor_BGI_MLc", "RVC43", 0, 16777215, 0x1E1E1E, "Settings", &M::mColorBGIMLc),
  Int(kColor_Text_MLc, "kColor_Text_MLc", "RVC44", 0, 16777215, 0xD7D7D7, "Settings", &M::mColorTextMLc),
  Int(kColor_BG_Timec, "kColor_BG_Timec", "RVC51", 0, 16777215, 0x434343, "Settings", &M::mColorBGTimec),
  Int(kColor_Label_Timec, "kColor_Label_Timec", "RVC52", 0, 16777215, 0xA7A8AC, "Settings", &M::mColorLabelTimec),
  Int(kColor_BGI_Timec, "kColor_BGI_Timec", "RVC53", 0, 16777215, 0x1E1E1E, "Settings", &M::mColorBGITimec),
  Int(kColor_Text_Timec, "kColor_Text_Timec", "RVC54", 0, 16777215, 0xD7D7D7, "Settings", &M::mColorTextTimec),
  Int(kColor_BG_Rangec, "kColor_BG_Rangec", "RVC61", 0, 16777215, 0x434343, "Settings", &M::mColorBGRangec),
  Int(kColor_Label_Rangec, "kColor_Label_Rangec", "RVC62", 0, 16777215, 0xA7A8AC, "Settings", &M::mColorLabelRangec),
  Int(kColor_BGI_Rangec, "kColor_BGI_Rangec", "RVC63", 0, 16777215, 0x1E1E1E, "Settings", &M::mColorBGIRangec),
  Int(kColor_Text_Rangec, "kColor_Text_Rangec", "RVC64", 0, 16777215, 0xD7D7D7, "Settings", &M::mColorTextRangec),
  Int(kColor_BG_Peakc, "kColor_BG_Peakc", "RVC71", 0, 16777215, 0x434343, "Settings", &M::mColorBGPeakc),
  Int(kColor_Label_Peakc, "kColor_Label_Peakc", "RVC72", 0, 16777215, 0xA7A8AC, "Settings", &M::mColorLabelPeakc),
  Int(kColor_BGI_Peakc, "kColor_BGI_Peakc", "RVC73", 0, 16777215, 0x1E1E1E, "Settings", &M::mColorBGIPeakc),
  Int(kColor_Text_Peakc, "kColor_Text_Peakc", "RVC74", 0, 16777215, 0xD7D7D7, "Settings", &M::mColorTextPeakc),
  Enum(kExportDecimalFormat, "kExportDecimalFormat", "Export Decimal Format", kDecimalFormatTexts, 0, "Settings", &M::mExportDecimalFormat),
  Enum(kExportCSVSeparator, "kExportCSVSeparator", "Export CSV Data Separator", kSeparatorTexts, 0, "Settings", &M::mExportCSVSeparator),
  Enum(kAutoExportLogCSV, "kAutoExportLogCSV", "AutoExportLogCSV", kSwitchTexts, 0, "Settings", &M::mAutoExportLogCSV),
  Enum(kCSVExport_IL, "kCSVExport_IL", "CSV Export IL", kSwitchTexts, 1, "Settings", &M::mCSVExportIL),
  Enum(kCSVExport_SL, "kCSVExport_SL", "CSV Export SL", kSwitchTexts, 1, "Settings", &M::mCSVExportSL),
  Enum(kCSVExport_ML, "kCSVExport_ML", "CSV Export ML", kSwitchTexts, 1, "Settings", &M::mCSVExportML),
  Enum(kCSVExport_LRA, "kCSVExport_LRA", "CSV Export LRA", kSwitchTexts, 1, "Settings", &M::mCSVExportLRA),
  Enum(kCSVExport_PxR, "kCSVExport_PxR", "CSV Export PxR", kSwitchTexts, 1, "Settings", &M::mCSVExportPxR),
  Enum(kCSVExport_TP, "kCSVExport_TP", "CSV Export TP", kSwitchTexts, 1, "Settings", &M::mCSVExportTP),
  Enum(kCSVExport_PK, "kCSVExport_PK", "CSV Export PK", kSwitchTexts, 1, "Settings", &M::mCSVExportPK),
  Enum(kCSVExport_SLMAX, "kCSVExport_SLMAX", "CSV Export SLMAX", kSwitchTexts, 1, "Settings", &M::mCSVExportSLMAX),
  Enum(kCSVExport_MLMAX, "kCSVExport_MLMAX", "CSV Export MLMAX", kSwitchTexts, 1, "Settings", &M::mCSVExportMLMAX),
  Enum(kCSVExport_LRALOW, "kCSVExport_LRALOW", "CSV Export LRALOW", kSwitchTexts, 1, "Settings", &M::mCSVExportLRALOW),
  Enum(kCSVExport_LRAHIG, "kCSVExport_LRAHIG", "CSV Export LRAHIG", kSwitchTexts, 1, "Settings", &M::mCSVExportLRAHIG),
  Enum(kCSVExport_TPMAX, "kCSVExport_TPMAX", "CSV Export TPMAX", kSwitchTexts, 1, "Settings", &M::mCSVExportTPMAX),
  Enum(kCSVExport_PKMAX, "kCSVExport_PKMAX", "CSV Export PKMAX", kSwitchTexts, 1, "Settings", &M::mCSVExportPKMAX),
  Enum(kCSVExport_AlertLM, "kCSVExport_AlertLM", "CSV Export AlertLM", kSwitchTexts, 1, "Settings", &M::mCSVExportAlertLM),
  Enum(kCSVExport_AlertLRA, "kCSVExport_AlertLRA", "CSV Export AlertLRA", kSwitchTexts, 1, "Settings", &M::mCSVExportAlertLRA),
  Enum(kCSVExport_TPOVER, "kCSVExport_TPOVER", "CSV Export TPOVER", kSwitchTexts, 1, "Settings", &M::mCSVExportTPOVER),
  Enum(kCSVExport_PKOVER, "kCSVExport_PKOVER", "CSV Export PKOVER", kSwitchTexts, 1, "Settings", &M::mCSVExportPKOVER),
  Enum(kCSVExport_MARKED, "kCSVExport_MARKED", "CSV Export MARKED", kSwitchTexts, 1, "Settings", &M::mCSVExportMARKED),
  Enum(kCSVExport_DIALPRESENT, "kCSVExport_DIALPRESENT", "CSV Export DIALPRESENT", kSwitchTexts, 1, "Settings", &M::mCSVExportDIALPRESENT),
  Enum(kGraphTimescale, "kGraphTimescale", "Graph Timescale", kGraphTimescaleTexts, 2, "Settings", &M::mGraphTimescale),
  Enum(kGraphScroll, "kGraphScroll", "Graph Scroll", kSwitchTexts, 1, "Settings", &M::mGraphScroll, IParam::kFlagMeta),
  Enum(kGraph_IL, "kGraph_IL", "Graph IL", kSwitchTexts, 1, "Settings", &M::mGraphIL),
  Enum(kGraph_SL, "kGraph_SL", "Graph SL", kSwitchTexts, 1, "Settings", &M::mGraphSL),
  Enum(kGraph_ML, "kGraph_ML", "Graph ML", kSwitchTexts, 1, "Settings", &M::mGraphML),
  Enum(kGraph_LRA, "kGraph_LRA", "Graph LRA", kSwitchTexts, 0, "Settings", &M::mGraphLRA),
  Enum(kGraph_AlertLM, "kGraph_AlertLM", "Graph Alert LM", kSwitchTexts, 0, "Settings", &M::mGraphAlertLM),
  Enum(kGraph_AlertPeak, "kGraph_AlertPeak", "Graph Alert Peak", kSwitchTexts, 0, "Settings", &M::mGraphAlertPeak),
  Enum(kGraph_LoudnessTarget, "kGraph_LoudnessTarget", "Graph Loudness Target", kSwitchTexts, 0, "Settings", &M::mGraphLoudnessTarget),
  Enum(kGraph_AlertRange, "kGraph_AlertRange", "Graph Alert Range", kSwitchTexts, 0, "Settings", &M::mGraphAlertRange),
  Enum(kGraph_DialogPresence, "kGraph_DialogPresence", "Graph Dialog Presence", kSwitchTexts, 0, "Settings", &M::mGraphDialogPresence),
  Enum(kGraph_Store, "kGraph_Store", "Graph Store", kSwitchTexts, 1, "Settings", &M::mGraphStore),
  Enum(kDistributionDisplayMode, "kDistributionDisplayMode", "Distribution Display Mode", kDistributionTexts, 2, "Settings", &M::mDistributionDisplayMode),
  Enum(kGraph_PLR, "kGraph_PLR", "Graph PLR", kSwitchTexts, 0, "Settings", &M::mGraphPLR),
  Enum(kGraph_PSR, "kGraph_PSR", "Graph PSR", kSwitchTexts, 0, "Settings", &M::mGraphPSR),
  Enum(kOnlineUpdateCheck, "kOnlineUpdateCheck", "Online Update Check", kSwitchTexts, 1, "GUI", &M::mOnlineUpdateCheck, IParam::kFlagCannotAutomate),
  Enum(kMeasurementMode, "kMeasurementMode", "Measurement Mode", kMeasurementModeTexts, 0, "Settings", &M::mMeasurementMode),
};

// Kept outside kParamTable with no mirror and an empty group, so StoreMirror never looks it up.
const ParamDef kFixedGuiScaleParam =
  Enum(kActionGuiScalePreset, "kFixedGuiScale", "Fixed GUI Scale", kFixedGuiScaleTexts, 2, "", nullptr);
