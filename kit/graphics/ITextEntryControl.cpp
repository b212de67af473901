/*
 * Edits one line of UTF-8 text in a box over the editor. Open cleans the starting text, limits it
 * to kMaxBytes, and puts the caret at its end. Commit and Cancel both end the edit through Finish,
 * which calls the callback once, with the text or with nothing. mCaret and mAnchor are byte
 * offsets on character boundaries, and the selection lies between them. mShownFrom is the first
 * byte shown when the text is wider than the box, and KeepCaretVisible updates it after each caret
 * move. Mouse, keys and Draw all work from these three offsets.
 */
#include "kit/graphics/ITextEntryControl.h"

#include <algorithm>
#include <cmath>

#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IKeyText.h"
#include "kit/graphics/Utf8.h"

namespace
{
constexpr float kPad = 3.f;
const IColor kFrame(255, 62, 100, 150);
const IColor kSelection(255, 150, 185, 230);

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
} // namespace

ITextEntryControl::ITextEntryControl() : IControl(IRECT()) {}

void ITextEntryControl::Open(const IText& style, const IRECT& bounds, const std::string& str,
                             IPromptProvider::TextDone done)
{
  // Opening over an open entry cancels it first, so the old callback gets nullopt before the new
  // one is stored.
  if (mOpen)
    Cancel();
  mText = style;
  mText.mVAlign = EVAlign::Middle;
  mText.mAngle = 0.f;
  mStr = utf8::TruncateBytes(utf8::Sanitize(str), kMaxBytes);
  mAnchor = 0;
  mCaret = mStr.size();
  mShownFrom = 0;
  mDone = std::move(done);
  mOpen = true;
  SetTargetAndDrawRECTs(bounds);
  KeepCaretVisible();
}

void ITextEntryControl::Commit() { Finish(true); }

void ITextEntryControl::Cancel() { Finish(false); }

void ITextEntryControl::Finish(bool commit)
{
  if (!mOpen)
    return;
  mOpen = false;
  SetDirty(false);
  // The callback and text are moved out and the control closed before the call, so a callback that
  // opens a new entry finds this one closed, and a repeated Finish does nothing.
  IPromptProvider::TextDone done = std::move(mDone);
  mDone = nullptr;
  std::string text = std::move(mStr);
  mStr.clear();
  SetTargetAndDrawRECTs(IRECT());
  if (done)
    done(commit ? std::optional<std::string>(std::move(text)) : std::nullopt);
}

float ITextEntryControl::Measure(std::size_t from, std::size_t to) const
{
  // With no graphics context every width is 0.
  if (!GetUI() || to <= from)
    return 0.f;
  return GetUI()->MeasureText(mText, mStr.substr(from, to - from));
}

float ITextEntryControl::TextLeft() const
{
  const float avail = mRECT.W() - 2.f * kPad;
  const float w = Measure(0, mStr.size());
  // A text wider than the box is shown from the left, scrolled so that the caret stays in view.
  if (mShownFrom > 0 || w > avail)
    return mRECT.L + kPad;
  switch (mText.mAlign)
  {
  case EAlign::Center: return mRECT.MW() - w / 2.f;
  case EAlign::Far: return mRECT.R - kPad - w;
  default: return mRECT.L + kPad;
  }
}

float ITextEntryControl::CaretX(std::size_t offset) const
{
  offset = std::min(offset, mStr.size());
  // An offset scrolled off to the left is placed at the left edge.
  if (offset < mShownFrom)
    return TextLeft();
  return TextLeft() + Measure(mShownFrom, offset);
}

