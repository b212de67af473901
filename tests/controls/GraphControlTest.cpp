#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "controls/IDynaMeterControl.h"
#include "controls/IGraphControl.h"
#include "graphics_support/GraphicsTestSupport.h"
#include "graphics_support/RepresentativeLog.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "resources/EmbeddedResources.h"

namespace
{
// The graph in the editor's graph view; curve area (362, 94, 786, 398), overview (362, 400, 786, 418).
const IRECT kBounds(332, 84, 792, 418);
constexpr int kAction = 7;

// Record i lies i tenths of a second after the start; every level is `level`.
LogRecord Rec(int i, double level = -23)
{
  LogRecord r;
  r.mHours = i / 36000;
  r.mMinutes = i / 600 % 60;
  r.mSeconds = i / 10 % 60;
  r.mTenths = i % 10;
  r.mIL = r.mILProgram = r.mSL = r.mML = level;
  r.mLRALow = r.mLRAHigh = r.mLRA = -144;
  r.mPeak = r.mTruePeak = -6;
  return r;
}

void Fill(LogRecordList& list, int count, const std::function<void(LogRecord&)>& edit = {})
{
  for (int i = list.Count(), end = list.Count() + count; i < end; ++i)
  {
    LogRecord r = Rec(i);
    if (edit)
      edit(r);
    list.AddCopy(r);
  }
}

// Stands in for the plug-in: records each sub-command and, like the plug-in, freezes on a stop.
class GraphDelegate : public TestDelegate
{
public:
  void OnParamChange(int idx, EParamSource source, int offset) override
  {
    TestDelegate::OnParamChange(idx, source, offset);
    if (!graph || idx != kAction)
      return;
    if (graph->mAction != kGraphActionHover)
      actions.push_back(graph->mAction);
    if (graph->mAction == kGraphActionStop)
      graph->SetScroll(0);
  }
  IGraphControl* graph = nullptr;
  std::vector<int> actions;
};

struct GraphFixture : ::testing::Test
{
  GraphFixture() : ui(&delegate)
  {
    graph = ui.Attach<IGraphControl>(kBounds, kAction);
    delegate.graph = graph;
    graph->mRecords = &live;
    graph->mStoredRecords = &stored;
  }
  const std::vector<IDrawCall>& Draw() { return ui.DrawOnly(*graph); }

  GraphDelegate delegate;
  RecordingUI ui;
  LogRecordList live, stored;
  IGraphControl* graph = nullptr;
};

// One path as drawn: its points (move, lines and Bezier end points) and how it was finished.
struct DrawnPath
{
  std::vector<std::pair<float, float>> points;
  int beziers = 0;
  std::string op; // PathStroke or PathFill
  IColor color;
  float thickness = 0;
};

// A long line is drawn in pieces: a stroke ends with a short stub into the segment that the next piece
// starts with (at the point before the stub); an area below a curve is cut along vertical lines (the
// next piece starts at the curve point where the last one went down to the bottom). Joins `next` to
// the last path when it continues it, so that tests see each line as one path.
bool ContinuePieces(std::vector<DrawnPath>& out, const DrawnPath& next)
{
  if (out.empty() || next.points.size() < 2)
    return false;
  DrawnPath& last = out.back();
  const size_t n = last.points.size();
  const size_t tail = next.op == "PathStroke" ? 1 : 2; // the stub, or the two bottom corners
  if (last.op != next.op || last.color != next.color || last.thickness != next.thickness || n < tail + 2 ||
      last.points[n - 1 - tail] != next.points[0])
    return false;
  if (next.op == "PathFill" && (last.points[n - 2].first != next.points[0].first ||
                                next.points[next.points.size() - 1].second != last.points[n - 1].second))
    return false;
  const auto firstBottom = last.points[n - 1];
  last.points.resize(n - tail);
  last.points.insert(last.points.end(), next.points.begin() + 1, next.points.end());
  if (next.op == "PathFill")
    last.points.back() = firstBottom;
  last.beziers += next.beziers;
  return true;
}

std::vector<DrawnPath> Paths(const std::vector<IDrawCall>& calls)
{
  std::vector<DrawnPath> out;
  DrawnPath cur;
  for (const auto& c : calls)
  {
    if (c.op == "PathClear")
      cur = DrawnPath();
    else if (c.op == "PathMoveTo" || c.op == "PathLineTo" || c.op == "PathCubicBezierTo")
    {
      cur.points.emplace_back(c.rect.L, c.rect.T);
      cur.beziers += c.op == "PathCubicBezierTo";
    }
    else if (c.op == "PathStroke" || c.op == "PathFill")
    {
      cur.op = c.op;
      cur.color = c.color;
      cur.thickness = c.thickness;
      if (!ContinuePieces(out, cur))
        out.push_back(cur);
      cur = DrawnPath();
    }
  }
  return out;
}

std::vector<DrawnPath> PathsIn(const std::vector<IDrawCall>& calls, const IColor& color, float thickness = 0)
{
  std::vector<DrawnPath> out;
  for (auto& p : Paths(calls))
    if (p.color == color && (thickness == 0 || p.thickness == thickness))
      out.push_back(p);
  return out;
}

// The live ML curve; the overview's line shares its colour at 1 pixel.
std::vector<DrawnPath> LiveML(const std::vector<IDrawCall>& calls)
{
  return PathsIn(calls, IColor(255, 127, 127, 127), 1.5f);
}

const IColor kStoredCurve(255, 70, 70, 70);
} // namespace

