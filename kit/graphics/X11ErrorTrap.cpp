#include "kit/graphics/X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <algorithm>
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

Trapped* Find(Registry& r, Display* d)
{
  const auto it = std::find_if(r.displays.begin(), r.displays.end(), [d](const Trapped& t) { return t.display == d; });
  return it == r.displays.end() ? nullptr : &*it;
}

int OnError(Display* d, XErrorEvent* e)
{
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
} // namespace

X11ErrorTrap::X11ErrorTrap(Display* d) : mDisplay(d)
{
  if (!d)
    return;
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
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
  r.displays.push_back(Trapped{d, {}, false});
  XSetIOErrorExitHandler(d, OnIOErrorExit, nullptr);
}

X11ErrorTrap::~X11ErrorTrap()
{
  if (!mDisplay)
    return;
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  std::erase_if(r.displays, [this](const Trapped& t) { return t.display == mDisplay; });
  if (!r.displays.empty())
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
