#pragma once
// The measurement objects and counters the plug-in's audio path owns.
#include <array>
#include <memory>

#include "engine/ChannelConfig.h"
#include "engine/ChannelWeights.h"
#include "engine/LoudnessAlert.h"
#include "engine/LoudnessEngine.h"
#include "engine/TruePeakLimiter.h"
#include "engine/WeightingFilter.h"
#include "plugin/RefreshTick.h"
#include "plugin/SampleClock.h"
#include "plugin/HostTable.h"