TEST(GraphControl, LayoutScaleAndTimeScale)
{
  IGraphControl g(kBounds, kAction);
  EXPECT_EQ(g.mLabelRect, IRECT(332, 94, 358, 398));
  EXPECT_EQ(g.mGraphRect, IRECT(362, 94, 786, 398));
  EXPECT_EQ(g.mOverviewRect, IRECT(362, 400, 786, 418));
  g.mDistributionMode = 2;
  g.UpdateRects();
  EXPECT_EQ(g.mGraphRect.L, 410);
  EXPECT_EQ(g.mOverviewRect.L, 410);
  EXPECT_EQ(g.mDistributionRect, IRECT(364, 94, 404, 398));

  // Defaults and a reference offset of -23: the axis, target, bands and bins.
  EXPECT_EQ(g.mTimeScale, 0.5);
  EXPECT_EQ(g.mScroll, 1);
  g.SetScale(-17, -83, -23, -23, 10, 8, 1);
  EXPECT_EQ(g.mMax, 6);
  EXPECT_EQ(g.mMin, -60);
  EXPECT_EQ(g.mMid, -27);
  EXPECT_DOUBLE_EQ(g.mTargetFraction, 60.0 / 66);
  EXPECT_DOUBLE_EQ(g.mPlrBand[0], (-32.0 + 60) / 66);
  EXPECT_DOUBLE_EQ(g.mPsrBand[1], (-23.0 + 60) / 66);
  EXPECT_EQ(g.mNumBins, 66);
  g.SetLevelColors({}, -23, {}, -29, {}, -35, {}, -47, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {});
  EXPECT_EQ(g.mSplits[0], 0);
  EXPECT_DOUBLE_EQ(g.mZoneFractions[3], 36.0 / 66);
  // An inverted axis leaves one bin and no division by zero.
  g.SetScale(-60, -60, 0, -23, 12, 12, 0);
  EXPECT_EQ(g.mBins.size(), 1u);
  EXPECT_EQ(g.mTargetFraction, 0);

  struct Case { int index; double scale; int d, p; };
  for (const Case& c : {Case{0, 0.333, 1, 1}, Case{1, 0.5, 1, 1}, Case{2, 1, 1, 2}, Case{9, 30, 30, 60},
                        Case{17, 2880, 2880, 5760}, Case{18, 1, 1, 2}, Case{-1, 1, 1, 2}})
  {
    g.SetTimeScale(c.index);
    EXPECT_EQ(g.mTimeScale, c.scale) << c.index;
    EXPECT_EQ(g.DecimationStep(), c.d) << c.index;
    EXPECT_EQ(g.PanStep(), c.p) << c.index;
  }
}

TEST_F(GraphFixture, DragWhileFollowingStopsOnceThenPans)
{
  Fill(live, 400);
  graph->OnMouseDown(500, 200, IMouseMod());
  EXPECT_TRUE(delegate.actions.empty()); // a press in the curve area does not stop
  graph->OnMouseDrag(505, 201, 5, 1, IMouseMod());
  EXPECT_EQ(delegate.actions, std::vector<int>{kGraphActionStop});
  EXPECT_EQ(graph->mScroll, 0);
  EXPECT_EQ(graph->mFrozenCount, 400);
  EXPECT_EQ(graph->mViewEnd, 395); // the same movement already pans, towards older records
  graph->OnMouseDrag(502, 201, -3, 0, IMouseMod());
  EXPECT_EQ(graph->mViewEnd, 398);
  graph->OnMouseDrag(502, 201, 0.5f, 0, IMouseMod()); // less than a pixel
  EXPECT_EQ(graph->mViewEnd, 398);
  graph->OnMouseDrag(400, 201, -100, 0, IMouseMod());
  EXPECT_EQ(graph->mViewEnd, 400); // never past the frozen count
  graph->OnMouseDrag(700, 201, 1000, 0, IMouseMod());
  EXPECT_EQ(graph->mViewEnd, 2); // never below 2d
  // In the overview the window follows the mouse.
  graph->OnMouseDrag(700, 410, 30, 0, IMouseMod());
  EXPECT_EQ(graph->mViewEnd, 32);
  // Frozen: one drag both pans and moves the level axis.
  graph->OnMouseDrag(700, 201, -2, 3, IMouseMod());
  EXPECT_EQ(graph->mViewEnd, 34);
  EXPECT_EQ(delegate.actions, (std::vector<int>{kGraphActionStop, kGraphActionRangeUp}));
}

TEST_F(GraphFixture, VerticalDragKeepsFollowingAndOverviewPressStops)
{
  Fill(live, 100);
  graph->OnMouseDown(500, 200, IMouseMod());
  graph->OnMouseDrag(500, 196, 1, -4, IMouseMod());
  graph->OnMouseDrag(505, 196, 5, 0, IMouseMod()); // the lock holds: no pan, no stop
  graph->OnMouseDrag(505, 199, 0, 3, IMouseMod());
  EXPECT_EQ(delegate.actions, (std::vector<int>{kGraphActionRangeDown, kGraphActionRangeUp}));
  EXPECT_EQ(graph->mScroll, 1);
  graph->OnMouseUp(505, 199, IMouseMod());
  graph->OnMouseDown(500, 410, IMouseMod());
  EXPECT_EQ(delegate.actions.back(), kGraphActionStop);
  EXPECT_EQ(graph->mScroll, 0);
}

TEST_F(GraphFixture, WheelAndHover)
{
  Fill(live, 400);
  const IMouseMod none(false, false), shift(false, false, true), ctrl(false, false, false, true);
  graph->OnMouseWheel(340, 100, none, 1); // anywhere on the control
  graph->OnMouseWheel(500, 200, none, -1);
  graph->OnMouseWheel(500, 200, shift, 1);
  graph->OnMouseWheel(500, 200, shift, -2);
  EXPECT_EQ(delegate.actions, (std::vector<int>{kGraphActionLongerTime, kGraphActionShorterTime,
                                                kGraphActionWiderRange, kGraphActionNarrowerRange}));
  delegate.actions.clear();
  graph->OnMouseWheel(500, 200, ctrl, 1); // following: only stops
  EXPECT_EQ(graph->mViewEnd, 400);
  graph->OnMouseWheel(500, 200, ctrl, 1); // 8 x p records
  EXPECT_EQ(graph->mViewEnd, 392);
  graph->OnMouseWheel(340, 200, ctrl, 1); // outside the curve area: no panning
  EXPECT_EQ(graph->mViewEnd, 392);
  EXPECT_EQ(delegate.actions, std::vector<int>{kGraphActionStop});

  const size_t before = delegate.changes.size();
  graph->OnMouseOver(500, 200, none);
  EXPECT_TRUE(graph->mHover);
  EXPECT_EQ(delegate.changes.size(), before + 1); // the hover report
  graph->OnMouseDown(500, 200, none);
  EXPECT_FALSE(graph->mHover);
  graph->OnMouseUp(500, 200, none);
  EXPECT_TRUE(graph->mHover);
  graph->OnMouseOver(340, 200, none);
  EXPECT_FALSE(graph->mHover);
  graph->OnMouseOver(500, 200, none);
  graph->OnMouseOut();
  EXPECT_FALSE(graph->mHover);
  EXPECT_EQ(graph->mMouseX, -1);
}

