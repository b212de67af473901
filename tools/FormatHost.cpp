/*
 * Measures a file by loading the built VST2 or VST3 plug-in from lib/ beside the program and
 * driving it as a host would. It sets the channel layout, sample rate and block size, restores any
 * state, applies the settings, plays the file through PlayFile in blocks, then reads the output
 * parameters into the report. RunFormatMeasurement rejects --preset, hands "vst3" to RunVST3 and
 * runs VST2 otherwise. Both paths turn kWriteAutomationData on for the run and put the old value
 * back before saving state. The instance classes own the module handle and tear the plug-in down
 * in their destructors.
 */
#include "tools/FormatHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "kit/vst2/VST2Interface.h"
#include "kit/vst3/VST3HostObject.h"
#include "kit/vst3/VST3Interface.h"
#include "plugin/Orvalen3ParamTable.h"
#include "kit/IPlugConstants.h"
#include "tools/OfflineHost.h"
#include "tools/SoundFileReader.h"

namespace
{
// The name both formats report to the plug-in when it asks for the host's name.
constexpr const char* kHostName = "orvalen3 offline measure";

// The deliverables sit in lib/ beside the bin/ folder of this program.
std::filesystem::path DeliverablePath(const char* relative)
{
  std::error_code ec;
  // When the link cannot be read, ec is set and exe is empty, so the result becomes the relative
  // path lib/relative.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().parent_path() / "lib" / relative;
}

struct ModuleCloser
{
  // unique_ptr calls this only for a non-null handle, so a failed dlopen is never closed.
  void operator()(void* handle) const { dlclose(handle); }
};
using Module = std::unique_ptr<void, ModuleCloser>;

// What this host tells the effect: its name and the running transport.
struct VST2HostState
{
  // Zero-initialised; the VST2 run fills in the rate, tempo, flags and positions.
  vst2::VstTimeInfo time{};
};

intptr_t VST2Callback(vst2::AEffect* effect, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
  // A null effect, or one whose user pointer is not yet set, yields no state, and
  // audioMasterGetTime then answers 0.
  auto* state = effect ? static_cast<VST2HostState*>(effect->user) : nullptr;
  switch (opcode)
  {
    case vst2::audioMasterVersion: return vst2::kVstVersion;
    case vst2::audioMasterGetProductString:
      // At most kVstMaxProductStrLen - 1 bytes are copied, leaving room for a terminator.
      std::strncpy(static_cast<char*>(ptr), kHostName, vst2::kVstMaxProductStrLen - 1);
      return 1;
    // The address of a member of the instance's state, so it stays valid for as long as the
    // instance does.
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
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than partway
    // through a run.
    mModule.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!mModule)
    {
      error = "cannot load the VST2 plug-in \"" + path + "\"";
      return false;
    }
    const auto entry = reinterpret_cast<vst2::AEffect* (*)(vst2::HostCallback)>(dlsym(mModule.get(), "VSTPluginMain"));
    mEffect = entry ? entry(&VST2Callback) : nullptr;
    // The magic check rejects an entry point that returns something other than an AEffect.
    if (!mEffect || mEffect->magic != vst2::kEffectMagic)
    {
      error = "the VST2 plug-in \"" + path + "\" made no instance";
      // Clearing mEffect keeps the destructor from dispatching to an instance that was never
      // opened.
      mEffect = nullptr;
      return false;
    }
    // The user pointer is set before effOpen, so callbacks made during open already find the time
    // info.
    mEffect->user = &mState;
    Dispatch(vst2::effOpen);
    return true;
  }
  ~VST2Instance()
  {
    if (mEffect)
    {
      // Processing is switched off before close, the reverse of the effMainsChanged 1 sent before
      // the run.
      Dispatch(vst2::effMainsChanged, 0, 0);
      Dispatch(vst2::effClose);
    }
  }

