#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "kit/graphics/IGraphicsRecorder.h"
#include "kit/graphics/VQuadRaster.h"
#include "graphics_support/GraphicsTestSupport.h"

namespace
{
using Quad = VQuadRaster::Quad;

uint32_t PixelAt(VQuadRaster& r, int x, int y)
{
  if (x < r.Left() || y < r.Top() || x >= r.Left() + r.Width() || y >= r.Top() + r.Height())
    return 0;
  uint32_t v;
  std::memcpy(&v, r.Data() + size_t(y - r.Top()) * size_t(r.Stride()) + size_t(x - r.Left()) * 4, 4);
  return v;
}

int Channel(uint32_t argb, int shift) { return int(argb >> shift) & 255; }

// A band like a ratio band over a long time axis: segments a few pixels wide, each in its own shade,
// sloped top and bottom, some steps between segments, some segments of no width, and a stretch left out.
std::vector<IVQuad> Band(float x0, float width, int segments, bool snapped)
{
  std::vector<IVQuad> quads;
  const float w = width / float(segments);
  for (int i = 0; i < segments; ++i)
  {
    if (i % 23 == 7)
      continue;
    auto at = [&](int k) { return snapped ? std::round(x0 + float(k) * w) : x0 + float(k) * w; };
    IVQuad q;
    q.x1 = at(i);
    q.x2 = i % 31 == 5 ? q.x1 : at(i + 1);
    const float mid = 60 + 20 * std::sin(float(i) * 0.21f);
    const float half = 10 + 8 * std::sin(float(i) * 0.57f), next = 10 + 8 * std::sin(float(i + 1) * 0.57f);
    q.top1 = mid - half;
    q.top2 = mid - next + (i % 9 == 0 ? 3.f : 0.f);
    q.bottom1 = mid + half;
    q.bottom2 = mid + next;
    q.color = IColor(120 + (i * 37) % 120, 255 - (i * 13) % 200, (i * 29) % 255, 90);
    quads.push_back(q);
  }
  return quads;
}

struct Picture : CairoPicture
{
  Picture(float scale, bool raster) : CairoPicture(420, 130, scale, raster) {}
  void Draw(const std::vector<IVQuad>& quads, bool inLayer, EAntiAlias aa = EAntiAlias::Fast)
  {
    cairo->BeginFrame(420, 130, g.GetDrawScale());
    g.FillRect(IColor(255, 30, 30, 40), IRECT(0, 0, 420, 130));
    const bool layered = inLayer && cairo->BeginLayer(IRECT(5, 5, 400, 125));
    if (aa == EAntiAlias::Fast)
      g.FillVQuads(quads);
    else
      for (const IVQuad& q : quads) // each on its own, exactly anti-aliased
      {
        g.PathClear();
        g.PathMoveTo(q.x1, q.top1);
        g.PathLineTo(q.x2, q.top2);
        g.PathLineTo(q.x2, q.bottom2);
        g.PathLineTo(q.x1, q.bottom1);
        g.PathClose();
        IFillOptions o;
        o.mAntiAlias = aa;
        g.PathFill(IPattern(q.color), o);
      }
    if (layered)
      if (ILayerPtr layer = cairo->EndLayer())
        cairo->DrawLayer(*layer);
    cairo->EndFrame();
  }
};
} // namespace

// Many small translucent quads in one picture look as cairo's exact anti-aliasing draws them one by
// one: the same colour in the same places, at fractional scales and inside a layer. Unsnapped bands
// share pixel columns between colours, where one picture blends the shares instead of stacking them.
TEST(VQuadRaster, BandsMatchCairosExactAntiAliasing)
{
  for (float scale : {1.f, 1.5f, 2.f})
    for (bool inLayer : {false, true})
      for (bool snapped : {true, false})
      {
        const std::vector<IVQuad> quads = Band(12.3f, 380, 140, snapped);
        Picture ours(scale, true), cairos(scale, false);
        ours.Draw(quads, inLayer);
        cairos.Draw(quads, inLayer, EAntiAlias::Default);
        const std::string what = "scale " + std::to_string(scale) + (inLayer ? ", layer" : "") +
                                 (snapped ? ", snapped" : ", unsnapped");
        double ink[2][3] = {};
        int apart = 0;
        for (int y = 0; y < ours.cairo->PixelHeight(); ++y)
          for (int x = 0; x < ours.cairo->PixelWidth(); ++x)
          {
            const IColor a = ours.cairo->GetPixel(x, y), b = cairos.cairo->GetPixel(x, y);
            const int ca[3] = {a.R, a.G, a.B}, cb[3] = {b.R, b.G, b.B};
            int worst = 0;
            for (int c = 0; c < 3; ++c)
            {
              ink[0][c] += ca[c];
              ink[1][c] += cb[c];
              worst = std::max(worst, std::abs(ca[c] - cb[c]));
            }
            apart += worst > 24;
          }
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(ink[0][c] / ink[1][c], 1.0, snapped ? 0.01 : 0.02) << what << ", channel " << c;
        // The raster drew it (cairo's fast mode rounds its edges otherwise).
        Picture fast(scale, false);
        fast.Draw(quads, inLayer);
        EXPECT_GT(CountChanged(*ours.cairo, Pixels(*fast.cairo), 0), 0) << what;
        // Only edge pixels may differ by more than a few sample steps.
        EXPECT_LE(apart, (snapped ? 0.01 : 0.02) * ours.cairo->PixelWidth() * ours.cairo->PixelHeight()) << what;
      }
}

