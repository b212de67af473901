#include "kit/graphics/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "kit/graphics/IDesktopPromptProvider.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "kit/graphics/Utf8.h"
#include "kit/graphics/X11RawPresses.h"

namespace
{
constexpr unsigned long kDoubleClickMs = 400;
constexpr float kDoubleClickSlop = 4.f;
constexpr unsigned long kMaxResourceId = 0x1FFFFFFF;
// How long after the editor took the keyboard a host's activation may still move it (a busy host answers
// its window manager late).
constexpr std::chrono::seconds kActivationTime{2};
// How often within that time the editor takes the keyboard back: a host that takes it back again keeps it.
constexpr int kRetakes = 1;
// What one call works through at most: the rest of a backlog (a storm of keys) waits for the next calls,
// so no host call waits on it and the editor still draws.
constexpr int kMaxEventsPerCall = 1024;
constexpr std::chrono::milliseconds kMaxCallTime{50};
// Set on an editor's window while its menu or entry has the keyboard: the window it came from. Another
// editor that takes it meanwhile gives it back there, and this one's menu or entry closes.
constexpr const char* kKeysFromProperty = "_KIT_KEYS_FROM";
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                            StructureNotifyMask;

// Keys that type nothing map to the virtual key table; letters and digits to their upper-case ASCII.
int VirtualKey(KeySym sym)
{
  switch (sym)
  {
    case XK_BackSpace: return kVK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return kVK_TAB;
    case XK_Return:
    case XK_KP_Enter: return kVK_RETURN;
    case XK_Escape: return kVK_ESCAPE;
    case XK_space: return kVK_SPACE;
    case XK_Prior:
    case XK_KP_Prior: return kVK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return kVK_NEXT;
    case XK_End:
    case XK_KP_End: return kVK_END;
    case XK_Home:
    case XK_KP_Home: return kVK_HOME;
    case XK_Left:
    case XK_KP_Left: return kVK_LEFT;
    case XK_Up:
    case XK_KP_Up: return kVK_UP;
    case XK_Right:
    case XK_KP_Right: return kVK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return kVK_DOWN;
    case XK_Insert:
    case XK_KP_Insert: return kVK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return kVK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R: return kVK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return kVK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return kVK_MENU;
    default: break;
  }
  if (sym >= XK_a && sym <= XK_z)
    return int(sym - XK_a) + kVK_A;
  if (sym >= XK_A && sym <= XK_Z)
    return int(sym - XK_A) + kVK_A;
  if (sym >= XK_0 && sym <= XK_9)
    return int(sym - XK_0) + kVK_0;
  if (sym >= XK_F1 && sym <= XK_F12)
    return int(sym - XK_F1) + kVK_F1;
  return kVK_NONE;
}

// A property of 32-bit items (window lists, cardinals); empty when it is missing or of another form.
std::vector<unsigned long> Property32(Display* d, Window w, Atom property)
{
  std::vector<unsigned long> out;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, 4096, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
        Success &&
      data && format == 32)
  {
    // Xlib hands 32-bit items as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    out.assign(items, items + n);
  }
  if (data)
    XFree(data);
  return out;
}

// The character a key symbol types: Latin-1 symbols are their code point, newer ones carry it.
char32_t KeySymCodePoint(KeySym sym)
{
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
    return char32_t(sym);
  if ((sym & 0xFF000000) == 0x01000000)
    return char32_t(sym & 0x00FFFFFF);
  return 0;
}
} // namespace

bool X11Window::DisplayAvailable()
{
  // Trapped from the first byte: a server lost at any moment here ends nothing.
  X11ErrorTrap trap;
  Display* d = trap.Open(nullptr);
  if (!d)
    return false;
  XCloseDisplay(d);
  return true;
}

std::unique_ptr<X11Window> X11Window::Open(IGraphics& g, unsigned long parent, ResizeRequestFunc onResize)
{
  // X resource ids have their top three bits clear: anything else is no window.
  if (!parent || parent > kMaxResourceId || !dynamic_cast<IGraphicsCairo*>(g.GetBackend()))
    return nullptr;
  std::unique_ptr<X11Window> w(new X11Window(g, std::move(onResize)));
  if (!w->mDisplay || !w->Create(parent))
    return nullptr;
  return w;
}

X11Window::X11Window(IGraphics& g, ResizeRequestFunc onResize)
  : mGraphics(g), mSelf(std::make_shared<X11Window*>(this)), mOnResize(std::move(onResize))
{
  // The trap is in place before the connection's first byte: a server lost while it opens gives none.
  mDisplay = mTrap.Open(nullptr);
}

