#pragma once
// What the two measurement exports take from the plug-in's settings at the time of the
// export: the column switches, number format, units and the alert summary.
#include <array>
#include <cstdint>
#include <string>

#include "engine/LoudnessAlert.h"

// The nineteen "CSV Export" switches, in parameter order.
enum ECSVColumn : int
{
  kCSVColIL = 0,
  kCSVColSL,
  kCSVColML,
  kCSVColLRA,
  kCSVColPxR,
  kCSVColTP,
  kCSVColPK,
  kCSVColSLMAX,
  kCSVColMLMAX,
  kCSVColLRALOW,
  kCSVColLRAHIG,
  kCSVColTPMAX,
  kCSVColPKMAX,
  kCSVColAlertLM,
  kCSVColAlertLRA,
  kCSVColTPOVER,
  kCSVColPKOVER,
  kCSVColMARKED,
  kCSVColDIALPRESENT,
  kNumCSVColumns
};

struct ExportAlert
{
  int32_t mode = LoudnessAlert::kModeOff;
  double level = 0.0;
  int32_t count = 0;
};

struct MeasurementExportSettings
{
  std::string unit = "dB"; // label of "LM Unit Mode"
  std::string truePeakLabel = "TP";
  double refOffset = 0.0;
  int gateMode = 0;        // 3 is Dial
  int peakMode = 0;
  int measurementMode = 0;
  double loudnessTarget = 0.0;
  double peakTarget = 0.0;
  bool decimalComma = false;
  bool semicolon = false;
  std::array<bool, kNumCSVColumns> columns{};
  std::array<ExportAlert, kNumAlerts> alerts{};
  std::string pluginName = "Orvalen3";
  std::string versionText; // "V3.1.0 Build: <build date>"

  bool Dial() const { return gateMode == 3; }
  // Loudness values carry "FS" only when shown absolute.
  const char* LoudnessSuffix() const { return refOffset == 0.0 ? "FS" : ""; }
  // A decimal comma cannot share the comma as separator.
  char Separator() const { return semicolon || decimalComma ? ';' : ','; }
};
