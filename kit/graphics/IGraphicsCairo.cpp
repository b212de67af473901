#include "kit/graphics/IGraphicsCairo.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <pixman.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "kit/graphics/Utf8.h"

namespace
{
// The FreeType side of a cairo face. Cairo caches faces beyond their last user, so this goes
// only when cairo lets go of the face (its user-data destroy call), never before.
struct FaceSource
{
  std::shared_ptr<void> library;
  std::vector<std::uint8_t> data; // FreeType reads from it for the face's lifetime
  FT_Face face = nullptr;
  ~FaceSource()
  {
    if (face) FT_Done_Face(face);
  }
};

const cairo_user_data_key_t kFaceSourceKey{};

// Glyphs keep their own fractional advances at every scale and are hinted only vertically: advances
// rounded to whole pixels lose the spaces and even spacing of small text, and make drawn widths differ
// from measured ones (the measuring context works at another scale).
void SetTextOptions(cairo_t* cr)
{
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

void ReleaseFaceSource(void* p) { std::unique_ptr<FaceSource>(static_cast<FaceSource*>(p)); }

// Em size per unit of text size, from the font's horizontal header (FreeType's own ascender and
// descender when the font has none); 1 when the metrics make no sense.
double EmPerSize(FT_Face face)
{
  double ascender = face->ascender, descender = face->descender;
  if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
      hhea && hhea->Ascender - hhea->Descender > 0)
  {
    ascender = hhea->Ascender;
    descender = hhea->Descender;
  }
  const double height = ascender - descender;
  return face->units_per_EM > 0 && height > 0 ? face->units_per_EM / height : 1.0;
}

// Sets a path's anti-aliasing for one fill or stroke and puts the context's own back after it.
class AntiAliasFor
{
public:
  AntiAliasFor(cairo_t* ctx, EAntiAlias mode) : mCtx(ctx), mOld(cairo_get_antialias(ctx))
  {
    cairo_set_antialias(ctx, mode == EAntiAlias::Fast ? CAIRO_ANTIALIAS_FAST : mOld);
  }
  ~AntiAliasFor() { cairo_set_antialias(mCtx, mOld); }
  AntiAliasFor(const AntiAliasFor&) = delete;
  AntiAliasFor& operator=(const AntiAliasFor&) = delete;

private:
  cairo_t* mCtx;
  cairo_antialias_t mOld;
};

// A layer's pixels: the group pattern cairo made of them (it places them at the device pixels they
// were drawn at, given the same scale).
class CairoLayer final : public ILayer
{
public:
  CairoLayer(const IRECT& bounds, float scale, cairo_pattern_t* pattern) : ILayer(bounds, scale), mPattern(pattern) {}
  ~CairoLayer() override { cairo_pattern_destroy(mPattern); }
  cairo_pattern_t* Pattern() const { return mPattern; }

private:
  cairo_pattern_t* mPattern;
};
} // namespace

struct IGraphicsCairo::Font
{
  cairo_font_face_t* cairoFace = nullptr;
  // Text sizes are the height from ascender to descender; cairo takes the em size.
  double emPerSize = 1.0;
  ~Font()
  {
    if (cairoFace) cairo_font_face_destroy(cairoFace);
  }
};

IGraphicsCairo::IGraphicsCairo()
{
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) == 0)
    mFreeType = std::shared_ptr<void>(lib, [](void* l) { FT_Done_FreeType(static_cast<FT_Library>(l)); });
  cairo_surface_t* one = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  mMeasureCtx = cairo_create(one);
  cairo_surface_destroy(one);
  SetTextOptions(mMeasureCtx);
}

IGraphicsCairo::IGraphicsCairo(cairo_surface_t* externalSurface) : IGraphicsCairo()
{
  mSurface = cairo_surface_reference(externalSurface);
  mOwnsSurface = false;
}

IGraphicsCairo::~IGraphicsCairo()
{
  if (mCtx) cairo_destroy(mCtx);
  cairo_destroy(mMeasureCtx);
  if (mSurface) cairo_surface_destroy(mSurface);
  mFonts.clear();
}

void IGraphicsCairo::BeginFrame(int width, int height, float scale) { BeginFrameArea(width, height, scale, IRECT()); }