bool X11Window::Create(unsigned long parent)
{
  Display* d = mDisplay;
  // The handle is the host's word only: a failed check is an error our trap takes, and a clean failure.
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(d, parent, &attrs) || attrs.c_class != InputOutput)
    return false;
  mParent = parent;
  // The host's window going away reaches us as its DestroyNotify.
  XSelectInput(d, parent, StructureNotifyMask);
  const float scale = mGraphics.GetDrawScale();
  mPixelW = std::max(1, int(std::lround(mGraphics.Width() * scale)));
  mPixelH = std::max(1, int(std::lround(mGraphics.Height() * scale)));
  mShown.Show(mPixelW, mPixelH, scale);
  mWindowW = mPixelW;
  mWindowH = mPixelH;
  const int screen = DefaultScreen(d);
  XSetWindowAttributes wa{};
  wa.event_mask = kEventMask;
  wa.background_pixel = BlackPixel(d, screen);
  // Our own pixels are copied in on expose; the server need not clear first (no flicker).
  wa.background_pixmap = None;
  wa.bit_gravity = NorthWestGravity;
  mWindow = XCreateWindow(d, parent, 0, 0, unsigned(mPixelW), unsigned(mPixelH), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWEventMask | CWBackPixmap | CWBitGravity, &wa);
  // A parent that vanished meanwhile, or of another screen or depth, fails here.
  XSync(d, False);
  if (!mWindow || Lost() || mTrap.Take().count > 0)
    return false;
  const Visual* visual = DefaultVisual(d, screen);
  const int depth = DefaultDepth(d, screen);
  if ((depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
      visual->blue_mask == 0xFF)
    mGC = XCreateGC(d, mWindow, 0, nullptr);
  else
  {
    mWindowSurface = cairo_xlib_surface_create(d, mWindow, DefaultVisual(d, screen), mPixelW, mPixelH);
    if (cairo_surface_status(mWindowSurface) != CAIRO_STATUS_SUCCESS)
    {
      cairo_surface_destroy(mWindowSurface);
      mWindowSurface = nullptr;
      return false;
    }
  }
  // An invisible cursor for drags that hide it.
  char none[1] = {0};
  const Pixmap blank = XCreateBitmapFromData(d, mWindow, none, 1, 1);
  XColor black{};
  mBlankCursor = XCreatePixmapCursor(d, blank, blank, &black, &black, 0, 0);
  XFreePixmap(d, blank);
  mCursors[int(ECursor::Arrow)] = XCreateFontCursor(d, XC_left_ptr);
  mCursors[int(ECursor::SizeNWSE)] = XCreateFontCursor(d, XC_bottom_right_corner);
  mCursors[int(ECursor::Hand)] = XCreateFontCursor(d, XC_hand2);
  mKeysFromAtom = XInternAtom(d, kKeysFromProperty, False);
  XMapWindow(d, mWindow);
  XFlush(d);
  // Dialogs and links go to the desktop, above the host's window (a provider set by the caller stays).
  mGraphics.UseDesktopPrompts();
  // The host's top-level window is looked up when a dialog starts: hosts move editors between windows.
  if (auto* desktop = dynamic_cast<IDesktopPromptProvider*>(&mGraphics.GetPromptProvider()))
  {
    desktop->SetParentWindowFunc([self = std::weak_ptr<X11Window*>(mSelf)] {
      const auto w = self.lock();
      return w ? (*w)->DialogParent() : 0ul;
    });
    desktop->SetRaiseDialogFunc([self = std::weak_ptr<X11Window*>(mSelf)] {
      if (const auto w = self.lock())
        (*w)->RaiseDialog();
    });
  }
  mGraphics.SetAllControlsDirty();
  return true;
}

X11Window::~X11Window()
{
  mSelf.reset();
  if (!mDisplay)
    return;
  if (Lost())
  {
    // Nothing is closed or freed: every way to do it calls into the connection, and libX11 keeps the
    // display locked by the thread that met the break, so a call from any other thread (the host's
    // close) waits for ever. The connection, its GC, Cairo surface, window and cursors leak: the price
    // of a server that died.
    X11ErrorTrap::Abandon({mDisplay, mGC, mWindowSurface});
    // Its socket is closed all the same (nothing reads or writes a broken connection again), as a
    // connection lost while it opened is.
    X11ErrorTrap::CloseSocket(mDisplay);
    return;
  }
  if (mWindowSurface)
    cairo_surface_destroy(mWindowSurface);
  for (unsigned long c : mCursors)
    if (c)
      XFreeCursor(mDisplay, c);
  if (mBlankCursor)
    XFreeCursor(mDisplay, mBlankCursor);
  if (mGC)
    XFreeGC(mDisplay, static_cast<GC>(mGC));
  // The host may have destroyed its window, and ours with it, unseen: the trap takes that error.
  if (mWindow && !mGone)
    XDestroyWindow(mDisplay, mWindow);
  // Cairo drops its state for this connection in its close hook. A break met on this thread meanwhile
  // leaves the display locked by this thread only: closing still returns.
  XCloseDisplay(mDisplay);
}

int X11Window::ConnectionFD() const { return ConnectionNumber(mDisplay); }

