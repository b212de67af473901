/*
 * Drives the parameter field, hidden field, text control, colour picker and hidden file selector
 * with mouse events through a RecordingUI bound to a TestDelegate. Results are read back from
 * parameter values, the delegate's fromUI and changes logs, and the prompts stub. Answers to text,
 * colour, file and menu prompts are set on the stub beforehand but take effect only on ui.Tick().
 * Each check therefore sets the answer, clicks, then ticks before asserting.
 */
#include <gtest/gtest.h>

#include "controls/IVColorPickerVT.h"
#include "controls/IVFileSelectorControlHiddenVT.h"
#include "controls/IVParameterControlVT.h"
#include "controls/IVTextControlVT.h"
#include "graphics_support/GraphicsTestSupport.h"

namespace
{
const IRECT kField(100, 100, 160, 120); // 20 px high, 60 px wide

// Six parameters: a stepped int, a continuous double, a stepped double with a unit, two neighbours
// for the range field, and a 24-bit colour int. d is declared before ui because ui is built with a
// pointer to it.
struct FieldFixture
{
  FieldFixture()
  {
    d.GetParam(0)->InitInt("Steps", 0, -10, 10, "", IParam::kFlagStepped);
    d.GetParam(1)->InitDouble("Gain", 0.0, -20.0, 20.0, 0.1, "dB");     // continuous display
    d.GetParam(2)->InitDouble("Level", -23.0, -60.0, 0.0, 0.1, "LUFS", IParam::kFlagStepped);
    d.GetParam(3)->InitDouble("Upper", -10.0, -60.0, 0.0, 0.1);
    d.GetParam(4)->InitDouble("Lower", -50.0, -60.0, 0.0, 0.1);
    d.GetParam(5)->InitInt("Color", 0, 0, 0xFFFFFF);
  }
  TestDelegate d;
  RecordingUI ui{&d};
};
} // namespace

// TruncateToStep cuts toward zero to whole steps: 2.9 gives 2, -2.5 gives -2, and 1.25 with step
// 0.5 gives 1.0. It absorbs representation error, so 2.9999999999 counts as 3 and 0.3 with step
// 0.1 stays 0.3 instead of falling to 0.2.
TEST(ParameterControl, StepTruncationHasNoFloatingPointLoss)
{
  struct Case { double x, step, expected; };
  for (const Case& c : {Case{2.9, 1, 2}, Case{-2.5, 1, -2}, Case{3.0, 1, 3}, Case{2.9999999999, 1, 3},
                        Case{0.3, 0.1, 0.3}, Case{0.7, 0.1, 0.7}, Case{-23.0, 0.1, -23.0}, Case{1.25, 0.5, 1.0}})
    EXPECT_NEAR(IVParameterControlVT::TruncateToStep(c.x, c.step), c.expected, 1e-12) << c.x << " " << c.step;
}

TEST(ParameterControl, VerticalDragTruncatesSteppedValues)
{
  FieldFixture f;
  auto* c = f.ui.Attach<IVParameterControlVT>(kField, 0, DEFAULT_TEXT, EDirection::Vertical, 1.0, true, false);
  // Pressing on the field hides the cursor until mouse-up.
  f.ui.g.OnMouseDown(110, 110, IMouseMod());
  EXPECT_TRUE(f.ui.g.IsMouseCursorHidden());
  // 20 px of drag span the whole range (gearing 1): -2 px up = +0.1 of 20 steps = +2.
  f.ui.g.OnMouseDrag(110, 108, 0, -2, IMouseMod());
  EXPECT_EQ(f.d.GetParam(0)->Int(), 2);
  // 0.09 more of the range is 1.8 steps: 3.8 truncates to 3, never rounds to 4.
  f.ui.g.OnMouseDrag(110, 106, 0, -1.8f, IMouseMod());
  EXPECT_NEAR(f.d.GetParam(0)->Value(), 3.0, 1e-9);
  // Each drag update reaches the delegate as a kUI change.
  EXPECT_EQ(f.d.changes.back(), std::make_pair(0, kUI));
  f.ui.g.OnMouseUp(110, 106, IMouseMod());
  EXPECT_FALSE(f.ui.g.IsMouseCursorHidden());
  (void)c;
}

