/*
 * Builds the multi-line about text from an AboutFacts record. It adds the compile-time processor
 * family, the drawing layer and the trademark notices, and formats numbers through snprintf.
 */
#include "plugin/AboutText.h"

#include <cstdio>

namespace
{
// The processor family and the drawing layer this build runs on.
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
constexpr const char* kProcessorFamily = "INTEL";
#elif defined(__aarch64__) || defined(__arm__)
constexpr const char* kProcessorFamily = "ARM";
#else
constexpr const char* kProcessorFamily = "OTHER";
#endif
constexpr const char* kDrawingLayer = "CAIRO";

constexpr const char* kTrademarks[] = {
  "VST and VST3 are trademarks of their respective owner.",
  "AAX is a trademark of its respective owner.",
  "AU is a trademark of its respective owner.",
};

template <class... Args>
std::string Format(const char* format, Args... args)
{
  // Output longer than 127 characters is cut, and snprintf still ends buf with a terminator.
  char buf[128];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}
} // namespace

std::string MakeAboutText(const AboutFacts& f)
{
  // Without a sample rate there is no time to show the delay in.
  const double delayMs = f.sampleRate > 0.0 ? f.latency * 1000.0 / f.sampleRate : 0.0;
  std::string text;
  auto line = [&text](const std::string& s) { text += s + "\n"; };
  line("Manufacturer: " + f.maker);
  line("Plugin name: " + f.pluginName);
  line("Version: " + f.version);
  line("Build date: " + f.buildDate);
  line("Build time: " + f.buildTime);
  line("");
  line("Format: " + f.api + " " + f.arch + " (" + kProcessorFamily + ", " + kDrawingLayer + ")");
  line("Host: " + f.host);
  // Connected counts come first, then the channels offered: 2, 2, 2, 2 give "2-2 (2-2)".
  line("Channels: " + Format("%d-%d (%d-%d)", f.inputsConnected, f.outputsConnected, f.inputChannels,
                             f.outputChannels));
  // latency 480 at 48000 Hz gives delayMs 10.0, shown as "480 smp (10.0 ms)". With sample rate 0
  // the delay shows as 0.0 ms.
  line("Plugin delay: " + Format("%d smp (%.1lf ms)", f.latency, delayMs));
  line("Sample Rate: " + Format("%.2lf Hz", f.sampleRate));
  line("Block Size: " + Format("%d smp", f.blockSize));
  line("");
  line("Trademarks:");
  // One line per notice, in array order.
  for (const char* notice : kTrademarks)
    line(notice);
  return text;
}
