#pragma once
// One channel configuration: its input and output buses with their channel counts.
#include <vector>

#include "kit/IPlugConstants.h"

struct IOConfig
{
  std::vector<int> mBusChans[2]; // indexed by ERoute

  int NBuses(ERoute direction) const { return static_cast<int>(mBusChans[direction].size()); }
  // Channels of one bus, 0 when the bus does not exist.
  int NChansOnBusSAFE(ERoute direction, int bus) const
  {
    return (bus >= 0 && bus < NBuses(direction)) ? mBusChans[direction][static_cast<size_t>(bus)] : 0;
  }
  int GetTotalNChannels(ERoute direction) const
  {
    int n = 0;
    for (int c : mBusChans[direction])
      n += c;
    return n;
  }
};
