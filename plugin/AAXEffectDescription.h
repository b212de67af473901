#pragma once
// What the AAX build registers with the host: the effect, its algorithm configurations and the
// package data.

#include "kit/AAX_ICollection.h"

AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
