#pragma once
// Channel routing: the speaker layouts of "Channel Routing", one label per channel slot, and the
// amplitude weights derived from the labels (LFE left out or kept, surrounds raised or lowered).
#include "engine/ChannelConfig.h"

#include <array>
#include <string_view>

inline constexpr int kChannelRoutingCount = 44;

using ChannelLabelTable = std::array<std::array<std::string_view, kMaxChannels>, kChannelRoutingCount>;
using ChannelWeightTable = std::array<std::array<double, kMaxChannels>, kChannelRoutingCount>;

// The "Channel Routing" item texts, in value order.
inline constexpr std::array<std::string_view, kChannelRoutingCount> kChannelRoutingNames = {
  "(1:1)",
  "2.0 Stereo",
  "2.1 Stereo",
  "3.0 Cine",
  "3.0 Music",
  "3.1 Cine",
  "3.1 Music",
  "4.0 Cine",
  "4.0 Music",
  "4.1 Cine",
  "4.1 Music",
  "4.1 ITU",
  "5.0 Cine",
  "5.0 Music",
  "5.1 Film",
  "5.1 ITU",
  "5.1 DTS",
  "6.0 Cine",
  "6.0 Music",
  "6.1 Cine",
  "6.1 Music",
  "7.0 Cine",
  "7.0 Music",
  "7.1 DTS1",
  "7.1 DTS2",
  "7.1 Dolby1",
  "7.1 Dolby2",
  "7.1 SDDS1",
  "7.1 SDDS2",
  "8.0 Cine",
  "8.0 Music",
  "8.1 Cine",
  "8.1 Music",
  "9.0 Cine",
  "9.1 DTS1",
  "9.1 DTS2",
  "10.0 Cine",
  "Custom 1",
  "Custom 2",
  "Custom 3",
  "Custom 4",
  "7.1.2",
  "unused",
  "unused",
};

