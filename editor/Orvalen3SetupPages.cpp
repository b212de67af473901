// The seven setup pages and their page selector, built from the page table.
#include <memory>
#include <string>
#include <vector>

#include "controls/IVClickControlsVT.h"
#include "controls/IVColorPickerVT.h"
#include "controls/IVFileSelectorControlHiddenVT.h"
#include "controls/IVPanelControlsVT.h"
#include "controls/IVParameterControlVT.h"
#include "controls/IVPopupMenuVT.h"
#include "controls/IVTextControlVT.h"
#include "controls/IVToggleControlVT.h"
#include "editor/SetupPageTable.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IVRadioButtonControl.h"
#include "plugin/Orvalen3.h"

namespace
{
// Colours are alpha first, so the frame is partly transparent.
const IColor kPanelFill(255, 148, 150, 160);
const IColor kPanelFrame(191, 20, 20, 20);
constexpr float kPanelRoundness = 8.f;

// Builds one setup control from a table row, with the row's left, top, right and bottom as its
// rectangle. It returns nullptr for a kind that matches no case.
std::unique_ptr<IControl> MakeSetupControl(const SetupRow& row, const char* dataFolder)
{
  const IRECT r(row.l, row.t, row.r, row.b);
  switch (row.kind)
  {
  case ESetupKind::Panel:
    return std::make_unique<IVPanelControlVT>(r, kPanelFill, true, kPanelRoundness, kPanelFrame, 1.f);
  case ESetupKind::Heading:
  case ESetupKind::Caption:
  case ESetupKind::RowLabel:
    return std::make_unique<IVTextControlVT>(r, row.text, SetupTextStyle(row.kind), COLOR_TRANSPARENT);
  case ESetupKind::Menu:
    return std::make_unique<IVPopupMenuVT>(r, row.id, SetupLook(row.small), false, true);
  case ESetupKind::Value:
    return std::make_unique<IVParameterControlVT>(r, row.id, SetupLook(row.small), EDirection::Vertical, 4.0,
                                                  false, false);
  // A range control is told its own parameter, the parameters of its lower and upper neighbours
  // from the row, and the shared gap kSetupRangeGap.
  case ESetupKind::Range:
  {
    auto c = std::make_unique<IVParameterControlRangeVT>(r, row.id, SetupLook(row.small), EDirection::Vertical,
                                                         4.0, false, false);
    c->mRangeParamIdx = row.id;
    c->mLowerNeighbourIdx = row.lower;
    c->mUpperNeighbourIdx = row.upper;
    c->mGap = kSetupRangeGap;
    return c;
  }
  case ESetupKind::Colour:
    // Colour pickers always use the regular look and ignore the row's small flag.
    return std::make_unique<IVColorPickerVT>(r, row.id, SetupLook(false), "Color");
  case ESetupKind::Check:
    return std::make_unique<IVToggleControlVT>(r, row.id, SetupLook(row.small));
  case ESetupKind::Button:
    return std::make_unique<IVClickButtonControlVT>(r, row.id, SetupLook(row.small), row.text);
  case ESetupKind::File:
    // File selectors open in the plugin's data folder.
    return std::make_unique<IVFileSelectorControlHiddenVT>(r, row.id, row.fileAction, dataFolder, row.text, -1);
  }
  return nullptr;
}
} // namespace

// Attaches the page selector first, using the page names in table order, then each page's rows in
// order. Each group is cleared before it is filled, so building again does not pile up stale
// indices.
void Orvalen3::CreateSetupPages(IGraphics* g)
{
  if (!g)
    return;
  std::vector<std::string> pageNames;
  for (const SetupPage& page : kSetupPages)
    pageNames.emplace_back(page.name);
  const float* s = kPageSelectorRect;
  mPageSelectorIdx = AttachControlIndex(
    g, std::make_unique<IVRadioButtonControl>(IRECT(s[0], s[1], s[2], s[3]), kSetupPage, std::move(pageNames),
                                              kPageSelectorLabel, PageSelectorStyle(), EVShape::Ellipse,
                                              EDirection::Horizontal, kPageSelectorButtonSize));

  // A single data folder pointer is shared by every file selector built below.
  const char* dataFolder = mDataPath.Get();
  for (int p = 0; p < kNumSetupPages; ++p)
  {
    // Group p is page p, the same position the HideSetupPage wrappers and ShowSelectedView rely
    // on.
    std::vector<int>& group = mSetupPageGroups[size_t(p)];
    group.clear();
    for (const SetupRow& row : kSetupPages[size_t(p)].rows)
    {
      const int idx = AttachControlIndex(g, MakeSetupControl(row, dataFolder));
      group.push_back(idx);
      // Only file rows with a slot inside mFileSelectorIdx record their index there; rows with
      // other slots are still attached and grouped.
      if (row.kind == ESetupKind::File && row.fileSlot >= 0 && row.fileSlot < int(mFileSelectorIdx.size()))
        mFileSelectorIdx[size_t(row.fileSlot)] = idx;
    }
  }
}