// Ctrl is IMouseMod's fourth flag and Alt the fifth. The field is 60 px wide, horizontal and
// continuous.
TEST(ParameterControl, CtrlDragIsFinerAndAltDragDoesNothing)
{
  FieldFixture f;
  f.ui.Attach<IVParameterControlVT>(kField, 1, DEFAULT_TEXT, EDirection::Horizontal, 1.0, true, false);
  f.ui.g.OnMouseDown(110, 110, IMouseMod());
  f.ui.g.OnMouseDrag(116, 110, 6, 0, IMouseMod(true, false, false, true, false)); // 6/60 / 10 = 0.01
  // 0.01 of the 40 dB range is 0.4 dB.
  EXPECT_NEAR(f.d.GetParam(1)->Value(), 0.4, 1e-9);
  const auto sent = f.d.fromUI.size();
  // An Alt drag sends nothing to the delegate.
  f.ui.g.OnMouseDrag(130, 110, 14, 0, IMouseMod(true, false, false, false, true));
  EXPECT_EQ(f.d.fromUI.size(), sent);
}

// Alt-click puts the parameter back to its initial value, -23, from -10.
TEST(ParameterControl, AltClickRestoresDefault)
{
  FieldFixture f;
  f.d.GetParam(2)->Set(-10.0);
  f.ui.Attach<IVParameterControlVT>(kField, 2, DEFAULT_TEXT, EDirection::Vertical, 1.0, true, false);
  f.ui.g.OnMouseDown(110, 110, IMouseMod(true, false, false, false, true));
  EXPECT_NEAR(f.d.GetParam(2)->Value(), -23.0, 1e-9);
}

// A stepped parameter moves one 0.1 step per wheel event whatever the delta. +3 gives -22.9, and
// five events of -1 give -23.4.
TEST(ParameterControl, WheelStepsExactlyOnePerEvent)
{
  FieldFixture f;
  auto* c = f.ui.Attach<IVParameterControlVT>(kField, 2, DEFAULT_TEXT, EDirection::Vertical, 1.0, true, false);
  f.ui.g.OnMouseWheel(110, 110, IMouseMod(), 3.f);
  EXPECT_NEAR(f.d.GetParam(2)->Value(), -22.9, 1e-9);
  for (int i = 0; i < 5; ++i)
    f.ui.g.OnMouseWheel(110, 110, IMouseMod(), -1.f);
  EXPECT_NEAR(f.d.GetParam(2)->Value(), -23.4, 1e-9);
  f.d.GetParam(2)->Set(-0.05);
  // After setting the parameter directly, the control's own value must be synced, or the next
  // wheel step would start from its stale value.
  c->SetValueFromDelegate(f.d.GetParam(2)->GetNormalized());
  f.ui.g.OnMouseWheel(110, 110, IMouseMod(), 1.f);
  EXPECT_NEAR(f.d.GetParam(2)->Value(), 0.0, 1e-9); // never past max

  // A continuous parameter moves 0.01 of its range per unit, 0.1 with Ctrl.
  auto* g = f.ui.Attach<IVParameterControlVT>(IRECT(0, 0, 50, 20), 1, DEFAULT_TEXT, EDirection::Vertical, 1.0, true,
                                              false);
  f.ui.g.OnMouseWheel(10, 10, IMouseMod(), 2.f);
  // Continuous: 0.01 of 40 dB is 0.4 per unit, so a delta of 2 gives 0.8. With Ctrl, 0.1 of 40 dB
  // is 4 per unit, so -1 gives -3.2.
  EXPECT_NEAR(f.d.GetParam(1)->Value(), 0.8, 1e-9);
  f.ui.g.OnMouseWheel(10, 10, IMouseMod(true, false, false, true, false), -1.f);
  EXPECT_NEAR(f.d.GetParam(1)->Value(), -3.2, 1e-9);
  (void)g;
}

