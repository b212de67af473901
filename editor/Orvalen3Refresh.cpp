// The open editor brought in line with the settings: visible view, readout captions, units and
// colours, meter scales and colours, and the history graph's look and switches.
#include <iterator>
#include <string>
#include <utility>

#include "controls/IDynaMeterControl.h"
#include "controls/IGraphControl.h"
#include "controls/IMeterControl.h"
#include "controls/IMeterScaleControl.h"
#include "controls/IVPanelControlsVT.h"
#include "controls/IVTextControlVT.h"
#include "engine/ChannelWeights.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Orvalen3.h"
#include "plugin/UnitLabel.h"

namespace
{
// Gate mode 3 is Dial gating, as in the readout code.
constexpr int kGatingDial = 3;
// Shared by scale labels, meter captions and graph text, with lower alphas for the tick lines.
const IColor kLabelColor(255, 190, 193, 196);
const IColor kWhite(255, 255, 255, 255);
// The graph's alert marks: no setting holds these colours.
constexpr int kGraphMinAlertRGB = 0x4080FF;
constexpr int kGraphMaxAlertRGB = 0xFF4040;

// Indices of the label tables come from settings; anything outside reads as the empty word.
template <size_t N>
const char* Label(const char* const (&table)[N], int idx)
{
  return idx >= 0 && idx < static_cast<int>(N) && table[idx] ? table[idx] : "";
}

// The unit texts every refresh starts from.
struct UnitTexts
{
  std::string word;     // "dB", "LU", "LK" by the unit mode
  std::string loudness; // the word, with "FS" while the reference offset is 0
  std::string dialog;   // "LK" the same way, whatever the unit mode
  // The alternative label chosen by the unit mode, used as the range unit outside Dial gating.
  std::string range;
  std::string peak; // "dBFS" or "dBTP" by the peak mode
};

// Builds all the unit words from the current settings. The peak word is "dBFS" in mode 0;
// otherwise it is "dB" plus mTruePeakLabel, or bare "dB" when that label is null.
UnitTexts MakeUnitTexts(const Orvalen3& p)
{
  const int unitMode = p.mUnitMode;
  UnitTexts u;
  u.word = Label(p.mUnitLabels, unitMode);
  u.loudness = LoudnessUnitLabel(u.word, p.mRefOffset);
  u.dialog = LoudnessUnitLabel("LK", p.mRefOffset);
  u.range = Label(p.mUnitLabelsAlt, unitMode);
  u.peak = std::string("dB") + (p.mTruePeakMode == 0 ? "FS" : p.mTruePeakLabel ? p.mTruePeakLabel : "");
  return u;
}

// Skips any index that does not resolve to a control.
void HideOne(IGraphics* g, int idx, bool hide)
{
  if (IControl* c = g->GetControl(idx))
    c->Hide(hide);
}

// Writes only to text controls; other controls are left alone.
void SetStr(IGraphics* g, int idx, const std::string& text)
{
  if (auto* c = dynamic_cast<IVTextControlVT*>(g->GetControl(idx)))
    c->SetStr(text.c_str());
}

// Recolours only panel controls.
void SetFill(IGraphics* g, int idx, int rgb)
{
  if (auto* c = dynamic_cast<IVPanelControlVT*>(g->GetControl(idx)))
    c->SetColor(IColor::FromRGB(rgb));
}

// Works on any control. It copies the control's text style, replaces only the foreground colour
// and marks the control for redraw.
void SetTextColor(IGraphics* g, int idx, int rgb)
{
  IControl* c = g->GetControl(idx);
  if (!c)
    return;
  IText text = c->GetText();
  text.mFGColor = IColor::FromRGB(rgb);
  c->SetText(text);
  c->SetDirty(true);
}
} // namespace

