#include "kit/graphics/X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORVALEN3_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ORVALEN3_LEAK_CHECKED 1
#endif
#endif
#ifdef ORVALEN3_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
struct Trapped
{
  Display* display;
  X11ErrorTrap::Errors errors;
  bool lost;
};

// Xlib's handlers are process-wide, so what they read is too. The handlers run on whatever thread
// met the error, without Xlib's locks; nothing here calls Xlib while holding the mutex except to swap
// handlers, which takes no lock a handler could hold.
struct Registry
{
  std::mutex lock;
  std::vector<Trapped> displays;
  // Traps alive (some still opening their connection): the handlers stay while there are any.
  int traps = 0;
  bool errorsInstalled = false;
  bool ioInstalled = false;
  XErrorHandler previous = nullptr;
  XIOErrorHandler previousIO = nullptr;
};

Registry& Reg()
{
  static Registry registry;
  return registry;
}

// Set while this thread is inside XOpenDisplay under a trap: the connection being made is not known by
// its Display yet, and Xlib ends the process once the I/O error handler returns, so a break there jumps
// back out of Xlib instead (nothing of ours with a destructor lies in between).
struct Opening
{
  std::jmp_buf escape;
  Display* volatile broken = nullptr;
};
thread_local Opening* tOpening = nullptr;

Trapped* Find(Registry& r, Display* d)
{
  const auto it = std::find_if(r.displays.begin(), r.displays.end(), [d](const Trapped& t) { return t.display == d; });
  return it == r.displays.end() ? nullptr : &*it;
}

int OnError(Display* d, XErrorEvent* e)
{
  // An error of the connection this thread is opening (a server that answers Xlib's setup with one).
  if (tOpening)
    return 0;
  XErrorHandler next = nullptr;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    if (Trapped* t = Find(r, d))
    {
      ++t->errors.count;
      t->errors.lastResource = e->resourceid;
      return 0;
    }
    next = r.previous;
  }
  return next ? next(d, e) : 0;
}

bool MarkLost(Display* d)
{
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  Trapped* t = Find(r, d);
  if (t)
    t->lost = true;
  return t != nullptr;
}

int OnIOError(Display* d)
{
  if (Opening* opening = tOpening)
  {
    tOpening = nullptr;
    opening->broken = d;
    std::longjmp(opening->escape, 1);
  }
  if (MarkLost(d))
    return 0;
  XIOErrorHandler next = nullptr;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    next = r.previousIO;
  }
  return next ? next(d) : 0;
}

// Xlib's own exit after an I/O error on our connection: returning keeps the process; the connection
// stays dead and its calls return at once. (libX11 1.8.4 then unlocks the display's mutex once more
// than it locked it, which the thread sanitizer reports; harmless with the default mutex kind.)
void OnIOErrorExit(Display* d, void*) { MarkLost(d); }

// Our handlers, installed for one more trap (with the registry locked).
void AddTrap(Registry& r)
{
  ++r.traps;
  // Installed once for all our connections; a handler installed over ours later stays on top.
  if (!r.errorsInstalled)
  {
    r.previous = XSetErrorHandler(OnError);
    r.errorsInstalled = true;
  }
  if (!r.ioInstalled)
  {
    r.previousIO = XSetIOErrorHandler(OnIOError);
    r.ioInstalled = true;
  }
}

void AddDisplay(Registry& r, Display* d)
{
  r.displays.push_back(Trapped{d, {}, false});
  XSetIOErrorExitHandler(d, OnIOErrorExit, nullptr);
}

// XOpenDisplay, left at the first I/O error: null then, with the half-made connection abandoned.
Display* OpenEscaping(const char* name)
{
  Opening opening;
  tOpening = &opening;
  Display* volatile d = nullptr;
  if (setjmp(opening.escape) == 0)
    d = XOpenDisplay(name);
  tOpening = nullptr;
  if (opening.broken)
  {
    // Never used again: its socket is closed, what Xlib made for it is left as it is.
    ::close(ConnectionNumber(opening.broken));
    X11ErrorTrap::Abandon({opening.broken});
    return nullptr;
  }
  return d;
}
} // namespace

X11ErrorTrap::X11ErrorTrap(Display* d) : mDisplay(d)
{
  if (!d)
    return;
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  AddTrap(r);
  mInstalled = true;
  AddDisplay(r, d);
}

Display* X11ErrorTrap::Open(const char* name)
{
  if (mInstalled)
    return nullptr;
  Registry& r = Reg();
  {
    std::lock_guard<std::mutex> guard(r.lock);
    AddTrap(r);
    mInstalled = true;
  }
  Display* d = OpenEscaping(name);
  if (!d)
    return nullptr;
  std::lock_guard<std::mutex> guard(r.lock);
  AddDisplay(r, d);
  mDisplay = d;
  return d;
}

X11ErrorTrap::~X11ErrorTrap()
{
  if (!mInstalled)
    return;
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  if (mDisplay)
    std::erase_if(r.displays, [this](const Trapped& t) { return t.display == mDisplay; });
  if (--r.traps > 0)
    return;
  // The last of ours: give back the previous handlers, but only where ours is still the one on top.
  // A handler installed over ours is put straight back; ours then keeps passing everything on.
  if (r.errorsInstalled)
  {
    const XErrorHandler top = XSetErrorHandler(r.previous);
    if (top == OnError)
      r.errorsInstalled = false;
    else
      XSetErrorHandler(top);
  }
  if (r.ioInstalled)
  {
    const XIOErrorHandler top = XSetIOErrorHandler(r.previousIO);
    if (top == OnIOError)
      r.ioInstalled = false;
    else
      XSetIOErrorHandler(top);
  }
}

X11ErrorTrap::Errors X11ErrorTrap::Take()
{
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  Trapped* t = Find(r, mDisplay);
  if (!t)
    return {};
  const Errors e = t->errors;
  t->errors = {};
  return e;
}

bool X11ErrorTrap::ConnectionLost() const
{
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  const Trapped* t = Find(r, mDisplay);
  return t && t->lost;
}

void X11ErrorTrap::Abandon(std::initializer_list<const void*> leftovers)
{
#ifdef ORVALEN3_LEAK_CHECKED
  // What they hold (the connection's buffers) is passed over with them.
  for (const void* p : leftovers)
    if (p)
      __lsan_ignore_object(p);
#else
  (void)leftovers;
#endif
}

bool X11ErrorTrap::Installed()
{
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.errorsInstalled;
}
