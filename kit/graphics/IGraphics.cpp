/*
 * Holds the editor's controls and its four overlays (text entry, popup menu, tooltip, notice),
 * routes mouse, wheel and key events to them, repaints what is dirty through a backend, and turns
 * the prompt provider's answers into calls run on the GUI tick. Each event is offered to the
 * overlays first, then to the topmost control under the pointer. Answers pass through Deferred
 * into mDueAnswers, and OnGUIIdle runs them after polling the provider. DropOpenQuestions replaces
 * mPromptEpoch, which silences every answer still owed. Each drawing call goes to mBackend and
 * does nothing when there is none.
 */
#include "kit/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>

#include "kit/IEditorDelegate.h"
#include "kit/IParam.h"
#include "kit/WDL_String.h"
#include "kit/graphics/IControlBases.h"
#include "kit/graphics/IDesktopPromptProvider.h"
#include "kit/graphics/IPopupMenu.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "kit/graphics/ITextBubble.h"
#include "kit/graphics/ITextEntryControl.h"

namespace
{
// How long a notice stays without a click.
constexpr std::chrono::seconds kNoticeTime{8};
// Passed to the tooltip's Show as its maximum width.
constexpr float kTooltipMaxWidth = 360.f;
// Where a control's text may land: never beside the control, where its neighbours are; a little above
// and below it, as captions centred on a band lower than their line reach onto the panel behind. A
// control without bounds of its own draws where it likes.
IRECT TextArea(const IRECT& control)
{
  // For example, a control at (10, 20, 110, 40) may put text in (10, 17, 110, 43).
  return control.Empty() ? IRECT() : IRECT(control.L, control.T - 3.f, control.R, control.B + 3.f);
}
} // namespace

// A scale that is not positive, NaN included, becomes 1; a default provider serves until another
// is set.
IGraphics::IGraphics(IEditorDelegate* delegate, int w, int h, int fps, float scale)
  : mDelegate(delegate), mWidth(w), mHeight(h), mFPS(fps), mDrawScale(scale > 0.f ? scale : 1.f),
    mPrompts(std::make_unique<IPromptProvider>())
{
  const IText small(12.f, COLOR_BLACK, "Roboto-Regular", EAlign::Near, EVAlign::Middle);
  mTooltip = std::make_unique<ITextBubble>(small, IColor(245, 255, 253, 225), IColor(255, 110, 110, 110));
  mTooltip->SetGraphics(this, kNoTag, "");
  // The notice starts from the tooltip's style, larger and in white.
  IText notice = small;
  notice.mSize = 13.f;
  notice.mFGColor = COLOR_WHITE;
  mNotice = std::make_unique<ITextBubble>(notice, IColor(240, 150, 40, 36), IColor(255, 235, 200, 190));
  mNotice->SetGraphics(this, kNoTag, "");
}

IGraphics::~IGraphics()
{
  // The provider goes first: a dialog still open is ended and no answer can reach a control.
  DropOpenQuestions();
  mPrompts.reset();
}

// Open questions are dropped before the swap, so no answer of the old provider reaches a control.
// A null provider installs the default and does not count as explicit. The notice hook is set on
// each new provider, so its notices show in the notice bubble.
void IGraphics::SetPromptProvider(std::unique_ptr<IPromptProvider> provider)
{
  DropOpenQuestions();
  mPromptsSetExplicitly = provider != nullptr;
  mPrompts = provider ? std::move(provider) : std::make_unique<IPromptProvider>();
  mPrompts->SetNoticeFunc([this](const std::string& text) { ShowNotice(text); });
}

// Does nothing after an explicit provider. The flag is cleared again, so a later call can replace
// this desktop provider, for a new parent window, while SetPromptProvider still wins.
void IGraphics::UseDesktopPrompts(unsigned long parentWindow)
{
  if (mPromptsSetExplicitly)
    return;
  auto desktop = std::make_unique<IDesktopPromptProvider>();
  desktop->SetParentWindow(parentWindow);
  SetPromptProvider(std::move(desktop));
  mPromptsSetExplicitly = false;
}

// A second call keeps the entry already attached.
void IGraphics::AttachTextEntryControl()
{
  if (mTextEntry)
    return;
  mTextEntry = std::make_unique<ITextEntryControl>();
  mTextEntry->SetGraphics(this, kNoTag, "");
}

void IGraphics::AttachPopupMenuControl(const IText& text, const IRECT& bounds)
{
  // An open old menu is dismissed before it is replaced.
  if (mPopupControl)
    mPopupControl->Dismiss();
  mPopupControl = std::make_unique<IPopupMenuControl>(text, bounds);
  mPopupControl->SetGraphics(this, kNoTag, "");
}

// Null unless the menu is open; callers read null as "no menu open".
IPopupMenuControl* IGraphics::GetPopupMenuControl() const
{
  return mPopupControl && mPopupControl->IsOpen() ? mPopupControl.get() : nullptr;
}

ITextEntryControl* IGraphics::GetTextEntry() const
{
  return mTextEntry && mTextEntry->IsOpen() ? mTextEntry.get() : nullptr;
}

