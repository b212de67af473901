#include "kit/graphics/X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <atomic>

#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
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

// Xlib's own set-up of a new connection's locks, exported though not declared for clients: XOpenDisplay
// calls it once the connection's exit handler is set and before the connection's first request.
extern "C" int (*_XInitDisplayLock_fn)(Display* d);

// What every copy of this code in a process shares (each plug-in module a host loads carries one, and
// Xlib's handler slots are the process's). The layout is shared too: change anything here, and the
// namespace's version goes up with it.
namespace kit_x11_error_trap_v1
{
using InitDisplayLock = int (*)(Display*);

struct Trapped
{
  Display* display;
  X11ErrorTrap::Errors errors;
  bool lost;
};

// The handler of ours lifted on top while connections open, and what it passes the errors of other
// connections to: the handlers it was lifted over, the last first. Kept after it is lowered for a call
// already under way; a chain that reaches the base handler of ours goes on down from there.
template <typename Handler>
struct Lifting
{
  std::vector<Handler> over;
  bool lifted = false;
  // Whether it may be in Xlib's chain still (a handler installed over it while it was on top stays).
  bool inChain = false;
};

// Set while a thread is inside XOpenDisplay under a trap: the connection being made is not known by its
// Display yet, and Xlib ends the process once the I/O error handler returns, so a break there jumps back
// out of Xlib instead (nothing of ours with a destructor lies in between).
struct Opening
{
  std::jmp_buf escape;
  Display* volatile broken = nullptr;
};

// A thread inside an open or a handler of ours. Kept here rather than in thread-local storage: a module
// a host may unload leaves none behind.
struct ThreadState
{
  std::thread::id thread;
  Opening* opening = nullptr;
  // How many handlers the lifted handler of ours passed an error of another connection to on this thread
  // so far: a handler it passes to may have been installed over it, and so call it again.
  std::size_t passedUp = 0;
  std::size_t passedUpIO = 0;
};

// The functions Xlib calls: those of the copy that made the registry, whichever copy installs them, so a
// chain never holds two of ours that pass to each other.
struct Handlers
{
  XErrorHandler error;
  XErrorHandler errorLifted;
  XIOErrorHandler io;
  XIOErrorHandler ioLifted;
  XIOErrorExitHandler exit;
  XIOErrorExitHandler exitWhileOpening;
  InitDisplayLock initDisplayLock;
};

// The handlers run on whatever thread met the error, without Xlib's locks; nothing here calls Xlib
// while holding the mutex except to swap handlers, which takes no lock a handler could hold.
struct Registry
{
  explicit Registry(const Handlers& h) : handlers(h) {}
  const Handlers handlers;
  std::mutex lock;
  std::vector<Trapped> displays;
  std::vector<ThreadState> threads;
  // Traps alive (some still opening their connection): the handlers stay while there are any.
  int traps = 0;
  bool errorsInstalled = false;
  bool ioInstalled = false;
  XErrorHandler previous = nullptr;
  XIOErrorHandler previousIO = nullptr;
  // Connections being opened now. Meanwhile a handler of ours is on top, lifted over the ones that were
  // there (installed over ours since), which are on top again after the last: Xlib ends the process
  // once an I/O error handler returns on a connection with no exit handler of ours yet.
  int opening = 0;
  Lifting<XErrorHandler> lifting;
  Lifting<XIOErrorHandler> liftingIO;
  // Xlib's set-up of a connection's locks, which ours runs first while it stands in for it.
  std::atomic<InitDisplayLock> initLock{nullptr};
  bool initLockHooked = false;
};

// The registry, made by the first copy that needs it, in that copy's storage. Never destroyed: an
// exit() while an editor's thread still meets errors leaves it in use to the end.
struct Shared
{
  std::atomic<Registry*> registry{nullptr};
  std::mutex making;
  alignas(Registry) unsigned char storage[sizeof(Registry)];
};
static_assert(std::is_trivially_destructible_v<Shared>, "nothing runs at exit");

// One for the process: GCC makes it a unique symbol, which the modules export (their version scripts)
// and the dynamic linker then binds every module to the first one loaded, even one loaded privately.
// Its name carries the layout's version and size.
template <std::size_t Size>
__attribute__((visibility("default"))) inline constinit Shared gShared{};
} // namespace kit_x11_error_trap_v1

