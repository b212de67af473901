// The editor window: the make-graphics and layout functions, and resizing.
#include <algorithm>
#include <memory>
#include <string>

#include "controls/IBBitmapControlsVT.h"
#include "controls/IBInfoMenuVT.h"
#include "controls/IBPresetMenuVT.h"
#include "controls/IVClickControlsVT.h"
#include "controls/IVFileSelectorControlHiddenVT.h"
#include "controls/IVPanelControlsVT.h"
#include "controls/IVParameterControlVT.h"
#include "controls/IVTextControlVT.h"
#include "editor/Orvalen3LayoutTable.h"
#include "kit/graphics/IControlBases.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"
#include "plugin/UnitLabel.h"
#include "plugin/WebPages.h"
#include "resources/EmbeddedResources.h"

using namespace layout;

namespace
{
// Product name that replaces %s in the changelog page address given to the info menu.
constexpr const char* kProductFamily = "orvalen";

const IColor kReadoutFrameColor(191, 20, 20, 20);

// Maps a row's text style to a font, size and colour. EStyle::None, and any value no case handles,
// falls back to DEFAULT_TEXT. Only UnitSmall sets EAlign::Near; the field styles keep the IText
// default alignment.
IText StyleFor(EStyle style)
{
  switch (style)
  {
  case EStyle::UnitSmall: return IText(13.f, IColor(255, 126, 129, 132), "Verdana Normal", EAlign::Near);
  case EStyle::Field18: return IText(18.f, IColor(255, 208, 209, 211), "Verdana Bold");
  case EStyle::Field14: return IText(14.f, IColor(255, 208, 209, 211), "Verdana Bold");
  case EStyle::None: break;
  }
  return DEFAULT_TEXT;
}

// Picks a label by mode index. The index is clamped into the array, so a stray mode shows an end
// label instead of reading past it: with N = 3, idx -1 gives labels[0] and idx 5 gives labels[2].
// A null entry becomes an empty string.
template <std::size_t N>
const char* Label(const char* const (&labels)[N], int idx)
{
  const char* s = labels[std::clamp(idx, 0, int(N) - 1)];
  return s ? s : "";
}

// Unit caption text from the plug-in's current mode members, read once while the control is built.
// LoudnessUnit passes the mode's word and mRefOffset to LoudnessUnitLabel. PeakUnit gives dBFS
// only when mTruePeakMode is 0.
std::string UnitText(const Orvalen3& p, EUnitText kind)
{
  switch (kind)
  {
  case EUnitText::LoudnessWord: return Label(p.mUnitLabels, p.mUnitMode);
  case EUnitText::LoudnessUnit:
    return LoudnessUnitLabel(Label(p.mUnitLabels, p.mUnitMode), p.mRefOffset);
  case EUnitText::RangeUnit: return Label(p.mUnitLabelsAlt, p.mUnitMode);
  case EUnitText::PeakUnit: return p.mTruePeakMode == 0 ? "dBFS" : "dBTP";
  case EUnitText::Time: return "hh:mm:ss.s";
  case EUnitText::None: break;
  }
  return "";
}

// The range and peak captions come from label arrays chosen by mLRangeMode and mTruePeakMode;
// Fixed rows use their own captionText.
std::string CaptionText(const Orvalen3& p, const ReadoutRow& row)
{
  switch (row.captionKind)
  {
  case ECaption::RangeLabel: return Label(p.mRangeLabels, p.mLRangeMode);
  case ECaption::PeakLabel: return Label(p.mPeakLabels, p.mTruePeakMode);
  case ECaption::Fixed: break;
  }
  return row.captionText;
}

// A readout colour parameter as the editor shows it.
IColor ColorOf(const Orvalen3& p, int paramIdx)
{
  // The parameter's table entry may name an atomic int member that mirrors it; that value is read
  // as an RGB colour, and a parameter without a mirror shows black (0). paramIdx must be a valid
  // index into kParamTable.
  const auto mirror = kParamTable[paramIdx].intMirror;
  return IColor::FromRGB(mirror ? (p.*mirror).load() : 0);
}

// Caption or value text on a transparent background that takes no mouse input.
std::unique_ptr<IVTextControlVT> MakeText(const IRECT& r, const std::string& text, const IText& style)
{
  auto c = std::make_unique<IVTextControlVT>(r, text.c_str(), style, COLOR_TRANSPARENT);
  c->SetIgnoreMouse(true);
  return c;
}

// Bitmap rows store only a top-left corner; this builds a rectangle one bitmap frame in size from
// it. For example, corner (484, 10) with a 30 x 30 frame gives (484, 10, 514, 40).
IRECT AtPoint(const IRECT& r, const IBitmap& bm) { return IRECT(r.L, r.T, r.L + bm.FW(), r.T + bm.FH()); }
} // namespace