// std::clamp needs low ≤ high, which SetSizeConstraints keeps by ordering each pair.
void IGraphics::ClampSize(int& w, int& h) const
{
  w = std::clamp(w, mMinW, mMaxW);
  h = std::clamp(h, mMinH, mMaxH);
}

// Keeps the current base size when it already maps to the given pixels, so rounding does not
// drift. At scale 0.75, width 302 gives lround(226.5) = 227 pixels; converting 227 back would give
// lround(302.67) = 303.
void IGraphics::BaseSizeForPixels(int pixelW, int pixelH, int& w, int& h) const
{
  const auto base = [scale = mDrawScale](int pixels, int current) {
    return std::lround(current * scale) == pixels ? current : int(std::lround(pixels / scale));
  };
  w = base(pixelW, mWidth);
  h = base(pixelH, mHeight);
}

void IGraphics::Resize(int w, int h, float scale)
{
  ClampSize(w, h);
  // Catches NaN too, since the comparison fails for it.
  if (!(scale > 0.f) || !std::isfinite(scale))
    scale = mDrawScale;
  // The clamp holds because SetScaleConstraints orders its bounds.
  scale = std::clamp(scale, mMinScale, mMaxScale);
  // Nothing changed: no dismissal, no layout, no repaint.
  if (w == mWidth && h == mHeight && scale == mDrawScale)
    return;
  // Menus and entries were placed for the old layout.
  if (GetPopupMenuControl())
    mPopupControl->Dismiss();
  if (GetTextEntry())
    mTextEntry->Cancel();
  HideTooltip();
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
  // Controls hear of the new size first (the corner resizer reports it to the plug-in), so the
  // layout that follows sees the size the plug-in now holds.
  for (auto& c : mControls)
    c->OnRescale();
  // The resizer, as an attached control, has had OnRescale in the loop above; it also gets
  // OnResize.
  if (mCornerResizer)
    mCornerResizer->OnResize();
  if (mLayoutOnResize && mLayoutFunc)
    mLayoutFunc(this);
  // Every control repaints at the new size.
  SetAllControlsDirty();
}

void IGraphics::SetScaleConstraints(float lo, float hi)
{
  mMinScale = std::min(lo, hi);
  mMaxScale = std::max(lo, hi);
}

void IGraphics::SetSizeConstraints(int widthLo, int widthHi, int heightLo, int heightHi)
{
  mMinW = std::min(widthLo, widthHi);
  mMaxW = std::max(widthLo, widthHi);
  mMinH = std::min(heightLo, heightHi);
  mMaxH = std::max(heightLo, heightHi);
}

// A null control attaches nothing and returns null. mControls owns the control; the raw pointer
// returned stays valid until the controls are removed.
IControl* IGraphics::AttachControl(std::unique_ptr<IControl> control, int tag, const std::string& group)
{
  if (!control)
    return nullptr;
  control->SetGraphics(this, tag, group);
  // The corner resizer stays on top of everything attached after it.
  auto pos = mControls.end();
  // Only while the resizer is still the last control; otherwise the control goes at the end.
  if (mCornerResizer && !mControls.empty() && mControls.back().get() == mCornerResizer)
    pos = mControls.end() - 1;
  IControl* raw = control.get();
  mControls.insert(pos, std::move(control));
  return raw;
}

// mCornerResizer is set only after AttachControl, so the resizer is placed by the ordinary rule
// and then becomes the one later controls go beneath. OnResize places it at once.
IControl* IGraphics::AttachCornerResizer(std::unique_ptr<ICornerResizerControl> control, EUIResizerMode mode,
                                         bool layoutOnResize)
{
  if (!control)
    return nullptr;
  mResizerMode = mode;
  mLayoutOnResize = layoutOnResize;
  ICornerResizerControl* raw = control.get();
  AttachControl(std::move(control));
  mCornerResizer = raw;
  raw->OnResize();
  return raw;
}

IControl* IGraphics::GetControl(int idx) const
{
  // Any index out of range, -1 included, gives null, so a capture or hover index of -1 can be
  // passed straight in.
  return idx >= 0 && idx < NControls() ? mControls[idx].get() : nullptr;
}

IControl* IGraphics::GetControlWithTag(int tag) const
{
  // kNoTag never matches; with duplicate tags the first attached wins.
  if (tag == kNoTag)
    return nullptr;
  for (const auto& c : mControls)
    if (c->GetTag() == tag)
      return c.get();
  return nullptr;
}

int IGraphics::GetControlIdx(const IControl* c) const
{
  for (int i = 0; i < NControls(); ++i)
    if (mControls[i].get() == c)
      return i;
  // -1 when the control is not attached.
  return -1;
}

void IGraphics::RemoveAllControls()
{
  // Questions go first, so no answer reaches a destroyed control. The indices and pointers cleared
  // below refer into mControls.
  DropOpenQuestions();
  HideTooltip();
  mMouseCaptureIdx = mMouseOverIdx = -1;
  mCornerResizer = nullptr;
  mTextEntryControl = nullptr;
  mControls.clear();
}

void IGraphics::ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& f)
{
  if (paramIdx < 0)
    return;
  for (auto& c : mControls)
    if (c->GetParamIdx() == paramIdx)
      f(*c);
}