bool X11Window::Lost()
{
  if (!mLost && mTrap.ConnectionLost())
    mLost = mGone = true;
  return mLost;
}

void X11Window::CheckErrors()
{
  if (Lost())
    return;
  const X11ErrorTrap::Errors errors = mTrap.Take();
  if (errors.count > 0 && (errors.lastResource == mWindow || errors.lastResource == mParent))
    mGone = true;
}

void X11Window::ProcessEvents()
{
  CheckErrors();
  if (mGone)
    return;
  mPassTargetKnown = false;
  // A pointer grab refused before is tried again while the keyboard is held.
  if (mHoldsKeys && !mWatchingPresses)
    WatchPressesElsewhere(true);
  const auto end = std::chrono::steady_clock::now() + kMaxCallTime;
  XEvent e;
  int n = 0;
  // Events read already are taken without a look at the connection (which flushes and reads every time).
  for (; n < kMaxEventsPerCall && !Lost() &&
                  (XEventsQueued(mDisplay, QueuedAlready) > 0 || XPending(mDisplay) > 0);
       ++n)
  {
    if (n % 64 == 63 && std::chrono::steady_clock::now() > end)
      break;
    XNextEvent(mDisplay, &e);
    // Only the last of a run of motions matters. Only the run read already and next in line: a search
    // of the whole queue grows with a backlog, and would take motions ahead of earlier presses.
    while (e.type == MotionNotify && n + 1 < kMaxEventsPerCall && XEventsQueued(mDisplay, QueuedAlready) > 0)
    {
      XEvent next;
      XPeekEvent(mDisplay, &next);
      if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window)
        break;
      XNextEvent(mDisplay, &e);
      ++n;
    }
    HandleEvent(e);
    // Before the next event: a key queued behind the Esc that closed a menu is already the host's.
    UpdateKeyFocus();
    mEventTime = CurrentTime;
  }
  // The keys passed on go now, not with the next frame.
  if (n > 0 && !Lost())
    XFlush(mDisplay);
}

