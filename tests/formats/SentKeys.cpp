#include "formats/SentKeys.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>

namespace
{
thread_local long tSent = 0;
std::atomic<long> gSent{0};
} // namespace

long SentKeys::OnThisThread() { return tSent; }

long SentKeys::Total() { return gSent.load(); }

// Takes the place of Xlib's own for the program and the modules it loads, and passes every call on to it.
extern "C" Status XSendEvent(Display* display, Window window, Bool propagate, long mask, XEvent* event)
{
  using Send = Status (*)(Display*, Window, Bool, long, XEvent*);
  static const Send xlib = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "XSendEvent"));
  if (event && (event->type == KeyPress || event->type == KeyRelease))
  {
    ++tSent;
    ++gSent;
  }
  return xlib ? xlib(display, window, propagate, mask, event) : 0;
}