void IGraphics::ForControlInGroup(const std::string& group, const std::function<void(IControl&)>& f)
{
  for (auto& c : mControls)
    if (c->GetGroup() == group)
      f(*c);
}

void IGraphics::SetAllControlsDirty()
{
  // Marks each control dirty, so the next IsDirty covers all their bounds.
  for (auto& c : mControls)
    c->SetDirty(false);
}

void IGraphics::SetControlValueFromDelegate(int paramIdx, double normalizedValue)
{
  ForControlWithParam(paramIdx, [&](IControl& c) { c.SetValueFromDelegate(normalizedValue); });
}

bool IGraphics::IsDirty(IRECT& area) const
{
  // The area starts as the overlay dirt: rectangles that overlays uncovered.
  bool dirty = !mOverlayDirt.Empty();
  area = mOverlayDirt;
  // A control just hidden is dirty too: the area it leaves must be repainted.
  for (const auto& c : mControls)
    if (c->IsDirty() && !c->GetRECT().Empty())
    {
      area = area.Union(c->GetRECT());
      dirty = true;
    }
  // Overlays count the same way; a closed overlay with empty bounds adds nothing.
  for (const IControl* o : {static_cast<const IControl*>(mTextEntry.get()), static_cast<const IControl*>(mPopupControl.get()),
                            static_cast<const IControl*>(mTooltip.get()), static_cast<const IControl*>(mNotice.get())})
    if (o && o->IsDirty() && !o->GetRECT().Empty())
    {
      area = area.Union(o->GetRECT());
      dirty = true;
    }
  return dirty;
}

void IGraphics::Draw() { Draw(IRECT()); }

void IGraphics::Draw(const IRECT& area)
{
  // Without a backend nothing is drawn and the dirty flags stay set.
  if (!mBackend)
    return;
  // An empty area means a whole frame.
  const bool whole = area.Empty();
  if (whole)
    mBackend->BeginFrame(mWidth, mHeight, mDrawScale);
  else
    mBackend->BeginFrameArea(mWidth, mHeight, mDrawScale, area);
  // The backend widens the area to whole device pixels; a control reaching that far, or a pixel
  // beyond it with an anti-aliased edge, is painted too.
  const IRECT reach = area.GetPadded(2.f / mDrawScale);
  for (auto& c : mControls)
  {
    if (!c->IsHidden() && (whole || c->GetRECT().Intersects(reach)))
    {
      mBackend->SetTextClip(TextArea(c->GetRECT()));
      c->Draw(*this);
    }
    // Cleared even for hidden or unpainted controls, so IsDirty does not report them again.
    c->ClearDirty();
  }
  // Over every control: the entry, the menu, then the tooltip and the notice.
  for (IControl* o : {static_cast<IControl*>(mTextEntry.get()), static_cast<IControl*>(mPopupControl.get()),
                      static_cast<IControl*>(mTooltip.get()), static_cast<IControl*>(mNotice.get())})
    if (o)
    {
      if (!o->GetRECT().Empty())
      {
        mBackend->SetTextClip(TextArea(o->GetRECT()));
        o->Draw(*this);
      }
      o->ClearDirty();
    }
  mBackend->SetTextClip(IRECT());
  // The uncovered areas have been painted.
  mOverlayDirt = IRECT();
  mBackend->EndFrame();
}

int IGraphics::GetMouseControlIdx(float x, float y) const
{
  // From the last attached down, so the control drawn on top wins; hidden, mouse-ignoring and
  // disabled controls are passed over.
  for (int i = NControls() - 1; i >= 0; --i)
  {
    const IControl& c = *mControls[i];
    if (!c.IsHidden() && !c.GetIgnoreMouse() && !c.IsDisabled() && c.IsHit(x, y))
      return i;
  }
  return -1;
}

// Only the old bounds are added here; the new bounds come through the overlay's own dirty flag,
// which IsDirty reads.
template <class F> void IGraphics::TouchOverlay(IControl& overlay, F&& f)
{
  const IRECT before = overlay.GetRECT();
  f();
  // What an overlay uncovered is drawn again.
  if (overlay.GetRECT() != before)
    AddOverlayDirt(before);
}

bool IGraphics::OverlayMouseDown(float x, float y, const IMouseMod& mod, bool dbl)
{
  HideTooltip();
  mHoverSince = mNow();
  mTextEntryPressed = false;
  // A press outside the notice falls through to what lies below it.
  if (mNotice->IsOpen() && mNotice->IsHit(x, y))
  {
    TouchOverlay(*mNotice, [&] { mNotice->Close(); });
    return true;
  }
  // An open menu takes every press, wherever it lands.
  if (IPopupMenuControl* menu = GetPopupMenuControl())
  {
    TouchOverlay(*menu, [&] { menu->OnMouseDown(x, y, mod); });
    return true;
  }
  if (ITextEntryControl* entry = GetTextEntry())
  {
    if (entry->IsHit(x, y))
    {
      mTextEntryPressed = true;
      TouchOverlay(*entry, [&] { dbl ? entry->OnMouseDblClick(x, y, mod) : entry->OnMouseDown(x, y, mod); });
    }
    else
      TouchOverlay(*entry, [&] { entry->Commit(); });
    // Inside the entry the press edits it; outside it commits the text. Either way the press stops
    // here.
    return true;
  }
  return false;
}