namespace
{
using namespace kit_x11_error_trap_v1;

int OnError(Display* d, XErrorEvent* e);
int OnErrorLifted(Display* d, XErrorEvent* e);
int OnIOError(Display* d);
int OnIOErrorLifted(Display* d);
void OnIOErrorExit(Display* d, void*);
void OnIOErrorExitWhileOpening(Display* d, void*);
int InitDisplayLockHooked(Display* d);

Registry& Reg()
{
  Shared& s = gShared<sizeof(Registry)>;
  if (Registry* r = s.registry.load(std::memory_order_acquire))
    return *r;
  std::lock_guard<std::mutex> guard(s.making);
  Registry* r = s.registry.load(std::memory_order_relaxed);
  if (!r)
  {
    r = std::construct_at(reinterpret_cast<Registry*>(s.storage),
                          Handlers{OnError, OnErrorLifted, OnIOError, OnIOErrorLifted, OnIOErrorExit,
                                   OnIOErrorExitWhileOpening, InitDisplayLockHooked});
    s.registry.store(r, std::memory_order_release);
  }
  return *r;
}

// This thread's state (with the registry locked), null when it has none.
ThreadState* Here(Registry& r)
{
  const std::thread::id self = std::this_thread::get_id();
  const auto it =
    std::find_if(r.threads.begin(), r.threads.end(), [self](const ThreadState& t) { return t.thread == self; });
  return it == r.threads.end() ? nullptr : &*it;
}
ThreadState& HereOrNew(Registry& r)
{
  if (ThreadState* t = Here(r))
    return *t;
  return r.threads.emplace_back(ThreadState{std::this_thread::get_id()});
}
// Drops this thread's state once it holds nothing (with the registry locked).
void Tidy(Registry& r)
{
  const std::thread::id self = std::this_thread::get_id();
  std::erase_if(r.threads, [self](const ThreadState& t) {
    return t.thread == self && !t.opening && t.passedUp == 0 && t.passedUpIO == 0;
  });
}

// The connection this thread opens under a trap now (null: none); taken: no longer.
Opening* OpeningHere(bool take)
{
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  ThreadState* t = Here(r);
  Opening* opening = t ? t->opening : nullptr;
  if (opening && take)
  {
    t->opening = nullptr;
    Tidy(r);
  }
  return opening;
}

void SetOpeningHere(Opening* opening)
{
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  if (opening)
    HereOrNew(r).opening = opening;
  else if (ThreadState* t = Here(r))
  {
    t->opening = nullptr;
    Tidy(r);
  }
}

// Calls the next of the handlers the lifted one was lifted over (the previous one after the last), with
// the registry locked only to read it.
template <typename Handler, typename Call>
int PassUp(const Lifting<Handler> Registry::*lifting, Handler Registry::*previous, std::size_t ThreadState::*passed,
           Call call)
{
  Handler next = nullptr;
  bool up = false;
  Registry& r = Reg();
  {
    std::lock_guard<std::mutex> guard(r.lock);
    const ThreadState* here = Here(r);
    const std::size_t n = here ? here->*passed : 0;
    const std::vector<Handler>& over = (r.*lifting).over;
    up = n < over.size();
    next = up ? over[over.size() - 1 - n] : r.*previous;
    if (up && next)
      ++(HereOrNew(r).*passed);
  }
  if (!next)
    return 0;
  if (!up)
    return call(next);
  const int result = call(next);
  std::lock_guard<std::mutex> guard(r.lock);
  if (ThreadState* here = Here(r))
  {
    --(here->*passed);
    Tidy(r);
  }
  return result;
}

Trapped* Find(Registry& r, Display* d)
{
  const auto it = std::find_if(r.displays.begin(), r.displays.end(), [d](const Trapped& t) { return t.display == d; });
  return it == r.displays.end() ? nullptr : &*it;
}

// Whether an error is ours to take: one of the connection this thread is opening (a server that answers
// Xlib's setup with one), or of a trapped one (counted).
bool TakeError(Display* d, XErrorEvent* e)
{
  Registry& r = Reg();
  std::lock_guard<std::mutex> guard(r.lock);
  if (const ThreadState* here = Here(r); here && here->opening)
    return true;
  Trapped* t = Find(r, d);
  if (!t)
    return false;
  ++t->errors.count;
  t->errors.lastResource = e->resourceid;
  return true;
}

int OnError(Display* d, XErrorEvent* e)
{
  if (TakeError(d, e))
    return 0;
  XErrorHandler next = nullptr;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    next = r.previous;
  }
  return next ? next(d, e) : 0;
}

int OnErrorLifted(Display* d, XErrorEvent* e)
{
  if (TakeError(d, e))
    return 0;
  return PassUp(&Registry::lifting, &Registry::previous, &ThreadState::passedUp,
                [&](XErrorHandler next) { return next(d, e); });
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

// Whether an I/O error is ours to take: a trapped connection's (marked lost). One of the connection this
// thread is opening never returns (the registry is unlocked by then).
bool TakeIOError(Display* d)
{
  if (Opening* opening = OpeningHere(true))
  {
    opening->broken = d;
    std::longjmp(opening->escape, 1);
  }
  return MarkLost(d);
}

int OnIOError(Display* d)
{
  if (TakeIOError(d))
    return 0;
  XIOErrorHandler next = nullptr;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    next = r.previousIO;
  }
  return next ? next(d) : 0;
}

int OnIOErrorLifted(Display* d)
{
  if (TakeIOError(d))
    return 0;
  return PassUp(&Registry::liftingIO, &Registry::previousIO, &ThreadState::passedUpIO,
                [&](XIOErrorHandler next) { return next(d); });
}

