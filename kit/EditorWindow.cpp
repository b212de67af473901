/*
 * Opens the delegate's editor in an X11 child window and serves its frames from two sources. Each
 * host call stamps the time and runs under the delegate's editor scope; the own thread wakes once
 * per frame period and takes over only when no host call came for four periods, and then only if
 * it gets the scope without waiting. The destructor stops and joins that thread before closing the
 * window and the delegate's editor.
 */
#include "kit/EditorWindow.h"

#include <algorithm>

#include "kit/IEditorDelegate.h"
#include "kit/graphics/IGraphics.h"

namespace
{
// Host silence longer than this many frames hands the window to its own thread.
constexpr int kHostSilentFrames = 4;
} // namespace

std::unique_ptr<EditorWindow> EditorWindow::Open(IEditorDelegate& delegate, unsigned long parent, IdleFunc idle,
                                                 X11Window::ResizeRequestFunc onResize)
{
  IEditorDelegate::EditorScope scope(delegate);
  if (delegate.GetUI())
    return nullptr;  // one editor per instance
  IGraphics* g = delegate.OpenWindow();
  if (!g)
    return nullptr;
  // The fps is clamped to 1..240 first, so 60 fps gives a period of 16,666,666 ns and 0 fps gives
  // one second.
  std::unique_ptr<EditorWindow> w(new EditorWindow(delegate, std::move(idle), g->FPS()));
  w->mWindow = X11Window::Open(*g, parent, std::move(onResize));
  if (!w->mWindow)
  {
    delegate.CloseWindow();
    return nullptr;
  }
  w->mWindow->Frame();
  // Stamped before the thread starts: a stamp of 0 would read as a long host silence, and the own
  // thread would take over at once.
  w->NoteHostTime();
  // The raw pointer holds because the destructor joins this thread before any member is destroyed.
  w->mOwnThread = std::thread([raw = w.get()] { raw->OwnLoop(); });
  return w;
}

EditorWindow::EditorWindow(IEditorDelegate& delegate, IdleFunc idle, int fps)
  : mDelegate(delegate), mIdle(std::move(idle)),
    mFramePeriod(std::chrono::nanoseconds(1000000000LL / std::clamp(fps, 1, 240)))
{
}

EditorWindow::~EditorWindow()
{
  {
    std::lock_guard<std::mutex> lock(mLoopMutex);
    mStop = true;
  }
  mLoopWake.notify_all();
  // The own thread only ever tries the editor scope, so joining cannot wait on a scope held here.
  if (mOwnThread.joinable())
    mOwnThread.join();
  IEditorDelegate::EditorScope scope(mDelegate);
  // The window goes first, still inside the scope, before the delegate closes its editor.
  mWindow.reset();
  mDelegate.CloseWindow();
}

void EditorWindow::FrameIfDue()
{
  const Clock::time_point now = Clock::now();
  // A little early is on time: host timers jitter around the frame period.
  if (now - mLastFrame < mFramePeriod * 9 / 10)
  {
    mWindow->ProcessEvents();
    return;
  }
  mLastFrame = now;
  if (mIdle)
    mIdle();
  mWindow->Frame();
}

void EditorWindow::HostTick()
{
  NoteHostTime();
  IEditorDelegate::EditorScope scope(mDelegate);
  FrameIfDue();
}

void EditorWindow::HostEvents()
{
  NoteHostTime();
  IEditorDelegate::EditorScope scope(mDelegate);
  mWindow->ProcessEvents();
}

void EditorWindow::HostResized(int width, int height)
{
  IEditorDelegate::EditorScope scope(mDelegate);
  mWindow->SetSizeFromHost(width, height);
}

void EditorWindow::ConstrainSize(int& width, int& height)
{
  IEditorDelegate::EditorScope scope(mDelegate);
  mWindow->ConstrainSize(width, height);
}

void EditorWindow::GetSize(int& width, int& height)
{
  IEditorDelegate::EditorScope scope(mDelegate);
  width = mWindow->PixelWidth();
  height = mWindow->PixelHeight();
}

void EditorWindow::HostFocus(bool focus)
{
  IEditorDelegate::EditorScope scope(mDelegate);
  mWindow->SetFocus(focus);
}

bool EditorWindow::HostKey(const IKeyPress& key, bool press)
{
  IEditorDelegate::EditorScope scope(mDelegate);
  return mWindow->KeyFromHost(key, press);
}

void EditorWindow::OwnLoop()
{
  std::unique_lock<std::mutex> lock(mLoopMutex);
  // The wait returns true only once mStop is set; each plain timeout runs one pass of the body.
  while (!mLoopWake.wait_for(lock, mFramePeriod, [this] { return mStop; }))
  {
    const Clock::duration silent =
      Clock::now().time_since_epoch() - Clock::duration(mLastHostCall.load(std::memory_order_relaxed));
    if (silent < mFramePeriod * kHostSilentFrames)
      continue;
    // Released while framing so the destructor can set mStop without waiting for a frame to
    // finish.
    lock.unlock();
    {
      // Never waits: a host call holding the scope serves this frame itself.
      IEditorDelegate::EditorScope scope(mDelegate, std::try_to_lock);
      if (scope.Owns())
        FrameIfDue();
    }
    lock.lock();
  }
}
