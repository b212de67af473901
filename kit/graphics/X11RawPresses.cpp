#include "kit/graphics/X11RawPresses.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlibint.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XI2proto.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// The data of a raw press's event cookie: Xlib frees it with free().
using Press = X11RawPresses::Press;

// Xlib's hook that makes a cookie of an XInput 2 event as it is read; only raw presses carry data.
Bool PressFromWire(Display* d, XGenericEventCookie* cookie, xEvent* wire)
{
  const auto* raw = reinterpret_cast<const xXIRawEvent*>(wire);
  cookie->type = raw->type & 0x7F;
  cookie->serial = _XSetLastRequestRead(d, reinterpret_cast<xGenericReply*>(wire));
  cookie->send_event = (raw->type & 0x80) != 0;
  cookie->display = d;
  cookie->extension = raw->extension;
  cookie->evtype = raw->evtype;
  cookie->data = nullptr;
  if (raw->evtype != XI_RawButtonPress)
    return False;
  auto* press = static_cast<Press*>(std::malloc(sizeof(Press)));
  if (!press)
    return False;
  press->button = int(raw->detail);
  press->time = raw->time;
  cookie->data = press;
  return True;
}

// Xlib's hook that copies such a cookie (a peek at the queue).
Bool CopyPress(Display*, XGenericEventCookie* in, XGenericEventCookie* out)
{
  *out = *in;
  out->data = nullptr;
  if (!in->data || !(out->data = std::malloc(sizeof(Press))))
    return False;
  std::memcpy(out->data, in->data, sizeof(Press));
  return True;
}
} // namespace

int X11RawPresses::Enable(Display* d)
{
  xcb_connection_t* c = XGetXCBConnection(d);
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
  if (!ext || !ext->present)
    return -1;
  xcb_generic_error_t* error = nullptr;
  xcb_input_xi_query_version_reply_t* version =
    xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), &error);
  const bool ok =
    version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 2));
  std::free(version);
  std::free(error);
  if (!ok)
    return -1;
  XESetWireToEventCookie(d, ext->major_opcode, PressFromWire);
  XESetCopyEventCookie(d, ext->major_opcode, CopyPress);
  return ext->major_opcode;
}

void X11RawPresses::Select(Display* d, bool watch)
{
  xcb_connection_t* c = XGetXCBConnection(d);
  struct
  {
    xcb_input_event_mask_t head;
    uint32_t bits;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, watch ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
  // Checked: its error comes back here instead of going to the process's error handlers.
  std::free(xcb_request_check(c, xcb_input_xi_select_events_checked(c, DefaultRootWindow(d), 1, &mask.head)));
}

bool X11RawPresses::Read(Display* d, const XEvent& e, int opcode, Press& press)
{
  XGenericEventCookie cookie = e.xcookie;
  if (opcode < 0 || e.type != GenericEvent || cookie.extension != opcode || cookie.evtype != XI_RawButtonPress ||
      !XGetEventData(d, &cookie))
    return false;
  const bool read = cookie.data != nullptr;
  if (read)
    press = *static_cast<const Press*>(cookie.data);
  XFreeEventData(d, &cookie);
  return read;
}
