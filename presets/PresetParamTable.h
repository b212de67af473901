#pragma once
// The parameters that a preset chosen from the preset menu changes: loudness settings, alerts,
// both meter scales with their colour ladders and the readout colours. Also the filter table
// of preset files.
#include <array>
#include <cstddef>

#include "presets/NamedParamEntry.h"

inline constexpr size_t kPresetParamCount = 111;

// 111 rows and the terminating row.
extern const std::array<NamedParamEntry, kPresetParamCount + 1> kPresetParamTableRows;
inline const NamedParamEntry* const kPresetParamTable = kPresetParamTableRows.data();

