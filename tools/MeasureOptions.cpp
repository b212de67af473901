/*
 * Turns the command-line words after the program name into a MeasureOptions, and supplies the
 * usage text printed for help. ParseMeasureArgs first resets the options, then branches on the
 * first word: a help flag, "presets" (which takes nothing else), or "measure". For "measure", the
 * remaining words are walked once from left to right, and each option takes its value through a
 * shared lambda that advances the loop index. Parsing stops at the first error, leaving a one-line
 * message in error, or at a help flag, which wins over any words not yet read.
 */
#include "tools/MeasureOptions.h"

#include <charconv>

namespace
{
// std::from_chars takes only digits with an optional leading minus. Requiring end == last rejects
// trailing text such as "512k", and an empty string or an int overflow gives a nonzero ec. "0"
// parses but fails the lower bound, and "480001" fails the upper one. out is written only on
// success.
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

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }
} // namespace

const char* MeasureUsage()
{
  return "usage: orvalen3 measure [OPTION]... [--] FILE\n"
         "       orvalen3 presets\n"
         "       orvalen3 --help\n"
         "\n"
         "orvalen3 measure plays FILE through the plug-in as a DAW does and prints the figures the\n"
         "plug-in published last, as a table or as one JSON object.\n"
         "\n"
         "  --preset NAME       apply a factory or user preset (orvalen3 presets lists them);\n"
         "                      --preset \"EBU R128 LUFS +18\" measures after EBU R128\n"
         "  --restore FILE      load a state saved with --save-state\n"
         "  --set NAME=VALUE    set a parameter by its name to one of its display texts or to a\n"
         "                      decimal number in its unit (--set \"Gating mode=G10\"); repeatable\n"
         "  --block N           frames per process call, 1 to 480000 (default 512)\n"
         "  --json              print one JSON object instead of the table\n"
         "  --format vst2|vst3  measure through the built plug-in (lib/ beside bin/) instead of the\n"
         "                      linked-in code; --preset, --csv and --log need the linked-in code\n"
         "  --save-state FILE   save the plug-in's state after measuring\n"
         "  --csv FILE          write the measurement table after measuring\n"
         "  --log FILE          write the measurement summary after measuring\n"
         "  -h, --help          print this and exit\n"
         "  --                  end of the options: what follows is the file\n"
         "\n"
         "Without --preset, --restore or a --set of \"WFilter Mode\" or \"Gating mode\" the plug-in's\n"
         "defaults measure: no weighting and no gating.\n"
         "\n"
         "orvalen3 presets lists the factory presets by name, one a line, then the user's presets,\n"
         "each name followed by a tab and \"(user)\", with a note when --preset cannot choose it.\n"
         "Control characters and backslashes in a name are shown escaped (\\t, \\n, \\\\, \\u001b).\n";
}

bool ParseMeasureArgs(const std::vector<std::string>& args, MeasureOptions& options, std::string& error)
{
  // Resetting first means nothing from an earlier call survives; on a false return, options holds
  // whatever was parsed up to the error.
  options = MeasureOptions{};
  if (args.empty())
  {
    error = "missing command";
    return false;
  }
  // "presets -h" is checked here, before the presets branch, so it counts as help instead of
  // failing as an extra argument.
  if (IsHelp(args[0]) || (args[0] == "presets" && args.size() > 1 && IsHelp(args[1])))
  {
    options.command = MeasureOptions::ECommand::kHelp;
    return true;
  }
  if (args[0] == "presets")
  {
    if (args.size() > 1)
    {
      error = "presets takes no arguments (got \"" + args[1] + "\")";
      return false;
    }
    options.command = MeasureOptions::ECommand::kPresets;
    return true;
  }
  if (args[0] != "measure")
  {
    error = "unknown command \"" + args[0] + "\"";
    return false;
  }
  // haveFile enforces exactly one file. Once "--" sets optionsEnded, every later word is taken as
  // the file, even one starting with '-'.
  bool haveFile = false;
  bool optionsEnded = false;
  for (size_t i = 1; i < args.size(); ++i)
  {
    const std::string& a = args[i];
    // Takes the next word as the option's value and advances i past it. Any word qualifies, so
    // "--preset --json" sets the preset to "--json".
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size())
      {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // A word shorter than two characters, or one not starting with '-', is the file, so a lone "-"
    // lands here rather than among the options.
    if (optionsEnded || a.size() < 2 || a[0] != '-')
    {
      // The file ("-" is standard input).
      if (haveFile)
      {
        error = "more than one file given (\"" + a + "\")";
        return false;
      }
      options.file = a;
      haveFile = true;
    }
    else if (a == "--")
    {
      optionsEnded = true;
    }
    else if (IsHelp(a))
    {
      options.command = MeasureOptions::ECommand::kHelp;
      return true;
    }
    else if (a == "--json")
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
      // The value is stored before it is checked, so after a rejection options.format holds the
      // rejected word.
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
      // One branch serves the five path options by binding a reference to the field to fill. When
      // an option is repeated, the last value wins.
      std::string& target = a == "--preset"    ? options.preset
                            : a == "--restore" ? options.restore
                            : a == "--csv"     ? options.csv
                            : a == "--log"     ? options.log
                                               : options.saveState;
      if (!value(target))
        return false;
      // An empty value is refused because an empty path elsewhere means the option was not given.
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
      // Splits at the first '=', so "A=B=C" gives the name "A" and the value "B=C". An empty name
      // is refused, but an empty value ("Name=") is kept.
      const auto eq = text.find('=');
      if (eq == std::string::npos || eq == 0)
      {
        error = "--set expects NAME=VALUE, got \"" + text + "\"";
        return false;
      }
      // Every --set is kept in order, including repeats of one name.
      options.sets.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    }
    else
    {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  // This is also reached when "--" is the last word.
  if (!haveFile)
  {
    error = "missing FILE";
    return false;
  }
  return true;
}