void IGraphicsCairo::BeginFrameArea(int width, int height, float scale, const IRECT& area)
{
  if (mCtx) { cairo_destroy(mCtx); mCtx = nullptr; }
  const int pw = std::max(1, int(std::ceil(width * scale)));
  const int ph = std::max(1, int(std::ceil(height * scale)));
  if (mOwnsSurface && (!mSurface || PixelWidth() != pw || PixelHeight() != ph))
  {
    if (mSurface) cairo_surface_destroy(mSurface);
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  }
  mCtx = cairo_create(mSurface);
  SetTextOptions(mCtx);
  mInLayer = false;
  if (!area.Empty())
  {
    // The clip takes whole device pixels: an edge inside a pixel would clear part of it and paint only
    // part of it back, a half-transparent seam that shows as a dark line in an opaque window.
    const double l = std::floor(area.L * scale), t = std::floor(area.T * scale);
    cairo_rectangle(mCtx, l, t, std::ceil(area.R * scale) - l, std::ceil(area.B * scale) - t);
    cairo_clip(mCtx);
  }
  cairo_scale(mCtx, scale, scale);
  // Every frame repaints all controls (of its area), so start from a clear surface: translucent fills
  // must not pile up.
  cairo_set_operator(mCtx, CAIRO_OPERATOR_CLEAR);
  cairo_paint(mCtx);
  cairo_set_operator(mCtx, CAIRO_OPERATOR_OVER);
  mScale = scale > 0 ? scale : 1.f;
}

IRECT IGraphicsCairo::SnapFill(const IRECT& r) const
{
  const double s = mScale;
  auto edge = [s](float v) { return float(std::round(v * s) / s); };
  IRECT out(edge(r.L), edge(r.T), edge(r.R), edge(r.B));
  // A thin but real area keeps at least one device pixel.
  if (r.R > r.L && out.R <= out.L) out.R = out.L + float(1 / s);
  if (r.B > r.T && out.B <= out.T) out.B = out.T + float(1 / s);
  return out;
}

double IGraphicsCairo::SnapStroke(const IRECT& r, float thickness, IRECT& out) const
{
  const double s = mScale;
  const double width = std::max(1.0, std::round(thickness * s)); // device pixels
  const double half = std::fmod(width, 2.0) == 1.0 ? 0.5 : 0.0;
  auto edge = [s, half](float v) { return float((std::round(v * s - half) + half) / s); };
  out = IRECT(edge(r.L), edge(r.T), edge(r.R), edge(r.B));
  return width / s;
}

void IGraphicsCairo::EndFrame()
{
  if (!mCtx) return;
  if (mInLayer) EndLayer(); // an unfinished layer is dropped
  cairo_surface_flush(mSurface);
  cairo_destroy(mCtx);
  mCtx = nullptr;
}

void IGraphicsCairo::SetColor(const IColor& c, const IBlend* b)
{
  cairo_set_source_rgba(mCtx, c.R / 255., c.G / 255., c.B / 255., c.A / 255. * BlendWeight(b));
}

void IGraphicsCairo::FillRect(const IColor& c, const IRECT& rect, const IBlend* b)
{
  if (!mCtx) return;
  const IRECT r = SnapFill(rect);
  cairo_new_path(mCtx);
  cairo_rectangle(mCtx, r.L, r.T, r.W(), r.H());
  SetColor(c, b);
  cairo_fill(mCtx);
}

void IGraphicsCairo::DrawRect(const IColor& c, const IRECT& rect, const IBlend* b, float thickness)
{
  if (!mCtx) return;
  IRECT r;
  const double width = SnapStroke(rect, thickness, r);
  cairo_new_path(mCtx);
  cairo_rectangle(mCtx, r.L, r.T, r.W(), r.H());
  SetColor(c, b);
  cairo_set_line_width(mCtx, width);
  cairo_stroke(mCtx);
}

void IGraphicsCairo::FillRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b)
{
  if (!mCtx) return;
  PathClear();
  PathRoundRect(r, radius, radius, radius, radius); // snapped as a fill
  SetColor(c, b);
  cairo_fill(mCtx);
}

