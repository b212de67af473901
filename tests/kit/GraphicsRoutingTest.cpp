/*
 * Tests how IGraphics routes mouse, key, focus and idle events to controls, and how it tracks
 * dirty areas, rescales, resizes, passes a switch's value to the delegate and answers prompts.
 * Probe appends a word to its log for each handler called, so a test compares the exact order of
 * events; KeyProbe adds keys and idle, and refuses Escape. Each test calls the editor's On* entry
 * points directly, then checks the logs, the draw calls in the recorder and the TestDelegate's
 * lists.
 */
#include <gtest/gtest.h>

#include "graphics_support/GraphicsTestSupport.h"
#include "kit/graphics/IControlBases.h"

namespace
{
// Logs one word per event. OnMouseOver and OnMouseOut also call the base, which keeps the
// control's mouse-over state up to date.
class Probe : public IControl
{
public:
  using IControl::IControl;
  void OnMouseDown(float, float, const IMouseMod&) override { log += "down "; }
  void OnMouseUp(float, float, const IMouseMod&) override { log += "up "; }
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override { log += "drag "; }
  void OnMouseDblClick(float, float, const IMouseMod&) override { log += "dbl "; }
  void OnMouseWheel(float, float, const IMouseMod&, float d) override { log += "wheel" + std::to_string(int(d)) + " "; }
  void OnMouseOver(float x, float y, const IMouseMod& m) override
  {
    log += "over ";
    IControl::OnMouseOver(x, y, m);
  }
  void OnMouseOut() override
  {
    log += "out ";
    IControl::OnMouseOut();
  }
  void OnRescale() override { log += "rescale "; }
  void Draw(IGraphics& g) override { g.FillRect(COLOR_BLACK, mRECT); }
  std::string log;
};

// A switch base with an empty Draw, so only its value handling and its messages to the delegate
// are tested.
class TestSwitch : public ISwitchControlBase
{
public:
  using ISwitchControlBase::ISwitchControlBase;
  void Draw(IGraphics&) override {}
};
} // namespace

TEST(GraphicsRouting, ReleaseGoesToPressedControlAndDragFollowsCapture)
{
  RecordingUI ui;
  auto* a = ui.Attach<Probe>(IRECT(0, 0, 10, 10));
  auto* b = ui.Attach<Probe>(IRECT(20, 0, 30, 10));
  ui.g.OnMouseDown(5, 5, IMouseMod());
  ui.g.OnMouseDrag(25, 5, 20, 0, IMouseMod());
  ui.g.OnMouseUp(25, 5, IMouseMod());
  // The press at (5, 5) captures a. The drag and release over b still go to a, and the release
  // clears the capture to -1.
  EXPECT_EQ(a->log, "down drag up ");
  EXPECT_EQ(b->log, "");
  EXPECT_EQ(ui.g.GetMouseCapture(), -1);
}

TEST(GraphicsRouting, TopmostVisibleEnabledControlIsHit)
{
  RecordingUI ui;
  auto* under = ui.Attach<Probe>(IRECT(0, 0, 10, 10));
  // Same bounds, attached later, so it sits on top and takes the first press.
  auto* over = ui.Attach<Probe>(IRECT(0, 0, 10, 10));
  ui.g.OnMouseDown(1, 1, IMouseMod());
  EXPECT_EQ(over->log, "down ");
  over->Hide(true);
  ui.g.OnMouseDown(1, 1, IMouseMod());
  EXPECT_EQ(under->log, "down ");
  over->Hide(false);
  over->SetDisabled(true);
  // A disabled control is skipped like a hidden one, so the wheel reaches the control under it,
  // and the log shows its delta of 2.
  ui.g.OnMouseWheel(1, 1, IMouseMod(), 2);
  EXPECT_EQ(under->log, "down wheel2 ");
  over->SetDisabled(false);
  over->SetIgnoreMouse(true);
  // A control that ignores the mouse lets the double-click fall through to the control under it.
  ui.g.OnMouseDblClick(1, 1, IMouseMod());
  EXPECT_EQ(under->log, "down wheel2 dbl ");
}

