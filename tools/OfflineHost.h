#pragma once

#include <string>

#include "tools/MeasureOptions.h"
#include "tools/MeasureReport.h"

// Measures one file with a plug-in instance driven through the headless host binding, the
// way a DAW plays a project: the file's rate, fixed blocks, transport running, automation
// output on, and the idle tick every 20 ms of audio.
// Returns false with a one-line reason for bad input (file, parameter, value, channels).
bool RunOfflineMeasurement(const MeasureOptions& options, MeasureReport& report, std::string& error);
