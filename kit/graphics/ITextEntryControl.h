#pragma once
// The editor's own one-line text entry, drawn over the control it edits: caret, selection (Shift with the
// arrows, Home and End, a drag, Ctrl+A, a double click selects all), typing replaces the selection,
// Backspace and Delete; Enter commits, Escape cancels, a click outside commits. Positions are byte offsets
// on code point boundaries of the UTF-8 text.
#include <cstddef>
#include <string>

#include "kit/graphics/IControl.h"
#include "kit/graphics/IPromptProvider.h"

class ITextEntryControl : public IControl
{
public:
  // Longest text taken, in bytes.
  static constexpr std::size_t kMaxBytes = 1024;

  ITextEntryControl();

  // Opens over bounds with str, all of it selected; done gets the text on commit, nothing on cancel.
  void Open(const IText& style, const IRECT& bounds, const std::string& str, IPromptProvider::TextDone done);
  void Commit();
  void Cancel();
  bool IsOpen() const { return mOpen; }

  const std::string& GetStr() const { return mStr; }
  std::size_t GetCaret() const { return mCaret; }
  std::size_t GetSelectionStart() const { return std::min(mAnchor, mCaret); }
  std::size_t GetSelectionEnd() const { return std::max(mAnchor, mCaret); }
  // The caret's x for a byte offset, as drawn now.
  float CaretX(std::size_t offset) const;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  // Every key is used while the entry is open.
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  void Draw(IGraphics& g) override;

private:
  void Finish(bool commit);
  float Measure(std::size_t from, std::size_t to) const;
  float TextLeft() const;
  void KeepCaretVisible();
  std::size_t OffsetAt(float x) const;
  std::size_t Prev(std::size_t pos) const;
  std::size_t Next(std::size_t pos) const;
  std::size_t WordLeft(std::size_t pos) const;
  std::size_t WordRight(std::size_t pos) const;
  void MoveCaret(std::size_t pos, bool extend);
  void Insert(const std::string& text);
  void DeleteSelection();

  bool mOpen = false;
  std::string mStr;
  std::size_t mCaret = 0, mAnchor = 0;
  std::size_t mShownFrom = 0; // first byte shown when the text is wider than the box
  IPromptProvider::TextDone mDone;
};
