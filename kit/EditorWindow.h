#pragma once
// An open editor in a host's window: the delegate's graphics context in an X11 child window, opened and
// closed with the delegate's OnUIOpen/OnUIClose. Time comes from the host (its idle calls, or the run
// loop timer and the connection's file descriptor); when none has come for a few frames, the window's
// own thread serves it. Either way every piece of editor work runs inside the delegate's editor scope,
// so one thread at a time touches the controls.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "kit/graphics/X11Window.h"

class IEditorDelegate;

class EditorWindow
{
public:
  // Editor work of the host's idle (readouts, meters, editor resize); runs once per frame.
  using IdleFunc = std::function<void()>;

  // Null when no editor could be made or no window opened (the delegate's editor is closed again).
  static std::unique_ptr<EditorWindow> Open(IEditorDelegate& delegate, unsigned long parent, IdleFunc idle,
                                            X11Window::ResizeRequestFunc onResize);
  // Whether an editor window could be opened in this process now.
  static bool Available() { return X11Window::DisplayAvailable(); }
  // Stops the own thread, closes the window, then the delegate's editor.
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  // The host's periodic call: events, and a frame when one is due.
  void HostTick();
  // The host saw the connection readable: events only.
  void HostEvents();
  void HostResized(int width, int height);
  void ConstrainSize(int& width, int& height);
  void HostFocus(bool focus);
  // A key the host hands on from its own window; true when the editor used it (the host keeps the rest).
  bool HostKey(const IKeyPress& key, bool press);

  int ConnectionFD() const { return mWindow->ConnectionFD(); }
  // The server went away: the descriptor stays readable for ever and nothing is drawn any more.
  bool ConnectionLost() const { return mWindow->ConnectionLost(); }
  unsigned long WindowID() const { return mWindow->WindowID(); }
  // The window's size in pixels.
  void GetSize(int& width, int& height);
  // Milliseconds between frames.
  int FrameMs() const { return int(mFramePeriod.count() / 1000000); }

private:
  using Clock = std::chrono::steady_clock;
  EditorWindow(IEditorDelegate& delegate, IdleFunc idle, int fps);
  void FrameIfDue();
  void OwnLoop();
  void NoteHostTime() { mLastHostCall.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }

  IEditorDelegate& mDelegate;
  IdleFunc mIdle;
  std::chrono::nanoseconds mFramePeriod;
  std::unique_ptr<X11Window> mWindow;
  Clock::time_point mLastFrame{};
  std::atomic<Clock::rep> mLastHostCall{0};
  std::mutex mLoopMutex;
  std::condition_variable mLoopWake;
  bool mStop = false;
  std::thread mOwnThread;
};