// Hides everything first, then shows exactly one view: the page selector and the selected page
// while setup is on, else the graph when the display mode is 1, else the meters. A page outside 0
// to 6 leaves only the selector visible. kHidePage follows the order of mSetupPageGroups.
void Orvalen3::ShowSelectedView()
{
  using HideFn = void (Orvalen3::*)(bool);
  static constexpr HideFn kHidePage[] = {&Orvalen3::HideSetupPageMain1,  &Orvalen3::HideSetupPageMain2,
                                         &Orvalen3::HideSetupPageAlerts1, &Orvalen3::HideSetupPageAlerts2,
                                         &Orvalen3::HideSetupPageGui1,    &Orvalen3::HideSetupPageGui2,
                                         &Orvalen3::HideSetupPageMisc};
  IGraphics* g = GetUI();
  HideMeterGroup(true);
  HideGraphGroup(true);
  HideOne(g, mPageSelectorIdx, true);
  for (HideFn hide : kHidePage)
    (this->*hide)(true);
  if (mSetup != 0)
  {
    HideOne(g, mPageSelectorIdx, false);
    const int page = mSetupPage;
    if (page >= 0 && page < static_cast<int>(std::size(kHidePage)))
      (this->*kHidePage[page])(false);
  }
  else if (mDisplayMode == 1)
    HideGraphGroup(false);
  else
    HideMeterGroup(false);
}

// Pre-gain and target take the bare unit word, while the ceiling takes the peak unit. The readout
// captions and units follow the gate mode and the range mode.
void Orvalen3::RefreshReadoutLabels()
{
  IGraphics* g = GetUI();
  const UnitTexts units = MakeUnitTexts(*this);
  const std::string& loudnessUnit = units.loudness;
  const std::string& dialogUnit = units.dialog;
  const std::string& peakUnit = units.peak;
  const int peakMode = mTruePeakMode;
  const int rangeMode = mLRangeMode;

  SetStr(g, mPreGainTextIdx, units.word);
  SetStr(g, mTargetTextIdx, units.word);
  SetStr(g, mCeilingTextIdx, peakUnit);

  const auto& il = mReadouts[kReadoutIL];
  const auto& sl = mReadouts[kReadoutSL];
  const auto& ml = mReadouts[kReadoutML];
  const auto& range = mReadouts[kReadoutRange];
  const auto& peak = mReadouts[kReadoutTruePeak];
  SetStr(g, peak.mCaption, Label(mPeakLabels, peakMode));
  SetStr(g, peak.mUnit, peakUnit);

  // A gate mode outside 0 to 3 leaves the IL, SL, ML and range captions and units as they were.
  const int gating = mGateMode;
  if (gating >= 0 && gating <= kGatingDial)
  {
    const bool dial = gating == kGatingDial;
    SetStr(g, il.mCaption, dial ? "IL DIAL" : "Integrated IL");
    SetStr(g, il.mUnit, dial ? dialogUnit : loudnessUnit);
    SetStr(g, sl.mUnit, dial ? dialogUnit : loudnessUnit);
    // The IL sub-value and highlight are visible only in Dial gating, and the ML sub-value only
    // outside it, matching what UpdateReadouts writes.
    HideOne(g, il.mSubValue, !dial);
    SetStr(g, ml.mCaption, dial ? "DIAL Percent." : "Momentary ML");
    SetStr(g, ml.mUnit, dial ? std::string("%") : loudnessUnit);
    HideOne(g, ml.mSubValue, dial);
    SetStr(g, range.mCaption, dial ? Label(mRangeDialLabels, rangeMode) : Label(mRangeLabels, rangeMode));
    SetStr(g, range.mUnit, dial ? std::string("LK") : units.range);
    HideOne(g, il.mHighlight, !dial);
  }

  // LRA's low and high extras are visible only in range mode 0; a mode outside 0 to 2 leaves their
  // visibility unchanged.
  const bool rangeExtras = rangeMode == 0;
  if (rangeMode >= 0 && rangeMode <= 2)
  {
    HideOne(g, range.mExtra1, !rangeExtras);
    HideOne(g, range.mExtra2, !rangeExtras);
  }
}