// Exact cases: a quad on whole pixels, half-covered rows and columns, two colours sharing a pixel
// column, top and bottom crossing, quads left out, and the picture starting from zero each time.
TEST(VQuadRaster, CoversPixelsExactly)
{
  VQuadRaster r;
  const uint32_t red = 0xff'ff'00'00, blue = 0x80'00'00'80; // premultiplied
  r.Reset(0, 0, 100, 100);
  r.Add({10, 20, 30, 30, 40, 40, red});
  ASSERT_TRUE(r.Render());
  EXPECT_EQ(r.Left(), 10);
  EXPECT_EQ(r.Top(), 30);
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 10);
  for (int y = 29; y <= 40; ++y)
    for (int x = 9; x <= 20; ++x)
      EXPECT_EQ(PixelAt(r, x, y), x >= 10 && x < 20 && y >= 30 && y < 40 ? red : 0u) << x << "," << y;

  // The same quad given from its right side.
  r.Reset(0, 0, 100, 100);
  r.Add({20, 10, 30, 30, 40, 40, red});
  ASSERT_TRUE(r.Render());
  EXPECT_EQ(r.Left(), 10);
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(PixelAt(r, 15, 35), red);

  // Half a pixel lower and half a pixel to the right: the edge rows and columns at half.
  r.Reset(0, 0, 100, 100);
  r.Add({10.5, 20.5, 30.5, 30.5, 40.5, 40.5, red});
  ASSERT_TRUE(r.Render());
  EXPECT_EQ(PixelAt(r, 15, 35), red);
  EXPECT_EQ(Channel(PixelAt(r, 15, 30), 24), 128);
  EXPECT_EQ(Channel(PixelAt(r, 15, 40), 24), 128);
  EXPECT_EQ(Channel(PixelAt(r, 10, 35), 24), 128);
  EXPECT_EQ(Channel(PixelAt(r, 10, 30), 24), 64); // a quarter

  // Two colours meeting in the middle of a pixel column: half of each.
  r.Reset(0, 0, 100, 100);
  r.Add({10, 15.5, 30, 30, 40, 40, red});
  r.Add({15.5, 20, 30, 30, 40, 40, blue});
  ASSERT_TRUE(r.Render());
  const uint32_t shared = PixelAt(r, 15, 35);
  EXPECT_EQ(Channel(shared, 24), 128 + 64);
  EXPECT_EQ(Channel(shared, 16), 128);
  EXPECT_EQ(Channel(shared, 0), 64);
  EXPECT_EQ(PixelAt(r, 16, 35), blue);

  // Top and bottom crossing: what lies between them is covered either way.
  r.Reset(0, 0, 100, 100);
  r.Add({0, 40, 10, 50, 50, 10, red});
  ASSERT_TRUE(r.Render());
  EXPECT_EQ(PixelAt(r, 2, 30), red);
  EXPECT_EQ(PixelAt(r, 38, 30), red);
  EXPECT_EQ(PixelAt(r, 2, 8), 0u);
  EXPECT_EQ(PixelAt(r, 20, 27), 0u); // where they cross, a pixel row or two
  EXPECT_NE(PixelAt(r, 20, 29), 0u);

  // Not finite, no width, or outside the allowed pixels: nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  r.Reset(0, 0, 100, 100);
  r.Add({10, 20, nan, 30, 40, 40, red});
  r.Add({10, inf, 30, 30, 40, 40, red});
  r.Add({30, 30, 30, 30, 40, 40, red});
  r.Add({200, 300, 30, 30, 40, 40, red});
  r.Add({10, 20, -50, -50, -10, -10, red});
  EXPECT_FALSE(r.Render());

  // A big picture, then a small one in the same memory: nothing of the first one shows.
  r.Reset(0, 0, 100, 100);
  r.Add({0, 100, 0, 0, 100, 100, red});
  ASSERT_TRUE(r.Render());
  r.Reset(0, 0, 100, 100);
  r.Add({0, 100, 99, 99, 99.5, 99.5, blue});
  r.Add({0, 1, 0, 0, 100, 100, blue});
  ASSERT_TRUE(r.Render());
  int stale = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 1; x < 100; ++x)
      stale += y < 99 && PixelAt(r, x, y) != 0;
  EXPECT_EQ(stale, 0);
}

