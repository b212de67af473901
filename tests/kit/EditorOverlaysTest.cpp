// The editor's own text entry, tooltips and notices, and the lifetime of questions still open.
#include <gtest/gtest.h>

#include "graphics_support/GraphicsTestSupport.h"
#include "kit/graphics/ITextEntryControl.h"

namespace
{
// A bound control that fills its bounds in black, so each draw leaves one FillRect in the recorder
// and the control can be hit, prompted and dirtied.
class Field : public IControl
{
public:
  using IControl::IControl;
  void Draw(IGraphics& g) override { g.FillRect(COLOR_BLACK, mRECT); }
};

// Sets up a Gain parameter from -20 to 20 and a recording editor whose provider declines text
// questions (takeText is false). It attaches the editor's own text-entry control, so prompting the
// field opens that entry in the editor instead of asking the provider.
struct EntryFixture
{
  EntryFixture()
  {
    d.GetParam(0)->InitDouble("Gain", 0.0, -20.0, 20.0, 0.1);
    ui.prompts->takeText = false;
    ui.g.AttachTextEntryControl();
    field = ui.Attach<Field>(IRECT(100, 100, 200, 120), 0);
    // Prompting on this control stays off until it is enabled here; while it is off,
    // PromptUserInput asks nothing.
    field->DisablePrompt(false);
  }
  ITextEntryControl* Entry() { return ui.g.GetTextEntry(); }
  // Sends each character as its own key press. The text is the character and the virtual key is
  // its upper-cased form, like a letter key. The cast to unsigned char keeps toupper defined for
  // bytes above 127.
  void Type(const std::string& text)
  {
    for (char c : text)
      ui.g.OnKeyDown(IKeyPress(std::string(1, c), std::toupper(static_cast<unsigned char>(c))));
  }
  // The press carries no text, so it can only move, select or delete, never insert.
  void Key(int vk, bool shift = false, bool ctrl = false) { ui.g.OnKeyDown(IKeyPress("", vk, shift, ctrl)); }
  // Reads the real value, not the normalised one. It changes only when a committed entry completes
  // at a tick.
  double Gain() const { return d.GetParam(0)->Value(); }

  TestDelegate d{1};
  RecordingUI ui{&d};
  Field* field = nullptr;
};
} // namespace

TEST(TextEntry, TypingReplacesTheSelectionEnterCommitsEscapeCancels)
{
  EntryFixture f;
  f.field->PromptUserInput(0);
  ITextEntryControl* e = f.Entry();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(f.ui.g.GetTextEntryControl(), f.field);
  EXPECT_EQ(e->GetRECT(), f.field->GetRECT());
  // The entry opens over the field's bounds with the current value as its text, and all three
  // bytes are selected.
  EXPECT_EQ(e->GetStr(), "0.0");
  EXPECT_EQ(e->GetSelectionStart(), 0u); // all selected: typing replaces it
  EXPECT_EQ(e->GetSelectionEnd(), 3u);
  f.Type("-6.5");
  EXPECT_EQ(e->GetStr(), "-6.5");
  f.Key(kVK_RETURN);
  EXPECT_EQ(f.Entry(), nullptr);
  // Enter closes the entry at once, but the new value is applied only by the following Tick.
  EXPECT_EQ(f.Gain(), 0.0); // completed at the next tick
  f.ui.Tick();
  EXPECT_DOUBLE_EQ(f.Gain(), -6.5);
  EXPECT_EQ(f.ui.g.GetTextEntryControl(), nullptr);

  f.field->PromptUserInput(0);
  f.Type("12");
  // Escape throws away "12", so after the tick the parameter still holds -6.5.
  f.Key(kVK_ESCAPE);
  f.ui.Tick();
  EXPECT_DOUBLE_EQ(f.Gain(), -6.5);

  // A click outside commits; the click goes no further.
  f.field->PromptUserInput(0);
  f.Type("3");
  // (10, 10) lies outside the field's 100..200 box. The click commits "3" and is consumed: no
  // control takes the mouse, so capture stays -1.
  f.ui.g.OnMouseDown(10, 10, IMouseMod());
  EXPECT_EQ(f.ui.g.GetMouseCapture(), -1);
  f.ui.Tick();
  EXPECT_DOUBLE_EQ(f.Gain(), 3.0);
}