// Row i colours readout i, so the rows follow the order of mReadouts. The caption, unit and
// sub-value take the label colour, while the value and both extras take the text colour.
void Orvalen3::RefreshReadoutColors()
{
  IGraphics* g = GetUI();
  struct Colors
  {
    int outer, label, inner, text;
  };
  const Colors colors[kNumReadouts] = {
    {mColorBGILc, mColorLabelILc, mColorBGIILc, mColorTextILc},
    {mColorBGSLc, mColorLabelSLc, mColorBGISLc, mColorTextSLc},
    {mColorBGMLc, mColorLabelMLc, mColorBGIMLc, mColorTextMLc},
    {mColorBGTimec, mColorLabelTimec, mColorBGITimec, mColorTextTimec},
    {mColorBGRangec, mColorLabelRangec, mColorBGIRangec, mColorTextRangec},
    {mColorBGPeakc, mColorLabelPeakc, mColorBGIPeakc, mColorTextPeakc},
  };
  SetFill(g, mReadoutFrameIdx, mColorBGReadoutc);
  for (int i = 0; i < kNumReadouts; ++i)
    SetFill(g, mReadouts[i].mPanel, colors[i].outer);
  for (int i = 0; i < kNumReadouts; ++i)
    SetFill(g, mReadouts[i].mValuePanel, colors[i].inner);
  for (int i = 0; i < kNumReadouts; ++i)
    SetTextColor(g, mReadouts[i].mCaption, colors[i].label);
  for (int i = 0; i < kNumReadouts; ++i)
    SetTextColor(g, mReadouts[i].mUnit, colors[i].label);
  for (int i = 0; i < kNumReadouts; ++i)
    SetTextColor(g, mReadouts[i].mSubValue, colors[i].label);
  for (int i = 0; i < kNumReadouts; ++i)
    SetTextColor(g, mReadouts[i].mValue, colors[i].text);
  for (int i = 0; i < kNumReadouts; ++i)
  {
    SetTextColor(g, mReadouts[i].mExtra1, colors[i].text);
    SetTextColor(g, mReadouts[i].mExtra2, colors[i].text);
  }
}