  intptr_t Dispatch(int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.f)
  {
    // Needs a loaded effect: it is called only after Load has succeeded.
    return mEffect->dispatcher(mEffect, op, index, value, ptr, opt);
  }
  std::string Text(int32_t op, int32_t index)
  {
    char buf[256] = {};
    Dispatch(op, index, 0, buf);
    // Forces a terminator in case the plug-in filled all 256 bytes.
    buf[sizeof(buf) - 1] = 0;
    return buf;
  }
  // The parameter's value in its own unit; the record only knows normalised values.
  double Value(int idx)
  {
    const ParamDef& def = kParamTable[idx];
    // A linear map from the normalised value: with min -70, max 0 and 0.5 normalised, this gives
    // -35.
    const double v = def.minVal + mEffect->getParameter(mEffect, idx) * (def.maxVal - def.minVal);
    // Values travel as float; outputs are published at 0.1 resolution or as whole numbers.
    return def.kind == ParamDef::kDouble ? std::round(v * 1000.0) / 1000.0 : std::round(v);
  }

  vst2::AEffect* mEffect = nullptr;
  VST2HostState mState;

private:
  Module mModule;
};

// Reads the whole file and hands it to the plug-in as one chunk; a file that cannot be read and
// one the plug-in refuses give different errors.
bool RestoreStateFile(VST2Instance& plug, const std::string& path, std::string& error)
{
  auto bytes = ReadStateFile(path);
  if (!bytes)
  {
    error = "cannot read state file \"" + path + "\"";
    return false;
  }
  // An empty file is refused before any dispatch; the plug-in accepts a chunk by answering 1.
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
  // The chunk's memory belongs to the plug-in; it is viewed and written out at once, before any
  // other dispatch.
  const intptr_t size = plug.Dispatch(vst2::effGetChunk, 0, 0, &data);
  if (size <= 0 || !data)
  {
    error = "cannot save the state for \"" + path + "\"";
    return false;
  }
  const std::string_view bytes(static_cast<const char*>(data), size);
  return WrittenOrSaid("state file", path, WriteWholeFile(path, bytes), error);
}

// A setting as a host sends a typed value: the table's text, or the number in full precision.
// A number that reads as one of the parameter's texts goes as a normalised value instead.
void ApplySetting(VST2Instance& plug, int idx, double value, const char* displayText)
{
  char number[32];
  // %.17g prints enough digits for the text to read back as the same double.
  std::snprintf(number, sizeof number, "%.17g", value);
  const ParamDef& def = kParamTable[idx];
  // A number is ambiguous when it equals the parameter's text or one of its item texts: sending
  // "2" where an item reads "2" would select that item rather than the value 2.
  bool ambiguous = def.text && std::strcmp(def.text, number) == 0;
  for (const char* item : def.items)
    ambiguous = ambiguous || std::strcmp(item, number) == 0;
  // A display text is always sent as text, whether or not the number is ambiguous.
  if (displayText || !ambiguous)
  {
    std::string text = displayText ? displayText : number;
    plug.Dispatch(vst2::effString2Parameter, idx, 0, text.data());
    return;
  }
  const double range = def.maxVal - def.minVal;
  // The normalised value is (value - min) / range: with min 0 and max 4, the value 2 sends 0.5. A
  // zero range sends 0.
  plug.mEffect->setParameter(plug.mEffect, idx, static_cast<float>(range > 0.0 ? (value - def.minVal) / range : 0.0));
}

// ---- VST3 --------------------------------------------------------------------------------------

using vst3::HostObject;

// The host's main-thread timers: fired by the player every 20 ms of audio.
class RunLoop : public HostObject<vst3::linux_runloop::IRunLoop>
{
public:
  // No file descriptors are watched; only the timer is supported.
  vst3::tresult registerEventHandler(vst3::linux_runloop::IEventHandler*, int) override { return vst3::kResultFalse; }
  vst3::tresult unregisterEventHandler(vst3::linux_runloop::IEventHandler*) override { return vst3::kResultFalse; }
  // Only the most recently registered handler is kept, and the interval is ignored because Fire
  // sets the pace.
  vst3::tresult registerTimer(vst3::linux_runloop::ITimerHandler* handler, vst3::uint64) override
  {
    mTimer = handler;
    return vst3::kResultOk;
  }
  vst3::tresult unregisterTimer(vst3::linux_runloop::ITimerHandler* handler) override
  {
    if (handler == mTimer)
      mTimer = nullptr;
    return vst3::kResultOk;
  }
  void Fire()
  {
    if (mTimer)
      mTimer->onTimer();
  }

private:
  vst3::linux_runloop::ITimerHandler* mTimer = nullptr;
};