int Orvalen3::AttachControlIndex(IGraphics* g, std::unique_ptr<IControl> control, int tag, const std::string& group)
{
  // The kit keeps the corner resizer last, so a new control is not always the last one.
  return g->GetControlIdx(g->AttachControl(std::move(control), tag, group));
}

// Index of the last control other than the corner resizer. With n controls and the resizer last,
// the result is n - 2; otherwise it is n - 1, which is -1 for an empty window. A lone control
// counts as last even if it is the resizer.
int Orvalen3::GetLastControlIndex(IGraphics* g) const
{
  const int n = g->NControls();
  if (n > 1 && dynamic_cast<const ICornerResizerControl*>(g->GetControl(n - 1)))
    return n - 2;
  return n - 1;
}

// Only layout 1 uses the stored "GUI Width"; any other mGUILayout value gives the 304-pixel
// compact strip, whatever mGUIWidth holds.
int Orvalen3::EditorWindowWidth() const { return mGUILayout == 1 ? mGUIWidth.load() : kCompactWidth; }

// Builds the graphics object at the stored size, frame rate and scale; an instance without UI gets
// nullptr.
std::unique_ptr<IGraphics> Orvalen3::MakeGraphics()
{
  if (!HasUI())
    return nullptr;
  auto g = std::make_unique<IGraphics>(this, EditorWindowWidth(), mGUIHeight.load(), int(mGUIFrameRate),
                                       float(mGUIScale.load()));
  // A drag of the corner resizer stays within the sizes the editor parameters can hold.
  const IParam* width = GetParam(kGUIWidth);
  const IParam* height = GetParam(kGUIHeight);
  g->SetSizeConstraints(int(width->GetMin()), int(width->GetMax()), int(height->GetMin()), int(height->GetMax()));
  g->SetResources(EmbeddedResources());
  g->SetBackend(std::make_unique<IGraphicsCairo>());
  return g;
}

// Applies the stored size and scale to an open editor window, and does nothing while no window
// exists.
void Orvalen3::ResizeEditor()
{
  IGraphics* g = GetUI();
  if (!g)
    return;
  // The corner resizer reports every resize back as a size or scale taken from the window. The size
  // asked for here is already held, and the compact window is narrower than "GUI Width": only the
  // scale report (the scale just set) may come back. A corner drag may be under way (this runs at
  // every idle tick while it lasts): the mode its press chose holds until the release.
  const EUIResizerMode dragMode = g->GetResizerMode();
  g->SetResizerMode(EUIResizerMode::Scale);
  // The width follows EditorWindowWidth, so the compact layout resizes to 304 pixels whatever the
  // stored width is.
  g->Resize(EditorWindowWidth(), mGUIHeight.load(), float(mGUIScale.load()));
  g->SetResizerMode(dragMode);
}