void IGraphicsCairo::DrawRoundRect(const IColor& c, const IRECT& rect, float radius, const IBlend* b, float thickness)
{
  if (!mCtx) return;
  IRECT r;
  const double width = SnapStroke(rect, thickness, r);
  PathClear();
  RoundRectPath(r, radius, radius, radius, radius);
  SetColor(c, b);
  cairo_set_line_width(mCtx, width);
  cairo_stroke(mCtx);
}

void IGraphicsCairo::DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* b,
                              float thickness)
{
  if (!mCtx) return;
  double width = thickness;
  if (x1 == x2 || y1 == y2) // straight lines across the grid sit on whole pixels
  {
    IRECT r;
    width = SnapStroke(IRECT(x1, y1, x2, y2), thickness, r);
    x1 = r.L, y1 = r.T, x2 = r.R, y2 = r.B;
  }
  cairo_new_path(mCtx);
  cairo_move_to(mCtx, x1, y1);
  cairo_line_to(mCtx, x2, y2);
  SetColor(c, b);
  cairo_set_line_width(mCtx, width);
  cairo_stroke(mCtx);
}

void IGraphicsCairo::PathClear()
{
  if (mCtx) cairo_new_path(mCtx);
}

void IGraphicsCairo::PathRect(const IRECT& rect)
{
  const IRECT r = SnapFill(rect);
  if (mCtx) cairo_rectangle(mCtx, r.L, r.T, r.W(), r.H());
}

void IGraphicsCairo::PathRoundRect(const IRECT& r, float tl, float tr, float br, float bl)
{
  RoundRectPath(SnapFill(r), tl, tr, br, bl);
}

void IGraphicsCairo::RoundRectPath(const IRECT& r, float tl, float tr, float br, float bl)
{
  if (!mCtx) return;
  const double maxR = std::min(r.W(), r.H()) / 2.0;
  auto lim = [&](float v) { return std::clamp<double>(v, 0.0, std::max(0.0, maxR)); };
  const double a = lim(tl), bb = lim(tr), c = lim(br), d = lim(bl);
  const double pi = 3.14159265358979323846;
  cairo_new_sub_path(mCtx);
  cairo_arc(mCtx, r.R - bb, r.T + bb, bb, -pi / 2, 0);
  cairo_arc(mCtx, r.R - c, r.B - c, c, 0, pi / 2);
  cairo_arc(mCtx, r.L + d, r.B - d, d, pi / 2, pi);
  cairo_arc(mCtx, r.L + a, r.T + a, a, pi, 3 * pi / 2);
  cairo_close_path(mCtx);
}

void IGraphicsCairo::PathMoveTo(float x, float y)
{
  if (mCtx) cairo_move_to(mCtx, x, y);
}

void IGraphicsCairo::PathLineTo(float x, float y)
{
  if (mCtx) cairo_line_to(mCtx, x, y);
}

void IGraphicsCairo::PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2)
{
  if (mCtx) cairo_curve_to(mCtx, c1x, c1y, c2x, c2y, x2, y2);
}

void IGraphicsCairo::PathClose()
{
  if (mCtx) cairo_close_path(mCtx);
}

