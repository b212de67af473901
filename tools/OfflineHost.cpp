#include "tools/OfflineHost.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "kit/HeadlessHost.h"
#include "kit/IParam.h"
#include "plugin/Orvalen3.h"
#include "presets/RegularFile.h"
#include "tools/FormatHost.h"
#include "tools/SoundFileReader.h"

namespace
{
constexpr const char* kHostName = "orvalen3 offline measure";

// Exact name first; a unique match ignoring case is accepted too.
int FindParamByName(HeadlessHost& host, const std::string& name)
{
  if (const int idx = host.FindParam(name.c_str()); idx >= 0)
    return idx;
  int found = -1;
  for (int i = 0; i < host.NParams(); ++i)
    if (strcasecmp(host.Plug().GetParam(i)->GetName(), name.c_str()) == 0)
    {
      if (found >= 0)
        return -1;
      found = i;
    }
  return found;
}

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

bool ApplySetting(HeadlessHost& host, const std::string& name, const std::string& text, std::string& error)
{
  const int idx = FindParamByName(host, name);
  if (idx < 0)
  {
    error = "unknown parameter \"" + name + "\"";
    return false;
  }
  const IParam& param = *host.Plug().GetParam(idx);
  double value = 0.0;
  if (!param.MapDisplayText(text.c_str(), &value))
  {
    if (!ParseNumber(text, value))
    {
      std::string texts;
      for (int i = 0; i < param.NDisplayTexts(); ++i)
        texts += std::string(i ? ", " : "") + "\"" + param.GetDisplayTextAtIdx(i) + "\"";
      error = "\"" + text + "\" is not a value of \"" + name + "\"" + (texts.empty() ? "" : " (one of " + texts + ")");
      return false;
    }
    if (value < param.GetMin() || value > param.GetMax())
    {
      char range[96];
      std::snprintf(range, sizeof range, "%g to %g", param.GetMin(), param.GetMax());
      error = "value " + text + " of \"" + name + "\" is out of range (" + range + ")";
      return false;
    }
  }
  // A settings change the way a user makes it in the plug-in's own editor: output-only and
  // editor-only parameters take it as well.
  IPlugAPIBase& plug = host.Plug();
  plug.SetParameterValue(idx, param.ToNormalized(value), true);
  return true;
}

// A state chunk is at most both full logs (about 390 MB) and the parameter document.
constexpr size_t kMaxStateFileBytes = size_t{512} << 20;

bool RestoreStateFile(HeadlessHost& host, const std::string& path, std::string& error)
{
  const auto bytes = orvalen3::ReadRegularFile(path, kMaxStateFileBytes);
  if (!bytes)
  {
    error = "cannot read state file \"" + path + "\"";
    return false;
  }
  IByteChunk chunk;
  chunk.PutBytes(bytes->data(), static_cast<int>(bytes->size()));
  if (!host.RestoreState(chunk))
  {
    error = "\"" + path + "\" is not a state of this plug-in";
    return false;
  }
  if (const std::string note = Orvalen3::DescribeShortfall(host.PlugAs<Orvalen3>().LastRestoreShortfall()); !note.empty())
    std::fprintf(stderr, "orvalen3: warning: \"%s\": %s\n", path.c_str(), note.c_str());
  return true;
}

bool SaveStateFile(HeadlessHost& host, const std::string& path, std::string& error)
{
  IByteChunk chunk;
  if (!host.SaveState(chunk) ||
      !orvalen3::WriteWholeFile(path, std::string(reinterpret_cast<const char*>(chunk.GetData()), chunk.Size())))
  {
    error = "cannot write state file \"" + path + "\"";
    return false;
  }
  return true;
}

bool ApplyPresetByName(Orvalen3& plug, const std::string& name, std::string& error)
{
  plug.ScanUserPresets();
  const IPreset* preset = plug.FindPreset(name.c_str());
  if (!preset || !plug.ApplyPreset(*preset, true))
  {
    error = "unknown preset \"" + name + "\"";
    return false;
  }
  return true;
}

std::optional<double> Loudness(double published, double refOffset)
{
  // Published values are relative to the reference; without data the engine reads -143.3
  // absolute, and the parameter range clamps at -144.
  if (published <= -143.9 || published + refOffset < -143.0)
    return std::nullopt;
  return published;
}

std::optional<double> Level(double published)
{
  if (published <= -143.9)
    return std::nullopt;
  return published;
}
} // namespace

