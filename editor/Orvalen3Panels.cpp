// The meter view and the graph view, and the show/hide of the editor's view groups.
#include "plugin/Orvalen3.h"

#include "controls/IBBitmapControlsVT.h"
#include "controls/IDynaMeterControl.h"
#include "controls/IGraphControl.h"
#include "controls/IMeterControl.h"
#include "controls/IMeterScaleControl.h"
#include "controls/IVButtonControlVT.h"
#include "controls/IVControlLook.h"
#include "controls/IVPanelControlsVT.h"
#include "controls/IVPopupMenuVT.h"
#include "controls/IVTextControlVT.h"
#include "editor/PanelTables.h"
#include "kit/graphics/IGraphics.h"

namespace
{
// Colours are given alpha first, so this is an opaque black fill for the backing panels of both
// views.
const IColor kPanelFill{255, 0, 0, 0};
const IColor kPanelFrame{255, 63, 68, 73};
const IColor kLightText{255, 208, 209, 211};
// Off labels of the graph switches: dimmer than on, but still readable on the near-black body.
const IColor kDimText{255, 122, 127, 133};
const IColor kLookBackground{255, 19, 19, 19};

// Both the meter table and the graph table build their backing panels here, so the two views share
// one fill, an 8 px roundness, a frame colour and a 2 px frame.
std::unique_ptr<IControl> MakeViewPanel(const IRECT& r)
{
  return std::make_unique<IVPanelControlVT>(r, kPanelFill, true, 8.f, kPanelFrame, 2.f);
}

IText VerdanaCentred(float size, const IColor& color)
{
  return IText(size, color, "Verdana Normal", EAlign::Center, EVAlign::Middle);
}

// Every graph control shares this frame, roundness and background. Only the label and value text
// styles differ between the looks built from it.
IVControlLook GraphLook(const IText& label, const IText& value)
{
  IVControlLook look;
  look.mDrawFrame = true;
  look.mRoundness = 4.f;
  look.mFrameThickness = 1.f;
  look.mBackgroundColor = kLookBackground;
  look.mFrameColor = kPanelFrame;
  look.mLabelText = label;
  look.mValueText = value;
  return look;
}

// Off labels are drawn dim with the label style, on labels light with the value style. Action buttons
// have no off state to show: their label is always light.
struct GraphLooks
{
  // Action buttons show the same light 15 px text as label and as value, so they never look
  // switched off.
  IVControlLook action = GraphLook(VerdanaCentred(15.f, kLightText), VerdanaCentred(15.f, kLightText));
  IText label = VerdanaCentred(12.f, kLightText);
  // The menu keeps the default value text style and sets only its label style.
  IVControlLook menu = GraphLook(VerdanaCentred(15.f, kLightText), DEFAULT_TEXT);
  IVControlLook button = GraphLook(VerdanaCentred(15.f, kDimText), VerdanaCentred(15.f, kLightText));
  IVControlLook overlay = GraphLook(VerdanaCentred(13.f, kDimText), VerdanaCentred(13.f, kLightText));

  // Maps the look a table entry asks for. Menu and Overlay get their own looks, and any other
  // value falls through to the button look.
  const IVControlLook& For(EGraphPanelLook look) const
  {
    switch (look)
    {
      case EGraphPanelLook::Menu: return menu;
      case EGraphPanelLook::Overlay: return overlay;
      default: return button;
    }
  }
};

// Builds one meter-view control from a table entry at its rectangle. It returns nullptr when the
// kind matches none of the cases.
std::unique_ptr<IControl> MakeMeterPanelControl(const MeterPanelEntry& e)
{
  const IRECT r = e.rect.ToIRECT();
  switch (e.kind)
  {
    case EMeterPanelControl::Panel: return MakeViewPanel(r);
    case EMeterPanelControl::Scale: return std::make_unique<IMeterScaleControl>(r);
    case EMeterPanelControl::Meter: return std::make_unique<IMeterControl>(r);
    case EMeterPanelControl::DynaMeter: return std::make_unique<IDynaMeterControl>(r);
  }
  return nullptr;
}
} // namespace

void Orvalen3::CreateMeterPanel(IGraphics* g)
{
  // The table and the index array must have the same length, so every entry gets a slot and the
  // loop cannot run past mMeterControls. The positions matter: RefreshMeterStyles reaches the
  // scales and meters by fixed slots 1 to 5 and from 6 on.
  static_assert(kMeterPanelTable.size() == std::tuple_size_v<decltype(mMeterControls)>);
  for (size_t i = 0; i < kMeterPanelTable.size(); ++i)
  {
    // Each index is kept twice: by table position, for styling, and in the group, for show and
    // hide.
    const int idx = AttachControlIndex(g, MakeMeterPanelControl(kMeterPanelTable[i]));
    mMeterControls[i] = idx;
    mMeterGroup.push_back(idx);
  }
}

