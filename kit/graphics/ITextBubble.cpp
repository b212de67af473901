/*
 * Wraps a string into lines and places a padded box for them. Show and ShowAtBottom close any open
 * text, store the new text, wrap it with Layout, then choose a rectangle inside the area and make
 * it the control's target and drawn rectangle. Draw paints the background, the frame and each
 * stored line, one line every 1.3 font sizes. Close empties the text and the rectangle, and IsOpen
 * reads an empty text as closed.
 */
#include "kit/graphics/ITextBubble.h"

#include <algorithm>

#include "kit/graphics/IGraphics.h"

namespace
{
constexpr float kPad = 5.f;
constexpr float kLineSpacing = 1.3f;

// Words are split at blanks; a single word wider than the limit keeps a line of its own.
void WrapInto(IGraphics& g, const IText& t, const std::string& line, float maxW, std::vector<std::string>& out)
{
  // An empty line, or one that fits, is kept whole, so an empty line between two "\n" still takes
  // a row in the box.
  if (line.empty() || g.MeasureText(t, line) <= maxW)
  {
    out.push_back(line);
    return;
  }
  std::string current;
  std::size_t pos = 0;
  // The "<=" lets the last word through: after it, pos is size + 1 and the loop ends.
  while (pos <= line.size())
  {
    std::size_t end = line.find(' ', pos);
    if (end == std::string::npos)
      end = line.size();
    const std::string word = line.substr(pos, end - pos);
    const std::string joined = current.empty() ? word : current + " " + word;
    // The first word of a line is taken even when it is too wide, so a line is never pushed with
    // nothing in it.
    if (!current.empty() && g.MeasureText(t, joined) > maxW)
    {
      out.push_back(current);
      current = word;
    }
    else
      current = joined;
    pos = end + 1;
  }
  out.push_back(current);
}
} // namespace

ITextBubble::ITextBubble(const IText& text, const IColor& background, const IColor& frame)
  : IControl(IRECT()), mBackground(background), mFrame(frame)
{
  mText = text;
  mText.mAlign = EAlign::Near;
  mText.mVAlign = EVAlign::Middle;
}

void ITextBubble::Layout(IGraphics& g, float maxWidth)
{
  mLines.clear();
  std::size_t pos = 0;
  while (pos <= mStr.size())
  {
    std::size_t end = mStr.find('\n', pos);
    if (end == std::string::npos)
      end = mStr.size();
    // The width left for text drops the padding on both sides and is never below 1.
    WrapInto(g, mText, mStr.substr(pos, end - pos), std::max(1.f, maxWidth - 2.f * kPad), mLines);
    pos = end + 1;
  }
  float w = 0.f;
  for (const auto& l : mLines)
    w = std::max(w, g.MeasureText(mText, l));
  mBoxW = w + 2.f * kPad;
  // For example, 3 lines at font size 10 give 3 * 13 + 10 = 49 high.
  mBoxH = float(mLines.size()) * mText.mSize * kLineSpacing + 2.f * kPad;
}

void ITextBubble::Show(IGraphics& g, const std::string& text, float x, float y, float maxWidth, const IRECT& area,
                       float aboveY)
{
  if (IsOpen())
    Close();
  mStr = text;
  Layout(g, std::min(maxWidth, area.W()));
  // A box that would pass the bottom of the area goes above aboveY. Both coordinates are then
  // clamped, and the area's left and top edges win last, so a box larger than the area starts at
  // the area's corner.
  if (y + mBoxH > area.B)
    y = aboveY - mBoxH;
  x = std::max(area.L, std::min(x, area.R - mBoxW));
  y = std::max(area.T, std::min(y, area.B - mBoxH));
  SetTargetAndDrawRECTs(IRECT(x, y, x + mBoxW, y + mBoxH));
}

void ITextBubble::ShowAtBottom(IGraphics& g, const std::string& text, const IRECT& area)
{
  constexpr float kMargin = 12.f;
  if (IsOpen())
    Close();
  mStr = text;
  Layout(g, area.W() - 2.f * kMargin);
  // The box is centred on the area, but never starts left of its left edge or above its top.
  const float x = std::max(area.L, area.MW() - mBoxW / 2.f);
  const float y = std::max(area.T, area.B - kMargin - mBoxH);
  SetTargetAndDrawRECTs(IRECT(x, y, x + mBoxW, y + mBoxH));
}

void ITextBubble::Close()
{
  mStr.clear();
  mLines.clear();
  SetTargetAndDrawRECTs(IRECT());
}

void ITextBubble::Draw(IGraphics& g)
{
  if (!IsOpen())
    return;
  g.FillRect(mBackground, mRECT);
  g.DrawRect(mFrame, mRECT);
  const float lineH = mText.mSize * kLineSpacing;
  float top = mRECT.T + kPad;
  for (const auto& l : mLines)
  {
    g.DrawText(mText, l, IRECT(mRECT.L + kPad, top, mRECT.R - kPad, top + lineH));
    top += lineH;
  }
}
