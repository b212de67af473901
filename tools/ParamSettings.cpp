#include "tools/ParamSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The whole text, finite and representable: no blanks, no overflow to infinity, no underflow.
bool ParseNumber(const std::string& text, double& out)
{
  if (text.empty())
    return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(v))
    return false;
  out = v;
  return true;
}
} // namespace

bool ReadParamSetting(const std::string& name, const std::string& text, ParamSetting& out, std::string& error)
{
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
  if (!ParseNumber(text, out.value))
  {
    std::string list;
    for (const auto& entry : texts)
      list += std::string(list.empty() ? "" : ", ") + "\"" + entry.first + "\"";
    error = "\"" + text + "\" is not a value of \"" + name + "\"" + (list.empty() ? "" : " (one of " + list + ")");
    return false;
  }
  if (out.value < def.minVal || out.value > def.maxVal)
  {
    char range[96];
    std::snprintf(range, sizeof range, "%g to %g", def.minVal, def.maxVal);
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
