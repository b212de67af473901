#pragma once

#include <optional>
#include <string>
#include <vector>

// What the host chose of "Channel Config" and "Channel Routing" for the file's channels.
enum class EChannelsChosen
{
  kNone,             // the user's (--set, --restore)
  kConfigAndRouting,
  kConfigOnly,       // the routing came from --set
};

// What the offline host read back from the output parameters at the end of a file.
// An empty optional stands for "no data".
struct MeasureReport
{
  std::optional<double> integrated, shortTerm, momentary, loudnessRange, plr, psr, peak;
  std::optional<double> shortTermMax, momentaryMax, rangeLow, rangeHigh, peakMax;
  std::optional<double> dialogPercentage;
  std::optional<int> dialogPresence;
  int ilMaxAlert = 0, slMaxAlert = 0, mlMaxAlert = 0, peakMaxAlert = 0;
  std::string unit;           // the loudness unit as the editor shows it ("LUFS", "LU", "dBFS", ...)
  std::string rangeUnit;      // of LRA, PLR and PSR: the "LM Unit Mode" text
  std::string peakUnit;       // "dBFS"
  std::string channelConfig;  // "Channel Config" and "Channel Routing" texts
  std::string channelRouting;
  EChannelsChosen channelsChosen = EChannelsChosen::kNone;
  std::vector<int> unmeasuredChannels; // 1-based channels of the file the configuration leaves out
  long long nonFiniteSamples = 0;    // NaN or infinite samples, measured as silence
  double firstNonFiniteSeconds = 0;
  int firstNonFiniteChannel = 0;     // 1-based
  double referenceOffset = 0; // loudness values are relative to it
  std::string file;
  double sampleRate = 0;
  int channels = 0;
  double seconds = 0;
  long long frames = 0;
  std::optional<long long> logRecords; // records the exports wrote, when asked for (--csv, --log)
  long long declaredFrames = -1;       // what a WAV file's data chunk says it holds, -1 unknown
  bool unweightedUngated = false;      // "WFilter Mode" and "Gating mode" were Off
  bool weightingChosen = false;        // by the user: --preset, --restore or a --set of either
};

std::string FormatReportJson(const MeasureReport& report);
std::string FormatReportTable(const MeasureReport& report);
// One line per warning for stderr (a file holding fewer frames than it declares, unmeasured
// channels, samples that were not finite, a file longer than the hour integrated loudness and
// loudness range keep); empty when all is well.
std::string FormatReportWarnings(const MeasureReport& report);
// The line for stderr after a report measured with the plug-in's defaults, unweighted and ungated,
// that says how to measure loudness; empty when the user chose the weighting or the gating.
std::string FormatDefaultsNote(const MeasureReport& report);
