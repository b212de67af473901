// The editor's scenes as a user sees them (the scenes of the picture program): every text a control
// draws stays inside that control and off every other text, and the pixels show what the header carries.
#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/graphics/IGraphicsCairo.h"
#include "kit/graphics/IGraphicsRecorder.h"
#include "plugin/TempDataHome.h"
#include "snapshot/EditorScenes.h"

namespace
{
// Texts a control places outside its own rectangle on purpose, with how far past each edge they may go.
struct OutsideException
{
  const char* controlClass;
  float left, top, right, bottom;
  const char* reason;
};
const OutsideException kOutsideExceptions[] = {
  {"IMeterControl", 0, 3, 0, 0,
   "the caption (15) is centred in a 9 pixel band at the meter's top and reaches 3 pixels above it, into the "
   "meter panel"},
  {"IDynaMeterControl", 0, 3, 0, 0, "the caption as on the bar meters"},
  {"IGraphControl", 0, 2, 0, 0, "the time labels sit on the graph's top edge, inside the graph panel"},
};

// Slack for anti-aliasing and for sizes that exceed their rectangle by a fraction of a pixel.
constexpr float kSlack = 1.f;

struct DrawnText
{
  int control;
  std::string controlName;
  std::string text;
  IRECT box;
  IRECT controlRect;
};

std::string ClassName(const IControl& c)
{
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 && name ? name.get() : typeid(c).name();
}

std::string Describe(const IRECT& r)
{
  std::ostringstream s;
  s << "{" << r.L << ", " << r.T << ", " << r.R << ", " << r.B << "}";
  return s.str();
}

bool Inside(const IRECT& box, const IRECT& r)
{
  return box.L >= r.L - kSlack && box.R <= r.R + kSlack && box.T >= r.T - kSlack && box.B <= r.B + kSlack;
}

bool Overlap(const IRECT& a, const IRECT& b)
{
  return std::min(a.R, b.R) - std::max(a.L, b.L) > kSlack && std::min(a.B, b.B) - std::max(a.T, b.T) > kSlack;
}

bool Excepted(const DrawnText& t)
{
  return std::any_of(std::begin(kOutsideExceptions), std::end(kOutsideExceptions), [&](const OutsideException& e) {
    const IRECT& r = t.controlRect;
    return t.controlName == e.controlClass && Inside(t.box, IRECT(r.L - e.left, r.T - e.top, r.R + e.right, r.B + e.bottom));
  });
}

// Every non-empty text each visible control draws, with where it lands, control by control.
std::vector<DrawnText> TextsOf(IGraphics& g, IGraphicsRecorder& rec)
{
  std::vector<DrawnText> out;
  for (int i = 0; i < g.NControls(); ++i)
  {
    IControl* c = g.GetControl(i);
    if (!c || c->IsHidden())
      continue;
    rec.Clear();
    c->Draw(g);
    for (const IDrawCall& call : rec.CallsOf("DrawText"))
    {
      if (call.text.empty() || call.text.find_first_not_of(' ') == std::string::npos)
        continue;
      const IRECT box = g.GetTextBounds(call.style, call.text, call.rect);
      if (Overlap(box, g.GetBounds()))
        out.push_back({i, ClassName(*c), call.text, box, c->GetRECT()});
    }
  }
  return out;
}

std::string Name(const DrawnText& t)
{
  return t.controlName + " #" + std::to_string(t.control) + " \"" + t.text + "\" " + Describe(t.box);
}

class EditorPicturesTest : public TempDataHome
{
protected:
  std::string DataHome() const { return DataFolder().parent_path().string(); }
};
} // namespace

TEST_F(EditorPicturesTest, EveryTextStaysInItsControlAndOffOtherTexts)
{
  EditorSession tone(DataHome(), false), silence(DataHome(), true);
  IGraphicsRecorder* rec = nullptr;
  for (EditorSession* session : {&tone, &silence})
    session->SetBackendFactory([&rec] {
      auto r = std::make_unique<IGraphicsRecorder>();
      r->MeasureWith(std::make_unique<IGraphicsCairo>());
      rec = r.get();
      return r;
    });
  for (const float scale : EditorSceneScales())
    for (const EditorScene& scene : EditorScenes())
    {
      IGraphics* g = (scene.silent ? silence : tone).Show(scene, scale);
      ASSERT_TRUE(g && rec);
      const std::string page = scene.name + "@" + std::to_string(int(scale)) + "x";
      const std::vector<DrawnText> texts = TextsOf(*g, *rec);
      EXPECT_GT(texts.size(), 20u) << page;
      for (std::size_t a = 0; a < texts.size(); ++a)
      {
        const DrawnText& t = texts[a];
        EXPECT_TRUE(Inside(t.box, t.controlRect) || Excepted(t))
          << page << ": " << Name(t) << " runs outside its control " << Describe(t.controlRect);
        for (std::size_t b = a + 1; b < texts.size(); ++b)
        {
          const DrawnText& u = texts[b];
          const bool sameDrawing = t.text == u.text && t.box == u.box; // a text drawn again on itself
          EXPECT_TRUE(sameDrawing || !Overlap(t.box, u.box)) << page << ": " << Name(t) << " runs over " << Name(u);
        }
      }
    }
}

TEST_F(EditorPicturesTest, HeaderCarriesTheExportButtonsAndReachesTheRightEdge)
{
  EditorSession session(DataHome(), false);
  EditorScene wide;
  for (const EditorScene& s : EditorScenes())
    if (s.name == "wide-meter")
      wide = s;
  ASSERT_EQ(wide.width, 1200);
  for (const float scale : EditorSceneScales())
  {
    IGraphics* g = session.Show(wide, scale);
    auto* cairo = g ? dynamic_cast<IGraphicsCairo*>(g->GetBackend()) : nullptr;
    ASSERT_TRUE(cairo);
    // The bare header right of every header control: what the header looks like without a button.
    const auto at = [&](float x, float y) { return cairo->GetPixel(int(x * scale), int(y * scale)); };
    const auto differs = [](const IColor& a, const IColor& b) {
      return std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B) > 24;
    };
    for (const float left : {484.f, 518.f}) // the CSV and the log export
    {
      int marked = 0;
      for (float y = 11; y < 39; y += 0.5f)
        for (float x = left + 1; x < left + 29; x += 0.5f)
          marked += differs(at(x, y), at(1000, y));
      EXPECT_GT(marked, 200) << "no export button at x " << left << ", scale " << scale;
    }
    for (float y = 0; y < 48; y += 1)
      for (const float x : {820.f, 832.f, 840.f, 1190.f})
        EXPECT_FALSE(differs(at(x, y), at(1000, y))) << "header seam at (" << x << ", " << y << "), scale " << scale;
  }
}
