#pragma once
// Cairo backend: renders into its own ARGB image surface (written as PNG) or into a surface handed in
// by a window (an Xlib surface later). Fonts are loaded from memory through FreeType, never fontconfig.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/ColumnRaster.h"
#include "kit/graphics/IGraphicsBackend.h"
#include "kit/graphics/VQuadRaster.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_matrix cairo_matrix_t;
typedef struct pixman_box32 pixman_box32_t;

class IGraphicsCairo final : public IGraphicsBackend
{
public:
  IGraphicsCairo();
  // Draws into a surface owned by the caller (a window); BeginFrame then keeps that surface.
  explicit IGraphicsCairo(cairo_surface_t* externalSurface);
  ~IGraphicsCairo() override;
  IGraphicsCairo(const IGraphicsCairo&) = delete;
  IGraphicsCairo& operator=(const IGraphicsCairo&) = delete;

  void BeginFrame(int width, int height, float scale) override;
  void BeginFrameArea(int width, int height, float scale, const IRECT& area) override;
  void EndFrame() override;
  bool HasPathSupport() const override { return true; }

  void FillRect(const IColor& c, const IRECT& r, const IBlend* b) override;
  void DrawRect(const IColor& c, const IRECT& r, const IBlend* b, float thickness) override;
  void FillRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b) override;
  void DrawRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b, float thickness) override;
  void DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* b, float thickness) override;

  void PathClear() override;
  void PathRect(const IRECT& r) override;
  void PathRoundRect(const IRECT& r, float tl, float tr, float br, float bl) override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) override;
  void PathClose() override;
  void PathFill(const IPattern& p, const IFillOptions& o, const IBlend* b) override;
  void PathStroke(const IPattern& p, float thickness, const IStrokeOptions& o, const IBlend* b) override;
  // Through VQuadRaster under a plain scale (one composite for all the quads); as paths otherwise.
  void FillVQuads(std::span<const IVQuad> quads) override;
  // Straight into the pixels when every rectangle lands on whole device pixels of an image surface.
  void FillRects(std::span<const IColoredRect> rects) override;

  void DrawText(const IText& t, const std::string& str, const IRECT& r, const IBlend* b) override;
  void SetTextClip(const IRECT& area) override { mTextClip = area; }
  float MeasureText(const IText& t, const std::string& str) override;
  void DrawBitmap(const IBitmap& bm, const IRECT& r, int frame, const IBlend* b) override;
  bool LoadFont(const std::string& fontID, std::span<const std::uint8_t> data) override;
  bool BeginLayer(const IRECT& r) override;
  ILayerPtr EndLayer() override;
  void DrawLayer(const ILayer& layer) override;

  bool WritePNG(const std::string& path) const;
  // Pixel at device coordinates (scaled); transparent outside the surface.
  IColor GetPixel(int x, int y) const;
  int PixelWidth() const;
  int PixelHeight() const;
  // The surface drawn into (a window copies from it); null before the first frame.
  cairo_surface_t* Surface() const { return mSurface; }
  // Long lines stroked with fast anti-aliasing go through the column raster, quads through the quad raster
  // and pixel-aligned rectangles straight into the pixels (true), or all through cairo (false).
  void SetColumnRaster(bool on) { mUseColumnRaster = on; }

private:
  struct Font;
  void SetColor(const IColor& c, const IBlend* b);
  // Strokes the current path through the column raster (see ColumnRaster.h) when it is one open line of
  // many points under a plain scale, with mitred joins and butt ends; false (nothing drawn) otherwise.
  bool RasterStroke(const IColor& c, const IBlend* b, double width);
  // FillRects through pixman's box fills; false (nothing drawn) where cairo must draw them.
  bool FillPixelRects(std::span<const IColoredRect> rects);
  // The user-to-device transform when it is a plain scale and shift; false otherwise.
  bool PlainTransform(cairo_matrix_t& m) const;
  // Device pixels the clip leaves, as [l, r) x [t, b).
  void ClipPixels(int& l, int& t, int& r, int& b) const;
  // Rectangles and straight lines land on whole device pixels at every scale, so edges and one-pixel
  // separators never turn into half-transparent rows. Fills round each edge; strokes also round their
  // width to whole pixels and centre odd widths on a pixel.
  IRECT SnapFill(const IRECT& r) const;
  double SnapStroke(const IRECT& r, float thickness, IRECT& out) const;
  void RoundRectPath(const IRECT& r, float tl, float tr, float br, float bl);
  // Device-pixel rectangle (outward) of r, as a path in base units.
  void DevicePixelRect(const IRECT& r);
  float mScale = 1.f;
  Font* FindFont(const std::string& fontID);
  bool SelectFont(const IText& t);

  cairo_surface_t* mSurface = nullptr;
  bool mOwnsSurface = true;
  cairo_t* mCtx = nullptr;
  cairo_t* mMeasureCtx = nullptr;
  bool mInLayer = false;
  bool mUseColumnRaster = true;
  ColumnRaster mRaster;
  VQuadRaster mQuadRaster;
  std::vector<pixman_box32_t> mPixelBoxes, mRunBoxes;
  std::vector<ColumnRaster::Point> mPathPoints;
  IRECT mLayerBounds;
  IRECT mTextClip;
  // Shared with every loaded face: cairo may keep a face in its caches after this backend is gone.
  std::shared_ptr<void> mFreeType;
  std::map<std::string, std::unique_ptr<Font>> mFonts;
};
