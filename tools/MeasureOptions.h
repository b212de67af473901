#pragma once

#include <string>
#include <utility>
#include <vector>

// Command line of "orvalen3 measure [OPTION]... [--] FILE", "orvalen3 presets" and
// "orvalen3 --help" (MeasureUsage gives the options).
struct MeasureOptions
{
  enum class ECommand
  {
    kMeasure,
    kPresets, // list the presets --preset takes
    kHelp,    // print the usage
  };
  ECommand command = ECommand::kMeasure;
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

// The usage, printed for --help.
const char* MeasureUsage();

// What a one-line message about a bad command line ends with: where the usage is.
inline constexpr const char* kUsageHint = "orvalen3 --help shows the usage";
