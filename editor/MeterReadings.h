#pragma once
// What the readouts and meters show, copied from the engine in one go so the editor never reads
// values the audio thread is writing. Defaults are the readings of an engine without data.
#include <array>

#include "engine/ChannelConfig.h"
#include "engine/LoudnessAlert.h"
#include "plugin/SampleClock.h"

struct MeterReadings
{
  // Loudness as the engine hands it out (rounded to 0.1, silence -143.3).
  double integrated = -143.3; // Dial gating: the dialogue-gated value
  bool hasIntegrated = false;
  double programIntegrated = -143.3;
  bool programHasBlocks = false;
  double shortTerm = -143.3;
  double shortTermMax = -143.3;
  bool shortTermHasData = false;
  double momentary = -143.3;
  double momentaryMax = -143.3;
  bool momentaryHasData = false;
  double dialogRatio = 0.0;
  int dialogPresence = 0;

  double range = 0.0; // Dial gating: the dialogue range
  double rangeLow = -143.3;
  double rangeHigh = -143.3;
  bool hasRange = false;
  double programRange = 0.0;
  bool programHasRange = false;
  double plr = 0.0; // as shown and logged: the engine's figure less 0.691
  double psr = 0.0;
  double psrMin = 0.0;

  double samplePeakMax = -144.0;
  double truePeakMax = -144.0;

  struct Channel
  {
    double fast = -144.0;     // instant attack, exponential fall
    double meter = -144.0;    // held and falling meter level
    double peakHold = -144.0; // largest level since reset
    double largest = -144.0;  // largest input since reset or the last peak-alert reset
  };
  std::array<Channel, kMaxChannels> channels{};

  // The alert settings are plain fields that parameter changes write under the lock.
  std::array<int, kNumAlerts> alertMode{};
  std::array<double, kNumAlerts> alertLevel{};

  SampleClock clock; // measured time
};