// Puts every size-following control in place for the stored size: the anchored table entries, the
// meter columns, the graph panel and the graph. Meter rows keep left, top and right and move only
// their bottom: row 0 {324, 54, 800, 22} at height 600 becomes (324, 54, 800, 578).
void Orvalen3::RepositionControls(IGraphics* g)
{
  if (!g)
    return;
  // The stored "GUI Width" is used even in the compact layout, so right-anchored controls sit
  // where the full-width editor would put them.
  const float w = float(mGUIWidth.load()), h = float(mGUIHeight.load());
  ApplyRePosEntries(*g, w, h);
  // mMeterControls[i] pairs with kMeterRows[i], so the member array must not hold more slots than
  // the table's 16 rows.
  for (std::size_t i = 0; i < mMeterControls.size(); ++i)
    if (IControl* c = g->GetControl(mMeterControls[i]))
    {
      const MeterRow& m = kMeterRows[i];
      c->SetTargetAndDrawRECTs(IRECT(m.l, m.t, m.r, h - m.bottomInset));
    }
  // At the base size 832 x 446, the graph panel becomes (324, 80, 832 - 40, 446 - 22) = (324, 80,
  // 792, 424).
  if (IControl* c = g->GetControl(mGraphPanelIdx))
    c->SetTargetAndDrawRECTs(
      IRECT(kGraphPanelRow.l, kGraphPanelRow.t, w - kGraphPanelRow.rightInset, h - kGraphPanelRow.bottomInset));
  if (IControl* c = g->GetControl(mGraphControlIdx))
    c->SetTargetAndDrawRECTs(IRECT(kGraphControlRow.l, kGraphControlRow.t, w - kGraphControlRow.rightInset,
                                   h - kGraphControlRow.bottomInset));
}