class HostApplication : public HostObject<vst3::IHostApplication>
{
public:
  vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override
  {
    // The run loop is handed out through the host application's queryInterface, alongside the
    // interfaces HostObject answers for.
    if (vst3::linux_runloop::IRunLoop::iid.Matches(iid))
    {
      *obj = static_cast<vst3::linux_runloop::IRunLoop*>(&mRunLoop);
      return vst3::kResultOk;
    }
    return HostObject::queryInterface(iid, obj);
  }
  vst3::tresult getName(vst3::String128 name) override
  {
    size_t i = 0;
    // Up to 127 characters are widened one by one, so the terminator always lands within the 128
    // slots.
    for (; kHostName[i] && i < 127; ++i)
      name[i] = static_cast<vst3::char16>(kHostName[i]);
    name[i] = 0;
    return vst3::kResultOk;
  }
  // The host creates no objects for the plug-in.
  vst3::tresult createInstance(vst3::TUID, vst3::TUID, void** obj) override
  {
    *obj = nullptr;
    return vst3::kResultFalse;
  }
  RunLoop mRunLoop;
};

class ByteStream : public HostObject<vst3::IBStream>
{
public:
  std::string mBytes;
  size_t mPos = 0;
  vst3::tresult read(void* buffer, vst3::int32 n, vst3::int32* got) override
  {
    // A read past the end copies only what remains and still returns kResultOk with the shorter
    // count; a negative n reads nothing.
    const size_t take = std::min(static_cast<size_t>(std::max(n, 0)), mBytes.size() - mPos);
    std::memcpy(buffer, mBytes.data() + mPos, take);
    mPos += take;
    if (got)
      *got = static_cast<vst3::int32>(take);
    return vst3::kResultOk;
  }
  vst3::tresult write(void* buffer, vst3::int32 n, vst3::int32* wrote) override
  {
    // Writes always append at the end, whatever mPos is.
    mBytes.append(static_cast<const char*>(buffer), static_cast<size_t>(std::max(n, 0)));
    if (wrote)
      *wrote = n;
    return vst3::kResultOk;
  }
  // Seeking is not supported; streams are only read and written front to back.
  vst3::tresult seek(vst3::int64, vst3::int32, vst3::int64*) override { return vst3::kResultFalse; }
  vst3::tresult tell(vst3::int64* pos) override
  {
    *pos = static_cast<vst3::int64>(mPos);
    return vst3::kResultOk;
  }
};