TEST(GraphicsRouting, DoubleClickCountsAsSingleWhenAsked)
{
  RecordingUI ui;
  auto* c = ui.Attach<Probe>(IRECT(0, 0, 10, 10));
  c->SetMouseDblAsSingleClick(true);
  // With double-click as single click, the double-click arrives as a press, and the release that
  // follows reaches the same control.
  ui.g.OnMouseDblClick(1, 1, IMouseMod());
  ui.g.OnMouseUp(1, 1, IMouseMod());
  EXPECT_EQ(c->log, "down up ");
}

TEST(GraphicsRouting, OverAndOutTrackingWithTooltips)
{
  RecordingUI ui;
  auto* a = ui.Attach<Probe>(IRECT(0, 0, 10, 10));
  auto* b = ui.Attach<Probe>(IRECT(20, 0, 30, 10));
  a->SetTooltip("first");
  ui.g.OnMouseOver(5, 5, IMouseMod());
  EXPECT_EQ(a->log, ""); // mouse-over tracking is off until enabled
  ui.g.EnableMouseOver(true);
  ui.g.OnMouseOver(5, 5, IMouseMod());
  EXPECT_TRUE(a->GetMouseIsOver());
  // While the pointer is over a, a's tooltip is the current one; turning tooltips off clears it.
  EXPECT_EQ(ui.g.GetCurrentTooltip(), "first");
  ui.g.EnableTooltips(false);
  EXPECT_EQ(ui.g.GetCurrentTooltip(), "");
  ui.g.OnMouseOver(25, 5, IMouseMod());
  // Moving onto b sends a "out" and then b "over". The editor-wide OnMouseOut then sends b "out"
  // and resets the mouse-over index to -1.
  EXPECT_EQ(a->log, "over out ");
  EXPECT_EQ(b->log, "over ");
  ui.g.OnMouseOut();
  EXPECT_EQ(b->log, "over out ");
  EXPECT_EQ(ui.g.GetMouseOver(), -1);
}

TEST(GraphicsRouting, DirtyTrackingAndPainting)
{
  RecordingUI ui;
  auto* a = ui.Attach<Probe>(IRECT(0, 0, 10, 10));
  auto* b = ui.Attach<Probe>(IRECT(20, 0, 30, 10));
  IRECT area;
  EXPECT_TRUE(ui.g.IsDirty(area)); // new controls need a first paint
  ui.g.Draw();
  // One FillRect for each visible control; after the paint, nothing is dirty.
  EXPECT_EQ(ui.Of("FillRect").size(), 2u);
  EXPECT_FALSE(ui.g.IsDirty(area));
  b->SetDirty(false);
  EXPECT_TRUE(ui.g.IsDirty(area));
  // Dirtying b alone makes the dirty area exactly b's bounds.
  EXPECT_EQ(area, b->GetRECT());
  a->Hide(true);
  ui.recorder->Clear();
  ui.g.Draw();
  EXPECT_EQ(ui.Of("FillRect").size(), 1u); // hidden controls are not drawn
}

TEST(GraphicsRouting, ResizeRescalesControlsWithinConstraints)
{
  RecordingUI ui;
  auto* a = ui.Attach<Probe>(IRECT(0, 0, 10, 10));
  int layouts = 0;
  ui.g.SetLayoutFunc([&](IGraphics*) { ++layouts; });
  ui.g.SetScaleConstraints(0.5f, 3.f);
  ui.g.Resize(832, 446, 10.f);
  // The requested scale of 10 is clamped to the 3 maximum, and each control gets exactly one
  // OnRescale.
  EXPECT_FLOAT_EQ(ui.g.GetDrawScale(), 3.f);
  EXPECT_EQ(a->log, "rescale ");
  ui.g.Resize(832, 446, std::numeric_limits<float>::quiet_NaN()); // ignored, not applied
  EXPECT_FLOAT_EQ(ui.g.GetDrawScale(), 3.f);
  EXPECT_EQ(layouts, 0); // layout on resize only once a corner resizer asks for it
}

