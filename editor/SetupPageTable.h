#pragma once
// The seven setup pages as data: one row per control, in creation order, each page starting
// with its background panel. Rectangles are in the editor's base coordinates (832 x 446).
#include <array>
#include <span>

#include "controls/IVControlLook.h"
#include "kit/graphics/IVStyle.h"

enum ESetupPage
{
  kSetupPageMain1 = 0,
  kSetupPageMain2,
  kSetupPageAlerts1,
  kSetupPageAlerts2,
  kSetupPageGui1,
  kSetupPageGui2,
  kSetupPageMisc,
  kNumSetupPages
};

enum class ESetupKind
{
  Panel,    // the page background
  Heading,  // texts: heading, caption and row-label styles
  Caption,
  RowLabel,
  Menu,     // fields on a host parameter
  Value,
  Range,
  Colour,
  Check,
  Button,   // reports an action (-1: none)
  File      // hidden file selector reporting its action after the dialog
};

struct SetupRow
{
  ESetupKind kind;
  float l, t, r, b;
  int id = -1;                 // parameter, or action for Button and File
  const char* text = nullptr;  // text, button caption, or file extension
  bool small = false;          // the small look
  int lower = -1;              // Range: the parameters bounding it from below and above (-1: own limit)
  int upper = -1;
  int fileAction = 0;          // File: 0 open, 1 save
  int fileSlot = -1;           // File: its entry of the plug-in's file-selector indices
};

struct SetupPage
{
  const char* name;
  std::span<const SetupRow> rows;
};

extern const std::array<SetupPage, kNumSetupPages> kSetupPages;

// The page selector strip below the pages.
inline constexpr float kPageSelectorRect[4] = {328.f, 372.f, 776.f, 396.f};
inline constexpr const char* kPageSelectorLabel = "Page Selector";
inline constexpr float kPageSelectorButtonSize = 10.f;
// The minimum distance between neighbouring meter levels on the range fields.
inline constexpr double kSetupRangeGap = 0.1;

// Text style of a Heading, Caption or RowLabel row.
IText SetupTextStyle(ESetupKind kind);
// The fields' looks: large, or small for the rows marked small.
IVControlLook SetupLook(bool small);
IVStyle PageSelectorStyle();
