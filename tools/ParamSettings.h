#pragma once

#include <string>
#include <utility>
#include <vector>

// One --set value read against the plug-in's parameter table, the same way for every path.
struct ParamSetting
{
  int idx = -1;
  double value = 0.0;                // in the parameter's own unit
  const char* displayText = nullptr; // the table's text when the value was given as one
};

// Finds NAME (exactly, else the one parameter whose name matches ignoring case) and reads VALUE
// as one of its display texts or as a plain decimal number inside its range; blanks around
// either are not part of it.
// False with a one-line reason.
bool ReadParamSetting(const std::string& name, const std::string& text, ParamSetting& out, std::string& error);

// Every setting in command-line order; false at the first one that cannot be read.
bool ReadParamSettings(const std::vector<std::pair<std::string, std::string>>& sets, std::vector<ParamSetting>& out,
                       std::string& error);