// While a modal dialog is open a press only updates the pointer, hides the tooltip and brings the
// dialog forward.
bool IGraphics::RefusedByDialog(float x, float y)
{
  if (!IsModalDialogOpen())
    return false;
  TrackMouse(x, y);
  HideTooltip();
  mPrompts->RaiseDialog();
  return true;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (RefusedByDialog(x, y))
    return;
  TrackMouse(x, y);
  // Cleared before the overlays, so a press an overlay takes leaves no control captured.
  mMouseCaptureIdx = -1;
  if (OverlayMouseDown(x, y, mod, false))
    return;
  const int idx = GetMouseControlIdx(x, y);
  mMouseCaptureIdx = idx;
  if (IControl* c = GetControl(idx))
  {
    FollowParam(*c);
    // A press on a bound control opens the host's gesture; the release closes it.
    if (mDelegate && c->GetParam())
      mDelegate->BeginInformHostOfParamChangeFromUI(c->GetParamIdx());
    c->OnMouseDown(x, y, mod);
  }
}

// Not refused under a dialog, so a gesture begun before it opened is still closed.
void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  TrackMouse(x, y);
  mTextEntryPressed = false;
  // The release goes to the pressed control wherever the mouse is now, even when the press opened a menu.
  const int idx = mMouseCaptureIdx;
  mMouseCaptureIdx = -1;
  mResizingInProcess = false;
  if (IControl* c = GetControl(idx))
  {
    c->OnMouseUp(x, y, mod);
    if (mDelegate && c->GetParam())
      mDelegate->EndInformHostOfParamChangeFromUI(c->GetParamIdx());
  }
  // The menu gets the release after the control, and not while a dialog is open.
  if (IPopupMenuControl* menu = GetPopupMenuControl(); menu && !IsModalDialogOpen())
    TouchOverlay(*menu, [&] { menu->OnMouseUp(x, y, mod); });
}

// Ends the capture and closes the host's gesture without calling the control's OnMouseUp.
void IGraphics::ReleaseMouseCapture()
{
  const int idx = mMouseCaptureIdx;
  mMouseCaptureIdx = -1;
  mResizingInProcess = false;
  mTextEntryPressed = false;
  if (IControl* c = GetControl(idx); c && mDelegate && c->GetParam())
    mDelegate->EndInformHostOfParamChangeFromUI(c->GetParamIdx());
}

void IGraphics::DragResize(float x, float y)
{
  // Size mode: the pointer's position becomes the new width and height, which Resize clamps.
  if (mResizerMode == EUIResizerMode::Size)
    Resize(int(std::lround(x)), int(std::lround(y)), mDrawScale);
  else if (mWidth > 0 && mHeight > 0)
    Resize(mWidth, mHeight, mDrawScale * std::max(x / mWidth, y / mHeight));
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  TrackMouse(x, y);
  // A drag begun before the dialog opened stands still until its release.
  if (IsModalDialogOpen())
    return;
  if (IPopupMenuControl* menu = GetPopupMenuControl())
  {
    TouchOverlay(*menu, [&] { menu->OnMouseDrag(x, y, dX, dY, mod); });
    return;
  }
  // Only a drag that began inside the entry moves its selection.
  if (ITextEntryControl* entry = GetTextEntry(); entry && mTextEntryPressed)
  {
    entry->OnMouseDrag(x, y, dX, dY, mod);
    return;
  }
  if (mResizingInProcess)
  {
    DragResize(x, y);
    return;
  }
  if (IControl* c = GetControl(mMouseCaptureIdx))
    c->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  if (RefusedByDialog(x, y))
    return;
  TrackMouse(x, y);
  mMouseCaptureIdx = -1;
  if (OverlayMouseDown(x, y, mod, true))
    return;
  const int idx = GetMouseControlIdx(x, y);
  IControl* c = GetControl(idx);
  if (!c)
    return;
  FollowParam(*c);
  // These controls get a press and the capture; the others get OnMouseDblClick without capture.
  if (c->GetMouseDblAsSingleClick())
  {
    mMouseCaptureIdx = idx;
    c->OnMouseDown(x, y, mod);
  }
  else
    c->OnMouseDblClick(x, y, mod);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  TrackMouse(x, y);
  HideTooltip();
  if (IsModalDialogOpen())
    return;
  if (IPopupMenuControl* menu = GetPopupMenuControl())
  {
    TouchOverlay(*menu, [&] { menu->OnMouseWheel(x, y, mod, d); });
    return;
  }
  // An open text entry blocks wheel changes to the controls.
  if (GetTextEntry())
    return;
  if (IControl* c = GetControl(GetMouseControlIdx(x, y)))
  {
    FollowParam(*c);
    c->OnMouseWheel(x, y, mod, d);
  }
}

