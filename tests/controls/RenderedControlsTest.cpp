#include <gtest/gtest.h>

#include "controls/IBBitmapControlsVT.h"
#include "controls/IMeterControl.h"
#include "controls/IVColorPickerVT.h"
#include "graphics_support/GraphicsTestSupport.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "resources/EmbeddedResources.h"

namespace
{
struct CairoFixture
{
  explicit CairoFixture(IEditorDelegate* d = nullptr, float scale = 1.f) : g(d, 200, 446, 60, scale)
  {
    auto b = std::make_unique<IGraphicsCairo>();
    cairo = b.get();
    g.SetBackend(std::move(b));
    g.SetResources(EmbeddedResources());
    g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"); // file names find the upper-case resources
  }
  IGraphics g;
  IGraphicsCairo* cairo;
};
} // namespace

TEST(RenderedControls, MeterZonesAtPixelLevel)
{
  CairoFixture f;
  auto* m = static_cast<IMeterControl*>(f.g.AttachControl(std::make_unique<IMeterControl>(IRECT(0, 64, 30, 418))));
  m->mValue = -9;
  f.g.Draw();
  // Bar 94..402 for +6..-60: zone 5 (below -24) lit dark blue, zone 3 lit green up to -9,
  // zone 1 (above 0) unlit: red at alpha 32.
  EXPECT_EQ(f.cairo->GetPixel(15, 380), IColor(255, 0, 0, 128));
  EXPECT_EQ(f.cairo->GetPixel(15, int(402 - 308 * 49.0 / 66)), IColor(255, 0, 255, 0));
  const IColor unlit = f.cairo->GetPixel(15, 100);
  EXPECT_EQ(unlit.A, 32);
  EXPECT_EQ(unlit.R, 255);
}

TEST(RenderedControls, ScaledColourSwatchAndBitmap)
{
  TestDelegate d(1);
  d.GetParam(0)->InitInt("Color", 0x00FF00, 0, 0xFFFFFF);
  CairoFixture f(&d, 2.f);
  f.g.AttachControl(std::make_unique<IVColorPickerVT>(IRECT(10, 10, 60, 40), 0, ParameterControlLook, ""));
  auto* play = f.g.AttachControl(std::make_unique<IBBitmapControlVT>(100.f, 10.f, f.g.LoadBitmap("play.png", 2)));
  play->SetValue(1.0);
  f.g.Draw();
  EXPECT_EQ(f.cairo->GetPixel(70, 50), IColor(255, 0, 255, 0)); // base (35, 25), inside the frame
  const IColor frame2 = f.cairo->GetPixel(2 * 100 + 6, 2 * 10 + 30); // the blue "on" face of the button
  EXPECT_GT(frame2.B, 120);
  EXPECT_GT(frame2.B, frame2.R);
}