TEST(TextEntry, CaretSelectionAndDeletionByCodePoint)
{
  EntryFixture f;
  f.field->PromptUserInput(0);
  ITextEntryControl* e = f.Entry();
  f.Type("ab");
  // The é press carries its two UTF-8 bytes with no virtual key. It is inserted as one character,
  // so the string becomes "ab", é, "cd".
  f.ui.g.OnKeyDown(IKeyPress("\xC3\xA9", 0)); // é, two bytes
  f.Type("cd");
  EXPECT_EQ(e->GetStr(), "ab\xC3\xA9" "cd");
  f.Key(kVK_LEFT);
  f.Key(kVK_LEFT);
  // From the end of the five characters, three Lefts pass d, c and é and stop at 2. Delete then
  // removes both bytes of é in one step.
  f.Key(kVK_LEFT); // before é
  EXPECT_EQ(e->GetCaret(), 2u);
  f.Key(kVK_DELETE);
  EXPECT_EQ(e->GetStr(), "abcd");
  // From caret 2 in "abcd", Shift+Right selects one unit, the "c". Typing then replaces the
  // selection instead of inserting beside it.
  f.Key(kVK_RIGHT, true); // Shift: selects "c"
  EXPECT_EQ(e->GetSelectionEnd() - e->GetSelectionStart(), 1u);
  f.Type("X");
  EXPECT_EQ(e->GetStr(), "abXd");
  f.Key(kVK_HOME);
  // Home, then Shift+End, selects all four characters, and Backspace removes the whole selection.
  f.Key(kVK_END, true);
  EXPECT_EQ(e->GetSelectionEnd() - e->GetSelectionStart(), 4u);
  f.Key(kVK_BACK);
  EXPECT_EQ(e->GetStr(), "");
  // Control characters and keys typed with Ctrl or Alt insert nothing; Ctrl+A selects all.
  f.ui.g.OnKeyDown(IKeyPress("\t", kVK_TAB));
  f.ui.g.OnKeyDown(IKeyPress("v", 'V', false, true));
  EXPECT_EQ(e->GetStr(), "");
  f.Type("one two");
  // From the end of "one two", Ctrl+Backspace removes "two" and keeps the space before it.
  f.Key(kVK_BACK, false, true); // Ctrl+Backspace: the word
  EXPECT_EQ(e->GetStr(), "one ");
  f.ui.g.OnKeyDown(IKeyPress("a", kVK_A, false, true));
  EXPECT_EQ(e->GetSelectionStart(), 0u);
  EXPECT_EQ(e->GetSelectionEnd(), 4u);
  // The text never grows past its limit.
  f.Type(std::string(2 * ITextEntryControl::kMaxBytes, 'x'));
  // Every 'x' is one byte, so once the limit is reached each further character is dropped and the
  // size stops at exactly kMaxBytes.
  EXPECT_EQ(e->GetStr().size(), ITextEntryControl::kMaxBytes);
}

