#pragma once
// The one drawing interface behind IGraphics. Coordinates are base (unscaled) units; a backend applies
// the draw scale itself. Backends: IGraphicsCairo (image surface, PNG out; an Xlib window can hand it its
// own surface), IGraphicsRecorder (logs every call for tests).
#include <cstdint>
#include <span>
#include <string>

#include "kit/graphics/IBitmap.h"
#include "kit/graphics/IGraphicsStructs.h"
#include "kit/graphics/ILayer.h"

class IGraphicsBackend
{
public:
  virtual ~IGraphicsBackend() = default;

  virtual void BeginFrame(int width, int height, float scale) = 0;
  // A frame that repaints only area (base units), widened to whole device pixels: what lies outside
  // keeps its pixels. Backends that cannot clip repaint everything.
  virtual void BeginFrameArea(int width, int height, float scale, const IRECT&) { BeginFrame(width, height, scale); }
  virtual void EndFrame() = 0;
  virtual bool HasPathSupport() const = 0;

  virtual void FillRect(const IColor& c, const IRECT& r, const IBlend* b) = 0;
  virtual void DrawRect(const IColor& c, const IRECT& r, const IBlend* b, float thickness) = 0;
  virtual void FillRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b) = 0;
  virtual void DrawRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b, float thickness) = 0;
  virtual void DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* b,
                        float thickness) = 0;

  virtual void PathClear() = 0;
  virtual void PathRect(const IRECT& r) = 0;
  virtual void PathRoundRect(const IRECT& r, float tl, float tr, float br, float bl) = 0;
  virtual void PathMoveTo(float x, float y) = 0;
  virtual void PathLineTo(float x, float y) = 0;
  // Cubic Bezier segment from the current point through two control points to (x2, y2).
  virtual void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) = 0;
  virtual void PathClose() = 0;
  virtual void PathFill(const IPattern& p, const IFillOptions& o, const IBlend* b) = 0;
  virtual void PathStroke(const IPattern& p, float thickness, const IStrokeOptions& o, const IBlend* b) = 0;
  // Quads side by side along x (their x ranges do not overlap), filled with fast anti-aliasing as one
  // picture: adjacent quads leave no seam. This one fills each stretch of adjacent quads of one colour
  // as a path; quads with a coordinate that is not finite are left out. The current path is cleared.
  virtual void FillVQuads(std::span<const IVQuad> quads);
  // Rectangles filled in order, as FillRect would fill them one after another. This one fills each
  // run of one opaque colour as one path (they land on whole device pixels, so the pixels are the same).
  virtual void FillRects(std::span<const IColoredRect> rects);

  // Text is not clipped to its rectangle: the rectangle only anchors the alignment.
  virtual void DrawText(const IText& t, const std::string& str, const IRECT& r, const IBlend* b) = 0;
  // Text drawn from now on stays inside area (base units, widened to whole device pixels), so that a
  // control's text never lands on another control; an empty area lifts the limit. Backends that
  // cannot clip ignore it.
  virtual void SetTextClip(const IRECT& area) { (void)area; }
  // Width of str in base units.
  virtual float MeasureText(const IText& t, const std::string& str) = 0;
  // frame is 1-based.
  virtual void DrawBitmap(const IBitmap& bm, const IRECT& r, int frame, const IBlend* b) = 0;

  // Off-screen layers. Between BeginLayer and EndLayer drawing goes into a new layer over r (base
  // units, widened to whole device pixels), whatever part of the frame is being repainted; EndLayer
  // hands it over, DrawLayer composites it (at the scale it was made at). A backend without layers
  // returns false from BeginLayer, draws straight into the frame and gives no layer.
  virtual bool BeginLayer(const IRECT&) { return false; }
  virtual ILayerPtr EndLayer() { return nullptr; }
  virtual void DrawLayer(const ILayer&) {}

  // Registers font data under a family name; false when the data is not a usable font.
  virtual bool LoadFont(const std::string& fontID, std::span<const std::uint8_t> data) = 0;
};
