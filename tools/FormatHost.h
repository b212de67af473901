#pragma once

#include <string>

#include "tools/MeasureOptions.h"
#include "tools/MeasureReport.h"

// Measures one file the way RunOfflineMeasurement does, but through a built deliverable loaded
// like a host loads it (options.format "vst2" or "vst3"), instead of the linked-in plug-in.
bool RunFormatMeasurement(const MeasureOptions& options, MeasureReport& report, std::string& error);