TEST(TextEntry, MousePlacesTheCaretDragsSelectionAndKeepsTheCaretInView)
{
  EntryFixture f;
  f.field->PromptUserInput(0);
  ITextEntryControl* e = f.Entry();
  f.Type("abcdef");
  // The recorder measures 7 units a character at size 14: centred, "abcdef" spans 129..171.
  const float left = e->CaretX(0);
  // left + 15 is about 2.1 characters in, so the click places the caret at the nearest boundary,
  // 2.
  f.ui.g.OnMouseDown(left + 2 * 7.f + 1.f, 110, IMouseMod());
  EXPECT_EQ(e->GetCaret(), 2u);
  // The drag keeps 2 as the anchor and moves the other end to boundary 5, giving the selection
  // 2..5.
  f.ui.g.OnMouseDrag(left + 5 * 7.f, 110, 21.f, 0.f, IMouseMod());
  EXPECT_EQ(e->GetSelectionStart(), 2u);
  EXPECT_EQ(e->GetSelectionEnd(), 5u);
  f.ui.g.OnMouseUp(left + 5 * 7.f, 110, IMouseMod());
  // x 120 is inside the 100..200 box but left of the text, which starts at 129. The double-click
  // selects all six characters and leaves the entry open.
  f.ui.g.OnMouseDblClick(120, 110, IMouseMod());
  EXPECT_EQ(e->GetSelectionEnd() - e->GetSelectionStart(), 6u);
  EXPECT_NE(f.Entry(), nullptr);

  // Wider than the box: the caret stays inside it wherever it goes.
  f.Type(std::string(60, 'w'));
  // For each of End, Home and End, the caret's x must stay within 100..200, which means the text
  // scrolls to keep the caret in view.
  for (int vk : {kVK_END, kVK_HOME, kVK_END})
  {
    f.Key(vk);
    EXPECT_GE(e->CaretX(e->GetCaret()), 100.f) << vk;
    EXPECT_LE(e->CaretX(e->GetCaret()), 200.f) << vk;
  }
  f.ui.recorder->Clear();
  f.ui.g.Draw();
  const auto texts = f.ui.Of("DrawText");
  ASSERT_FALSE(texts.empty());
  // At 7 units a character, 100 units holds at most 14 characters, so the last drawn text is a
  // visible slice and not all 60.
  EXPECT_LE(texts.back().text.size() * 7.f, 100.f); // only what fits is drawn
}

TEST(Tooltips, ShowAfterTheHoverDelayAndHideOnPressOrLeave)
{
  RecordingUI ui;
  IGraphics::Clock::time_point now{};
  // The editor reads time through this lambda, which captures now by reference. Moving now forward
  // ages the hover with no real waiting.
  ui.g.SetClock([&] { return now; });
  ui.g.EnableMouseOver(true);
  auto* a = ui.Attach<Field>(IRECT(0, 0, 100, 20));
  ui.Attach<Field>(IRECT(0, 30, 100, 50));
  a->SetTooltip("Pre-gain of the input");
  ui.g.OnMouseOver(50, 10, IMouseMod());
  ui.Tick();
  EXPECT_EQ(ui.g.GetShownTooltip(), "");
  now += std::chrono::milliseconds(600);
  // At time 0 no tooltip is shown; 600 ms later it is, so the hover delay is over zero and at most
  // 600 ms.
  ui.Tick();
  EXPECT_EQ(ui.g.GetShownTooltip(), "Pre-gain of the input");
  IRECT area;
  // Showing the tooltip dirties the editor, so the next Draw paints its text.
  ASSERT_TRUE(ui.g.IsDirty(area));
  ui.recorder->Clear();
  ui.g.Draw();
  const auto texts = ui.recorder->Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Pre-gain of the input"), texts.end());
  // Beside the pointer, inside the window.
  ui.g.OnMouseOver(52, 11, IMouseMod());
  ui.Tick();
  // A small move inside the same control keeps the tooltip shown; it does not restart the delay.
  EXPECT_EQ(ui.g.GetShownTooltip(), "Pre-gain of the input");

  ui.g.OnMouseDown(52, 11, IMouseMod());
  // A press hides the tooltip at once, without waiting for a tick.
  EXPECT_EQ(ui.g.GetShownTooltip(), "");
  ui.g.OnMouseUp(52, 11, IMouseMod());
  ui.g.OnMouseOver(50, 40, IMouseMod()); // a control without a tooltip
  now += std::chrono::seconds(2);
  ui.Tick();
  // The second Field has no tooltip, so even after 2 s nothing is shown.
  EXPECT_EQ(ui.g.GetShownTooltip(), "");

  ui.g.OnMouseOver(50, 10, IMouseMod());
  now += std::chrono::seconds(1);
  ui.Tick();
  EXPECT_EQ(ui.g.GetShownTooltip(), "Pre-gain of the input");
  // Turning tooltips off hides the one on screen at once, and it stays hidden after the delay has
  // passed.
  ui.g.EnableTooltips(false);
  EXPECT_EQ(ui.g.GetShownTooltip(), "");
  now += std::chrono::seconds(1);
  ui.Tick();
  EXPECT_EQ(ui.g.GetShownTooltip(), "");
}

