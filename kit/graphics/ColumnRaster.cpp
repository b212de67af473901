#include "kit/graphics/ColumnRaster.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int S = ColumnRaster::kSamples;

double Cross(const ColumnRaster::Point& o, const ColumnRaster::Point& a, const ColumnRaster::Point& b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
} // namespace

void ColumnRaster::Reset(int l, int t, int r, int b)
{
  mL = l;
  mT = t;
  mR = std::max(l, r);
  mB = std::max(t, b);
  mCrossings.clear();
  mOrientation = 0;
}

void ColumnRaster::AddEdge(const Point& a, const Point& b)
{
  if (a.x == b.x || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
    return; // a vertical edge meets no sample column's centre line between its ends
  const int dir = a.x < b.x ? 1 : -1;
  const Point& p = dir > 0 ? a : b;
  const Point& q = dir > 0 ? b : a;
  const double lo = double(S) * mL, hi = double(S) * mR, rows = double(S) * (mB - mT);
  const int s0 = FirstSample(p.x, lo, hi), s1 = FirstSample(q.x, lo, hi);
  const double slope = (q.y - p.y) / (q.x - p.x);
  if (!std::isfinite(slope))
    return;
  // In sample rows: S * (y - mT) - 0.5 at sample column s, whose first sample at or below is its ceiling.
  const double base = S * (p.y - mT) - 0.5 + (0.5 - S * p.x) * slope;
  for (int s = s0; s < s1; ++s)
  {
    const double v = std::clamp(base + s * slope, 0.0, rows);
    const int row = int(v);
    mCrossings.push_back({s, 2 * (row + (v > row)) + (dir > 0)});
  }
}

void ColumnRaster::AddPolygon(std::span<const Point> p)
{
  for (size_t i = 0; i < p.size(); ++i)
    AddEdge(p[i], p[(i + 1) % p.size()]);
}

void ColumnRaster::AddConvex(Point* p, int n)
{
  // The pieces of a stroke overlap; with one orientation for all, the nonzero rule covers them once.
  double area = 0;
  for (int i = 1; i + 1 < n; ++i)
    area += Cross(p[0], p[i], p[i + 1]);
  if (area == 0 || !std::isfinite(area))
    return;
  const int sign = area > 0 ? 1 : -1;
  if (mOrientation == 0)
    mOrientation = sign;
  if (sign != mOrientation)
    std::reverse(p, p + n);
  AddPolygon(std::span<const Point>(p, size_t(n)));
}

void ColumnRaster::AddStroke(std::span<const Point> points, double width, double miterLimit)
{
  mScratch.clear();
  for (const Point& p : points)
    if (mScratch.empty() || p.x != mScratch.back().x || p.y != mScratch.back().y)
      mScratch.push_back(p);
  if (mScratch.size() < 2 || !(width > 0))
    return;
  const double hw = width / 2;
  auto direction = [&](size_t i) {
    const double dx = mScratch[i + 1].x - mScratch[i].x, dy = mScratch[i + 1].y - mScratch[i].y;
    const double len = std::hypot(dx, dy);
    return Point{dx / len, dy / len};
  };
  Point d = direction(0);
  for (size_t i = 0; i + 1 < mScratch.size(); ++i)
  {
    const Point& a = mScratch[i];
    const Point& b = mScratch[i + 1];
    const Point n{-d.y * hw, d.x * hw};
    Point quad[4] = {{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}};
    AddConvex(quad, 4);
    if (i + 2 >= mScratch.size())
      break;
    const Point e = direction(i + 1);
    const double dot = d.x * e.x + d.y * e.y;
    const double cross = d.x * e.y - d.y * e.x; // 0: straight on, or turned right back (no corner)
    if (cross != 0)
    {
      // The join fills the outer corner: the side the line turns away from.
      const double s = cross > 0 ? -hw : hw;
      const Point na{-d.y * s, d.x * s}, nb{-e.y * s, e.x * s};
      const Point oa{b.x + na.x, b.y + na.y}, ob{b.x + nb.x, b.y + nb.y};
      if (miterLimit * miterLimit * (1 + dot) >= 2)
      {
        Point miter[4] = {b, oa, {b.x + (na.x + nb.x) / (1 + dot), b.y + (na.y + nb.y) / (1 + dot)}, ob};
        AddConvex(miter, 4);
      }
      else
      {
        Point bevel[3] = {b, oa, ob};
        AddConvex(bevel, 3);
      }
    }
    d = e;
  }
}

bool ColumnRaster::Render()
{
  if (mCrossings.empty())
    return false;
  int minS = mCrossings.front().column, maxS = minS;
  int minQ = mCrossings.front().rowDir, maxQ = minQ;
  for (const Crossing& c : mCrossings)
  {
    minS = std::min(minS, c.column);
    maxS = std::max(maxS, c.column);
    minQ = std::min(minQ, c.rowDir);
    maxQ = std::max(maxQ, c.rowDir);
  }
  // Sample rows [minQ, maxQ) at most are covered: pixel rows from the first one's to the last one's.
  minQ /= 2;
  maxQ /= 2;
  const int rowT = mT + minQ / S, rowB = mT + (maxQ + S - 1) / S;
  auto pixel = [](int sample) { return sample >= 0 ? sample / S : -((-sample + S - 1) / S); };
  const int colL = pixel(minS), colR = pixel(maxS) + 1;
  if (rowT >= rowB)
    return false;

  // Crossings grouped by sample column, each group in order down the column.
  const int columns = (colR - colL) * S;
  mStarts.assign(size_t(columns) + 1, 0);
  for (const Crossing& c : mCrossings)
    ++mStarts[size_t(c.column - colL * S) + 1];
  for (int i = 0; i < columns; ++i)
    mStarts[size_t(i) + 1] += mStarts[size_t(i)];
  mSorted.resize(mCrossings.size());
  mNext.assign(mStarts.begin(), mStarts.end() - 1);
  for (const Crossing& c : mCrossings)
    mSorted[size_t(mNext[size_t(c.column - colL * S)]++)] = c.rowDir;
  for (int i = 0; i < columns; ++i)
    std::sort(mSorted.begin() + mStarts[size_t(i)], mSorted.begin() + mStarts[size_t(i) + 1]);

  mBoxL = colL;
  mBoxT = rowT;
  mBoxW = colR - colL;
  mBoxH = rowB - rowT;
  mStride = (mBoxW + 3) & ~3;
  mMask.assign(size_t(mStride) * size_t(mBoxH), 0);
  // Both stay zero between renders: each column's pass clears what it used.
  if (mFull.size() < size_t(mBoxH) + 1)
  {
    mFull.resize(size_t(mBoxH) + 1);
    mPart.resize(size_t(mBoxH) + 1);
  }

  // Each covered stretch of a sample column adds its sample rows to the pixel rows it crosses: whole
  // rows as a run (started and ended in mFull), the rows at its ends in part.
  const int top = S * (rowT - mT);
  bool any = false;
  for (int col = 0; col < mBoxW; ++col)
  {
    int lo = mBoxH, hi = 0;
    for (int k = 0; k < S; ++k)
    {
      const int i = col * S + k;
      int winding = 0, from = 0;
      for (int j = mStarts[size_t(i)]; j < mStarts[size_t(i) + 1]; ++j)
      {
        const int c = mSorted[size_t(j)];
        const bool was = winding != 0;
        winding += (c & 1) ? 1 : -1;
        const bool is = winding != 0;
        if (!was && is)
          from = c / 2;
        else if (was && !is)
        {
          const int qa = from - top, qb = c / 2 - top;
          if (qa >= qb)
            continue;
          const int ra = qa / S, rb = qb / S;
          if (ra == rb)
            mPart[size_t(ra)] += qb - qa;
          else
          {
            mPart[size_t(ra)] += S - qa % S;
            mFull[size_t(ra) + 1] += S;
            mFull[size_t(rb)] -= S;
            mPart[size_t(rb)] += qb % S;
          }
          lo = std::min(lo, ra);
          hi = std::max(hi, rb + 1);
        }
      }
    }
    if (lo >= hi)
      continue;
    any = true;
    int* full = mFull.data();
    int* part = mPart.data();
    unsigned char* out = mMask.data() + size_t(lo) * size_t(mStride) + size_t(col);
    const size_t stride = size_t(mStride);
    int run = 0;
    for (int r = lo, end = std::min(hi, mBoxH); r < end; ++r, out += stride)
    {
      run += full[r];
      *out = Level(run + part[r]); // samples covered, 0 to S * S
      full[r] = part[r] = 0;
    }
    mFull[size_t(mBoxH)] = mPart[size_t(mBoxH)] = 0;
  }
  return any;
}
