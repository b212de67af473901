/*
 * Formats meter readouts as short strings: levels and maxima relative to a reference, alert counts
 * and elapsed time, with one helper for the signed decimal form.
 */
#include "editor/ReadoutText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
std::string Print(double v, int decimals, const char* unit)
{
  // Both sides are rounded to 0.1 already; a difference that is zero but for the last bits
  // must not print as "-0.0".
  if (std::fabs(v) < 1e-9)
    v = 0.0;
  decimals = std::clamp(decimals, 0, 6);
  // A plus sign appears only for non-negative values shown with decimals, so 1.26 at one decimal
  // prints "+1.3", and zero decimals never get a sign.
  const char* sign = v >= 0.0 && decimals > 0 ? "+" : "";
  char text[64];
  if (unit)
    std::snprintf(text, sizeof text, "%s%.*f %s", sign, decimals, v, unit);
  else
    std::snprintf(text, sizeof text, "%s%.*f", sign, decimals, v);
  return text;
}
} // namespace

std::string ReadoutText(double value, double reference, double floor, bool hasData, const char* unit, int decimals)
{
  if (!hasData)
    return "---";
  if (value < floor)
    return "-inf";
  return Print(value - reference, decimals, unit);
}

std::string MaxReadoutText(double maximum, double reference)
{
  if (maximum < -143.9)
    return "-inf";
  return Print(maximum - reference, 1, "Max");
}

// Counts are clamped, so 1200 shows as " 999" and -3 as " 0".
std::string CountText(int count) { return " " + std::to_string(std::clamp(count, 0, 999)); }

std::string TimeText(int hours, int minutes, int seconds, int tenths)
{
  char text[40];
  std::snprintf(text, sizeof text, " %02d:%02d:%02d.%01d", hours, minutes, seconds, tenths);
  return text;
}
