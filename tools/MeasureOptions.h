#pragma once

#include <string>
#include <utility>
#include <vector>

// Command line of "orvalen3 measure FILE [--set NAME=VALUE]... [--block N] [--json]
// [--preset NAME] [--restore FILE] [--save-state FILE] [--format vst2|vst3] [--csv FILE]
// [--log FILE]".
struct MeasureOptions
{
  std::string file;
  std::string preset;    // a factory or user preset, applied as the preset menu does
  std::string restore;   // a state chunk loaded before measuring
  std::string saveState; // where the state chunk goes after measuring
  std::string csv;       // the measurement table, written after measuring
  std::string log;       // the measurement summary, written after measuring
  std::vector<std::pair<std::string, std::string>> sets; // name, value text, in command-line order
  int blockSize = 512;
  bool json = false;
  // "vst2" or "vst3": measure through that deliverable's entry point and binary interface.
  std::string format;
};

// Largest block the offline host hands over in one call (ten seconds at 48 kHz).
inline constexpr int kMaxOfflineBlockSize = 480000;

// Parses argv after the program name. On failure returns false and fills error with a one-line message.
bool ParseMeasureArgs(const std::vector<std::string>& args, MeasureOptions& options, std::string& error);

// Usage text printed for a bad command line.
const char* MeasureUsage();
