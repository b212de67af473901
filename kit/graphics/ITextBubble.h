#pragma once
// A box of text drawn over the editor: the tooltip beside the mouse and the editor's notices. Lines break at
// "\n" and, when too wide, between words.
#include <string>
#include <vector>

#include "kit/graphics/IControl.h"

class ITextBubble : public IControl
{
public:
  ITextBubble(const IText& text, const IColor& background, const IColor& frame);

  // Lays the text out no wider than maxWidth, with its top-left corner at (x, y) moved as little as
  // needed to keep it inside area; a box that would cover (x, y) from below goes above aboveY instead.
  void Show(IGraphics& g, const std::string& text, float x, float y, float maxWidth, const IRECT& area,
            float aboveY);
  // Centred horizontally at the bottom of area.
  void ShowAtBottom(IGraphics& g, const std::string& text, const IRECT& area);
  void Close();
  bool IsOpen() const { return !mStr.empty(); }
  const std::string& GetStr() const { return mStr; }
  const std::vector<std::string>& GetLines() const { return mLines; }

  void Draw(IGraphics& g) override;

private:
  void Layout(IGraphics& g, float maxWidth);

  IColor mBackground, mFrame;
  std::string mStr;
  std::vector<std::string> mLines;
  float mBoxW = 0.f, mBoxH = 0.f;
};
