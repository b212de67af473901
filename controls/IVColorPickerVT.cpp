/*
 * Swatch button for a colour parameter holding a 24-bit RGB value. A plain click opens the colour
 * chooser, an alt-click opens a text field prefilled with the hex colour, and a shift-click sends
 * the inverted colour. Each route that sets a colour ends in SendColor, which sets the parameter
 * and sends its normalised value to the host. Draw reads the parameter anew each time, so the
 * swatch follows outside changes, and picks a readable caption colour from it.
 */
#include "controls/IVColorPickerVT.h"

#include <cmath>

#include <cstdio>

#include "kit/IEditorDelegate.h"
#include "kit/IParam.h"
#include "kit/graphics/IGraphics.h"
#include "presets/ColorScheme.h"

IVColorPickerVT::IVColorPickerVT(const IRECT& bounds, int colorParamIdx, const IVControlLook& look, const char* label)
  : IControl(bounds), mLook(look), mBodyPattern(look.mBackgroundColor), mColorParamIdx(colorParamIdx)
{
  mText = look.mLabelText;
  mDblAsSingleClick = true;
  if (label) mLabel.Set(label);
}

int IVColorPickerVT::CurrentColor() const
{
  const IEditorDelegate* d = GetDelegate();
  const IParam* p = d && mColorParamIdx >= 0 ? d->GetParam(mColorParamIdx) : nullptr;
  // Only the low 24 bits are kept. Without a delegate or parameter, the colour is 0, which is
  // black.
  return p ? (p->Int() & 0xFFFFFF) : 0;
}

void IVColorPickerVT::ReportColorParam()
{
  if (mColorParamIdx >= 0)
    if (IEditorDelegate* d = GetDelegate())
      d->OnParamChange(mColorParamIdx, kUI, -1);
}

void IVColorPickerVT::SendColor(int rgb)
{
  IEditorDelegate* d = GetDelegate();
  IParam* p = d && mColorParamIdx >= 0 ? d->GetParam(mColorParamIdx) : nullptr;
  if (!p)
    return;
  p->Set(rgb & 0xFFFFFF);
  d->SendParameterValueFromUI(mColorParamIdx, p->GetNormalized(), true);
}

void IVColorPickerVT::OnMouseDown(float, float, const IMouseMod& mod)
{
  const int c = CurrentColor();
  if (mod.A)
  {
    char text[16];
    // Example: 0x12AB34 is prefilled as #12ab34.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", (c >> 16) & 255, (c >> 8) & 255, c & 255);
    if (GetUI())
      GetUI()->CreateTextEntry(*this, mText, mRECT, text, 0);
  }
  else if (mod.S)
    SendColor(0xFFFFFF - c);
  else
  {
    if (!GetUI())
      ReportColorParam();
    else
      GetUI()->PromptForColor(IColor::FromRGB(c), "Choose a color", [this](std::optional<IColor> picked) {
        // A cancelled chooser still reports, so the plug-in refreshes as before.
        if (picked)
          SendColor(picked->ToRGB());
        else
          ReportColorParam();
        SetDirty(true);
      });
  }
  SetDirty(true);
}

void IVColorPickerVT::OnTextEntryCompletion(const char* str, int)
{
  // A null entry is passed on as an empty string.
  SendColor(orvalen3::ColorFromHexString(str ? str : ""));
  SetDirty(true);
}

IColor IVColorPickerVT::CaptionColor(const IColor& swatch)
{
  // The inverted colour, unless it is about as light as the swatch (mid greys, muted blues invert to
  // themselves): then black on a light swatch and white on a dark one.
  const IColor inverted(255, 255 - swatch.R, 255 - swatch.G, 255 - swatch.B);
  const auto luma = [](const IColor& c) { return 0.299 * c.R + 0.587 * c.G + 0.114 * c.B; };
  // Example: white has luma 255 and its inverse, black, has 0; they differ by 255, so black is
  // used. Mid grey 128 inverts to 127, a difference of about 1, so the fallback gives black, since
  // its luma is 128.
  if (std::abs(luma(swatch) - luma(inverted)) >= 150)
    return inverted;
  return luma(swatch) >= 128 ? COLOR_BLACK : COLOR_WHITE;
}

void IVColorPickerVT::Draw(IGraphics& g)
{
  const IColor c = IColor::FromRGB(CurrentColor());
  mText.mFGColor = CaptionColor(c);
  mBodyPattern = IPattern(c);
  DrawLookBody(g, mRECT, mBodyPattern, mLook, &mBlend);
  g.DrawText(mText, mLabel.Get(), mRECT);
}
