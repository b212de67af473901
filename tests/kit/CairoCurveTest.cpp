#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"

// A filled cubic segment bulges towards its control points: an arch from (10, 40) to (90, 40) with
// both control points at height 0 peaks at y = 10.
TEST(CairoBackend, CubicSegmentsFillTheirCurve)
{
  IGraphics g(nullptr, 100, 50, 60, 1.f);
  auto backend = std::make_unique<IGraphicsCairo>();
  IGraphicsCairo* cairo = backend.get();
  g.SetBackend(std::move(backend));
  cairo->BeginFrame(100, 50, 1.f);
  g.PathClear();
  g.PathMoveTo(10, 40);
  g.PathCubicBezierTo(10, 0, 90, 0, 90, 40);
  g.PathClose();
  g.PathFill(IPattern(IColor(255, 255, 0, 0)));
  cairo->EndFrame();
  EXPECT_EQ(cairo->GetPixel(50, 14).A, 255); // under the arch, far above the straight chord
  EXPECT_EQ(cairo->GetPixel(50, 6).A, 0);    // above its peak
  EXPECT_EQ(cairo->GetPixel(12, 14).A, 0);   // outside its flank
}

// Fast anti-aliasing covers edge pixels in coarse steps (few distinct levels along a shallow slanted
// edge), the same pixels in full; it holds for its own stroke or fill only, later paths are smooth again.
TEST(CairoBackend, FastAntiAliasingCoversTheSamePixelsForItsPathOnly)
{
  IGraphics g(nullptr, 200, 60, 60, 1.f);
  auto backend = std::make_unique<IGraphicsCairo>();
  IGraphicsCairo* cairo = backend.get();
  g.SetBackend(std::move(backend));
  auto edgeLevels = [&](EAntiAlias first, bool fill) {
    cairo->BeginFrame(200, 60, 1.f);
    for (const auto& [mode, y] : {std::pair(first, 10.f), std::pair(EAntiAlias::Default, 40.f)}) // above, below
    {
      g.PathClear();
      g.PathMoveTo(5, y);
      g.PathLineTo(195, y + 7.3f);
      if (fill)
      {
        g.PathLineTo(195, y + 10.f);
        g.PathLineTo(5, y + 10.f);
        IFillOptions o;
        o.mAntiAlias = mode;
        g.PathFill(IPattern(COLOR_BLACK), o);
      }
      else
      {
        IStrokeOptions o;
        o.mAntiAlias = mode;
        g.PathStroke(IPattern(COLOR_BLACK), 3.f, o);
      }
    }
    cairo->EndFrame();
    std::set<int> above, below;
    for (int x = 10; x < 190; ++x)
      for (int y = 0; y < 60; ++y)
        (y < 30 ? above : below).insert(cairo->GetPixel(x, y).A);
    EXPECT_TRUE(above.count(255) && below.count(255)); // the middle of each path is covered in full
    return std::pair(above.size(), below.size());
  };
  for (bool fill : {false, true})
  {
    const auto [fastLevels, afterFast] = edgeLevels(EAntiAlias::Fast, fill);
    const auto [defaultLevels, afterDefault] = edgeLevels(EAntiAlias::Default, fill);
    EXPECT_LE(fastLevels, 18u) << fill;
    EXPECT_GT(defaultLevels, fastLevels + 10) << fill;
    EXPECT_EQ(afterFast, afterDefault) << fill;
  }
}
