#pragma once
// Loudness history graph: curves, bands and markers of the 100 ms log over a time window that follows
// the newest record or stays frozen, a distribution column, an overview strip of the whole log and a
// hover read-out. Gestures never change settings here: each one is reported to the plug-in as the
// action number with a sub-command in mAction, and the plug-in pushes the new settings back.
#include <string>
#include <vector>

#include "controls/IGraphLogSummary.h"
#include "controls/LevelScaleMarks.h"
#include "engine/LogRecordList.h"
#include "kit/WDL_String.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/ILayer.h"

// Sub-commands reported with the graph's action number (read back from IGraphControl::mAction).
enum EGraphAction
{
  kGraphActionNone = 0,
  kGraphActionStop = 1,
  kGraphActionLongerTime = 2,
  kGraphActionShorterTime = 3,
  kGraphActionRangeUp = 4,
  kGraphActionRangeDown = 5,
  kGraphActionWiderRange = 6,
  kGraphActionNarrowerRange = 7,
  kGraphActionHover = 8
};

class IGraphControl : public IControl
{
public:
  IGraphControl(const IRECT& bounds, int actionParamIdx);

  void SetStyle(int textSize, const IColor& textColor, const IColor& markLineColor, const IColor& majorTickColor,
                const IColor& minorTickColor, WDL_String unit);
  void SetScale(double max, double min, double refOffset, double target, double plrMin, double psrMin,
                int scaleMode);
  // Splits are absolute levels; call after SetScale (they are stored relative to its reference offset).
  void SetLevelColors(const IColor& zone1, double split1, const IColor& zone2, double split2, const IColor& zone3,
                      double split3, const IColor& zone4, double split4, const IColor& zone5,
                      const IColor& ilLineColor, const IColor& storedColor, const IColor& lraColor,
                      const IColor& pxrLineColor, const IColor& pxrHighColor, const IColor& pxrLowColor,
                      const IColor& targetColor, const IColor& dialogColor, const IColor& markerColor,
                      const IColor& minAlertColor, const IColor& maxAlertColor);
  // Index of the "Graph Timescale" setting; unknown indices give the 30 s window.
  void SetTimeScale(int index);
  // 1 follows the newest record; 0 freezes the view at the current end of the live log.
  void SetScroll(int run);
  void UpdateRects();
  void UpdateTextStyles();

  void OnResize() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(IGraphics& g) override;

  // Derived view quantities: records per curve point, records panned per pixel, lowest window end.
  int DecimationStep() const;
  int PanStep() const;
  int MinViewEnd() const { return 2 * DecimationStep(); }
  // Texts of the hover box for a record, with the stored record (if any) after a slash.
  std::vector<std::string> HoverRows(const LogRecord& r, const LogRecord* stored) const;

  static constexpr double kTimeScales[18] = {0.333, 0.5, 1, 2, 4, 6, 8, 10, 20, 30, 60, 120, 240, 360, 480, 600,
                                             1200, 2880};
  static constexpr const double* kScaleTableEBU = LevelScaleMarks::kTableEBU;
  static constexpr const double* kScaleTableBS1770 = LevelScaleMarks::kTableBS1770;
  static constexpr const double* kScaleTableKSystem = LevelScaleMarks::kTableKSystem;