void IGraphics::FollowParam(IControl& c)
{
  // A parameter set since the last tick (a restore, the plug-in itself) is what a press acts from.
  if (const IParam* p = c.GetParam())
    c.SetValueFromDelegate(p->GetNormalized());
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // Under a dialog no control is hovered: the pointer is as good as outside.
  if (IsModalDialogOpen())
  {
    if (IControl* old = GetControl(mMouseOverIdx))
      old->OnMouseOut();
    mMouseOverIdx = -1;
    HideTooltip();
    TrackMouse(x, y);
    return;
  }
  TrackMouse(x, y);
  if (IPopupMenuControl* menu = GetPopupMenuControl())
  {
    TouchOverlay(*menu, [&] { menu->OnMouseOver(x, y, mod); });
    return;
  }
  if (!mEnableMouseOver)
    return;
  const int idx = GetMouseControlIdx(x, y);
  // On a change of control the old one hears OnMouseOut and the tooltip of the old one goes.
  if (idx != mMouseOverIdx)
  {
    if (IControl* old = GetControl(mMouseOverIdx))
      old->OnMouseOut();
    mMouseOverIdx = idx;
    HideTooltip();
  }
  // The hover delay counts from the last movement until the tooltip shows.
  if (!mTooltip->IsOpen())
    mHoverSince = mNow();
  if (IControl* c = GetControl(idx))
    c->OnMouseOver(x, y, mod);
}

void IGraphics::OnFocusChange(bool hasFocus)
{
  mHasFocus = hasFocus;
  // Losing focus mid-drag releases the capture, so the host's gesture is closed.
  if (!hasFocus && mMouseCaptureIdx >= 0)
    ReleaseMouseCapture();
}

// The menu is dismissed, while the entry commits and keeps what was typed.
void IGraphics::OnInputElsewhere()
{
  HideTooltip();
  if (IPopupMenuControl* menu = GetPopupMenuControl())
    TouchOverlay(*menu, [&] { menu->Dismiss(); });
  if (ITextEntryControl* entry = GetTextEntry())
    TouchOverlay(*entry, [&] { entry->Commit(); });
}

void IGraphics::OnMouseOut()
{
  // The pointer is recorded as at (-1, -1).
  TrackMouse(-1.f, -1.f);
  HideTooltip();
  if (IControl* old = GetControl(mMouseOverIdx))
    old->OnMouseOut();
  mMouseOverIdx = -1;
}

bool IGraphics::OnKeyDown(const IKeyPress& key)
{
  HideTooltip();
  // Not taken: a host hands a refused key to itself.
  if (IsModalDialogOpen())
    return false;
  // The menu and the entry each take every key while open; the key goes to them at the last
  // pointer position.
  if (IPopupMenuControl* menu = GetPopupMenuControl())
  {
    TouchOverlay(*menu, [&] { menu->OnKeyDown(mLastMouseX, mLastMouseY, key); });
    return true;
  }
  if (ITextEntryControl* entry = GetTextEntry())
  {
    TouchOverlay(*entry, [&] { entry->OnKeyDown(mLastMouseX, mLastMouseY, key); });
    return true;
  }
  if (mNotice->IsOpen() && key.VK == kVK_ESCAPE)
  {
    TouchOverlay(*mNotice, [&] { mNotice->Close(); });
    return true;
  }
  return OnKey(key, false);
}

bool IGraphics::OnKeyUp(const IKeyPress& key)
{
  if (IsModalDialogOpen())
    return false;
  // Ups are swallowed while an overlay is open, matching their downs.
  if (GetPopupMenuControl() || GetTextEntry())
    return true;
  return OnKey(key, true);
}

bool IGraphics::OnKey(const IKeyPress& key, bool isUp)
{
  // Copied: the handler may replace or clear itself while it runs.
  if (KeyHandlerFunc handler = mKeyHandlerFunc; handler && handler(key, isUp))
    return true;
  // With no handler taking it, the key goes to the control under the last pointer position.
  IControl* c = GetControl(GetMouseControlIdx(mLastMouseX, mLastMouseY));
  if (!c)
    return false;
  return isUp ? c->OnKeyUp(mLastMouseX, mLastMouseY, key) : c->OnKeyDown(mLastMouseX, mLastMouseY, key);
}

void IGraphics::OnGUIIdle()
{
  // The provider is polled first, so answers it gives this tick run in RunDueAnswers right after.
  mPrompts->Poll();
  RunDueAnswers();
  UpdateTooltip();
  // The notice closes by itself after kNoticeTime.
  if (mNotice->IsOpen() && mNow() - mNoticeSince >= kNoticeTime)
    TouchOverlay(*mNotice, [&] { mNotice->Close(); });
  // By index: a control's idle work may attach controls.
  for (int i = 0; i < NControls(); ++i)
    mControls[static_cast<size_t>(i)]->OnGUIIdle();
  // What the answers above changed (a preset chosen in a menu) shows in this frame.
  if (mDelegate)
    mDelegate->ShowPendingControlValues();
}

void IGraphics::EnableTooltips(bool enable)
{
  mEnableTooltips = enable;
  if (!enable)
    HideTooltip();
}

std::string IGraphics::GetCurrentTooltip() const
{
  const IControl* c = GetControl(mMouseOverIdx);
  // Empty when tooltips are off or no control is hovered.
  return mEnableTooltips && c ? c->GetTooltip() : std::string();
}

std::string IGraphics::GetShownTooltip() const { return mTooltip->GetStr(); }