void IGraphicsCairo::PathFill(const IPattern& p, const IFillOptions& o, const IBlend* b)
{
  if (!mCtx) return;
  cairo_set_fill_rule(mCtx, o.mFillRule == EFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  SetColor(p.mColor, b);
  const AntiAliasFor use(mCtx, o.mAntiAlias);
  if (o.mPreserve) cairo_fill_preserve(mCtx);
  else cairo_fill(mCtx);
}

void IGraphicsCairo::PathStroke(const IPattern& p, float thickness, const IStrokeOptions& o, const IBlend* b)
{
  if (!mCtx) return;
  if (o.mAntiAlias == EAntiAlias::Fast && RasterStroke(p.mColor, b, thickness))
  {
    if (!o.mPreserve) cairo_new_path(mCtx);
    return;
  }
  SetColor(p.mColor, b);
  cairo_set_line_width(mCtx, thickness);
  const AntiAliasFor use(mCtx, o.mAntiAlias);
  if (o.mPreserve) cairo_stroke_preserve(mCtx);
  else cairo_stroke(mCtx);
}

namespace
{
// Short lines are quicker through cairo: the raster's set-up and its mask cost more than their edges.
constexpr size_t kRasterMinPoints = 24;
// Beyond this many device pixels cairo's own fixed-point limits apply.
constexpr double kFarPixels = 1e6;
} // namespace

bool IGraphicsCairo::PlainTransform(cairo_matrix_t& m) const
{
  cairo_get_matrix(mCtx, &m);
  return m.xy == 0 && m.yx == 0 && m.xx == m.yy && m.xx > 0;
}

void IGraphicsCairo::ClipPixels(int& l, int& t, int& r, int& b) const
{
  double x1, y1, x2, y2;
  cairo_clip_extents(mCtx, &x1, &y1, &x2, &y2);
  cairo_user_to_device(mCtx, &x1, &y1);
  cairo_user_to_device(mCtx, &x2, &y2);
  auto bound = [](double v) { return int(std::clamp(v, -kFarPixels, kFarPixels)); };
  l = bound(std::floor(std::min(x1, x2)));
  t = bound(std::floor(std::min(y1, y2)));
  r = bound(std::ceil(std::max(x1, x2)));
  b = bound(std::ceil(std::max(y1, y2)));
}

bool IGraphicsCairo::RasterStroke(const IColor& c, const IBlend* b, double width)
{
  cairo_matrix_t m;
  if (!mUseColumnRaster || !(width > 0) || !PlainTransform(m) ||
      cairo_get_line_join(mCtx) != CAIRO_LINE_JOIN_MITER || cairo_get_line_cap(mCtx) != CAIRO_LINE_CAP_BUTT)
    return false;
  const std::unique_ptr<cairo_path_t, void (*)(cairo_path_t*)> path(cairo_copy_path_flat(mCtx), cairo_path_destroy);
  if (!path || path->status != CAIRO_STATUS_SUCCESS)
    return false;
  // One open line: a move, then lines.
  mPathPoints.clear();
  for (int i = 0; i < path->num_data; i += path->data[i].header.length)
  {
    const cairo_path_data_t* d = &path->data[i];
    if (d->header.type != (i == 0 ? CAIRO_PATH_MOVE_TO : CAIRO_PATH_LINE_TO))
      return false;
    double x = d[1].point.x, y = d[1].point.y;
    cairo_user_to_device(mCtx, &x, &y);
    if (!(std::abs(x) < kFarPixels && std::abs(y) < kFarPixels))
      return false;
    mPathPoints.push_back({x, y});
  }
  if (mPathPoints.size() < kRasterMinPoints)
    return false;
  int l, t, r, bottom;
  ClipPixels(l, t, r, bottom);
  mRaster.Reset(l, t, r, bottom);
  mRaster.AddStroke(mPathPoints, width * m.xx, cairo_get_miter_limit(mCtx));
  if (!mRaster.Render())
    return true; // covers no pixel
  cairo_surface_t* mask = cairo_image_surface_create_for_data(mRaster.Data(), CAIRO_FORMAT_A8, mRaster.Width(),
                                                              mRaster.Height(), mRaster.Stride());
  const bool made = cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS;
  if (made)
  {
    cairo_save(mCtx);
    cairo_identity_matrix(mCtx);
    SetColor(c, b);
    cairo_mask_surface(mCtx, mask, mRaster.Left(), mRaster.Top());
    cairo_restore(mCtx);
    cairo_surface_finish(mask); // the pixels are ours and change with the next line
  }
  cairo_surface_destroy(mask);
  return made;
}

void IGraphicsCairo::FillVQuads(std::span<const IVQuad> quads)
{
  if (!mCtx)
    return;
  cairo_matrix_t m;
  if (!mUseColumnRaster || !PlainTransform(m))
  {
    IGraphicsBackend::FillVQuads(quads);
    return;
  }
  int l, t, r, b;
  ClipPixels(l, t, r, b);
  mQuadRaster.Reset(l, t, r, b);
  // What each way costs, roughly, in instructions: cairo fills each run of one colour as a path (a call,
  // and a span pass per pixel row where an edge slopes); the picture costs its box's pixels.
  double cairoCost = 0, minX = r, maxX = l, minY = b, maxY = t;
  for (size_t k = 0; k < quads.size(); ++k)
  {
    const IVQuad& q = quads[k];
    const double x1 = m.xx * q.x1 + m.x0, x2 = m.xx * q.x2 + m.x0;
    const double y[4] = {m.yy * q.top1 + m.y0, m.yy * q.top2 + m.y0, m.yy * q.bottom1 + m.y0, m.yy * q.bottom2 + m.y0};
    if (!std::isfinite(x1) || !std::isfinite(x2) || std::any_of(y, y + 4, [](double v) { return !std::isfinite(v); }))
      continue; // left out, as a path would leave it
    if (std::abs(x1) >= kFarPixels || std::abs(x2) >= kFarPixels ||
        std::any_of(y, y + 4, [](double v) { return std::abs(v) >= kFarPixels; }))
    {
      IGraphicsBackend::FillVQuads(quads); // cairo's own limits apply
      return;
    }
    if (k == 0 || q.color != quads[k - 1].color || q.x1 != quads[k - 1].x2)
      cairoCost += 15000;
    if (y[0] != y[1] || y[2] != y[3])
      cairoCost += 1500 * std::min(*std::max_element(y, y + 4) - *std::min_element(y, y + 4), double(b - t));
    minX = std::min(minX, x1);
    maxX = std::max(maxX, x2);
    minY = std::min({minY, y[0], y[1], y[2], y[3]});
    maxY = std::max({maxY, y[0], y[1], y[2], y[3]});
    // Premultiplied as cairo premultiplies a source colour (through 16 bits).
    auto premultiplied = [&](int v) { return uint32_t(v / 255. * (q.color.A / 255.) * 65535 + 0.5) >> 8; };
    const uint32_t argb = uint32_t(q.color.A) << 24 | premultiplied(q.color.R) << 16 |
                          premultiplied(q.color.G) << 8 | premultiplied(q.color.B);
    mQuadRaster.Add({x1, x2, y[0], y[1], y[2], y[3], argb});
  }
  const double boxPixels = std::max(0.0, std::min(maxX, double(r)) - std::max(minX, double(l))) *
                           std::max(0.0, std::min(maxY, double(b)) - std::max(minY, double(t)));
  if (cairoCost < 8 * boxPixels)
  {
    IGraphicsBackend::FillVQuads(quads);
    return;
  }
  cairo_new_path(mCtx);
  if (!mQuadRaster.Render())
    return;
  cairo_surface_t* picture = cairo_image_surface_create_for_data(
    mQuadRaster.Data(), CAIRO_FORMAT_ARGB32, mQuadRaster.Width(), mQuadRaster.Height(), mQuadRaster.Stride());
  if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS)
  {
    cairo_save(mCtx);
    cairo_identity_matrix(mCtx);
    cairo_set_source_surface(mCtx, picture, mQuadRaster.Left(), mQuadRaster.Top());
    cairo_paint(mCtx);
    cairo_restore(mCtx);
    cairo_surface_finish(picture); // the pixels are ours and change with the next picture
  }
  cairo_surface_destroy(picture);
  mQuadRaster.Clear();
}

