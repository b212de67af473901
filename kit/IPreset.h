#pragma once
// One preset slot: a name and the state chunk it restores.
#include <cstring>

#include "kit/IByteChunk.h"

struct IPreset
{
  static constexpr int kMaxNameLen = 256; // with the terminating NUL

  IPreset() { SetName("empty"); }

  // Copies at most 255 bytes, never splitting a UTF-8 character.
  void SetName(const char* name)
  {
    size_t n = name ? strnlen(name, kMaxNameLen) : 0;
    if (n >= static_cast<size_t>(kMaxNameLen))
    {
      n = kMaxNameLen - 1;
      while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    }
    if (n > 0)
      std::memcpy(mName, name, n);
    mName[n] = '\0';
  }

  bool mInitialized = false;
  char mName[kMaxNameLen] = {};
  IByteChunk mChunk;
};
