#pragma once
// A small embedding host for editor tests: its own Xvfb server, a top-level window the editor is
// embedded in, real input through XTest and screenshots through XGetImage.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kit/ChildProcess.h"

extern char** environ;

// An Xvfb on a free display, ended with the object. Started() is false where none can be started.
class XvfbServer
{
public:
  // depth: bits per pixel of the screen (24 is the usual true-colour visual).
  explicit XvfbServer(int depth = 24)
  {
    int fds[2];
    if (pipe(fds) != 0)
      return;
    const std::string fd = std::to_string(fds[1]);
    // No autorepeat: a test held up by a busy machine between a key's press and its release would
    // otherwise type that key again and again, as if the user held it down.
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "2560x1600x" + std::to_string(depth),
                                     "-nolisten", "tcp", "-r"};
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0)
    {
      mPid = -1;
      close(fds[0]);
      return;
    }
    // The server writes its display number once it accepts connections: on a busy machine that may take
    // many seconds.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
    {
      const int left = int(std::chrono::ceil<std::chrono::milliseconds>(end - now).count());
      if (poll(&p, 1, left) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
        break;
      number.push_back(c);
    }
    close(fds[0]);
    if (number.empty())
      return;
    mDisplay = ":" + number;
  }
  ~XvfbServer() { End(SIGTERM); }
  // Ends the server at once, as a crash would: its clients' connections break.
  void Kill() { End(SIGKILL); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  bool Started() const { return !mDisplay.empty(); }
  const std::string& Name() const { return mDisplay; }

private:
  void End(int signal)
  {
    if (mPid <= 0)
      return;
    kill(mPid, signal);
    waitpid(mPid, nullptr, 0);
    mPid = -1;
  }

  pid_t mPid = -1;
  std::string mDisplay;
};

// The host's side: a top-level window at the screen's origin (no window manager), input and pictures.
class EmbeddingHost
{
public:
  explicit EmbeddingHost(const std::string& display, int w = 1400, int h = 1000)
  {
    mDisplay = XOpenDisplay(display.c_str());
    if (!mDisplay)
      return;
    const int screen = DefaultScreen(mDisplay);
    mTop = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, unsigned(w), unsigned(h), 0,
                               BlackPixel(mDisplay, screen), WhitePixel(mDisplay, screen));
    XMapWindow(mDisplay, mTop);
    XSync(mDisplay, False);
  }
  ~EmbeddingHost()
  {
    if (mDisplay)
    {
      XDestroyWindow(mDisplay, mTop);
      XCloseDisplay(mDisplay);
    }
  }
  EmbeddingHost(const EmbeddingHost&) = delete;
  EmbeddingHost& operator=(const EmbeddingHost&) = delete;

  bool IsOpen() const { return mDisplay != nullptr; }
  Window Top() const { return mTop; }
  void* ParentHandle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(mTop)); }

  // Children the editor made in the top-level window.
  std::vector<Window> Children()
  {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (XQueryTree(mDisplay, mTop, &root, &parent, &kids, &n))
    {
      out.assign(kids, kids + n);
      XFree(kids);
    }
    return out;
  }
  // The editor's window: the last child made in the top-level window (0: none).
  Window LastChild()
  {
    const auto kids = Children();
    return kids.empty() ? 0 : kids.back();
  }
  bool Geometry(Window w, int& x, int& y, int& width, int& height)
  {
    XWindowAttributes a;
    if (!XGetWindowAttributes(mDisplay, w, &a))
      return false;
    x = a.x, y = a.y, width = a.width, height = a.height;
    return true;
  }

  // Real input, in top-level (= screen) coordinates.
  void MoveTo(int x, int y)
  {
    XTestFakeMotionEvent(mDisplay, -1, x, y, CurrentTime);
    XFlush(mDisplay);
  }
  void Button(bool down, unsigned int button = 1)
  {
    XTestFakeButtonEvent(mDisplay, button, down ? True : False, CurrentTime);
    XFlush(mDisplay);
  }
  // Two clicks where the pointer is, queued and sent in one write: the server gives both presses its
  // times at once, however long the test is held up between its calls.
  void DoubleClick(unsigned int button = 1)
  {
    for (int i = 0; i < 2; ++i)
    {
      XTestFakeButtonEvent(mDisplay, button, True, CurrentTime);
      XTestFakeButtonEvent(mDisplay, button, False, CurrentTime);
    }
    XFlush(mDisplay);
  }
  void Key(KeySym sym, bool down)
  {
    XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, sym), down ? True : False, CurrentTime);
    XFlush(mDisplay);
  }
  void Modifier(KeySym sym, bool down) { Key(sym, down); }
  // A click at a point, with the host's loop (tick every frame) running in between.
  inline void Click(int x, int y, const std::function<void()>& tick);

  // RGB pixels of a rectangle of a window (row by row), empty on failure.
  std::vector<uint32_t> Grab(Window w, int x, int y, int width, int height)
  {
    std::vector<uint32_t> px;
    XSync(mDisplay, False);
    XImage* img = XGetImage(mDisplay, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!img)
      return px;
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i)
        px.push_back(static_cast<uint32_t>(XGetPixel(img, i, j) & 0xFFFFFF));
    XDestroyImage(img);
    return px;
  }

  Display* Dpy() const { return mDisplay; }

