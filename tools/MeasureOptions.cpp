#include "tools/MeasureOptions.h"

#include <charconv>

namespace
{
bool ParseBlockSize(const std::string& text, int& out)
{
  int value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || value < 1 || value > kMaxOfflineBlockSize)
    return false;
  out = value;
  return true;
}
} // namespace

const char* MeasureUsage()
{
  return "usage: orvalen3 measure FILE [--set NAME=VALUE]... [--block N] [--json] [--preset NAME] "
         "[--restore FILE] [--save-state FILE] [--format vst2|vst3] [--csv FILE] [--log FILE]";
}

bool ParseMeasureArgs(const std::vector<std::string>& args, MeasureOptions& options, std::string& error)
{
  options = MeasureOptions{};
  if (args.empty() || args[0] != "measure")
  {
    error = args.empty() ? "missing command" : "unknown command \"" + args[0] + "\"";
    return false;
  }
  bool haveFile = false;
  for (size_t i = 1; i < args.size(); ++i)
  {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size())
      {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (a == "--json")
    {
      options.json = true;
    }
    else if (a == "--block")
    {
      std::string text;
      if (!value(text))
        return false;
      if (!ParseBlockSize(text, options.blockSize))
      {
        error = "block size \"" + text + "\" is not a whole number from 1 to " + std::to_string(kMaxOfflineBlockSize);
        return false;
      }
    }
    else if (a == "--format")
    {
      if (!value(options.format))
        return false;
      if (options.format != "vst2" && options.format != "vst3")
      {
        error = "format \"" + options.format + "\" is not vst2 or vst3";
        return false;
      }
    }
    else if (a == "--preset" || a == "--restore" || a == "--save-state" || a == "--csv" || a == "--log")
    {
      std::string& target = a == "--preset"    ? options.preset
                            : a == "--restore" ? options.restore
                            : a == "--csv"     ? options.csv
                            : a == "--log"     ? options.log
                                               : options.saveState;
      if (!value(target))
        return false;
      if (target.empty())
      {
        error = "option " + a + " needs a value";
        return false;
      }
    }
    else if (a == "--set")
    {
      std::string text;
      if (!value(text))
        return false;
      const auto eq = text.find('=');
      if (eq == std::string::npos || eq == 0)
      {
        error = "--set expects NAME=VALUE, got \"" + text + "\"";
        return false;
      }
      options.sets.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    }
    else if (a.size() > 1 && a[0] == '-' && a != "-")
    {
      error = "unknown option \"" + a + "\"";
      return false;
    }
    else if (!haveFile)
    {
      options.file = a;
      haveFile = true;
    }
    else
    {
      error = "more than one file given (\"" + a + "\")";
      return false;
    }
  }
  if (!haveFile)
  {
    error = "missing FILE";
    return false;
  }
  return true;
}
