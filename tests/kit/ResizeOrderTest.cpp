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