TEST(GraphicsRouting, CornerResizerDragResizesWindow)
{
  // A 400 by 300 window with a 16-unit corner resizer, so the press at (395, 295) lands on the
  // resizer and starts the resize.
  RecordingUI ui(nullptr, 400, 300);
  ui.g.AttachCornerResizer(std::make_unique<ICornerResizerControl>(ui.g.GetBounds(), 16.f), EUIResizerMode::Size,
                           true);
  int layouts = 0;
  ui.g.SetLayoutFunc([&](IGraphics*) { ++layouts; });
  ui.g.OnMouseDown(395, 295, IMouseMod());
  EXPECT_TRUE(ui.g.GetResizingInProcess());
  ui.g.OnMouseDrag(500, 350, 105, 55, IMouseMod());
  ui.g.OnMouseUp(500, 350, IMouseMod());
  EXPECT_EQ(ui.g.Width(), 500);
  EXPECT_EQ(ui.g.Height(), 350);
  // The drag of (105, 55) makes the window 500 by 350, and the layout function runs once.
  EXPECT_EQ(layouts, 1);
  EXPECT_FALSE(ui.g.GetResizingInProcess());
  // The resizer follows the corner and stays on top of later controls.
  ui.Attach<Probe>(IRECT(0, 0, 500, 350));
  // The last control is still the resizer, now the 16-unit square at the new corner: 500 - 16 =
  // 484 and 350 - 16 = 334.
  EXPECT_EQ(ui.g.GetControl(ui.g.NControls() - 1)->GetRECT(), IRECT(484, 334, 500, 350));
}

TEST(GraphicsRouting, BoundSwitchSendsValueToDelegate)
{
  TestDelegate d(4);
  d.GetParam(2)->InitBool("Switch", false);
  RecordingUI ui(&d);
  ui.Attach<TestSwitch>(IRECT(0, 0, 10, 10), 2, 2);
  ui.g.OnMouseDown(1, 1, IMouseMod());
  ASSERT_EQ(d.fromUI.size(), 1u);
  // The press toggles the Bool parameter at index 2 to 1.0. The value is sent from the UI, and the
  // change is recorded with kUI as its source.
  EXPECT_EQ(d.fromUI[0], std::make_pair(2, 1.0));
  EXPECT_EQ(d.changes.back(), std::make_pair(2, kUI));
  ui.g.OnMouseUp(50, 50, IMouseMod());
  // The release at (50, 50) is outside the switch, but it still closes the gesture opened by the
  // press.
  EXPECT_EQ(d.gestures, (std::vector<int>{2, -3})); // the press and release bracket the host's gesture
}

TEST(GraphicsRouting, OneFrameBitmapSwitchTogglesWithoutDividingByZero)
{
  RecordingUI ui;
  // An empty bitmap has one frame, which tests that switching does not divide by the frame count
  // less one.
  auto* sw = ui.Attach<IBSwitchControl>(0.f, 0.f, IBitmap(), kNoParameter);
  std::vector<double> seen;
  for (int i = 0; i < 3; ++i)
  {
    sw->OnMouseDown(0, 0, IMouseMod()); // bounds of an empty bitmap cannot be hit; press directly
    seen.push_back(sw->GetValue());
  }
  EXPECT_EQ(seen, (std::vector<double>{1.0, 0.0, 1.0}));
  EXPECT_EQ(IBitmapBase::FrameForValue(1.0, 1), 1);
  EXPECT_EQ(IBitmapBase::FrameForValue(1.0 / 3, 4), 2);
  EXPECT_EQ(IBitmapBase::FrameForValue(2.0 / 3, 4), 3);
  // These results show that frames count from 1, that a one-frame bitmap gives frame 1, and that a
  // value above 1 stays on the last frame.
  EXPECT_EQ(IBitmapBase::FrameForValue(7.0, 2), 2);
}