void IGraphicsCairo::FillRects(std::span<const IColoredRect> rects)
{
  if (mCtx && !FillPixelRects(rects))
    IGraphicsBackend::FillRects(rects);
}

bool IGraphicsCairo::FillPixelRects(std::span<const IColoredRect> rects)
{
  cairo_matrix_t m;
  if (!mUseColumnRaster || !PlainTransform(m))
    return false;
  cairo_surface_t* target = cairo_get_group_target(mCtx);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  double sx = 0, sy = 0, ox = 0, oy = 0;
  cairo_surface_get_device_scale(target, &sx, &sy);
  cairo_surface_get_device_offset(target, &ox, &oy);
  uint32_t* bits = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target));
  if (!bits || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || sx != 1 || sy != 1 ||
      ox != std::round(ox) || oy != std::round(oy) || std::abs(ox) >= kFarPixels || std::abs(oy) >= kFarPixels)
    return false;
  // Device pixels of an edge; false unless it lies on one (within float rounding) and within reach.
  auto pixel = [](double v, long& out) {
    const double r = std::round(v);
    if (!(std::abs(v - r) < 1e-3 && std::abs(r) < kFarPixels))
      return false;
    out = long(r);
    return true;
  };
  // The clip must be one rectangle on whole pixels, or none (then cairo cannot list it, but every
  // point is inside it). Pixels are kept within the surface as well.
  const long ix = long(ox), iy = long(oy);
  long cl = -ix, ct = -iy, cr = cairo_image_surface_get_width(target) - ix,
       cb = cairo_image_surface_get_height(target) - iy;
  const std::unique_ptr<cairo_rectangle_list_t, void (*)(cairo_rectangle_list_t*)> clip(
    cairo_copy_clip_rectangle_list(mCtx), cairo_rectangle_list_destroy);
  if (!clip)
    return false;
  if (clip->status == CAIRO_STATUS_CLIP_NOT_REPRESENTABLE)
  {
    double far[2][2] = {{-1e7, -1e7}, {1e7, 1e7}};
    for (auto& point : far)
    {
      cairo_device_to_user(mCtx, &point[0], &point[1]);
      if (!cairo_in_clip(mCtx, point[0], point[1]))
        return false;
    }
  }
  else if (clip->status != CAIRO_STATUS_SUCCESS || clip->num_rectangles > 1)
    return false;
  else if (clip->num_rectangles == 0)
    cr = cl; // all clipped
  else
  {
    const cairo_rectangle_t& c = clip->rectangles[0];
    long l, t, r, b;
    if (!pixel(m.xx * c.x + m.x0, l) || !pixel(m.yy * c.y + m.y0, t) || !pixel(m.xx * (c.x + c.width) + m.x0, r) ||
        !pixel(m.yy * (c.y + c.height) + m.y0, b))
      return false;
    cl = std::max(cl, l);
    ct = std::max(ct, t);
    cr = std::min(cr, r);
    cb = std::min(cb, b);
  }
  mPixelBoxes.clear();
  for (const IColoredRect& fill : rects)
  {
    const IRECT r = SnapFill(fill.rect);
    long l, t, rr, b;
    if (!pixel(m.xx * r.L + m.x0, l) || !pixel(m.yy * r.T + m.y0, t) || !pixel(m.xx * r.R + m.x0, rr) ||
        !pixel(m.yy * r.B + m.y0, b))
      return false;
    mPixelBoxes.push_back({int32_t(std::max(l, cl) + ix), int32_t(std::max(t, ct) + iy),
                           int32_t(std::min(rr, cr) + ix), int32_t(std::min(b, cb) + iy)});
  }
  cairo_surface_flush(target);
  pixman_image_t* image =
    pixman_image_create_bits(format == CAIRO_FORMAT_ARGB32 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8,
                             cairo_image_surface_get_width(target), cairo_image_surface_get_height(target), bits,
                             cairo_image_surface_get_stride(target));
  if (!image)
    return false;
  const int strideWords = cairo_image_surface_get_stride(target) / 4;
  for (size_t a = 0; a < rects.size();)
  {
    size_t b = a + 1;
    while (b < rects.size() && rects[b].color == rects[a].color)
      ++b;
    const IColor& c = rects[a].color;
    // Premultiplied in 16 bits, as cairo hands a source colour to pixman.
    auto component = [&](int v) { return uint16_t(v / 255. * (c.A / 255.) * 65535 + 0.5); };
    const pixman_color_t color{component(c.R), component(c.G), component(c.B), uint16_t(c.A / 255. * 65535 + 0.5)};
    if (c.A == 255)
    {
      // Opaque: the pixels are set. Marks are a few pixels each, where a library call per box costs
      // more than the pixels.
      const uint32_t pixel = 0xff000000u | uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 |
                             uint32_t(color.blue >> 8);
      for (size_t k = a; k < b; ++k)
      {
        const pixman_box32_t& box = mPixelBoxes[k];
        for (int y = box.y1; box.x1 < box.x2 && y < box.y2; ++y)
          std::fill(bits + size_t(y) * size_t(strideWords) + box.x1, bits + size_t(y) * size_t(strideWords) + box.x2, pixel);
      }
    }
    else if (c.A > 0)
    {
      mRunBoxes.clear();
      for (size_t k = a; k < b; ++k)
        if (mPixelBoxes[k].x1 < mPixelBoxes[k].x2 && mPixelBoxes[k].y1 < mPixelBoxes[k].y2)
          mRunBoxes.push_back(mPixelBoxes[k]);
      if (!mRunBoxes.empty())
        pixman_image_fill_boxes(PIXMAN_OP_OVER, image, &color, int(mRunBoxes.size()), mRunBoxes.data());
    }
    a = b;
  }
  pixman_image_unref(image);
  cairo_surface_mark_dirty(target);
  return true;
}