void IGraphics::HideTooltip()
{
  if (mTooltip && mTooltip->IsOpen())
    TouchOverlay(*mTooltip, [&] { mTooltip->Close(); });
  // Reset even when no tooltip was open.
  mTooltipIdx = -1;
}

void IGraphics::UpdateTooltip()
{
  const std::string tip = GetCurrentTooltip();
  // No tooltip while there is no text, an overlay is open, a control holds the capture or a dialog
  // is open.
  if (tip.empty() || GetPopupMenuControl() || GetTextEntry() || mMouseCaptureIdx >= 0 || IsModalDialogOpen())
  {
    HideTooltip();
    return;
  }
  // The same control with the same text: the shown tooltip stays.
  if (mTooltip->IsOpen() && mTooltipIdx == mMouseOverIdx && mTooltip->GetStr() == tip)
    return;
  if (!mTooltip->IsOpen() && mNow() - mHoverSince < mTooltipDelay)
    return;
  const IRECT before = mTooltip->GetRECT();
  // Below and right of the pointer, above it near the bottom edge.
  mTooltip->Show(*this, tip, mLastMouseX + 12.f, mLastMouseY + 20.f, kTooltipMaxWidth, GetBounds(), mLastMouseY - 4.f);
  // The old position is repainted; the new one comes through the tooltip's dirty flag.
  AddOverlayDirt(before);
  mTooltipIdx = mMouseOverIdx;
}

// Only records the flag; the second parameter is ignored.
void IGraphics::HideMouseCursor(bool hide, bool) { mCursorHidden = hide; }

ECursor IGraphics::SetMouseCursor(ECursor c)
{
  // The previous cursor is returned so a caller can restore it.
  const ECursor prev = mCursor;
  mCursor = c;
  return prev;
}

// The returned function never calls action itself: it queues action with its arguments for the
// next RunDueAnswers. So an answer given synchronously, even inside the request, still runs from
// OnGUIIdle. The shared flag lets one answer through among all copies; the weak epoch ignores
// answers after DropOpenQuestions.
template <class... Args, class F> std::function<void(Args...)> IGraphics::Deferred(F action)
{
  std::weak_ptr<char> epoch = mPromptEpoch;
  auto answered = std::make_shared<bool>(false);
  return [this, epoch, answered, action = std::move(action)](Args... args) {
    // One answer per question, and none for a question that was dropped.
    if (*answered || epoch.expired())
      return;
    *answered = true;
    // The arguments are copied into the queued call and moved into action when it runs.
    mDueAnswers.push_back([action, args...]() mutable { action(std::move(args)...); });
  };
}

void IGraphics::RunDueAnswers()
{
  std::deque<std::function<void()>> due;
  // Swapped out, so answers queued while these run wait for the next tick.
  due.swap(mDueAnswers);
  // Watched, not held: answers given while an answer drops the questions must find their epoch gone.
  const std::weak_ptr<char> epoch = mPromptEpoch;
  for (auto& answer : due)
  {
    // An answer that dropped the questions (the controls went away) ends the round.
    if (epoch.expired())
      break;
    answer();
  }
}

void IGraphics::DropOpenQuestions()
{
  // Answers of the questions dropped here find their epoch gone.
  mPromptEpoch = std::make_shared<char>();
  // Queued answers of the old epoch go too.
  mDueAnswers.clear();
  if (mPrompts)
    mPrompts->CancelAll();
  if (GetPopupMenuControl())
    TouchOverlay(*mPopupControl, [&] { mPopupControl->Dismiss(); });
  if (GetTextEntry())
    TouchOverlay(*mTextEntry, [&] { mTextEntry->Cancel(); });
  // An answer to the dropped menu question must not run against a rebuilt menu.
  mMenuQuestion.reset();
  mTextEntryControl = nullptr;
}

void IGraphics::PromptUserInput(IControl& control, const IRECT& bounds, int valIdx)
{
  IParam* p = control.GetParam();
  if (!p)
    return;
  // Enum and bool parameters get a menu of their values; the rest get a text entry holding the
  // current display text.
  if (p->Type() == IParam::kTypeEnum || p->Type() == IParam::kTypeBool)
  {
    // Item i stands for the value min + i.
    auto menu = std::make_shared<IPopupMenu>();
    // With min 0 and max 3 the range is 3, giving items 0 to 3; the current value's item is
    // checked. At most 4096 items are added.
    const int n = int(std::lround(p->GetRange())) + 1;
    for (int i = 0; i < n && i < 4096; ++i)
    {
      WDL_String s;
      p->GetDisplay(p->GetMin() + i, false, s);
      menu->AddItem(s.Get(), p->Int() == int(p->GetMin()) + i ? IPopupMenu::Item::kChecked : 0);
    }
    // The shared pointer keeps this local menu alive until the answer has run.
    OpenMenu(control, *menu, bounds, valIdx, menu);
  }
  else
  {
    WDL_String s;
    p->GetDisplay(s, false);
    CreateTextEntry(control, control.GetText(), bounds, s.Get(), valIdx);
  }
}

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const std::string& str,
                                int valIdx)
{
  if (ITextEntryControl* open = GetTextEntry())
    TouchOverlay(*open, [&] { open->Cancel(); });
  HideTooltip();
  mTextEntryControl = &control;
  // The control is held by reference; RemoveAllControls drops the question first, so the answer is
  // ignored once the control is gone.
  auto done = Deferred<std::optional<std::string>>([this, &control, valIdx](std::optional<std::string> answer) {
    if (mTextEntryControl == &control)
      mTextEntryControl = nullptr;
    if (answer)
      control.OnTextEntryCompletion(answer->c_str(), valIdx);
  });
  // The provider is asked first, then the built-in entry; with neither, the answer is an immediate
  // cancel, still delivered on the next tick.
  if (mPrompts->PromptForText(text, bounds, str, done))
    return;
  if (mTextEntry)
  {
    TouchOverlay(*mTextEntry, [&] { mTextEntry->Open(text, bounds, str, done); });
    return;
  }
  done(std::nullopt);
}

