/*
 * Gives default batch fills built only from the backend's path calls. FillVQuads joins each run of
 * adjacent, finite quads of one colour into one outlined path, and it leaves the current path
 * cleared. FillRects merges runs of one opaque colour into one path and fills the rest with
 * FillRect.
 */
#include "kit/graphics/IGraphicsBackend.h"

#include <cmath>

void IGraphicsBackend::FillVQuads(std::span<const IVQuad> quads)
{
  auto finite = [](const IVQuad& q) {
    return std::isfinite(q.x1) && std::isfinite(q.x2) && std::isfinite(q.top1) && std::isfinite(q.top2) &&
           std::isfinite(q.bottom1) && std::isfinite(q.bottom2);
  };
  for (size_t first = 0; first < quads.size();)
  {
    if (!finite(quads[first]))
    {
      ++first;
      continue;
    }
    size_t end = first + 1;
    // The run continues while the next quad is finite, has the same colour and starts where the
    // previous one ends. For example, [0,2] and [2,3] join, but [0,2] and [2.5,3] split.
    while (end < quads.size() && finite(quads[end]) && quads[end].color == quads[first].color &&
           quads[end].x1 == quads[end - 1].x2)
      ++end;
    // Along the tops, then back along the bottoms; a step between two quads becomes a vertical edge.
    PathClear();
    PathMoveTo(quads[first].x1, quads[first].top1);
    for (size_t k = first; k < end; ++k)
    {
      if (k > first && quads[k].top1 != quads[k - 1].top2)
        PathLineTo(quads[k].x1, quads[k].top1);
      PathLineTo(quads[k].x2, quads[k].top2);
    }
    // This visits end-1 down to first without the size_t counter wrapping below zero.
    for (size_t k = end; k-- > first;)
    {
      PathLineTo(quads[k].x2, quads[k].bottom2);
      if (k == first || quads[k].bottom1 != quads[k - 1].bottom2)
        PathLineTo(quads[k].x1, quads[k].bottom1);
    }
    PathClose();
    IFillOptions o;
    o.mAntiAlias = EAntiAlias::Fast;
    PathFill(IPattern(quads[first].color), o, nullptr);
    first = end;
  }
  PathClear();
}

void IGraphicsBackend::FillRects(std::span<const IColoredRect> rects)
{
  for (size_t a = 0; a < rects.size();)
  {
    size_t b = a + 1;
    // Only opaque runs merge, because translucent rectangles that overlap in one path would be
    // blended once instead of twice.
    if (rects[a].color.A == 255)
      while (b < rects.size() && rects[b].color == rects[a].color)
        ++b;
    if (b == a + 1)
      FillRect(rects[a].color, rects[a].rect, nullptr);
    else
    {
      PathClear();
      for (size_t k = a; k < b; ++k)
        PathRect(rects[k].rect);
      PathFill(IPattern(rects[a].color), IFillOptions(), nullptr);
    }
    a = b;
  }
}
