#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "kit/graphics/IControlBases.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "graphics_support/GraphicsTestSupport.h"
#include "resources/EmbeddedResources.h"

namespace
{
struct CairoUI
{
  CairoUI(int w, int h, float scale = 1.f) : g(nullptr, w, h, 60, scale)
  {
    auto b = std::make_unique<IGraphicsCairo>();
    cairo = b.get();
    g.SetBackend(std::move(b));
    g.SetResources(EmbeddedResources());
  }
  IGraphics g;
  IGraphicsCairo* cairo;
};

class Painter : public IControl
{
public:
  explicit Painter(std::function<void(IGraphics&)> f) : IControl(IRECT()), mF(std::move(f)) {}
  void Draw(IGraphics& g) override { mF(g); }
  std::function<void(IGraphics&)> mF;
};
} // namespace

TEST(CairoBackend, FilledAreasAtScale)
{
  CairoUI ui(100, 50, 2.f);
  ui.g.AttachControl(std::make_unique<Painter>([](IGraphics& g) {
    g.FillRect(IColor(255, 255, 0, 0), IRECT(10, 10, 20, 20));
    g.FillRoundRect(IColor(255, 0, 0, 255), IRECT(50, 10, 90, 40), 4.f);
    g.FillRect(IColor(32, 255, 0, 0), IRECT(0, 40, 10, 50));
  }));
  ui.g.Draw();
  ui.g.Draw(); // a second frame repaints rather than piling up
  EXPECT_EQ(ui.cairo->PixelWidth(), 200);
  EXPECT_EQ(ui.cairo->GetPixel(30, 30), IColor(255, 255, 0, 0)); // base (15, 15)
  EXPECT_EQ(ui.cairo->GetPixel(140, 50), IColor(255, 0, 0, 255));
  EXPECT_EQ(ui.cairo->GetPixel(60, 60).A, 0);
  EXPECT_EQ(ui.cairo->GetPixel(5, 90).A, 32);
}

TEST(CairoBackend, EmbeddedFontsLoadAndDrawText)
{
  CairoUI ui(120, 40);
  for (const char* name : {"ROBOTO-REGULAR.TTF", "VERDANA.TTF", "VERDANAB.TTF", "REPETITION-SCROLLING.TTF"})
    EXPECT_TRUE(ui.g.LoadFont(name, name)) << name;
  EXPECT_FALSE(ui.g.LoadFont("x", "NOSUCHFONT.TTF"));
  const IText t(20, COLOR_BLACK, "ROBOTO-REGULAR.TTF", EAlign::Near, EVAlign::Middle);
  EXPECT_GT(ui.g.MeasureText(t, "-23.0"), 20.f);
  ui.g.AttachControl(std::make_unique<Painter>([t](IGraphics& g) {
    g.FillRect(COLOR_WHITE, IRECT(0, 0, 120, 40));
    g.DrawText(t, "HHHH", IRECT(0, 0, 120, 40));
    g.DrawText(t, "bad \xFF utf8", IRECT(0, 0, 120, 40)); // must not break the context
    g.FillRect(IColor(255, 0, 255, 0), IRECT(110, 30, 120, 40));
  }));
  ui.g.Draw();
  int dark = 0;
  for (int x = 0; x < 60; ++x)
    for (int y = 5; y < 35; ++y)
      dark += ui.cairo->GetPixel(x, y).R < 100;
  EXPECT_GT(dark, 50);
  EXPECT_EQ(ui.cairo->GetPixel(115, 35), IColor(255, 0, 255, 0));
}

TEST(CairoBackend, SeparatorsAndEdgesLandOnWholePixelsAtEveryScale)
{
  // One-pixel separators, frames and lines at fractional scales: every pixel of a column is either
  // untouched or fully covered, never half-transparent.
  for (const float scale : {0.5f, 1.f, 1.5f, 2.f, 1.25f})
  {
    CairoUI ui(100, 100, scale);
    ui.g.AttachControl(std::make_unique<Painter>([](IGraphics& g) {
      g.FillRect(COLOR_WHITE, IRECT(0, 48, 100, 49));
      g.DrawRect(COLOR_WHITE, IRECT(10.3f, 60.3f, 60.7f, 80.7f), nullptr, 1.f);
      g.DrawLine(COLOR_WHITE, 0, 90.25f, 100, 90.25f, nullptr, 1.f);
      g.PathClear();
      g.PathRect(IRECT(70, 10.5f, 90, 30.5f));
      g.PathFill(IPattern(COLOR_WHITE));
    }));
    ui.g.Draw();
    for (const float x : {5.f, 30.f, 80.f})
    {
      int covered = 0;
      for (int y = 0; y < ui.cairo->PixelHeight(); ++y)
      {
        const int a = ui.cairo->GetPixel(int(x * scale), y).A;
        EXPECT_TRUE(a == 0 || a == 255) << "scale " << scale << " column " << x << " row " << y << " alpha " << a;
        covered += a == 255;
      }
      EXPECT_GT(covered, 0) << "scale " << scale << " column " << x;
    }
  }
}