TEST(Notices, ProviderMessagesAreDrawnUntilClickedEscapedOrTimedOut)
{
  RecordingUI ui;
  IGraphics::Clock::time_point now{};
  ui.g.SetClock([&] { return now; });
  // A notice from the provider is set on the editor at once, with no tick needed.
  ui.prompts->Say("The dialog cannot be shown");
  EXPECT_EQ(ui.g.GetNotice(), "The dialog cannot be shown");
  ui.recorder->Clear();
  ui.g.Draw();
  const auto texts = ui.recorder->Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "The dialog cannot be shown"), texts.end());

  // The last FillRect of the draw is the notice's box. Clicking its centre dismisses the notice.
  const IRECT box = ui.recorder->CallsOf("FillRect").back().rect;
  EXPECT_GT(box.T, 300.f); // at the bottom of the window
  ui.g.OnMouseDown(box.MW(), box.MH(), IMouseMod());
  EXPECT_EQ(ui.g.GetNotice(), "");

  ui.prompts->Say("again");
  // Escape dismisses the notice, and OnKeyDown returns true because the key was consumed.
  EXPECT_TRUE(ui.g.OnKeyDown(IKeyPress("", kVK_ESCAPE)));
  EXPECT_EQ(ui.g.GetNotice(), "");

  ui.prompts->Say("and again");
  now += std::chrono::seconds(5);
  ui.Tick();
  // Still shown after 5 s but gone after 10 s, so the timeout is over 5 s and at most 10 s.
  EXPECT_EQ(ui.g.GetNotice(), "and again");
  now += std::chrono::seconds(5);
  ui.Tick();
  EXPECT_EQ(ui.g.GetNotice(), "");
}

TEST(Questions, TheEditorDrawsWhileADialogIsOpenAndDropsAnswersOfVanishedControls)
{
  TestDelegate d(1);
  std::vector<std::string> log;
  std::vector<std::function<void()>> late;
  {
    RecordingUI ui(&d);
    // The provider keeps each answer in held until Release, like a dialog that stays open.
    ui.prompts->holdAnswers = true;
    ui.prompts->filePath = "/tmp/x.csv";
    auto* field = ui.Attach<Field>(IRECT(0, 0, 10, 10));
    ui.g.PromptForFile("", "/tmp", EFileAction::Save, "csv",
                       [&](const std::string& path, const std::string&, EFileWriteMode) { log.push_back("file " + path); });
    // The dialog is open: ticks and drawing go on.
    for (int i = 0; i < 3; ++i)
    {
      // Dirtying the field on each pass and finding the editor dirty after the tick shows that
      // ticks and drawing go on while the question is open.
      field->SetDirty(false);
      ui.Tick();
      IRECT area;
      EXPECT_TRUE(ui.g.IsDirty(area));
      ui.g.Draw();
    }
    EXPECT_TRUE(log.empty());
    ui.prompts->Release();
    ui.Tick();
    // After Release, the next tick delivers the answer with the provider's path.
    EXPECT_EQ(log, (std::vector<std::string>{"file /tmp/x.csv"}));

    // The controls go while a dialog is open: the provider is told, the answer is dropped.
    ui.g.PromptForFile("", "/tmp", EFileAction::Save, "csv",
                       [&](const std::string& path, const std::string&, EFileWriteMode) { log.push_back("late " + path); });
    // Copies the held answers so they can be called after the controls are gone, as a provider
    // would answer late.
    late = ui.prompts->held; // an answer that arrives anyway
    const int cancels = ui.prompts->cancels;
    ui.g.RemoveAllControls();
    EXPECT_EQ(ui.prompts->cancels, cancels + 1);
    for (auto& answer : late)
      answer();
    ui.Tick();
    // The late answer was called, but after RemoveAllControls it is dropped, so the log still
    // holds only the first file entry.
    EXPECT_EQ(log.size(), 1u);

    // A colour question is left open, and its held answer is copied before ui is destroyed at the
    // closing brace. The callbacks capture log, which outlives ui.
    ui.g.PromptForColor(COLOR_BLACK, "c", [&](std::optional<IColor>) { log.push_back("colour"); });
    late = ui.prompts->held;
  }
  // And after the editor has gone.
  for (auto& answer : late)
    answer();
  // Calling the answer after the editor is destroyed adds no "colour" entry.
  EXPECT_EQ(log.size(), 1u);
}

