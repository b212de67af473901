#include <string>

#include <gtest/gtest.h>

#include "graphics_support/GraphicsTestSupport.h"
#include "kit/graphics/IControlBases.h"

namespace
{
// A resizer that notes each rescale in a shared log, as a plug-in would take the new size from it.
class NotingResizer : public ICornerResizerControl
{
public:
  NotingResizer(const IRECT& bounds, std::string& log) : ICornerResizerControl(bounds, 16.f), mLog(log) {}
  void OnRescale() override
  {
    mLog += "rescale ";
    ICornerResizerControl::OnRescale();
  }
  std::string& mLog;
};
} // namespace

TEST(GraphicsResizeOrder, LayoutRunsAfterTheControlsHeardOfTheNewSize)
{
  RecordingUI ui(nullptr, 400, 300);
  std::string log;
  ui.g.AttachCornerResizer(std::make_unique<NotingResizer>(ui.g.GetBounds(), log), EUIResizerMode::Size, true);
  IRECT resizerDuringLayout;
  ui.g.SetLayoutFunc([&](IGraphics* g) {
    log += "layout ";
    resizerDuringLayout = g->GetControl(g->NControls() - 1)->GetRECT();
  });
  ui.g.Resize(500, 350, 1.f);
  EXPECT_EQ(log, "rescale layout ");
  EXPECT_EQ(resizerDuringLayout, IRECT(484, 334, 500, 350));
}

// Below scale 1 neighbouring base sizes show at one pixel size: the one held stays, where rounding
// back from the pixels would step to its neighbour; another pixel size takes the nearest base size.
TEST(GraphicsResizeOrder, BaseSizeForPixelsKeepsTheSizeHeld)
{
  RecordingUI ui(nullptr, 832, 446);
  struct Case
  {
    float scale;
    int pixelW, pixelH, w, h;
  } cases[] = {
    {0.86f, 716, 384, 832, 446}, // 716 / 0.86 rounds to 833, 384 / 0.86 to 447
    {0.58f, 483, 259, 832, 446},
    {2.f, 1664, 892, 832, 446},
    {0.86f, 800, 400, 930, 465},
    {2.f, 1665, 893, 833, 447},
  };
  for (const Case& c : cases)
  {
    ui.g.Resize(832, 446, c.scale);
    int w = 0, h = 0;
    ui.g.BaseSizeForPixels(c.pixelW, c.pixelH, w, h);
    EXPECT_EQ(w, c.w) << c.scale << " " << c.pixelW;
    EXPECT_EQ(h, c.h) << c.scale << " " << c.pixelH;
  }
}