TEST_F(GraphFixture, CurveMapsTimesAndLevelsToTheEdges)
{
  // +6 at the top, -60 at the bottom, below the axis clamped to the bottom, -27 in the middle.
  const double levels[4] = {6, -60, -100, -27};
  Fill(live, 400, [&](LogRecord& r) { r.mML = levels[(r.mMinutes * 600 + r.mSeconds * 10 + r.mTenths) % 4]; });
  graph->mShowML = 1;
  const auto curves = LiveML(Draw());
  ASSERT_EQ(curves.size(), 1u);
  const auto& p = curves[0].points;
  // 15 s window: records 250 to 399 and the one before, the newest at the right edge.
  ASSERT_EQ(p.size(), 151u);
  EXPECT_FLOAT_EQ(p.front().first, 362);
  EXPECT_FLOAT_EQ(p.back().first, 786);
  EXPECT_FLOAT_EQ(p[75].first, 786 - 0.5f * 424); // record 324
  const int first = 249;
  for (int k = 0; k < 4; ++k)
  {
    const float expected[4] = {94, 398, 398, 246};
    EXPECT_FLOAT_EQ(p[size_t(k)].second, expected[(first + k) % 4]) << k;
  }

  // Frozen and panned back: the window ends at the view end.
  graph->SetScroll(0);
  graph->mViewEnd = 200;
  const auto frozen = LiveML(Draw());
  ASSERT_EQ(frozen.size(), 1u);
  EXPECT_EQ(frozen[0].points.size(), 151u);
  EXPECT_FLOAT_EQ(frozen[0].points.back().first, 786);
  EXPECT_FLOAT_EQ(frozen[0].points.back().second, levels[199 % 4] == 6 ? 94 : 246);
}

TEST_F(GraphFixture, EmptyShortAndMissingLogsDrawOnlyTheAxis)
{
  graph->mShowML = graph->mShowSL = graph->mShowPLR = graph->mShowIL = 1;
  graph->mDistributionMode = 1;
  graph->UpdateRects();
  auto onlyAxis = [&](const char* what) {
    const auto& calls = Draw();
    EXPECT_FALSE(calls.empty()) << what;
    for (const auto& c : calls)
    {
      EXPECT_NE(c.op, "PathStroke") << what;
      EXPECT_NE(c.op, "PathFill") << what;
      EXPECT_NE(c.rect, graph->mOverviewRect) << what;
    }
    const auto texts = ui.recorder->Texts();
    EXPECT_EQ(texts.back(), "dBFS") << what;
  };
  graph->mRecords = nullptr;
  graph->mStoredRecords = nullptr;
  onlyAxis("no lists");
  graph->mRecords = &live;
  onlyAxis("empty");
  graph->SetTimeScale(9); // d = 30: needs 60 records
  Fill(live, 59);
  onlyAxis("fewer than 2d");
  // Frozen beyond a log that was replaced by a shorter one: nothing is read past its end.
  Fill(live, 200);
  graph->SetScroll(0);
  graph->mFrozenCount = graph->mViewEnd = 5000;
  EXPECT_FALSE(LiveML(Draw()).empty());
}

TEST_F(GraphFixture, AbsurdSettingsDrawOnlyFiniteCoordinates)
{
  Fill(live, 500, [](LogRecord& r) {
    r.mML = r.mSL = r.mLRAHigh = r.mPLR = std::nan("");
    r.mIL = 1e300;
    r.mHasRange = 1;
  });
  graph->mShowML = graph->mShowSL = graph->mShowLRA = graph->mShowPLR = graph->mShowIL = graph->mShowTarget = 1;
  graph->mDistributionMode = 4;
  graph->UpdateRects();
  graph->mHover = true;
  graph->mMouseX = 600;
  struct Case { double max, min, ref, plrMin; double timeScale; };
  for (const Case& c : {Case{1e300, -1e300, 0, 12, 0.5}, Case{-60, -60, 0, 0, 1}, Case{6, -60, std::nan(""), -5, 1e12},
                        Case{6, -60, 0, 12, std::nan("")}, Case{1e15, 1e15 - 50, 0, 12, 1}, Case{6, -60, 0, 12, -3}})
  {
    graph->SetScale(c.max, c.min, c.ref, -23, c.plrMin, c.plrMin, 0);
    graph->mTimeScale = c.timeScale;
    for (const auto& call : Draw())
      for (float v : {call.rect.L, call.rect.T, call.rect.R, call.rect.B})
        ASSERT_TRUE(std::isfinite(v)) << call.op << " max " << c.max << " scale " << c.timeScale;
    graph->SetScroll(0);
    graph->OnMouseDrag(500, 200, -1e9f, 0, IMouseMod());
    EXPECT_LE(graph->mViewEnd, graph->mFrozenCount);
    graph->SetScroll(1);
  }
}

TEST_F(GraphFixture, FullDayLogAtTheExtremeWindows)
{
  Fill(live, LogRecordList::kMaxLogRecords, [](LogRecord& r) {
    r.mSL = r.mML = -23 + (r.mMinutes % 7);
    r.mPLR = r.mPSR = 10;
    r.mAlertSLMax = r.mHours == 3;
    r.mMarked = r.mMinutes == 30 && r.mSeconds == 0 && r.mTenths == 0;
  });
  ASSERT_EQ(live.Count(), LogRecordList::kMaxLogRecords);
  EXPECT_FALSE(live.AddCopy(Rec(0))); // full

  graph->mShowML = graph->mShowSL = graph->mShowPLR = graph->mShowAlertLM = 1;
  graph->SetTimeScale(17); // 24 h: a point every 2880 records, grid every 4 h
  const auto& calls = Draw();
  auto curves = LiveML(calls);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].points.size(), 300u);
  std::vector<std::string> grid;
  for (const auto& t : ui.recorder->Texts())
    if (t.size() == 8 && t[2] == ':')
      grid.push_back(t);
  EXPECT_EQ(grid, (std::vector<std::string>{"04:00:00", "08:00:00", "12:00:00", "16:00:00", "20:00:00"}));
  // Continuous alerts and markers become one mark per pixel column, not one per record.
  EXPECT_LT(ui.Of("FillRect").size(), 4000u);

  graph->SetTimeScale(0); // 10 s: every record a point
  curves = LiveML(Draw());
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].points.size(), 101u);
  EXPECT_FLOAT_EQ(curves[0].points.back().first, 786);
}

