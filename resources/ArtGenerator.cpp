// Build tool: draws the editor's bitmap art with Cairo at double resolution and writes one PNG per entry
// of the art table as NAME@2x.png. Letters use the font file given, never a system font lookup, so the
// art is the same on every machine. Usage: art_generator OUTDIR FONT.TTF
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "resources/ArtTable.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Shared by Label; it is null until main sets it, so nothing may be drawn before then.
cairo_font_face_t* gLabelFace = nullptr; // set once in main before drawing

void Rgb(cairo_t* cr, int rgb, double a = 1.0)
{
  // Unpacks 0xRRGGBB: 0x3a6ea5 gives 58, 110 and 165, each divided by 255.
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255., ((rgb >> 8) & 255) / 255., (rgb & 255) / 255., a);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
  cairo_new_sub_path(cr);
  // Four quarter arcs, clockwise from the top right corner; r must not exceed half of w or h.
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void Label(cairo_t* cr, const char* text, double cx, double cy, double size)
{
  cairo_set_font_face(cr, gLabelFace);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  // Centres the ink box, not the advance: subtracting the bearings puts the middle of the drawn
  // glyphs at (cx, cy).
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_show_text(cr, text);
}

// One button frame in base units (the context is already scaled by 2). on = highlighted frame.
void Button(cairo_t* cr, const ArtSpec& a, bool on)
{
  // s is the shorter side, so every glyph scales with it and stays inside non-square buttons.
  const double w = a.w, h = a.h, cx = w / 2, cy = h / 2, s = std::min(w, h);
  // The 1-unit inset keeps the 1-unit border stroke inside the frame.
  RoundRect(cr, 1, 1, w - 2, h - 2, 4);
  Rgb(cr, on ? 0x3a6ea5 : 0x2b2f36);
  // fill_preserve keeps the outline path for the border stroke that follows.
  cairo_fill_preserve(cr);
  Rgb(cr, on ? 0x9cc7f0 : 0x555b66);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Rgb(cr, on ? 0xffffff : 0xc8ccd2);
  cairo_set_line_width(cr, 2);
  switch (a.glyph)
  {
    case EGlyph::Play:
      cairo_move_to(cr, cx - s * 0.18, cy - s * 0.25);
      cairo_line_to(cr, cx + s * 0.25, cy);
      cairo_line_to(cr, cx - s * 0.18, cy + s * 0.25);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case EGlyph::Reset:
      // The arc runs from -0.35π to 1.4π, leaving the gap at the upper right where the arrowhead
      // sits.
      cairo_arc(cr, cx, cy, s * 0.25, -kPi * 0.35, kPi * 1.4);
      cairo_stroke(cr);
      cairo_move_to(cr, cx + s * 0.2, cy - s * 0.32);
      cairo_line_to(cr, cx + s * 0.22, cy - s * 0.12);
      cairo_line_to(cr, cx + s * 0.02, cy - s * 0.16);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case EGlyph::Sync:
      cairo_arc(cr, cx, cy, s * 0.25, 0.2, kPi - 0.2);
      cairo_stroke(cr);
      cairo_arc(cr, cx, cy, s * 0.25, kPi + 0.2, 2 * kPi - 0.2);
      cairo_stroke(cr);
      Label(cr, "S", cx, cy, s * 0.35);
      break;
    case EGlyph::Write:
      Label(cr, "W", cx, cy, s * 0.45);
      break;
    case EGlyph::MeterGraph:
      for (int i = 0; i < 3; ++i)
      {
        // Three bars share a bottom edge at cy + 0.25s and grow in height: 0.2s, 0.35s and 0.5s.
        const double bh = s * (0.2 + 0.15 * i);
        cairo_rectangle(cr, cx - s * 0.27 + i * s * 0.2, cy + s * 0.25 - bh, s * 0.14, bh);
      }
      cairo_fill(cr);
      break;
    case EGlyph::Settings:
      cairo_arc(cr, cx, cy, s * 0.2, 0, 2 * kPi);
      cairo_stroke(cr);
      for (int i = 0; i < 8; ++i)
      {
        // Eight spokes, one every 45 degrees, from the ring at 0.2s out to 0.32s.
        const double ang = i * kPi / 4;
        cairo_move_to(cr, cx + std::cos(ang) * s * 0.2, cy + std::sin(ang) * s * 0.2);
        cairo_line_to(cr, cx + std::cos(ang) * s * 0.32, cy + std::sin(ang) * s * 0.32);
      }
      cairo_stroke(cr);
      break;
    case EGlyph::SaveCsv:
    case EGlyph::SaveLog:
      cairo_rectangle(cr, cx - s * 0.28, cy - s * 0.3, s * 0.56, s * 0.6);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      Label(cr, a.glyph == EGlyph::SaveCsv ? "CSV" : "LOG", cx, cy + s * 0.05, s * 0.22);
      break;
    case EGlyph::SetIL: Label(cr, "IL", cx, cy, s * 0.4); break;
    case EGlyph::SetSL: Label(cr, "SL", cx, cy, s * 0.4); break;
    case EGlyph::SetML: Label(cr, "ML", cx, cy, s * 0.4); break;
    case EGlyph::Limiter: Label(cr, "LIM", cx, cy, s * 0.3); break;
    case EGlyph::Previous:
    case EGlyph::Next:
    {
      // d mirrors the triangle horizontally: Next points right, Previous points left.
      const double d = a.glyph == EGlyph::Next ? 1 : -1;
      cairo_move_to(cr, cx - d * s * 0.2, cy - s * 0.3);
      cairo_line_to(cr, cx + d * s * 0.25, cy);
      cairo_line_to(cr, cx - d * s * 0.2, cy + s * 0.3);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    }
    case EGlyph::Menu:
      for (int i = -1; i <= 1; ++i)
      {
        cairo_move_to(cr, cx - s * 0.25, cy + i * s * 0.2);
        cairo_line_to(cr, cx + s * 0.25, cy + i * s * 0.2);
      }
      cairo_stroke(cr);
      break;
    case EGlyph::Update:
      cairo_move_to(cr, cx, cy - s * 0.35);
      cairo_line_to(cr, cx + s * 0.35, cy);
      cairo_line_to(cr, cx - s * 0.35, cy);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_rectangle(cr, cx - s * 0.12, cy, s * 0.24, s * 0.3);
      cairo_fill(cr);
      break;
    case EGlyph::FullCompact:
      cairo_rectangle(cr, cx - s * 0.28, cy - s * 0.22, s * 0.56, s * 0.44);
      cairo_stroke(cr);
      // The highlighted frame fills the whole outline; the normal frame fills only its left 0.2s.
      cairo_rectangle(cr, cx - s * 0.28, cy - s * 0.22, s * (on ? 0.56 : 0.2), s * 0.44);
      cairo_fill(cr);
      break;
    case EGlyph::Resize:
      for (int i = 1; i <= 3; ++i)
      {
        // Three diagonal strokes in the bottom right corner, spaced 0.22s apart from the point
        // (w-2, h-2).
        cairo_move_to(cr, w - 2, h - 2 - i * s * 0.22);
        cairo_line_to(cr, w - 2 - i * s * 0.22, h - 2);
      }
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
      break;
    case EGlyph::Scroll:
      cairo_move_to(cr, cx - s * 0.3, cy + s * 0.15);
      cairo_line_to(cr, cx - s * 0.1, cy - s * 0.1);
      cairo_line_to(cr, cx + s * 0.1, cy + s * 0.05);
      cairo_line_to(cr, cx + s * 0.3, cy - s * 0.2);
      cairo_stroke(cr);
      break;
    default: break;
  }
}

