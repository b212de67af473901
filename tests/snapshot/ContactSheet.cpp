// Renders every control of the editor's widget set into one PNG contact sheet for a person to look at.
// Usage: orvalen3_contact_sheet [OUT.png] [SCALE]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/IBBitmapControlsVT.h"
#include "controls/IBInfoMenuVT.h"
#include "controls/IDynaMeterControl.h"
#include "controls/IMeterControl.h"
#include "controls/IMeterScaleControl.h"
#include "controls/IVButtonControlVT.h"
#include "controls/IVClickControlsVT.h"
#include "controls/IVColorPickerVT.h"
#include "controls/IVPanelControlsVT.h"
#include "controls/IVParameterControlVT.h"
#include "controls/IVPopupMenuVT.h"
#include "controls/IVTextControlVT.h"
#include "controls/IVToggleControlVT.h"
#include "kit/IEditorDelegate.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "resources/EmbeddedResources.h"

namespace
{
// Grid geometry: six columns of 150 by 460 pixel cells, each topped by an 18 pixel caption strip,
// so the window below is 6 * 150 = 900 wide and two cells, 920, tall.
constexpr int kCols = 6, kCellW = 150, kCellH = 460, kCaption = 18;

// Gives the parameter-bound controls below a name, range and value to draw; of its eight
// parameters only 0 to 4 are initialised, and those are the indices the button, parameter field,
// popup, colour picker and toggle are bound to.
class SheetDelegate : public IEditorDelegate
{
public:
  SheetDelegate() : IEditorDelegate(8)
  {
    GetParam(0)->InitBool("Play", true, "", 0, "", "Off", "On");
    GetParam(1)->InitDouble("Target", -23.0, -60.0, 0.0, 0.1, "LUFS");
    GetParam(2)->InitEnum("Scale", 1, {"Std", "EBU", "BS1770", "K-System"});
    GetParam(3)->InitInt("Color", 0x3a6ea5, 0, 0xFFFFFF);
    GetParam(4)->InitBool("Check", true);
  }
};

// Maps a cell index to its drawing area, row-major over kCols columns, inset 10 pixels and pushed
// below the caption strip; for example i = 7 is column 1, row 1, origin (150, 460), giving
// IRECT(160, 484, 290, 910).
IRECT Cell(int i)
{
  const float x = float((i % kCols) * kCellW), y = float((i / kCols) * kCellH);
  return IRECT(x + 10, y + kCaption + 6, x + kCellW - 10, y + kCellH - 10);
}

// Uses the same cell origin as Cell, so a caption drawn with index i sits in the strip from y + 2
// to y + 18, 6 pixels above that cell's drawing area.
void Caption(IGraphics& g, int i, const char* text)
{
  const float x = float((i % kCols) * kCellW), y = float((i / kCols) * kCellH);
  g.AttachControl(std::make_unique<IVTextControlVT>(IRECT(x + 4, y + 2, x + kCellW - 4, y + kCaption), text,
                                                    IText(11, COLOR_WHITE, "Roboto-Regular", EAlign::Near),
                                                    IColor(255, 50, 54, 60)));
}
} // namespace

