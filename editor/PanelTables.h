#pragma once
// The controls of the meter view and the graph view, in creation order, in base coordinates
// (832 x 446). CreateMeterPanel and CreateGraphPanel walk these tables.
#include <array>

#include "kit/graphics/IGraphicsStructs.h"
#include "plugin/Orvalen3Params.h"

struct PanelRect
{
  float L, T, R, B;
  IRECT ToIRECT() const { return IRECT(L, T, R, B); }
};

// --- Meter view: mMeterControls holds their indices in this order.
enum class EMeterPanelControl { Panel, Scale, Meter, DynaMeter };

struct MeterPanelEntry
{
  EMeterPanelControl kind;
  PanelRect rect;
};

inline constexpr int kNumMeterPanelControls = 16;
inline constexpr int kFirstChannelMeter = 6;

inline constexpr std::array<MeterPanelEntry, kNumMeterPanelControls> kMeterPanelTable{{
  {EMeterPanelControl::Panel, {324, 54, 800, 424}},
  {EMeterPanelControl::Scale, {338, 56, 500, 422}},      // loudness scale
  {EMeterPanelControl::Meter, {376, 64, 408, 418}},      // short-term
  {EMeterPanelControl::Meter, {416, 64, 448, 418}},      // momentary
  {EMeterPanelControl::DynaMeter, {456, 64, 488, 418}},  // loudness range
  {EMeterPanelControl::Scale, {506, 56, 784, 422}},      // peak scale
  // One meter per channel, 24 pixels apart; all ten whatever the channel configuration.
  {EMeterPanelControl::Meter, {544, 64, 564, 418}},
  {EMeterPanelControl::Meter, {568, 64, 588, 418}},
  {EMeterPanelControl::Meter, {592, 64, 612, 418}},
  {EMeterPanelControl::Meter, {616, 64, 636, 418}},
  {EMeterPanelControl::Meter, {640, 64, 660, 418}},
  {EMeterPanelControl::Meter, {664, 64, 684, 418}},
  {EMeterPanelControl::Meter, {688, 64, 708, 418}},
  {EMeterPanelControl::Meter, {712, 64, 732, 418}},
  {EMeterPanelControl::Meter, {736, 64, 756, 418}},
  {EMeterPanelControl::Meter, {760, 64, 780, 418}},
}};

// --- Graph view
enum class EGraphPanelControl { Panel, Label, Menu, ActionButton, Switch, BitmapSwitch, Graph };
enum class EGraphPanelLook { None, Menu, Button, Overlay };

// Repositioning entry appended after the control: none at all, a point that stays put, a point
// whose x follows the right edge, or one whose x and y follow the right and bottom edges.
enum class EGraphRePos { NoEntry, Fixed, Right, RightBottom };

struct GraphPanelEntry
{
  EGraphPanelControl kind;
  PanelRect rect; // bitmap switch: only L, T (the bitmap gives the size)
  int id;         // parameter index or action number; -1 = none
  EGraphPanelLook look;
  const char* text; // label text, or the switch's label (same when off and on)
  const char* tooltip;
  EGraphRePos rePos;
};

inline constexpr int kNumGraphPanelControls = 24;
inline constexpr const char* kGraphScrollBitmap = "scroll.png";

inline constexpr std::array<GraphPanelEntry, kNumGraphPanelControls> kGraphPanelTable{{
  {EGraphPanelControl::Panel, {324, 80, 792, 424}, -1, EGraphPanelLook::None, nullptr, nullptr, EGraphRePos::NoEntry},
  {EGraphPanelControl::Label, {322, 56, 358, 76}, -1, EGraphPanelLook::None, "Dist", nullptr, EGraphRePos::NoEntry},
  {EGraphPanelControl::Menu, {356, 56, 400, 76}, kDistributionDisplayMode, EGraphPanelLook::Menu, nullptr,
   "Show loudness distribution", EGraphRePos::Fixed},
  {EGraphPanelControl::Menu, {700, 56, 764, 76}, kGraphTimescale, EGraphPanelLook::Menu, nullptr, "Time scale",
   EGraphRePos::Fixed},
  {EGraphPanelControl::Label, {410, 56, 446, 76}, -1, EGraphPanelLook::None, "Marker", nullptr, EGraphRePos::Fixed},
  {EGraphPanelControl::ActionButton, {452, 56, 492, 76}, kActionSetMarker, EGraphPanelLook::Button, "Set",
   "Set marker", EGraphRePos::Fixed},
  {EGraphPanelControl::ActionButton, {496, 56, 536, 76}, kActionClearMarkers, EGraphPanelLook::Button, "Clear",
   "Clear marker", EGraphRePos::Fixed},
  {EGraphPanelControl::Label, {544, 56, 604, 76}, -1, EGraphPanelLook::None, "Memory", nullptr, EGraphRePos::Fixed},
  {EGraphPanelControl::ActionButton, {608, 56, 648, 76}, kActionStoreMemory, EGraphPanelLook::Button, "Store",
   "Store IL/SL to memory", EGraphRePos::Fixed},
  {EGraphPanelControl::ActionButton, {652, 56, 692, 76}, kActionClearMemory, EGraphPanelLook::Button, "Clear",
   "Clear IL/SL memory", EGraphRePos::Fixed},
  {EGraphPanelControl::Switch, {796, 80, 828, 100}, kGraph_IL, EGraphPanelLook::Button, "IL", "Show IL",
   EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 104, 828, 124}, kGraph_SL, EGraphPanelLook::Button, "SL", "Show SL",
   EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 128, 828, 148}, kGraph_ML, EGraphPanelLook::Button, "ML", "Show ML",
   EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 152, 828, 172}, kGraph_LRA, EGraphPanelLook::Button, "LRA", "Show LRA",
   EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 176, 828, 196}, kGraph_PLR, EGraphPanelLook::Button, "PLR", "Show PLR",
   EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 200, 828, 220}, kGraph_PSR, EGraphPanelLook::Button, "PSR", "Show PSR",
   EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 224, 828, 244}, kGraph_AlertLM, EGraphPanelLook::Overlay, "OvLM",
   "Show LM alerts", EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 248, 828, 268}, kGraph_AlertPeak, EGraphPanelLook::Overlay, "OvPK",
   "Show peak alerts", EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 272, 828, 292}, kGraph_AlertRange, EGraphPanelLook::Overlay, "AlLR",
   "Show dynamic alerts", EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 296, 828, 316}, kGraph_LoudnessTarget, EGraphPanelLook::Overlay, "TgSL",
   "Show loundess target", EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 320, 828, 340}, kGraph_DialogPresence, EGraphPanelLook::Overlay, "Dial",
   "Show dialog percentage (Dialog gate mode)", EGraphRePos::Right},
  {EGraphPanelControl::Switch, {796, 344, 828, 364}, kGraph_Store, EGraphPanelLook::Overlay, "Mem",
   "Show IL/SL memory", EGraphRePos::Right},
  {EGraphPanelControl::BitmapSwitch, {796, 400, 0, 0}, kGraphScroll, EGraphPanelLook::None, nullptr,
   "Run/stop graph", EGraphRePos::RightBottom},
  {EGraphPanelControl::Graph, {332, 84, 792, 418}, kActionGraph, EGraphPanelLook::None, nullptr, nullptr,
   EGraphRePos::NoEntry},
}};
