#pragma once
#include <string>
#include <string_view>

// The loudness unit as the editor shows it: the "LM Unit Mode" word, followed by "FS" while
// "Reference Offset" is 0, when the values are levels against full scale.
inline std::string LoudnessUnitLabel(std::string_view word, double refOffset)
{
  return std::string(word) + (refOffset == 0.0 ? "FS" : "");
}