void Orvalen3::CreateGraphPanel(IGraphics* g)
{
  // The looks are built once per call and shared by every entry; For hands out references into
  // this object.
  const GraphLooks looks;
  for (const GraphPanelEntry& e : kGraphPanelTable)
  {
    const IRECT r = e.rect.ToIRECT();
    std::unique_ptr<IControl> c;
    switch (e.kind)
    {
      case EGraphPanelControl::Panel: c = MakeViewPanel(r); break;
      case EGraphPanelControl::Label:
        c = std::make_unique<IVTextControlVT>(r, e.text, looks.label, COLOR_TRANSPARENT);
        break;
      case EGraphPanelControl::Menu:
        c = std::make_unique<IVPopupMenuVT>(r, e.id, looks.For(e.look), false, true);
        break;
      case EGraphPanelControl::ActionButton:
      case EGraphPanelControl::Switch:
      {
        // Action buttons and switches share one constructor. Only a switch takes its look from the
        // table and has isSwitch set, and both get the entry text as their off and on labels.
        const bool isSwitch = e.kind == EGraphPanelControl::Switch;
        c = std::make_unique<IVButtonControlVT>(r, e.id, isSwitch ? looks.For(e.look) : looks.action, isSwitch, true,
                                                true, e.text, e.text);
        break;
      }
      case EGraphPanelControl::BitmapSwitch:
        // A bitmap switch is placed by the rectangle's top-left corner only, with the scroll
        // bitmap loaded as two frames.
        c = std::make_unique<IBSwitchControlVT>(r.L, r.T, e.id, g->LoadBitmap(kGraphScrollBitmap, 2), true, false);
        break;
      case EGraphPanelControl::Graph: c = std::make_unique<IGraphControl>(r, e.id); break;
    }
    // A tooltip is set only when the entry carries one.
    if (e.tooltip)
      c->SetTooltip(e.tooltip);
    const int idx = AttachControlIndex(g, std::move(c));
    mGraphGroup.push_back(idx);
    // Only entries with a repositioning rule are registered. Right gives right=true and
    // bottom=false, RightBottom gives both true, and any other rule gives both false.
    if (e.rePos != EGraphRePos::NoEntry)
    {
      const bool right = e.rePos == EGraphRePos::Right || e.rePos == EGraphRePos::RightBottom;
      AddRePosPoint(idx, g->GetControl(idx)->GetRECT(), right, e.rePos == EGraphRePos::RightBottom);
    }
    // If the table holds more than one panel or graph, the last one attached is the one
    // remembered.
    if (e.kind == EGraphPanelControl::Panel)
      mGraphPanelIdx = idx;
    else if (e.kind == EGraphPanelControl::Graph)
      mGraphControlIdx = idx;
  }
}

// Does nothing while no UI exists, and skips any index that no longer resolves to a control.
void Orvalen3::HideControlGroup(const std::vector<int>& group, bool hide)
{
  IGraphics* ui = GetUI();
  if (!ui)
    return;
  for (int idx : group)
    if (IControl* c = ui->GetControl(idx))
      c->Hide(hide);
}

void Orvalen3::HideMeterGroup(bool hide) { HideControlGroup(mMeterGroup, hide); }
void Orvalen3::HideGraphGroup(bool hide) { HideControlGroup(mGraphGroup, hide); }
// Groups 0 to 6 are filled in kSetupPages order by CreateSetupPages, so each of these wrappers
// stands for the page at that position.
void Orvalen3::HideSetupPageMain1(bool hide) { HideControlGroup(mSetupPageGroups[0], hide); }
void Orvalen3::HideSetupPageMain2(bool hide) { HideControlGroup(mSetupPageGroups[1], hide); }
void Orvalen3::HideSetupPageAlerts1(bool hide) { HideControlGroup(mSetupPageGroups[2], hide); }
void Orvalen3::HideSetupPageAlerts2(bool hide) { HideControlGroup(mSetupPageGroups[3], hide); }
void Orvalen3::HideSetupPageGui1(bool hide) { HideControlGroup(mSetupPageGroups[4], hide); }
void Orvalen3::HideSetupPageGui2(bool hide) { HideControlGroup(mSetupPageGroups[5], hide); }
void Orvalen3::HideSetupPageMisc(bool hide) { HideControlGroup(mSetupPageGroups[6], hide); }