TEST(CairoBackend, TextSizeIsTheHeightFromAscenderToDescender)
{
  // A text centred in a rectangle as high as its size keeps its ink (accents above, descenders
  // below) inside that rectangle, and fills most of it: the size is not cairo's em size.
  for (const char* name : {"ROBOTO-REGULAR.TTF", "VERDANA.TTF", "VERDANAB.TTF"})
  {
    CairoUI ui(300, 80);
    ASSERT_TRUE(ui.g.LoadFont(name, name));
    const IText t(40, COLOR_BLACK, name, EAlign::Near, EVAlign::Middle);
    ui.g.AttachControl(std::make_unique<Painter>([t](IGraphics& g) {
      g.FillRect(COLOR_WHITE, IRECT(0, 0, 300, 80));
      g.DrawText(t, "\xC3\x89\xC3\x85gjpq", IRECT(0, 20, 300, 60)); // "ÉÅgjpq"
    }));
    ui.g.Draw();
    int top = 80, bottom = -1;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 300; ++x)
        if (ui.cairo->GetPixel(x, y).R < 128)
        {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    EXPECT_GE(top, 18) << name; // a pixel of anti-aliasing or an accent a hair above the ascender
    EXPECT_LE(bottom, 61) << name;
    EXPECT_GT(bottom - top, 30) << name;
  }
}

TEST(CairoBackend, TextLooksTheSameInEveryNewWindow)
{
  // Windows opened one after another in one process: cairo keeps faces cached past their
  // window, so a later window must neither reuse a freed face nor draw garbled glyphs.
  // The load order alternates, so a new face may take the memory of the other font's old one.
  const auto render = [](bool boldFirst) {
    CairoUI ui(160, 40);
    const std::vector<std::string> plainFirst{"VERDANA.TTF", "ROBOTO-REGULAR.TTF", "VERDANAB.TTF"};
    const std::vector<std::string> boldFirstOrder{"VERDANAB.TTF", "ROBOTO-REGULAR.TTF", "VERDANA.TTF"};
    for (const std::string& name : boldFirst ? boldFirstOrder : plainFirst)
      EXPECT_TRUE(ui.g.LoadFont(name, name));
    ui.g.AttachControl(std::make_unique<Painter>([](IGraphics& g) {
      g.FillRect(COLOR_WHITE, IRECT(0, 0, 160, 40));
      g.DrawText(IText(14, COLOR_BLACK, "VERDANA.TTF", EAlign::Near, EVAlign::Middle), "Gain -23.0", IRECT(0, 0, 160, 20));
      g.DrawText(IText(18, COLOR_BLACK, "VERDANAB.TTF", EAlign::Near, EVAlign::Middle), "LUFS 12", IRECT(0, 20, 160, 40));
    }));
    ui.g.Draw();
    std::vector<IColor> pixels;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x)
        pixels.push_back(ui.cairo->GetPixel(x, y));
    return pixels;
  };
  const auto first = render(false);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(render(i % 2 == 0) == first) << "window " << i + 2;
}

TEST(CairoBackend, EmbeddedArtIsDoubleResolutionWithFrames)
{
  CairoUI ui(40, 40);
  const IResourceTable res = EmbeddedResources();
  for (const char* name : {"play.png", "reset.png", "readoutLED.png", "ovl_top.png", "ovl_matchlimiter.png",
                           "button_resize.png", "pluginmenu.png", "scroll.png"})
    EXPECT_FALSE(res.Find(IResourceTable::At2xName(name)).empty()) << name;
  const IBitmap led = ui.g.LoadBitmap("readoutLED.png", 4);
  ASSERT_TRUE(led.IsValid());
  EXPECT_EQ(led.GetDrawScale(), 2);
  EXPECT_FLOAT_EQ(led.FW(), 10.f);
  EXPECT_FLOAT_EQ(led.FH(), 10.f);
  const IBitmap play = ui.g.LoadBitmap("play.png", 2);
  EXPECT_FLOAT_EQ(play.FW(), 30.f);
  EXPECT_FALSE(ui.g.LoadBitmap("nothing.png", 2).IsValid());

  // Frame 1 of the lamp is the dark "off" lamp, frame 2 the red upper-limit lamp.
  ui.g.AttachControl(std::make_unique<Painter>([led](IGraphics& g) {
    g.DrawBitmap(led, IRECT(0, 0, 10, 10), 1);
    g.DrawBitmap(led, IRECT(20, 0, 30, 10), 2);
  }));
  ui.g.Draw();
  const IColor off = ui.cairo->GetPixel(5, 5), red = ui.cairo->GetPixel(25, 5);
  EXPECT_LT(off.R, 100);
  EXPECT_GT(red.R, 180);
  EXPECT_LT(red.G, 100);
}

