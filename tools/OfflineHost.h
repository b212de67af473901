#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/WholeFileWrite.h"
#include "tools/MeasureOptions.h"
#include "tools/MeasureReport.h"
#include "tools/ParamSettings.h"

// Measures one file with a plug-in instance driven through the headless host binding, the
// way a DAW plays a project: the file's rate, fixed blocks, transport running, automation
// output on while it plays, and the idle tick every 20 ms of audio.
// Returns false with a one-line reason for bad input (file, parameter, value, channels).
bool RunOfflineMeasurement(const MeasureOptions& options, MeasureReport& report, std::string& error);

class SoundFileReader;

// What every path checks alike before measuring: channels and sample rate the plug-in measures.
bool CheckMeasurable(const std::string& path, const SoundFileReader& file, std::string& error);

// No output option (--save-state, --csv, --log) may name the audio file; the exports may not
// name the restored state either.
bool CheckOutputsSpareInputs(const MeasureOptions& options, std::string& error);

// No two output options may name one file, or the later save would take the earlier one's place.
bool CheckOutputsApart(const MeasureOptions& options, std::string& error);

// True when result says the file is written; otherwise false, with error saying which file
// ("state file", path) could not be written and why.
bool WrittenOrSaid(const char* what, const std::string& path, const WriteResult& result, std::string& error);

// A state file's bytes, up to the largest state the plug-in takes; nothing when it cannot be read.
std::optional<std::string> ReadStateFile(const std::string& path);

// Plays the file as a DAW does: process(frames) after each block of at most blockSize frames read
// into in, idle() every 20 ms of audio; after the last block stop() switches processing off and
// idle() runs once more, so the plug-in publishes what it measured after its last output tick.
// Returns the frames played, -1 on a read error.
long long PlayFile(SoundFileReader& file, std::vector<std::vector<double>>& in, int blockSize,
                   const std::function<void(int)>& process, const std::function<void()>& idle,
                   const std::function<void()>& stop);

// Starts a report for the file played: its format, length and the samples that were not finite.
void FillReportFromFile(const std::string& path, const SoundFileReader& file, long long frames, MeasureReport& report);

// Reads the results from the output parameters, as a host sees them (each value in its parameter's
// own unit), into report, after FillReportFromFile. unitText is the "LM Unit Mode" display text.
void FillReportFromOutputs(const std::function<double(int)>& paramValue, const std::string& unitText,
                           MeasureReport& report);
