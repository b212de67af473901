#pragma once
// The measurement objects and counters the plug-in's audio path owns.
#include <array>
#include <memory>

#include "engine/ChannelConfig.h"
#include "engine/ChannelWeights.h"
#include "engine/LoudnessEngine.h"
#include "engine/WeightingFilter.h"
#include "plugin/RefreshTick.h"
#include "plugin/SampleClock.h"
#include "kit/IPlugConstants.h"

// Host numbers whose behaviour differs on the audio path.
namespace AudioPathHost
{
inline constexpr EHost kProtools = 2;
inline constexpr EHost kCakewalk = 5;
inline constexpr EHost kFLStudio = 7;
inline constexpr EHost kAbletonLive = 9;
inline constexpr EHost kLogicPro = 21;
inline constexpr EHost kGarageband = 22;
inline constexpr EHost kStudioOne = 26;
inline constexpr EHost kWavelab = 31;
inline constexpr EHost kBitwigStudio = 34;
inline constexpr EHost kWaveform = 38;
inline constexpr EHost kSadie = 45;
} // namespace AudioPathHost
