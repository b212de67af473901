/*
 * Turns a MeasureReport into the text the tool prints: one JSON object on a single line, an
 * aligned table, and the warning and note lines for stderr. A missing figure (an empty optional)
 * becomes null in the JSON and "---" in the table, and every double passes through Number for one
 * decimal. The warnings compare the frames found with the frames declared, list the channels the
 * configuration leaves out, locate the first non-finite sample, and compare the file's length in
 * hops with the hops the loudness engine stores. Each function reads only the report it is given.
 */
#include "tools/MeasureReport.h"

#include "engine/LoudnessEngine.h"
#include "engine/MeanSquareWindow.h"
#include "tools/EscapedText.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{
// "%.1f" rounds to one decimal, so a small negative such as -0.04 prints as "-0.0". That case is
// mapped to "0.0" so that zero never shows a sign.
std::string Number(double v)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf == std::string("-0.0") ? "0.0" : buf;
}

std::string Json(const std::optional<double>& v) { return v ? Number(*v) : "null"; }
std::string Json(const std::optional<int>& v) { return v ? std::to_string(*v) : "null"; }

std::string JsonString(const std::string& s) { return "\"" + JsonEscapedText(s) + "\""; }

std::string Text(const std::optional<double>& v) { return v ? Number(*v) : "---"; }
std::string Text(const std::optional<int>& v) { return v ? std::to_string(*v) : "---"; }
} // namespace

std::string FormatReportJson(const MeasureReport& r)
{
  std::ostringstream o;
  // The keys come in a fixed order. The alert counts and nonFiniteSamples are printed bare, and
  // referenceOffset is never null.
  o << "{"
    << "\"integrated\": " << Json(r.integrated) << ", "
    << "\"shortTerm\": " << Json(r.shortTerm) << ", "
    << "\"momentary\": " << Json(r.momentary) << ", "
    << "\"loudnessRange\": " << Json(r.loudnessRange) << ", "
    << "\"plr\": " << Json(r.plr) << ", "
    << "\"psr\": " << Json(r.psr) << ", "
    << "\"peak\": " << Json(r.peak) << ", "
    << "\"shortTermMax\": " << Json(r.shortTermMax) << ", "
    << "\"momentaryMax\": " << Json(r.momentaryMax) << ", "
    << "\"rangeLow\": " << Json(r.rangeLow) << ", "
    << "\"rangeHigh\": " << Json(r.rangeHigh) << ", "
    << "\"peakMax\": " << Json(r.peakMax) << ", "
    << "\"dialogPercentage\": " << Json(r.dialogPercentage) << ", "
    << "\"dialogPresence\": " << Json(r.dialogPresence) << ", "
    << "\"ilMaxAlert\": " << r.ilMaxAlert << ", "
    << "\"slMaxAlert\": " << r.slMaxAlert << ", "
    << "\"mlMaxAlert\": " << r.mlMaxAlert << ", "
    << "\"peakMaxAlert\": " << r.peakMaxAlert << ", "
    << "\"unit\": " << JsonString(r.unit) << ", "
    << "\"rangeUnit\": " << JsonString(r.rangeUnit) << ", "
    << "\"referenceOffset\": " << Number(r.referenceOffset) << ", "
    << "\"channelConfig\": " << JsonString(r.channelConfig) << ", "
    << "\"channelRouting\": " << JsonString(r.channelRouting) << ", "
    << "\"nonFiniteSamples\": " << r.nonFiniteSamples;
  // The logRecords key appears only when the report carries a value, so JSON readers must treat it
  // as optional.
  if (r.logRecords)
    o << ", \"logRecords\": " << *r.logRecords;
  o << "}\n";
  return o.str();
}