  IRECT mGraphRect;
  IRECT mOverviewRect;
  IRECT mLabelRect;
  IRECT mDistributionFrameRect;
  IRECT mDistributionRect;
  int mTextSize = 10;
  int mHoverTextSize = 13;
  IColor mTextColor{255, 0, 0, 0};
  IText mLabelText;
  IText mHoverText;
  IColor mMajorTickColor{255, 127, 127, 127};
  IColor mMinorTickColor{255, 127, 127, 127};
  IColor mMarkLineColor{255, 0, 0, 0};
  double mTargetRel = -18;
  double mPlrMin = 12;
  double mPsrMin = 12;
  double mMax = 6;
  double mMin = -60;
  double mSplits[4] = {0, -6, -12, -24};
  double mRange = 66;
  double mMid = -27;
  double mTargetFraction = 0;
  double mPlrBand[2] = {};
  double mPsrBand[2] = {};
  double mZoneFractions[4] = {};
  double mLabelStep = 12;
  double mTickStep = 6;
  double mRefOffset = 0;
  WDL_String mUnit{"dBFS"};
  LogRecordList* mRecords = nullptr;       // live log, owned by the plug-in
  LogRecordList* mStoredRecords = nullptr; // stored copy, owned by the plug-in
  IColor mZoneColors[5] = {{255, 255, 0, 0}, {255, 255, 255, 0}, {255, 0, 255, 0}, {255, 0, 0, 255}, {255, 0, 0, 128}};
  IColor mILLineColor{255, 0, 255, 0};
  IColor mStoredColor{255, 127, 127, 127};
  IColor mLRAColor{255, 127, 127, 127};
  IColor mPxRLineColor{255, 127, 127, 127};
  IColor mPxRHighColor{255, 255, 255, 255};
  IColor mPxRLowColor{255, 255, 255, 255};
  IColor mTargetColor{255, 0, 255, 0};
  IColor mDialogColor{255, 255, 0, 0};
  IColor mMarkerColor{255, 0, 255, 0};
  IColor mMinAlertColor{255, 0, 0, 255};
  IColor mMaxAlertColor{255, 255, 0, 0};
  int mDistributionMode = 0;
  double mTimeScale = 0.5;
  int mScroll = 1;
  int mShowIL = 0, mShowSL = 0, mShowML = 0, mShowLRA = 0, mShowPLR = 0, mShowPSR = 0;
  int mShowAlertLM = 0, mShowAlertPeak = 0, mShowAlertRange = 0, mShowTarget = 0, mShowDialogPresence = 0,
      mShowStore = 0;
  int mFrozenCount = 0;
  int mViewEnd = 0;
  float mMouseX = -1.f;
  float mMouseY = -1.f;
  bool mHover = false;
  bool mHorizontalLock = false;
  bool mVerticalLock = false;
  int mScaleMode = 0;
  std::vector<int> mBins;
  int mNumBins = 0;
  int mActionParamIdx;
  int mAction = kGraphActionNone;
  // Walks over the whole window or log go through the summaries of the lists; false reads every record
  // instead (the same picture at many times the cost, kept as the reference).
  bool mUseLogSummary = true;
  // Long lines stroked in short runs (and areas filled in slices) draw the same picture as whole
  // paths; with the fast anti-aliasing the curves use, whole paths are the quicker of the two.
  bool mStrokeInPieces = false;
  // The view (axis, grid, bands, curves, distribution) and the overview strip are kept as layers and
  // drawn again only when what they show changes; false draws everything every time (the reference).
  bool mKeepLayers = true;
  // Layers the last drawing had to draw again (0 to 2).
  int LayersDrawnAgain() const { return mLayersDrawnAgain; }

private:
  class Frame;
  IGraphLogSummary mLiveSummary;
  IGraphLogSummary mStoredSummary;
  // Layers with everything their pictures were drawn from (empty: draw again).
  ILayerPtr mViewLayer, mOverviewLayer;
  std::vector<unsigned char> mViewKey, mOverviewKey;
  int mLayersDrawnAgain = 0;
  bool mViewComplete = false; // the view's drawing reached its end (no record out of time order)
  std::vector<unsigned char> SettingsKey() const;
  IRECT LayerBounds() const;
  void Report(int action);
  static bool Inside(const IRECT& r, float x, float y) { return !r.Empty() && r.Contains(x, y); }
  double BandFraction(double minimum, int end) const;
  void DrawLevelAxis(IGraphics& g);
  // Frames, level axis and zones.
  void DrawStatic(IGraphics& g);
  void DrawLevelLine(IGraphics& g, double v, const IColor& c, float thickness);
  void DrawLevelLabel(IGraphics& g, double v, const std::string& text);
};