private:
  Display* mDisplay = nullptr;
  Window mTop = 0;
};

// Whether a window carries a property, of any type.
inline bool HasProperty(Display* d, Window w, const char* property)
{
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 1, False, AnyPropertyType, &type, &format, &n, &after,
                     &data);
  if (data)
    XFree(data);
  return type != None;
}

// The window a window manager calls active (_NET_ACTIVE_WINDOW on the root), 0 where none says.
inline Window ActiveWindow(Display* d)
{
  XSync(d, False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  Window w = 0;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                         AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
      data && format == 32 && n == 1)
    w = Window(*reinterpret_cast<const unsigned long*>(data));
  if (data)
    XFree(data);
  return w;
}

// openbox on the host's server, once it manages the host's window (framed, with its state property). Null
// with error empty where openbox is not installed, with error set where it failed.
inline std::unique_ptr<ChildProcess> StartWindowManager(EmbeddingHost& host, std::string& error)
{
  error.clear();
  const std::string openbox = ChildProcess::FindProgram("openbox");
  if (openbox.empty())
    return nullptr;
  std::unique_ptr<ChildProcess> wm = ChildProcess::Start({openbox, "--sm-disable"}, false, error);
  if (!wm)
    return nullptr;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end)
  {
    XSync(host.Dpy(), False);
    if (HasProperty(host.Dpy(), host.Top(), "WM_STATE"))
      return wm;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error = "the window manager did not take the host's window";
  return nullptr;
}

// Runs tick every frame for the given time (the host's GUI loop).
inline void RunHostLoop(int ms, const std::function<void()>& tick, int frameMs = 16)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end)
  {
    if (tick)
      tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
  }
}

// Runs the host's loop until done holds, for at most the given time (generous: a busy machine may take
// seconds over what an idle one does in a frame); whether it came.
inline bool RunHostLoopUntil(const std::function<bool()>& done, const std::function<void()>& tick, int ms = 20000,
                             int frameMs = 16)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;)
  {
    if (tick)
      tick();
    if (done())
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
  }
}

inline void EmbeddingHost::Click(int x, int y, const std::function<void()>& tick)
{
  MoveTo(x, y);
  RunHostLoop(60, tick);
  Button(true);
  RunHostLoop(60, tick);
  Button(false);
  RunHostLoop(120, tick);
}

// How many pixels of two equal-sized grabs differ, by more than tolerance in a channel.
inline int CountDifferent(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance = 0)
{
  const auto differ = [tolerance](uint32_t p, uint32_t q) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance)
        return true;
    return false;
  };
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    n += differ(a[i], b[i]);
  return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// How many distinct colours a grab holds (1 for a blank area).
inline size_t DistinctColours(std::vector<uint32_t> px)
{
  std::sort(px.begin(), px.end());
  return size_t(std::unique(px.begin(), px.end()) - px.begin());
}

// Writes a grab as PNG where ORVALEN3_EDITOR_SHOTS names a folder (for looking at by hand).
inline void SaveShot(const std::string& name, const std::vector<uint32_t>& px, int w, int h)
{
  const char* dir = std::getenv("ORVALEN3_EDITOR_SHOTS");
  if (!dir || px.size() != size_t(w) * size_t(h))
    return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      reinterpret_cast<uint32_t*>(data + j * stride)[i] = px[size_t(j) * size_t(w) + size_t(i)];
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, (std::string(dir) + "/" + name + ".png").c_str());
  cairo_surface_destroy(s);
}
