// The AAX deliverable holds the effect description; no AAX library exists here to export its
// registration entry points, so the module exports nothing (see exports.map).

#include "plugin/AAXEffectDescription.h"

// Keeps the description linked into the module: an unused static alone is dropped by the compiler,
// and then nothing pulls the description out of the core library.
[[gnu::used]] static const auto kDescribe = &GetEffectDescriptions;
