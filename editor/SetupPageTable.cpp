/*
 * Describes the seven setup pages as constant tables of SetupRow values, plus the text styles and
 * field looks to draw them with. Small constexpr helpers each build one kind of row, filling
 * SetupRow's fields in declaration order and leaving the rest at their member defaults, so each
 * page is a flat list read from first row to last. In GUI 1 and GUI 2 every Load or Save button is
 * followed by a File row on the same rectangle, and each meter's Range rows name their neighbours
 * above and below. kSetupPages joins page names to spans over these rows.
 */
#include "editor/SetupPageTable.h"

#include "plugin/Orvalen3Params.h"

namespace
{
// Passed as the trailing small argument of Menu and Button so the tables read kSmall instead of a
// bare true; rows that leave it out take the large look.
constexpr bool kSmall = true;
using K = ESetupKind;

// Sets only kind and rectangle: these helpers use aggregate initialisation with fewer values than
// fields, so id stays -1, text null, small false, and the Range and File fields keep their
// defaults.
constexpr SetupRow Panel(float l, float t, float r, float b) { return {K::Panel, l, t, r, b}; }
// Heading, Caption and RowLabel rows differ only in kind, which SetupTextStyle maps to a style;
// the explicit -1 for id is there so the string reaches text, the next field.
constexpr SetupRow Heading(float l, float t, float r, float b, const char* s) { return {K::Heading, l, t, r, b, -1, s}; }
constexpr SetupRow Caption(float l, float t, float r, float b, const char* s) { return {K::Caption, l, t, r, b, -1, s}; }
// A caption over a check box: as wide as the column pitch (45) rather than the box, centred on the box,
// so the longer captions ("SL Max", "Marked") fit without touching their neighbours.
constexpr SetupRow CheckCaption(float x, float t, const char* s) { return Caption(x - 6, t, x + 38, t + 12, s); }
// In Alerts 1 and 2 two row labels 12 high are stacked ("IL" over "Dial") to make a two-line label
// beside a single row of fields.
constexpr SetupRow RowLabel(float l, float t, float r, float b, const char* s) { return {K::RowLabel, l, t, r, b, -1, s}; }
// Menu and Button are the only helpers that take small; Value, Range, Colour, Check and File rows
// always carry small false.
constexpr SetupRow Menu(float l, float t, float r, float b, int param, bool small = false)
{
  // The null text fills the slot before small so that small lands in the right field; the argument
  // order follows SetupRow's member order.
  return {K::Menu, l, t, r, b, param, nullptr, small};
}
// Value, Colour and Check rows hold just a parameter index in id; only their kind tells them
// apart.
constexpr SetupRow Value(float l, float t, float r, float b, int param) { return {K::Value, l, t, r, b, param}; }
// lower and upper are parameter indices, not levels. In GUI 1 the Split2 row gives Split3 as lower
// and Split1 as upper, so the six rows chain Max, Split1 to Split4, Min, each bounded by its
// neighbours; Max has no upper parameter and Min no lower one, both -1.
constexpr SetupRow Range(float l, float t, float r, float b, int param, int lower, int upper)
{
  // text and small take their defaults here only so that lower and upper reach their positions.
  return {K::Range, l, t, r, b, param, nullptr, false, lower, upper};
}
constexpr SetupRow Colour(float l, float t, float r, float b, int param) { return {K::Colour, l, t, r, b, param}; }
constexpr SetupRow Check(float l, float t, float r, float b, int param) { return {K::Check, l, t, r, b, param}; }
// In the tables action -1 appears only on Load and Save buttons, each followed by a File row on
// the same rectangle; Default buttons report their own action and use the small look.
constexpr SetupRow Button(float l, float t, float r, float b, int action, const char* caption, bool small = false)
{
  return {K::Button, l, t, r, b, action, caption, small};
}
// Lies over the button of the same rectangle created just before it, so it takes that button's clicks.
constexpr SetupRow File(float l, float t, float r, float b, int actionAfter, int fileAction, const char* extension,
                        int slot)
{
  // actionAfter goes into id and the extension into text, so a File row is laid out like a Button
  // whose text is a file type. Load rows pass fileAction 0 and Save rows 1, and slots 2 to 7 each
  // appear once across GUI 1 and GUI 2, so no two selectors share an entry; the meter tables use
  // "mcls" and the readout table "gcls".
  return {K::File, l, t, r, b, actionAfter, extension, false, -1, -1, fileAction, slot};
}

// Main 1
constexpr SetupRow kMain1Rows[] = {
  Panel(320, 56, 812, 372),
  Heading(344, 76, 494, 94, "Measurement"),
  Caption(348, 105, 412, 117, "Gate Mode"),
  Menu(348, 120, 412, 144, kGate_mode),
  Caption(421, 105, 499, 117, "S-Window (ms)"),
  Value(428, 120, 492, 144, kSL_IntWindow),
  Caption(501, 105, 579, 117, "M-Window (ms)"),
  Value(508, 120, 572, 144, kML_IntWindow),
  Caption(588, 105, 652, 117, "Meas. Mode"),
  Menu(588, 120, 652, 144, kMeasurementMode),
  Heading(344, 164, 494, 182, "Channel Settings"),
  Caption(348, 193, 412, 205, "Ch-Config"),
  Menu(348, 208, 412, 232, kChannelConfig, kSmall),
  Caption(428, 193, 492, 205, "Ch-Routing"),
  Menu(428, 208, 492, 232, kChannelRouting, kSmall),
  Caption(508, 193, 572, 205, "Unit"),
  Menu(508, 208, 572, 232, kUnitMode),
  Caption(588, 193, 652, 205, "Offset (db)"),
  Value(588, 208, 652, 232, kRefOffset),
  Heading(344, 252, 494, 270, "Weighting Filter"),
  Caption(348, 281, 412, 293, "Filter Mode"),
  Menu(348, 296, 412, 320, kWFilterMode),
  Caption(421, 281, 499, 293, "LC Freq. (Hz)"),
  Value(428, 296, 492, 320, kWFilterLCFreq),
  Caption(508, 281, 572, 293, "LC Slope"),
  Menu(508, 296, 572, 320, kWFilterLCSlope, kSmall),
  Caption(581, 281, 659, 293, "HC Freq. (Hz)"),
  Value(588, 296, 652, 320, kWFilterHCFreq),
  Caption(668, 281, 732, 293, "HC Slope"),
  Menu(668, 296, 732, 320, kWFilterHCSlope, kSmall),
};

// Main 2
constexpr SetupRow kMain2Rows[] = {
  Panel(320, 56, 812, 372),
  Heading(344, 76, 494, 94, "Additional"),
  Caption(348, 105, 412, 117, "Dyn. Disp"),
  Menu(348, 120, 412, 144, kLRange_mode),
  Caption(428, 105, 492, 117, "Peak Mode"),
  Menu(428, 120, 492, 144, kTruePeak_mode, kSmall),
  Caption(508, 105, 572, 117, "Timer Mode"),
  Menu(508, 120, 572, 144, kTimerMode, kSmall),
};

// Alerts 1
constexpr SetupRow kAlerts1Rows[] = {
  Panel(320, 56, 812, 372),
  Heading(344, 76, 494, 94, "Min"),
  Heading(584, 76, 734, 94, "Max"),
  Caption(352, 105, 416, 117, "Mode"),
  Caption(426, 105, 490, 117, "Level (dBFS)"),
  Caption(500, 105, 564, 117, "Period (s)"),
  Caption(592, 105, 656, 117, "Mode"),
  Caption(666, 105, 730, 117, "Level (dBFS)"),
  Caption(740, 105, 804, 117, "Period (s)"),
  RowLabel(324, 125, 354, 137, "IL"),
  Menu(352, 120, 416, 144, kIL_Min_Mode),
  Value(426, 120, 490, 144, kIL_Min_Level),
  Value(500, 120, 564, 144, kIL_Min_Period),
  Menu(592, 120, 656, 144, kIL_Max_Mode),
  Value(666, 120, 730, 144, kIL_Max_Level),
  Value(740, 120, 804, 144, kIL_Max_Period),
  RowLabel(324, 155, 354, 167, "IL"),
  RowLabel(324, 167, 354, 179, "Dial"),
  Menu(352, 156, 416, 180, kILDial_Min_Mode),
  Value(426, 156, 490, 180, kILDial_Min_Level),
  Value(500, 156, 564, 180, kILDial_Min_Period),
  Menu(592, 156, 656, 180, kILDial_Max_Mode),
  Value(666, 156, 730, 180, kILDial_Max_Level),
  Value(740, 156, 804, 180, kILDial_Max_Period),
  RowLabel(324, 197, 354, 209, "SL"),
  Menu(352, 192, 416, 216, kSL_Min_Mode),
  Value(426, 192, 490, 216, kSL_Min_Level),
  Value(500, 192, 564, 216, kSL_Min_Period),
  Menu(592, 192, 656, 216, kSL_Max_Mode),
  Value(666, 192, 730, 216, kSL_Max_Level),
  Value(740, 192, 804, 216, kSL_Max_Period),
  RowLabel(324, 233, 354, 245, "ML"),
  Menu(352, 228, 416, 252, kML_Min_Mode),
  Value(426, 228, 490, 252, kML_Min_Level),
  Value(500, 228, 564, 252, kML_Min_Period),
  Menu(592, 228, 656, 252, kML_Max_Mode),
  Value(666, 228, 730, 252, kML_Max_Level),
  Value(740, 228, 804, 252, kML_Max_Period),
  RowLabel(324, 269, 354, 281, "TP"),
  Menu(592, 264, 656, 288, kTP_Max_Mode),
  Value(666, 264, 730, 288, kTP_Max_Level),
  Value(740, 264, 804, 288, kTP_Max_Period),
  RowLabel(324, 305, 354, 317, "Peak"),
  Menu(592, 300, 656, 324, kPeak_Max_Mode),
  Value(666, 300, 730, 324, kPeak_Max_Level),
  Value(740, 300, 804, 324, kPeak_Max_Period),
};

// Alerts 2
constexpr SetupRow kAlerts2Rows[] = {
  Panel(320, 56, 812, 372),
  Heading(344, 76, 494, 94, "Min"),
  Caption(352, 105, 416, 117, "Mode"),
  Caption(426, 105, 490, 117, "Level (dB)"),
  Caption(500, 105, 564, 117, "Period (s)"),
  RowLabel(324, 125, 354, 137, "LRA"),
  Menu(352, 120, 416, 144, kLRA_Min_Mode),
  Value(426, 120, 490, 144, kLRA_Min_Level),
  Value(500, 120, 564, 144, kLRA_Min_Period),
  RowLabel(324, 155, 354, 167, "LRA"),
  RowLabel(324, 167, 354, 179, "Dial"),
  Menu(352, 156, 416, 180, kLRADial_Min_Mode),
  Value(426, 156, 490, 180, kLRADial_Min_Level),
  Value(500, 156, 564, 180, kLRADial_Min_Period),
  RowLabel(324, 197, 354, 209, "PLR"),
  Menu(352, 192, 416, 216, kPLR_Min_Mode),
  Value(426, 192, 490, 216, kPLR_Min_Level),
  Value(500, 192, 564, 216, kPLR_Min_Period),
  RowLabel(324, 233, 354, 245, "PSR"),
  Menu(352, 228, 416, 252, kPSR_Min_Mode),
  Value(426, 228, 490, 252, kPSR_Min_Level),
  Value(500, 228, 564, 252, kPSR_Min_Period),
  Caption(352, 285, 416, 297, "Mode"),
  Caption(426, 285, 490, 297, "%"),
  Caption(500, 285, 564, 297, "Period (s)"),
  RowLabel(324, 299, 354, 311, "Dial"),
  RowLabel(324, 311, 354, 323, "Perc."),
  Menu(352, 300, 416, 324, kDialog_Min_Mode),
  Value(426, 300, 490, 324, kDialog_Min_Level),
  Value(500, 300, 564, 324, kDialog_Min_Period),
};

// GUI 1
constexpr SetupRow kGUI1Rows[] = {
  Panel(320, 56, 812, 372),
  Heading(344, 76, 542, 94, "SL/ML Meter/Graph"),
  Heading(344, 94, 412, 112, "Settings"), // ends before the Load button beside it
  Button(416, 96, 454, 114, -1, "Load"),
  File(416, 96, 454, 114, kActionLoadLoudnessMeterColors, 0, "mcls", 4),
  Button(458, 96, 496, 114, -1, "Save"),
  File(458, 96, 496, 114, kActionSaveLoudnessMeterColors, 1, "mcls", 5),
  Button(500, 96, 538, 114, kActionDefaultLoudnessMeterColors, "Default", kSmall),
  RowLabel(344, 135, 374, 147, "Over"),
  RowLabel(344, 167, 374, 179, "Max"),
  Range(384, 162, 448, 186, kMaxVal_lm, kMeterSplit_lm_Val1, -1),
  RowLabel(344, 199, 374, 211, "Split1"),
  Range(384, 194, 448, 218, kMeterSplit_lm_Val1, kMeterSplit_lm_Val2, kMaxVal_lm),
  RowLabel(344, 231, 374, 243, "Split2"),
  Range(384, 226, 448, 250, kMeterSplit_lm_Val2, kMeterSplit_lm_Val3, kMeterSplit_lm_Val1),
  RowLabel(344, 263, 374, 275, "Split3"),
  Range(384, 258, 448, 282, kMeterSplit_lm_Val3, kMeterSplit_lm_Val4, kMeterSplit_lm_Val2),
  RowLabel(344, 295, 374, 307, "Split4"),
  Range(384, 290, 448, 314, kMeterSplit_lm_Val4, kMinVal_lm, kMeterSplit_lm_Val3),
  RowLabel(344, 327, 374, 339, "Min"),
  Range(384, 322, 448, 346, kMinVal_lm, -1, kMeterSplit_lm_Val4),
  Caption(384, 118, 448, 130, "dBFS"),
  RowLabel(384, 350, 450, 362, "Meter Scale"),
  Menu(464, 338, 528, 362, kScaleLabelMode_lm),
  Colour(464, 130, 528, 154, kColor_MeterPeakLED_lmc),
  Colour(464, 178, 528, 202, kColor_MeterSplit1_lmc),
  Colour(464, 210, 528, 234, kColor_MeterSplit2_lmc),
  Colour(464, 242, 528, 266, kColor_MeterSplit3_lmc),
  Colour(464, 274, 528, 298, kColor_MeterSplit4_lmc),
  Colour(464, 306, 528, 330, kColor_MeterSplit5_lmc),
  Heading(544, 76, 742, 94, "Peak/TP Meter"),
  Heading(544, 94, 612, 112, "Settings"),
  Button(616, 96, 654, 114, -1, "Load"),
  File(616, 96, 654, 114, kActionLoadPeakMeterColors, 0, "mcls", 6),
  Button(658, 96, 696, 114, -1, "Save"),
  File(658, 96, 696, 114, kActionSavePeakMeterColors, 1, "mcls", 7),
  Button(700, 96, 738, 114, kActionDefaultPeakMeterColors, "Default", kSmall),
  RowLabel(544, 135, 574, 147, "Over"),
  RowLabel(544, 167, 574, 179, "Max"),
  Range(584, 162, 648, 186, kMaxVal_pk, kMeterSplit_pk_Val1, -1),
  RowLabel(544, 199, 574, 211, "Split1"),
  Range(584, 194, 648, 218, kMeterSplit_pk_Val1, kMeterSplit_pk_Val2, kMaxVal_pk),
  RowLabel(544, 231, 574, 243, "Split2"),
  Range(584, 226, 648, 250, kMeterSplit_pk_Val2, kMeterSplit_pk_Val3, kMeterSplit_pk_Val1),
  RowLabel(544, 263, 574, 275, "Split3"),
  Range(584, 258, 648, 282, kMeterSplit_pk_Val3, kMeterSplit_pk_Val4, kMeterSplit_pk_Val2),
  RowLabel(544, 295, 574, 307, "Split4"),
  Range(584, 290, 648, 314, kMeterSplit_pk_Val4, kMinVal_pk, kMeterSplit_pk_Val3),
  RowLabel(544, 327, 574, 339, "Min"),
  Range(584, 322, 648, 346, kMinVal_pk, -1, kMeterSplit_pk_Val4),
  Caption(584, 118, 648, 130, "dBFS"),
  Caption(584, 350, 650, 362, "Meter Scale"),
  Menu(664, 338, 728, 362, kScaleLabelMode_pk),
  Colour(664, 130, 728, 154, kColor_MeterPeakLED_pkc),
  Colour(664, 178, 728, 202, kColor_MeterSplit1_pkc),
  Colour(664, 210, 728, 234, kColor_MeterSplit2_pkc),
  Colour(664, 242, 728, 266, kColor_MeterSplit3_pkc),
  Colour(664, 274, 728, 298, kColor_MeterSplit4_pkc),
  Colour(664, 306, 728, 330, kColor_MeterSplit5_pkc),
};

// GUI 2
constexpr SetupRow kGUI2Rows[] = {
  Panel(320, 56, 812, 372),
  Heading(344, 76, 558, 94, "Readout Color Settings"),
  Button(680, 114, 744, 138, -1, "Load"),
  File(680, 114, 744, 138, kActionLoadReadoutColors, 0, "gcls", 2),
  Button(680, 146, 744, 170, -1, "Save"),
  File(680, 146, 744, 170, kActionSaveReadoutColors, 1, "gcls", 3),
  Button(680, 178, 744, 202, kActionDefaultReadoutColors, "Default", kSmall),
  Caption(384, 87, 448, 111, "Value"),
  Caption(456, 87, 520, 111, "BG1"),
  Caption(528, 87, 592, 111, "Label"),
  Caption(600, 87, 664, 111, "BG2"),
  RowLabel(344, 114, 408, 138, "IL"),
  Colour(384, 114, 448, 138, kColor_Text_ILc),
  Colour(456, 114, 520, 138, kColor_BGI_ILc),
  Colour(528, 114, 592, 138, kColor_Label_ILc),
  Colour(600, 114, 664, 138, kColor_BG_ILc),
  RowLabel(344, 146, 408, 170, "SL"),
  Colour(384, 146, 448, 170, kColor_Text_SLc),
  Colour(456, 146, 520, 170, kColor_BGI_SLc),
  Colour(528, 146, 592, 170, kColor_Label_SLc),
  Colour(600, 146, 664, 170, kColor_BG_SLc),
  RowLabel(344, 178, 408, 202, "ML"),
  Colour(384, 178, 448, 202, kColor_Text_MLc),
  Colour(456, 178, 520, 202, kColor_BGI_MLc),
  Colour(528, 178, 592, 202, kColor_Label_MLc),
  Colour(600, 178, 664, 202, kColor_BG_MLc),
  RowLabel(344, 210, 408, 234, "Time"),
  Colour(384, 210, 448, 234, kColor_Text_Timec),
  Colour(456, 210, 520, 234, kColor_BGI_Timec),
  Colour(528, 210, 592, 234, kColor_Label_Timec),
  Colour(600, 210, 664, 234, kColor_BG_Timec),
  RowLabel(344, 242, 408, 266, "Range"),
  Colour(384, 242, 448, 266, kColor_Text_Rangec),
  Colour(456, 242, 520, 266, kColor_BGI_Rangec),
  Colour(528, 242, 592, 266, kColor_Label_Rangec),
  Colour(600, 242, 664, 266, kColor_BG_Rangec),
  RowLabel(344, 274, 408, 298, "Peak"),
  Colour(384, 274, 448, 298, kColor_Text_Peakc),
  Colour(456, 274, 520, 298, kColor_BGI_Peakc),
  Colour(528, 274, 592, 298, kColor_Label_Peakc),
  Colour(600, 274, 664, 298, kColor_BG_Peakc),
  RowLabel(344, 306, 408, 330, "Frame"),
  Colour(384, 306, 448, 330, kColor_BG_Readoutc),
};

// Misc
constexpr SetupRow kMiscRows[] = {
  Panel(320, 56, 812, 372),
  Heading(344, 76, 558, 94, "CSV/Log Export Settings"),
  Caption(348, 105, 412, 117, "Dec. Format"),
  Menu(348, 120, 412, 144, kExportDecimalFormat, kSmall),
  Caption(424, 105, 496, 117, "CSV Data Sep."),
  Menu(428, 120, 492, 144, kExportCSVSeparator, kSmall),
  Caption(508, 105, 572, 117, "Auto Export"),
  Menu(508, 120, 572, 144, kAutoExportLogCSV),
  CheckCaption(348, 155, "IL"),
  Check(348, 170, 380, 194, kCSVExport_IL),
  CheckCaption(393, 155, "SL"),
  Check(393, 170, 425, 194, kCSVExport_SL),
  CheckCaption(438, 155, "ML"),
  Check(438, 170, 470, 194, kCSVExport_ML),
  CheckCaption(483, 155, "LRA"),
  Check(483, 170, 515, 194, kCSVExport_LRA),
  CheckCaption(528, 155, "PxR"),
  Check(528, 170, 560, 194, kCSVExport_PxR),
  CheckCaption(573, 155, "TP"),
  Check(573, 170, 605, 194, kCSVExport_TP),
  CheckCaption(618, 155, "PK"),
  Check(618, 170, 650, 194, kCSVExport_PK),
  CheckCaption(348, 205, "SL Max"),
  Check(348, 220, 380, 244, kCSVExport_SLMAX),
  CheckCaption(393, 205, "ML Max"),
  Check(393, 220, 425, 244, kCSVExport_MLMAX),
  CheckCaption(438, 205, "LRA L"),
  Check(438, 220, 470, 244, kCSVExport_LRALOW),
  CheckCaption(483, 205, "LRA H"),
  Check(483, 220, 515, 244, kCSVExport_LRAHIG),
  CheckCaption(528, 205, "TP Max"),
  Check(528, 220, 560, 244, kCSVExport_TPMAX),
  CheckCaption(573, 205, "PK Max"),
  Check(573, 220, 605, 244, kCSVExport_PKMAX),
  CheckCaption(348, 255, "Al. LM"),
  Check(348, 270, 380, 294, kCSVExport_AlertLM),
  CheckCaption(393, 255, "Al. RG"),
  Check(393, 270, 425, 294, kCSVExport_AlertLRA),
  CheckCaption(438, 255, "Al. TP"),
  Check(438, 270, 470, 294, kCSVExport_TPOVER),
  CheckCaption(483, 255, "Al. PK"),
  Check(483, 270, 515, 294, kCSVExport_PKOVER),
  CheckCaption(528, 255, "Marked"),
  Check(528, 270, 560, 294, kCSVExport_MARKED),
  CheckCaption(573, 255, "Dial"),
  Check(573, 270, 605, 294, kCSVExport_DIALPRESENT),
};
} // namespace