IMouseMod X11Window::ModFromState(unsigned int state, bool left, bool right) const
{
  return IMouseMod(left, right, (state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0);
}

void X11Window::HandleEvent(const XEvent& e)
{
  if (e.type == GenericEvent)
  {
    HandlePressAnywhere(e);
    return;
  }
  if (e.type == DestroyNotify && (e.xdestroywindow.window == mWindow || e.xdestroywindow.window == mParent))
    mGone = true;
  if (e.xany.window != mWindow || mGone)
    return;
  const float scale = mGraphics.GetDrawScale();
  switch (e.type)
  {
    case Expose:
    {
      const IRECT r(float(e.xexpose.x), float(e.xexpose.y), float(e.xexpose.x + e.xexpose.width),
                    float(e.xexpose.y + e.xexpose.height));
      mExposed = mExposed.Empty() ? r : mExposed.Union(r);
      mBeyondDue = mBeyondDue || r.R > mPixelW || r.B > mPixelH;
      break;
    }
    case ConfigureNotify:
      // A host may size our window to its frame (Ardour's layout does, and lays out again whenever the
      // window changes, so it is left as the host made it): what lies beyond the editor is the host's.
      if (e.xconfigure.width != mWindowW || e.xconfigure.height != mWindowH)
      {
        mWindowW = e.xconfigure.width;
        mWindowH = e.xconfigure.height;
        mBeyondDue = true;
      }
      break;
    case ButtonPress:
    {
      mEventTime = e.xbutton.time;
      if (GrabbedPressElsewhere(e))
        break;
      const float x = e.xbutton.x / scale, y = e.xbutton.y / scale;
      const unsigned int b = e.xbutton.button;
      if (b >= 4 && b <= 7)
      {
        // Horizontal wheels (6, 7) arrive as a Shift-wheel, as most editors read it.
        IMouseMod mod = ModFromState(e.xbutton.state, false, false);
        if (b >= 6)
          mod.S = true;
        mGraphics.OnMouseWheel(x, y, mod, (b == 4 || b == 6) ? 1.f : -1.f);
        break;
      }
      if (b != Button1 && b != Button3)
        break;
      const IMouseMod mod = ModFromState(e.xbutton.state, b == Button1, b == Button3);
      const bool dbl = b == mLastPressButton && e.xbutton.time - mLastPressTime < kDoubleClickMs &&
                       std::fabs(x - mLastPressX) <= kDoubleClickSlop && std::fabs(y - mLastPressY) <= kDoubleClickSlop;
      mPressedButtons |= 1u << b;
      mLastX = x;
      mLastY = y;
      if (dbl)
      {
        mLastPressTime = 0;  // a third click starts over
        mGraphics.OnMouseDblClick(x, y, mod);
      }
      else
      {
        mLastPressTime = e.xbutton.time;
        mLastPressButton = b;
        mLastPressX = x;
        mLastPressY = y;
        mGraphics.OnMouseDown(x, y, mod);
      }
      break;
    }
    case ButtonRelease:
    {
      mEventTime = e.xbutton.time;
      if (GrabbedPressElsewhere(e))
        break;
      const unsigned int b = e.xbutton.button;
      if (b != Button1 && b != Button3)
        break;
      mPressedButtons &= ~(1u << b);
      mGraphics.OnMouseUp(e.xbutton.x / scale, e.xbutton.y / scale,
                          ModFromState(e.xbutton.state, b == Button1, b == Button3));
      break;
    }
    case MotionNotify:
    {
      const float x = e.xmotion.x / scale, y = e.xmotion.y / scale;
      if (mPressedButtons)
      {
        const bool left = (mPressedButtons & (1u << Button1)) != 0;
        mGraphics.OnMouseDrag(x, y, x - mLastX, y - mLastY,
                              ModFromState(e.xmotion.state, left, !left));
      }
      else
        mGraphics.OnMouseOver(x, y, ModFromState(e.xmotion.state, false, false));
      mLastX = x;
      mLastY = y;
      break;
    }
    case EnterNotify:
      if (!mPressedButtons)
        mGraphics.OnMouseOver(e.xcrossing.x / scale, e.xcrossing.y / scale,
                              ModFromState(e.xcrossing.state, false, false));
      break;
    case LeaveNotify:
      if (!mPressedButtons)
        mGraphics.OnMouseOut();
      break;
    case KeyPress:
      mEventTime = e.xkey.time;
      HandleKey(e, true);
      break;
    case KeyRelease: HandleKey(e, false); break;
    // Focus that merely follows the pointer, or moves for a grab, is not the keyboard's.
    case FocusIn:
      mPassTargetKnown = false;
      // The releases of keys pressed before the focus went away went elsewhere meanwhile.
      mKeptKeys.reset();
      if (e.xfocus.detail != NotifyPointer && e.xfocus.mode == NotifyNormal)
        mGraphics.OnFocusChange(true);
      break;
    case FocusOut:
      mPassTargetKnown = false;
      mCheckFocus = mHoldsKeys;
      // While a button is held the pointer grab still brings its release here.
      if (e.xfocus.detail != NotifyPointer && e.xfocus.mode == NotifyNormal && !mPressedButtons)
        mGraphics.OnFocusChange(false);
      break;
    default: break;
  }
}

void X11Window::HandleKey(const XEvent& e, bool press)
{
  XKeyEvent key = e.xkey;
  char latin[32] = {};
  KeySym sym = NoSymbol;
  XLookupString(&key, latin, sizeof(latin) - 1, &sym, nullptr);
  const unsigned int state = e.xkey.state;
  IKeyPress k;
  k.VK = VirtualKey(sym);
  k.S = (state & ShiftMask) != 0;
  k.C = (state & ControlMask) != 0;
  k.A = (state & Mod1Mask) != 0;
  // Control combinations type nothing; their key still counts.
  if (const char32_t cp = KeySymCodePoint(sym); cp && !k.C)
    k.utf8 = utf8::Encode(cp);
  const bool used = KeyFromHost(k, press);
  // A sent key is a host's forward of one it did not use: passed back, it would go round for ever. It
  // comes back while the real key is still held, in any order with the real release, and so tells
  // nothing of where that release goes.
  if (e.xkey.send_event)
    return;
  // A release goes where its press went: one whose press never came here (held down while the host had
  // the keyboard, let go after a menu took it) was the host's, whatever the open menu makes of it.
  const std::size_t code = e.xkey.keycode % mKeptKeys.size();
  if (press ? !used : !mKeptKeys[code])
    PassKeyToHost(e);
  mKeptKeys[code] = press && used;
}

bool X11Window::KeyFromHost(const IKeyPress& key, bool press)
{
  if (mGone)
    return false;
  const bool used = press ? mGraphics.OnKeyDown(key) : mGraphics.OnKeyUp(key);
  UpdateKeyFocus();
  return used;
}

void X11Window::SetFocus(bool focus)
{
  mGraphics.OnFocusChange(focus);
  UpdateKeyFocus();
}

bool X11Window::WantsKeys() const { return mGraphics.GetPopupMenuControl() || mGraphics.GetTextEntry(); }

void X11Window::UpdateKeyFocus()
{
  if (Lost() || mGone)
    return;
  bool wants = WantsKeys();
  if (!wants && !mHoldsKeys)
    return;
  if (wants && mHoldsKeys && !mCheckFocus)
    return;
  mCheckFocus = false;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(mDisplay, &focus, &revert);
  // Another editor took the keyboard for a menu or entry of its own: ours closes, as a menu does when the
  // keyboard goes elsewhere, and the keys go back where that editor had them from.
  if (unsigned long from = None; wants && mHoldsKeys && KeysTakenFrom(focus, from))
  {
    mGraphics.OnInputElsewhere();
    wants = WantsKeys();
  }
  if (wants)
  {
    const auto now = std::chrono::steady_clock::now();
    if (focus == mWindow)
    {
      // Handed to us before we asked (by the host, or another editor giving them back): from where is
      // not known, and they go back to the host.
      if (!mHoldsKeys)
      {
        MarkKeysTaken(None);
        mFocusAway = false;
        mFocusTaken = now;
        mRetakes = 0;
      }
      return;
    }
    unsigned long from = None;
    if (mHoldsKeys)
    {
      // Another application's window keeps what the user gave it.
      if (focus != None && focus != PointerRoot && !InHostWindow(focus))
      {
        mFocusAway = true;
        return;
      }
      // Within the host only the activation that follows the opening, or a return from another
      // application, is taken back, and only once: a host that takes it back again keeps it.
      if (mFocusAway)
      {
        mFocusAway = false;
        mFocusTaken = now;
        mRetakes = 0;
      }
      else if (now - mFocusTaken > kActivationTime || mRetakes >= kRetakes)
        return;
      ++mRetakes;
      // The host's activation put it where the host keeps it: that is where it goes back.
      MarkKeysTaken(focus != None ? focus : mFocusBefore);
      RequestFocus(mWindow, CurrentTime);
      return;
    }
    // Taken from another editor's menu, which closes: back to where that one had them from.
    MarkKeysTaken(KeysTakenFrom(focus, from) ? from : focus);
    mFocusAway = false;
    mFocusTaken = now;
    mRetakes = 0;
    // Taken at the time of the click that opened it: a host's activation that follows it for the same
    // click still wins, and is then taken back as the focus it had.
    RequestFocus(mWindow, mEventTime);
    return;
  }
  mHoldsKeys = false;
  WatchPressesElsewhere(false);
  const unsigned long time = std::exchange(mGiveBackTime, CurrentTime);
  // Someone else took it meanwhile: theirs.
  if (focus == mWindow)
  {
    unsigned long back = mFocusBefore;
    XWindowAttributes a;
    if (back != PointerRoot &&
        (back == None || !XGetWindowAttributes(mDisplay, back, &a) || a.map_state != IsViewable))
      back = DialogParent();
    if (!back)
      back = PointerRoot;
    RequestFocus(back, time);
    // Refused as older than our own latest take: nobody else has had it since, so it goes back now.
    if (time != CurrentTime && !mGone && !Lost())
    {
      XGetInputFocus(mDisplay, &focus, &revert);
      if (focus == mWindow)
        RequestFocus(back, CurrentTime);
    }
  }
  // Unmarked only once given back: an editor that takes the keys meanwhile finds where they came from.
  if (!mGone && !Lost())
    XDeleteProperty(mDisplay, mWindow, mKeysFromAtom);
}

void X11Window::MarkKeysTaken(unsigned long from)
{
  mHoldsKeys = true;
  mFocusBefore = from;
  const unsigned long value = from;
  XChangeProperty(mDisplay, mWindow, mKeysFromAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
  WatchPressesElsewhere(true);
}

void X11Window::WatchPressesElsewhere(bool watch)
{
  if (watch == mWatchingPresses || Lost())
    return;
  // Set up when first needed, not while the editor opens. Without XInput 2 (2.2: raw events reach us
  // whoever grabs) a press outside the window goes unheard.
  if (watch && !mXIAsked)
  {
    mXIAsked = true;
    mXIOpcode = X11RawPresses::Enable(mDisplay);
    // A server lost while asking is no server without XInput: no grab goes to it. Xlib may not have met
    // the break yet (the question went through XCB), and its next round trip would fail inside Xlib.
    if (Lost() || (mXIOpcode < 0 && xcb_connection_has_error(XGetXCBConnection(mDisplay))))
      return;
  }
  if (mXIOpcode >= 0)
  {
    X11RawPresses::Select(mDisplay, watch);
    mWatchingPresses = watch;
    return;
  }
  // Without it, the presses come to us through a pointer grab, as to any X menu: a press elsewhere then
  // closes the menu or entry and goes no further. A grab refused (another client holds one) is tried again
  // with the next events.
  if (!watch)
    XUngrabPointer(mDisplay, CurrentTime);
  else if (XGrabPointer(mDisplay, mWindow, True, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync,
                        None, None, CurrentTime) != GrabSuccess)
    return;
  mWatchingPresses = watch;
  mGrabsPointer = watch;
}

bool X11Window::GrabbedPressElsewhere(const XEvent& e)
{
  if (!mGrabsPointer)
    return false;
  const bool press = e.type == ButtonPress;
  const unsigned int bit = 1u << (e.xbutton.button % 32);
  // A release goes where its press went.
  if (!press)
    return (mPressedButtons & bit) == 0 && !PointerOnWindow();
  const bool inside = e.xbutton.x >= 0 && e.xbutton.y >= 0 && e.xbutton.x < mWindowW && e.xbutton.y < mWindowH;
  if (inside && PointerOnWindow())
    return false;
  // The wheel leaves the menu open, as it does where the presses are only heard.
  if (e.xbutton.button < 4 || e.xbutton.button > 7)
    mGraphics.OnInputElsewhere();
  return true;
}

void X11Window::HandlePressAnywhere(const XEvent& e)
{
  X11RawPresses::Press press;
  if (!mHoldsKeys || mGone || !X11RawPresses::Read(mDisplay, e, mXIOpcode, press))
    return;
  const int button = press.button;
  const unsigned long time = press.time;
  // The wheel scrolls what is under the pointer and leaves a menu open; a press on the window is its own.
  if ((button >= 4 && button <= 7) || PointerOnWindow())
    return;
  mGraphics.OnInputElsewhere();
  if (!WantsKeys() && time > 1)
    mGiveBackTime = time - 1;
}

bool X11Window::PointerOnWindow()
{
  // Down from the root through the windows under the pointer; bounded, the tree is not ours.
  Window w = DefaultRootWindow(mDisplay);
  for (int depth = 0; depth < 64; ++depth)
  {
    if (w == mWindow)
      return true;
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(mDisplay, w, &root, &child, &rx, &ry, &wx, &wy, &mask) || child == None)
      return false;
    w = child;
  }
  return false;
}

bool X11Window::KeysTakenFrom(unsigned long w, unsigned long& from)
{
  if (w == None || w == PointerRoot || w == mWindow)
    return false;
  // Another client's window: of any form, or gone meanwhile (an error the trap takes), it is none.
  const std::vector<unsigned long> items = Property32(mDisplay, w, mKeysFromAtom);
  if (items.size() != 1 || items[0] > kMaxResourceId)
    return false;
  from = items[0];
  return true;
}

bool X11Window::InHostWindow(unsigned long w)
{
  // Whether outer is inner or one of its ancestors; bounded, the tree is the host's and the server's.
  const auto encloses = [this](unsigned long outer, unsigned long inner) {
    for (int depth = 0; depth < 64 && inner; ++depth)
    {
      if (inner == outer)
        return true;
      Window root = 0, parent = 0, *kids = nullptr;
      unsigned int n = 0;
      if (!XQueryTree(mDisplay, inner, &root, &parent, &kids, &n))
        return false;
      if (kids)
        XFree(kids);
      inner = parent;
    }
    return false;
  };
  const unsigned long top = DialogParent();
  return encloses(w, mWindow) || (top && encloses(top, w));
}

void X11Window::RequestFocus(unsigned long w, unsigned long time)
{
  if (Lost())
    return;
  // The errors of what went before are judged as always.
  XSync(mDisplay, False);
  CheckErrors();
  if (mGone)
    return;
  XSetInputFocus(mDisplay, w, RevertToParent, time);
  XSync(mDisplay, False);
  mTrap.Take();
  mPassTargetKnown = false;
}

void X11Window::PassKeyToHost(const XEvent& e)
{
  if (Lost() || mGone)
    return;
  // To the window that has the focus, or else up the host's windows from ours as the server would. Asked
  // once a call: a run of keys goes to one place, and the focus moving meanwhile brings an event first.
  if (!mPassTargetKnown)
  {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(mDisplay, &focus, &revert);
    mPassTarget = focus != None && focus != PointerRoot && focus != mWindow ? focus : mParent;
    // A target gone meanwhile (its error is the trap's) takes the keys where they are.
    mPassOffsetX = mPassOffsetY = 0;
    Window child = None;
    XTranslateCoordinates(mDisplay, mWindow, mPassTarget, 0, 0, &mPassOffsetX, &mPassOffsetY, &child);
    mPassTargetKnown = true;
  }
  XEvent out = e;
  out.xkey.window = mPassTarget;
  out.xkey.subwindow = None;
  out.xkey.x = e.xkey.x + mPassOffsetX;
  out.xkey.y = e.xkey.y + mPassOffsetY;
  XSendEvent(mDisplay, mPassTarget, True, e.type == KeyPress ? KeyPressMask : KeyReleaseMask, &out);
}

void X11Window::ConstrainSize(int& width, int& height) const
{
  // The editor's own limits hold for its base size; the window is that size at the draw scale.
  const float scale = mGraphics.GetDrawScale();
  int w = int(std::lround(width / scale)), h = int(std::lround(height / scale));
  mGraphics.ClampSize(w, h);
  width = std::max(1, int(std::lround(w * scale)));
  height = std::max(1, int(std::lround(h * scale)));
}

void X11Window::SetSizeFromHost(int width, int height)
{
  const EUIResizerMode mode = mGraphics.GetResizerMode();
  // A frame kept larger than the size chosen leaves the editor at that size and scale, as a host that
  // hears nothing of the editor's size would (the rest of the frame is the host's).
  float shown = mGraphics.GetDrawScale();
  if (mShown.FrameKeptLarger(width, height))
  {
    const ShownSizes::Shown& chosen = mShown.Chosen();
    if (chosen.width == mPixelW && chosen.height == mPixelH && chosen.scale == shown)
      return;
    width = chosen.width;
    height = chosen.height;
    shown = chosen.scale;
  }
  // A host's resize changes the size, never the scale; but a size it held before, handed back instead
  // of the one asked for, goes back to the scale it was shown at (reported as a scale first).
  else
    shown = mShown.ScaleForHostSize(width, height, shown);
  if (shown != mGraphics.GetDrawScale())
  {
    mGraphics.SetResizerMode(EUIResizerMode::Scale);
    mGraphics.Resize(mGraphics.Width(), mGraphics.Height(), shown);
  }
  const float scale = mGraphics.GetDrawScale();
  ConstrainSize(width, height);
  mGraphics.SetResizerMode(EUIResizerMode::Size);
  int baseW = 0, baseH = 0;
  mGraphics.BaseSizeForPixels(width, height, baseW, baseH);
  mGraphics.Resize(baseW, baseH, scale);
  mGraphics.SetResizerMode(mode);
  // The host holds this size already: follow it without asking back.
  const ResizeRequestFunc ask = std::move(mOnResize);
  mOnResize = nullptr;
  FollowEditorSize();
  mOnResize = std::move(ask);
}

void X11Window::FollowEditorSize()
{
  const float scale = mGraphics.GetDrawScale();
  const int w = std::max(1, int(std::lround(mGraphics.Width() * scale)));
  const int h = std::max(1, int(std::lround(mGraphics.Height() * scale)));
  if (w == mPixelW && h == mPixelH)
  {
    mShown.Show(w, h, scale);
    return;
  }
  mPixelW = w;
  mPixelH = h;
  if (mOnResize)
  {
    mShown.BeginAsk(w, h, scale);
    mOnResize(w, h);
    mShown.EndAsk();
  }
  else
    mShown.Show(w, h, scale);
  // The host may have answered with a size of its own, already followed.
  if (w != mPixelW || h != mPixelH || Lost() || mGone)
    return;
  XResizeWindow(mDisplay, mWindow, unsigned(w), unsigned(h));
  mWindowW = w;
  mWindowH = h;
  if (mWindowSurface)
    cairo_xlib_surface_set_size(mWindowSurface, w, h);
  mGraphics.SetAllControlsDirty();
}

void X11Window::UpdateCursor()
{
  const bool hide = mGraphics.IsMouseCursorHidden();
  const int shape = int(mGraphics.GetMouseCursor());
  if ((hide == mCursorHidden && shape == mCursorShape) || Lost())
    return;
  mCursorHidden = hide;
  mCursorShape = shape;
  XDefineCursor(mDisplay, mWindow, hide ? mBlankCursor : mCursors[std::clamp(shape, 0, 2)]);
}

void X11Window::Blit(const IRECT& pixels)
{
  auto* backend = dynamic_cast<IGraphicsCairo*>(mGraphics.GetBackend());
  cairo_surface_t* back = backend ? backend->Surface() : nullptr;
  if (!back || Lost())
    return;
  if (mGC)
  {
    // The image surface's ARGB words are the visual's pixels: hand them over without a copy.
    cairo_surface_flush(back);
    const int bw = cairo_image_surface_get_width(back), bh = cairo_image_surface_get_height(back);
    const int l = std::clamp(int(std::floor(pixels.L)), 0, bw), t = std::clamp(int(std::floor(pixels.T)), 0, bh);
    const int r = std::clamp(int(std::ceil(pixels.R)), 0, bw), b = std::clamp(int(std::ceil(pixels.B)), 0, bh);
    if (r <= l || b <= t)
      return;
    const int screen = DefaultScreen(mDisplay);
    XImage* img = XCreateImage(mDisplay, DefaultVisual(mDisplay, screen), unsigned(DefaultDepth(mDisplay, screen)),
                               ZPixmap, 0, reinterpret_cast<char*>(cairo_image_surface_get_data(back)),
                               unsigned(bw), unsigned(bh), 32, cairo_image_surface_get_stride(back));
    if (!img)
      return;
    // The words are in this machine's byte order; Xlib swaps for a server of the other.
    img->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(mDisplay, mWindow, static_cast<GC>(mGC), img, l, t, l, t, unsigned(r - l), unsigned(b - t));
    img->data = nullptr;  // cairo's
    XDestroyImage(img);
    return;
  }
  cairo_t* cr = cairo_create(mWindowSurface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, back, 0, 0);
  const double l = std::floor(pixels.L), t = std::floor(pixels.T);
  cairo_rectangle(cr, l, t, std::ceil(pixels.R) - l, std::ceil(pixels.B) - t);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mWindowSurface);
}