bool IGraphicsCairo::LoadFont(const std::string& fontID, std::span<const std::uint8_t> data)
{
  if (!mFreeType || data.empty())
    return false;
  auto source = std::make_unique<FaceSource>();
  source->library = mFreeType;
  source->data.assign(data.begin(), data.end());
  if (FT_New_Memory_Face(static_cast<FT_Library>(mFreeType.get()), source->data.data(), FT_Long(source->data.size()),
                         0, &source->face) != 0)
  {
    source->face = nullptr;
    return false;
  }
  auto font = std::make_unique<Font>();
  font->emPerSize = EmPerSize(source->face);
  font->cairoFace = cairo_ft_font_face_create_for_ft_face(source->face, 0);
  if (cairo_font_face_status(font->cairoFace) != CAIRO_STATUS_SUCCESS)
    return false;
  if (cairo_font_face_set_user_data(font->cairoFace, &kFaceSourceKey, source.get(), ReleaseFaceSource) !=
      CAIRO_STATUS_SUCCESS)
    return false;
  source.release(); // cairo owns it now and hands it back to ReleaseFaceSource
  mFonts[fontID] = std::move(font);
  return true;
}

IGraphicsCairo::Font* IGraphicsCairo::FindFont(const std::string& fontID)
{
  auto it = mFonts.find(fontID);
  if (it != mFonts.end())
    return it->second.get();
  // An unknown family falls back to any loaded one, so text still shows.
  return mFonts.empty() ? nullptr : mFonts.begin()->second.get();
}