// Entries follow ESetupPage order, so kSetupPages[kSetupPageGui1] is GUI 1. Each span takes its
// length from its array, so rows can be added to a table with no count to update. A page added to
// the enum without an entry here is value-initialised to a null name and an empty span; an extra
// entry fails to compile.
const std::array<SetupPage, kNumSetupPages> kSetupPages = {{
  {"Main 1", kMain1Rows},
  {"Main 2", kMain2Rows},
  {"Alerts 1", kAlerts1Rows},
  {"Alerts 2", kAlerts2Rows},
  {"GUI 1", kGUI1Rows},
  {"GUI 2", kGUI2Rows},
  {"Misc", kMiscRows},
}};

// Only Heading and RowLabel have styles of their own; Caption and any other kind passed in fall to
// the centred 12-point default.
IText SetupTextStyle(ESetupKind kind)
{
  // One colour serves every text kind; size, font face and horizontal alignment are what set the
  // three styles apart.
  const IColor black(255, 0, 0, 0);
  switch (kind)
  {
  // Headings and row labels align to the near edge, so their text starts at the row's l coordinate
  // instead of being centred.
  case K::Heading: return IText(18.f, black, "Verdana Bold", EAlign::Near, EVAlign::Middle);
  case K::RowLabel: return IText(12.f, black, "Verdana Normal", EAlign::Near, EVAlign::Middle);
  // Captions are centred, which CheckCaption relies on: a caption from x - 6 to x + 38 over a box
  // from x to x + 32 leaves 6 on each side, so both share the centre x + 16.
  default: return IText(12.f, black, "Verdana Normal", EAlign::Center, EVAlign::Middle);
  }
}

