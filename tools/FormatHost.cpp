#include "tools/FormatHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <strings.h>
#include <vector>

#include "kit/vst2/VST2Interface.h"
#include "plugin/Orvalen3ParamTable.h"
#include "presets/RegularFile.h"
#include "tools/OfflineHost.h"
#include "tools/SoundFileReader.h"

namespace
{
constexpr const char* kHostName = "orvalen3 offline measure";

// The deliverables sit in lib/ beside the bin/ folder of this program.
std::filesystem::path DeliverablePath(const char* relative)
{
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().parent_path() / "lib" / relative;
}

struct ModuleCloser
{
  void operator()(void* handle) const { dlclose(handle); }
};
using Module = std::unique_ptr<void, ModuleCloser>;

// What this host tells the effect: its name and the running transport.
struct VST2HostState
{
  vst2::VstTimeInfo time{};
};

intptr_t VST2Callback(vst2::AEffect* effect, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
  auto* state = effect ? static_cast<VST2HostState*>(effect->user) : nullptr;
  switch (opcode)
  {
    case vst2::audioMasterVersion: return vst2::kVstVersion;
    case vst2::audioMasterGetProductString:
      std::strncpy(static_cast<char*>(ptr), kHostName, vst2::kVstMaxProductStrLen - 1);
      return 1;
    case vst2::audioMasterGetTime: return state ? reinterpret_cast<intptr_t>(&state->time) : 0;
    default: return 0;
  }
}

class VST2Instance
{
public:
  bool Load(std::string& error)
  {
    const std::string path = DeliverablePath("Orvalen3-vst2.so").string();
    mModule.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!mModule)
    {
      error = "cannot load the VST2 plug-in \"" + path + "\"";
      return false;
    }
    const auto entry = reinterpret_cast<vst2::AEffect* (*)(vst2::HostCallback)>(dlsym(mModule.get(), "VSTPluginMain"));
    mEffect = entry ? entry(&VST2Callback) : nullptr;
    if (!mEffect || mEffect->magic != vst2::kEffectMagic)
    {
      error = "the VST2 plug-in \"" + path + "\" made no instance";
      mEffect = nullptr;
      return false;
    }
    mEffect->user = &mState;
    Dispatch(vst2::effOpen);
    return true;
  }
  ~VST2Instance()
  {
    if (mEffect)
    {
      Dispatch(vst2::effMainsChanged, 0, 0);
      Dispatch(vst2::effClose);
    }
  }

  intptr_t Dispatch(int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.f)
  {
    return mEffect->dispatcher(mEffect, op, index, value, ptr, opt);
  }
  std::string Text(int32_t op, int32_t index)
  {
    char buf[256] = {};
    Dispatch(op, index, 0, buf);
    buf[sizeof(buf) - 1] = 0;
    return buf;
  }
  int FindParam(const std::string& name)
  {
    int found = -1;
    for (int i = 0; i < mEffect->numParams; ++i)
    {
      const std::string n = Text(vst2::effGetParamName, i);
      if (n == name)
        return i;
      if (strcasecmp(n.c_str(), name.c_str()) == 0)
        found = found < 0 ? i : -2;
    }
    return found < 0 ? -1 : found;
  }
  // The parameter's value in its own unit; the record only knows normalised values.
  double Value(int idx)
  {
    const ParamDef& def = kParamTable[idx];
    const double v = def.minVal + mEffect->getParameter(mEffect, idx) * (def.maxVal - def.minVal);
    // Values travel as float; outputs are published at 0.1 resolution or as whole numbers.
    return def.kind == ParamDef::kDouble ? std::round(v * 1000.0) / 1000.0 : std::round(v);
  }

  vst2::AEffect* mEffect = nullptr;
  VST2HostState mState;

private:
  Module mModule;
};

// State files hold the plug-in's chunk as the host stores it.
constexpr size_t kMaxStateFileBytes = size_t{512} << 20;

bool RestoreStateFile(VST2Instance& plug, const std::string& path, std::string& error)
{
  auto bytes = orvalen3::ReadRegularFile(path, kMaxStateFileBytes);
  if (!bytes)
  {
    error = "cannot read state file \"" + path + "\"";
    return false;
  }
  if (bytes->empty() ||
      plug.Dispatch(vst2::effSetChunk, 0, static_cast<intptr_t>(bytes->size()), bytes->data()) != 1)
  {
    error = "\"" + path + "\" is not a state of this plug-in";
    return false;
  }
  return true;
}