TEST(Questions, TwoEditorsKeepTheirQuestionsApart)
{
  TestDelegate da(1), db(1);
  RecordingUI a(&da), b(&db);
  // Only a holds its answers; b answers at its own next tick.
  a.prompts->holdAnswers = true;
  a.prompts->colorAnswer = IColor(255, 1, 2, 3);
  b.prompts->colorAnswer = IColor(255, 4, 5, 6);
  std::vector<std::string> log;
  a.g.PromptForColor(COLOR_BLACK, "a", [&](std::optional<IColor> c) { log.push_back("a" + std::to_string(c->B)); });
  b.g.PromptForColor(COLOR_BLACK, "b", [&](std::optional<IColor> c) { log.push_back("b" + std::to_string(c->B)); });
  a.Tick();
  EXPECT_TRUE(log.empty());
  b.Tick();
  // b's tick delivers only b's colour (blue 6). a's answer is still held, so a's callback has not
  // run.
  EXPECT_EQ(log, (std::vector<std::string>{"b6"}));
  a.prompts->Release();
  b.Tick();
  // a's answer has been released, but b's tick does not run it; only a's own tick does, giving
  // "a3".
  EXPECT_EQ(log.size(), 1u);
  a.Tick();
  EXPECT_EQ(log, (std::vector<std::string>{"b6", "a3"}));
  a.prompts->Say("only a");
  // A notice on a does not show on b.
  EXPECT_EQ(b.g.GetNotice(), "");
}

TEST(Questions, AnAnswerThatRemovesTheControlsDropsTheOthers)
{
  class MenuLog : public Field
  {
  public:
    MenuLog(const IRECT& r, std::vector<std::string>& log) : Field(r), mLog(log) {}
    void OnPopupMenuSelection(IPopupMenu* m, int) override { mLog.push_back(m ? "chosen" : "dismissed"); }
    std::vector<std::string>& mLog;
  };
  RecordingUI ui;
  // The provider declines menus and the editor's own popup control is attached, so CreatePopupMenu
  // opens that control.
  ui.prompts->takeMenus = false;
  ui.g.AttachPopupMenuControl();
  std::vector<std::string> log;
  auto* c = ui.Attach<MenuLog>(IRECT(0, 0, 10, 10), log);
  IPopupMenu menu;
  menu.AddItem("x");
  ui.g.PromptForColor(COLOR_BLACK, "a", [&](std::optional<IColor>) {
    log.push_back("first");
    ui.g.RemoveAllControls();
  });
  ui.g.PromptForColor(COLOR_BLACK, "b", [&](std::optional<IColor>) { log.push_back("second"); });
  ui.g.CreatePopupMenu(*c, menu, c->GetRECT());
  ASSERT_NE(ui.g.GetPopupMenuControl(), nullptr);
  ui.Tick();
  // The first answer removes all controls. This closes the popup without calling MenuLog's
  // selection handler, so there is no "dismissed", and it drops the second question.
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_EQ(ui.g.GetPopupMenuControl(), nullptr);
  ui.Tick();
  // The second answer was dropped, so a further tick still adds nothing to the log.
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}
