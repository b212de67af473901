/*
 * Wraps a cairo image surface in a bitmap that owns it, and decodes PNG bytes held in memory into
 * such a surface through cairo's stream reader, whose callback copies from a span with a moving
 * position.
 */
#include "kit/graphics/IBitmap.h"

#include <algorithm>

#include <cairo.h>

// A scale below 1 becomes 1, so IBitmap's W() and H(), which divide by it, never divide by zero.
APIBitmap::APIBitmap(cairo_surface_t* surface, int scale) : mSurface(surface), mScale(scale < 1 ? 1 : scale)
{
  mWidth = cairo_image_surface_get_width(surface);
  mHeight = cairo_image_surface_get_height(surface);
}

// Copying is deleted, so each surface is destroyed by one bitmap only.
APIBitmap::~APIBitmap() { cairo_surface_destroy(mSurface); }

namespace
{
struct PngReader
{
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length)
{
  auto* r = static_cast<PngReader*>(closure);
  // Written as a subtraction, so pos + length cannot overflow; a short read fails the whole
  // decode.
  if (r->data.size() - r->pos < length)
    return CAIRO_STATUS_READ_ERROR;
  std::copy_n(r->data.begin() + r->pos, length, out);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}
} // namespace

std::shared_ptr<APIBitmap> APIBitmap::FromPNG(std::span<const std::uint8_t> png, int scale)
{
  if (png.empty())
    return nullptr;
  PngReader reader{png};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  // Cairo reports failure through the surface's status, so the failed surface is destroyed before
  // null is returned.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return std::make_shared<APIBitmap>(s, scale);
}
