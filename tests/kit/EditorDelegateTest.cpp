// The editor window's life and how parameter values reach its controls.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "kit/IEditorDelegate.h"
#include "kit/graphics/IGraphics.h"

namespace
{
struct Bound : IControl
{
  using IControl::IControl;
  void Draw(IGraphics&) override {}
};

struct Delegate : IEditorDelegate
{
  Delegate() : IEditorDelegate(2)
  {
    GetParam(0)->InitDouble("Gain", 0.0, -10.0, 10.0, 0.1);
    GetParam(1)->InitDouble("Level", 0.0, 0.0, 1.0, 0.01);
    mMakeGraphicsFunc = [this] { return std::make_unique<IGraphics>(this, 100, 50); };
    mLayoutFunc = [this](IGraphics* g) {
      ++layouts;
      if (g->NControls() == 0)
        g->AttachControl(std::make_unique<Bound>(IRECT(0, 0, 10, 10), 0));
    };
  }
  double ShownGain() const { return GetUI()->GetControl(0)->GetValue(); }
  int layouts = 0;
};
} // namespace

TEST(EditorDelegate, OpenShowsValuesAndCloseForgetsTheWindow)
{
  Delegate d;
  d.GetParam(0)->Set(5.0);
  ASSERT_NE(d.OpenWindow(), nullptr);
  EXPECT_EQ(d.OpenWindow(), d.GetUI()); // a second open keeps the window
  EXPECT_EQ(d.layouts, 1);
  EXPECT_DOUBLE_EQ(d.ShownGain(), 0.75);
  d.CloseWindow();
  EXPECT_EQ(d.GetUI(), nullptr);
  d.SendParameterValueFromDelegate(0, 1.0, true); // no window: nothing to touch
  d.ShowPendingControlValues();
}

TEST(EditorDelegate, ValuesFromOtherThreadsWaitForTheEditorThread)
{
  Delegate d;
  ASSERT_NE(d.OpenWindow(), nullptr);
  EXPECT_DOUBLE_EQ(d.ShownGain(), 0.5);
  std::thread audio([&d] {
    d.GetParam(0)->Set(-10.0);
    d.SendParameterValueFromDelegate(0, -10.0, false);
  });
  audio.join();
  EXPECT_DOUBLE_EQ(d.ShownGain(), 0.5); // the control was not touched off its thread
  d.ShowPendingControlValues();
  EXPECT_DOUBLE_EQ(d.ShownGain(), 0.0);
  d.SendParameterValueFromDelegate(0, 1.0, true); // the editor's own thread goes straight through
  EXPECT_DOUBLE_EQ(d.ShownGain(), 1.0);
}

namespace
{
// A control that, while the tick shows its value, has another thread send a value for the
// parameter before it (one the tick has passed already).
struct Resending : IControl
{
  explicit Resending(IEditorDelegate& d) : IControl(IRECT(0, 10, 10, 20), 1), mD(d) {}
  void Draw(IGraphics&) override {}
  void SetValueFromDelegate(double normalizedValue, int valIdx) override
  {
    IControl::SetValueFromDelegate(normalizedValue, valIdx);
    if (mResend.exchange(false))
      std::thread([this] {
        mD.GetParam(0)->Set(10.0);
        mD.SendParameterValueFromDelegate(0, 10.0, false);
      }).join();
  }
  IEditorDelegate& mD;
  std::atomic<bool> mResend{false};
};
} // namespace

TEST(EditorDelegate, AValueSentWhileTheTickShowsOthersWaitsForTheNextTick)
{
  Delegate d;
  ASSERT_NE(d.OpenWindow(), nullptr);
  auto* resending = static_cast<Resending*>(d.GetUI()->AttachControl(std::make_unique<Resending>(d)));
  d.ShowPendingControlValues(); // nothing pending
  std::thread([&d] {
    d.GetParam(1)->Set(0.25);
    d.SendParameterValueFromDelegate(1, 0.25, false);
  }).join();
  resending->mResend = true;
  d.ShowPendingControlValues();
  EXPECT_DOUBLE_EQ(resending->GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(d.ShownGain(), 0.5); // sent after the tick passed it
  d.ShowPendingControlValues();
  EXPECT_DOUBLE_EQ(d.ShownGain(), 1.0);
}

// Parameters set on paths that send nothing to the controls (a restore, the plug-in's own settings, any
// thread) show at the editor's next tick: the host's idle tick or the window's own frame.
TEST(EditorDelegate, ValuesSetWithoutASendShowAtTheNextTick)
{
  Delegate d;
  ASSERT_NE(d.OpenWindow(), nullptr);
  d.GetParam(0)->Set(-10.0);
  EXPECT_DOUBLE_EQ(d.ShownGain(), 0.5);
  d.ShowPendingControlValues();
  EXPECT_DOUBLE_EQ(d.ShownGain(), 0.0);
  std::thread([&d] { d.GetParam(0)->SetNormalized(1.0); }).join();
  d.GetUI()->OnGUIIdle();
  EXPECT_DOUBLE_EQ(d.ShownGain(), 1.0);
  // A value set again to what the control shows leaves it as it is.
  d.GetParam(0)->Set(10.0);
  d.ShowPendingControlValues();
  EXPECT_DOUBLE_EQ(d.ShownGain(), 1.0);
}