TEST(CairoBackend, WritesPng)
{
  CairoUI ui(10, 10);
  ui.g.AttachControl(std::make_unique<Painter>([](IGraphics& g) { g.FillRect(COLOR_BLACK, IRECT(0, 0, 10, 10)); }));
  ui.g.Draw();
  const auto path = std::filesystem::temp_directory_path() / "orvalen3_cairo_test.png";
  EXPECT_TRUE(ui.cairo->WritePNG(path.string()));
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
  EXPECT_FALSE(ui.cairo->WritePNG("/nonexistent-dir/x.png"));
}

TEST(CairoBackend, DrawsIntoASurfaceOwnedByAWindow)
{
  // A window (Xlib later) hands its own surface to the backend; the backend keeps drawing into it.
  cairo_surface_t* windowSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
  {
    IGraphics g(nullptr, 20, 10, 60, 2.f);
    auto b = std::make_unique<IGraphicsCairo>(windowSurface);
    IGraphicsCairo* cairo = b.get();
    g.SetBackend(std::move(b));
    g.AttachControl(std::make_unique<Painter>([](IGraphics& gr) { gr.FillRect(COLOR_WHITE, IRECT(10, 0, 20, 10)); }));
    g.Draw();
    EXPECT_EQ(cairo->GetPixel(30, 10), COLOR_WHITE);
    EXPECT_EQ(cairo->GetPixel(10, 10).A, 0);
  }
  EXPECT_EQ(cairo_surface_status(windowSurface), CAIRO_STATUS_SUCCESS); // still the window's
  cairo_surface_destroy(windowSurface);
}

// A window repaints only the dirty areas. At a fractional scale their edges fall inside device pixels;
// the repaint must still leave every pixel as a whole frame paints it (no half-cleared seams).
TEST(CairoBackend, RepaintedAreasMatchAWholeFrameAtEveryScale)
{
  class Panel : public IControl
  {
  public:
    Panel(const IRECT& r, const IColor& c) : IControl(r), mColor(c) {}
    void Draw(IGraphics& g) override { g.FillRoundRect(mColor, mRECT, 3.f); }
    IColor mColor;
  };
  for (const float scale : {990.f / 832.f, 937.f / 832.f, 1.5f, 2.f, 1.f})
  {
    CairoUI ui(120, 80, scale);
    ui.g.AttachControl(std::make_unique<Panel>(ui.g.GetBounds(), IColor(255, 30, 30, 34)));
    ui.g.AttachControl(std::make_unique<Panel>(IRECT(7, 9, 61, 47), IColor(255, 90, 92, 96)));
    ui.g.AttachControl(std::make_unique<Panel>(IRECT(60, 20, 113, 71), IColor(255, 200, 60, 40)));
    ui.g.Draw();
    const std::vector<IColor> whole = Pixels(*ui.cairo);
    // Areas as a window asks for them: a control's rectangle padded by a pixel, a tooltip's, a union.
    for (const IRECT& area : {IRECT(6, 8, 62, 48), IRECT(33.4f, 17.7f, 97.2f, 39.1f), IRECT(0.5f, 0.5f, 119.5f, 79.5f)})
    {
      ui.g.Draw(area);
      EXPECT_EQ(CountChanged(*ui.cairo, whole), 0)
        << "scale " << scale << ", area " << area.L << "," << area.T << "," << area.R << "," << area.B;
    }
  }
}

