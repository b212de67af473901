#pragma once

#include <string>
#include <vector>

#include "tools/MeasureOptions.h"
#include "tools/MeasureReport.h"
#include "tools/ParamSettings.h"

// "Channel Config" and "Channel Routing" by their display texts, as a host with the file's bus
// layout would set them.
struct FileChannelLayout
{
  const char* config;
  const char* routing;
};

// The layout for a file of 1 to 10 channels in the common WAV order (L R C LFE Ls Rs ...).
const FileChannelLayout& LayoutForChannels(int channels);

// When nothing the user gave sets "Channel Config" (no --set of it, no --restore: a state holds
// every setting; presets apply without it), appends the settings of the file's layout (its
// routing only where the user set none) and says what it chose.
EChannelsChosen ChooseFileChannelLayout(const MeasureOptions& options, int channels, std::vector<ParamSetting>& settings);

// The file's channels (1-based) that a "Channel Config" value leaves unmeasured.
std::vector<int> UnmeasuredChannels(int channelConfig, int channels);