// Builds a fresh look on each call. small changes only the label text size, 12 against 15 points;
// frame, roundness, background and frame colours are the same for both sizes.
IVControlLook SetupLook(bool small)
{
  IVControlLook look;
  look.mDrawFrame = true;
  look.mRoundness = 4.f;
  look.mFrameThickness = 1.f;
  look.mBackgroundColor = IColor(255, 19, 19, 19);
  look.mFrameColor = IColor(255, 63, 68, 73);
  look.mLabelText = IText(small ? 12.f : 15.f, IColor(255, 208, 209, 211), "Verdana Normal", EAlign::Center,
                          EVAlign::Middle);
  // The value text keeps the default style whatever small is, so only labels change size.
  look.mValueText = DEFAULT_TEXT;
  return look;
}

// Style for the strip at kPageSelectorRect; it is returned by value, so each call yields an
// independent copy that a caller may change without affecting other controls.
IVStyle PageSelectorStyle()
{
  IVStyle s;
  s.mHideCursor = true;
  s.mShowLabel = false;
  s.mShowValue = true;
  s.mDrawFrame = true;
  s.mDrawShadows = true;
  s.mEmboss = false;
  s.mRoundness = 0.f;
  s.mFrameThickness = 1.f;
  s.mShadowOffset = 3.f;
  s.mWidgetFrac = 1.f;
  s.mAngle = 0.f;
  // Nine colours filling the style's colour slots in order; the slot each one paints is set by its
  // position in the list, not by its value, so reordering them recolours different parts.
  s.mColors = {IColor(255, 148, 150, 160), IColor(255, 0, 0, 0),   IColor(255, 255, 255, 255),
               IColor(191, 20, 20, 20),    IColor(10, 0, 0, 0),     IColor(0, 0, 0, 0),
               IColor(255, 0, 0, 0),       IColor(255, 0, 255, 0),  IColor(255, 0, 0, 255)};
  s.mLabelText = IText(14.f, IColor(255, 0, 0, 0), "Verdana Bold", EAlign::Far, EVAlign::Middle);
  s.mValueText = DEFAULT_TEXT;
  return s;
}