// Builds the editor in a fixed order: fonts and kit helpers, the corner resizer, the hidden
// parameter controls, the table rows, then the readouts, meters, graph and setup pages.
void Orvalen3::LayoutEditor(IGraphics* g)
{
  if (!g)
    return;
  if (!g->GetDrawContext())
  {
    // Nothing can be drawn: this instance has no editor, and an empty window must not be taken
    // for a laid-out one.
    mHasUI = false;
    mControlsCreated = false;
    mLayoutDone = false;
    return;
  }
  // A window that already holds controls was laid out before, so only the size-dependent
  // rectangles are updated.
  if (g->NControls() > 0)
  {
    RepositionControls(g);
    return;
  }

  // Indices are rewritten from here on: nothing may use them until the run is complete.
  mControlsCreated = false;
  mLayoutDone = false;

  // Fonts are registered under the names the text styles use, such as "Verdana Bold", before any
  // text control is created.
  g->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
  g->LoadFont("Verdana Normal", "verdana.ttf");
  g->LoadFont("Verdana Bold", "verdanab.ttf");
  g->LoadFont("Repet Normal", "Repetition-Scrolling.ttf");
  g->AttachTextEntryControl();
  g->AttachPopupMenuControl(DEFAULT_TEXT, IRECT());
  g->EnableMultiTouch(false);
  g->EnableMouseOver(true);

  const IBitmap resizeBitmap = g->LoadBitmap("button_resize.png", 2);
  // The resizer covers the full window bounds and reports through four actions: size and scale
  // taken from the window, and the two resets. It starts in Scale mode.
  g->AttachCornerResizer(std::make_unique<IBCornerResizerControlVT>(g->GetBounds(), resizeBitmap,
                                                                    kActionSizeFromWindow, kActionResetGuiSize,
                                                                    kActionScaleFromWindow, kActionResetGuiScale, 0),
                         EUIResizerMode::Scale, true);
  // Scale limits come from the "GUI Scale" parameter's range and stay unset if GetParam returns no
  // parameter.
  if (const IParam* scale = GetParam(kGUIScale))
    g->SetScaleConstraints(float(scale->GetMin()), float(scale->GetMax()));

  // The group lists are emptied before they are refilled, so nothing from an earlier window stays
  // in them.
  mMeterGroup.clear();
  mGraphGroup.clear();
  for (auto& page : mSetupPageGroups)
    page.clear();
  // Entries and indices of an earlier window name controls that no longer exist.
  ClearRePosEntries();
  // -1 marks "no control" until the layout below stores new indices.
  mMeterControls.fill(-1);
  mGraphPanelIdx = mGraphControlIdx = mPageSelectorIdx = -1;
  mFileSelectorIdx.fill(-1);
  mReadouts.fill(ReadoutControls{});

  // One invisible control is made per parameter in each inclusive range; {kOnlineUpdateCheck,
  // kOnlineUpdateCheck} yields exactly one. Their indices are not kept.
  for (const ParamRange& range : kHiddenParamRanges)
    for (int p = range.first; p <= range.last; ++p)
      AttachControlIndex(g, std::make_unique<IVParameterControlHiddenVT>(p));

  for (const HeaderRow& row : kHeaderRows)
  {
    // Rows without a bitmap name get an empty IBitmap.
    const IBitmap bm = row.bitmap ? g->LoadBitmap(row.bitmap, row.frames) : IBitmap();
    std::unique_ptr<IControl> c;
    switch (row.kind)
    {
    case ERow::Panel: c = std::make_unique<IPanelControl>(row.rect, row.color); break;
    case ERow::Bitmap: c = std::make_unique<IBBitmapControlVT>(row.rect.L, row.rect.T, bm); break;
    case ERow::PresetMenu:
    {
      IBPresetMenuVT::Config cfg;
      cfg.mNameRect = row.rect;
      // The name text sits in the fixed rectangle (556, 13, 784, 36) inside the row's (552, 13,
      // 811, 36); it does not follow row.rect.
      cfg.mTextRect = IRECT(556, 13, 784, 36);
      cfg.mText = IText(15.f, IColor(255, 159, 160, 161), "Verdana Bold");
      cfg.mPrevBitmap = g->LoadBitmap("button_previous.png", 2);
      cfg.mNextBitmap = g->LoadBitmap("button_next.png", 2);
      cfg.mLoadPresetAction = kActionLoadPreset;
      cfg.mSavePresetAction = kActionSavePreset;
      cfg.mSaveDefaultAction = kActionSaveDefaultPreset;
      cfg.mScanUserPresetsAction = kActionScanUserPresets;
      cfg.mPresetStore = &mPresetStore;
      cfg.mDialogFolder.Set(mDataPath.Get());
      cfg.mExtension.Set("vrs");
      cfg.mMaxNameLength = 28;
      cfg.mShowButtons = false;
      cfg.mUserPresetsFromFiles = false;
      c = std::make_unique<IBPresetMenuVT>(this, row.rect, cfg);
      break;
    }
    case ERow::InfoMenu:
    {
      IBInfoMenuVT::Config cfg;
      cfg.mAboutAction = kActionAbout;
      cfg.mCheckUpdateAction = kActionCheckUpdate;
      cfg.mDataFolder.Set(mDataPath.Get());
      // If MakerPageAddress yields no address, the changelog link is an empty string.
      cfg.mChangelogUrl.Set(MakerPageAddress("products/%s#Changelog", {kProductFamily}).value_or("").c_str());
      cfg.mPluginName = GetPluginName();
      cfg.mTooltipsParam = kTooltips;
      cfg.mResetGuiSizeAction = kActionResetGuiSize;
      cfg.mResetGuiScaleAction = kActionResetGuiScale;
      cfg.mMinGuiScaleAction = kActionMinGuiScale;
      // The menu gets each extra parameter pointer plus mExtraParamBase.
      for (int i = 0; i < mExtraParams.GetSize(); ++i)
        cfg.mExtraParams.push_back(mExtraParams.Get(i));
      cfg.mExtraParamBase = mExtraParamBase;
      // "Fixed GUI Scale" ticks the scale on screen, however it came there.
      cfg.mExtraTicked = [this](int extra) {
        // Entry numbers are relative to mExtraParamBase. The entry whose absolute number is
        // kActionGuiScalePreset asks FixedGuiScaleShown; the others show their parameter's Int()
        // value.
        return mExtraParamBase + extra == kActionGuiScalePreset ? FixedGuiScaleShown()
                                                                 : mExtraParams.Get(extra)->Int();
      };
      c = std::make_unique<IBInfoMenuVT>(this, row.rect.L, row.rect.T, bm, std::move(cfg));
      break;
    }
    case ERow::UpdateIcon: c = std::make_unique<IBUpdateControlVT>(row.rect.L, row.rect.T, bm, row.id); break;
    case ERow::Switch: c = std::make_unique<IBSwitchControlVT>(row.rect.L, row.rect.T, row.id, bm, true, false); break;
    case ERow::Push: c = std::make_unique<IBPushControlVT>(row.rect.L, row.rect.T, row.id, bm); break;
    case ERow::ParamField:
      c = std::make_unique<IVParameterControlVT>(row.rect, row.id, StyleFor(row.style), EDirection::Vertical, 4.0,
                                                 false, false);
      break;
    case ERow::UnitText: c = MakeText(row.rect, UnitText(*this, row.unit), StyleFor(row.style)); break;
    case ERow::FileSelector:
      // The dialog opens in save mode on the data folder with the row's extension. id is the
      // action before the dialog and action2 the one after, e.g. kActionPrepareCsvExport then
      // kActionExportCsv.
      c = std::make_unique<IVFileSelectorControlHiddenVT>(AtPoint(row.rect, bm), row.action2, int(EFileAction::Save),
                                                          mDataPath.Get(), row.extension, row.id);
      break;
    }
    // The tooltip and rectangle are read while c still owns the control; after the move into
    // AttachControlIndex, c is empty.
    if (row.tooltip)
      c->SetTooltip(row.tooltip);
    const IRECT rect = c->GetRECT();
    const int idx = AttachControlIndex(g, std::move(c), row.tag);
    // A rectangle entry moves each anchored edge; a point entry moves only the top-left corner.
    // For a kPointB row at T = 397 in a 600-pixel-high editor, AnchorY gives 600 - (446 - 397) =
    // 551.
    if (row.repos.entry && row.repos.rect)
      AddRePosRect(idx, rect, row.repos.l, row.repos.t, row.repos.r, row.repos.b);
    else if (row.repos.entry)
      AddRePosPoint(idx, rect, row.repos.r, row.repos.b);
    // Rows that other code updates later keep their control index in the matching member.
    switch (row.member)
    {
    case EMember::UpdateIcon: mUpdateIconIdx = idx; break;
    case EMember::PreGainText: mPreGainTextIdx = idx; break;
    case EMember::TargetText: mTargetTextIdx = idx; break;
    case EMember::CeilingText: mCeilingTextIdx = idx; break;
    case EMember::CsvSelector: mFileSelectorIdx[0] = idx; break;
    case EMember::LogSelector: mFileSelectorIdx[1] = idx; break;
    case EMember::None: break;
    }
  }

  CreateReadouts(g);
  CreateMeterPanel(g);
  CreateGraphPanel(g);
  CreateSetupPages(g);
  // Once every part is attached, the size-following controls are placed for the current width and
  // height.
  RepositionControls(g);

  // mControlsCreated is set before the refresh calls and mLayoutDone only after them.
  // MarkGraphDirty waits for the first flag, UpdateMeterControls for the second.
  mControlsCreated = true;
  RefreshEditor();
  UpdateGraphSettings();
  mLayoutDone = true;
  // The readouts and meters show the current readings from the first tick, as they do after any editor
  // action, not only once audio runs.
  mReadoutsDue = true;
  mGraphDue = true;
}

