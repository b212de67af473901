#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kit/graphics/ColumnRaster.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "graphics_support/GraphicsTestSupport.h"

namespace
{
using Point = ColumnRaster::Point;

// Coverage of the pixel (x, y) in the last Render, 0 outside its box.
int CoverageAt(ColumnRaster& r, int x, int y)
{
  if (x < r.Left() || y < r.Top() || x >= r.Left() + r.Width() || y >= r.Top() + r.Height())
    return 0;
  return r.Data()[size_t(y - r.Top()) * size_t(r.Stride()) + size_t(x - r.Left())];
}

struct Line
{
  std::string name;
  std::vector<std::pair<float, float>> points;
  float width;
};

// Lines that take every join and edge case: a dense zigzag like a long curve, shallow and steep
// runs, spikes sharp enough for bevels and blunt enough for mitres, straight runs, repeated points,
// and a line running out of the picture.
std::vector<Line> Lines()
{
  std::vector<Line> lines;
  Line zigzag{"zigzag", {}, 1.5f};
  for (int i = 0; i < 300; ++i)
    zigzag.points.push_back({10 + i * 1.3f, 60 + 25 * std::sin(i * 2.09f) + 6 * std::sin(i * 0.37f)});
  lines.push_back(zigzag);
  Line thick = zigzag;
  thick.name = "thick zigzag";
  thick.width = 3.f;
  lines.push_back(thick);
  Line shallow{"shallow", {}, 2.f};
  for (int i = 0; i < 40; ++i)
    shallow.points.push_back({10 + i * 9.5f, 20 + i * 0.31f});
  lines.push_back(shallow);
  Line spikes{"spikes", {}, 2.f};
  for (int i = 0; i < 40; ++i)
    spikes.points.push_back({20 + i * 9.f, i % 2 ? 30.f + float(i % 7) * 12 : 100.f});
  lines.push_back(spikes);
  Line steps{"steps and repeats", {}, 1.f};
  for (int i = 0; i < 30; ++i)
  {
    steps.points.push_back({15 + i * 12.f, 40.f + (i % 3) * 20});
    steps.points.push_back({15 + i * 12.f, 40.f + (i % 3) * 20});
    steps.points.push_back({27 + i * 12.f, 40.f + (i % 3) * 20});
  }
  lines.push_back(steps);
  Line outside{"out of the picture", {}, 2.f};
  for (int i = 0; i < 40; ++i)
    outside.points.push_back({-50 + i * 14.f, -30 + i * 6.f + (i % 2) * 9.f});
  lines.push_back(outside);
  return lines;
}

struct Picture : CairoPicture
{
  Picture(float scale, bool columnRaster) : CairoPicture(420, 130, scale, columnRaster) {}
  void Draw(const Line& line, bool inLayer, EAntiAlias aa = EAntiAlias::Fast)
  {
    cairo->BeginFrame(420, 130, g.GetDrawScale());
    const bool layered = inLayer && cairo->BeginLayer(IRECT(5, 5, 400, 125));
    g.PathClear();
    g.PathMoveTo(line.points[0].first, line.points[0].second);
    for (size_t i = 1; i < line.points.size(); ++i)
      g.PathLineTo(line.points[i].first, line.points[i].second);
    IStrokeOptions o;
    o.mAntiAlias = aa;
    g.PathStroke(IPattern(IColor(255, 20, 40, 60)), line.width, o);
    if (layered)
      if (ILayerPtr layer = cairo->EndLayer())
        cairo->DrawLayer(*layer);
    cairo->EndFrame();
  }
};
} // namespace

// The column raster draws the lines cairo's exact anti-aliasing draws: the same ink in the same
// places, edge pixels at most a few sample steps apart, at fractional scales and inside a layer.
TEST(ColumnRaster, StrokesMatchCairosExactAntiAliasing)
{
  for (float scale : {1.f, 1.5f, 2.f})
    for (bool inLayer : {false, true})
      for (const Line& line : Lines())
      {
        Picture ours(scale, true), cairos(scale, false);
        ours.Draw(line, inLayer);
        cairos.Draw(line, inLayer, EAntiAlias::Default);
        const std::string what = line.name + ", scale " + std::to_string(scale) + (inLayer ? ", layer" : "");
        double inkOurs = 0, inkCairo = 0;
        int apart = 0, far = 0;
        // Cairo's exact mode draws the picture's edge pixels otherwise where a line leaves it.
        for (int y = 3; y < ours.cairo->PixelHeight() - 3; ++y)
          for (int x = 3; x < ours.cairo->PixelWidth() - 3; ++x)
          {
            const int a = ours.cairo->GetPixel(x, y).A, b = cairos.cairo->GetPixel(x, y).A;
            inkOurs += a;
            inkCairo += b;
            apart += std::abs(a - b) > 48;
            far += std::abs(a - b) > 160;
          }
        ASSERT_GT(inkCairo, 1000) << what;
        EXPECT_NEAR(inkOurs / inkCairo, 1.0, 0.03) << what;
        EXPECT_LE(apart, inkCairo / 255 / 20) << what;
        EXPECT_LE(far, inkCairo / 255 / 200 + 2) << what;
      }
}