TEST_F(GraphFixture, StoredCurveEndsAtItsLastRecord)
{
  Fill(live, 400);
  Fill(stored, 300, [](LogRecord& r) { r.mML = -40; });
  graph->mShowML = 1;
  EXPECT_TRUE(PathsIn(Draw(), kStoredCurve).empty()); // only with the memory switch
  graph->mShowStore = 1;
  const auto curves = PathsIn(Draw(), kStoredCurve);
  ASSERT_EQ(curves.size(), 1u);
  // Records 249 to 299: drawn at the x of the live records with the same index.
  ASSERT_EQ(curves[0].points.size(), 51u);
  EXPECT_FLOAT_EQ(curves[0].points.front().first, 362);
  EXPECT_FLOAT_EQ(curves[0].points.back().first, 786 - 100.f / 150 * 424);
  EXPECT_FLOAT_EQ(curves[0].points.back().second, 398 - 304 * 20.f / 66);
  // Three points or fewer make no curve.
  stored.Clear();
  Fill(stored, 252);
  EXPECT_TRUE(PathsIn(Draw(), kStoredCurve).empty());
}

TEST_F(GraphFixture, HoverBoxShowsTheRecordUnderTheMouse)
{
  Fill(live, 400);
  graph->mHover = true;
  graph->mMouseX = 574; // half the 15 s window back: record 324
  graph->mMouseY = 300;
  Draw();
  const auto texts = ui.recorder->Texts();
  const std::vector<std::string> rows(texts.end() - 8, texts.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"Time: 00:00:32.4", "IL: -23.0", "SL: -23.0", "ML: -23.0", "LRA: -",
                                            "PLR: 0.0", "PSR: 0.0", "PK: -6.0"}));
  const auto boxes = ui.Of("DrawRoundRect");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rect, IRECT(574 - 55.25f, 300 - 117, 574 + 55.25f, 300));
  // Near the top-left corner the box is kept inside the curve area.
  graph->mMouseX = 370;
  graph->mMouseY = 100;
  Draw();
  EXPECT_EQ(ui.Of("DrawRoundRect").at(0).rect, IRECT(362, 94, 362 + 110.5f, 94 + 117));

  // Dial mode, a reference offset and a stored record whose PLR is negative.
  graph->SetScale(-17, -83, -23, -23, 12, 12, 0);
  LogRecord r = Rec(1234, -20);
  r.mGatingMode = 3;
  r.mLRA = 4.5;
  r.mPLR = -1;
  r.mPeakMode = 1;
  r.mTruePeak = -0.5;
  LogRecord s = Rec(1234, -25);
  s.mLRA = -144;
  s.mPLR = -2;
  s.mPSR = 3;
  s.mTruePeak = -1;
  EXPECT_EQ(graph->HoverRows(r, &s),
            (std::vector<std::string>{"Time: 00:02:03.4", "ILD: 3.0/-2.0", "SL: 3.0/-2.0", "ML: 3.0/-2.0",
                                      "LRAD: 4.5/-144.0", "PLR: 0.0/-2.0", "PSR: 0.0/3.0", "TP: -0.5/-1.0"}));
  r.mLRA = -144;
  r.mPeakMode = 2;
  const auto noPeak = graph->HoverRows(r, &s);
  ASSERT_EQ(noPeak.size(), 7u);
  EXPECT_EQ(noPeak[4], "LRAD: -/-");
}

TEST_F(GraphFixture, CurvesBandsAndDistributionAreDrawn)
{
  Fill(live, 400, [](LogRecord& r) {
    r.mSL = -20;
    r.mHasRange = 1;
    r.mLRALow = -30;
    r.mLRAHigh = -20;
    r.mPLR = 18; // 1.5 x the minimum: the high colour
    r.mPSR = 3;  // below half the minimum: the low colour
  });
  graph->mShowSL = graph->mShowLRA = graph->mShowPLR = graph->mShowPSR = 1;
  graph->mPxRHighColor = IColor(128, 128, 255, 64);
  graph->mPxRLowColor = IColor(128, 255, 128, 64);
  graph->mLRAColor = IColor(255, 1, 2, 3);
  graph->mDistributionMode = 2;
  graph->UpdateRects();
  const auto& calls = Draw();

  const auto area = PathsIn(calls, IColor(64, 81, 140, 193));
  ASSERT_EQ(area.size(), 1u);
  EXPECT_EQ(area[0].op, "PathFill");
  EXPECT_EQ(area[0].beziers, 50); // 151 points: 50 whole groups of three
  EXPECT_FLOAT_EQ(area[0].points.back().second, 398);
  const auto line = PathsIn(calls, IColor(255, 81, 140, 193));
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].thickness, 3.f);

  // Each band is one path over its 150 segments: along the top edge, back along the bottom one.
  const auto lra = PathsIn(calls, IColor(191, 1, 2, 3));
  ASSERT_EQ(lra.size(), 1u);
  const float y20 = 398 - 304 * 40.f / 66, y30 = 398 - 304 * 30.f / 66;
  ASSERT_EQ(lra[0].points.size(), 302u);
  EXPECT_EQ(lra[0].points.front(), std::make_pair(410.f, y20)); // right of the distribution
  EXPECT_EQ(lra[0].points[150], std::make_pair(786.f, y20));
  EXPECT_EQ(lra[0].points[151], std::make_pair(786.f, y30));
  EXPECT_EQ(lra[0].points.back(), std::make_pair(410.f, y30));
  EXPECT_EQ(PathsIn(calls, IColor(128, 128, 255, 64)).size(), 1u);
  EXPECT_EQ(PathsIn(calls, IColor(128, 255, 128, 64)).size(), 1u);

  // All SL values in one bin: the profile reaches the left edge of the distribution area there.
  const auto profile = PathsIn(calls, IColor(64, 127, 127, 127));
  ASSERT_EQ(profile.size(), 1u);
  bool reachesLeft = false; // as an end or a control point
  for (const auto& c : calls)
    reachesLeft |= (c.op == "PathLineTo" || c.op == "PathCubicBezierTo") &&
                   (c.rect.L == graph->mDistributionRect.L || c.rect.R == graph->mDistributionRect.L);
  EXPECT_TRUE(reachesLeft);
  EXPECT_EQ(*std::max_element(graph->mBins.begin(), graph->mBins.end()), 149);
}