void Led(cairo_t* cr, const ArtSpec& a, int frame)
{
  // The frame index picks the colour, so an Led entry may have at most four frames.
  static constexpr int kLedColors[4] = {0x3b3f45, 0xe03030, 0x30c040, 0x3070e0}; // off, upper, within, lower
  // The half-unit margin keeps the outline stroke inside the frame.
  const double r = std::min(a.w, a.h) / 2.0 - 0.5;
  cairo_arc(cr, a.w / 2.0, a.h / 2.0, r, 0, 2 * kPi);
  Rgb(cr, kLedColors[frame]);
  cairo_fill_preserve(cr);
  Rgb(cr, 0x000000, 0.5);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
}

void Overlay(cairo_t* cr, const ArtSpec& a)
{
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, a.h);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.20, 0.22, 0.25, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.12, 0.13, 0.15, 1);
  cairo_rectangle(cr, 0, 0, a.w, a.h);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  Rgb(cr, 0x4a4f57);
  cairo_set_line_width(cr, 1);
  // The header gets its line at the bottom edge and the footer at the top; the 0.5 offset keeps
  // the 1-unit line inside the image.
  const double y = a.glyph == EGlyph::HeaderOverlay ? a.h - 0.5 : 0.5;
  cairo_move_to(cr, 0, y);
  cairo_line_to(cr, a.w, y);
  cairo_stroke(cr);
  if (a.glyph != EGlyph::HeaderOverlay)
    return;
  // The two export buttons: the editor lays invisible file selectors over these places.
  struct Place { EGlyph glyph; double x, y; };
  // Every table entry with the matching glyph is drawn at a fixed place, always in its normal (not
  // highlighted) state.
  for (const Place& p : {Place{EGlyph::SaveCsv, 484, 10}, Place{EGlyph::SaveLog, 518, 10}})
    for (const ArtSpec& b : kArtTable)
      if (b.glyph == p.glyph)
      {
        // save and restore keep each button's translation from shifting the next one.
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        Button(cr, b, false);
        cairo_restore(cr);
      }
}

bool Render(const ArtSpec& a, const std::string& dir)
{
  constexpr int kScale = 2;
  // Frames are stacked vertically: a 30 by 20 entry with 2 frames gives a 60 by 80 pixel image.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.w * kScale, a.h * a.frames * kScale);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, kScale, kScale);
  for (int f = 0; f < a.frames; ++f)
  {
    cairo_save(cr);
    cairo_translate(cr, 0, f * a.h);
    if (a.glyph == EGlyph::Led) Led(cr, a, f);
    else if (a.glyph == EGlyph::HeaderOverlay || a.glyph == EGlyph::FooterOverlay) Overlay(cr, a);
    else Button(cr, a, f == 1);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  std::string name = a.file;
  name = dir + "/" + name.substr(0, name.rfind('.')) + "@2x.png";
  const bool ok = cairo_surface_write_to_png(s, name.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  // A failed write is reported and returned, but main still renders the remaining entries.
  if (!ok) std::fprintf(stderr, "cannot write %s\n", name.c_str());
  return ok;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: %s OUTDIR FONT.TTF\n", argv[0]);
    return 2;
  }
  FT_Library lib;
  FT_Face face;
  // A font that cannot be loaded ends the run with status 1 before anything is drawn.
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[2], 0, &face) != 0)
  {
    std::fprintf(stderr, "cannot load font %s\n", argv[2]);
    return 1;
  }
  // The Cairo face wraps the FreeType face, which is why it is destroyed before FT_Done_Face
  // below.
  gLabelFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  int rc = 0;
  for (const ArtSpec& a : kArtTable)
    if (!Render(a, argv[1]))
      rc = 1;
  cairo_font_face_destroy(gLabelFace);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return rc;
}
