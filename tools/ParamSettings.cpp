#include "tools/ParamSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "plugin/Orvalen3ParamTable.h"

namespace
{
int FindParamByName(const std::string& name)
{
  int found = -1;
  for (const ParamDef& def : kParamTable)
  {
    if (name == def.name)
      return def.idx;
    if (strcasecmp(def.name, name.c_str()) == 0)
      found = found == -1 ? def.idx : -2;
  }
  return found < 0 ? -1 : found;
}

// The display texts of a parameter with the values they stand for.
std::vector<std::pair<const char*, double>> DisplayTexts(const ParamDef& def)
{
  std::vector<std::pair<const char*, double>> texts;
  for (size_t i = 0; i < def.items.size(); ++i)
    texts.emplace_back(def.items[i], static_cast<double>(i));
  if (def.text)
    texts.emplace_back(def.text, def.textValue);
  return texts;
}

// Blanks around a name or a value are not part of it.
std::string Trimmed(const std::string& text)
{
  const char* blanks = " \t";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A plain decimal number, the whole text: an optional sign, digits with an optional point (no
// exponent, hex, infinity or NaN), of any length. One too small for a double reads as zero, one
// too large as an infinity that no range holds.
bool ParseNumber(const std::string& text, double& out)
{
  const char* first = text.data();
  const char* last = first + text.size();
  const char* p = first + (first != last && (*first == '+' || *first == '-') ? 1 : 0);
  int digits = 0, points = 0;
  for (const char* c = p; c != last; ++c)
  {
    if (*c >= '0' && *c <= '9')
      ++digits;
    else if (*c == '.' && points == 0)
      ++points;
    else
      return false;
  }
  if (digits == 0)
    return false;
  // from_chars takes no '+' and reads the same in every locale.
  double v = 0.0;
  const auto [end, ec] = std::from_chars(*first == '+' ? first + 1 : first, last, v);
  if (end != last)
    return false;
  if (ec == std::errc::result_out_of_range)
  {
    const std::string whole(p, std::find(p, last, '.'));
    const bool huge = whole.find_first_not_of('0') != std::string::npos;
    v = std::copysign(huge ? HUGE_VAL : 0.0, *first == '-' ? -1.0 : 1.0);
  }
  else if (ec != std::errc())
    return false;
  out = v;
  return true;
}
} // namespace

bool ReadParamSetting(const std::string& givenName, const std::string& givenText, ParamSetting& out,
                      std::string& error)
{
  const std::string name = Trimmed(givenName);
  const std::string text = Trimmed(givenText);
  const int idx = FindParamByName(name);
  if (idx < 0)
  {
    error = "unknown parameter \"" + name + "\"";
    return false;
  }
  const ParamDef& def = kParamTable[idx];
  out = ParamSetting{idx, 0.0, nullptr};
  const auto texts = DisplayTexts(def);
  for (const auto& [display, value] : texts)
    if (text == display)
    {
      out.value = value;
      out.displayText = display;
      return true;
    }
  char range[96];
  std::snprintf(range, sizeof range, "%g to %g", def.minVal, def.maxVal);
  if (!ParseNumber(text, out.value))
  {
    std::string list;
    for (const auto& entry : texts)
      list += std::string(list.empty() ? "" : ", ") + "\"" + entry.first + "\"";
    error = "\"" + text + "\" is not a value of \"" + name + "\"" +
            (list.empty() ? std::string(" (a decimal number from ") + range + ")" : " (one of " + list + ")");
    return false;
  }
  if (out.value < def.minVal || out.value > def.maxVal)
  {
    error = "value " + text + " of \"" + name + "\" is out of range (" + range + ")";
    return false;
  }
  return true;
}

bool ReadParamSettings(const std::vector<std::pair<std::string, std::string>>& sets, std::vector<ParamSetting>& out,
                       std::string& error)
{
  out.clear();
  for (const auto& [name, text] : sets)
  {
    ParamSetting setting;
    if (!ReadParamSetting(name, text, setting, error))
      return false;
    out.push_back(setting);
  }
  return true;
}