TEST(GraphicsPrompts, DefaultProviderCancelsEverything)
{
  TestDelegate d(2);
  d.GetParam(1)->InitEnum("Mode", 0, {"Std", "EBU"});
  d.GetParam(0)->InitDouble("Gain", 0.0, -20.0, 20.0, 0.1);
  // An editor with no RecordingUI, so the default provider answers every question.
  IGraphics g(&d, 100, 100);
  std::vector<std::string> answers;
  g.PromptForFile("offered", "/tmp", EFileAction::Save, "csv", [&](const std::string& path, const std::string& dir, EFileWriteMode) {
    answers.push_back("file[" + path + "|" + dir + "]");
  });
  g.PromptForColor(COLOR_WHITE, "Choose a color",
                   [&](std::optional<IColor> c) { answers.push_back(c ? "colour" : "no colour"); });
  g.ShowMessageBox("x", "y", EMsgBoxType::OK,
                   [&](EMsgBoxResult r) { answers.push_back(r == EMsgBoxResult::Cancel ? "box cancelled" : "box"); });
  // Without the editor's own menu and entry, menus and text entries are dismissed too.
  auto probe = std::make_unique<Probe>(IRECT(0, 0, 10, 10), 1);
  Probe* c = static_cast<Probe*>(g.AttachControl(std::move(probe)));
  c->DisablePrompt(false);
  // The control is bound to the enum parameter at index 1. With no popup control attached, the
  // prompt opens a menu that the default provider later dismisses, so the parameter stays 0.
  c->PromptUserInput(0);
  EXPECT_TRUE(g.IsPopupMenuOpen());
  EXPECT_FALSE(g.OpenURL("file:///tmp"));
  // Nothing is answered inside the question: the answers complete at the next tick.
  EXPECT_TRUE(answers.empty());
  g.OnGUIIdle();
  // Answers arrive in the order asked. The file answer gives an empty path and only the directory,
  // not the offered name.
  EXPECT_EQ(answers, (std::vector<std::string>{"file[|/tmp]", "no colour", "box cancelled"}));
  EXPECT_FALSE(g.IsPopupMenuOpen());
  EXPECT_EQ(d.GetParam(1)->Int(), 0);
}

TEST(GraphicsPrompts, EnumPromptOffersDisplayTextsAndSetsChoice)
{
  TestDelegate d(2);
  d.GetParam(1)->InitEnum("Mode", 0, {"Std", "EBU", "BS1770", "K-System"});
  RecordingUI ui(&d);
  auto* c = ui.Attach<Probe>(IRECT(0, 0, 10, 10), 1);
  c->DisablePrompt(false);
  ui.prompts->menuChoice = 2;
  c->PromptUserInput(0);
  // The menu offers the parameter's display texts in order, and the provider's choice of 2 is
  // applied at the tick.
  EXPECT_EQ(ui.prompts->menuTexts, (std::vector<std::string>{"Std", "EBU", "BS1770", "K-System"}));
  EXPECT_EQ(d.GetParam(1)->Int(), 0); // the choice completes at the next tick
  ui.Tick();
  EXPECT_EQ(d.GetParam(1)->Int(), 2);
  ui.prompts->menuChoice = -1; // dismissed: nothing changes
  c->PromptUserInput(0);
  ui.Tick();
  EXPECT_EQ(d.GetParam(1)->Int(), 2);
}

TEST(GraphicsPrompts, NumericPromptParsesTextAndIgnoresGarbage)
{
  TestDelegate d(1);
  d.GetParam(0)->InitDouble("Gain", 0.0, -20.0, 20.0, 0.1);
  RecordingUI ui(&d);
  auto* c = ui.Attach<Probe>(IRECT(0, 0, 10, 10), 0);
  c->DisablePrompt(false);
  ui.prompts->textAnswer = "6.5";
  c->PromptUserInput(0);
  // While the text question is open, the editor records c as the control being edited; the tick
  // clears it.
  EXPECT_EQ(ui.g.GetTextEntryControl(), c);
  ui.Tick();
  EXPECT_EQ(ui.g.GetTextEntryControl(), nullptr);
  EXPECT_NEAR(d.GetParam(0)->Value(), 6.5, 1e-9);
  ui.prompts->textAnswer = "loud";
  c->PromptUserInput(0);
  ui.Tick();
  // "loud" does not parse as a number, so the value stays at 6.5.
  EXPECT_NEAR(d.GetParam(0)->Value(), 6.5, 1e-9);
  c->DisablePrompt(true);
  c->PromptUserInput(0);
  // The disabled prompt asks the provider nothing, so the count stays at the two earlier
  // questions.
  EXPECT_EQ(ui.prompts->textCalls, 2);
}

