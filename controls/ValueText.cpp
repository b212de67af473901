/*
 * Formats numbers and parameter values for display and shortens long names in the middle. Values
 * that are not finite print "---", and a signed zero becomes "0.0".
 */
#include "controls/ValueText.h"

#include <cmath>
#include <cstdio>

#include "kit/IParam.h"
#include "kit/WDL_String.h"
#include "kit/graphics/Utf8.h"

namespace
{
std::string Format(double v, bool plus)
{
  if (!std::isfinite(v))
    return "---";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1lf", v);
  std::string s = buf;
  // A value such as -0.04 prints as "-0.0" and is caught here. The return also keeps 0.04 from
  // getting a plus sign, since the plus is added only after this check.
  if (s == "-0.0" || s == "0.0")
    return "0.0";
  return plus && v > 0 ? "+" + s : s;
}
} // namespace

std::string SignedValueText(double v) { return Format(v, true); }
std::string ValueText(double v) { return Format(v, false); }

std::string ParamDisplayText(const IParam& p, bool withUnit)
{
  WDL_String s;
  p.GetDisplay(s, true);
  std::string text = s.Get();
  const std::string label = p.GetLabel();
  if (withUnit && !label.empty())
    text += " " + label;
  return text;
}

std::string ShortenMiddle(const std::string& text, int maxLength)
{
  const std::size_t len = utf8::Length(text);
  // Texts shorter than maxLength, and any maxLength of 6 or less, are returned unchanged.
  if (maxLength <= 6 || len < std::size_t(maxLength))
    return text;
  const std::size_t half = std::size_t(maxLength) / 2;
  const std::string result = utf8::Head(text, half) + utf8::Tail(text, std::size_t(maxLength) - half);
  if (utf8::Length(result) <= half - 2 + 5)
    return result;
  // Example: maxLength 10 and 20 characters give half 5 and a 10-character head+tail. That becomes
  // 3 head characters, " ... ", and the last 2, which is 10 characters in all.
  return utf8::Head(result, half - 2) + " ... " + result.substr(utf8::Offset(result, half + 3));
}
