#pragma once
// Whether a key press types text or moves something.
#include "kit/graphics/IGraphicsStructs.h"

// True for a key that types printable text (no Ctrl or Alt held): text entries take its text, not its key
// code, since a window may give "." and Delete, or "(" and Down, the same code.
inline bool TypesText(const IKeyPress& key)
{
  const auto c = key.utf8.empty() ? 0 : static_cast<unsigned char>(key.utf8[0]);
  return !key.C && !key.A && c >= 0x20 && c != 0x7F;
}
