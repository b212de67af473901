#pragma once

#include <optional>
#include <string>

// What the offline host read back from the output parameters at the end of a file.
// An empty optional stands for "no data".
struct MeasureReport
{
  std::optional<double> integrated, shortTerm, momentary, loudnessRange, plr, psr, peak;
  std::optional<double> shortTermMax, momentaryMax, rangeLow, rangeHigh, peakMax;
  std::optional<double> dialogPercentage;
  std::optional<int> dialogPresence;
  int ilMaxAlert = 0, slMaxAlert = 0, mlMaxAlert = 0, peakMaxAlert = 0;
  std::string unit;           // "LM Unit Mode" text of the loudness values
  std::string peakUnit;       // "dBFS"
  double referenceOffset = 0; // loudness values are relative to it
  std::string file;
  double sampleRate = 0;
  int channels = 0;
  double seconds = 0;
  std::optional<long long> logRecords; // records the exports wrote, when asked for (--csv, --log)
};

std::string FormatReportJson(const MeasureReport& report);
std::string FormatReportTable(const MeasureReport& report);