// Constructed with the second-to-last flag true, the field ignores double-clicks. With it false,
// it opens a text prompt over its own rect, and the typed value is applied on the next Tick.
TEST(ParameterControl, DoubleClickPromptsUnlessDisabled)
{
  FieldFixture f;
  f.ui.Attach<IVParameterControlVT>(kField, 1, DEFAULT_TEXT, EDirection::Vertical, 1.0, true, false);
  f.ui.g.OnMouseDblClick(110, 110, IMouseMod());
  EXPECT_EQ(f.ui.prompts->textCalls, 0);
  f.ui.Attach<IVParameterControlVT>(IRECT(0, 0, 50, 20), 1, DEFAULT_TEXT, EDirection::Vertical, 1.0, false, false);
  f.ui.g.EnableMouseOver(true);
  f.ui.g.OnMouseOver(10, 10, IMouseMod());
  f.ui.prompts->textAnswer = "-6";
  f.ui.g.OnMouseDblClick(10, 10, IMouseMod());
  EXPECT_EQ(f.ui.prompts->textBounds, IRECT(0, 0, 50, 20));
  f.ui.Tick();
  EXPECT_NEAR(f.d.GetParam(1)->Value(), -6.0, 1e-9);
  // Index 1 is the second field, hovered before the prompt opened.
  EXPECT_EQ(f.ui.g.GetMouseOver(), 1); // restored after the entry
}

// The stepped display is drawn with its unit appended. Disabling the control draws the text at
// half alpha.
TEST(ParameterControl, DrawsDisplayTextWithUnitAndHalfAlphaWhenDisabled)
{
  FieldFixture f;
  auto* c = f.ui.Attach<IVParameterControlVT>(kField, 2, ParameterControlLook, EDirection::Vertical, 1.0, true, true);
  auto calls = f.ui.DrawOnly(*c);
  EXPECT_EQ(calls.back().text, "-23.0 LUFS");
  c->SetDisabled(true);
  calls = f.ui.DrawOnly(*c);
  EXPECT_EQ(calls.back().color.A, 127);
  auto* plain = f.ui.Attach<IVParameterControlVT>(kField, 99, DEFAULT_TEXT, EDirection::Vertical, 1.0, true, false);
  EXPECT_TRUE(f.ui.DrawOnly(*plain).empty()); // no body, no parameter: nothing
}

// Dragging to the top stops at the upper neighbour (-10) minus the gap 0.1, i.e. -10.1.
TEST(ParameterControl, RangeFieldStaysBetweenNeighbours)
{
  FieldFixture f;
  auto* c = f.ui.Attach<IVParameterControlRangeVT>(kField, 2, ParameterControlLook, EDirection::Vertical, 1.0, true,
                                                   false);
  c->mRangeParamIdx = 2;
  c->mUpperNeighbourIdx = 3; // -10
  c->mLowerNeighbourIdx = 4; // -50
  c->mGap = 0.1;
  f.ui.g.OnMouseDown(110, 110, IMouseMod());
  f.ui.g.OnMouseDrag(110, 90, 0, -20, IMouseMod()); // to the top of the range
  EXPECT_NEAR(f.d.GetParam(2)->Value(), -10.1, 1e-9);
  f.d.GetParam(4)->Set(-9.95); // neighbours closer than twice the gap: the upper bound wins
  c->SetDirty(true);
  EXPECT_NEAR(f.d.GetParam(2)->Value(), -10.1, 1e-9);
  // A value pushed from the plug-in is held on screen without reaching the host.
  const auto sent = f.d.fromUI.size();
  f.d.GetParam(4)->Set(-50);
  c->SetValueFromDelegate(f.d.GetParam(2)->ToNormalized(-2.0));
  // -2 from the delegate is clamped to -10.1 for display.
  EXPECT_NEAR(f.d.GetParam(2)->FromNormalized(c->GetValue()), -10.1, 1e-9);
  EXPECT_EQ(f.d.fromUI.size(), sent);
}

// The hidden field has no area, so a click at 0,0 sends nothing. It still takes delegate values
// and draws nothing.
TEST(ParameterControl, HiddenFieldIsNeverHitAndFollowsItsParameter)
{
  FieldFixture f;
  auto* h = f.ui.Attach<IVParameterControlHiddenVT>(1);
  f.ui.g.OnMouseDown(0, 0, IMouseMod());
  EXPECT_TRUE(f.d.fromUI.empty());
  f.ui.g.SetControlValueFromDelegate(1, 0.75);
  EXPECT_EQ(h->GetValue(), 0.75);
  EXPECT_TRUE(f.ui.DrawOnly(*h).empty());
}