namespace
{
// Logs each key and idle call. OnKeyDown returns false for Escape, so the editor reports that key
// as not taken.
class KeyProbe : public Probe
{
public:
  using Probe::Probe;
  bool OnKeyDown(float, float, const IKeyPress& k) override
  {
    log += "key" + k.utf8 + " ";
    return k.VK != kVK_ESCAPE;
  }
  bool OnKeyUp(float, float, const IKeyPress& k) override
  {
    log += "keyup" + k.utf8 + " ";
    return true;
  }
  void OnGUIIdle() override { log += "idle "; }
};
} // namespace

TEST(GraphicsRouting, KeysGoToHandlerFirstThenControlUnderMouse)
{
  RecordingUI ui;
  ui.g.EnableMouseOver(true);
  auto* a = ui.Attach<KeyProbe>(IRECT(0, 0, 10, 10));
  auto* b = ui.Attach<KeyProbe>(IRECT(20, 0, 30, 10));
  // Nowhere under the mouse yet: nobody takes the key.
  EXPECT_FALSE(ui.g.OnKeyDown(IKeyPress("x", 'X')));
  ui.g.OnMouseOver(25, 5, IMouseMod());
  EXPECT_TRUE(ui.g.OnKeyDown(IKeyPress("x", 'X')));
  // Escape still reaches b and is logged as "key " with its empty text, but b declines it, so
  // OnKeyDown returns false.
  EXPECT_FALSE(ui.g.OnKeyDown(IKeyPress("", kVK_ESCAPE)));
  EXPECT_TRUE(ui.g.OnKeyUp(IKeyPress("x", 'X')));
  EXPECT_EQ(a->log, "");
  EXPECT_EQ(b->log, "over keyx key keyupx ");

  // A handler that takes the key keeps it from the control, and may clear itself while it runs.
  std::string seen;
  // The handler sees "q" and removes itself while it runs. It had taken the key, so b never sees
  // "q", but "r" then reaches b.
  ui.g.SetKeyHandlerFunc([&](const IKeyPress& k, bool up) {
    seen += (up ? "^" : "v") + k.utf8;
    ui.g.SetKeyHandlerFunc(nullptr);
    return true;
  });
  b->log.clear();
  EXPECT_TRUE(ui.g.OnKeyDown(IKeyPress("q", 'Q')));
  EXPECT_TRUE(ui.g.OnKeyDown(IKeyPress("r", 'R')));
  EXPECT_EQ(seen, "vq");
  EXPECT_EQ(b->log, "keyr ");

  ui.g.OnMouseOut();
  b->log.clear();
  // Once the pointer has left, no control takes keys, but OnGUIIdle still reaches every control.
  EXPECT_FALSE(ui.g.OnKeyDown(IKeyPress("s", 'S')));
  ui.g.OnGUIIdle();
  EXPECT_EQ(a->log, "idle ");
  EXPECT_EQ(b->log, "idle ");
}

TEST(GraphicsRouting, LosingFocusEndsTheDrag)
{
  RecordingUI ui;
  ui.Attach<Probe>(IRECT(0, 0, 10, 10));
  ui.g.OnFocusChange(true);
  EXPECT_TRUE(ui.g.HasFocus());
  ui.g.OnMouseDown(5, 5, IMouseMod());
  EXPECT_EQ(ui.g.GetMouseCapture(), 0);
  ui.g.OnFocusChange(false);
  EXPECT_FALSE(ui.g.HasFocus());
  // Losing focus releases the capture set by the press at (5, 5).
  EXPECT_EQ(ui.g.GetMouseCapture(), -1);
}