void X11Window::ClearBeyondEditor()
{
  mBeyondDue = false;
  if (Lost() || (mWindowW <= mPixelW && mWindowH <= mPixelH))
    return;
  // The window's background colour, as a host's frame without one of its own shows.
  const IRECT right(float(mPixelW), 0.f, float(mWindowW), float(mWindowH));
  const IRECT below(0.f, float(mPixelH), float(std::min(mPixelW, mWindowW)), float(mWindowH));
  if (mGC)
  {
    XSetForeground(mDisplay, static_cast<GC>(mGC), BlackPixel(mDisplay, DefaultScreen(mDisplay)));
    for (const IRECT& r : {right, below})
      if (r.W() > 0.f && r.H() > 0.f)
        XFillRectangle(mDisplay, mWindow, static_cast<GC>(mGC), int(r.L), int(r.T), unsigned(r.W()),
                       unsigned(r.H()));
    return;
  }
  cairo_xlib_surface_set_size(mWindowSurface, std::max(mWindowW, mPixelW), std::max(mWindowH, mPixelH));
  cairo_t* cr = cairo_create(mWindowSurface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const IRECT& r : {right, below})
    if (r.W() > 0.f && r.H() > 0.f)
      cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mWindowSurface);
}

void X11Window::Frame()
{
  ProcessEvents();
  if (mGone)
    return;
  mGraphics.OnGUIIdle();
  // Focus that went to another application brings us no event when the host is activated again.
  if (mHoldsKeys && mFrames % 8 == 0)
    mCheckFocus = true;
  UpdateKeyFocus();
  FollowEditorSize();
  mShown.FramePassed();
  UpdateCursor();
  IRECT area;
  if (mGraphics.IsDirty(area))
  {
    // A whole pixel around the area: anti-aliased edges reach past a control's rectangle.
    const IRECT padded = area.GetPadded(1.f);
    mGraphics.Draw(padded);
    const IRECT px = padded.GetScaled(mGraphics.GetDrawScale());
    mExposed = mExposed.Empty() ? px : mExposed.Union(px);
  }
  if (!mExposed.Empty())
  {
    Blit(mExposed);
    mExposed = IRECT();
  }
  if (mBeyondDue)
    ClearBeyondEditor();
  // A few times a second is soon enough for a dialog that is still coming up.
  if (++mFrames % 8 == 0)
    AdoptDialog();
  if (!Lost())
    XFlush(mDisplay);
}