std::string FormatReportTable(const MeasureReport& r)
{
  std::ostringstream o;
  char head[96];
  // The header shows the rate with no decimals and the length with one, e.g. "a.wav: 2 ch, 48000
  // Hz, 3.5 s". The file name is escaped, so control characters cannot break the line.
  std::snprintf(head, sizeof head, ": %d ch, %.0f Hz, %.1f s\n", r.channels, r.sampleRate, r.seconds);
  o << EscapedText(r.file) << head;
  constexpr const char* chosen = " (chosen for the file's channels)";
  // With kConfigOnly, the configuration is marked as chosen and the routing as from --set. With
  // kConfigAndRouting, the single marker follows the routing and covers both. With kNone, neither
  // is marked.
  const bool configOnly = r.channelsChosen == EChannelsChosen::kConfigOnly;
  o << "  Channels: \"" << r.channelConfig << "\"" << (configOnly ? chosen : "") << ", routing \""
    << r.channelRouting << "\"" << (configOnly ? " (from --set)" : "")
    << (r.channelsChosen == EChannelsChosen::kConfigAndRouting ? chosen : "") << "\n";
  // The unit gets a leading space, or nothing when it is empty, so a row never ends in a stray
  // space.
  const std::string rel = r.unit.empty() ? std::string() : " " + r.unit;
  auto row = [&](const char* name, const std::string& value, const std::string& unit) {
    char buf[160];
    // The name is left-aligned in 20 columns and the value right-aligned in 8, so the units line
    // up under one another.
    std::snprintf(buf, sizeof buf, "  %-20s %8s%s\n", name, value.c_str(), unit.c_str());
    o << buf;
  };
  row("Integrated", Text(r.integrated), rel);
  row("Short-term", Text(r.shortTerm), rel);
  row("Momentary", Text(r.momentary), rel);
  row("Short-term max", Text(r.shortTermMax), rel);
  row("Momentary max", Text(r.momentaryMax), rel);
  const std::string range = r.rangeUnit.empty() ? std::string() : " " + r.rangeUnit;
  row("Loudness range", Text(r.loudnessRange), range);
  // The range bounds are loudness values, so they take the loudness unit rather than the range
  // unit.
  row("Range low", Text(r.rangeLow), rel);
  row("Range high", Text(r.rangeHigh), rel);
  row("PLR", Text(r.plr), range);
  row("PSR", Text(r.psr), range);
  row("Peak", Text(r.peak), " " + r.peakUnit);
  row("Peak max", Text(r.peakMax), " " + r.peakUnit);
  row("Dialogue", Text(r.dialogPercentage), " %");
  row("Dialogue presence", Text(r.dialogPresence), "");
  row("IL Max alert", std::to_string(r.ilMaxAlert), "");
  row("SL Max alert", std::to_string(r.slMaxAlert), "");
  row("ML Max alert", std::to_string(r.mlMaxAlert), "");
  row("Peak Max alert", std::to_string(r.peakMaxAlert), "");
  // The reference offset is printed in peakUnit, not in the relative loudness unit.
  row("Reference offset", Number(r.referenceOffset), " " + r.peakUnit);
  return o.str();
}

namespace
{
std::string MinutesAndSeconds(double seconds)
{
  // The value is rounded to whole seconds before splitting, so 125.6 s becomes 126, which prints
  // as "2 min 6 s".
  const long long s = std::llround(seconds);
  return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

// Integrated loudness and loudness range keep the engine's last hour of blocks: a longer file is
// measured as its last hour, and the user is told so.
std::string StoreCoverageNote(const MeasureReport& r)
{
  // A zero or negative rate, as in a default report, skips the note before any hop length is
  // computed from it.
  if (r.sampleRate <= 0)
    return {};
  const long long hop = MeanSquareWindow::HopLength(r.sampleRate);
  // Integer division counts whole hops, and the note appears only when the file holds more hops
  // than the engine keeps.
  if (r.frames / hop <= LoudnessEngine::kStoredHops)
    return {};
  // The span that is kept is kStoredHops hops of hop frames each, converted to seconds at the
  // file's rate.
  const double covered = static_cast<double>(LoudnessEngine::kStoredHops) * static_cast<double>(hop) / r.sampleRate;
  return "orvalen3: note: \"" + EscapedText(r.file) + "\" is " + MinutesAndSeconds(r.seconds) +
         " long; integrated loudness and loudness range cover only its last " + MinutesAndSeconds(covered) + " (" +
         std::to_string(LoudnessEngine::kStoredHops) + " blocks of 100 ms; blocks below the gate are not kept)\n";
}
} // namespace

std::string FormatReportWarnings(const MeasureReport& r)
{
  const std::string file = EscapedText(r.file);
  std::string out;
  // An unknown length is stored as -1, which can never exceed the frames found, so it never warns.
  if (r.declaredFrames > r.frames)
    out += "orvalen3: warning: \"" + file + "\" declares " + std::to_string(r.declaredFrames) +
           " frames but holds " + std::to_string(r.frames) + "; the frames found are measured\n";
  if (!r.unmeasuredChannels.empty())
  {
    std::string list;
    // Builds a comma-separated list, e.g. {3, 4} gives "3, 4", and more than one channel switches
    // the text to "channels".
    for (int c : r.unmeasuredChannels)
      list += (list.empty() ? "" : ", ") + std::to_string(c);
    out += "orvalen3: warning: \"" + file + "\" has " + std::to_string(r.channels) + " channels; Channel Config \"" +
           r.channelConfig + "\" leaves channel" + (r.unmeasuredChannels.size() > 1 ? "s " : " ") + list +
           " unmeasured\n";
  }
  if (r.nonFiniteSamples > 0)
  {
    char where[96];
    // The position is given in seconds to six decimals, and the channel is already 1-based in the
    // report.
    std::snprintf(where, sizeof where, "%.6f s, channel %d", r.firstNonFiniteSeconds, r.firstNonFiniteChannel);
    out += "orvalen3: warning: \"" + file + "\" has " + std::to_string(r.nonFiniteSamples) +
           " samples that are not finite (NaN or infinite), measured as silence; the first at " + where + "\n";
  }
  // The coverage note comes last and may be empty, so out stays empty when nothing needs saying.
  out += StoreCoverageNote(r);
  return out;
}

std::string FormatDefaultsNote(const MeasureReport& r)
{
  // The note is given only when both modes were Off and the user chose neither, so a user who sets
  // them Off explicitly is not told.
  if (!r.unweightedUngated || r.weightingChosen)
    return {};
  return "orvalen3: note: the plug-in's defaults measure unweighted and ungated (\"WFilter Mode\" and "
         "\"Gating mode\" Off); to measure after EBU R128, add --preset \"EBU R128 LUFS +18\"\n";
}
