#include <gtest/gtest.h>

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
