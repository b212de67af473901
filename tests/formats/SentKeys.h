#pragma once
// The keys this test program sends to X windows with XSendEvent, as an editor passes on to the host the
// keys it does not use. Xlib's function is wrapped for the whole program, so a module loaded with dlopen
// sends through the wrapper too; the count per thread lets a host tell what one of its calls into the
// module sent from what the module's own threads sent meanwhile.
class SentKeys
{
public:
  // Key presses and releases sent so far from the calling thread.
  static long OnThisThread();
  // And from every thread.
  static long Total();
};
