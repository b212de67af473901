#pragma once
// Keeps controls near the right and bottom edges at their distance to that edge when the editor is
// larger or smaller than the base size it was laid out in.
#include <cstdint>
#include <vector>

#include "kit/graphics/IGraphicsStructs.h"

class IGraphics;

// One control that follows the editor's edges. A rectangle entry moves each anchored edge; a point
// entry moves the control's top-left corner and keeps its size.
struct RePosEntry
{
  std::int32_t mControlIdx = -1;
  std::uint8_t mIsRect = 0;
  float mX = 0.f, mY = 0.f;
  std::uint8_t mAnchorRight = 0, mAnchorBottom = 0;
  IRECT mRect;
  std::uint8_t mAnchorL = 0, mAnchorT = 0, mAnchorR = 0, mAnchorB = 0;
};

class IExtGuiRePosHelper
{
public:
  // Base size of the layout.
  static constexpr float kBaseWidth = 832.f;
  static constexpr float kBaseHeight = 446.f;

  // A coordinate that keeps its distance to the far edge of the base layout.
  static float AnchorX(float x, bool anchored, float width) { return anchored ? width - (kBaseWidth - x) : x; }
  static float AnchorY(float y, bool anchored, float height) { return anchored ? height - (kBaseHeight - y) : y; }

  void AddRePosRect(int controlIdx, const IRECT& rect, bool anchorL, bool anchorT, bool anchorR, bool anchorB);
  // The point is the rectangle's top-left corner.
  void AddRePosPoint(int controlIdx, const IRECT& rect, bool anchorRight, bool anchorBottom);
  // Each layout of a new editor window starts a fresh table: its entries name that window's controls.
  void ClearRePosEntries() { mRePosEntries.clear(); }
  // Moves every entry's control of g for an editor of width x height. Indices g does not hold are skipped.
  void ApplyRePosEntries(IGraphics& g, float width, float height) const;

  std::vector<RePosEntry> mRePosEntries;
};
