#pragma once

#include <string>
#include <vector>

#include "tools/MeasureOptions.h"
#include "tools/MeasureReport.h"
#include "tools/ParamSettings.h"

class SoundFileReader;

// Measures one file the way RunOfflineMeasurement does, but through a built deliverable loaded
// like a host loads it (options.format "vst2" or "vst3"), instead of the linked-in plug-in.
// The file is open and checked; settings are the --set values already read.
bool RunFormatMeasurement(const MeasureOptions& options, const std::vector<ParamSetting>& settings,
                          SoundFileReader& file, MeasureReport& report, std::string& error);
