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
  // Connections being opened now. Meanwhile ours are on top, lifted over what was there (null: ours
  // were), which goes back on top after the last: Xlib ends the process once an I/O error handler
  // returns on a connection with no exit handler of ours yet.
  int opening = 0;
  XErrorHandler lifted = nullptr;
  XIOErrorHandler liftedIO = nullptr;
  // The handlers ours sit below in the chain (installed over ours since, and then lifted over), the
  // last first: each chains down to ours again, so the errors of others go through them in turn and
  // then to the previous one.
  std::vector<XErrorHandler> above;
  std::vector<XIOErrorHandler> aboveIO;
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

// How many handlers above ours an error of another connection went through on this thread so far.
thread_local std::size_t tPassedAbove = 0;
thread_local std::size_t tPassedAboveIO = 0;

// The handler an error ours does not take goes to next: each one above ours in turn (the last
// installed first), then the one below (with the registry locked). aboveOurs: whether it is above.
template <typename Handler>
Handler NextHandler(const std::vector<Handler>& above, Handler below, std::size_t passed, bool& aboveOurs)
{
  aboveOurs = passed < above.size();
  return aboveOurs ? above[above.size() - 1 - passed] : below;
}

// Calls a handler above ours, counted while it runs: it may chain back down to ours.
template <typename Call>
int CallAbove(std::size_t& passed, Call call)
{
  ++passed;
  const int result = call();
  --passed;
  return result;
}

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
  bool aboveOurs = false;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    if (Trapped* t = Find(r, d))
    {
      ++t->errors.count;
      t->errors.lastResource = e->resourceid;
      return 0;
    }
    next = NextHandler(r.above, r.previous, tPassedAbove, aboveOurs);
  }
  if (!next)
    return 0;
  return aboveOurs ? CallAbove(tPassedAbove, [&] { return next(d, e); }) : next(d, e);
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
  bool aboveOurs = false;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    next = NextHandler(r.aboveIO, r.previousIO, tPassedAboveIO, aboveOurs);
  }
  if (!next)
    return 0;
  return aboveOurs ? CallAbove(tPassedAboveIO, [&] { return next(d); }) : next(d);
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

// Puts ours on top (set: Xlib's setter of one kind of handler); lifted: what was there (null: ours).
template <typename Handler>
void Lift(Handler (*set)(Handler), Handler ours, Handler& lifted, std::vector<Handler>& above)
{
  lifted = set(ours);
  if (lifted == ours)
    lifted = nullptr;
  else
    above.push_back(lifted);
}

// Puts what was lifted over back on top, unless a handler was installed over ours meanwhile: that one
// stays, and ours below it go on passing to the lifted one.
template <typename Handler>
void Lower(Handler (*set)(Handler), Handler ours, Handler& lifted, std::vector<Handler>& above)
{
  if (!lifted)
    return;
  const Handler top = set(lifted);
  if (top == ours)
    above.pop_back();
  else
    set(top);
  lifted = nullptr;
}

// Takes ours out of the chain where ours is on top: what is below goes back (one lifted over that
// has not gone back yet, else the one there before ours). installed: whether ours is in the chain still.
template <typename Handler>
void Remove(Handler (*set)(Handler), Handler ours, Handler previous, std::vector<Handler>& above, bool& installed)
{
  const Handler top = set(above.empty() ? previous : above.back());
  if (top != ours)
    set(top);
  else if (above.empty())
    installed = false;
  else
    above.pop_back();
}

// Ours on top for one more connection being opened, and back where they were after the last.
void BeginOpening(Registry& r)
{
  if (r.opening++ > 0)
    return;
  Lift(XSetErrorHandler, OnError, r.lifted, r.above);
  Lift(XSetIOErrorHandler, OnIOError, r.liftedIO, r.aboveIO);
}
void EndOpening(Registry& r)
{
  if (--r.opening > 0)
    return;
  Lower(XSetErrorHandler, OnError, r.lifted, r.above);
  Lower(XSetIOErrorHandler, OnIOError, r.liftedIO, r.aboveIO);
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
    X11ErrorTrap::CloseSocket(opening.broken);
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
    BeginOpening(r);
  }
  Display* d = OpenEscaping(name);
  std::lock_guard<std::mutex> guard(r.lock);
  // The connection's own exit handler is in place before another can be on top again.
  if (d)
    AddDisplay(r, d);
  EndOpening(r);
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
    Remove(XSetErrorHandler, OnError, r.previous, r.above, r.errorsInstalled);
  if (r.ioInstalled)
    Remove(XSetIOErrorHandler, OnIOError, r.previousIO, r.aboveIO, r.ioInstalled);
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

void X11ErrorTrap::CloseSocket(Display* d)
{
  if (d)
    ::close(ConnectionNumber(d));
}

bool X11ErrorTrap::Installed()
{
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.errorsInstalled;
}