bool RunOfflineMeasurement(const MeasureOptions& options, MeasureReport& report, std::string& error)
{
  // The exports are the editor's buttons, which no binary interface reaches.
  if (!options.format.empty() && (!options.csv.empty() || !options.log.empty()))
  {
    error = "--csv and --log cannot be used with --format";
    return false;
  }
  if (!options.format.empty())
    return RunFormatMeasurement(options, report, error);

  SoundFileReader file;
  if (!file.Open(options.file, error))
    return false;

  HeadlessHost host(kAPIVST3);
  auto& plug = host.PlugAs<Orvalen3>();
  const int maxChannels = std::min(plug.MaxNChannels(kInput), plug.MaxNChannels(kOutput));
  if (file.Channels() > maxChannels)
  {
    error = "\"" + options.file + "\" has " + std::to_string(file.Channels()) + " channels; at most " +
            std::to_string(maxChannels) + " are measured";
    return false;
  }

  host.SetHost(kHostName);
  host.SetChannels(file.Channels(), file.Channels());
  host.Reset(file.SampleRate(), options.blockSize);
  if (plug.mDSPSampleRate != file.SampleRate())
  {
    char rate[64];
    std::snprintf(rate, sizeof rate, "%.0f Hz", file.SampleRate());
    error = "\"" + options.file + "\" has a sample rate of " + rate + ", which cannot be measured";
    return false;
  }
  host.Activate(true);

  // A saved state first, then a preset over it, then the single settings.
  if (!options.restore.empty() && !RestoreStateFile(host, options.restore, error))
    return false;
  if (!options.preset.empty() && !ApplyPresetByName(plug, options.preset, error))
    return false;
  if (!ApplySetting(host, "WriteAutomationData", "On", error))
    return false;
  for (const auto& [name, value] : options.sets)
    if (!ApplySetting(host, name, value, error))
      return false;

  ITimeInfo& transport = host.Transport();
  transport.mTempo = 120.0;
  transport.mSamplePos = 0.0;
  transport.mPPQPos = 0.0;
  transport.mTransportIsRunning = true;

  const int n = options.blockSize;
  const int channels = file.Channels();
  std::vector<std::vector<double>> in(channels, std::vector<double>(n, 0.0));
  std::vector<std::vector<double>> out(channels, std::vector<double>(n, 0.0));
  std::vector<sample*> inPtrs(channels), outPtrs(channels);
  for (int c = 0; c < channels; ++c)
  {
    inPtrs[c] = in[c].data();
    outPtrs[c] = out[c].data();
  }

  const long long total = PlayFile(
    file, in, n, [&](int frames) { host.Process(inPtrs.data(), outPtrs.data(), frames); }, [&] { host.Idle(); });
  if (total < 0)
  {
    error = "read error in \"" + options.file + "\"";
    return false;
  }
  if (!options.saveState.empty() && !SaveStateFile(host, options.saveState, error))
    return false;
  // The exports the editor's buttons write, through the same functions.
  if (!options.csv.empty() && !plug.ExportMeasurementCSV(WDL_String(options.csv.c_str())))
  {
    error = "cannot write measurement table \"" + options.csv + "\"";
    return false;
  }
  if (!options.log.empty() && !plug.ExportMeasurementLog(WDL_String(options.log.c_str())))
  {
    error = "cannot write measurement summary \"" + options.log + "\"";
    return false;
  }
  // The last publication may be up to 50 ms of audio old; the host takes a final reading of
  // the whole file, as a DAW does when playback stops.
  plug.PublishOutputParams();

  report = MeasureReport{};
  report.file = options.file;
  report.sampleRate = file.SampleRate();
  report.channels = channels;
  report.seconds = total / file.SampleRate();
  FillReportFromOutputs([&host](int idx) { return host.GetParam(idx); }, host.GetParamDisplay(kUnitMode), report);
  if (!options.csv.empty() || !options.log.empty())
    report.logRecords = plug.LiveLogSize();
  return true;
}

long long PlayFile(SoundFileReader& file, std::vector<std::vector<double>>& in, int blockSize,
                   const std::function<void(int)>& process, const std::function<void()>& idle)
{
  const long long idlePeriod = std::max(1LL, static_cast<long long>(file.SampleRate() * kIdleTimerMs / 1000.0));
  long long idleCount = 0;
  long long total = 0;
  for (;;)
  {
    const long long got = file.Read(in, blockSize);
    if (got < 0)
      return -1;
    if (got == 0)
      break;
    process(static_cast<int>(got));
    total += got;
    idleCount += got;
    if (idleCount >= idlePeriod)
    {
      idleCount %= idlePeriod;
      idle();
    }
  }
  idle();
  return total;
}

void FillReportFromOutputs(const std::function<double(int)>& paramValue, const std::string& unitText,
                           MeasureReport& report)
{
  const double ref = paramValue(kRefOffset);
  const bool dial = static_cast<int>(paramValue(kGate_mode)) == 3;
  report.referenceOffset = ref;
  report.unit = unitText;
  report.peakUnit = "dBFS";
  report.integrated = Loudness(paramValue(kOut_IL), ref);
  report.shortTerm = Loudness(paramValue(kOut_SL), ref);
  report.momentary = Loudness(paramValue(kOut_ML), ref);
  report.shortTermMax = Loudness(paramValue(kOut_SL_Max), ref);
  report.momentaryMax = Loudness(paramValue(kOut_ML_Max), ref);
  report.rangeLow = Loudness(paramValue(kOut_LRA_Low), ref);
  report.rangeHigh = Loudness(paramValue(kOut_LRA_High), ref);
  if (report.rangeLow && report.rangeHigh)
    report.loudnessRange = paramValue(kOut_LRA);
  if (report.integrated)
    report.plr = paramValue(kOut_PLR);
  if (report.shortTerm)
    report.psr = paramValue(kOut_PSR);
  report.peak = Level(paramValue(kOut_PeakTP));
  report.peakMax = Level(paramValue(kOut_PeakTP_Max));
  if (dial)
  {
    report.dialogPercentage = paramValue(kOut_Dialog_Percentage);
    report.dialogPresence = static_cast<int>(paramValue(kOut_Dialog_Presence));
  }
  report.ilMaxAlert = static_cast<int>(paramValue(kOut_IL_Max_Alert));
  report.slMaxAlert = static_cast<int>(paramValue(kOut_SL_Max_Alert));
  report.mlMaxAlert = static_cast<int>(paramValue(kOut_ML_Max_Alert));
  report.peakMaxAlert = static_cast<int>(paramValue(kOut_PeakTP_Max_Alert));
}