void IGraphics::CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx)
{
  OpenMenu(control, menu, bounds, valIdx, nullptr);
}

void IGraphics::OpenMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx,
                         std::shared_ptr<IPopupMenu> keepAlive)
{
  if (IPopupMenuControl* open = GetPopupMenuControl())
    TouchOverlay(*open, [&] { open->Dismiss(); });
  HideTooltip();
  // Only the newest menu's answer counts: its control may have rebuilt (and freed) an older menu.
  mMenuQuestion = std::make_shared<char>();
  std::weak_ptr<char> question = mMenuQuestion;
  // The answer also reaches the control only while the newest question is still open.
  auto done = Deferred<IPopupMenu*>([this, &control, valIdx, keepAlive, question](IPopupMenu* chosen) {
    if (question.expired())
      return;
    mMenuQuestion.reset();
    // A menu returned with no item chosen counts as no choice.
    if (chosen && !chosen->GetChosenItem())
      chosen = nullptr;
    control.OnPopupMenuSelection(chosen, valIdx);
  });
  // As with text, the provider comes first, then the built-in menu, then an immediate "nothing
  // chosen".
  if (mPrompts->ChooseFromMenu(menu, bounds, done))
    return;
  if (mPopupControl)
  {
    TouchOverlay(*mPopupControl, [&] { mPopupControl->Open(menu, bounds, done); });
    return;
  }
  done(nullptr);
}

void IGraphics::PromptForFile(const std::string& fileName, const std::string& directory, EFileAction action,
                              const std::string& ext, FileCompletion done)
{
  mPrompts->PromptForFile(
    fileName, directory, action, ext,
    Deferred<std::optional<IPromptProvider::FileChoice>>(
      [directory, done = std::move(done)](std::optional<IPromptProvider::FileChoice> choice) {
        if (!done)
          return;
        // The provider's directory wins; an empty one falls back to the directory asked with.
        if (choice && !choice->path.empty())
          done(choice->path, choice->directory.empty() ? directory : choice->directory, choice->writeMode);
        else
          done(std::string(), directory, EFileWriteMode::kCreateNew);
      }));
}

void IGraphics::PromptForColor(const IColor& start, const std::string& title, ColorCompletion done)
{
  mPrompts->PromptForColor(start, title, Deferred<std::optional<IColor>>([done = std::move(done)](std::optional<IColor> c) {
                             if (done)
                               done(c);
                           }));
}

void IGraphics::ShowMessageBox(const std::string& text, const std::string& caption, EMsgBoxType type,
                               MessageCompletion done)
{
  mPrompts->ShowMessageBox(text, caption, type, Deferred<EMsgBoxResult>([done = std::move(done)](EMsgBoxResult r) {
                             if (done)
                               done(r);
                           }));
}

bool IGraphics::OpenURL(const std::string& url) { return mPrompts->OpenURL(url); }

// A new notice replaces the shown one and restarts its timer.
void IGraphics::ShowNotice(const std::string& text)
{
  HideTooltip();
  TouchOverlay(*mNotice, [&] { mNotice->ShowAtBottom(*this, text, GetBounds()); });
  mNoticeSince = mNow();
}

std::string IGraphics::GetNotice() const { return mNotice->GetStr(); }

bool IGraphics::LoadFont(const std::string& fontID, const std::string& resourceName)
{
  const auto data = mResources.Find(resourceName);
  // False without a backend or when the resource is not found.
  return mBackend && !data.empty() && mBackend->LoadFont(fontID, data);
}

IBitmap IGraphics::LoadBitmap(const std::string& fileName, int nStates, bool framesAreHorizontal)
{
  // For example "knob.png/3v": the same file with another frame count or orientation is cached
  // apart.
  const std::string key = fileName + "/" + std::to_string(nStates) + (framesAreHorizontal ? "h" : "v");
  if (auto it = mBitmapCache.find(key); it != mBitmapCache.end())
    return it->second;
  // The double-resolution resource is preferred, loaded at scale 2; otherwise the plain one at
  // scale 1.
  std::shared_ptr<APIBitmap> api = APIBitmap::FromPNG(mResources.Find(IResourceTable::At2xName(fileName)), 2);
  if (!api)
    api = APIBitmap::FromPNG(mResources.Find(fileName), 1);
  if (!api)
    return IBitmap();
  IBitmap bm(std::move(api), nStates, framesAreHorizontal, fileName);
  mBitmapCache[key] = bm;
  return bm;
}

