#pragma once
// Pieces of parameterised-test names, which may hold letters, digits and underscores only.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

// Every other character becomes an underscore; an empty text reads "Empty".
inline std::string TestNameOf(const std::string& text)
{
  if (text.empty())
    return "Empty";
  std::string name = text;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

// "NaN", "Inf", "MinusInf", "1e10", "Minus3e12", "1p79769e308".
inline std::string SampleValueName(double v)
{
  if (std::isnan(v))
    return "NaN";
  if (std::isinf(v))
    return v > 0 ? "Inf" : "MinusInf";
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  std::string name;
  for (const char* p = text; *p; ++p)
    name += *p == '-' ? "Minus" : *p == '.' ? "p" : *p == '+' ? "" : std::string(1, *p);
  return name;
}

// The weighting modes in value order ("WFilter Mode").
inline std::string WeightingModeName(int mode)
{
  static const char* const kNames[] = {"Off", "LeqK", "LeqA", "LeqB", "LeqC", "LeqM", "LeqA3", "Custom"};
  return mode >= 0 && mode < 8 ? kNames[mode] : "Mode" + std::to_string(mode);
}
