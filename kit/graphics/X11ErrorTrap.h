#pragma once
// Keeps the errors of one of our own X display connections away from the process's error handlers:
// Xlib's default ones end the process, and a host's belong to the host. Xlib's handlers are
// process-wide, so one pair (errors, fatal I/O errors) is installed with the first trap: it takes what
// happens on a trapped connection and hands everything else to the handler that was there before. With
// the last trap it is taken out again, unless someone installed a handler over it meanwhile (theirs
// stays, and ours keeps passing through). While a connection opens ours are on top all the same, lifted
// over any installed since, which are on top again after it. A trap lives from before the connection's
// first byte (Open) or request until after it is closed; a broken connection is never closed (see
// Abandon), only its socket.
#include <initializer_list>

typedef struct _XDisplay Display;

class X11ErrorTrap
{
public:
  // A trap for a connection Open() makes.
  X11ErrorTrap() = default;
  // A trap for a connection opened already (null: none).
  explicit X11ErrorTrap(Display* d);
  ~X11ErrorTrap();
  // Opens a connection under this trap (name as for XOpenDisplay; null: $DISPLAY). Xlib's own requests
  // while it sets the connection up are trapped too: a server that goes away then gives null, where
  // Xlib's default handler would end the process. Once per trap, and for one made with no display.
  Display* Open(const char* name);
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  struct Errors
  {
    unsigned long count = 0;
    unsigned long lastResource = 0;  // the resource the last error named
  };
  // The errors since the last call (call XSync first for the requests sent so far).
  Errors Take();
  // The connection broke (the server went away): nothing more can be sent on it. Thread-safe; set by the
  // thread that met the break before its call returns.
  bool ConnectionLost() const;
  // What belonged to a broken connection (the Display, its client-side structures) and can never be
  // freed, as freeing calls into it: a leak on purpose, which leak checkers are told to pass over.
  static void Abandon(std::initializer_list<const void*> leftovers);
  // Closes the socket of a broken connection, abandoned otherwise: nothing reads or writes it again.
  static void CloseSocket(Display* d);

  // Whether the process-wide handlers are ours at the moment (tests).
  static bool Installed();

private:
  Display* mDisplay = nullptr;
  // Whether this trap counts among the users of the process-wide handlers.
  bool mInstalled = false;
};