// A single space marks an unused slot.
inline constexpr ChannelLabelTable kChannelLabels = {{
  {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, // (1:1)
  {"L", "R", " ", " ", " ", " ", " ", " ", " ", " "}, // 2.0 Stereo
  {"L", "R", "LFE", " ", " ", " ", " ", " ", " ", " "}, // 2.1 Stereo
  {"L", "C", "R", " ", " ", " ", " ", " ", " ", " "}, // 3.0 Cine
  {"L", "R", "S", " ", " ", " ", " ", " ", " ", " "}, // 3.0 Music
  {"L", "C", "R", "LFE", " ", " ", " ", " ", " ", " "}, // 3.1 Cine
  {"L", "R", "LFE", "S", " ", " ", " ", " ", " ", " "}, // 3.1 Music
  {"L", "C", "R", "S", " ", " ", " ", " ", " ", " "}, // 4.0 Cine
  {"L", "R", "Ls", "Rs", " ", " ", " ", " ", " ", " "}, // 4.0 Music
  {"L", "C", "R", "LFE", "S", " ", " ", " ", " ", " "}, // 4.1 Cine
  {"L", "R", "LFE", "Ls", "Rs", " ", " ", " ", " ", " "}, // 4.1 Music
  {"L", "R", "Ls", "Rs", "LFE", " ", " ", " ", " ", " "}, // 4.1 ITU
  {"L", "C", "R", "Ls", "Rs", " ", " ", " ", " ", " "}, // 5.0 Cine
  {"L", "R", "Ls", "Rs", "S", " ", " ", " ", " ", " "}, // 5.0 Music
  {"L", "C", "R", "Ls", "Rs", "LFE", " ", " ", " ", " "}, // 5.1 Film
  {"L", "R", "C", "LFE", "Ls", "Rs", " ", " ", " ", " "}, // 5.1 ITU
  {"L", "R", "Ls", "Rs", "C", "LFE", " ", " ", " ", " "}, // 5.1 DTS
  {"L", "C", "R", "Ls", "Rs", "Cs", " ", " ", " ", " "}, // 6.0 Cine
  {"L", "R", "Ls", "Rs", "Sl", "Sr", " ", " ", " ", " "}, // 6.0 Music
  {"L", "C", "R", "LFE", "Ls", "Rs", "Cs", " ", " ", " "}, // 6.1 Cine
  {"L", "R", "LFE", "Ls", "Rs", "Sl", "Sr", " ", " ", " "}, // 6.1 Music
  {"L", "C", "R", "Ls", "Rs", "Lc", "Rc", " ", " ", " "}, // 7.0 Cine
  {"L", "R", "C", "Ls", "Rs", "Sl", "Sr", " ", " ", " "}, // 7.0 Music
  {"L", "C", "R", "Ls", "Rs", "Lr", "Rr", "LFE", " ", " "}, // 7.1 DTS1
  {"L", "R", "C", "LFE", "Ls", "Rs", "Lr", "Rr", " ", " "}, // 7.1 DTS2
  {"L", "C", "R", "Ls", "Rs", "Lb", "Rb", "LFE", " ", " "}, // 7.1 Dolby1
  {"L", "R", "C", "LFE", "Ls", "Rs", "Lb", "Rb", " ", " "}, // 7.1 Dolby2
  {"L", "Lc", "C", "Rc", "R", "Ls", "Rs", "LFE", " ", " "}, // 7.1 SDDS1
  {"L", "R", "C", "LFE", "Ls", "Rs", "Lc", "Rc", " ", " "}, // 7.1 SDDS2
  {"L", "C", "R", "Ls", "Rs", "Lc", "Rc", "Cs", " ", " "}, // 8.0 Cine
  {"L", "R", "C", "Ls", "Rs", "Cs", "Sl", "Sr", " ", " "}, // 8.0 Music
  {"L", "C", "R", "LFE", "Ls", "Rs", "Lc", "Rc", "Cs", " "}, // 8.1 Cine
  {"L", "R", "C", "LFE", "Ls", "Rs", "Cs", "Sl", "Sr", " "}, // 8.1 Music
  {"L", "C", "R", "Ls", "Rs", "Lr", "Rr", "Lh", "Rh", " "}, // 9.0 Cine
  {"L", "C", "R", "Ls", "Rs", "Lr", "Rr", "Lh", "Rh", "LFE"}, // 9.1 DTS1
  {"L", "R", "C", "LFE", "Ls", "Rs", "Lr", "Rr", "Lh", "Rh"}, // 9.1 DTS2
  {"L", "C", "R", "Ls", "Rs", "Ch", "Lr", "Rr", "Lh", "Rh"}, // 10.0 Cine
  {"L1", "L2", "R1", "R2", " ", " ", " ", " ", " ", " "}, // Custom 1
  {"L1", "L2", "L3", "R1", "R2", "R3", " ", " ", " ", " "}, // Custom 2
  {"L1", "L2", "L3", "L4", "R1", "R2", "R3", "R4", " ", " "}, // Custom 3
  {"L1", "L2", "L3", "L4", "L5", "R1", "R2", "R3", "R4", "R5"}, // Custom 4
  {"L", "R", "C", "LFE", "Ls", "Rs", "Lr", "Rr", "Lt", "Rt"}, // 7.1.2
  {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, // unused
  {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, // unused
}};

constexpr double ChannelLabelWeight(std::string_view label, double lfeWeight, double surroundWeight)
{
  if (label == "LFE") return lfeWeight;
  if (label == " ") return 1.0;
  for (std::string_view front : {"L", "L1", "L2", "L3", "L4", "L5", "Lt", "R", "R1", "R2", "R3", "R4", "R5", "Rt"})
    if (label == front) return 1.0;
  if (label == "C" || (!label.empty() && label[0] >= '0' && label[0] <= '9')) return 1.0;
  return surroundWeight;
}

constexpr void BuildChannelWeights(ChannelWeightTable& matrix, const ChannelLabelTable& labels,
                                   double lfeWeight, double surroundWeight)
{
  for (int r = 0; r < kChannelRoutingCount; ++r)
    for (int c = 0; c < kMaxChannels; ++c)
      matrix[r][c] = ChannelLabelWeight(labels[r][c], lfeWeight, surroundWeight);
}

constexpr ChannelWeightTable MakeChannelWeights(double lfeWeight, double surroundWeight)
{
  ChannelWeightTable m{};
  BuildChannelWeights(m, kChannelLabels, lfeWeight, surroundWeight);
  return m;
}

// Built at compile time: the values never change, so every instance sees the same constant
// tables and no instance rewrites them while another reads them.
// Leq(K), Leq(A), Leq(B), Leq(C): LFE dropped, surrounds 2^(1/4) (+1.5 dB in power).
inline constexpr ChannelWeightTable kChannelWeights = MakeChannelWeights(0.0, 1.189207);
// Leq(M): LFE kept, surrounds 0.707 (-3 dB in power).
inline constexpr ChannelWeightTable kChannelWeightsLeqM = MakeChannelWeights(1.0, 0.707);