bool IGraphicsCairo::SelectFont(const IText& t)
{
  Font* f = FindFont(t.mFont);
  if (!f) return false;
  for (cairo_t* cr : {mCtx, mMeasureCtx})
  {
    if (!cr) continue;
    cairo_set_font_face(cr, f->cairoFace);
    cairo_set_font_size(cr, t.mSize * f->emPerSize);
  }
  return true;
}

float IGraphicsCairo::MeasureText(const IText& t, const std::string& str)
{
  if (!SelectFont(t)) return 0.f;
  cairo_text_extents_t ext;
  const std::string s = utf8::Sanitize(str);
  cairo_text_extents(mMeasureCtx, s.c_str(), &ext);
  return float(ext.x_advance);
}

void IGraphicsCairo::DrawText(const IText& t, const std::string& str, const IRECT& r, const IBlend* b)
{
  if (!mCtx || str.empty() || !SelectFont(t)) return;
  const std::string s = utf8::Sanitize(str);
  cairo_text_extents_t te;
  cairo_font_extents_t fe;
  cairo_text_extents(mCtx, s.c_str(), &te);
  cairo_font_extents(mCtx, &fe);
  double x = r.L, y = r.T;
  switch (t.mAlign)
  {
    case EAlign::Near: x = r.L; break;
    case EAlign::Center: x = r.MW() - te.x_advance / 2; break;
    case EAlign::Far: x = r.R - te.x_advance; break;
  }
  switch (t.mVAlign)
  {
    case EVAlign::Top: y = r.T + fe.ascent; break;
    case EVAlign::Middle: y = r.MH() + (fe.ascent - fe.descent) / 2; break;
    case EVAlign::Bottom: y = r.B - fe.descent; break;
  }
  cairo_save(mCtx);
  cairo_new_path(mCtx);
  if (!mTextClip.Empty())
  {
    DevicePixelRect(mTextClip);
    cairo_clip(mCtx);
  }
  SetColor(t.mFGColor, b);
  cairo_move_to(mCtx, x, y);
  cairo_show_text(mCtx, s.c_str());
  cairo_restore(mCtx);
}