// Setting the same string leaves nothing dirty; a new string dirties the control. The control
// draws its background fill, then the text, and does not take mouse input.
TEST(TextControl, RedrawsOnlyOnChange)
{
  RecordingUI ui;
  auto* t = ui.Attach<IVTextControlVT>(kField, "LUFS", DEFAULT_TEXT, COLOR_TRANSPARENT);
  ui.g.Draw();
  t->SetStr("LUFS");
  IRECT area;
  EXPECT_FALSE(ui.g.IsDirty(area));
  t->SetStr("LU");
  EXPECT_TRUE(ui.g.IsDirty(area));
  const auto calls = ui.DrawOnly(*t);
  EXPECT_EQ(calls[0].op, "FillRect");
  EXPECT_EQ(calls[1].text, "LU");
  EXPECT_TRUE(t->GetIgnoreMouse());
}

// With Shift (third flag) a click inverts the colour, 0 to 0xFFFFFF and back. Each change goes
// both to the host (fromUI) and to the change log as kUI.
TEST(ColorPicker, ShiftClickInvertsAndReachesHost)
{
  FieldFixture f;
  f.ui.Attach<IVColorPickerVT>(kField, 5, ParameterControlLook, "Text");
  const IMouseMod shift(true, false, true, false, false);
  f.ui.g.OnMouseDown(110, 110, shift);
  EXPECT_EQ(f.d.GetParam(5)->Int(), 0xFFFFFF);
  EXPECT_EQ(f.d.fromUI.back().first, 5);
  EXPECT_EQ(f.d.changes.back(), std::make_pair(5, kUI));
  f.ui.g.OnMouseDown(110, 110, shift);
  EXPECT_EQ(f.d.GetParam(5)->Int(), 0);
}

// The chooser is offered the parameter's 0xRRGGBB as an opaque colour, and its answer lands only
// on Tick.
TEST(ColorPicker, ChooserAnswerReachesHostAndCancelStillReports)
{
  FieldFixture f;
  f.d.GetParam(5)->Set(0x102030);
  f.ui.Attach<IVColorPickerVT>(kField, 5, ParameterControlLook, "Text");
  f.ui.prompts->colorAnswer = IColor(255, 0xAA, 0xBB, 0xCC);
  f.ui.g.OnMouseDown(110, 110, IMouseMod());
  EXPECT_EQ(f.ui.prompts->offeredColor, IColor(255, 0x10, 0x20, 0x30));
  EXPECT_EQ(f.ui.prompts->colorTitle, "Choose a color");
  EXPECT_EQ(f.d.GetParam(5)->Int(), 0x102030); // the chooser answers at the next tick
  f.ui.Tick();
  EXPECT_EQ(f.d.GetParam(5)->Int(), 0xAABBCC);
  ASSERT_EQ(f.d.fromUI.size(), 1u);
  EXPECT_NEAR(f.d.fromUI[0].second, f.d.GetParam(5)->GetNormalized(), 1e-12);
  // With no answer the parameter is kept and fromUI gets nothing more.
  f.ui.prompts->colorAnswer.reset();
  f.ui.g.OnMouseDown(110, 110, IMouseMod());
  f.ui.Tick();
  EXPECT_EQ(f.d.GetParam(5)->Int(), 0xAABBCC);
  EXPECT_EQ(f.d.fromUI.size(), 1u);
  EXPECT_EQ(f.d.changes.back(), std::make_pair(5, kUI));
}

// An Alt click offers a text prompt holding the colour as lower-case "#rrggbb". An answer without
// the leading '#' sets black.
TEST(ColorPicker, AltClickTypesHexCode)
{
  FieldFixture f;
  f.d.GetParam(5)->Set(0xFF0000);
  auto* c = f.ui.Attach<IVColorPickerVT>(kField, 5, ParameterControlLook, "Text");
  const IMouseMod alt(true, false, false, false, true);
  f.ui.prompts->textAnswer = "#00ff80";
  f.ui.g.OnMouseDown(110, 110, alt);
  EXPECT_EQ(f.ui.prompts->textInitial, "#ff0000");
  f.ui.Tick();
  EXPECT_EQ(f.d.GetParam(5)->Int(), 0x00FF80);
  f.ui.prompts->textAnswer = "00ff80"; // without "#": black
  f.ui.g.OnMouseDown(110, 110, alt);
  f.ui.Tick();
  EXPECT_EQ(f.d.GetParam(5)->Int(), 0);
  const auto calls = f.ui.DrawOnly(*c);
  // The swatch is the third drawn call and the caption the last; on the black swatch the caption
  // is white.
  EXPECT_EQ(calls[2].color, IColor(255, 0, 0, 0));       // swatch
  EXPECT_EQ(calls.back().color, IColor(255, 255, 255, 255)); // caption inverted
}

