// The offline host: measures an audio file with the plug-in as a DAW would and prints what
// the output parameters report.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/MeasureOptions.h"
#include "tools/MeasureReport.h"
#include "tools/OfflineHost.h"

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
    std::fprintf(stderr, "orvalen3: %s (%s)\n", error.c_str(), MeasureUsage());
    return 2;
  }
  try
  {
    MeasureReport report;
    if (!RunOfflineMeasurement(options, report, error))
    {
      std::fprintf(stderr, "orvalen3: %s\n", error.c_str());
      return 2;
    }
    std::fputs(FormatReportWarnings(report).c_str(), stderr);
    const std::string text = options.json ? FormatReportJson(report) : FormatReportTable(report);
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "orvalen3: %s\n", e.what());
    return 1;
  }
}
