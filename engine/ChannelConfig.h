#pragma once
#include <array>
#include <cstdint>

inline constexpr int kMaxChannels = 10;

// One "Channel Config" entry: only the enable bytes steer processing.
struct ChannelConfig
{
  int32_t count;
  uint8_t enable[kMaxChannels];
};

// Indexed by "Channel Config".
inline constexpr std::array<ChannelConfig, 12> kChannelConfigs = {{
  {2, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},  // Stereo
  {1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // Left
  {1, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},  // Right
  {2, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},  // 2.0 Ch
  {3, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},  // 2.1/3.0 Ch
  {4, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0}},  // 3.1/4.0 Ch
  {5, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},  // 4.1/5.0 Ch
  {6, {1, 1, 1, 1, 1, 1, 0, 0, 0, 0}},  // 5.1/6.0 Ch
  {7, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0}},  // 6.1/7.0 Ch
  {8, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},  // 7.1/8.0 Ch
  {9, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},  // 8.1/9.0 Ch
  {10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, // 9.1/10.0 Ch
}};
