// Texts drawn where they belong, looked at in pixels at the scales the editor offers: the preset bar's
// name stays off its neighbours however wide its letters, and the page selector's option texts sit
// level with their buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "controls/IBPresetMenuVT.h"
#include "kit/Config.h"
#include "kit/IPlugAPIBase.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "kit/graphics/IVRadioButtonControl.h"
#include "presets/IPresetStore.h"
#include "resources/EmbeddedResources.h"

namespace
{
constexpr float kScales[] = {0.5f, 1.f, 2.f};

Config OnePresetConfig()
{
  Config c;
  c.nParams = 1;
  c.nPresets = 1;
  return c;
}

class NamedPresetPlug : public IPlugAPIBase
{
public:
  explicit NamedPresetPlug(const char* name) : IPlugAPIBase(InstanceInfo{}, OnePresetConfig())
  {
    IPreset p;
    p.SetName(name);
    p.mInitialized = true;
    IPresetStore::CopyPresetToSlot(*this, p, 0);
  }
  int UnserializePreset(const IByteChunk&, int pos, bool) override { return pos; }
};

struct CairoWindow
{
  CairoWindow(IEditorDelegate* d, int w, int h, float scale) : g(d, w, h, 60, scale)
  {
    auto b = std::make_unique<IGraphicsCairo>();
    cairo = b.get();
    g.SetBackend(std::move(b));
    g.SetResources(EmbeddedResources());
    g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    g.LoadFont("Verdana Bold", "verdanab.ttf");
  }
  // Device pixels in [l, r) x [t, b) of the base rectangle (outward) with any ink.
  int InkIn(const IRECT& area, float scale, bool inside) const
  {
    const int l = int(std::floor(area.L * scale)), t = int(std::floor(area.T * scale));
    const int r = int(std::ceil(area.R * scale)), b = int(std::ceil(area.B * scale));
    int n = 0;
    for (int y = 0; y < cairo->PixelHeight(); ++y)
      for (int x = 0; x < cairo->PixelWidth(); ++x)
        if (cairo->GetPixel(x, y).A > 0 && (x >= l && x < r && y >= t && y < b) == inside)
          ++n;
    return n;
  }
  IGraphics g;
  IGraphicsCairo* cairo;
};

// The editor's preset bar: its bounds and name area, its text style.
const IRECT kBarBounds(552, 13, 811, 36);
const IRECT kBarText(556, 13, 784, 36);
const IRECT kLogButton(518, 10, 548, 38); // the log export button left of the bar

IBPresetMenuVT* AttachBar(CairoWindow& w, NamedPresetPlug& plug)
{
  IBPresetMenuVT::Config c;
  c.mNameRect = kBarBounds;
  c.mTextRect = kBarText;
  c.mText = IText(15, IColor(255, 159, 160, 161), "Verdana Bold", EAlign::Center, EVAlign::Middle);
  c.mMaxNameLength = 28;
  return static_cast<IBPresetMenuVT*>(w.g.AttachControl(std::make_unique<IBPresetMenuVT>(&plug, kBarBounds, c)));
}
} // namespace

// 27 characters are shown whole by length, but 27 wide capitals are wider than the name area: the name
// is shortened in the middle until it fits, and nothing of it reaches the log button or past the bar.
TEST(TextPlacement, WidePresetNameStaysInItsArea)
{
  const std::string wide(27, 'W');
  for (const float scale : kScales)
  {
    NamedPresetPlug plug(wide.c_str());
    CairoWindow w(&plug, 832, 48, scale);
    IBPresetMenuVT* bar = AttachBar(w, plug);
    w.g.Draw();
    EXPECT_GT(w.InkIn(kBarText, scale, true), 100) << "scale " << scale;
    EXPECT_EQ(w.InkIn(kLogButton, scale, true), 0) << "scale " << scale;
    // A pixel of anti-aliasing may reach past the name area, never past the bar.
    EXPECT_EQ(w.InkIn(kBarText.GetPadded(1.f / scale), scale, false), 0) << "scale " << scale;
    EXPECT_EQ(bar->GetTooltip(), "Preset menu: " + wide);
  }
  // A name that fits is drawn as the menu lists it.
  NamedPresetPlug plug("EBU R128 LU +18");
  CairoWindow w(&plug, 832, 48, 1.f);
  AttachBar(w, plug);
  w.g.Draw();
  EXPECT_EQ(w.InkIn(kBarText, 1.f, false), 0);
}