void IGraphics::FillRect(const IColor& c, const IRECT& r, const IBlend* b)
{
  if (mBackend) mBackend->FillRect(c, r, b);
}
void IGraphics::DrawRect(const IColor& c, const IRECT& r, const IBlend* b, float thickness)
{
  if (mBackend) mBackend->DrawRect(c, r, b, thickness);
}
void IGraphics::FillRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b)
{
  if (mBackend) mBackend->FillRoundRect(c, r, radius, b);
}
void IGraphics::DrawRoundRect(const IColor& c, const IRECT& r, float radius, const IBlend* b, float thickness)
{
  if (mBackend) mBackend->DrawRoundRect(c, r, radius, b, thickness);
}
void IGraphics::DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* b, float thickness)
{
  if (mBackend) mBackend->DrawLine(c, x1, y1, x2, y2, b, thickness);
}
void IGraphics::PathClear()
{
  if (mBackend) mBackend->PathClear();
}
void IGraphics::PathRect(const IRECT& r)
{
  if (mBackend) mBackend->PathRect(r);
}
void IGraphics::PathRoundRect(const IRECT& r, float tl, float tr, float br, float bl)
{
  if (mBackend) mBackend->PathRoundRect(r, tl, tr, br, bl);
}
void IGraphics::PathMoveTo(float x, float y)
{
  if (mBackend) mBackend->PathMoveTo(x, y);
}
void IGraphics::PathLineTo(float x, float y)
{
  if (mBackend) mBackend->PathLineTo(x, y);
}
void IGraphics::PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2)
{
  if (mBackend) mBackend->PathCubicBezierTo(c1x, c1y, c2x, c2y, x2, y2);
}
void IGraphics::PathClose()
{
  if (mBackend) mBackend->PathClose();
}
void IGraphics::PathFill(const IPattern& p, const IFillOptions& o, const IBlend* b)
{
  if (mBackend) mBackend->PathFill(p, o, b);
}
void IGraphics::FillVQuads(std::span<const IVQuad> quads)
{
  if (mBackend) mBackend->FillVQuads(quads);
}
void IGraphics::FillRects(std::span<const IColoredRect> rects)
{
  if (mBackend) mBackend->FillRects(rects);
}
void IGraphics::PathStroke(const IPattern& p, float thickness, const IStrokeOptions& o, const IBlend* b)
{
  if (mBackend) mBackend->PathStroke(p, thickness, o, b);
}
void IGraphics::DrawText(const IText& t, const std::string& str, const IRECT& r, const IBlend* b)
{
  if (mBackend) mBackend->DrawText(t, str, r, b);
}
float IGraphics::MeasureText(const IText& t, const std::string& str)
{
  return mBackend ? mBackend->MeasureText(t, str) : 0.f;
}

// Text that fits, or measures 0, as with no backend, keeps its style.
IText IGraphics::FitText(const IText& t, const std::string& str, float width, float minFraction)
{
  const float w = MeasureText(t, str);
  if (w <= width || w <= 0.f)
    return t;
  IText fitted = t;
  // Widths grow with the size, but hinting and rounding do not scale exactly: step down until it fits.
  fitted.mSize = std::max(t.mSize * minFraction, std::floor(t.mSize * width / w * 4.f) / 4.f);
  while (fitted.mSize > t.mSize * minFraction && MeasureText(fitted, str) > width)
    fitted.mSize = std::max(t.mSize * minFraction, fitted.mSize - 0.25f);
  return fitted;
}

// The height is taken as the font size. Centred: a rectangle whose middle is at x 50 and text 40
// wide put its left edge at 30.
IRECT IGraphics::GetTextBounds(const IText& t, const std::string& str, const IRECT& r)
{
  const float w = MeasureText(t, str);
  float l = r.L;
  if (t.mAlign == EAlign::Center) l = r.MW() - w / 2;
  else if (t.mAlign == EAlign::Far) l = r.R - w;
  float top = r.MH() - t.mSize / 2;
  if (t.mVAlign == EVAlign::Top) top = r.T;
  else if (t.mVAlign == EVAlign::Bottom) top = r.B - t.mSize;
  return IRECT(l, top, l + w, top + t.mSize);
}
void IGraphics::DrawBitmap(const IBitmap& bm, const IRECT& r, int frame, const IBlend* b)
{
  if (mBackend) mBackend->DrawBitmap(bm, r, frame, b);
}

// False without a backend, so the caller draws directly.
bool IGraphics::StartLayer(const IRECT& r) { return mBackend && mBackend->BeginLayer(r); }

ILayerPtr IGraphics::EndLayer() { return mBackend ? mBackend->EndLayer() : nullptr; }

bool IGraphics::CheckLayer(const ILayerPtr& layer, const IRECT& r) const
{
  // A cached layer can be reused only at the current draw scale and for the same bounds.
  return layer && layer->Scale() == mDrawScale && layer->Bounds() == r;
}

void IGraphics::DrawLayer(const ILayerPtr& layer)
{
  if (mBackend && layer) mBackend->DrawLayer(*layer);
}