namespace
{
void ShowEverything(IGraphControl& g)
{
  g.mShowIL = g.mShowSL = g.mShowML = g.mShowLRA = g.mShowPLR = g.mShowPSR = 1;
  g.mShowAlertLM = g.mShowAlertPeak = g.mShowAlertRange = g.mShowTarget = g.mShowDialogPresence = g.mShowStore = 1;
  g.mDistributionMode = 2;
  g.UpdateRects();
  g.mHover = true;
  g.mMouseX = 600;
  g.mMouseY = 250;
}

void ExpectSameDrawing(const std::vector<IDrawCall>& expected, const std::vector<IDrawCall>& actual,
                       const std::string& what)
{
  ASSERT_EQ(expected.size(), actual.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i)
  {
    const IDrawCall& a = expected[i];
    const IDrawCall& b = actual[i];
    ASSERT_TRUE(a.op == b.op && a.rect == b.rect && a.color == b.color && a.thickness == b.thickness &&
                a.text == b.text)
      << what << ": call " << i << " " << a.op << " / " << b.op;
  }
}
} // namespace

// The summaries only spare reading records: the drawing is the same call for call as when every record
// of the window and the log is read, for every window, following or frozen, as the log grows, gets a
// marker, is cleared and refilled, and when its times run backwards or carry odd tenths.
TEST_F(GraphFixture, SummaryWalksDrawLikeReadingEveryRecord)
{
  ShowEverything(*graph);
  auto compare = [&](const std::string& what) {
    for (int index : {0, 8, 17})
      for (int frozen : {0, 1})
      {
        graph->SetTimeScale(index);
        graph->SetScroll(frozen ? 0 : 1);
        if (frozen)
          graph->mViewEnd = std::max(graph->MinViewEnd(), live.Count() * 2 / 3);
        graph->mUseLogSummary = false;
        const std::vector<IDrawCall> direct = Draw();
        graph->mUseLogSummary = true;
        ExpectSameDrawing(direct, Draw(), what + ", window " + std::to_string(index) + (frozen ? ", frozen" : ""));
      }
  };
  RepresentativeLog::Fill(live, 12000);
  RepresentativeLog::Fill(stored, 9000, -3);
  compare("representative");

  RepresentativeLog::Fill(live, 700);
  live.Read().SetMarked(live.Count() - 1, 1);
  live.Read().SetMarked(100, 0);
  compare("grown and marked");

  // A clear and a refill to the same length with other alerts and markers: the summary starts over.
  live.Clear();
  Fill(live, 12700, [](LogRecord& r) {
    const int i = (r.mHours * 3600 + r.mMinutes * 60 + r.mSeconds) * 10 + r.mTenths;
    r.mAlertSLMax = i % 997 < 40;
    r.mAlertPSRMin = i % 1409 < 3;
    r.mPeakMode = (i / 5000) % 2;
    r.mAlertTPMax = i % 311 == 0;
    r.mMarked = i % 2000 == 7;
  });
  compare("refilled");

  // A host position that loops back, odd tenths and a jump ahead: runs of rising times.
  live.Clear();
  for (int i = 0; i < 12000; ++i)
  {
    LogRecord r = RepresentativeLog::Record(i < 5000 ? i : i < 9000 ? i - 3000 : i + 50000);
    if (i % 777 == 5)
      r.mTenths = 14;
    live.AddCopy(r);
  }
  compare("looping times");
}

// Bands are filled without seams: a row through a steady band is one colour from edge to edge, and a
// row through a band whose colour moves with the ratio changes monotonically, at scale 1 and 2.
TEST(GraphControl, BandsHaveNoStripes)
{
  for (float scale : {1.f, 2.f})
  {
    IGraphics g(nullptr, 832, 446, 60, scale);
    auto backend = std::make_unique<IGraphicsCairo>();
    IGraphicsCairo* cairo = backend.get();
    g.SetBackend(std::move(backend));
    LogRecordList live;
    Fill(live, 400, [](LogRecord& r) {
      const int i = r.mSeconds * 10 + r.mTenths + r.mMinutes * 600;
      r.mHasRange = 1;
      r.mLRALow = -45;
      r.mLRAHigh = -40;
      r.mPLR = 4 + 16.0 * i / 400; // from the low colour to the high one
    });
    auto* graph = static_cast<IGraphControl*>(g.AttachControl(std::make_unique<IGraphControl>(kBounds, kAction)));
    graph->mRecords = &live;
    graph->SetStyle(10, COLOR_WHITE, COLOR_WHITE, IColor(0, 0, 0, 0), IColor(0, 0, 0, 0), WDL_String(""));
    graph->mPxRLowColor = IColor(128, 255, 128, 64);
    graph->mPxRHighColor = IColor(128, 128, 255, 64);
    graph->mShowLRA = graph->mShowPLR = 1;
    for (int index : {0, 2})
    {
      graph->SetTimeScale(index);
      g.Draw();
      const IRECT& gr = graph->mGraphRect;
      auto row = [&](double level) {
        const int y = int((gr.B - gr.H() * (level + 60) / 66) * scale);
        std::vector<IColor> px;
        for (int x = int((gr.L + 3) * scale); x < int((gr.R - 3) * scale); ++x)
          px.push_back(cairo->GetPixel(x, y));
        return px;
      };
      const std::string what = "scale " + std::to_string(scale) + ", window " + std::to_string(index);
      const auto lra = row(-42.5);
      for (size_t k = 1; k < lra.size(); ++k)
        ASSERT_EQ(lra[k], lra[0]) << what << ", LRA band at " << k;
      const auto plr = row(-27.3); // the middle of the band, away from the level lines
      for (size_t k = 1; k < plr.size(); ++k)
      {
        ASSERT_EQ(plr[k].A, plr[0].A) << what << ", PLR band at " << k;
        ASSERT_LE(plr[k].R, plr[k - 1].R) << what << ", PLR band at " << k;
        ASSERT_GE(plr[k].G, plr[k - 1].G) << what << ", PLR band at " << k;
      }
      EXPECT_GT(plr.front().R, plr.back().R) << what;
    }
  }
}

