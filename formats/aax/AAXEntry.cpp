// The AAX deliverable holds the effect description; no AAX library exists here to export its
// registration entry points, so the module exports nothing (see exports.map).

#include "plugin/AAXEffectDescription.h"

// Keeps the description linked into the module.
[[maybe_unused]] static const auto kDescribe = &GetEffectDescriptions;