// A layer drawn once and composited into later frames gives the frame drawn directly, at every scale,
// also when it was made while only part of the window was repainted; it fits only its own rectangle
// and scale. A backend without layers draws straight through.
TEST(CairoBackend, LayersCompositeWhatTheyHold)
{
  const IRECT inner(10.3f, 12.6f, 101.7f, 66.2f);
  auto content = [&](IGraphics& g) {
    g.FillRect(IColor(96, 200, 120, 40), inner.GetPadded(-4));
    g.PathClear();
    const IRECT in = inner.GetPadded(-3); // the layer clips what reaches beyond its rectangle
    g.PathMoveTo(in.L, in.B);
    g.PathLineTo(in.MW(), in.T);
    g.PathLineTo(in.R, in.MH());
    g.PathStroke(IPattern(IColor(255, 80, 160, 220)), 2.5f);
    g.DrawText(IText(12, IColor(255, 240, 240, 240)), "layer", inner);
  };
  ILayerPtr layer;
  bool keep = false;
  int made = 0;
  auto paint = [&](IGraphics& g) {
    g.FillRect(IColor(255, 30, 30, 34), g.GetBounds());
    if (!keep)
      return content(g);
    if (!g.CheckLayer(layer, inner))
    {
      ++made;
      EXPECT_TRUE(g.StartLayer(inner));
      content(g);
      layer = g.EndLayer();
      ASSERT_TRUE(layer);
    }
    g.DrawLayer(layer);
  };
  for (const float scale : {1.f, 937.f / 832.f, 1.5f, 2.f})
  {
    CairoUI ui(120, 80, scale);
    ui.g.LoadFont("Roboto-Regular", "ROBOTO-REGULAR.TTF");
    ui.g.AttachControl(std::make_unique<Painter>(paint));
    keep = false;
    ui.g.Draw();
    const std::vector<IColor> direct = Pixels(*ui.cairo);
    keep = true;
    made = 0;
    layer.reset();
    ui.g.Draw(IRECT(40, 30, 50, 40)); // made while repainting a small area
    ui.g.Draw();
    ui.g.Draw();
    EXPECT_EQ(1, made) << "scale " << scale;
    EXPECT_LE(CountChanged(*ui.cairo, direct), 0) << "scale " << scale;
    EXPECT_FALSE(ui.g.CheckLayer(layer, inner.GetPadded(1)));
  }
  CairoUI ui(120, 80, 1.f);
  ui.g.AttachControl(std::make_unique<Painter>(paint));
  ui.g.Draw();
  ui.g.Resize(120, 80, 2.f);
  EXPECT_FALSE(ui.g.CheckLayer(layer, inner)); // made at scale 1

  RecordingUI recording;
  EXPECT_FALSE(recording.g.StartLayer(inner));
  recording.g.FillRect(COLOR_BLACK, inner);
  EXPECT_FALSE(recording.g.EndLayer());
  recording.g.DrawLayer(layer);
  ASSERT_EQ(1u, recording.recorder->Calls().size());
  EXPECT_EQ("FillRect", recording.recorder->Calls()[0].op);
}

namespace
{
// Device pixels of r (base units) as [l, r) x [t, b), widened outward.
struct PixelBox
{
  int l, t, r, b;
};
PixelBox Pixels(const IRECT& r, float scale)
{
  return {int(std::floor(r.L * scale)), int(std::floor(r.T * scale)), int(std::ceil(r.R * scale)),
          int(std::ceil(r.B * scale))};
}

bool Differs(const IColor& a, const IColor& b)
{
  return std::abs(a.A - b.A) + std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B) > 60;
}

// First and last device column in box with a pixel unlike bg; {-1, -1} when there is none.
std::pair<int, int> InkColumns(const IGraphicsCairo& c, const PixelBox& box, const IColor& bg)
{
  std::pair<int, int> span{-1, -1};
  for (int x = box.l; x < box.r; ++x)
    for (int y = box.t; y < box.b; ++y)
      if (Differs(c.GetPixel(x, y), bg))
      {
        if (span.first < 0)
          span.first = x;
        span.second = x;
        break;
      }
  return span;
}

class MenuOpener : public IControl
{
public:
  explicit MenuOpener(const IRECT& r) : IControl(r) {}
  void Draw(IGraphics&) override {}
};
} // namespace