// CaptionColor takes the swatch's inverse where it stands out (black, yellow). Otherwise it falls
// back to black or white, as each case pins.
TEST(ColorPicker, CaptionStandsOutOnEverySwatch)
{
  struct Case
  {
    IColor swatch, caption;
  };
  const Case cases[] = {
    {IColor(255, 0, 0, 0), IColor(255, 255, 255, 255)},       // black: inverted
    {IColor(255, 255, 255, 0), IColor(255, 0, 0, 255)},       // yellow: inverted blue
    {IColor(255, 190, 193, 196), IColor(255, 0, 0, 0)},       // light grey inverts to a dim grey: black
    {IColor(255, 127, 127, 127), IColor(255, 255, 255, 255)}, // mid grey inverts to itself: white
    {IColor(255, 160, 170, 180), IColor(255, 0, 0, 0)},       // light blue-grey inverts to a grey as dark: black
    {IColor(255, 58, 110, 165), IColor(255, 255, 255, 255)},  // muted blue: white
    {IColor(255, 255, 60, 60), IColor(255, 255, 255, 255)},   // red inverts to a cyan as light
  };
  for (const Case& c : cases)
  {
    const IColor got = IVColorPickerVT::CaptionColor(c.swatch);
    EXPECT_EQ(got, c.caption) << int(c.swatch.R) << "," << int(c.swatch.G) << "," << int(c.swatch.B);
  }
}

// Constructor arguments: parameter 206 is the after-action, mode 1 opens a save dialog, then
// folder and extension, and 205 is the before-action. A click reports 205 at once and 206 after
// the dialog answers on Tick. An empty answer leaves mFilePath empty.
TEST(FileSelector, ReportsBeforeAndAfterEvenWhenCancelled)
{
  FieldFixture f;
  auto* s = f.ui.Attach<IVFileSelectorControlHiddenVT>(kField, 206, 1, "/data", "csv", 205);
  f.ui.g.OnMouseDown(110, 110, IMouseMod());
  // The after-action waits for the dialog's answer.
  EXPECT_EQ(f.d.changes, (std::vector<std::pair<int, EParamSource>>{{205, kUI}}));
  f.ui.Tick();
  EXPECT_EQ(f.d.changes, (std::vector<std::pair<int, EParamSource>>{{205, kUI}, {206, kUI}}));
  EXPECT_EQ(std::string(s->mFilePath.Get()), "");
  EXPECT_EQ(f.ui.prompts->lastAction, EFileAction::Save);
  EXPECT_EQ(f.ui.prompts->lastExtension, "csv");

  f.ui.prompts->filePath = "/home/u/out.csv";
  f.ui.prompts->fileDirectory = "/home/u";
  // The name set here is cleared before the dialog opens, so the dialog is offered an empty name.
  s->SetFileName("preset.csv");
  f.ui.g.OnMouseDown(110, 110, IMouseMod());
  EXPECT_EQ(f.ui.prompts->offeredName, ""); // cleared before the before-action
  f.ui.Tick();
  EXPECT_EQ(std::string(s->mFilePath.Get()), "/home/u/out.csv");
  EXPECT_EQ(std::string(s->mDirectory.Get()), "/home/u");
  EXPECT_TRUE(f.ui.DrawOnly(*s).empty());

  // Mode 7 with null folder and extension reports neither action, so the count stays at the four
  // from the two earlier clicks.
  auto* bad = f.ui.Attach<IVFileSelectorControlHiddenVT>(IRECT(0, 0, 10, 10), 206, 7, nullptr, nullptr, 205);
  f.ui.g.OnMouseDown(5, 5, IMouseMod());
  f.ui.Tick();
  EXPECT_EQ(f.d.changes.size(), 4u);
  (void)bad;
}