void ITextEntryControl::KeepCaretVisible()
{
  const float avail = mRECT.W() - 2.f * kPad;
  if (Measure(0, mStr.size()) <= avail)
  {
    mShownFrom = 0;
    return;
  }
  // If the caret is left of the view, the view scrolls back to it. It then moves forward one
  // character at a time until the span from the view's start to the caret fits.
  if (mCaret < mShownFrom)
    mShownFrom = mCaret;
  while (mShownFrom < mCaret && Measure(mShownFrom, mCaret) > avail)
    mShownFrom = Next(mShownFrom);
  // Shows as much as fits when the end of the text is in view.
  while (mShownFrom > 0 && Measure(Prev(mShownFrom), mStr.size()) <= avail)
    mShownFrom = Prev(mShownFrom);
}

std::size_t ITextEntryControl::Prev(std::size_t pos) const
{
  if (pos == 0)
    return 0;
  --pos;
  // Steps back over continuation bytes to the first byte of the previous character; for a two-byte
  // "é" at offsets 0–1, Prev(2) is 0.
  while (pos > 0 && IsContinuation(mStr[pos]))
    --pos;
  return pos;
}

std::size_t ITextEntryControl::Next(std::size_t pos) const
{
  if (pos >= mStr.size())
    return mStr.size();
  ++pos;
  while (pos < mStr.size() && IsContinuation(mStr[pos]))
    ++pos;
  return pos;
}

std::size_t ITextEntryControl::WordLeft(std::size_t pos) const
{
  // Skips the blanks before pos, then the word before them; in "ab |cd", pos 3 goes to 2, then to
  // 0.
  while (pos > 0 && IsBlank(mStr[Prev(pos)]))
    pos = Prev(pos);
  while (pos > 0 && !IsBlank(mStr[Prev(pos)]))
    pos = Prev(pos);
  return pos;
}

std::size_t ITextEntryControl::WordRight(std::size_t pos) const
{
  // Skips the rest of the word, then the blanks after it, which lands on the next word's start; in
  // "a|b cd", pos 1 goes to 3.
  while (pos < mStr.size() && !IsBlank(mStr[pos]))
    pos = Next(pos);
  while (pos < mStr.size() && IsBlank(mStr[pos]))
    pos = Next(pos);
  return pos;
}

std::size_t ITextEntryControl::OffsetAt(float x) const
{
  // The boundary nearest to x among those shown.
  std::size_t best = mShownFrom;
  float bestDist = std::fabs(x - CaretX(best));
  // Next(size) returns size, so without the break at the end this loop would never stop.
  for (std::size_t pos = Next(mShownFrom); pos <= mStr.size(); pos = Next(pos))
  {
    const float d = std::fabs(x - CaretX(pos));
    if (d < bestDist)
    {
      best = pos;
      bestDist = d;
    }
    if (pos == mStr.size())
      break;
  }
  return best;
}

void ITextEntryControl::MoveCaret(std::size_t pos, bool extend)
{
  mCaret = std::min(pos, mStr.size());
  // Without extend the selection collapses onto the caret.
  if (!extend)
    mAnchor = mCaret;
  KeepCaretVisible();
  SetDirty(false);
}

void ITextEntryControl::DeleteSelection()
{
  const std::size_t a = GetSelectionStart(), b = GetSelectionEnd();
  // An empty selection erases nothing, and the caret stays put.
  mStr.erase(a, b - a);
  mCaret = mAnchor = a;
}

void ITextEntryControl::Insert(const std::string& text)
{
  DeleteSelection();
  std::string clean;
  for (const char c : utf8::Sanitize(text))
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
      clean += c;
  // Only the room left under kMaxBytes, never negative, is inserted; with 5 bytes of room, at most
  // 5 bytes go in.
  clean = utf8::TruncateBytes(clean, kMaxBytes - std::min(kMaxBytes, mStr.size()));
  mStr.insert(mCaret, clean);
  MoveCaret(mCaret + clean.size(), false);
}

// Shift-click extends the selection from the anchor.
void ITextEntryControl::OnMouseDown(float x, float, const IMouseMod& mod) { MoveCaret(OffsetAt(x), mod.S); }