// Reaches controls by their slot in the meter table: 1 is the loudness scale, 2 and 3 are the SL
// and ML meters, 4 is the range meter, 5 is the peak scale and 6 onwards are the channel meters. A
// slot whose control has another type is skipped.
void Orvalen3::RefreshMeterStyles()
{
  IGraphics* g = GetUI();
  const double ref = mRefOffset;
  const UnitTexts units = MakeUnitTexts(*this);
  const int rangeMode = mLRangeMode;

  if (auto* scale = dynamic_cast<IMeterScaleControl*>(g->GetControl(mMeterControls[1])))
  {
    scale->SetStyle(12, kLabelColor, kLabelColor.WithAlpha(128), kLabelColor.WithAlpha(64), kLabelColor.WithAlpha(32),
                    WDL_String(units.loudness.c_str()));
    // The loudness scale is shifted by the reference offset; the peak scale at slot 5 uses 0.
    scale->SetScale(mMaxValLm, mMinValLm, ref, mScaleLabelModeLm);
  }
  const char* captions[2] = {"SL", "ML"};
  for (int i = 0; i < 2; ++i)
    if (auto* m = dynamic_cast<IMeterControl*>(g->GetControl(mMeterControls[2 + i])))
    {
      m->SetLabels(kLabelColor, 15, WDL_String(captions[i]), 13, WDL_String("---"));
      // Five zone colours separated by four split levels, from the maximum down to the minimum,
      // followed by the peak lamp colour.
      m->SetScale(ref, mMaxValLm, IColor::FromRGB(mColorMeterSplit1Lmc), mMeterSplitLmVal1,
                  IColor::FromRGB(mColorMeterSplit2Lmc), mMeterSplitLmVal2, IColor::FromRGB(mColorMeterSplit3Lmc),
                  mMeterSplitLmVal3, IColor::FromRGB(mColorMeterSplit4Lmc), mMeterSplitLmVal4,
                  IColor::FromRGB(mColorMeterSplit5Lmc), mMinValLm, IColor::FromRGB(mColorMeterPeakLEDLmc), kWhite);
    }
  if (auto* dyna = dynamic_cast<IDynaMeterControl*>(g->GetControl(mMeterControls[4])))
  {
    dyna->SetLabels(kLabelColor, 15, WDL_String(Label(mRangeLabels, rangeMode)), 13, WDL_String("---"));
    dyna->SetScale(ref, mMaxValLm, mMinValLm, kWhite, IColor::FromRGB(mColorMeterSplit5Lmc),
                   IColor(128, 128, 255, 64), IColor(128, 255, 128, 64));
  }
  if (auto* scale = dynamic_cast<IMeterScaleControl*>(g->GetControl(mMeterControls[5])))
  {
    scale->SetStyle(12, kLabelColor, kWhite.WithAlpha(128), kWhite.WithAlpha(64), kWhite.WithAlpha(32),
                    WDL_String(units.peak.c_str()));
    scale->SetScale(mMaxValPk, mMinValPk, 0.0, mScaleLabelModePk);
  }
  const int routing = mChannelRouting;
  for (int i = 0; i < kMaxChannels; ++i)
    if (auto* m = dynamic_cast<IMeterControl*>(g->GetControl(mMeterControls[6 + i])))
    {
      // The label comes from the routing's row of channel names; a routing outside the table gives
      // an empty label.
      const std::string label =
        routing >= 0 && routing < kChannelRoutingCount ? std::string(kChannelLabels[routing][i]) : std::string();
      m->SetLabels(kLabelColor, 12, WDL_String(label.c_str()), 11, WDL_String("---"));
      m->SetScale(0.0, mMaxValPk, IColor::FromRGB(mColorMeterSplit1Pkc), mMeterSplitPkVal1,
                  IColor::FromRGB(mColorMeterSplit2Pkc), mMeterSplitPkVal2, IColor::FromRGB(mColorMeterSplit3Pkc),
                  mMeterSplitPkVal3, IColor::FromRGB(mColorMeterSplit4Pkc), mMeterSplitPkVal4,
                  IColor::FromRGB(mColorMeterSplit5Pkc), mMinValPk, IColor::FromRGB(mColorMeterPeakLEDPkc), kWhite);
    }
}

void Orvalen3::RefreshGraphStyle()
{
  IGraphics* g = GetUI();
  auto* graph = dynamic_cast<IGraphControl*>(g->GetControl(mGraphControlIdx));
  if (!graph)
    return;
  const double ref = mRefOffset;
  const UnitTexts units = MakeUnitTexts(*this);
  graph->SetStyle(12, kLabelColor, kLabelColor.WithAlpha(128), kLabelColor.WithAlpha(64), kLabelColor.WithAlpha(32),
                  WDL_String(units.loudness.c_str()));
  // The PLR and PSR minimum levels are read from the parameters, not from cached members.
  graph->SetScale(mMaxValLm, mMinValLm, ref, mLoudnessTarget, GetParam(kPLR_Min_Level)->Value(),
                  GetParam(kPSR_Min_Level)->Value(), mScaleLabelModeLm);
  graph->SetLevelColors(IColor::FromRGB(mColorMeterSplit1Lmc), mMeterSplitLmVal1, IColor::FromRGB(mColorMeterSplit2Lmc),
                        mMeterSplitLmVal2, IColor::FromRGB(mColorMeterSplit3Lmc), mMeterSplitLmVal3,
                        IColor::FromRGB(mColorMeterSplit4Lmc), mMeterSplitLmVal4, IColor::FromRGB(mColorMeterSplit5Lmc),
                        IColor(160, 255, 255, 255), IColor(255, 127, 127, 127), IColor(255, 127, 127, 127),
                        IColor(255, 127, 64, 32), IColor(128, 128, 255, 64), IColor(128, 255, 128, 64),
                        IColor(255, 0, 255, 0), IColor(192, 255, 128, 255), IColor(255, 0, 255, 0),
                        IColor::FromRGB(kGraphMinAlertRGB), IColor::FromRGB(kGraphMaxAlertRGB));
}

