#pragma once
// XInput 2's raw button presses on one of our display connections: every press on the screen, whoever it
// is for or grabs. Set up and selected through the connection's XCB side, where a server lost meanwhile
// is a reply that never comes (libXi's first calls on a connection dereference the answers they did not
// get, and end the process); their events are read by a hook of our own instead of libXi's.

typedef struct _XDisplay Display;
union _XEvent;

namespace X11RawPresses
{
struct Press
{
  int button = 0;
  unsigned long time = 0;  // server time
};

// XInput 2's major opcode when the server has 2.2, with the hook that reads its events set on d; -1 when
// it has not, or the connection is lost meanwhile. Once per connection.
int Enable(Display* d);
// Starts or stops the presses on the root window (an error, a lost connection included, is ours).
void Select(Display* d, bool watch);
// The press an event is: one of XInput 2 (opcode as Enable gave it) read by the hook.
bool Read(Display* d, const union _XEvent& e, int opcode, Press& press);
} // namespace X11RawPresses