// Builds the six readouts layer by layer: each loop adds one kind of piece for every row before
// the next kind. A readout's pieces are therefore spread over the index range and are found
// through mReadouts[row.id].
void Orvalen3::CreateReadouts(IGraphics* g)
{
  // Panels are filled with a colour parameter's current colour and framed in kReadoutFrameColor,
  // one pixel wide.
  auto panel = [&](const IRECT& r, int colorParam, float roundness) {
    return AttachControlIndex(
      g, std::make_unique<IVPanelControlVT>(r, ColorOf(*this, colorParam), true, roundness, kReadoutFrameColor, 1.f));
  };
  mReadoutFrameIdx = panel(kReadoutFrame, kColor_BG_Readoutc, 8.f);
  for (const ReadoutRow& row : kReadoutRows)
    mReadouts[row.id].mPanel = panel(row.panel, row.colorParam, 6.f);
  for (const ReadoutRow& row : kReadoutRows)
  {
    // The inner fill is colorParam + 2, e.g. kColor_BG_ILc + 2 for the IL readout.
    mReadouts[row.id].mValuePanel = panel(row.valuePanel, row.colorParam + 2, 4.f);
    if (row.highlight)
    {
      // Only rows with highlight set, which in the table is only the IL readout, get a switchable
      // frame over the inner panel; the frame takes no mouse input.
      auto h = std::make_unique<IVPanelControlSwitchVT>(row.valuePanel);
      h->SetIgnoreMouse(true);
      mReadouts[row.id].mHighlight = AttachControlIndex(g, std::move(h));
    }
  }

  auto style = [&](const ReadoutRow& row, float size, int colorOffset, const char* font) {
    return IText(size, ColorOf(*this, row.colorParam + colorOffset), font, EAlign::Far);
  };
  // Offsets from colorParam: 1 is the label colour, 3 the text colour.
  constexpr int kLabel = 1, kText = 3;
  for (const ReadoutRow& row : kReadoutRows)
    mReadouts[row.id].mCaption = AttachControlIndex(
      g, MakeText(row.caption, CaptionText(*this, row), IText(16.f, ColorOf(*this, row.colorParam + kLabel),
                                                               "Verdana Bold", EAlign::Near)));
  for (const ReadoutRow& row : kReadoutRows)
  {
    auto value = MakeText(row.value, row.valueText, style(row, row.valueSize, kText, "Verdana Bold"));
    if (row.valueTooltip)
      value->SetTooltip(row.valueTooltip);
    mReadouts[row.id].mValue = AttachControlIndex(g, std::move(value));
    // Rows with clickAction >= 0 get an invisible click area over the value rectangle. The Time
    // row (-1) has none, and the area's index is not kept.
    if (row.clickAction >= 0)
    {
      auto click = std::make_unique<IVClickControlHiddenVT>(row.value, row.clickAction);
      click->SetTooltip(row.clickTooltip);
      AttachControlIndex(g, std::move(click));
    }
  }
  // Sub-values exist only where the table gives a non-empty rectangle, so the Time and TruePeak
  // rows have none; each starts as "---".
  for (const ReadoutRow& row : kReadoutRows)
    if (!row.subValue.Empty())
    {
      auto sub = MakeText(row.subValue, "---", style(row, 16.f, kLabel, "Verdana Normal"));
      sub->SetTooltip(row.subTooltip);
      mReadouts[row.id].mSubValue = AttachControlIndex(g, std::move(sub));
    }
  for (const ReadoutRow& row : kReadoutRows)
  {
    // extra1 exists on every row except ML and Time; extra2 exists only on the Range row.
    if (!row.extra1.Empty())
      mReadouts[row.id].mExtra1 =
        AttachControlIndex(g, MakeText(row.extra1, "---", style(row, 10.f, kText, "Verdana Normal")));
    if (!row.extra2.Empty())
      mReadouts[row.id].mExtra2 =
        AttachControlIndex(g, MakeText(row.extra2, "---", style(row, 10.f, kText, "Verdana Normal")));
  }
  // Every row gets a unit caption, right-aligned like the value text.
  for (const ReadoutRow& row : kReadoutRows)
    mReadouts[row.id].mUnit =
      AttachControlIndex(g, MakeText(row.unit, UnitText(*this, row.unitKind), style(row, 16.f, kLabel, "Verdana Bold")));
  // One four-frame LED bitmap serves every row with led set, placed at (ledX, ledY); the Time row
  // has none.
  const IBitmap led = g->LoadBitmap("readoutLED.png", 4);
  for (const ReadoutRow& row : kReadoutRows)
    if (row.led)
      mReadouts[row.id].mLed = AttachControlIndex(g, std::make_unique<IBBitmapControlVT>(row.ledX, row.ledY, led));
}