// Exact cases: whole pixels covered in full and nothing beside them; a half-covered row at half.
TEST(ColumnRaster, CoversWholePixelsExactly)
{
  ColumnRaster r;
  r.Reset(0, 0, 50, 50);
  const Point square[4] = {{10, 20}, {30, 20}, {30, 25}, {10, 25}};
  r.AddPolygon(square);
  ASSERT_TRUE(r.Render());
  int inside = 0, outside = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x)
    {
      const bool in = x >= 10 && x < 30 && y >= 20 && y < 25;
      (in ? inside : outside) += in ? CoverageAt(r, x, y) == 255 : CoverageAt(r, x, y) != 0;
    }
  EXPECT_EQ(inside, 100);
  EXPECT_EQ(outside, 0);

  // A horizontal line one pixel wide on a row's middle fills the row; half a pixel lower it shares
  // the two rows half and half. Its ends are butt ends.
  r.Reset(0, 0, 50, 50);
  const Point row[2] = {{5, 10.5}, {45, 10.5}};
  r.AddStroke(row, 1, 10);
  ASSERT_TRUE(r.Render());
  EXPECT_EQ(CoverageAt(r, 20, 10), 255);
  EXPECT_EQ(CoverageAt(r, 20, 9) + CoverageAt(r, 20, 11), 0);
  EXPECT_EQ(CoverageAt(r, 4, 10) + CoverageAt(r, 45, 10), 0);
  r.Reset(0, 0, 50, 50);
  const Point lower[2] = {{5, 11}, {45, 11}};
  r.AddStroke(lower, 1, 10);
  ASSERT_TRUE(r.Render());
  EXPECT_EQ(CoverageAt(r, 20, 10), 128);
  EXPECT_EQ(CoverageAt(r, 20, 11), 128);

  // Overlapping pieces of one stroke count once: a line doubling back on itself is no darker.
  r.Reset(0, 0, 50, 50);
  const Point back[3] = {{5, 30.5}, {45, 30.5}, {5, 30.5}};
  r.AddStroke(back, 1, 10);
  ASSERT_TRUE(r.Render());
  EXPECT_EQ(CoverageAt(r, 20, 30), 255);
  EXPECT_EQ(CoverageAt(r, 20, 29) + CoverageAt(r, 20, 31), 0);
}

// Mitres up to the limit, bevels beyond it: a blunt spike reaches out to its mitre's tip, a sharp one
// stops near its point.
TEST(ColumnRaster, JoinsFollowTheMitreLimit)
{
  auto reach = [](double halfAngle) { // rows above the spike's point that the join covers
    ColumnRaster r;
    r.Reset(0, 0, 200, 200);
    const double dx = 60 * std::tan(halfAngle);
    const Point spike[3] = {{100 - dx, 160}, {100, 100}, {100 + dx, 160}};
    r.AddStroke(spike, 4, 10);
    r.Render();
    int top = 100;
    for (int y = 0; y < 100; ++y)
      if (CoverageAt(r, 100, y) > 0)
      {
        top = y;
        break;
      }
    return 100 - top;
  };
  // A mitre reaches half the width over the sine of the half angle: 2 / sin(30 deg) = 4 pixels.
  EXPECT_NEAR(reach(M_PI / 6), 4, 1);
  // At half angles below asin(1 / 10) the mitre would be longer than 10 widths: a bevel instead.
  EXPECT_LE(reach(0.08), 1);
  EXPECT_GE(reach(0.11), 17);
}

// Lines the raster does not take, or with nothing to draw, leave the picture as cairo would, and
// coordinates far out or not numbers never reach it.
TEST(ColumnRaster, OddLinesDrawAsCairoDoes)
{
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<Line> odd;
  Line base{"", {}, 2.f};
  for (int i = 0; i < 40; ++i)
    base.points.push_back({10 + i * 9.f, 50 + (i % 2) * 20.f});
  for (auto [name, value] : {std::pair{"nan", nan}, std::pair{"infinity", inf}, std::pair{"far", 3e7f}})
  {
    Line l = base;
    l.name = name;
    l.points[17].second = value;
    odd.push_back(l);
  }
  Line one{"one point repeated", std::vector<std::pair<float, float>>(30, {40.f, 40.f}), 2.f};
  odd.push_back(one);
  Line thin = base;
  thin.name = "no width";
  thin.width = 0.f;
  odd.push_back(thin);
  for (const Line& line : odd)
  {
    Picture ours(2.f, true), cairos(2.f, false);
    ours.Draw(line, false);
    cairos.Draw(line, false);
    int differ = 0;
    double inkOurs = 0, inkCairo = 0;
    for (int y = 0; y < ours.cairo->PixelHeight(); ++y)
      for (int x = 0; x < ours.cairo->PixelWidth(); ++x)
      {
        differ += ours.cairo->GetPixel(x, y) != cairos.cairo->GetPixel(x, y);
        inkOurs += ours.cairo->GetPixel(x, y).A;
        inkCairo += cairos.cairo->GetPixel(x, y).A;
      }
    // Cairo turns a coordinate that is not a number into some point of its own (both draw a line to
    // it); the rest go to cairo unchanged.
    if (line.name == "nan" || line.name == "infinity")
      EXPECT_NEAR(inkOurs, inkCairo, inkCairo * 0.05) << line.name;
    else
      EXPECT_EQ(differ, 0) << line.name;
  }
}