bool SaveStateFile(VST2Instance& plug, const std::string& path, std::string& error)
{
  void* data = nullptr;
  const intptr_t size = plug.Dispatch(vst2::effGetChunk, 0, 0, &data);
  if (size <= 0 || !data || !orvalen3::WriteWholeFile(path, std::string(static_cast<const char*>(data), size)))
  {
    error = "cannot write state file \"" + path + "\"";
    return false;
  }
  return true;
}

bool ApplySetting(VST2Instance& plug, const std::string& name, const std::string& text, std::string& error)
{
  const int idx = plug.FindParam(name);
  if (idx < 0 || idx >= kNumParams)
  {
    error = "unknown parameter \"" + name + "\"";
    return false;
  }
  const ParamDef& def = kParamTable[idx];
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  const bool numeric = !text.empty() && end == text.c_str() + text.size();
  if (numeric && std::isfinite(number) && (number < def.minVal || number > def.maxVal))
  {
    error = "value " + text + " of \"" + name + "\" is out of range";
    return false;
  }
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  if (plug.Dispatch(vst2::effString2Parameter, idx, 0, buffer.data()) != 1)
  {
    error = "\"" + text + "\" is not a value of \"" + name + "\"";
    return false;
  }
  return true;
}
} // namespace

bool RunFormatMeasurement(const MeasureOptions& options, MeasureReport& report, std::string& error)
{
  if (options.format != "vst2")
  {
    error = "--format " + options.format + " is not available yet";
    return false;
  }
  // Presets are chosen in the plug-in's own menu, which no binary interface reaches.
  if (!options.preset.empty())
  {
    error = "--preset cannot be used with --format";
    return false;
  }
  SoundFileReader file;
  if (!file.Open(options.file, error))
    return false;
  VST2Instance plug;
  if (!plug.Load(error))
    return false;
  vst2::AEffect* e = plug.mEffect;
  const int channels = file.Channels();
  if (channels > std::min(e->numInputs, e->numOutputs))
  {
    error = "\"" + options.file + "\" has " + std::to_string(channels) + " channels; at most " +
            std::to_string(std::min(e->numInputs, e->numOutputs)) + " are measured";
    return false;
  }

  vst2::VstSpeakerArrangementHead arrangement{0, channels};
  plug.Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(file.SampleRate()));
  plug.Dispatch(vst2::effSetBlockSize, 0, options.blockSize);
  plug.Dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&arrangement), &arrangement);
  plug.Dispatch(vst2::effMainsChanged, 0, 1);

  if (!options.restore.empty() && !RestoreStateFile(plug, options.restore, error))
    return false;
  if (!ApplySetting(plug, "WriteAutomationData", "On", error))
    return false;
  for (const auto& [name, value] : options.sets)
    if (!ApplySetting(plug, name, value, error))
      return false;

  vst2::VstTimeInfo& time = plug.mState.time;
  time.sampleRate = file.SampleRate();
  time.tempo = 120.0;
  time.flags = vst2::kVstTransportPlaying | vst2::kVstTempoValid | vst2::kVstPpqPosValid;

  const int n = options.blockSize;
  long long played = 0;
  std::vector<std::vector<double>> in(static_cast<size_t>(channels), std::vector<double>(n, 0.0));
  // The record's every input and output gets a buffer; the ones past the file's channels stay silent.
  std::vector<std::vector<double>> pins(static_cast<size_t>(e->numInputs + e->numOutputs), std::vector<double>(n, 0.0));
  std::vector<double*> inPtrs, outPtrs;
  for (int c = 0; c < e->numInputs; ++c)
    inPtrs.push_back(c < channels ? in[static_cast<size_t>(c)].data() : pins[static_cast<size_t>(c)].data());
  for (int c = 0; c < e->numOutputs; ++c)
    outPtrs.push_back(pins[static_cast<size_t>(e->numInputs + c)].data());

  const long long total = PlayFile(
    file, in, n,
    [&](int frames) {
      e->processDoubleReplacing(e, inPtrs.data(), outPtrs.data(), frames);
      played += frames;
      time.samplePos = static_cast<double>(played);
      time.ppqPos = played / file.SampleRate() * time.tempo / 60.0;
    },
    [&] { plug.Dispatch(vst2::effIdle); });
  if (total < 0)
  {
    error = "read error in \"" + options.file + "\"";
    return false;
  }
  if (!options.saveState.empty() && !SaveStateFile(plug, options.saveState, error))
    return false;

  report = MeasureReport{};
  report.file = options.file;
  report.sampleRate = file.SampleRate();
  report.channels = channels;
  report.seconds = total / file.SampleRate();
  FillReportFromOutputs([&plug](int idx) { return plug.Value(idx); }, plug.Text(vst2::effGetParamDisplay, kUnitMode),
                        report);
  return true;
}