void IGraphicsCairo::DrawBitmap(const IBitmap& bm, const IRECT& r, int frame, const IBlend* b)
{
  if (!mCtx || !bm.IsValid()) return;
  frame = std::clamp(frame, 1, bm.N());
  const double srcX = bm.GetFramesAreHorizontal() ? (frame - 1) * bm.FW() : 0.0;
  const double srcY = bm.GetFramesAreHorizontal() ? 0.0 : (frame - 1) * bm.FH();
  const double s = bm.GetDrawScale();
  // On whole device pixels, like the rectangles around it: no soft edge at fractional scales.
  const IRECT at = SnapFill(IRECT(r.L, r.T, r.L + std::min<float>(r.W(), float(bm.FW())),
                                  r.T + std::min<float>(r.H(), float(bm.FH()))));
  cairo_save(mCtx);
  cairo_new_path(mCtx);
  cairo_rectangle(mCtx, at.L, at.T, at.W(), at.H());
  cairo_clip(mCtx);
  cairo_translate(mCtx, at.L - srcX, at.T - srcY);
  cairo_scale(mCtx, 1.0 / s, 1.0 / s);
  cairo_set_source_surface(mCtx, bm.GetAPIBitmap()->GetSurface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(mCtx), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(mCtx, BlendWeight(b));
  cairo_restore(mCtx);
}

void IGraphicsCairo::DevicePixelRect(const IRECT& r)
{
  const double s = mScale;
  const double l = std::floor(r.L * s), t = std::floor(r.T * s);
  cairo_rectangle(mCtx, l / s, t / s, (std::ceil(r.R * s) - l) / s, (std::ceil(r.B * s) - t) / s);
}

bool IGraphicsCairo::BeginLayer(const IRECT& r)
{
  if (!mCtx || mInLayer || r.Empty()) return false;
  cairo_save(mCtx);
  // The whole layer is drawn even when the frame repaints only part of the window: it is kept for
  // frames that show the rest.
  cairo_reset_clip(mCtx);
  cairo_new_path(mCtx);
  DevicePixelRect(r);
  cairo_clip(mCtx);
  cairo_push_group(mCtx);
  mInLayer = true;
  mLayerBounds = r;
  return true;
}

ILayerPtr IGraphicsCairo::EndLayer()
{
  if (!mCtx || !mInLayer) return nullptr;
  mInLayer = false;
  cairo_pattern_t* pattern = cairo_pop_group(mCtx);
  cairo_restore(mCtx);
  if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS)
  {
    cairo_pattern_destroy(pattern);
    return nullptr;
  }
  return std::make_unique<CairoLayer>(mLayerBounds, mScale, pattern);
}

void IGraphicsCairo::DrawLayer(const ILayer& layer)
{
  const auto* cl = dynamic_cast<const CairoLayer*>(&layer);
  if (!mCtx || !cl) return;
  cairo_save(mCtx);
  cairo_new_path(mCtx);
  DevicePixelRect(layer.Bounds());
  cairo_set_source(mCtx, cl->Pattern());
  cairo_fill(mCtx);
  cairo_restore(mCtx);
}

bool IGraphicsCairo::WritePNG(const std::string& path) const
{
  return mSurface && cairo_surface_write_to_png(mSurface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

int IGraphicsCairo::PixelWidth() const { return mSurface ? cairo_image_surface_get_width(mSurface) : 0; }
int IGraphicsCairo::PixelHeight() const { return mSurface ? cairo_image_surface_get_height(mSurface) : 0; }

IColor IGraphicsCairo::GetPixel(int x, int y) const
{
  if (!mSurface || cairo_surface_get_type(mSurface) != CAIRO_SURFACE_TYPE_IMAGE || x < 0 || y < 0 ||
      x >= PixelWidth() || y >= PixelHeight())
    return COLOR_TRANSPARENT;
  cairo_surface_flush(mSurface);
  const unsigned char* row = cairo_image_surface_get_data(mSurface) + y * cairo_image_surface_get_stride(mSurface);
  std::uint32_t px;
  std::memcpy(&px, row + 4 * x, 4);
  const int a = px >> 24;
  auto un = [a](int v) { return a ? std::min(255, (v * 255 + a / 2) / a) : 0; }; // un-premultiply
  return IColor(a, un((px >> 16) & 255), un((px >> 8) & 255), un(px & 255));
}
