// The editor repainted piece by piece, as its window does with dirty areas, at the scales a corner
// drag leaves: every piece must come out as a whole frame paints it.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "kit/graphics/IGraphicsCairo.h"

using EditorPartialRedraw = EditorFixture;

TEST_F(EditorPartialRedraw, EveryControlRepaintedAloneLeavesTheWholeFrame)
{
  mKeepBackend = true;
  IGraphics* g = OpenEditor();
  ASSERT_NE(g, nullptr);
  auto* cairo = dynamic_cast<IGraphicsCairo*>(g->GetDrawContext());
  ASSERT_NE(cairo, nullptr);
  // 990 x 531 and 937 x 501 pixels from the base 832 x 446, and a plain scale.
  for (const float scale : {990.f / 832.f, 937.f / 832.f, 2.f})
  {
    g->Resize(832, 446, scale);
    g->Draw();
    const std::vector<IColor> whole = Pixels(*cairo);
    for (int i = 0; i < g->NControls(); ++i)
    {
      const IControl* c = g->GetControl(i);
      if (!c->IsHidden() && !c->GetRECT().Empty())
        g->Draw(c->GetRECT().GetPadded(1.f));
    }
    EXPECT_EQ(CountChanged(*cairo, whole), 0) << "scale " << scale;
  }
}
