#pragma once
// The editor's window on X11: a child of the window a host hands over, on a display connection of its
// own. Controls are drawn by the graphics context's Cairo backend into its image surface (the back
// buffer), and only the dirty areas are copied to the window. X events become IGraphics calls.
// Not thread-safe: the caller serialises every call (the editor scope).
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "kit/graphics/IGraphicsStructs.h"
#include "kit/graphics/ShownSizes.h"
#include "kit/graphics/X11ErrorTrap.h"

class IGraphics;
typedef struct _XDisplay Display;
union _XEvent;
typedef struct _cairo_surface cairo_surface_t;

class X11Window
{
public:
  // Asks the host to give the window this size in pixels; true when it did.
  using ResizeRequestFunc = std::function<bool(int width, int height)>;

  // Null when no display can be opened or parent is not a window. The graphics context needs an
  // IGraphicsCairo backend (it is the back buffer) and must outlive the window. X errors of the
  // window's connection never reach the host (see X11ErrorTrap); once the host's window is gone
  // nothing more is drawn.
  static std::unique_ptr<X11Window> Open(IGraphics& g, unsigned long parent, ResizeRequestFunc onResize);
  // Whether a window could be made here at all (a display can be opened).
  static bool DisplayAvailable();
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  // Every pending event.
  void ProcessEvents();
  // Events, the controls' idle work and a frame of the dirty areas.
  void Frame();
  // The host gave the window a new size (pixels): the editor takes it at its current scale, or at the
  // scale it showed that size at before (a host that refused a rescale). A frame the host keeps larger
  // than the size the editor chose leaves the editor at that size, at the frame's top-left.
  void SetSizeFromHost(int width, int height);
  // Clamps a size (pixels) to what the editor can take at its current scale.
  void ConstrainSize(int& width, int& height) const;
  // The host's word that its view gained or lost the focus. The X keyboard focus stays where it is: the
  // editor takes it only while an open menu or text entry needs keys.
  void SetFocus(bool focus);
  // A key the host took from its own window and handed on; true when the editor used it.
  bool KeyFromHost(const IKeyPress& key, bool press);

  int ConnectionFD() const;
  unsigned long WindowID() const { return mWindow; }
  int PixelWidth() const { return mPixelW; }
  int PixelHeight() const { return mPixelH; }
  // The host destroyed its window (and ours with it), or the connection broke.
  bool Gone() const { return mGone; }
  // The connection broke (the server went away): its descriptor stays readable for ever. Thread-safe.
  bool ConnectionLost() const { return mTrap.ConnectionLost(); }
  // The window dialogs belong to: the host's top-level window (the first ancestor a window manager
  // manages, or without one the last below the root); 0 when there is none.
  unsigned long DialogParent();

private:
  // Opens the connection (none: mDisplay stays null).
  X11Window(IGraphics& g, ResizeRequestFunc onResize);
  // Checks the parent and makes the window in it; false leaves nothing for the host to see.
  bool Create(unsigned long parent);
  // An error that named our window or the host's: it is gone.
  void CheckErrors();
  // Asked before every call into the connection: once it broke, nothing may call into it again.
  bool Lost();
  // Makes an open dialog that did not take its parent (zenity's file dialogs) transient for it.
  void AdoptDialog();
  // The open dialog's process, and its window among the window manager's clients (0: none yet).
  int DialogPid() const;
  unsigned long DialogWindow(int pid);
  // Asks the window manager to raise the open dialog and give it the keyboard.
  void RaiseDialog();
  void HandleEvent(const union _XEvent& e);
  void HandleKey(const union _XEvent& e, bool press);
  // Keys belong to the host except while a menu or text entry is open: the editor's window holds the
  // keyboard focus for exactly that long, and gives it back to where it came from.
  bool WantsKeys() const;
  void UpdateKeyFocus();
  // Whether w is the host's top-level window, inside it, or around the editor: the focus there while the
  // editor wants keys was put there by the host's activation and is taken back.
  bool InHostWindow(unsigned long w);
  // Notes that the editor holds the keyboard for its menu or entry and from where, and says so on its window.
  void MarkKeysTaken(unsigned long from);
  // Whether w is another editor's window that holds the keyboard for its menu or entry, and from where.
  bool KeysTakenFrom(unsigned long w, unsigned long& from);
  // A focus request on its own: its errors (a window hidden or gone meanwhile) never count as ours.
  void RequestFocus(unsigned long w, unsigned long time);
  // While the editor holds the keyboard it hears of every button press on the screen (XInput 2's raw
  // events, which leave the press to whoever it was for; without them, a pointer grab): one outside its
  // window closes the menu or entry.
  void WatchPressesElsewhere(bool watch);
  // Whether a press or release came through the grab from outside the window (a press closes the menu).
  bool GrabbedPressElsewhere(const union _XEvent& e);
  void HandlePressAnywhere(const union _XEvent& e);
  // Whether the pointer is over the editor's window itself (not over a window on top of it).
  bool PointerOnWindow();
  // Sends a key the editor did not use on to the host's window, as the server would have without us.
  void PassKeyToHost(const union _XEvent& e);
  IMouseMod ModFromState(unsigned int state, bool left, bool right) const;
  void FollowEditorSize();
  void UpdateCursor();
  void Blit(const IRECT& pixels);
  // Fills what a host's frame sized our window to beyond the editor (the rest is the host's).
  void ClearBeyondEditor();