int main(int argc, char** argv)
{
  // A missing SCALE argument gives 2; a non-numeric or non-positive one makes atof yield 0 or
  // less, which the constructor call below also replaces by 2.
  const std::string out = argc > 1 ? argv[1] : "contact_sheet.png";
  const float scale = argc > 2 ? float(std::atof(argv[2])) : 2.f;
  SheetDelegate d;
  IGraphics g(&d, kCols * kCellW, 2 * kCellH, 60, scale > 0 ? scale : 2.f);
  auto backend = std::make_unique<IGraphicsCairo>();
  // The raw pointer is taken before the unique_ptr is moved into g, so the PNG can be written
  // through the Cairo backend at the end while g holds it.
  IGraphicsCairo* cairo = backend.get();
  g.SetBackend(std::move(backend));
  // Resources are set before any font is loaded, and the family names registered here are the ones
  // the IText styles below ask for.
  g.SetResources(EmbeddedResources());
  g.LoadFont("Roboto-Regular", "ROBOTO-REGULAR.TTF");
  g.LoadFont("Verdana Normal", "VERDANA.TTF");
  g.LoadFont("Repet Normal", "REPETITION-SCROLLING.TTF");

  // A background panel over the whole window, attached before every other control.
  g.AttachControl(std::make_unique<IVPanelControlVT>(g.GetBounds(), IColor(255, 32, 34, 38), false, 0.f, COLOR_BLACK,
                                                     1.f));
  // Cell index shared by Caption and Cell: each block captions index i first and then takes
  // Cell(i++), so caption and contents land in the same cell.
  int i = 0;
  const IColor text(255, 220, 220, 220);

  Caption(g, i, "IMeterControl");
  {
    const IRECT c = Cell(i++);
    // The cast relies on AttachControl returning the control it was handed; the meter is a 40
    // pixel strip starting 40 pixels into the cell.
    auto* m = static_cast<IMeterControl*>(g.AttachControl(std::make_unique<IMeterControl>(IRECT(c.L + 40, c.T, c.L + 80, c.B))));
    m->SetLabels(text, 11, WDL_String("SL"), 9, WDL_String("---"));
    // Meter fields are set directly, since no audio reaches this sheet.
    m->mValue = -9;
    m->mPeakValue = -4;
    m->mAlert = 1;
  }
  Caption(g, i, "IMeterScaleControl");
  {
    const IRECT c = Cell(i++);
    auto* s = static_cast<IMeterScaleControl*>(g.AttachControl(std::make_unique<IMeterScaleControl>(c)));
    s->SetStyle(10, text, IColor(255, 255, 255, 255), IColor(255, 127, 127, 127), IColor(255, 80, 80, 80),
                WDL_String("LUFS"));
    s->SetScale(-17, -83, -23, 1);
  }
  Caption(g, i, "IDynaMeterControl LRA");
  {
    const IRECT c = Cell(i++);
    auto* m = static_cast<IDynaMeterControl*>(g.AttachControl(std::make_unique<IDynaMeterControl>(IRECT(c.L + 40, c.T, c.L + 80, c.B))));
    m->SetLabels(text, 11, WDL_String("LRA"), 9, WDL_String("---"));
    m->SetScale(0, 6, -60, COLOR_WHITE, IColor(255, 80, 160, 220), COLOR_WHITE, COLOR_WHITE);
    m->mActive = true;
    m->mLow = -30;
    m->mHigh = -20;
  }
  Caption(g, i, "IDynaMeterControl PLR");
  {
    const IRECT c = Cell(i++);
    auto* m = static_cast<IDynaMeterControl*>(g.AttachControl(std::make_unique<IDynaMeterControl>(IRECT(c.L + 40, c.T, c.L + 80, c.B))));
    m->SetLabels(text, 11, WDL_String("PLR"), 9, WDL_String("---"));
    m->SetScale(0, 6, -60, COLOR_WHITE, COLOR_WHITE, IColor(255, 60, 200, 60), IColor(255, 220, 50, 50));
    m->mActive = true;
    m->mMode = 1;
    m->mLow = 6;
    m->mAlertLevel = 6;
    m->mCentre = -14;
  }

  Caption(g, i, "Vector buttons");
  {
    const IRECT c = Cell(i++);
    IVControlLook look;
    look.mBackgroundColor = IColor(255, 60, 64, 72);
    look.mRoundness = 3.f;
    look.mLabelText.mFGColor = text;
    look.mValueText.mFGColor = IColor(255, 120, 200, 255);
    look.mLabelText.mVAlign = look.mValueText.mVAlign = EVAlign::Middle;
    g.AttachControl(std::make_unique<IVButtonControlVT>(IRECT(c.L, c.T, c.R, c.T + 24), 0, look, true, true, false,
                                                        nullptr, nullptr));
    auto* on = g.AttachControl(std::make_unique<IVButtonControlVT>(IRECT(c.L, c.T + 34, c.R, c.T + 58), 190, look,
                                                                   false, true, true, "Action", "Pressed"));
    // Driven to value 1 so the sheet shows this button in its on state next to the unset one
    // above.
    on->SetValue(1.0);
    g.AttachControl(std::make_unique<IVClickButtonControlVT>(IRECT(c.L, c.T + 68, c.R, c.T + 92), 191, look, "Click"));
    g.AttachControl(std::make_unique<IVToggleControlVT>(IRECT(c.L, c.T + 102, c.L + 24, c.T + 126), 4, look));
    auto* panel = g.AttachControl(std::make_unique<IVPanelControlSwitchVT>(IRECT(c.L, c.T + 136, c.R, c.T + 180)));
    panel->SetValue(1.0);
    g.AttachControl(std::make_unique<IVPanelControlVT>(IRECT(c.L, c.T + 190, c.R, c.T + 240), IColor(255, 90, 60, 120),
                                                       true, 6.f, COLOR_WHITE, 1.f));
  }
  Caption(g, i, "Fields and pickers");
  {
    const IRECT c = Cell(i++);
    // A copy, so the edits below leave the shared ParameterControlLook unchanged.
    IVControlLook look = ParameterControlLook;
    look.mLabelText.mFGColor = text;
    look.mLabelText.mVAlign = EVAlign::Middle;
    g.AttachControl(std::make_unique<IVParameterControlVT>(IRECT(c.L, c.T, c.R, c.T + 24), 1, look,
                                                           EDirection::Vertical, 2.0, false, true));
    g.AttachControl(std::make_unique<IVPopupMenuVT>(IRECT(c.L, c.T + 34, c.R, c.T + 58), 2, look, true, true));
    g.AttachControl(std::make_unique<IVColorPickerVT>(IRECT(c.L, c.T + 68, c.R, c.T + 100), 3, look, "Colour"));
    g.AttachControl(std::make_unique<IVTextControlVT>(IRECT(c.L, c.T + 110, c.R, c.T + 130), "A text label",
                                                      IText(12, text, "Verdana Normal"), COLOR_TRANSPARENT));
    g.AttachControl(std::make_unique<IVTextControlVT>(IRECT(c.L, c.T + 140, c.R, c.T + 170), "-23.0",
                                                      IText(20, IColor(255, 255, 180, 0), "Repet Normal"),
                                                      COLOR_TRANSPARENT));
  }

  // Second row: every bitmap, each frame side by side.
  const char* art[][2] = {{"play.png", "2"}, {"reset.png", "2"}, {"trans_sync.png", "2"}, {"write.png", "2"},
                          {"meter_graph.png", "2"}, {"settings.png", "2"}, {"save_rec.png", "2"},
                          {"save_log.png", "2"}, {"button_setil.png", "2"}, {"button_setsl.png", "2"},
                          {"button_setml.png", "2"}, {"button_lim.png", "2"}, {"button_previous.png", "2"},
                          {"button_next.png", "2"}, {"pluginmenu.png", "2"}, {"iconupdateavailable.png", "2"},
                          {"full_compact_state.png", "2"}, {"button_resize.png", "2"}, {"scroll.png", "2"},
                          {"readoutLED.png", "4"}};
  // Index 6 is the first cell of row two (origin 0, 460); no Cell is taken for it, and the bitmaps
  // are placed by the running x and y below instead.
  Caption(g, 6, "Bitmap controls (every frame)");
  // Starts 10 pixels below the caption strip: 460 + 18 + 10 = 488.
  float y = float(kCellH + kCaption + 10);
  float x = 10;
  for (const auto& a : art)
  {
    // The frame count is stored as text in the table and parsed here; each frame gets its own
    // control.
    const int n = std::atoi(a[1]);
    const IBitmap bm = g.LoadBitmap(a[0], n);
    for (int f = 0; f < n; ++f)
    {
      auto* c = g.AttachControl(std::make_unique<IBBitmapControlVT>(x + f * (bm.FW() + 4), y, bm));
      // Spreads the frames' values evenly over 0 to 1: with n = 4 the controls get 0, 1/3, 2/3 and
      // 1; a single-frame bitmap gets 0.
      c->SetValue(n > 1 ? double(f) / (n - 1) : 0.0);
    }
    // Moves past this bitmap's n frames at a pitch of frame width plus 4, then a 12 pixel gap;
    // once x passes 900 - 100 = 800 the next bitmap starts a new row 40 pixels lower at x = 10.
    x += n * (bm.FW() + 4) + 12;
    if (x > kCols * kCellW - 100)
    {
      x = 10;
      y += 40;
    }
  }
  // The two overlays go under the last bitmap row, 50 and 110 pixels below its top.
  const IBitmap top = g.LoadBitmap("ovl_top.png", 1);
  g.AttachControl(std::make_unique<IBBitmapControlVT>(10.f, y + 50, top));
  g.AttachControl(std::make_unique<IBBitmapControlVT>(10.f, y + 110, g.LoadBitmap("ovl_matchlimiter.png", 1)));

  // Draws once and writes the result through the backend pointer kept earlier; a failed write
  // reports to stderr and exits 1, success prints the path.
  g.Draw();
  if (!cairo->WritePNG(out))
  {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