// The page selector's option texts are centred on their buttons' height at every scale (the module's
// default text is bottom-aligned, which left them about 6 pixels low).
TEST(TextPlacement, RadioOptionTextIsLevelWithItsButton)
{
  IVStyle style;
  style.mShowLabel = false;
  style.mShowValue = true;
  style.mDrawFrame = true;
  style.mDrawShadows = false;
  style.mRoundness = 0.f;
  style.mWidgetFrac = 1.f;
  style.mColors = {IColor(255, 148, 150, 160), IColor(255, 0, 0, 0),   IColor(255, 255, 255, 255),
                   IColor(255, 20, 20, 20),    IColor(10, 0, 0, 0),     IColor(0, 0, 0, 0),
                   IColor(255, 0, 0, 0),       IColor(255, 0, 255, 0),  IColor(255, 0, 0, 255)};
  style.mValueText = DEFAULT_TEXT;
  const IRECT bounds(328, 372, 776, 396);
  for (const float scale : kScales)
  {
    CairoWindow w(nullptr, 832, 446, scale);
    auto* radio = static_cast<IVRadioButtonControl*>(w.g.AttachControl(std::make_unique<IVRadioButtonControl>(
      bounds, kNoParameter, std::vector<std::string>{"Main 1", "Main 2", "Alerts 1", "GUI 1", "Misc"}, "",
      style, EVShape::Ellipse, EDirection::Horizontal, 10.f)));
    w.g.Draw();
    const IColor bg = style.mColors[kBG];
    const auto dark = [&](int x, int y) {
      const IColor c = w.cairo->GetPixel(x, y);
      return std::abs(c.R - bg.R) + std::abs(c.G - bg.G) + std::abs(c.B - bg.B) > 90;
    };
    for (int i = 1; i < radio->NOptions(); ++i) // option 0 is selected (filled)
    {
      const IRECT cell = radio->GetOptionRect(i);
      // The button: 10 wide from 2 past the cell's left; the text from 2 past the button.
      const float split = cell.L + 2.f + 10.f + 1.f;
      const int y0 = int(std::floor(cell.T * scale)) + 1, y1 = int(std::ceil(cell.B * scale)) - 1;
      const int x0 = int(std::ceil(cell.L * scale)) + 1, x1 = int(std::floor(cell.R * scale)) - 1;
      const int xSplit = int(split * scale);
      // Top and bottom ink rows of columns [from, to), or {-1, -1}.
      const auto inkRows = [&](int from, int to) {
        std::pair<int, int> r{-1, -1};
        for (int y = y0; y < y1; ++y)
          for (int x = from; x < to; ++x)
            if (dark(x, y))
            {
              if (r.first < 0)
                r.first = y;
              r.second = y;
              break;
            }
        return r;
      };
      const auto button = inkRows(x0, xSplit);
      // The text's line: its first letter, a capital, from cap height to the baseline.
      int textLeft = xSplit;
      while (textLeft < x1 && inkRows(textLeft, textLeft + 1).first < 0)
        ++textLeft;
      const auto text = inkRows(textLeft, textLeft + int(std::ceil(4.f * scale)));
      ASSERT_GE(button.first, 0) << radio->GetOption(i) << " at scale " << scale;
      ASSERT_GE(text.first, 0) << radio->GetOption(i) << " at scale " << scale;
      const float buttonMid = (button.first + button.second + 1) / 2.f, textMid = (text.first + text.second + 1) / 2.f;
      EXPECT_LE(std::abs(textMid - buttonMid), 1.f)
        << radio->GetOption(i) << " at scale " << scale << ": text centre " << textMid << ", button centre "
        << buttonMid << " (device pixels)";
    }
  }
}
