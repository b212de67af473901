#pragma once
// Anti-aliased coverage of polygons and strokes on a grid of 4 x 4 samples per device pixel, found
// column by column. A row-by-row scan converter steps every edge through every row it spans, so a
// dense zigzag (a long curve squeezed into a few hundred pixels) costs its whole height again and
// again; here an edge costs the columns it spans, and a tall, narrow shape stays cheap.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

class ColumnRaster
{
public:
  struct Point
  {
    double x, y;
  };

  // Starts over; coverage may fall only in the device pixels [l, r) x [t, b).
  void Reset(int l, int t, int r, int b);
  // A closed polygon (the last point joins the first) in device pixels.
  void AddPolygon(std::span<const Point> p);
  // An open polyline stroked `width` wide, with butt ends and mitred joins that turn bevelled where the
  // mitre would be longer than miterLimit widths.
  void AddStroke(std::span<const Point> p, double width, double miterLimit);
  // Coverage (0 to 255) of what was added, under the nonzero rule, into a box of
  // Width() x Height() pixels at (Left(), Top()), rows Stride() bytes apart; false when nothing is covered.
  bool Render();

  int Left() const { return mBoxL; }
  int Top() const { return mBoxT; }
  int Width() const { return mBoxW; }
  int Height() const { return mBoxH; }
  int Stride() const { return mStride; }
  unsigned char* Data() { return mMask.data(); }

  static constexpr int kSamples = 4; // per pixel, across and down
  // Index of the first sample centre at or after v (centres sit at (i + 0.5) / kSamples), kept within
  // [lo, hi] before it becomes an integer.
  static int FirstSample(double v, double lo, double hi)
  {
    return int(std::clamp(std::ceil(kSamples * v - 0.5), lo, hi));
  }
  // Coverage byte of a pixel with n of its kSamples * kSamples samples covered.
  static constexpr unsigned char Level(int n)
  {
    return static_cast<unsigned char>((n * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
  }

private:
  // Where an edge crosses a sample column's centre line: the first sample row below it (counted from the
  // top of the allowed pixels), twice, plus 1 where the edge runs right (0 left). Ordering by it orders by row.
  struct Crossing
  {
    int column; // sample column
    int rowDir;
  };
  void AddEdge(const Point& a, const Point& b);
  void AddConvex(Point* p, int n); // turned to the first piece's orientation first

  int mL = 0, mT = 0, mR = 0, mB = 0;
  int mBoxL = 0, mBoxT = 0, mBoxW = 0, mBoxH = 0, mStride = 0;
  int mOrientation = 0; // sign of the area of the stroke's first segment
  std::vector<Crossing> mCrossings;
  std::vector<int> mSorted; // rowDir of each crossing, by sample column
  std::vector<int> mStarts, mNext; // per sample column: first crossing, next free place
  std::vector<int> mFull, mPart; // per pixel row of one column: whole-row runs and partial counts
  std::vector<unsigned char> mMask;
  std::vector<Point> mScratch;
};
