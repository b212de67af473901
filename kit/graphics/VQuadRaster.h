#pragma once
// One premultiplied ARGB picture of many quads with vertical sides (bands along a time axis), anti-aliased
// on the same 4 x 4 sample grid per device pixel as ColumnRaster. Each sample takes the colour of the quad
// it falls in, so adjacent quads leave no seam, and hundreds of small translucent fills become one
// composite instead of a row-by-row span fill each.
#include <cstdint>
#include <vector>

class VQuadRaster
{
public:
  // Device pixels. Left side x1, right side x2; the top and bottom edges run straight from side to side.
  // Where top and bottom cross, the quad covers what lies between them either way.
  struct Quad
  {
    double x1, x2, top1, top2, bottom1, bottom2;
    uint32_t argb; // premultiplied
  };

  // Starts over; the picture may cover only the device pixels [l, r) x [t, b).
  void Reset(int l, int t, int r, int b);
  // Quads in any order; where their x ranges overlap, samples take the colour of the one added last.
  // Quads with a coordinate that is not finite, or with no width, are left out.
  void Add(const Quad& q);
  // Renders into a picture of Width() x Height() pixels at (Left(), Top()), rows Stride() bytes apart;
  // false when it covers nothing. Call Clear() once the picture has been used.
  bool Render();
  // Zeroes what Render wrote, so the next picture starts from zero without clearing its whole box.
  void Clear();

  int Left() const { return mBoxL; }
  int Top() const { return mBoxT; }
  int Width() const { return mBoxW; }
  int Height() const { return mBoxH; }
  int Stride() const { return mBoxW * 4; }
  unsigned char* Data() { return reinterpret_cast<unsigned char*>(mPicture.data()); }

  static constexpr int kSamples = 4; // per pixel, across and down

private:
  struct Levels
  {
    uint32_t argb[kSamples * kSamples + 1]; // by samples covered
  };
  struct Run
  {
    int first, end; // sample rows [first, end) from the box's top
    int quad;       // -1: none
  };

  int mL = 0, mT = 0, mR = 0, mB = 0;
  int mBoxL = 0, mBoxT = 0, mBoxW = 0, mBoxH = 0;
  std::vector<Quad> mQuads;
  std::vector<Levels> mLevels; // per quad
  std::vector<Run> mRuns;      // per sample column of the box
  std::vector<int> mWritten; // per pixel column: rows [first, end) written
  std::vector<uint32_t> mPicture;
};
