#include "tools/FileChannelLayout.h"

#include <algorithm>
#include <array>

#include "engine/ChannelConfig.h"
#include "plugin/Orvalen3Params.h"

namespace
{
// By channel count. WAV files order their channels L R C LFE, back L R, back centre, side L R;
// where no "Channel Routing" text has that order, the one with the same weight in every slot.
constexpr std::array<FileChannelLayout, kMaxChannels> kFileLayouts = {{
  {"Left", "(1:1)"},
  {"Stereo", "2.0 Stereo"},
  {"2.1/3.0 Ch", "3.0 Cine"},   // L R C
  {"3.1/4.0 Ch", "4.0 Music"},  // L R Ls Rs
  {"4.1/5.0 Ch", "5.0 Cine"},   // L R C Ls Rs
  {"5.1/6.0 Ch", "5.1 ITU"},    // L R C LFE Ls Rs
  {"6.1/7.0 Ch", "6.1 Cine"},   // L R C LFE Cs Ls Rs
  {"7.1/8.0 Ch", "7.1 Dolby2"}, // L R C LFE Ls Rs Lb Rb
  {"8.1/9.0 Ch", "8.1 Music"},  // L R C LFE Ls Rs Cs Sl Sr
  {"9.1/10.0 Ch", "9.1 DTS2"},  // L R C LFE Ls Rs Lr Rr Lh Rh
}};
} // namespace

const FileChannelLayout& LayoutForChannels(int channels)
{
  return kFileLayouts[static_cast<size_t>(std::clamp(channels, 1, kMaxChannels) - 1)];
}

EChannelsChosen ChooseFileChannelLayout(const MeasureOptions& options, int channels, std::vector<ParamSetting>& settings)
{
  if (!options.restore.empty())
    return EChannelsChosen::kNone;
  const bool setByUser = std::any_of(settings.begin(), settings.end(),
                                     [](const ParamSetting& s) { return s.idx == kChannelConfig; });
  if (setByUser)
    return EChannelsChosen::kNone;
  const FileChannelLayout& layout = LayoutForChannels(channels);
  const bool routingSet = std::any_of(settings.begin(), settings.end(),
                                      [](const ParamSetting& s) { return s.idx == kChannelRouting; });
  ParamSetting config, routing;
  std::string error;
  if (!ReadParamSetting("Channel Config", layout.config, config, error) ||
      !ReadParamSetting("Channel Routing", layout.routing, routing, error))
    return EChannelsChosen::kNone;
  settings.push_back(config);
  // A routing the user gave stays.
  if (routingSet)
    return EChannelsChosen::kConfigOnly;
  settings.push_back(routing);
  return EChannelsChosen::kConfigAndRouting;
}

std::vector<int> UnmeasuredChannels(int channelConfig, int channels)
{
  const ChannelConfig& config =
    kChannelConfigs[static_cast<size_t>(std::clamp(channelConfig, 0, static_cast<int>(kChannelConfigs.size()) - 1))];
  std::vector<int> left;
  for (int c = 0; c < std::min(channels, kMaxChannels); ++c)
    if (!config.enable[c])
      left.push_back(c + 1);
  return left;
}