// Xlib's own exit after an I/O error on our connection: returning keeps the process; the connection
// stays dead and its calls return at once. (libX11 1.8.4 then unlocks the display's mutex once more
// than it locked it, which the thread sanitizer reports; harmless with the default mutex kind.)
void OnIOErrorExit(Display* d, void*) { MarkLost(d); }

// A connection this thread opens under a trap has an exit handler of its own from before its first
// request: a handler the host installs over ours meanwhile, and that returns, leads here rather than to
// Xlib's exit.
void OnIOErrorExitWhileOpening(Display* d, void*) { TakeIOError(d); }
int InitDisplayLockHooked(Display* d)
{
  Registry& r = Reg();
  const InitDisplayLock original = r.initLock.load();
  const int status = original ? original(d) : 0;
  if (status == 0 && OpeningHere(false))
    XSetIOErrorExitHandler(d, r.handlers.exitWhileOpening, nullptr);
  return status;
}
// Stands in for Xlib's set-up of a connection's locks while traps are alive (with the registry locked);
// put back with the last, unless someone stood in over ours meanwhile.
void HookInitDisplayLock(Registry& r)
{
  if (r.initLockHooked)
    return;
  r.initLock = _XInitDisplayLock_fn;
  _XInitDisplayLock_fn = r.handlers.initDisplayLock;
  r.initLockHooked = true;
}
void UnhookInitDisplayLock(Registry& r)
{
  if (!r.initLockHooked || _XInitDisplayLock_fn != r.handlers.initDisplayLock)
    return;
  _XInitDisplayLock_fn = r.initLock.load();
  r.initLockHooked = false;
}

// Our handlers, installed for one more trap (with the registry locked).
void AddTrap(Registry& r)
{
  ++r.traps;
  HookInitDisplayLock(r);
  // Installed once for all our connections; a handler installed over ours later stays on top.
  if (!r.errorsInstalled)
  {
    r.previous = XSetErrorHandler(r.handlers.error);
    r.errorsInstalled = true;
  }
  if (!r.ioInstalled)
  {
    r.previousIO = XSetIOErrorHandler(r.handlers.io);
    r.ioInstalled = true;
  }
}

// Puts the lifted handler on top, over what is there unless that is the base one of ours (set: Xlib's
// setter of one kind of handler).
template <typename Handler>
void Lift(Handler (*set)(Handler), Handler base, Handler lifted, Lifting<Handler>& l)
{
  const Handler top = set(lifted);
  if (top == base)
  {
    set(base);
    return;
  }
  if (!l.inChain)
    l.over.clear();
  if (top != lifted)
    l.over.push_back(top);
  l.lifted = l.inChain = !l.over.empty();
}

// Puts back on top what the lifted handler was lifted over, unless a handler was installed over it
// meanwhile: that one stays, and ours below it go on passing to the ones lifted over.
template <typename Handler>
void Lower(Handler (*set)(Handler), Handler lifted, Lifting<Handler>& l)
{
  if (!l.lifted)
    return;
  l.lifted = false;
  const Handler top = set(l.over.back());
  if (top == lifted)
    l.inChain = false;
  else
    set(top);
}

// Ours on top for one more connection being opened, and back where they were after the last.
void BeginOpening(Registry& r)
{
  if (r.opening++ > 0)
    return;
  Lift(XSetErrorHandler, r.handlers.error, r.handlers.errorLifted, r.lifting);
  Lift(XSetIOErrorHandler, r.handlers.io, r.handlers.ioLifted, r.liftingIO);
}
void EndOpening(Registry& r)
{
  if (--r.opening > 0)
    return;
  Lower(XSetErrorHandler, r.handlers.errorLifted, r.lifting);
  Lower(XSetIOErrorHandler, r.handlers.ioLifted, r.liftingIO);
}

void AddDisplay(Registry& r, Display* d)
{
  r.displays.push_back(Trapped{d, {}, false});
  XSetIOErrorExitHandler(d, r.handlers.exit, nullptr);
}

// XOpenDisplay, left at the first I/O error: null then, with the half-made connection abandoned.
Display* OpenEscaping(const char* name)
{
  Opening opening;
  SetOpeningHere(&opening);
  Display* volatile d = nullptr;
  if (setjmp(opening.escape) == 0)
    d = XOpenDisplay(name);
  // (Taken already where Xlib was left.)
  SetOpeningHere(nullptr);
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
  UnhookInitDisplayLock(r);
  // The last of ours: give back the previous handlers, but only where ours is still the one on top.
  // A handler installed over ours is put straight back; ours then keeps passing everything on.
  if (r.errorsInstalled)
  {
    const XErrorHandler top = XSetErrorHandler(r.previous);
    if (top == r.handlers.error)
      r.errorsInstalled = false;
    else
      XSetErrorHandler(top);
  }
  if (r.ioInstalled)
  {
    const XIOErrorHandler top = XSetIOErrorHandler(r.previousIO);
    if (top == r.handlers.io)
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
