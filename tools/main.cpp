// The offline host: measures an audio file with the plug-in as a DAW would and prints what
// the output parameters report.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tools/EscapedText.h"
#include "tools/MeasureOptions.h"
#include "tools/MeasureReport.h"
#include "tools/OfflineHost.h"
#include "tools/PresetList.h"

namespace
{
// The report is the run's answer: one that did not reach stdout whole (a full disk, a file-size
// limit, /dev/full, an error on closing) fails the run as any other output does. Returns errno,
// or 0 when it was written, flushed and closed.
int PrintAndClose(const std::string& text, std::FILE* out)
{
  errno = 0;
  int error = 0;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0)
    error = errno ? errno : EIO;
  if (std::fclose(out) != 0 && !error)
    error = errno ? errno : EIO;
  return error;
}
} // namespace

int main(int argc, char** argv)
{
  // Under a file-size limit (ulimit -f) a save then fails with "File too large" and is cleaned up,
  // instead of the process being killed half-way with a temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  MeasureOptions options;
  std::string error;
  if (!ParseMeasureArgs(args, options, error))
  {
    // Names and values from the command line or a file may hold any byte: the message stays one line.
    std::fprintf(stderr, "orvalen3: %s (%s)\n", EscapedText(error).c_str(), kUsageHint);
    return 2;
  }
  try
  {
    if (options.command != MeasureOptions::ECommand::kMeasure)
    {
      const std::string text =
        options.command == MeasureOptions::ECommand::kHelp ? std::string(MeasureUsage()) : PresetListText();
      if (const int printError = PrintAndClose(text, stdout))
      {
        std::fprintf(stderr, "orvalen3: cannot write to standard output: %s\n", std::strerror(printError));
        return 2;
      }
      return 0;
    }
    MeasureReport report;
    if (!RunOfflineMeasurement(options, report, error))
    {
      std::fprintf(stderr, "orvalen3: %s\n", EscapedText(error).c_str());
      return 2;
    }
    std::fputs(FormatReportWarnings(report).c_str(), stderr);
    const std::string text = options.json ? FormatReportJson(report) : FormatReportTable(report);
    if (const int printError = PrintAndClose(text, stdout))
    {
      std::fprintf(stderr, "orvalen3: cannot write report to standard output: %s\n", std::strerror(printError));
      return 2;
    }
    std::fputs(FormatDefaultsNote(report).c_str(), stderr);
    return 0;
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "orvalen3: %s\n", EscapedText(e.what()).c_str());
    return 1;
  }
}
