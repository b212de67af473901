#pragma once
// The marks of a dB level scale, shared by the meter scale and the history graph's level axis:
// automatic steps ("Std") or one of three fixed tables, walked in drawing order.
#include <algorithm>
#include <cmath>
#include <string>

#include "controls/ValueText.h"

struct LevelScaleMarks
{
  static constexpr double kTableEBU[17] = {27, 18, 9, 6, 3, 0, -3, -6, -9, -18, -23, -27, -36, -45, -54, -63, -72};
  static constexpr double kTableBS1770[17] = {27, 18, 9, 6, 3, 0, -3, -6, -9, -18, -24, -27, -36, -45, -54, -63, -72};
  static constexpr double kTableKSystem[17] = {20, 16, 12, 8, 4, 0, -4, -8, -12, -16, -20, -24, -28, -32, -36, -40, -44};

  enum EKind
  {
    kMinor,    // unlabelled step line
    kLabelled, // labelled step line or an end of the scale
    kMark      // the 0 line, or a mark of a fixed table
  };

  // Label and line steps for a range: 3/1 below 45 dB, 6/3 below 66 dB, else 12/6.
  static void Steps(double range, double& labelStep, double& tickStep)
  {
    if (range < 45) { labelStep = 3; tickStep = 1; }
    else if (range < 66) { labelStep = 6; tickStep = 3; }
    else { labelStep = 12; tickStep = 6; }
  }

  // Calls line(level, kind) for every line and label(level, text) after each labelled one. Relative
  // levels; ranges that are empty, not finite or absurdly large or far give no marks.
  template <class Line, class Label>
  static void ForEach(int scaleMode, double max, double min, double labelStep, double tickStep, Line&& line,
                      Label&& label)
  {
    const double range = max - min;
    if (!(range > 0) || !std::isfinite(range) || range > 100000 || !(std::fabs(max) < 1e6) || !(std::fabs(min) < 1e6))
      return;
    if (scaleMode == 0)
    {
      const int tick = std::max(1, int(tickStep)), step = std::max(1, int(labelStep));
      for (double v = max; v >= min; v -= 1)
        if (int(std::trunc(v)) % tick == 0)
          line(v, kMinor);
      for (double v = max - labelStep; v >= min + labelStep; v -= 1)
        if (int(std::trunc(v)) % step == 0)
        {
          line(v, kLabelled);
          label(v, SignedValueText(v));
        }
      for (double v : {max, min})
      {
        line(v, kLabelled);
        label(v, SignedValueText(v));
      }
      if (min <= 0 && 0 <= max)
      {
        line(0.0, kMark);
        label(0.0, std::string("0.0"));
      }
    }
    else if (scaleMode >= 1 && scaleMode <= 3)
    {
      const double* table = scaleMode == 1 ? kTableEBU : scaleMode == 2 ? kTableBS1770 : kTableKSystem;
      for (int i = 0; i < 17; ++i)
        if (table[i] >= min && table[i] <= max)
        {
          line(table[i], kMark);
          label(table[i], SignedValueText(table[i]));
        }
    }
  }
};