// A call off the editor thread only sets mRefreshEditorDue and returns. On the editor thread the
// order is tooltips, visible view, labels, colours, meters and graph, then any pending graph
// settings.
void Orvalen3::RefreshEditor()
{
  // Hosts may change parameters on the audio thread or their own; the controls are the editor thread's.
  if (!OnEditorThread())
  {
    mRefreshEditorDue = true;
    return;
  }
  if (!EditorControlsReady())
    return;
  GetUI()->EnableTooltips(mTooltips > 0);
  ShowSelectedView();
  RefreshReadoutLabels();
  RefreshReadoutColors();
  RefreshMeterStyles();
  RefreshGraphStyle();
  // The exchange clears the flag as it reads it, so a request raised elsewhere is served only
  // once.
  if (mGraphSettingsDue.exchange(false))
    UpdateGraphSettings();
}

// Off the editor thread it raises both flags; the later RefreshEditor then sees mGraphSettingsDue
// and runs this on the right thread.
void Orvalen3::UpdateGraphSettings()
{
  if (!OnEditorThread())
  {
    mGraphSettingsDue = true;
    mRefreshEditorDue = true;
    return;
  }
  if (!EditorControlsReady())
    return;
  auto* graph = dynamic_cast<IGraphControl*>(GetUI()->GetControl(mGraphControlIdx));
  if (!graph)
    return;
  // The graph keeps the addresses of the plugin's record stores and reads the records from them.
  graph->mRecords = &mLogRecords;
  graph->mStoredRecords = &mStoredLogRecords;
  graph->SetTimeScale(mGraphTimescale);
  // Pairs each graph member with its atomic setting. For example, mGraphSL holding 0 sets mShowSL
  // to 0.
  const std::pair<int IGraphControl::*, const std::atomic<int>*> switches[] = {
    {&IGraphControl::mShowIL, &mGraphIL},
    {&IGraphControl::mShowSL, &mGraphSL},
    {&IGraphControl::mShowML, &mGraphML},
    {&IGraphControl::mShowLRA, &mGraphLRA},
    {&IGraphControl::mShowPLR, &mGraphPLR},
    {&IGraphControl::mShowPSR, &mGraphPSR},
    {&IGraphControl::mShowAlertLM, &mGraphAlertLM},
    {&IGraphControl::mShowAlertPeak, &mGraphAlertPeak},
    {&IGraphControl::mShowAlertRange, &mGraphAlertRange},
    {&IGraphControl::mShowTarget, &mGraphLoudnessTarget},
    {&IGraphControl::mShowDialogPresence, &mGraphDialogPresence},
    {&IGraphControl::mShowStore, &mGraphStore},
  };
  for (const auto& [member, setting] : switches)
  {
    graph->*member = setting->load();
    graph->SetDirty(true);
  }
  // The layout rectangles are recomputed only after the switches and the distribution mode have
  // been set.
  graph->mDistributionMode = mDistributionDisplayMode;
  graph->UpdateRects();
  graph->SetDirty(true);
  // Frozen, the view ends at the records there are now.
  graph->SetScroll(mGraphScroll);
  graph->SetDirty(true);
}

// Clears the frozen count, the view end and the hover state, but only once the controls exist.
void Orvalen3::ResetGraphView()
{
  IGraphics* g = GetUI();
  if (!g || !mControlsCreated)
    return;
  if (auto* graph = dynamic_cast<IGraphControl*>(g->GetControl(mGraphControlIdx)))
  {
    graph->mFrozenCount = 0;
    graph->mViewEnd = 0;
    graph->mHover = false;
    graph->SetDirty(true);
  }
}