// The graph's PLR band and the range meter's PLR bar take their colour from one rule.
TEST(GraphControl, RatioColoursFollowTheRangeMeterRule)
{
  struct Case { double ratio, minimum; };
  for (const Case& c : {Case{6, 12}, Case{18, 12}, Case{3, 12}, Case{9, 8}, Case{11.3, 10}, Case{5, -12},
                        Case{0, -12}, Case{0, 0}, Case{4, 0}})
  {
    const IColor low(128, 255, 128, 64), high(128, 128, 255, 64);
    RecordingUI ui;
    auto* graph = ui.Attach<IGraphControl>(kBounds, kAction);
    LogRecordList live;
    Fill(live, 400, [&](LogRecord& r) { r.mPLR = c.ratio; });
    graph->mRecords = &live;
    graph->SetScale(6, -60, 0, -18, c.minimum, 12, 0);
    graph->mPxRLowColor = low;
    graph->mPxRHighColor = high;
    graph->mShowPLR = 1;
    const auto& calls = ui.DrawOnly(*graph);
    const auto band = std::find_if(calls.begin(), calls.end(), [](const IDrawCall& k) { return k.op == "PathFill"; });
    ASSERT_NE(band, calls.end());
    const IColor bandColor = band->color; // the overview's copy follows at half the alpha

    auto* meter = ui.Attach<IDynaMeterControl>(IRECT(0, 0, 30, 440));
    meter->SetScale(0, 6, -60, COLOR_WHITE, COLOR_WHITE, high, low);
    meter->mActive = true;
    meter->mMode = 1;
    meter->mLow = c.ratio;
    meter->mAlertLevel = c.minimum;
    meter->mCentre = -20;
    const auto bar = ui.DrawOnly(*meter);
    const std::string what = std::to_string(c.ratio) + " / " + std::to_string(c.minimum);
    ASSERT_GE(bar.size(), 3u) << what;
    ASSERT_EQ(bar[2].op, "FillRect") << what;
    EXPECT_EQ(bandColor, bar[2].color) << what;
  }
}

TEST_F(GraphFixture, TimesRunningBackwardsStopTheDrawing)
{
  Fill(live, 400, [](LogRecord& r) {
    if (r.mSeconds == 30)
      r.mHours = 5; // far later than the window's last record
  });
  graph->mShowML = 1;
  graph->mShowIL = 1;
  const auto& calls = Draw();
  EXPECT_TRUE(LiveML(calls).empty());
  for (const auto& c : calls)
    EXPECT_LE(c.rect.L, 792.f);
}

namespace
{
// Forwards to a recorder and runs a hook at the first stroke: something happening mid-drawing.
class HookedBackend final : public IGraphicsBackend
{
public:
  IGraphicsRecorder rec;
  std::function<void()> hook;
  void BeginFrame(int w, int h, float s) override { rec.BeginFrame(w, h, s); }
  void EndFrame() override { rec.EndFrame(); }
  bool HasPathSupport() const override { return true; }
  void FillRect(const IColor& c, const IRECT& r, const IBlend* b) override { rec.FillRect(c, r, b); }
  void DrawRect(const IColor& c, const IRECT& r, const IBlend* b, float t) override { rec.DrawRect(c, r, b, t); }
  void FillRoundRect(const IColor& c, const IRECT& r, float rad, const IBlend* b) override { rec.FillRoundRect(c, r, rad, b); }
  void DrawRoundRect(const IColor& c, const IRECT& r, float rad, const IBlend* b, float t) override
  {
    rec.DrawRoundRect(c, r, rad, b, t);
  }
  void DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* b, float t) override
  {
    rec.DrawLine(c, x1, y1, x2, y2, b, t);
  }
  void PathClear() override { rec.PathClear(); }
  void PathRect(const IRECT& r) override { rec.PathRect(r); }
  void PathRoundRect(const IRECT& r, float a, float b, float c, float d) override { rec.PathRoundRect(r, a, b, c, d); }
  void PathMoveTo(float x, float y) override { rec.PathMoveTo(x, y); }
  void PathLineTo(float x, float y) override { rec.PathLineTo(x, y); }
  void PathCubicBezierTo(float a, float b, float c, float d, float e, float f) override
  {
    rec.PathCubicBezierTo(a, b, c, d, e, f);
  }
  void PathClose() override { rec.PathClose(); }
  void PathFill(const IPattern& p, const IFillOptions& o, const IBlend* b) override { rec.PathFill(p, o, b); }
  void PathStroke(const IPattern& p, float t, const IStrokeOptions& o, const IBlend* b) override
  {
    if (hook)
      std::exchange(hook, nullptr)();
    rec.PathStroke(p, t, o, b);
  }
  void DrawText(const IText& t, const std::string& s, const IRECT& r, const IBlend* b) override { rec.DrawText(t, s, r, b); }
  float MeasureText(const IText& t, const std::string& s) override { return rec.MeasureText(t, s); }
  void DrawBitmap(const IBitmap& bm, const IRECT& r, int f, const IBlend* b) override { rec.DrawBitmap(bm, r, f, b); }
  bool LoadFont(const std::string& id, std::span<const std::uint8_t> d) override { return rec.LoadFont(id, d); }
};
} // namespace

TEST(GraphControl, ClearWhileDrawingKeepsTheDrawingAndTheNewRecords)
{
  IGraphics g(nullptr, 832, 446);
  auto backend = std::make_unique<HookedBackend>();
  HookedBackend* hooked = backend.get();
  g.SetBackend(std::move(backend));
  LogRecordList live, stored;
  Fill(live, 400);
  Fill(stored, 400);
  IGraphControl graph(kBounds, kAction);
  graph.mRecords = &live;
  graph.mStoredRecords = &stored;
  graph.mShowML = graph.mShowStore = 1;
  hooked->hook = [&] {
    live.Clear(); // a measurement reset on the audio thread
    live.Append(Rec(0, -30));
    stored.Clear();
  };
  graph.Draw(g);
  // The drawing went on from its snapshot: both curves and the overview are there.
  EXPECT_EQ(PathsIn(hooked->rec.Calls(), kStoredCurve).size(), 1u);
  EXPECT_EQ(LiveML(hooked->rec.Calls()).size(), 1u);
  EXPECT_FALSE(hooked->rec.CallsOf("DrawRect").empty());
  // The clears took effect, and the record measured after the reset is kept.
  EXPECT_EQ(stored.Count(), 0);
  ASSERT_EQ(live.Count(), 1);
  EXPECT_EQ(live.Read()[0].mML, -30);
  // A clear held back by a drawing lock is carried out after the next drawing.
  live.SetDrawingLock(true);
  live.Clear();
  live.SetDrawingLock(false);
  EXPECT_TRUE(live.ClearPending());
  graph.Draw(g);
  EXPECT_EQ(live.Count(), 0);
}