// Small scales keep each glyph's own advance: every word gap shows and is wider than any gap within a
// word, and a text is as wide on screen as it was measured, so a menu's texts read and fit at every
// scale the editor offers.
TEST(CairoBackend, MenuTextKeepsItsSpacesAndWidthAtEveryScale)
{
  const std::vector<std::string> items = {"Set min GUI scale", "Open manual ...", "Reset to default"};
  for (const float scale : {0.5f, 0.75f, 1.f, 2.f})
  {
    CairoUI ui(300, 200, scale);
    ui.g.LoadFont("Roboto-Regular", "ROBOTO-REGULAR.TTF");
    ui.g.AttachPopupMenuControl(DEFAULT_TEXT);
    IControl* opener = ui.g.AttachControl(std::make_unique<MenuOpener>(IRECT(10, 10, 60, 30)));
    IPopupMenu menu("root");
    for (const std::string& it : items)
      menu.AddItem(it);
    ui.g.CreatePopupMenu(*opener, menu, opener->GetRECT());
    IPopupMenuControl* m = ui.g.GetPopupMenuControl();
    ASSERT_TRUE(m);
    ui.g.Draw();
    const IRECT first = m->GetItemRect(0, 0);
    const IColor bg = ui.cairo->GetPixel(int(first.L * scale) + 2, int(first.T * scale));
    const float space = ui.g.MeasureText(DEFAULT_TEXT, "a b") - ui.g.MeasureText(DEFAULT_TEXT, "ab");
    EXPECT_GT(space, 2.f);
    for (int i = 0; i < int(items.size()); ++i)
    {
      const std::string& text = items[size_t(i)];
      const IRECT row = m->GetItemRect(0, i);
      const PixelBox box = Pixels(IRECT(row.L + 2, row.T, row.R - 2, row.B), scale);
      const auto [left, right] = InkColumns(*ui.cairo, box, bg);
      ASSERT_GE(left, 0) << text << " at scale " << scale;
      // Rendered as wide as measured, give or take the first and last letters' side bearings.
      EXPECT_NEAR(float(right - left + 1) / scale, ui.g.MeasureText(DEFAULT_TEXT, text), 3.f + 1.f / scale)
        << text << " at scale " << scale;
      // Runs of columns without ink, as [from, to).
      std::vector<std::pair<int, int>> gaps;
      for (int x = left; x <= right; ++x)
      {
        const auto [l, r] = InkColumns(*ui.cairo, PixelBox{x, box.t, x + 1, box.b}, bg);
        if (l >= 0)
          continue;
        if (!gaps.empty() && gaps.back().second == x)
          gaps.back().second = x + 1;
        else
          gaps.push_back({x, x + 1});
      }
      // Each space shows as a gap of at least half a space where the measured layout puts its middle.
      const int least = std::max(1, int(0.5f * space * scale));
      for (std::size_t k = 0; k < text.size(); ++k)
      {
        if (text[k] != ' ')
          continue;
        const float at = float(left) + (ui.g.MeasureText(DEFAULT_TEXT, text.substr(0, k)) + space / 2.f) * scale;
        const float reach = 1.f + 0.5f * space * scale;
        int widest = 0;
        for (const auto& [from, to] : gaps)
          if (float(from) <= at + reach && float(to) >= at - reach)
            widest = std::max(widest, to - from);
        EXPECT_GE(widest, least) << "the space at " << k << " in \"" << text << "\" at scale " << scale;
      }
    }
  }
}

// No text a control draws lands outside the control: a neighbour's pixels stay its own, also when
// only the control is repainted.
TEST(CairoBackend, ControlTextIsClippedToTheControl)
{
  for (const float scale : {0.5f, 1.f, 2.f})
  {
    CairoUI ui(200, 40, scale);
    ui.g.LoadFont("Roboto-Regular", "ROBOTO-REGULAR.TTF");
    const IRECT area(60, 10, 100, 30);
    const IText t(14, COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
    IControl* text = ui.g.AttachControl(std::make_unique<ITextControl>(area, "WWWWWWWWWWWWWWWWWWWW", t));
    for (int pass = 0; pass < 2; ++pass)
    {
      if (pass == 0)
        ui.g.Draw();
      else
      {
        text->SetDirty(false);
        IRECT dirty;
        ASSERT_TRUE(ui.g.IsDirty(dirty));
        ui.g.Draw(dirty);
      }
      const PixelBox in = Pixels(area, scale);
      int inside = 0, outside = 0;
      for (int y = 0; y < ui.cairo->PixelHeight(); ++y)
        for (int x = 0; x < ui.cairo->PixelWidth(); ++x)
        {
          const bool ink = ui.cairo->GetPixel(x, y).A > 0;
          const bool within = x >= in.l && x < in.r && y >= in.t && y < in.b;
          (within ? inside : outside) += ink;
        }
      EXPECT_GT(inside, 20) << "scale " << scale;
      EXPECT_EQ(outside, 0) << "scale " << scale << (pass ? ", repainted alone" : "");
    }
  }
}