int X11Window::DialogPid() const
{
  auto* desktop = dynamic_cast<IDesktopPromptProvider*>(&mGraphics.GetPromptProvider());
  const ChildProcess* child = desktop ? desktop->GetDialogProcess() : nullptr;
  return child ? int(child->Pid()) : 0;
}

unsigned long X11Window::DialogWindow(int pid)
{
  // Without a window manager that lists its clients there is nothing to stay above.
  const Atom clients = XInternAtom(mDisplay, "_NET_CLIENT_LIST", True);
  const Atom wmPid = XInternAtom(mDisplay, "_NET_WM_PID", True);
  if (!pid || clients == None || wmPid == None)
    return 0;
  for (const unsigned long w : Property32(mDisplay, DefaultRootWindow(mDisplay), clients))
  {
    const std::vector<unsigned long> owner = Property32(mDisplay, w, wmPid);
    if (owner.size() == 1 && owner[0] == static_cast<unsigned long>(pid))
      return w;
  }
  return 0;
}

void X11Window::AdoptDialog()
{
  const int pid = DialogPid();
  if (!pid || pid == mAdoptedPid || Lost())
    return;
  const unsigned long w = DialogWindow(pid);
  if (!w)
    return;
  mAdoptedPid = pid;
  Window parent = 0;
  if (!XGetTransientForHint(mDisplay, w, &parent))
    if (const unsigned long host = DialogParent())
      XSetTransientForHint(mDisplay, w, host);
}

void X11Window::RaiseDialog()
{
  CheckErrors();
  const unsigned long w = mGone ? 0 : DialogWindow(DialogPid());
  if (!w)
    return;
  // Asked as the user's own request (source 2): a window manager's focus-stealing rules let it through.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(mDisplay, "_NET_ACTIVE_WINDOW", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = 2;
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(mDisplay, DefaultRootWindow(mDisplay), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(mDisplay);
}

unsigned long X11Window::DialogParent()
{
  CheckErrors();
  if (mGone)
    return 0;
  // None until some window manager has set it on a window: then there is none to look for.
  const Atom wmState = XInternAtom(mDisplay, "WM_STATE", True);
  unsigned long w = mWindow;
  // Bounded: the tree is the host's and the server's, not ours.
  for (int depth = 0; depth < 64; ++depth)
  {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(mDisplay, w, &root, &parent, &kids, &n))
      return 0;
    if (kids)
      XFree(kids);
    if (!parent || parent == root)
      return w;
    w = parent;
    if (wmState == None)
      continue;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(mDisplay, w, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data);
    if (data)
      XFree(data);
    if (status == Success && type != None)
      return w;
  }
  return 0;
}