class VST3Instance
{
public:
  bool Load(std::string& error)
  {
    const std::string path = DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so").string();
    mModule.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    // The symbols are looked up only when dlopen succeeded.
    const auto entry = mModule ? reinterpret_cast<bool (*)(void*)>(dlsym(mModule.get(), "ModuleEntry")) : nullptr;
    const auto getFactory =
      mModule ? reinterpret_cast<vst3::IPluginFactory* (*)()>(dlsym(mModule.get(), "GetPluginFactory")) : nullptr;
    // ModuleEntry must succeed before the factory is asked for; mFactory is assigned inside the
    // condition.
    if (!entry || !getFactory || !entry(mModule.get()) || !(mFactory = getFactory()))
    {
      error = "cannot load the VST3 plug-in \"" + path + "\"";
      return false;
    }
    vst3::PClassInfo info{};
    void* obj = nullptr;
    // Only the factory's first class (index 0) is created, as the component.
    if (mFactory->getClassInfo(0, &info) != vst3::kResultOk ||
        mFactory->createInstance(reinterpret_cast<const char*>(info.cid),
                                 reinterpret_cast<const char*>(vst3::IComponent::iid.bytes), &obj) != vst3::kResultOk ||
        !obj)
    {
      error = "the VST3 plug-in \"" + path + "\" made no instance";
      return false;
    }
    mComponent = static_cast<vst3::IComponent*>(obj);
    // The processor and controller are both queried from the same component object, after it is
    // initialised with this host.
    if (mComponent->initialize(&mApp) != vst3::kResultOk ||
        mComponent->queryInterface(vst3::IAudioProcessor::iid.Tuid(), reinterpret_cast<void**>(&mProcessor)) !=
          vst3::kResultOk ||
        mComponent->queryInterface(vst3::IEditController::iid.Tuid(), reinterpret_cast<void**>(&mController)) !=
          vst3::kResultOk)
    {
      error = "the VST3 plug-in \"" + path + "\" did not initialise";
      return false;
    }
    return true;
  }
  ~VST3Instance()
  {
    // Teardown runs in reverse: processing off, deactivate, release the interfaces, terminate,
    // release the factory, then ModuleExit, before the Module member's dlclose runs after this
    // body.
    if (mProcessor)
    {
      mProcessor->setProcessing(0);
      mComponent->setActive(0);
      mProcessor->release();
    }
    if (mController)
      mController->release();
    if (mComponent)
    {
      mComponent->terminate();
      mComponent->release();
    }
    if (mFactory)
      mFactory->release();
    if (mModule)
      if (const auto exit = reinterpret_cast<bool (*)()>(dlsym(mModule.get(), "ModuleExit")))
        exit();
  }

  double Value(int idx)
  {
    const auto id = static_cast<vst3::ParamID>(idx);
    // The controller converts the normalised value to the parameter's own unit.
    return mController->normalizedParamToPlain(id, mController->getParamNormalized(id));
  }
  std::string Display(int idx)
  {
    vst3::String128 text{};
    const auto id = static_cast<vst3::ParamID>(idx);
    mController->getParamStringByValue(id, mController->getParamNormalized(id), text);
    std::string out;
    // Each char16 is narrowed to a char, so only ASCII text survives unchanged.
    for (size_t k = 0; k < 128 && text[k]; ++k)
      out.push_back(static_cast<char>(text[k]));
    return out;
  }

  HostApplication mApp;
  vst3::IComponent* mComponent = nullptr;
  vst3::IAudioProcessor* mProcessor = nullptr;
  vst3::IEditController* mController = nullptr;

private:
  Module mModule;
  vst3::IPluginFactory* mFactory = nullptr;
};

// A setting as a host's controller sends it: the normalised value.
void ApplySetting(VST3Instance& plug, int idx, double value)
{
  const auto id = static_cast<vst3::ParamID>(idx);
  // The controller converts the plain value to a normalised one; VST3 settings carry no display
  // text.
  plug.mController->setParamNormalized(id, plug.mController->plainParamToNormalized(id, value));
}

// One speaker per channel; a count the arrangement's 64 bits cannot hold gets none.
vst3::SpeakerArrangement SpeakerMask(int channels)
{
  if (channels <= 0 || channels >= 64)
    return 0;
  // The low `channels` bits are set: 2 channels give 0b11, the first two speakers.
  return (vst3::SpeakerArrangement{1} << channels) - 1;
}

