/*
 * Rasterises quads with vertical sides into one premultiplied ARGB picture, working in sample
 * columns, S per device pixel across. Add orders each quad left to right and precomputes its
 * colour for every possible count of covered samples. Render takes the quads' bounding box clipped
 * to the Reset limits and records, for each sample column, the run of sample rows from the last
 * quad covering it. It then fills each pixel column with the full colour where every sample is
 * covered and with a count-scaled colour at the edges. It also records the rows it wrote, so Clear
 * zeroes only those.
 */
#include "kit/graphics/VQuadRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/graphics/ColumnRaster.h"

namespace
{
constexpr int S = VQuadRaster::kSamples;
// Sample positions come from ColumnRaster's helpers, so both classes must use the same grid.
static_assert(S == ColumnRaster::kSamples);

// a * b / 255, rounded as the compositor rounds it, so a picture pixel matches a masked solid fill.
uint32_t MulUn8(uint32_t a, uint32_t b)
{
  // With a = b = 255: t = 65153, and (65153 + 254) >> 8 = 255, so full coverage leaves a channel
  // unchanged.
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

uint32_t Scaled(uint32_t argb, unsigned char m)
{
  uint32_t out = 0;
  // Scales all four channels, alpha included, which keeps the colour premultiplied.
  for (int shift = 0; shift < 32; shift += 8)
    out |= MulUn8((argb >> shift) & 255, m) << shift;
  return out;
}

bool Finite(const VQuadRaster::Quad& q)
{
  return std::isfinite(q.x1) && std::isfinite(q.x2) && std::isfinite(q.top1) && std::isfinite(q.top2) &&
         std::isfinite(q.bottom1) && std::isfinite(q.bottom2);
}
} // namespace

void VQuadRaster::Reset(int l, int t, int r, int b)
{
  mL = l;
  mT = t;
  mR = std::max(l, r);
  mB = std::max(t, b);
  Clear();
  mQuads.clear();
  mLevels.clear();
}

void VQuadRaster::Add(const Quad& quad)
{
  // A quad with zero width covers no sample column.
  if (!Finite(quad) || quad.x1 == quad.x2)
    return;
  Quad q = quad;
  if (q.x1 > q.x2) // the same quad from its other side
  {
    std::swap(q.x1, q.x2);
    std::swap(q.top1, q.top2);
    std::swap(q.bottom1, q.bottom2);
  }
  mQuads.push_back(q);
  Levels levels;
  // One entry for each possible count of covered samples in a pixel, 0 to S * S, so a pixel's
  // colour is a table lookup.
  for (int n = 0; n <= S * S; ++n)
    levels.argb[n] = Scaled(q.argb, ColumnRaster::Level(n));
  mLevels.push_back(levels);
}

bool VQuadRaster::Render()
{
  // Zeroes the previous picture while its box size is still known, before the box fields are
  // replaced below.
  Clear();
  if (mQuads.empty())
    return false;
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  for (const Quad& q : mQuads)
  {
    minX = std::min(minX, q.x1);
    maxX = std::max(maxX, q.x2);
    minY = std::min({minY, q.top1, q.top2, q.bottom1, q.bottom2});
    maxY = std::max({maxY, q.top1, q.top2, q.bottom1, q.bottom2});
  }
  auto within = [](double v, int lo, int hi) { return int(std::clamp(v, double(lo), double(hi))); };
  // The box is rounded out to whole pixels and clipped to the Reset limits. Quads lying entirely
  // outside those limits give an empty box and false.
  const int colL = within(std::floor(minX), mL, mR), colR = within(std::ceil(maxX), mL, mR);
  const int rowT = within(std::floor(minY), mT, mB), rowB = within(std::ceil(maxY), mT, mB);
  if (colL >= colR || rowT >= rowB)
    return false;
  mBoxL = colL;
  mBoxT = rowT;
  mBoxW = colR - colL;
  mBoxH = rowB - rowT;

  // The stretch of sample rows each sample column takes from its quad.
  const double lo = double(S) * colL, hi = double(S) * colR, top = rowT, limit = double(S) * mBoxH;
  // Every sample column starts uncovered (quad -1).
  mRuns.assign(size_t(mBoxW) * S, Run{0, 0, -1});
  for (size_t k = 0; k < mQuads.size(); ++k)
  {
    const Quad& q = mQuads[k];
    const int s0 = ColumnRaster::FirstSample(q.x1, lo, hi), s1 = ColumnRaster::FirstSample(q.x2, lo, hi);
    const double width = q.x2 - q.x1;
    for (int s = s0; s < s1; ++s)
    {
      // t places the sample column's centre between the sides, 0 at x1 and 1 at x2, and the top
      // and bottom edges are interpolated at t.
      const double t = ((s + 0.5) / S - q.x1) / width;
      const double a = q.top1 + t * (q.top2 - q.top1), b = q.bottom1 + t * (q.bottom2 - q.bottom1);
      // min and max let crossed top and bottom edges still cover the rows between them.
      const int first = ColumnRaster::FirstSample(std::min(a, b) - top, 0, limit);
      const int end = ColumnRaster::FirstSample(std::max(a, b) - top, 0, limit);
      if (first < end)
        mRuns[size_t(s - S * colL)] = Run{first, end, int(k)};
    }
  }

  // The buffer never shrinks, so a smaller box reuses it. Its stride is this box's width.
  mPicture.resize(std::max(mPicture.size(), size_t(mBoxW) * size_t(mBoxH))); // zero where unused
  mWritten.assign(size_t(mBoxW) * 2, 0);
  bool any = false;
  for (int col = 0; col < mBoxW; ++col)
  {
    const Run* runs = &mRuns[size_t(col) * S];
    int quad = -1;
    bool mixed = false, whole = true;
    // first and end bound the pixel rows any sample touches; innerFirst and innerEnd bound the
    // rows every sample column covers in full.
    int first = mBoxH, end = 0, innerFirst = 0, innerEnd = mBoxH;
    for (int k = 0; k < S; ++k)
    {
      const Run& r = runs[k];
      if (r.quad < 0)
      {
        whole = false;
        continue;
      }
      if (quad < 0)
        quad = r.quad;
      else if (mQuads[size_t(r.quad)].argb != mQuads[size_t(quad)].argb)
        mixed = true;
      // With S = 4, a run over sample rows 6 to 13 touches pixel rows 1 to 3 (first 1, end (13 +
      // 3) / 4 = 4). It covers only row 2 in full (innerFirst 2, innerEnd 3).
      first = std::min(first, r.first / S);
      end = std::max(end, (r.end + S - 1) / S);
      innerFirst = std::max(innerFirst, (r.first + S - 1) / S);
      innerEnd = std::min(innerEnd, r.end / S);
    }
    if (quad < 0)
      continue;
    any = true;
    // Recorded before the inner range may be dropped, so Clear zeroes every row written.
    mWritten[size_t(col) * 2] = first;
    mWritten[size_t(col) * 2 + 1] = end;
    // Rows every sample column covers in full take the colour as it is.
    if (mixed || !whole || innerFirst > innerEnd)
      innerFirst = innerEnd = end;
    const uint32_t* levels = mLevels[size_t(quad)].argb;
    const size_t stride = size_t(mBoxW);
    uint32_t* out = mPicture.data() + size_t(first) * stride + size_t(col);
    for (int r = first; r < end; ++r, out += stride)
    {
      if (r == innerFirst)
      {
        for (; r < innerEnd; ++r, out += stride)
          *out = levels[S * S];
        if (r == end)
          break;
      }
      // Samples each sample column covers in this row; where colours change inside the pixel column,
      // each adds its own colour's share.
      int n = 0;
      uint32_t sum[4] = {};
      for (int k = 0; k < S; ++k)
      {
        // m is the overlap of the sample run with this pixel row's S sample rows: a run from 6 to
        // 13 gives 2 in row 1.
        const int m = std::min(runs[k].end, S * r + S) - std::max(runs[k].first, S * r);
        if (runs[k].quad < 0 || m <= 0)
          continue;
        n += m;
        if (mixed)
        {
          // Each quad's share comes from its own level table. The channels are summed across quads
          // and capped at 255 below.
          const uint32_t v = mLevels[size_t(runs[k].quad)].argb[m];
          for (int c = 0; c < 4; ++c)
            sum[c] += (v >> (8 * c)) & 255;
        }
      }
      if (!mixed)
        *out = levels[n];
      else
      {
        uint32_t v = 0;
        for (int c = 0; c < 4; ++c)
          v |= std::min(sum[c], 255u) << (8 * c);
        *out = v;
      }
    }
  }
  return any;
}

void VQuadRaster::Clear()
{
  for (int col = 0; col < mBoxW; ++col)
  {
    uint32_t* out = mPicture.data() + size_t(col);
    // Zeroes only the rows Render recorded for each column, then forgets the box.
    for (int r = mWritten[size_t(col) * 2], end = mWritten[size_t(col) * 2 + 1]; r < end; ++r)
      out[size_t(r) * size_t(mBoxW)] = 0;
  }
  mBoxW = mBoxH = 0;
}