// Rectangles, a run of one colour without slopes, and far coordinates go to cairo as paths: the same pixels as
// with the raster switched off. A backend without a picture of its own fills one path per run.
TEST(VQuadRaster, OtherQuadsGoAsPaths)
{
  std::vector<IVQuad> rectangles;
  for (int i = 0; i < 40; ++i)
    rectangles.push_back({10.f + 9.3f * float(i), 10.f + 9.3f * float(i) + 4.1f, 20, 20, 100, 100, IColor(90, 200, 100, 50)});
  std::vector<IVQuad> far = Band(12.3f, 380, 140, true);
  far[3].x1 = -2e6f;
  std::vector<IVQuad> steps; // one run of one colour
  for (int i = 0; i < 60; ++i)
    steps.push_back({10.f + 6.1f * float(i), 10.f + 6.1f * float(i + 1), 30.f + float(i % 7), 30.f + float(i % 7),
                     90.f - float(i % 5), 90.f - float(i % 5), IColor(90, 200, 100, 50)});
  for (const auto& quads : {rectangles, far, steps})
  {
    Picture on(2, true), off(2, false);
    on.Draw(quads, false);
    off.Draw(quads, false);
    EXPECT_EQ(CountChanged(*on.cairo, Pixels(*off.cairo), 0), 0);
  }

  IGraphicsRecorder rec;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const IColor a(90, 1, 2, 3), b(90, 4, 5, 6);
  const std::vector<IVQuad> quads = {{0, 1, 0, 0, 5, 5, a},   {1, 2, 0, 1, 5, 5, a}, {2, 3, 1, 1, 5, 5, b},
                                     {3, 4, nan, 1, 5, 5, b}, {4, 5, 1, 1, 5, 5, b}, {6, 7, 1, 1, 5, 5, b}};
  rec.FillVQuads(quads);
  const std::vector<IDrawCall> fills = rec.CallsOf("PathFill");
  ASSERT_EQ(fills.size(), 4u); // a; b; b after the left-out quad; b after a gap
  EXPECT_EQ(fills[0].color, a);
  EXPECT_EQ(fills[1].color, b);
}

// FillRects sets the pixels FillRect sets one rectangle after another: opaque and translucent colours,
// overlaps, rectangles partly or wholly outside the picture, under a clip, inside a layer, at
// fractional scales.
TEST(CairoFillRects, SameAsOneByOne)
{
  std::vector<IColoredRect> rects;
  const IColor colours[] = {IColor(255, 200, 30, 30), IColor(255, 200, 30, 30), IColor(120, 30, 200, 90),
                            IColor(255, 10, 20, 250), IColor(0, 1, 2, 3), IColor(64, 255, 255, 255)};
  for (int i = 0; i < 300; ++i)
  {
    const float x = -20.f + float((i * 37) % 470), y = -10.f + float((i * 53) % 150);
    const float w = i % 11 == 0 ? 0.f : 0.5f + float(i % 9) * 1.3f, h = i % 5 == 0 ? 140.f : 1.f + float(i % 4);
    rects.push_back({colours[(i / 3) % 6], IRECT(x, y, x + w, y + h)});
  }
  for (float scale : {1.f, 1.5f, 2.f})
    for (int way = 0; way < 3; ++way) // whole frame, clipped frame, in a layer
    {
      auto draw = [&](IGraphicsCairo& cairo, IGraphics& g, bool batch) {
        const IRECT area = way == 1 ? IRECT(33.3f, 20, 300, 117) : IRECT();
        cairo.BeginFrameArea(420, 130, scale, area);
        g.FillRect(IColor(255, 30, 30, 40), IRECT(0, 0, 420, 130));
        const bool layered = way == 2 && cairo.BeginLayer(IRECT(5, 5, 400, 125));
        if (batch)
          g.FillRects(rects);
        else
          for (const IColoredRect& r : rects)
            g.FillRect(r.color, r.rect);
        if (layered)
          if (ILayerPtr layer = cairo.EndLayer())
            cairo.DrawLayer(*layer);
        cairo.EndFrame();
      };
      Picture batch(scale, true), single(scale, true);
      draw(*batch.cairo, batch.g, true);
      draw(*single.cairo, single.g, false);
      EXPECT_EQ(CountChanged(*batch.cairo, Pixels(*single.cairo), 0), 0) << "scale " << scale << ", way " << way;
    }
}
