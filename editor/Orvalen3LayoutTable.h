#pragma once
// The editor's fixed layout as data: the hidden parameter controls, the header and footer rows and
// the six readouts. Rectangles are in base coordinates of the 832 x 446 editor.
#include "editor/ReadoutControls.h"
#include "kit/graphics/IGraphicsStructs.h"
#include "plugin/Orvalen3Params.h"

namespace layout
{
// The compact layout shows only the left strip of the editor.
inline constexpr int kCompactWidth = 304;

// Control tags looked up by other code.
inline constexpr int kCtrlTagPluginMenu = 1;
inline constexpr int kCtrlTagPresetMenu = 3;

// Parameters that get an invisible control, so the editor hears of their changes; inclusive ranges in
// creation order.
struct ParamRange
{
  int first, last;
};
inline constexpr ParamRange kHiddenParamRanges[] = {
  {kGUIScale, kTooltips},
  {kOnlineUpdateCheck, kOnlineUpdateCheck},
  {kOut_IL, kOut_PeakTP_Max_Alert},
  {kColor_MeterPeakLED_lmc, kColor_MeterSplit5_lmc},
  {kColor_MeterPeakLED_pkc, kColor_MeterSplit5_pkc},
  {kColor_Reserved1_Readoutc, kColor_Text_Peakc},
};

enum class ERow
{
  Panel,        // kit panel of one colour over rect
  Bitmap,       // static picture at the rect's top-left corner
  PresetMenu,   // the preset bar
  InfoMenu,     // the plug-in menu button
  UpdateIcon,   // update-available icon reporting action
  Switch,       // latching bitmap switch on param
  Push,         // momentary bitmap button on param
  ParamField,   // drag-and-type field on param
  UnitText,     // unit caption
  FileSelector, // invisible save dialog over one frame of the bitmap: action before, action2 after
};

enum class EStyle
{
  None,
  UnitSmall,
  Field18,
  Field14,
};

enum class EUnitText
{
  None,
  LoudnessWord, // "dB", "LU" or "LK" by "LM Unit Mode"
  LoudnessUnit, // the word followed by "FS" while "Reference Offset" is 0
  RangeUnit,    // the alternative unit words by "LM Unit Mode"
  PeakUnit,     // "dBFS" or "dBTP" by "Peak Mode"
  Time,         // "hh:mm:ss.s"
};

// How a row follows the editor's edges: none, a point entry or a rectangle entry with anchors.
struct RePos
{
  bool entry = false;
  bool rect = false;
  bool l = false, t = false, r = false, b = false; // point entries use r and b
};
inline constexpr RePos kNoEntry{};
inline constexpr RePos kPointFixed{true, false};
inline constexpr RePos kPointB{true, false, false, false, false, true};
inline constexpr RePos kRectR{true, true, false, false, true, false};
inline constexpr RePos kRectRB{true, true, false, false, true, true};
inline constexpr RePos kRectTRB{true, true, false, true, true, true};

// Which member keeps the row's control index.
enum class EMember
{
  None,
  UpdateIcon,
  PreGainText,
  TargetText,
  CeilingText,
  CsvSelector,
  LogSelector,
};

struct HeaderRow
{
  ERow kind;
  IRECT rect; // bitmaps: only L and T count
  const char* bitmap = nullptr;
  int frames = 1;
  int id = -1;      // parameter or action
  int action2 = -1; // file selectors: action after the dialog
  const char* extension = nullptr;
  EStyle style = EStyle::None;
  EUnitText unit = EUnitText::None;
  IColor color;
  int tag = -1;
  const char* tooltip = nullptr;
  RePos repos;
  EMember member = EMember::None;
};

inline const HeaderRow kHeaderRows[] = {
  {ERow::Panel, {0, 0, 832, 48}, nullptr, 1, -1, -1, nullptr, EStyle::None, EUnitText::None, {255, 38, 37, 36}, -1,
   nullptr, kRectR},
  {ERow::Panel, {0, 48, 832, 49}, nullptr, 1, -1, -1, nullptr, EStyle::None, EUnitText::None, {255, 128, 129, 130}, -1,
   nullptr, kRectR},
  {ERow::Panel, {0, 49, 832, 427}, nullptr, 1, -1, -1, nullptr, EStyle::None, EUnitText::None, {255, 20, 19, 18}, -1,
   nullptr, kRectRB},
  {ERow::Panel, {0, 427, 832, 428}, nullptr, 1, -1, -1, nullptr, EStyle::None, EUnitText::None, {255, 128, 129, 130},
   -1, nullptr, kRectTRB},
  {ERow::Panel, {0, 428, 832, 446}, nullptr, 1, -1, -1, nullptr, EStyle::None, EUnitText::None, {255, 38, 37, 36}, -1,
   nullptr, kRectTRB},
  {ERow::Bitmap, {0, 0, 0, 0}, "ovl_top.png", 1, -1, -1, nullptr, EStyle::None, EUnitText::None, {}, -1, nullptr,
   kPointFixed},
  {ERow::Bitmap, {0, 368, 0, 0}, "ovl_matchlimiter.png", 1, -1, -1, nullptr, EStyle::None, EUnitText::None, {}, -1,
   nullptr, kPointB},
  {ERow::PresetMenu, {552, 13, 811, 36}, nullptr, 1, -1, -1, nullptr, EStyle::None, EUnitText::None, {},
   kCtrlTagPresetMenu, "Preset menu", kPointFixed},
  {ERow::InfoMenu, {8, 13, 0, 0}, "pluginmenu.png", 2, -1, -1, nullptr, EStyle::None, EUnitText::None, {},
   kCtrlTagPluginMenu, "Plugin info and options", kPointFixed},
  {ERow::UpdateIcon, {141, 13, 0, 0}, "iconupdateavailable.png", 2, kActionCheckUpdate, -1, nullptr, EStyle::None,
   EUnitText::None, {}, -1, nullptr, kPointFixed, EMember::UpdateIcon},
  {ERow::Switch, {155, 10, 0, 0}, "full_compact_state.png", 2, kGUILayout, -1, nullptr, EStyle::None, EUnitText::None,
   {}, -1, "Show graph/meters", kPointFixed},
  {ERow::Switch, {189, 8, 0, 0}, "play.png", 2, kPlay, -1, nullptr, EStyle::None, EUnitText::None, {}, -1,
   "Start/stop metering", kPointFixed},
  {ERow::Push, {224, 8, 0, 0}, "reset.png", 2, kMeterReset, -1, nullptr, EStyle::None, EUnitText::None, {}, -1,
   "Resets measurement", kPointFixed},
  {ERow::Switch, {259, 8, 0, 0}, "trans_sync.png", 2, kSync, -1, nullptr, EStyle::None, EUnitText::None, {}, -1,
   "Sync measurement with DAW start/stop", kPointFixed},
  {ERow::Switch, {309, 10, 0, 0}, "write.png", 2, kWriteAutomationData, -1, nullptr, EStyle::None, EUnitText::None,
   {}, -1, "Enable export of automation data", kPointFixed},
  {ERow::ParamField, {342, 18, 402, 42}, nullptr, 1, kPreGain, -1, nullptr, EStyle::Field18, EUnitText::None, {}, -1,
   "Adds pre-gain to audio", kPointFixed},
  {ERow::UnitText, {403, 30, 433, 42}, nullptr, 1, -1, -1, nullptr, EStyle::UnitSmall, EUnitText::LoudnessWord, {},
   -1, nullptr, kPointFixed, EMember::PreGainText},
  {ERow::Switch, {417, 10, 0, 0}, "meter_graph.png", 2, kDisplayMode, -1, nullptr, EStyle::None, EUnitText::None, {},
   -1, "Toggles graph/meter display", kPointFixed},
  {ERow::Switch, {450, 10, 0, 0}, "settings.png", 2, kSetup, -1, nullptr, EStyle::None, EUnitText::None, {}, -1,
   "Show setup pages", kPointFixed},
  {ERow::FileSelector, {484, 10, 0, 0}, "save_rec.png", 2, kActionPrepareCsvExport, kActionExportCsv, "csv",
   EStyle::None, EUnitText::None, {}, -1, "Export measurement to file (.csv)", kPointFixed, EMember::CsvSelector},
  {ERow::FileSelector, {518, 10, 0, 0}, "save_log.png", 2, kActionPrepareLogExport, kActionExportLog, "log",
   EStyle::None, EUnitText::None, {}, -1, "Export measurement summary (.log)", kPointFixed, EMember::LogSelector},
  {ERow::Push, {8, 397, 0, 0}, "button_setil.png", 2, kMatch_IL, -1, nullptr, EStyle::None, EUnitText::None, {}, -1,
   "Match IL with loudness target level", kPointB},
  {ERow::Push, {41, 397, 0, 0}, "button_setsl.png", 2, kMatch_SL, -1, nullptr, EStyle::None, EUnitText::None, {}, -1,
   "Match SL Max. with loudness target level", kPointB},
  {ERow::Push, {74, 397, 0, 0}, "button_setml.png", 2, kMatch_ML, -1, nullptr, EStyle::None, EUnitText::None, {}, -1,
   "Match ML Max. with loudness target level", kPointB},
  {ERow::ParamField, {108, 395, 153, 421}, nullptr, 1, kLoudness_Target, -1, nullptr, EStyle::Field14,
   EUnitText::None, {}, -1, "Loudness target for gain matching", kPointB},
  {ERow::UnitText, {157, 407, 187, 419}, nullptr, 1, -1, -1, nullptr, EStyle::UnitSmall, EUnitText::LoudnessWord, {},
   -1, nullptr, kPointB, EMember::TargetText},
  {ERow::Switch, {192, 397, 0, 0}, "button_lim.png", 2, kEnableLimiter, -1, nullptr, EStyle::None, EUnitText::None,
   {}, -1, "Enable Peak/TP Limiter", kPointB},
  {ERow::ParamField, {224, 395, 269, 421}, nullptr, 1, kPeak_Limit, -1, nullptr, EStyle::Field14, EUnitText::None,
   {}, -1, "Peak/TP limiter ceiling", kPointB},
  {ERow::UnitText, {273, 407, 303, 419}, nullptr, 1, -1, -1, nullptr, EStyle::UnitSmall, EUnitText::PeakUnit, {}, -1,
   nullptr, kPointB, EMember::CeilingText},
};

// The readouts' captions that follow a setting.
enum class ECaption
{
  Fixed,
  RangeLabel, // "LRA", "PLR" or "PSR" by "Loudness Range Mode"
  PeakLabel,  // "Peak Max" or "TruePeak Max" by "Peak Mode"
};

struct ReadoutRow
{
  EReadout id;
  int colorParam; // the readout's first colour parameter: outer fill; then label, inner fill, text
  IRECT panel, valuePanel;
  bool highlight; // a highlight frame over the inner panel
  IRECT caption;
  ECaption captionKind;
  const char* captionText;
  IRECT value;
  const char* valueText;
  float valueSize;
  const char* valueTooltip;
  int clickAction; // -1: no click area over the value
  const char* clickTooltip;
  IRECT subValue; // empty: none
  const char* subTooltip;
  IRECT extra1, extra2; // empty: none
  IRECT unit;
  EUnitText unitKind;
  bool led;
  float ledX, ledY;
};

inline const ReadoutRow kReadoutRows[kNumReadouts] = {
  {kReadoutIL, kColor_BG_ILc, {16, 64, 150, 156}, {24, 88, 144, 130}, true, {24, 64, 144, 84}, ECaption::Fixed,
   "Integrated IL", {32, 96, 128, 120}, "---", 26, nullptr, kActionResetAlertsIL,
   "Integrated (Program) Loudness (in Dialog mode: IL Dialog),click to reset alerts", {24, 137, 96, 151},
   "Integrated Loudness", {14, 117, 46, 127}, {}, {98, 136, 144, 152}, EUnitText::LoudnessUnit, true, 30, 92},
  {kReadoutSL, kColor_BG_SLc, {16, 166, 150, 258}, {24, 190, 144, 232}, false, {24, 166, 144, 186}, ECaption::Fixed,
   "Short Term SL", {32, 198, 128, 222}, "---", 26, nullptr, kActionResetAlertsSL,
   "Short Term Loudness, click to reset alerts", {24, 239, 96, 253}, "Max. Short Term Loudness", {14, 219, 46, 229},
   {}, {98, 238, 144, 254}, EUnitText::LoudnessUnit, true, 30, 194},
  {kReadoutML, kColor_BG_MLc, {16, 268, 150, 360}, {24, 292, 144, 334}, false, {24, 268, 144, 288}, ECaption::Fixed,
   "Momentary ML", {32, 300, 128, 324}, "---", 26, nullptr, kActionResetAlertsML,
   "Momentary Loudness, (in Dialog mode: dialog percentage),click to reset alerts", {24, 341, 96, 355},
   "Max. Momentary Loudness", {}, {}, {98, 340, 144, 356}, EUnitText::LoudnessUnit, true, 30, 296},
  {kReadoutTime, kColor_BG_Timec, {154, 64, 288, 156}, {162, 88, 282, 130}, false, {162, 64, 282, 84},
   ECaption::Fixed, "Time", {168, 97, 272, 121}, "00:00:00.0", 20, "Time format: elapsed/time code/system time", -1,
   nullptr, {}, nullptr, {}, {}, {191, 136, 281, 152}, EUnitText::Time, false, 0, 0},
  {kReadoutRange, kColor_BG_Rangec, {154, 166, 288, 258}, {162, 190, 282, 232}, false, {162, 166, 282, 186},
   ECaption::RangeLabel, nullptr, {168, 198, 264, 222}, "---", 26, nullptr, kActionResetAlertsRange,
   "LRA/PLR/PSR, (in Dialog mode: LRA Dialog),click to reset alerts", {160, 239, 232, 253},
   "PSR/PLR, (in Dialog mode: LRA)", {160, 220, 192, 230}, {245, 220, 277, 230}, {234, 238, 280, 254},
   EUnitText::RangeUnit, true, 168, 194},
  {kReadoutTruePeak, kColor_BG_Peakc, {154, 268, 288, 360}, {162, 292, 282, 334}, false, {162, 268, 282, 288},
   ECaption::PeakLabel, nullptr, {168, 300, 264, 324}, "---", 26, nullptr, kActionResetAlertsPeak,
   "Max. True Peak, click to reset alerts", {}, nullptr, {150, 321, 182, 331}, {}, {234, 340, 280, 356},
   EUnitText::PeakUnit, true, 168, 296},
};

// The frame around the readouts.
inline const IRECT kReadoutFrame{6, 54, 298, 370};

// The meter view in the order of mMeterControls: left, top and right stay; the bottom keeps its
// distance to the editor's bottom edge.
struct MeterRow
{
  float l, t, r, bottomInset;
};
inline constexpr MeterRow kMeterRows[16] = {
  {324, 54, 800, 22}, {338, 56, 500, 24}, {376, 64, 408, 28}, {416, 64, 448, 28},
  {456, 64, 488, 28}, {506, 56, 784, 24}, {544, 64, 564, 28}, {568, 64, 588, 28},
  {592, 64, 612, 28}, {616, 64, 636, 28}, {640, 64, 660, 28}, {664, 64, 684, 28},
  {688, 64, 708, 28}, {712, 64, 732, 28}, {736, 64, 756, 28}, {760, 64, 780, 28},
};
// The graph panel and the graph: right and bottom keep their distance to the editor's edges.
struct GraphRow
{
  float l, t, rightInset, bottomInset;
};
inline constexpr GraphRow kGraphPanelRow{324, 80, 40, 22};
inline constexpr GraphRow kGraphControlRow{332, 84, 40, 28};
} // namespace layout
