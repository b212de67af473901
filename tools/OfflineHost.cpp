#include "tools/OfflineHost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/ChannelConfig.h"
#include "engine/SampleRateRange.h"
#include "kit/HeadlessHost.h"
#include "kit/IParam.h"
#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"
#include "plugin/UnitLabel.h"
#include "presets/RegularFile.h"
#include "presets/StateForm.h"
#include "presets/XmlInputLimits.h"
#include "tools/EscapedText.h"
#include "tools/FileChannelLayout.h"
#include "tools/FormatHost.h"
#include "tools/SoundFileReader.h"

namespace
{
constexpr const char* kHostName = "orvalen3 offline measure";

// A setting the way a user makes it in the plug-in's own editor: output-only and editor-only
// parameters take it as well.
void ApplySetting(HeadlessHost& host, int idx, double value)
{
  host.Plug().SetParameterValue(idx, host.Plug().GetParam(idx)->ToNormalized(value), true);
}

bool RestoreStateFile(HeadlessHost& host, const std::string& path, std::string& error)
{
  const auto bytes = ReadStateFile(path);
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
    std::fprintf(stderr, "orvalen3: warning: \"%s\": %s\n", EscapedText(path).c_str(), note.c_str());
  return true;
}

bool SaveStateFile(HeadlessHost& host, const std::string& path, std::string& error)
{
  IByteChunk chunk;
  if (!host.SaveState(chunk))
  {
    error = "cannot save the state for \"" + path + "\"";
    return false;
  }
  return WrittenOrSaid(
    "state file", path,
    WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(chunk.GetData()), chunk.Size())), error);
}

bool ApplyPresetByName(Orvalen3& plug, const std::string& name, std::string& error)
{
  plug.ScanUserPresets();
  const IPreset* preset = plug.FindPreset(name.c_str());
  if (!preset || !plug.ApplyPreset(*preset, true))
  {
    error = "unknown preset \"" + name + "\" (orvalen3 presets lists them)";
    return false;
  }
  return true;
}

// Whether anything the user gave chooses the weighting or the gating (a state or a preset holds both).
bool ChoosesWeighting(const MeasureOptions& options, const std::vector<ParamSetting>& settings)
{
  return !options.preset.empty() || !options.restore.empty() ||
         std::any_of(settings.begin(), settings.end(),
                     [](const ParamSetting& s) { return s.idx == kWFilterMode || s.idx == kGate_mode; });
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

bool WrittenOrSaid(const char* what, const std::string& path, const WriteResult& result, std::string& error)
{
  if (!result)
    error = std::string("cannot write ") + what + " \"" + path + "\": " + result.Reason();
  return bool(result);
}

std::optional<std::string> ReadStateFile(const std::string& path)
{
  return orvalen3::ReadRegularFile(path, orvalen3::StateFormMaxBytes(orvalen3::kMaxXmlBytes));
}

bool CheckMeasurable(const std::string& path, const SoundFileReader& file, std::string& error)
{
  if (file.Channels() > kMaxChannels)
  {
    error = "\"" + path + "\" has " + std::to_string(file.Channels()) + " channels; at most " +
            std::to_string(kMaxChannels) + " are measured";
    return false;
  }
  if (!IsSupportedSampleRate(file.SampleRate()))
  {
    char rate[64];
    std::snprintf(rate, sizeof rate, "%.0f Hz", file.SampleRate());
    error = "\"" + path + "\" has a sample rate of " + rate + ", which cannot be measured";
    return false;
  }
  return true;
}

namespace
{
// The output options with their paths, in the order the run writes them.
std::array<std::pair<const char*, const std::string*>, 3> OutputOptions(const MeasureOptions& options)
{
  return {{{"--save-state", &options.saveState}, {"--csv", &options.csv}, {"--log", &options.log}}};
}
} // namespace

bool CheckOutputsSpareInputs(const MeasureOptions& options, std::string& error)
{
  // By the file system's identity: another spelling, a link or a hard link of an input is the input.
  const auto same = [](const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, ec);
  };
  for (const auto& [option, path] : OutputOptions(options))
  {
    // A state may be saved back where it was restored from; an export may not replace it.
    const bool namesRestore = option != std::string("--save-state") && same(*path, options.restore);
    if (same(*path, options.file) || namesRestore)
    {
      error = std::string(option) + " \"" + *path + "\" names an input file";
      return false;
    }
  }
  return true;
}

bool CheckOutputsApart(const MeasureOptions& options, std::string& error)
{
  const auto outputs = OutputOptions(options);
  for (auto first = outputs.begin(); first != outputs.end(); ++first)
    for (auto second = first + 1; second != outputs.end(); ++second)
      if (SavesMeetInOneFile(*first->second, *second->second))
      {
        error = std::string(first->first) + " \"" + *first->second + "\" and " + second->first + " \"" +
                *second->second + "\" name one file";
        return false;
      }
  return true;
}

