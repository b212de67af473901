#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "controls/IGraphControl.h"
#include "controls/MeterMath.h"
#include "controls/RatioColor.h"
#include "controls/ValueText.h"
#include "kit/graphics/IGraphics.h"

namespace
{
struct Point
{
  float x, y;
};

long long TimeOf(const LogRecord& r) { return IGraphLogSummary::TimeOf(r); }

void StrokePoints(IGraphics& g, const std::vector<Point>& p, size_t from, size_t to, const IColor& c, float thickness,
                  const Point* stub = nullptr)
{
  g.PathClear();
  g.PathMoveTo(p[from].x, p[from].y);
  for (size_t i = from + 1; i < to; ++i)
    g.PathLineTo(p[i].x, p[i].y);
  if (stub)
    g.PathLineTo(stub->x, stub->y);
  IStrokeOptions o;
  o.mAntiAlias = EAntiAlias::Fast;
  g.PathStroke(IPattern(c), thickness, o);
}

// Segments per stroke of a long line drawn in pieces. With Cairo's default anti-aliasing the cost grows
// faster than the number of edges in one path (a zigzag of 300 points across the graph, stroked as one
// path, takes about three times as long as in runs of eight); with the fast one it does not.
constexpr size_t kPieceSegments = 8;

// Strokes a polyline as one path, or, when `inPieces` and the colour is opaque, as runs of a few
// segments that look the same. Each run ends with a stub two device pixels into the next segment, so
// the join at its last point is drawn as in one path (the stub is long enough to give the join the
// segment's direction), and the next run starts at that point under the stub. Only the edge pixels
// along the stub are drawn twice, which an opaque colour hides. Runs end at the straightest join
// near their length: where a sharp spike's join turns from mitred to bevelled, the least change of
// direction could flip it.
void Polyline(IGraphics& g, const std::vector<Point>& p, const IColor& c, float thickness, bool inPieces)
{
  if (!inPieces || c.A < 255 || p.size() <= 2 * kPieceSegments)
  {
    StrokePoints(g, p, 0, p.size(), c, thickness);
    return;
  }
  const float scale = g.GetDrawScale() > 0 ? g.GetDrawScale() : 1.f;
  auto turn = [&](size_t b) { // cosine of the turn at point b; -2 where a segment there has no length
    const float ax = p[b].x - p[b - 1].x, ay = p[b].y - p[b - 1].y;
    const float bx = p[b + 1].x - p[b].x, by = p[b + 1].y - p[b].y;
    const float la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    return la > 0 && lb > 0 ? (ax * bx + ay * by) / (la * lb) : -2.f;
  };
  for (size_t a = 0; a + 1 < p.size();)
  {
    size_t b = 0;
    float straightest = -2.f;
    for (size_t k = a + kPieceSegments / 2; k <= a + kPieceSegments * 3 / 2 && k + 1 < p.size(); ++k)
      if (const float cosine = turn(k); cosine > straightest)
      {
        straightest = cosine;
        b = k;
      }
    if (b == 0 || p.size() - b <= kPieceSegments / 2)
    {
      StrokePoints(g, p, a, p.size(), c, thickness);
      return;
    }
    const float dx = p[b + 1].x - p[b].x, dy = p[b + 1].y - p[b].y;
    const float t = std::min(1.f, 2.f / scale / std::hypot(dx, dy));
    const Point stub{p[b].x + t * dx, p[b].y + t * dy};
    StrokePoints(g, p, a, b + 1, c, thickness, &stub);
    a = b;
  }
}

// Groups of three points become cubic segments (two control points, then the end point); a straight
// line reaches the last point.
void SmoothPath(IGraphics& g, const std::vector<Point>& p)
{
  g.PathClear();
  g.PathMoveTo(p[0].x, p[0].y);
  size_t i = 1;
  for (; i + 2 < p.size(); i += 3)
    g.PathCubicBezierTo(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
  g.PathLineTo(p.back().x, p.back().y);
}

// The area between a smooth curve (see SmoothPath) and `bottom`. In pieces (for speed, as strokes
// are) it is cut along vertical lines at curve points: the seam pixels there take a light translucent
// colour twice over part of their area, a few colour steps at most; an opaque one would show seams.
void FillUnder(IGraphics& g, const std::vector<Point>& p, float bottom, const IColor& c, bool inPieces)
{
  const size_t step = inPieces && c.A < 128 ? 3 * (kPieceSegments / 2) : p.size();
  for (size_t a = 0; a + 1 < p.size();)
  {
    size_t b = a + step < p.size() - 1 ? a + step : p.size() - 1;
    g.PathClear();
    g.PathMoveTo(p[a].x, p[a].y);
    for (size_t i = a + 1; i + 2 <= b; i += 3)
      g.PathCubicBezierTo(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
    if (b == p.size() - 1)
      g.PathLineTo(p[b].x, p[b].y);
    g.PathLineTo(p[b].x, bottom);
    g.PathLineTo(p[a].x, bottom);
    IFillOptions o;
    o.mAntiAlias = EAntiAlias::Fast;
    g.PathFill(IPattern(c), o);
    a = b;
  }
}

// One segment of a band: its left and right edges, top and bottom at each; drawn or not.
struct BandQuad
{
  float xa = 0, xb = 0, topA = 0, topB = 0, bottomA = 0, bottomB = 0;
  IColor color;
  bool drawn = false;
};

// A band as one picture (see IGraphics::FillVQuads): filled one by one, the antialiased common edges of
// its segments would show as stripes. Where the colour changes between adjacent segments, the common
// edge is put on a device pixel, so neither side leaves a seam there.
void FillBand(IGraphics& g, std::vector<BandQuad>& quads)
{
  const float scale = g.GetDrawScale() > 0 ? g.GetDrawScale() : 1.f;
  for (size_t k = 0; k + 1 < quads.size(); ++k)
  {
    BandQuad& a = quads[k];
    BandQuad& b = quads[k + 1];
    if (a.drawn && b.drawn && a.xb == b.xa && a.color != b.color)
      a.xb = b.xa = std::round(a.xb * scale) / scale;
  }
  // Segments narrower than a device pixel between two colour changes end up with no width: where many
  // fall on one column (a long window or log), leaving them out spares most of the work.
  std::vector<IVQuad> shown;
  shown.reserve(quads.size());
  for (const BandQuad& q : quads)
    if (q.drawn && q.xa != q.xb)
      shown.push_back({q.xa, q.xb, q.topA, q.topB, q.bottomA, q.bottomB, q.color});
  g.FillVQuads(shown);
}

using Mark = IColoredRect;

// Smallest multiple of step at or above v (step > 0).
long long NextMultiple(long long v, long long step)
{
  const long long r = v % step;
  return r == 0 ? v : r > 0 ? v + (step - r) : v - r;
}

// First index in [from, to) where a predicate that is false, then true, becomes true; `to` if never.
template <class Pred>
int FirstWhere(int from, int to, Pred pred)
{
  while (from < to)
  {
    const int mid = from + (to - from) / 2;
    if (pred(mid))
      to = mid;
    else
      from = mid + 1;
  }
  return from;
}

// The same, for an answer expected near `from`: probes at growing distances, then bisects, so the
// search stays within a few cache lines when the answer is close.
template <class Pred>
int FirstWhereNear(int from, int to, Pred pred)
{
  int lo = from;
  for (int span = 1; lo < to && !pred(lo); span *= 2)
  {
    const int probe = lo + std::min(span, to - lo);
    if (probe >= to || pred(probe))
      return FirstWhere(lo + 1, probe, pred);
    lo = probe;
  }
  return lo;
}

// First index in [from, to) whose bit is set in the words given by word(w) (64 records a word).
template <class Word>
int NextSet(Word word, int from, int to)
{
  if (from >= to)
    return to;
  int w = from / 64;
  uint64_t bits = word(w) & (~0ull << (from % 64));
  for (;;)
  {
    if (bits)
      return std::min(to, w * 64 + std::countr_zero(bits));
    if (++w * 64 >= to)
      return to;
    bits = word(w);
  }
}

// Appends the first record of every pixel column (floor of x) in [from, to) whose bit is set and whose
// x lies in [lo, hi]; x must not decrease over the range. These are the only records of the range that
// can leave a mark when marks are thinned to one per column.
template <class Word, class XOf>
void ColumnFirsts(Word word, XOf xOf, int from, int to, float lo, float hi, std::vector<int>& out)
{
  int j = NextSet(word, from, to);
  while (j < to)
  {
    const float x = xOf(j);
    if (x > hi)
      return;
    double next = lo;
    if (x >= lo)
    {
      out.push_back(j);
      next = std::floor(x) + 1.0;
    }
    j = NextSet(word, FirstWhereNear(j + 1, to, [&](int k) { return double(xOf(k)) >= next; }), to);
  }
}

// The bytes of everything a layer's picture is drawn from: the layer is drawn again when they differ.
class KeyBytes
{
public:
  explicit KeyBytes(std::vector<unsigned char> start = {}) : mBytes(std::move(start)) {}
  template <class T>
  KeyBytes& Add(const T& v)
  {
    static_assert((std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>) ||
                  std::is_floating_point_v<T>);
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    mBytes.insert(mBytes.end(), p, p + sizeof v);
    return *this;
  }
  KeyBytes& Add(const IColor& c) { return Add(c.A).Add(c.R).Add(c.G).Add(c.B); }
  KeyBytes& Add(const IRECT& r) { return Add(r.L).Add(r.T).Add(r.R).Add(r.B); }
  KeyBytes& Add(const std::string& text)
  {
    Add(text.size());
    mBytes.insert(mBytes.end(), text.begin(), text.end());
    return *this;
  }
  std::vector<unsigned char> Take() { return std::move(mBytes); }

private:
  std::vector<unsigned char> mBytes;
};

// Many records can fall on one pixel column of a long window or log; one mark per column and colour
// draws the same picture with a bounded number of calls.
struct ColumnDedup
{
  long long last = -1LL << 62;
  bool First(float x)
  {
    const long long col = static_cast<long long>(std::floor(x));
    if (col == last)
      return false;
    last = col;
    return true;
  }
};
} // namespace

// One drawing: the snapshots of both lists and the quantities of the visible window.
class IGraphControl::Frame
{
public:
  // With summaries (of the live list, and of the stored one when its markers are shown) the walks over
  // the window and the whole log visit only the records that can leave a mark.
  // `settings` holds the control's settings, the draw scale and the lists' revisions (empty: keep no
  // layers).
  Frame(IGraphControl& c, IGraphics& g, const LogRecordList::Reader* live, const LogRecordList::Reader* stored,
        const IGraphLogSummary* liveSummary, const IGraphLogSummary* storedSummary,
        const std::vector<unsigned char>& settings)
    : c(c), g(g), live(live), stored(stored), sLive(liveSummary), sStored(storedSummary), gr(c.mGraphRect),
      settings(settings)
  {
    n = live ? live->Count() : 0;
    ns = stored ? stored->Count() : 0;
    d = c.DecimationStep();
    const double W = c.mTimeScale;
    windowSeconds = std::isfinite(W) ? std::clamp(std::floor(30 * W * 10 + 0.5) / 10, 0.0, 1e9) : 0.0;
    wr = windowSeconds * 10;
    grid = W >= 0.3 ? int(std::clamp(std::trunc(5 * W), 5.0, 1e9)) : 1;
    // A frozen end beyond the log (the log was replaced or cleared meanwhile) shows its newest part.
    e = c.mScroll != 0 ? n : std::clamp(c.mViewEnd, 0, n);
    e -= e % d;
    const long long start = std::max(0LL, e - static_cast<long long>(std::trunc(windowSeconds)) * 10);
    k0 = int(start - start % d);
    if (HasWindow())
      tLast = TimeOf((*live)[e - 1]);
  }

  bool HasWindow() const { return n >= 2 * d && e >= 2 * d && wr > 0; }

  // The records the view is drawn from: those before the window's end (and the one at it, which the
  // last band segment reaches when the window starts at the first record), the stored ones up to the
  // end, and the one the integrated line reads.
  std::vector<unsigned char> ViewKey() const
  {
    KeyBytes key(settings);
    const int ilIndex = std::clamp(c.mScroll != 0 ? e - 1 : c.mFrozenCount - 1, 0, std::max(n - 1, 0));
    key.Add(HasWindow()).Add(n >= 2 * d).Add(e).Add(k0).Add(d).Add(k0 == 0 ? std::min(n, e + 1) : e).Add(std::min(ns, e));
    key.Add(ilIndex);
    key.Add(sLive != nullptr).Add(sStored != nullptr);
    return key.Take();
  }

  // Grid, markers, bands, curves, distribution and the integrated line; false where the drawing stops
  // (no window, or a record out of time order).
  bool DrawView()
  {
    if (!HasWindow() || !Grid())
      return false;
    Target();
    g.FillRects(marks);
    if (!Bands() || !Curves() || !Distribution())
      return false;
    IntegratedLine();
    return true;
  }

  // The hover read-out and the overview strip, after the view.
  void DrawRest()
  {
    if (Hover())
      Overview();
  }

private:
  IGraphControl& c;
  IGraphics& g;
  const LogRecordList::Reader* live;
  const LogRecordList::Reader* stored;
  const IGraphLogSummary* sLive;
  const IGraphLogSummary* sStored;
  const IRECT gr;
  const std::vector<unsigned char>& settings;
  int n = 0, ns = 0, d = 1, e = 0, k0 = 0, grid = 5;
  double windowSeconds = 0, wr = 0;
  long long tLast = 0;
  std::vector<Mark> marks; // collected with the grid, drawn after the target line
  ColumnDedup storedCol, minCol, maxCol, markCol;

  // x of a live record; false when a record up to the window's last one lies after it in time
  // (drawing stops). The end of the last band segment may lie beyond the window: kept at the edge.
  bool X(int index, float& x) const
  {
    const long long t = TimeOf((*live)[index]);
    if (t > tLast && index < e)
      return false;
    x = XAt(t);
    return true;
  }
  float XAt(long long t) const { return std::min(float(gr.R - double(tLast - t) / wr * (gr.R - gr.L)), gr.R); }
  float Y(double level) const { return MeterYExact(gr.T, gr.B, MeterFraction(level - c.mRefOffset, c.mMin, c.mRange)); }
  bool StrictlyInside(float y) const { return y > gr.T && y < gr.B; }

  IColor Blend(double pa, double pb, double minimum) const
  {
    return RatioColor(c.mPxRLowColor, c.mPxRHighColor, std::max(pa, pb), minimum);
  }

  void GridLine(const LogRecord& r, float x)
  {
    const float s = float(c.mTextSize);
    g.FillRect(c.mMajorTickColor, IRECT(x, gr.T, x + 1, gr.B));
    if (x - 5 * s > gr.L)
    {
      char text[48];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.mHours, r.mMinutes, r.mSeconds);
      g.DrawText(c.mLabelText, text, IRECT(x - 2 * s, gr.T - s, x, gr.T));
    }
  }

  // The walk over the window: the time check, the grid, and the markers to draw later.
  bool Grid() { return sLive ? GridFromSummary() : GridDirect(); }

  bool GridDirect()
  {
    long long prevQ = -1LL << 62;
    for (int j = k0; j < e; ++j)
    {
      float x;
      if (!X(j, x))
        return false;
      if (j <= e - 2 && x >= gr.L)
        CollectMarkers(j, x);
      const LogRecord& r = (*live)[j];
      const long long q = IGraphLogSummary::SecondOf(r);
      if (q % grid != 0 || q == prevQ || !(x > gr.L))
        continue;
      prevQ = q;
      GridLine(r, x);
    }
    return true;
  }

  // The same walk over stretches whose times do not decrease: there x grows with the index, so grid
  // lines and the first record per pixel column are found by bisection.
  bool GridFromSummary()
  {
    const IGraphLogSummary& sum = *sLive;
    auto xOf = [&](int j) { return XAt(sum.Time(j)); };
    // The drawing stops at the first record later than the window's last one.
    int stop = e;
    for (int a = k0; a < e && stop == e;)
    {
      const int b = sum.RunEnd(a, e);
      if (sum.Time(b - 1) > tLast)
        stop = FirstWhere(a, b, [&](int j) { return sum.Time(j) > tLast; });
      a = b;
    }
    long long prevQ = -1LL << 62;
    for (int a = k0; a < stop;)
    {
      const int b = sum.RunEnd(a, stop);
      int j = FirstWhere(a, b, [&](int k) { return xOf(k) > gr.L; });
      while (j < b)
      {
        const long long m = NextMultiple(sum.Second(j), grid);
        int k = FirstWhereNear(j, b, [&](int i) { return sum.Second(i) >= m; });
        if (k < b && sum.Second(k) == m)
        {
          if (m != prevQ)
          {
            GridLine((*live)[k], xOf(k));
            prevQ = m;
          }
          k = FirstWhereNear(k, b, [&](int i) { return sum.Second(i) > m; });
        }
        j = k;
      }
      a = b;
    }
    if (stop < e)
      return false;

    auto word = [&](IGraphLogSummary::EBit bit, int w) { return sum.Word(bit, w); };
    auto storedWord = [&](int w) { return StoredAlertWord(w); };
    auto minWord = [&](int w) { return c.mShowAlertLM ? word(IGraphLogSummary::kLoudnessMinAlert, w) : 0; };
    auto maxWord = [&](int w) { return MaxAlertWord(w); };
    auto markWord = [&](int w) { return word(IGraphLogSummary::kMarked, w); };
    std::vector<int> candidates;
    const float inf = std::numeric_limits<float>::infinity();
    for (int a = k0, end = e - 1; a < end;)
    {
      const int b = sum.RunEnd(a, end);
      ColumnFirsts(storedWord, xOf, a, b, gr.L, inf, candidates);
      ColumnFirsts(minWord, xOf, a, b, gr.L, inf, candidates);
      ColumnFirsts(maxWord, xOf, a, b, gr.L, inf, candidates);
      ColumnFirsts(markWord, xOf, a, b, gr.L, inf, candidates);
      a = b;
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (int j : candidates)
      CollectMarkers(j, xOf(j));
    return true;
  }

  // Bits of 64 records: a peak alert of the kind the live record's peak mode selects, in `alerts`.
  uint64_t PeakAlertWord(const IGraphLogSummary& alerts, int w) const
  {
    return (sLive->Word(IGraphLogSummary::kSamplePeakMode, w) & alerts.Word(IGraphLogSummary::kPeakAlert, w)) |
           (sLive->Word(IGraphLogSummary::kTruePeakMode, w) & alerts.Word(IGraphLogSummary::kTruePeakAlert, w));
  }
  // Records with a shown alert drawn in the maximum-alert colour (range alerts, loudness maxima, peaks).
  uint64_t MaxAlertWord(int w) const
  {
    uint64_t bits = 0;
    if (c.mShowAlertRange)
      bits |= sLive->Word(IGraphLogSummary::kRangeAlert, w);
    if (c.mShowAlertLM)
      bits |= sLive->Word(IGraphLogSummary::kLoudnessMaxAlert, w);
    if (c.mShowAlertPeak)
      bits |= PeakAlertWord(*sLive, w);
    return bits;
  }
  // Records whose stored counterpart has a shown alert.
  uint64_t StoredAlertWord(int w) const
  {
    if (!c.mShowStore || !sStored)
      return 0;
    uint64_t bits = 0;
    if (c.mShowAlertRange)
      bits |= sStored->Word(IGraphLogSummary::kRangeAlert, w);
    if (c.mShowAlertLM)
      bits |= sStored->Word(IGraphLogSummary::kLoudnessMinAlert, w) |
              sStored->Word(IGraphLogSummary::kLoudnessMaxAlert, w);
    if (c.mShowAlertPeak)
      bits |= PeakAlertWord(*sStored, w);
    return bits;
  }

  void Target()
  {
    if (!c.mShowTarget)
      return;
    const float y = float(gr.B - gr.H() * c.mTargetFraction);
    if (StrictlyInside(y))
      g.DrawLine(c.mTargetColor, gr.L, y, gr.R, y, nullptr, 2.f);
  }

  void CollectMarkers(int j, float x)
  {
    const float w = float(std::max(1, c.mTextSize / 10));
    auto marker = [&](ColumnDedup& col, const IColor& color) {
      if (col.First(x))
        marks.push_back({color, IRECT(x - w, gr.T, x + w, gr.T + 4 * w)});
    };
    const LogRecord& u = (*live)[j];
    const LogRecord* v = c.mShowStore && j < ns ? &(*stored)[j] : nullptr;
    if (c.mShowAlertRange)
    {
      auto any = [](const LogRecord& r) { return r.mAlertLRAMin || r.mAlertPLRMin || r.mAlertPSRMin || r.mAlertDialogMin; };
      if (v && any(*v))
        marker(storedCol, c.mStoredColor);
      if (any(u))
        marker(maxCol, c.mMaxAlertColor);
    }
    if (c.mShowAlertLM)
    {
      if (v && (v->mAlertILMin || v->mAlertILMax || v->mAlertSLMin || v->mAlertSLMax || v->mAlertMLMin ||
                v->mAlertMLMax))
        marker(storedCol, c.mStoredColor);
      if (u.mAlertILMin || u.mAlertSLMin || u.mAlertMLMin)
        marker(minCol, c.mMinAlertColor);
      if (u.mAlertILMax || u.mAlertSLMax || u.mAlertMLMax)
        marker(maxCol, c.mMaxAlertColor);
    }
    if (c.mShowAlertPeak && (u.mPeakMode == 0 || u.mPeakMode == 1))
    {
      auto alert = [&](const LogRecord& r) { return u.mPeakMode == 0 ? r.mAlertPeakMax : r.mAlertTPMax; };
      if (v && alert(*v))
        marker(storedCol, c.mStoredColor);
      if (alert(u))
        marker(maxCol, c.mMaxAlertColor);
    }
    if (u.mMarked && markCol.First(x))
      marks.push_back({c.mMarkerColor, IRECT(x, gr.T, x + 1, gr.B)});
  }

  void BandLimitLines(const double band[2], bool asRects)
  {
    for (int k = 0; k < 2; ++k)
    {
      const float y = float(gr.B - gr.H() * band[k]);
      if (!StrictlyInside(y))
        continue;
      if (asRects)
        g.FillRect(c.mPxRLineColor, IRECT(gr.L, y, gr.R, y + 1));
      else
        g.DrawLine(c.mPxRLineColor, gr.L, y, gr.R, y, nullptr, 1.5f);
    }
  }

  // Bands, each as one path per stretch (see FillBand): the loudness range, the dialogue presence, PLR
  // and PSR, in that order, then the limit lines over them (drawing segment by segment put each
  // segment's band under the lines drawn again for the next one).
  bool Bands()
  {
    if (!c.mShowLRA && !c.mShowDialogPresence && !c.mShowPLR && !c.mShowPSR)
      return true;
    struct Segment
    {
      const LogRecord* a;
      const LogRecord* b;
      float xa, xb;
    };
    std::vector<Segment> segments;
    bool whole = true;
    for (int i = std::max(k0 - 1, 0); i < e - 1; i += d)
    {
      const int ib = std::min(i + d, n - 1);
      float xa, xb;
      if (!X(i, xa) || !X(ib, xb))
      {
        whole = false; // what was reached is drawn
        break;
      }
      segments.push_back({&(*live)[i], &(*live)[ib], std::max(xa, gr.L), std::max(xb, gr.L)});
    }
    std::vector<BandQuad> quads(segments.size());
    auto band = [&](auto quadOf) {
      for (size_t k = 0; k < segments.size(); ++k)
      {
        const Segment& sg = segments[k];
        quads[k] = BandQuad();
        quads[k].xa = sg.xa;
        quads[k].xb = sg.xb;
        quads[k].drawn = quadOf(*sg.a, *sg.b, quads[k]);
      }
      FillBand(g, quads);
    };
    if (c.mShowLRA)
    {
      const IColor color = c.mLRAColor.WithAlpha(c.mLRAColor.A - 64);
      band([&](const LogRecord& a, const LogRecord& b, BandQuad& q) {
        q.topA = Y(a.mLRAHigh);
        q.topB = Y(b.mLRAHigh);
        q.bottomA = Y(a.mLRALow);
        q.bottomB = Y(b.mLRALow);
        q.color = color;
        return a.mHasRange && b.mHasRange;
      });
    }
    if (c.mShowDialogPresence)
    {
      const IColor color = c.mDialogColor.WithAlpha(c.mDialogColor.A - 64);
      band([&](const LogRecord& a, const LogRecord&, BandQuad& q) {
        q.topA = q.topB = float(gr.B - gr.H() * std::min(a.mDialogPresence, 1));
        q.bottomA = q.bottomB = gr.B;
        q.color = color;
        return a.mDialogPresence > 0;
      });
    }
    const double mid = c.mRefOffset + c.mMid;
    auto ratioBand = [&](double LogRecord::*field, double minimum) {
      band([&](const LogRecord& a, const LogRecord& b, BandQuad& q) {
        const double pa = std::max(a.*field, 0.0), pb = std::max(b.*field, 0.0);
        q.topA = Y(mid + pa / 2);
        q.topB = Y(mid + pb / 2);
        q.bottomA = Y(mid - pa / 2);
        q.bottomB = Y(mid - pb / 2);
        q.color = Blend(pa, pb, minimum);
        return true;
      });
    };
    if (c.mShowPLR)
      ratioBand(&LogRecord::mPLR, c.mPlrMin);
    if (c.mShowPSR)
      ratioBand(&LogRecord::mPSR, c.mPsrMin);
    if (!segments.empty())
    {
      if (c.mShowPLR)
        BandLimitLines(c.mPlrBand, false);
      if (c.mShowPSR)
        BandLimitLines(c.mPsrBand, true);
    }
    return whole;
  }

  // Points of one curve; the stored log is drawn at the x of the live record with the same index and
  // ends at its first missing record.
  bool CurvePoints(double LogRecord::*field, bool fromStored, std::vector<Point>& points)
  {
    points.clear();
    for (int i = std::max(k0 - 1, 0); i < e; i += d)
    {
      if (fromStored && i >= ns)
        break;
      float x;
      if (!X(i, x))
        return false;
      const LogRecord& r = fromStored ? (*stored)[i] : (*live)[i];
      points.push_back({std::max(x, gr.L), Y(r.*field)});
    }
    return true;
  }

  // Momentary, then short-term: the stored curve (memory switch on), then the live one.
  bool Curves()
  {
    std::vector<Point> p;
    const IColor storedCurve(255, 70, 70, 70);
    const struct
    {
      int show;
      double LogRecord::*field;
      float storedThickness;
    } curves[2] = {{c.mShowML, &LogRecord::mML, 1.f}, {c.mShowSL, &LogRecord::mSL, 2.f}};
    for (const auto& curve : curves)
    {
      if (!curve.show)
        continue;
      if (c.mShowStore && ns > 0)
      {
        if (!CurvePoints(curve.field, true, p))
          return false;
        if (p.size() > 3)
          Polyline(g, p, storedCurve, curve.storedThickness, c.mStrokeInPieces);
      }
      if (!CurvePoints(curve.field, false, p))
        return false;
      if (p.size() <= 3)
        continue;
      if (curve.field == &LogRecord::mML)
      {
        Polyline(g, p, IColor(255, 127, 127, 127), 1.5f, c.mStrokeInPieces);
        continue;
      }
      FillUnder(g, p, gr.B, IColor(64, 81, 140, 193), c.mStrokeInPieces);
      Polyline(g, p, IColor(255, 81, 140, 193), 3.f, c.mStrokeInPieces);
    }
    return true;
  }

  bool Distribution()
  {
    if (c.mDistributionMode <= 0)
      return true;
    const IRECT& fr = c.mDistributionFrameRect;
    g.DrawRect(c.mMajorTickColor, fr, nullptr, 1.f);
    const int bins = std::min<int>(c.mNumBins, int(c.mBins.size()));
    std::vector<int>& counts = c.mBins;
    std::fill(counts.begin(), counts.end(), 0);
    if (bins <= 0 || !MeterRangeUsable(c.mRange))
      return true;
    int largest = 0;
    auto count = [&](double v) {
      const double f = (v - c.mRefOffset - c.mMin) / c.mRange * bins;
      if (!std::isfinite(f))
        return;
      const double k = std::trunc(std::floor(f * 10 + 0.5) / 10);
      if (k < 0 || k >= bins)
        return;
      largest = std::max(largest, ++counts[size_t(k)]);
    };
    const double mid = c.mRefOffset + c.mMid;
    for (int j = k0; j < e - 1; j += d)
    {
      const LogRecord& r = (*live)[j];
      if (TimeOf(r) > tLast)
        return false;
      switch (c.mDistributionMode)
      {
      case 1: count(r.mIL); break;
      case 2: count(r.mSL); break;
      case 3: count(r.mML); break;
      case 4: count(r.mLRALow); count(r.mLRAHigh); break;
      case 5: { const double p = std::max(r.mPLR, 0.0); count(mid - p / 2); count(mid + p / 2); break; }
      case 6: { const double p = std::max(r.mPSR, 0.0); count(mid - p / 2); count(mid + p / 2); break; }
      default: break;
      }
    }
    if (largest == 0)
      return true; // nothing to scale a profile by
    const IRECT& dr = c.mDistributionRect;
    std::vector<Point> p;
    p.reserve(size_t(bins));
    for (int k = 0; k < bins; ++k)
    {
      const double f = std::clamp(double(k) * (bins + 1) / bins / c.mRange, 0.0, 1.0);
      p.push_back({float(dr.R - double(counts[size_t(k)]) / largest * dr.W()), float(dr.B - dr.H() * f)});
    }
    SmoothPath(g, p);
    g.PathLineTo(dr.R, p.back().y);
    g.PathLineTo(dr.R, p.front().y);
    g.PathFill(IPattern(IColor(64, 127, 127, 127)));
    SmoothPath(g, p);
    g.PathStroke(IPattern(IColor(255, 127, 127, 127)), 2.f);
    return true;
  }

  void IntegratedLine()
  {
    if (!c.mShowIL)
      return;
    const int idx = std::clamp(c.mScroll != 0 ? e - 1 : c.mFrozenCount - 1, 0, n - 1);
    const LogRecord& r = (*live)[idx];
    const float y = Y(r.mGatingMode == 3 ? r.mILProgram : r.mIL);
    if (StrictlyInside(y))
      g.DrawLine(c.mILLineColor, gr.L, y, gr.R, y, nullptr, 2.f);
  }

  bool Hover()
  {
    if (!c.mHover || !(c.mMouseX > gr.L && c.mMouseX < gr.R) || k0 >= e)
      return true;
    const long long hovered = tLast - static_cast<long long>(std::trunc((gr.R - c.mMouseX) / gr.W() * wr));
    int found = -1;
    for (int j = k0; j < e; j += d)
    {
      const long long t = TimeOf((*live)[j]);
      if (t > tLast)
        return false;
      if (t > hovered)
      {
        found = j;
        break;
      }
    }
    if (found < 1)
      return true;
    const int shown = found - 1;
    const float mx = std::min(c.mMouseX, gr.R);
    g.FillRect(c.mMarkLineColor, IRECT(mx, gr.T, mx + 1, gr.B));

    const float S = float(c.mHoverTextSize), bw = 8.5f * S, bh = 9.f * S;
    IRECT box(mx - bw / 2, c.mMouseY - bh, mx + bw / 2, c.mMouseY);
    if (box.R > gr.R) box = box.GetTranslated(gr.R - box.R, 0);
    if (box.L < gr.L) box = box.GetTranslated(gr.L - box.L, 0);
    if (box.T < gr.T) box = box.GetTranslated(0, gr.T - box.T);
    if (box.B > gr.B) box = box.GetTranslated(0, gr.B - box.B);
    g.FillRoundRect(IColor(192, 0, 0, 0), box, 4.f);
    g.DrawRoundRect(c.mMarkLineColor, box, 4.f, nullptr, 2.f);

    const LogRecord* v = shown < ns ? &(*stored)[shown] : nullptr;
    const auto rows = c.HoverRows((*live)[shown], v);
    const float left = box.L + float(c.mHoverTextSize / 2);
    for (size_t k = 0; k < rows.size(); ++k)
    {
      const float top = box.T + float(k) * S + S / 2;
      g.DrawText(c.mHoverText, rows[k], IRECT(left, top, left + bw, top + S));
    }
    return true;
  }

  // The records of the overview walk that can leave a mark: the first of each pixel column per kind,
  // found stretch by stretch where x does not decrease.
  template <class XOf>
  std::vector<int> OverviewCandidates(int E, long long t0, long long tE, XOf xo) const
  {
    const IGraphLogSummary& sum = *sLive;
    const IRECT& ov = c.mOverviewRect;
    auto marked = [&](int w) { return sum.Word(IGraphLogSummary::kMarked, w); };
    auto minWord = [&](int w) { return c.mShowAlertLM ? sum.Word(IGraphLogSummary::kLoudnessMinAlert, w) : 0; };
    auto maxWord = [&](int w) { return MaxAlertWord(w); };
    std::vector<int> candidates;
    for (int a = 0; a < E;)
    {
      // Spread by index, x follows the index over the whole log.
      const int b = tE > t0 ? sum.RunEnd(a, E) : E;
      ColumnFirsts(marked, xo, a, b, ov.L, ov.R, candidates);
      ColumnFirsts(minWord, xo, a, b, ov.L, ov.R, candidates);
      ColumnFirsts(maxWord, xo, a, b, ov.L, ov.R, candidates);
      a = b;
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
  }

  void Overview()
  {
    const IRECT& ov = c.mOverviewRect;
    int E = c.mScroll != 0 ? n : std::clamp(c.mFrozenCount, 0, n);
    if (E - E % d < 2)
      return;
    // Curves and bands of the overview take at most a few points per pixel.
    const int perPixel = int(std::ceil(double(E - E % d) / d / std::max(1.f, 4 * ov.W())));
    const int step = d * std::max(1, perPixel);
    // The strip's points stay on whole steps. Where a step is a fraction of a pixel (several curve
    // points) the strip ends half a curve point past one: it changes once per step of new records and
    // never with the view (which moves on whole curve points), and its layer is kept meanwhile.
    // Otherwise it ends at the last whole curve point.
    E -= perPixel > 1 ? (E - d / 2) % step : E % d;
    if (E < 2)
      return;
    const long long t0 = TimeOf((*live)[0]);
    const long long tE = TimeOf((*live)[E - 1]);
    // By time; a log whose first and last records share a time (or run backwards) spreads by index.
    auto xAt = [&](int i, long long t) {
      const double f = tE > t0 ? double(t - t0) / double(tE - t0) : double(i) / (E - 1);
      return float(ov.L + f * ov.W());
    };
    auto xo = [&](int i) { return xAt(i, TimeOf((*live)[i])); };
    auto yo = [&](double level) {
      const double f = MeterFraction(level - c.mRefOffset, c.mMin, c.mRange);
      return std::clamp(float(ov.B - ov.H() * f), ov.T + 1, ov.B - 1);
    };
    const IRECT bounds = ov.GetPadded(2);
    std::vector<unsigned char> key;
    if (!settings.empty())
      key = KeyBytes(settings).Add(E).Add(step).Add(sLive != nullptr).Take();
    if (!key.empty() && g.CheckLayer(c.mOverviewLayer, bounds) && key == c.mOverviewKey)
      g.DrawLayer(c.mOverviewLayer);
    else
    {
      ++c.mLayersDrawnAgain;
      c.mOverviewLayer.reset();
      c.mOverviewKey.clear();
      const bool layered = !key.empty() && g.StartLayer(bounds);
      OverviewStrip(E, step, xAt, xo, yo);
      if (layered && (c.mOverviewLayer = g.EndLayer()))
      {
        c.mOverviewKey = std::move(key);
        g.DrawLayer(c.mOverviewLayer);
      }
    }

    const float wl = std::clamp(xo(k0), ov.L, ov.R);
    const float wrx = c.mScroll != 0 ? ov.R : std::clamp(xo(std::min(e - 1, E - 1)), ov.L, ov.R);
    const IRECT win(wl, ov.T, std::max(wl, wrx), ov.B);
    g.FillRect(c.mMarkLineColor.WithAlpha(64), win);
    g.DrawRect(c.mMarkLineColor, win, nullptr, 1.f);
  }

  // The overview's frame, markers, alerts, bands and curve over the records before E.
  template <class XAt, class XOf, class YOf>
  void OverviewStrip(int E, int step, XAt xAt, XOf xo, YOf yo)
  {
    const IRECT& ov = c.mOverviewRect;
    const long long t0 = TimeOf((*live)[0]);
    const long long tE = TimeOf((*live)[E - 1]);
    auto visible = [&](float x) { return x >= ov.L && x <= ov.R; };
    const float w = float(std::max(1, c.mTextSize / 10));

    g.DrawRect(c.mMajorTickColor, ov, nullptr, 1.f);

    // One walk over the log for the user markers and the alerts; drawn in their turn below.
    std::vector<Mark> userMarks, alertMarks;
    {
      const bool alerts = c.mShowAlertRange || c.mShowAlertLM || c.mShowAlertPeak;
      ColumnDedup userCol, minCol, maxCol;
      auto visit = [&](int i) {
        const LogRecord& u = (*live)[i];
        const bool range = c.mShowAlertRange && (u.mAlertLRAMin || u.mAlertPLRMin || u.mAlertPSRMin || u.mAlertDialogMin);
        const bool lmMin = c.mShowAlertLM && (u.mAlertILMin || u.mAlertSLMin || u.mAlertMLMin);
        const bool lmMax = c.mShowAlertLM && (u.mAlertILMax || u.mAlertSLMax || u.mAlertMLMax);
        const bool peak = c.mShowAlertPeak && ((u.mPeakMode == 0 && u.mAlertPeakMax) || (u.mPeakMode == 1 && u.mAlertTPMax));
        const bool anyAlert = alerts && (range || lmMin || lmMax || peak);
        if (!u.mMarked && !anyAlert)
          return;
        const float x = xo(i);
        if (!visible(x))
          return;
        if (u.mMarked && userCol.First(x))
          userMarks.push_back({c.mMarkerColor, IRECT(x, ov.T + 1, x + w, ov.B - 1)});
        const IRECT alertRect(x, ov.T + 1, x + w, ov.T + 1 + 2 * w);
        if (lmMin && minCol.First(x))
          alertMarks.push_back({c.mMinAlertColor, alertRect});
        if ((range || lmMax || peak) && maxCol.First(x))
          alertMarks.push_back({c.mMaxAlertColor, alertRect});
      };
      if (sLive)
        for (int i : OverviewCandidates(E, t0, tE, [&](int i) { return xAt(i, sLive->Time(i)); }))
          visit(i);
      else
        for (int i = 0; i < E; ++i)
          visit(i);
    }
    g.FillRects(userMarks);

    const double mid = c.mRefOffset + c.mMid;
    auto ratioBands = [&](double LogRecord::*field, double minimum) {
      std::vector<BandQuad> quads;
      for (int i = 0; i < E - 1; i += step)
      {
        const int ib = std::min(i + step, E - 1);
        const float xa = xo(i), xb = xo(ib);
        if (!visible(xa))
          continue;
        const double pa = std::max((*live)[i].*field, 0.0), pb = std::max((*live)[ib].*field, 0.0);
        const IColor col = Blend(pa, pb, minimum);
        BandQuad q;
        q.xa = xa;
        q.xb = std::min(xb, ov.R);
        q.topA = q.topB = yo(mid + pa / 2);
        q.bottomA = q.bottomB = yo(mid - pa / 2);
        q.color = col.WithAlpha(col.A / 2);
        q.drawn = true;
        quads.push_back(q);
      }
      FillBand(g, quads);
    };
    if (c.mShowPLR)
      ratioBands(&LogRecord::mPLR, c.mPlrMin);
    if (c.mShowPSR)
      ratioBands(&LogRecord::mPSR, c.mPsrMin);

    g.FillRects(alertMarks);

    const double LogRecord::*level = (!c.mShowSL && c.mShowML) ? &LogRecord::mML : &LogRecord::mSL;
    std::vector<Point> p;
    auto point = [&](int i) {
      p.push_back({std::clamp(xo(i), ov.L + 1, ov.R - 1), yo((*live)[i].*level)});
    };
    point(0);
    for (int i = 0; i < E - 1; i += step)
      point(std::min(i + step, E - 1));
    if (p.size() >= 2)
      Polyline(g, p, c.mStoredColor, 1.f, c.mStrokeInPieces);
  }
};

void IGraphControl::DrawLevelLine(IGraphics& g, double v, const IColor& c, float thickness)
{
  const double f = MeterFraction(v, mMin, mRange);
  const float y = MeterY(mGraphRect.T, mGraphRect.B, f);
  g.DrawLine(c, mGraphRect.L, y, mGraphRect.R, y, nullptr, thickness);
  if (mDistributionMode > 0)
  {
    const IRECT& fr = mDistributionFrameRect;
    const float yd = MeterY(fr.T, fr.B, f);
    g.DrawLine(c, fr.L, yd, fr.R, yd, nullptr, thickness);
  }
}

void IGraphControl::DrawLevelLabel(IGraphics& g, double v, const std::string& text)
{
  const float y = MeterY(mLabelRect.T, mLabelRect.B, MeterFraction(v, mMin, mRange));
  const float s = float(mTextSize), h = float(mTextSize / 2), L = mRECT.L;
  g.DrawText(mLabelText, text, IRECT(L - 2, y - h, L + 24, y - 2 * h + s));
}

void IGraphControl::DrawLevelAxis(IGraphics& g)
{
  // Absurd ranges (max at or below min, or enormous) draw no lines; the unit still shows.
  const IColor* colors[3] = {&mMinorTickColor, &mMajorTickColor, &mMarkLineColor};
  LevelScaleMarks::ForEach(
    mScaleMode, mMax, mMin, mLabelStep, mTickStep,
    [&](double v, LevelScaleMarks::EKind kind) {
      DrawLevelLine(g, v, *colors[kind], kind == LevelScaleMarks::kMinor ? 1.f : 1.5f);
    },
    [&](double v, const std::string& text) { DrawLevelLabel(g, v, text); });
  if (!mUnit.IsEmpty())
  {
    const float s = float(mTextSize), h = float(mTextSize / 2), L = mRECT.L, b = mLabelRect.B;
    g.DrawText(mLabelText, mUnit.Get(), IRECT(L - 2, b + h, L + 24, b + h + s + h));
  }
}

std::vector<unsigned char> IGraphControl::SettingsKey() const
{
  // The frozen view's end is left to the view's own key (the overview does not depend on it).
  KeyBytes key;
  for (const IRECT& r : {mRECT, mGraphRect, mOverviewRect, mLabelRect, mDistributionFrameRect, mDistributionRect})
    key.Add(r);
  key.Add(mTextSize).Add(mTextColor).Add(mLabelText.mSize).Add(mLabelText.mFGColor).Add(mLabelText.mFont);
  key.Add(mLabelText.mAlign).Add(mLabelText.mVAlign).Add(mLabelText.mAngle);
  for (const IColor& c : {mMajorTickColor, mMinorTickColor, mMarkLineColor, mILLineColor, mStoredColor, mLRAColor,
                          mPxRLineColor, mPxRHighColor, mPxRLowColor, mTargetColor, mDialogColor, mMarkerColor,
                          mMinAlertColor, mMaxAlertColor})
    key.Add(c);
  for (const IColor& c : mZoneColors)
    key.Add(c);
  for (double v : {mTargetRel, mPlrMin, mPsrMin, mMax, mMin, mRange, mMid, mTargetFraction, mLabelStep, mTickStep,
                   mRefOffset, mTimeScale, mPlrBand[0], mPlrBand[1], mPsrBand[0], mPsrBand[1]})
    key.Add(v);
  for (double v : mSplits)
    key.Add(v);
  for (double v : mZoneFractions)
    key.Add(v);
  key.Add(std::string(mUnit.Get())).Add(mRecords).Add(mStoredRecords);
  for (int v : {mDistributionMode, mScroll, mShowIL, mShowSL, mShowML, mShowLRA, mShowPLR, mShowPSR, mShowAlertLM,
                mShowAlertPeak, mShowAlertRange, mShowTarget, mShowDialogPresence, mShowStore, mFrozenCount,
                mScaleMode, mNumBins, int(mBins.size()), int(mUseLogSummary), int(mStrokeInPieces)})
    key.Add(v);
  return key.Take();
}

IRECT IGraphControl::LayerBounds() const
{
  // Level labels start left of the control and time labels sit above the graph.
  return mRECT.GetPadded(float(2 * std::max(mTextSize, 0) + 4));
}

void IGraphControl::DrawStatic(IGraphics& g)
{
  g.DrawRect(mMajorTickColor, mGraphRect, nullptr, 1.f);
  if (mDistributionMode > 0)
    g.DrawRect(mMajorTickColor, mDistributionFrameRect, nullptr, 1.f);
  DrawLevelAxis(g);

  // Zones from the top edge (fraction 1) down to the bottom edge (fraction 0).
  auto zones = [&](const IRECT& r) {
    double upper = 1;
    for (int k = 0; k < 5; ++k)
    {
      const double lower = k < 4 ? std::clamp(std::isfinite(mZoneFractions[k]) ? mZoneFractions[k] : 0.0, 0.0, 1.0) : 0.0;
      const float top = MeterY(r.T, r.B, upper), bottom = MeterY(r.T, r.B, lower);
      if (bottom > top)
        g.FillRect(mZoneColors[k].WithAlpha(32), IRECT(r.L, top, r.R, bottom));
      upper = std::min(upper, lower);
    }
  };
  zones(mGraphRect);
  if (mDistributionMode > 0)
    zones(mDistributionFrameRect);
}

void IGraphControl::Draw(IGraphics& g)
{
  // The records are read through snapshots, which stay whole even when a list is cleared or appended
  // to meanwhile, so a clear is never held back while drawing (a held-back clear would also wipe the
  // records appended after it).
  {
    std::optional<LogRecordList::Reader> live, stored;
    const IGraphLogSummary* liveSummary = nullptr;
    const IGraphLogSummary* storedSummary = nullptr;
    // Layers are kept only over views of settled lists (revisions before and after agree and are even).
    bool settled = mKeepLayers;
    mLayersDrawnAgain = 0;
    KeyBytes key(SettingsKey());
    key.Add(g.GetDrawScale());
    // The summaries take in what was appended since the last drawing and start over after a clear.
    auto read = [&](LogRecordList& list, std::optional<LogRecordList::Reader>& view, IGraphLogSummary& summary,
                    bool summarise) -> const IGraphLogSummary* {
      const uint64_t before = list.Revision();
      view.emplace(list.Read());
      const uint64_t after = list.Revision();
      settled = settled && before == after && (before & 1) == 0;
      key.Add(before);
      if (!summarise)
        return nullptr;
      summary.Update(*view, before, after);
      return &summary;
    };
    if (mRecords)
      liveSummary = read(*mRecords, live, mLiveSummary, mUseLogSummary);
    if (mStoredRecords)
      storedSummary = read(*mStoredRecords, stored, mStoredSummary, mUseLogSummary && mShowStore);
    const std::vector<unsigned char> settings = settled ? key.Take() : std::vector<unsigned char>();
    Frame frame(*this, g, live ? &*live : nullptr, stored ? &*stored : nullptr, liveSummary, storedSummary, settings);
    std::vector<unsigned char> viewKey = settled ? frame.ViewKey() : std::vector<unsigned char>();
    const IRECT bounds = LayerBounds();
    if (!viewKey.empty() && g.CheckLayer(mViewLayer, bounds) && viewKey == mViewKey)
      g.DrawLayer(mViewLayer);
    else
    {
      ++mLayersDrawnAgain;
      mViewLayer.reset();
      mViewKey.clear();
      const bool layered = !viewKey.empty() && g.StartLayer(bounds);
      DrawStatic(g);
      mViewComplete = live && frame.DrawView();
      if (layered && (mViewLayer = g.EndLayer()))
      {
        mViewKey = std::move(viewKey);
        g.DrawLayer(mViewLayer);
      }
    }
    if (mViewComplete)
      frame.DrawRest();
  }
  // Clears held back by anyone else's drawing lock are carried out now.
  for (LogRecordList* list : {mRecords, mStoredRecords})
    if (list && list->ClearPending() && !list->DrawingLock())
      list->Clear();
}