bool RunVST3(const MeasureOptions& options, const std::vector<ParamSetting>& settings, SoundFileReader& file,
             MeasureReport& report, std::string& error)
{
  VST3Instance plug;
  if (!plug.Load(error))
    return false;
  const int channels = file.Channels();
  const vst3::SpeakerArrangement arrangement = SpeakerMask(channels);
  vst3::SpeakerArrangement in = arrangement, out = arrangement;
  // Only kResultTrue counts as the plug-in accepting this channel count on both buses.
  if (plug.mProcessor->setBusArrangements(&in, 1, &out, 1) != vst3::kResultTrue)
  {
    error = "\"" + options.file + "\" has " + std::to_string(channels) + " channels, which the plug-in does not take";
    return false;
  }
  // Offline processing with 64-bit samples and blockSize as the most frames per call.
  vst3::ProcessSetup setup{vst3::kOffline, vst3::kSample64, options.blockSize, file.SampleRate()};
  if (plug.mProcessor->setupProcessing(setup) != vst3::kResultOk)
  {
    error = "the plug-in refused the sample rate of \"" + options.file + "\"";
    return false;
  }
  // The plug-in is activated before the state and settings are applied; the settings then override
  // anything in the restored state.
  plug.mComponent->setActive(1);
  plug.mProcessor->setProcessing(1);

  if (!options.restore.empty())
  {
    ByteStream stream;
    auto bytes = ReadStateFile(options.restore);
    if (!bytes)
    {
      error = "cannot read state file \"" + options.restore + "\"";
      return false;
    }
    stream.mBytes = std::move(*bytes);
    if (plug.mComponent->setState(&stream) != vst3::kResultOk)
    {
      error = "\"" + options.restore + "\" is not a state of this plug-in";
      return false;
    }
  }
  for (const ParamSetting& setting : settings)
    ApplySetting(plug, setting.idx, setting.value);
  // The figures are read from the output parameters, which are published only with it on.
  const double writeAutomation = plug.Value(kWriteAutomationData);
  ApplySetting(plug, kWriteAutomationData, 1.0);

  const int n = options.blockSize;
  // PlayFile fills inBuf for each block; outBuf receives the plug-in's audio, which is not used.
  std::vector<std::vector<double>> inBuf(static_cast<size_t>(channels), std::vector<double>(n, 0.0));
  std::vector<std::vector<double>> outBuf(static_cast<size_t>(channels), std::vector<double>(n, 0.0));
  std::vector<double*> inPtrs, outPtrs;
  for (int c = 0; c < channels; ++c)
  {
    inPtrs.push_back(inBuf[static_cast<size_t>(c)].data());
    outPtrs.push_back(outBuf[static_cast<size_t>(c)].data());
  }
  vst3::AudioBusBuffers inBus{}, outBus{};
  inBus.numChannels = outBus.numChannels = channels;
  inBus.channelBuffers64 = inPtrs.data();
  outBus.channelBuffers64 = outPtrs.data();
  vst3::ProcessContext context{};
  // The transport plays at a fixed 120 BPM, and its positions advance after every block.
  context.state = vst3::ProcessContext::kPlaying | vst3::ProcessContext::kTempoValid |
                  vst3::ProcessContext::kProjectTimeMusicValid;
  context.sampleRate = file.SampleRate();
  context.tempo = 120.0;
  vst3::ProcessData data{};
  data.processMode = vst3::kOffline;
  data.symbolicSampleSize = vst3::kSample64;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  data.processContext = &context;
  long long played = 0;
  // PlayFile takes three callbacks: one processes each block of frames, one fires the plug-in's
  // timer, and one deactivates the plug-in at the end. Its result is the number of frames played,
  // or a negative value on a read error.
  const long long total = PlayFile(
    file, inBuf, n,
    [&](int frames) {
      data.numSamples = frames;
      plug.mProcessor->process(data);
      played += frames;
      // Positions are updated after processing, so each block's context starts at the frames
      // already played.
      context.projectTimeSamples = played;
      context.projectTimeMusic = played / file.SampleRate() * context.tempo / 60.0;
    },
    [&] { plug.mApp.mRunLoop.Fire(); },
    [&] {
      plug.mProcessor->setProcessing(0);
      plug.mComponent->setActive(0);
    });
  if (total < 0)
  {
    error = "read error in \"" + options.file + "\"";
    return false;
  }
  // The old value goes back before getState, so a saved state carries the user's own setting.
  ApplySetting(plug, kWriteAutomationData, writeAutomation);
  if (!options.saveState.empty())
  {
    ByteStream stream;
    if (plug.mComponent->getState(&stream) != vst3::kResultOk)
    {
      error = "cannot save the state for \"" + options.saveState + "\"";
      return false;
    }
    if (!WrittenOrSaid("state file", options.saveState, WriteWholeFile(options.saveState, stream.mBytes), error))
      return false;
  }
  // The report takes the file's details first, then the output parameters together with the
  // display text of kUnitMode.
  FillReportFromFile(options.file, file, total, report);
  FillReportFromOutputs([&plug](int idx) { return plug.Value(idx); }, plug.Display(kUnitMode), report);
  return true;
}
} // namespace