  IGraphics& mGraphics;
  Display* mDisplay = nullptr;
  // Members go after the destructor has closed the connection: errors of the close are trapped too.
  X11ErrorTrap mTrap;
  // The dialogs' parent is asked for through this while the window lives.
  std::shared_ptr<X11Window*> mSelf;
  unsigned long mParent = 0;
  unsigned long mWindow = 0;
  unsigned long mBlankCursor = 0;
  unsigned long mCursors[3] = {0, 0, 0};
  unsigned long mWMDeleteAtom = 0;
  // On the usual 24-bit true-colour visuals the back buffer's pixels go out as they are (XPutImage);
  // other visuals go through Cairo's Xlib surface.
  void* mGC = nullptr;
  cairo_surface_t* mWindowSurface = nullptr;
  ResizeRequestFunc mOnResize;
  int mPixelW = 0, mPixelH = 0;
  // The X window's own size: a host may make it larger than the editor.
  int mWindowW = 0, mWindowH = 0;
  bool mBeyondDue = false;
  ShownSizes mShown;
  bool mGone = false;
  bool mLost = false;
  int mAdoptedPid = 0;
  unsigned int mFrames = 0;
  bool mCursorHidden = false;
  int mCursorShape = -1;
  IRECT mExposed;
  // Press tracking for drags and double clicks.
  unsigned int mPressedButtons = 0;
  float mLastX = 0.f, mLastY = 0.f;
  unsigned long mLastPressTime = 0;
  unsigned int mLastPressButton = 0;
  float mLastPressX = -100.f, mLastPressY = -100.f;
  // Keyboard focus: whether we took it, from where (never another editor), and whether it may have moved
  // away since.
  bool mHoldsKeys = false;
  unsigned long mFocusBefore = 0;
  bool mCheckFocus = false;
  // The time to give the keyboard back at (CurrentTime: now): just before a press elsewhere, so that
  // whatever that press gives the keyboard to wins in any order.
  unsigned long mGiveBackTime = 0;
  // XInput 2's major opcode on this connection (-1: none), whether it was asked for, and whether presses
  // are watched.
  int mXIOpcode = -1;
  bool mXIAsked = false;
  bool mWatchingPresses = false;
  bool mGrabsPointer = false;
  // When we took it for this menu or entry (or after a return from another application), how often we
  // took it back from the host since, and whether another application has had it since.
  std::chrono::steady_clock::time_point mFocusTaken{};
  int mRetakes = 0;
  bool mFocusAway = false;
  unsigned long mKeysFromAtom = 0;
  // The server time of the input event being handled (CurrentTime outside one).
  unsigned long mEventTime = 0;
  // Key codes whose press came here and was used: their release stays here too, every other one goes on
  // to the host. X's autorepeat sends a release before each repeated press, so this holds for held keys.
  std::bitset<256> mKeptKeys;
  // Where this call's keys go on to, and the offset of our window there.
  bool mPassTargetKnown = false;
  unsigned long mPassTarget = 0;
  int mPassOffsetX = 0, mPassOffsetY = 0;
};