bool RunOfflineMeasurement(const MeasureOptions& options, MeasureReport& report, std::string& error)
{
  // The exports are the editor's buttons, which no binary interface reaches.
  if (!options.format.empty() && (!options.csv.empty() || !options.log.empty()))
  {
    error = "--csv and --log cannot be used with --format";
    return false;
  }
  if (!CheckOutputsSpareInputs(options, error) || !CheckOutputsApart(options, error))
    return false;
  std::vector<ParamSetting> settings;
  if (!ReadParamSettings(options.sets, settings, error))
    return false;
  SoundFileReader file;
  if (!file.Open(options.file, error) || !CheckMeasurable(options.file, file, error))
    return false;
  const EChannelsChosen channelsChosen = ChooseFileChannelLayout(options, file.Channels(), settings);
  if (!options.format.empty())
  {
    const bool ok = RunFormatMeasurement(options, settings, file, report, error);
    report.channelsChosen = channelsChosen;
    report.weightingChosen = ChoosesWeighting(options, settings);
    return ok;
  }

  // Created for the file's rate, with the engine left for the reset below: it is built once,
  // for the settings as they stand then.
  HeadlessHost host(kAPIVST3, file.SampleRate(), true);
  // Nothing reads the notices back; kept, they would grow with every publication.
  host.KeepEvents(false);
  auto& plug = host.PlugAs<Orvalen3>();
  // This host keeps its own time: each of its idle calls brings the kit's tick, so the figures
  // do not hang on a wall-clock timer racing the file.
  plug.StopBackgroundIdle();
  host.SetHost(kHostName);
  host.SetChannels(file.Channels(), file.Channels());
  // A saved state first, then a preset over it, then the single settings. The engine is built
  // once for all of them: the set-up for the file's rate comes last, or, when a state brings its
  // logs, first, as it clears the logs.
  double writeAutomation = 0.0;
  {
    Orvalen3::ReinitBatch batch(plug);
    if (!options.restore.empty())
    {
      host.Reset(file.SampleRate(), options.blockSize);
      if (!RestoreStateFile(host, options.restore, error))
        return false;
    }
    if (!options.preset.empty() && !ApplyPresetByName(plug, options.preset, error))
      return false;
    for (const ParamSetting& setting : settings)
      ApplySetting(host, setting.idx, setting.value);
    // The figures are read from the output parameters, which are published only with it on.
    writeAutomation = host.GetParam(kWriteAutomationData);
    ApplySetting(host, kWriteAutomationData, 1.0);
    if (options.restore.empty())
      host.Reset(file.SampleRate(), options.blockSize);
  }
  host.Activate(true);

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
    file, in, n, [&](int frames) { host.Process(inPtrs.data(), outPtrs.data(), frames); }, [&] { host.Idle(); },
    [&] { host.Activate(false); });
  if (total < 0)
  {
    error = "read error in \"" + options.file + "\"";
    return false;
  }
  ApplySetting(host, kWriteAutomationData, writeAutomation);
  if (!options.saveState.empty() && !SaveStateFile(host, options.saveState, error))
    return false;
  // The exports the editor's buttons write, through the same functions.
  if (!options.csv.empty() && !WrittenOrSaid("measurement table", options.csv,
                                              plug.ExportMeasurementCSV(WDL_String(options.csv.c_str())), error))
    return false;
  if (!options.log.empty() && !WrittenOrSaid("measurement summary", options.log,
                                              plug.ExportMeasurementLog(WDL_String(options.log.c_str())), error))
    return false;

  // The figures as the host last heard them, after processing stopped, as in the paths through a
  // deliverable.
  FillReportFromFile(options.file, file, total, report);
  report.channelsChosen = channelsChosen;
  report.weightingChosen = ChoosesWeighting(options, settings);
  FillReportFromOutputs([&host](int idx) { return host.GetParam(idx); }, host.GetParamDisplay(kUnitMode), report);
  if (!options.csv.empty() || !options.log.empty())
    report.logRecords = plug.LiveLogSize();
  return true;
}

long long PlayFile(SoundFileReader& file, std::vector<std::vector<double>>& in, int blockSize,
                   const std::function<void(int)>& process, const std::function<void()>& idle,
                   const std::function<void()>& stop)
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
  stop();
  idle();
  return total;
}

void FillReportFromFile(const std::string& path, const SoundFileReader& file, long long frames, MeasureReport& report)
{
  report = MeasureReport{};
  report.file = path;
  report.sampleRate = file.SampleRate();
  report.channels = file.Channels();
  report.seconds = frames / file.SampleRate();
  report.frames = frames;
  report.nonFiniteSamples = file.NonFiniteSamples();
  report.declaredFrames = file.DeclaredFrames();
  if (file.NonFiniteSamples() > 0)
  {
    report.firstNonFiniteSeconds = file.FirstNonFiniteFrame() / file.SampleRate();
    report.firstNonFiniteChannel = file.FirstNonFiniteChannel() + 1;
  }
}

void FillReportFromOutputs(const std::function<double(int)>& paramValue, const std::string& unitText,
                           MeasureReport& report)
{
  const double ref = paramValue(kRefOffset);
  const bool dial = static_cast<int>(paramValue(kGate_mode)) == 3;
  report.referenceOffset = ref;
  report.unit = LoudnessUnitLabel(unitText, ref);
  report.rangeUnit = unitText;
  const auto itemText = [&paramValue](int idx) {
    const auto& items = kParamTable[idx].items;
    const auto i = static_cast<size_t>(std::lround(paramValue(idx)));
    return i < items.size() ? std::string(items[i]) : std::string();
  };
  report.channelConfig = itemText(kChannelConfig);
  report.channelRouting = itemText(kChannelRouting);
  report.unmeasuredChannels = UnmeasuredChannels(static_cast<int>(std::lround(paramValue(kChannelConfig))), report.channels);
  report.peakUnit = "dBFS";
  report.unweightedUngated = std::lround(paramValue(kWFilterMode)) == 0 && std::lround(paramValue(kGate_mode)) == 0;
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