bool RunFormatMeasurement(const MeasureOptions& options, const std::vector<ParamSetting>& settings,
                          SoundFileReader& file, MeasureReport& report, std::string& error)
{
  // Presets are chosen in the plug-in's own menu, which no binary interface reaches.
  if (!options.preset.empty())
  {
    // This check runs before any plug-in is loaded.
    error = "--preset cannot be used with --format";
    return false;
  }
  if (options.format == "vst3")
    return RunVST3(options, settings, file, report, error);
  VST2Instance plug;
  if (!plug.Load(error))
    return false;
  vst2::AEffect* e = plug.mEffect;
  const int channels = file.Channels();
  // A VST2 effect has fixed pin counts, and the file's channels must fit within both its inputs
  // and its outputs.
  if (channels > std::min(e->numInputs, e->numOutputs))
  {
    error = "the VST2 plug-in takes fewer than the " + std::to_string(channels) + " channels of \"" + options.file + "\"";
    return false;
  }

  // The same arrangement is passed as the value and the pointer of the dispatch.
  vst2::VstSpeakerArrangementHead arrangement{0, channels};
  plug.Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(file.SampleRate()));
  plug.Dispatch(vst2::effSetBlockSize, 0, options.blockSize);
  plug.Dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&arrangement), &arrangement);
  // Processing is switched on only after the rate, block size and speakers are set.
  plug.Dispatch(vst2::effMainsChanged, 0, 1);

  // The state is restored first, so the settings after it override what it holds.
  if (!options.restore.empty() && !RestoreStateFile(plug, options.restore, error))
    return false;
  for (const ParamSetting& setting : settings)
    ApplySetting(plug, setting.idx, setting.value, setting.displayText);
  const double writeAutomation = plug.Value(kWriteAutomationData);
  ApplySetting(plug, kWriteAutomationData, 1.0, nullptr);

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
  // Spare inputs use the first numInputs entries of pins, and the outputs use the entries after
  // them.
  for (int c = 0; c < e->numInputs; ++c)
    inPtrs.push_back(c < channels ? in[static_cast<size_t>(c)].data() : pins[static_cast<size_t>(c)].data());
  for (int c = 0; c < e->numOutputs; ++c)
    outPtrs.push_back(pins[static_cast<size_t>(e->numInputs + c)].data());

  const long long total = PlayFile(
    file, in, n,
    [&](int frames) {
      // The plug-in's output audio is discarded; only its parameters are read afterwards.
      e->processDoubleReplacing(e, inPtrs.data(), outPtrs.data(), frames);
      played += frames;
      time.samplePos = static_cast<double>(played);
      time.ppqPos = played / file.SampleRate() * time.tempo / 60.0;
    },
    [&] { plug.Dispatch(vst2::effIdle); }, [&] { plug.Dispatch(vst2::effMainsChanged, 0, 0); });
  // A negative total is a read error in the file.
  if (total < 0)
  {
    error = "read error in \"" + options.file + "\"";
    return false;
  }
  // The old value goes back before effGetChunk, so a saved state carries the user's own setting.
  ApplySetting(plug, kWriteAutomationData, writeAutomation, nullptr);
  if (!options.saveState.empty() && !SaveStateFile(plug, options.saveState, error))
    return false;

  FillReportFromFile(options.file, file, total, report);
  // For VST2, the unit text comes from the effect's own parameter display string rather than a
  // controller.
  FillReportFromOutputs([&plug](int idx) { return plug.Value(idx); }, plug.Text(vst2::effGetParamDisplay, kUnitMode),
                        report);
  return true;
}