void ITextEntryControl::OnMouseDrag(float x, float, float, float, const IMouseMod&) { MoveCaret(OffsetAt(x), true); }

void ITextEntryControl::OnMouseDblClick(float, float, const IMouseMod&)
{
  // A double click selects the whole text.
  mAnchor = 0;
  MoveCaret(mStr.size(), true);
}

bool ITextEntryControl::OnKeyDown(float, float, const IKeyPress& key)
{
  if (!mOpen)
    return false;
  // A key that types something types it, whatever its key code says ("." and Delete may share one).
  if (TypesText(key))
  {
    Insert(key.utf8);
    return true;
  }
  switch (key.VK)
  {
  case kVK_RETURN: Commit(); return true;
  case kVK_ESCAPE: Cancel(); return true;
  case kVK_LEFT:
    if (key.C)
      MoveCaret(WordLeft(mCaret), key.S);
    else if (!key.S && mAnchor != mCaret)
      MoveCaret(GetSelectionStart(), false);
    else
      MoveCaret(Prev(mCaret), key.S);
    return true;
  case kVK_RIGHT:
    if (key.C)
      MoveCaret(WordRight(mCaret), key.S);
    else if (!key.S && mAnchor != mCaret)
      MoveCaret(GetSelectionEnd(), false);
    else
      MoveCaret(Next(mCaret), key.S);
    return true;
  case kVK_HOME:
  // The entry has one line, so Up acts like Home and Down like End.
  case kVK_UP: MoveCaret(0, key.S); return true;
  case kVK_END:
  case kVK_DOWN: MoveCaret(mStr.size(), key.S); return true;
  case kVK_BACK:
    // With no selection, the character before the caret (Ctrl: the word) is selected first, so one
    // DeleteSelection serves both cases.
    if (mAnchor == mCaret)
      mAnchor = key.C ? WordLeft(mCaret) : Prev(mCaret);
    DeleteSelection();
    MoveCaret(mCaret, false);
    return true;
  case kVK_DELETE:
    if (mAnchor == mCaret)
      mAnchor = key.C ? WordRight(mCaret) : Next(mCaret);
    DeleteSelection();
    MoveCaret(mCaret, false);
    return true;
  default: break;
  }
  // Ctrl+A selects all; every other key is still swallowed while the entry is open.
  if (key.C && key.VK == kVK_A)
  {
    mAnchor = 0;
    MoveCaret(mStr.size(), true);
  }
  return true;
}

void ITextEntryControl::Draw(IGraphics& g)
{
  if (!mOpen)
    return;
  g.FillRect(mText.mTextEntryBGColor, mRECT);
  g.DrawRect(kFrame, mRECT);
  const float avail = mRECT.W() - 2.f * kPad;
  // The part that fits, from the first byte shown.
  std::size_t end = mShownFrom;
  // end grows one character at a time while the shown span still fits the box.
  while (end < mStr.size() && Measure(mShownFrom, Next(end)) <= avail)
    end = Next(end);
  const float left = CaretX(mShownFrom);
  // The selection is clamped to the shown span so its highlight stays inside the box.
  const std::size_t a = std::clamp(GetSelectionStart(), mShownFrom, end);
  const std::size_t b = std::clamp(GetSelectionEnd(), mShownFrom, end);
  if (b > a)
    g.FillRect(kSelection, IRECT(CaretX(a), mRECT.T + 2.f, CaretX(b), mRECT.B - 2.f));
  IText t = mText;
  t.mFGColor = mText.mTextEntryFGColor;
  t.mAlign = EAlign::Near;
  // Text is drawn near-aligned from TextLeft, which already applies centre or far alignment.
  g.DrawText(t, mStr.substr(mShownFrom, end - mShownFrom), IRECT(left, mRECT.T, left + avail, mRECT.B));
  const float cx = CaretX(mCaret);
  g.DrawLine(t.mFGColor, cx, mRECT.T + 3.f, cx, mRECT.B - 3.f);
}