TEST(GraphConcurrency, DrawsWhileTheLogGrowsAndIsCleared)
{
  IGraphics g(nullptr, 832, 446);
  g.SetBackend(std::make_unique<IGraphicsRecorder>());
  LogRecordList live(20000);
  IGraphControl graph(kBounds, kAction);
  graph.mRecords = &live;
  graph.mShowML = graph.mShowSL = graph.mShowPLR = graph.mShowIL = graph.mShowAlertLM = 1;
  graph.mDistributionMode = 3;
  graph.UpdateRects();
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    int i = 0;
    while (!stop.load())
    {
      if (!live.Append(Rec(i++)))
        std::this_thread::yield();
      if (i % 3000 == 0)
      {
        live.Clear();
        i = 0;
      }
    }
  });
  for (int k = 0; k < 300; ++k)
  {
    live.PrepareStorage();
    graph.mHover = k % 2 == 0;
    graph.mMouseX = 600;
    graph.mMouseY = 200;
    graph.Draw(g);
    static_cast<IGraphicsRecorder*>(g.GetBackend())->Clear();
  }
  stop = true;
  audio.join();
  SUCCEED();
}

// Lines and areas drawn in pieces make the same picture as drawn whole: the recorded pieces join up to
// the same paths, and in the pictures of two hours of a representative log, over short and long
// windows, at editor scales 1 and 2, only pixels where pieces meet differ, and only faintly.
TEST(GraphControl, PiecesDrawTheSamePictureAsWholePaths)
{
  LogRecordList live, stored;
  RepresentativeLog::Fill(live, 72000);
  RepresentativeLog::Fill(stored, 60000, -3);
  auto setUp = [&](IGraphControl& graph) {
    graph.mRecords = &live;
    graph.mStoredRecords = &stored;
    const IColor label(255, 190, 193, 196);
    graph.SetStyle(12, label, label.WithAlpha(128), label.WithAlpha(64), label.WithAlpha(32), WDL_String("LUFS"));
    graph.SetScale(-17, -83, -23, -23, 12, 8, 0);
    ShowEverything(graph);
  };
  {
    RecordingUI ui;
    auto* graph = ui.Attach<IGraphControl>(kBounds, kAction);
    setUp(*graph);
    for (int index : {0, 8, 11, 14})
    {
      graph->SetTimeScale(index);
      graph->mStrokeInPieces = false;
      const auto whole = Paths(ui.DrawOnly(*graph));
      graph->mStrokeInPieces = true;
      const auto& calls = ui.DrawOnly(*graph);
      const auto joined = Paths(calls);
      EXPECT_GT(calls.size(), 100u); // there were pieces to join
      ASSERT_EQ(whole.size(), joined.size()) << "window " << index;
      for (size_t k = 0; k < whole.size(); ++k)
      {
        const std::string what = "window " + std::to_string(index) + ", path " + std::to_string(k);
        EXPECT_EQ(whole[k].op, joined[k].op) << what;
        EXPECT_EQ(whole[k].color, joined[k].color) << what;
        EXPECT_EQ(whole[k].beziers, joined[k].beziers) << what;
        EXPECT_TRUE(whole[k].points == joined[k].points) << what;
      }
    }
  }
  for (float scale : {1.f, 2.f})
  {
    IGraphics g(nullptr, 832, 446, 60, scale);
    auto backend = std::make_unique<IGraphicsCairo>();
    IGraphicsCairo* cairo = backend.get();
    // Pieces are too short for the column raster: both pictures come from cairo's own fast mode.
    cairo->SetColumnRaster(false);
    g.SetBackend(std::move(backend));
    g.SetResources(EmbeddedResources());
    g.LoadFont("Roboto-Regular", "ROBOTO-REGULAR.TTF");
    auto* graph = static_cast<IGraphControl*>(g.AttachControl(std::make_unique<IGraphControl>(kBounds, kAction)));
    setUp(*graph);
    for (int index : {0, 8, 11, 14})
    {
      graph->SetTimeScale(index);
      auto picture = [&](bool pieces) {
        graph->mStrokeInPieces = pieces;
        g.SetAllControlsDirty();
        g.Draw();
        std::vector<IColor> px;
        for (int y = int(kBounds.T * scale); y < int(kBounds.B * scale); ++y)
          for (int x = int(kBounds.L * scale); x < int(kBounds.R * scale); ++x)
            px.push_back(cairo->GetPixel(x, y));
        return px;
      };
      const auto whole = picture(false), pieces = picture(true);
      ASSERT_EQ(whole.size(), pieces.size());
      // Seams and stubs shift edge pixels by a few levels; a lost or moved segment, or a join drawn
      // otherwise, would change many pixels by far more. The curves' fast anti-aliasing covers an edge
      // pixel in coarse steps, so a single edge pixel under a stub can move by up to about half a step
      // of the line's contrast.
      size_t faint = 0, clear = 0, drawn = 0;
      int largest = 0;
      for (size_t k = 0; k < whole.size(); ++k)
      {
        const IColor &a = whole[k], &b = pieces[k];
        const int d = std::max({std::abs(a.A - b.A), std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
        largest = std::max(largest, d);
        faint += d > 2;
        clear += d > 16;
        drawn += a.A != 0;
      }
      const std::string what = "scale " + std::to_string(scale) + ", window " + std::to_string(index);
      EXPECT_GT(drawn, whole.size() / 4) << what;
      EXPECT_LE(faint, whole.size() / 25) << what;
      EXPECT_LE(clear, whole.size() / 500) << what;
      EXPECT_LE(largest, 150) << what;
    }
  }
}

namespace
{
// Pixels of two Cairo back buffers of one size that differ by more than two levels in a channel.
int CountDifferent(const IGraphicsCairo& a, const IGraphicsCairo& b)
{
  if (a.PixelWidth() != b.PixelWidth() || a.PixelHeight() != b.PixelHeight())
    return a.PixelWidth() * a.PixelHeight() + 1;
  cairo_surface_flush(a.Surface());
  cairo_surface_flush(b.Surface());
  const unsigned char* pa = cairo_image_surface_get_data(a.Surface());
  const unsigned char* pb = cairo_image_surface_get_data(b.Surface());
  const int stride = cairo_image_surface_get_stride(a.Surface());
  int n = 0;
  for (int y = 0; y < a.PixelHeight(); ++y)
    for (int x = 0; x < a.PixelWidth(); ++x)
    {
      const unsigned char* u = pa + y * stride + 4 * x;
      const unsigned char* v = pb + y * stride + 4 * x;
      n += std::abs(u[0] - v[0]) > 2 || std::abs(u[1] - v[1]) > 2 || std::abs(u[2] - v[2]) > 2 ||
           std::abs(u[3] - v[3]) > 2;
    }
  return n;
}

// A graph drawn by Cairo in an editor of its own, over shared logs.
struct CairoGraph
{
  IGraphics g;
  IGraphicsCairo* cairo = nullptr;
  IGraphControl* graph = nullptr;
  CairoGraph(float scale, LogRecordList& live, LogRecordList& stored) : g(nullptr, 832, 446, 60, scale)
  {
    auto backend = std::make_unique<IGraphicsCairo>();
    cairo = backend.get();
    g.SetBackend(std::move(backend));
    g.SetResources(EmbeddedResources());
    g.LoadFont("Roboto-Regular", "ROBOTO-REGULAR.TTF");
    graph = static_cast<IGraphControl*>(g.AttachControl(std::make_unique<IGraphControl>(kBounds, kAction)));
    graph->mRecords = &live;
    graph->mStoredRecords = &stored;
    const IColor label(255, 190, 193, 196);
    graph->SetStyle(12, label, label.WithAlpha(128), label.WithAlpha(64), label.WithAlpha(32), WDL_String("LUFS"));
    graph->SetScale(-17, -83, -23, -23, 12, 8, 0);
    ShowEverything(*graph);
  }
};
} // namespace

// The graph keeps its view and overview as layers. After every kind of change a graph that kept its
// layers draws what one drawing everything afresh draws, and a change that leaves a layer's picture
// alone does not draw it again.
TEST(GraphControl, KeptLayersFollowEveryChange)
{
  LogRecordList live(4 * 72000), stored;
  RepresentativeLog::Fill(live, 72000);
  RepresentativeLog::Fill(stored, 60000, -3);
  CairoGraph kept(2.f, live, stored), fresh(2.f, live, stored);
  fresh.graph->mKeepLayers = false;
  auto both = [&](const std::function<void(CairoGraph&)>& change) {
    change(kept);
    change(fresh);
  };
  // Grouping a picture in a layer may round a translucent pixel a level apart; a stale or misplaced
  // layer changes thousands (a curve a column off, a band missing).
  auto expectSame = [&](const std::string& what, int drawnAgain) {
    kept.g.Draw();
    fresh.g.Draw();
    EXPECT_EQ(drawnAgain, kept.graph->LayersDrawnAgain()) << what;
    EXPECT_LE(CountDifferent(*kept.cairo, *fresh.cairo), 8) << what;
  };
  both([](CairoGraph& c) { c.graph->SetTimeScale(8); }); // 10 minutes, 20 records per curve point
  expectSame("first drawing", 2);
  expectSame("nothing new", 0);
  both([](CairoGraph& c) { c.graph->mMouseX = 500; });
  expectSame("hover moved", 0);
  const int d = kept.graph->DecimationStep();
  ASSERT_EQ(20, d);
  // The view moves once per curve point; the overview once per step of its own (a few curve points),
  // never in the same frame.
  int drawnAgain = 0;
  for (int k = 0; k < 3 * d; ++k)
  {
    live.AddCopy(RepresentativeLog::Record(live.Count()));
    kept.g.Draw();
    fresh.g.Draw();
    const std::string what = "record " + std::to_string(live.Count());
    if (live.Count() % d == 0)
    {
      EXPECT_EQ(1, kept.graph->LayersDrawnAgain()) << what;
    }
    EXPECT_LE(kept.graph->LayersDrawnAgain(), 1) << what;
    drawnAgain += kept.graph->LayersDrawnAgain();
    EXPECT_LE(CountDifferent(*kept.cairo, *fresh.cairo), 8) << what;
  }
  EXPECT_EQ(3 + 1, drawnAgain);
  both([](CairoGraph& c) { c.graph->SetTimeScale(0); }); // 10 s, a curve point per record
  expectSame("shorter window", 2);
  live.AddCopy(RepresentativeLog::Record(live.Count()));
  expectSame("new record in the short window", 1);
  both([](CairoGraph& c) { c.graph->SetScroll(0); });
  expectSame("frozen", 2);
  live.AddCopy(RepresentativeLog::Record(live.Count()));
  expectSame("new record while frozen", 0);
  both([](CairoGraph& c) { c.graph->OnMouseDrag(600, 250, 40, 0, IMouseMod()); });
  expectSame("panned", 1);
  both([](CairoGraph& c) { c.graph->SetScroll(1); });
  expectSame("following again", 2);
  both([](CairoGraph& c) { c.graph->SetTargetAndDrawRECTs(IRECT(300, 60, 800, 430)); });
  expectSame("resized", 2);
  both([](CairoGraph& c) { c.g.Resize(832, 446, 1.5f); });
  expectSame("scale 1.5", 2);
  both([](CairoGraph& c) { c.g.Resize(832, 446, 2.f); });
  expectSame("scale 2", 2);
  both([](CairoGraph& c) {
    const IColor label(255, 250, 250, 120);
    c.graph->SetStyle(12, label, label.WithAlpha(128), label.WithAlpha(64), label.WithAlpha(32), WDL_String("LU"));
  });
  expectSame("text colour and unit", 2);
  both([](CairoGraph& c) { c.graph->SetScale(-10, -60, -23, -20, 12, 8, 0); });
  expectSame("level range", 2);
  both([](CairoGraph& c) { c.graph->mShowPLR = 0; });
  expectSame("PLR band hidden", 2);
  both([](CairoGraph& c) { c.graph->mShowStore = 0; });
  expectSame("stored curves hidden", 2);
  live.Read().SetMarked(live.Count() - 30, 1);
  expectSame("marker set", 2);
  live.Clear();
  RepresentativeLog::Fill(live, 3000, 2);
  expectSame("log cleared and refilled", 2);
  live.Clear();
  expectSame("log cleared", 1); // the overview needs two records
}
