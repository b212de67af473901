/*
 * Declares the VST3 interfaces as abstract classes whose virtual slots stand in the order the
 * binary interface expects, so a pointer received from a plug-in can be called directly. A host
 * starts from IPluginFactory and asks it through queryInterface for the later factory versions. It
 * then calls createInstance with a class ID and an interface ID, both passed as the 16 raw bytes
 * an IID holds. The component it gets is initialized with a host context, set up through
 * IAudioProcessor and then run by process, which reads its buffers and parameter queues from
 * ProcessData. The edit controller reports user edits back through IComponentHandler and opens
 * IPlugView editors inside an IPlugFrame, and the static_asserts at the end fix the structure
 * sizes both sides share.
 */
#pragma once
// The VST3 binary interface for what a host needs to scan and run an audio effect: FUnknown, the
// plug-in factory (1, 2, 3), component, audio processor, edit controller, the host's stream,
// application, component-handler and parameter-change interfaces, and the editor view with its frame. Written from the interface's public
// facts: interface IDs, vtable order, structure layouts and result codes (non-COM platform values).
// Interfaces have no virtual destructor so their vtables hold exactly the declared slots.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vst3
{
using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using TBool = uint8;
using tresult = int32;
using TUID = int8[16];
using FIDString = const char8*;
using String128 = char16[128];

using ParamID = uint32;
using ParamValue = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using TSamples = int64;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;

// kResultOk and kResultTrue share 0, while kResultFalse is 1. A call answering a yes/no question
// therefore returns kResultFalse for a plain no, and code that treats every non-zero result as an
// error reads that no as a failure.
enum : tresult
{
  kNoInterface = -1,
  kResultOk = 0,
  kResultTrue = 0,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6,
};

// An interface ID in the byte order of non-COM platforms: the four 32-bit words big-endian.
struct IID
{
  uint8 bytes[16];
  // Writes each word most significant byte first: IID(0x01020304, 0, 0, 0) gives bytes 01 02 03 04
  // followed by twelve zeros.
  constexpr IID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
    : bytes{uint8(l1 >> 24), uint8(l1 >> 16), uint8(l1 >> 8), uint8(l1), uint8(l2 >> 24), uint8(l2 >> 16),
            uint8(l2 >> 8), uint8(l2), uint8(l3 >> 24), uint8(l3 >> 16), uint8(l3 >> 8), uint8(l3),
            uint8(l4 >> 24), uint8(l4 >> 16), uint8(l4 >> 8), uint8(l4)}
  {
  }
  // Compares all 16 bytes. A null pointer yields false instead of reaching memcmp.
  bool Matches(const void* tuid) const { return tuid && std::memcmp(bytes, tuid, 16) == 0; }
  // Lets the bytes be passed where a TUID is expected, or after a further cast an FIDString, as
  // queryInterface and createInstance take them.
  const int8* Tuid() const { return reinterpret_cast<const int8*>(bytes); }
};

class FUnknown
{
public:
  static constexpr IID iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};
  // On success stores the requested interface in *obj. HostObject answers kNoInterface and sets
  // *obj to null for any other ID.
  virtual tresult queryInterface(const TUID iid, void** obj) = 0;
  virtual uint32 addRef() = 0;
  virtual uint32 release() = 0;

protected:
  // Protected and non-virtual, so an interface pointer cannot be deleted directly and lifetime is
  // left to release().
  ~FUnknown() = default;
};

// ---- factory ------------------------------------------------------------------------------------

struct PFactoryInfo
{
  // Bits for PFactoryInfo::flags.
  enum : int32
  {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4
  };
  // Strings are bounded by these array sizes, terminator included.
  char8 vendor[64];
  char8 url[256];
  char8 email[128];
  int32 flags;
};

// Cardinality allowing any number of instances of a class.
inline constexpr int32 kManyInstances = 0x7FFFFFFF;

// 16 + 4 + 32 + 64 bytes make the 116 asserted below.
struct PClassInfo
{
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char8 name[64];
};

enum ComponentFlags : uint32
{
  kDistributable = 1 << 0,
  kSimpleModeSupported = 1 << 1,
};

// Repeats PClassInfo's first four fields and adds flags, subcategories and version strings: 116 +
// 4 + 128 + 3 × 64 = 440 bytes.
struct PClassInfo2
{
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char8 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char8 vendor[64];
  char8 version[64];
  char8 sdkVersion[64];
};

// The same fields as PClassInfo2, but with name, vendor and version strings in UTF-16, which
// doubles each to 128 bytes: 16 + 4 + 32 + 128 + 4 + 128 + 3 × 128 = 696.
struct PClassInfoW
{
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char16 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdkVersion[64];
};

class IPluginFactory : public FUnknown
{
public:
  static constexpr IID iid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};
  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 countClasses() = 0;
  virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
  // cid and iid are declared as character strings but carry 16 raw ID bytes, such as IID::Tuid()
  // gives. On success *obj receives the new object.
  virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;

protected:
  ~IPluginFactory() = default;
};

// Reached through queryInterface with its own iid. Its slots follow all of IPluginFactory's, so
// the same pointer serves both interfaces.
class IPluginFactory2 : public IPluginFactory
{
public:
  static constexpr IID iid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};
  virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

protected:
  ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2
{
public:
  static constexpr IID iid{0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931};
  virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  // Hands the factory a host context object.
  virtual tresult setHostContext(FUnknown* context) = 0;

protected:
  ~IPluginFactory3() = default;
};

// ---- host side ----------------------------------------------------------------------------------

class IBStream : public FUnknown
{
public:
  static constexpr IID iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};
  // Origins for seek's mode argument: from the start, from the current position, or from the end.
  enum : int32
  {
    kIBSeekSet = 0,
    kIBSeekCur,
    kIBSeekEnd
  };
  // numBytesRead reports how many bytes were copied, which can be fewer than numBytes at the end
  // of the stream.
  virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  // On success *result receives the new absolute position.
  virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult tell(int64* pos) = 0;

protected:
  ~IBStream() = default;
};

class IHostApplication : public FUnknown
{
public:
  static constexpr IID iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};
  // Fills a 128-unit UTF-16 buffer with the host's name.
  virtual tresult getName(String128 name) = 0;
  virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;

protected:
  ~IHostApplication() = default;
};

// Bits ORed into restartComponent's argument, each naming what the host must reread.
enum RestartFlags : int32
{
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
};

class IComponentHandler : public FUnknown
{
public:
  static constexpr IID iid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};
  // An edit is bracketed: beginEdit, then any number of performEdit calls with normalized values,
  // then endEdit for the same ID.
  virtual tresult beginEdit(ParamID id) = 0;
  virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult endEdit(ParamID id) = 0;
  virtual tresult restartComponent(int32 flags) = 0;

protected:
  ~IComponentHandler() = default;
};

// One parameter's changes within a block, held as points of sample offset and normalized value.
class IParamValueQueue : public FUnknown
{
public:
  static constexpr IID iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};
  virtual ParamID getParameterId() = 0;
  virtual int32 getPointCount() = 0;
  // Fills sampleOffset and value for the point at index, which runs from 0 to getPointCount() - 1.
  virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

protected:
  ~IParamValueQueue() = default;
};

// The queues for one process call, one queue per changed parameter.
class IParameterChanges : public FUnknown
{
public:
  static constexpr IID iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};
  virtual int32 getParameterCount() = 0;
  virtual IParamValueQueue* getParameterData(int32 index) = 0;
  // Returns the queue for id and reports its position through index.
  virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

protected:
  ~IParameterChanges() = default;
};

class IEventList;  // never used: the effect takes no events
class IPlugView;   // the editor view, below

// ---- component ----------------------------------------------------------------------------------

class IPluginBase : public FUnknown
{
public:
  static constexpr IID iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};
  // context is a host object the plug-in may query for further interfaces, such as
  // IHostApplication.
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;

protected:
  ~IPluginBase() = default;
};

// Selects what a bus carries in IComponent's bus calls.
enum MediaTypes : MediaType
{
  kAudio = 0,
  kEvent = 1,
};
enum BusDirections : BusDirection
{
  kInput = 0,
  kOutput = 1,
};
enum BusTypes : BusType
{
  kMain = 0,
  kAux = 1,
};

// 4 + 4 + 4 + 256 + 4 + 4 bytes make the 276 asserted below; name is UTF-16.
struct BusInfo
{
  enum BusFlags : uint32
  {
    kDefaultActive = 1 << 0,
  };
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo
{
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

class IComponent : public IPluginBase
{
public:
  static constexpr IID iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
  // Writes the 16-byte class ID of the matching edit controller, which the host then creates
  // through the factory.
  virtual tresult getControllerClassId(TUID classId) = 0;
  virtual tresult setIoMode(IoMode mode) = 0;
  virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  // state is 0 or 1. index counts only buses of the given media type and direction.
  virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  virtual tresult setActive(TBool state) = 0;
  // The processor's state travels as bytes through the host's IBStream. The same bytes reach the
  // controller through setComponentState.
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;

protected:
  ~IComponent() = default;
};

// ---- audio processor ----------------------------------------------------------------------------

enum SymbolicSampleSizes : int32
{
  // Chooses which member of AudioBusBuffers' union holds the samples.
  kSample32 = 0,
  kSample64 = 1,
};

enum ProcessModes : int32
{
  kRealtime = 0,
  kPrefetch = 1,
  kOffline = 2,
};

// Three int32 fields (12 bytes) are padded to 16 so sampleRate is aligned, giving 24 bytes.
struct ProcessSetup
{
  int32 processMode;
  int32 symbolicSampleSize;
  // Upper bound for ProcessData::numSamples in later process calls.
  int32 maxSamplesPerBlock;
  double sampleRate;
};

// numChannels (4 bytes) plus 4 bytes of padding, silenceFlags (8) and one pointer (8) make 24
// bytes.
struct AudioBusBuffers
{
  int32 numChannels;
  // Bit n set marks channel n as silent, so channel 0 silent alone gives 1.
  uint64 silenceFlags;
  // Read the 32- or 64-bit member according to symbolicSampleSize, since both names share one
  // pointer.
  union
  {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

struct Chord
{
  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};

struct FrameRate
{
  uint32 framesPerSecond;
  uint32 flags;
};

// Field order puts tempo at offset 72. With chord taking 4 bytes and trailing padding, the struct
// is 112 bytes in all.
struct ProcessContext
{
  // Bits of state. Playing, cycle and recording describe the transport, and each Valid bit tells
  // that its field holds data.
  enum StatesAndFlags : uint32
  {
    kPlaying = 1 << 1,
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
    kChordValid = 1 << 18,
  };
  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;
  TQuarterNotes projectTimeMusic;
  TQuarterNotes barPositionMusic;
  TQuarterNotes cycleStartMusic;
  TQuarterNotes cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  int32 samplesToNextClock;
};

// numInputs and numOutputs count buses, and inputs and outputs point at that many AudioBusBuffers.
// Five int32 fields plus 4 bytes of padding put inputs at offset 24.
struct ProcessData
{
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown
{
public:
  static constexpr IID iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
  // Each array holds one SpeakerArrangement bitmask per bus, and SpeakerCount turns one into a
  // channel count.
  virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                     int32 numOuts) = 0;
  virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  // Answers kResultTrue for a supported SymbolicSampleSizes value and kResultFalse otherwise.
  virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
  // Delay the plug-in adds, in samples.
  virtual uint32 getLatencySamples() = 0;
  virtual tresult setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult setProcessing(TBool state) = 0;
  // Handles data.numSamples frames from the buses in data.inputs into data.outputs. Parameter
  // changes arrive through data.inputParameterChanges.
  virtual tresult process(ProcessData& data) = 0;
  virtual uint32 getTailSamples() = 0;

protected:
  ~IAudioProcessor() = default;
};

// ---- edit controller ----------------------------------------------------------------------------

struct ParameterInfo
{
  enum ParameterFlags : int32
  {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
  ParamID id;
  // Three 256-byte UTF-16 strings after the 4-byte id put stepCount at 772. Padding before the
  // double then brings the size to 792.
  String128 title;
  String128 shortTitle;
  String128 units;
  // 0 for a continuous parameter; a positive count n gives n + 1 discrete values.
  int32 stepCount;
  // Default value, normalized to the range 0 to 1.
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

// Unit ID of the top level, for parameters that belong to no group.
inline constexpr UnitID kRootUnitId = 0;

class IEditController : public IPluginBase
{
public:
  static constexpr IID iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
  // Receives the component's state, so the controller can match its parameter values to it.
  virtual tresult setComponentState(IBStream* state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32 getParameterCount() = 0;
  virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  // Normalized values run from 0 to 1, and these two methods convert to and from the parameter's
  // own range.
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  // Returns null when the plug-in offers no view of the given name.
  virtual IPlugView* createView(FIDString name) = 0;

protected:
  ~IEditController() = default;
};

// ---- Linux run loop ----------------------------------------------------------------------------
// Where Linux hosts run a plug-in's timers and file-descriptor handlers on their main thread.

namespace linux_runloop
{
using TimerInterval = uint64;
using FileDescriptor = int;

class IEventHandler : public FUnknown
{
public:
  static constexpr IID iid{0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983};
  // Called by the host's run loop for the descriptor this handler was registered with.
  virtual void onFDIsSet(FileDescriptor fd) = 0;

protected:
  ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown
{
public:
  static constexpr IID iid{0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9};
  virtual void onTimer() = 0;

protected:
  ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown
{
public:
  static constexpr IID iid{0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389};
  // Each registration is undone by the matching unregister call, which takes the handler alone.
  virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
  virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
  // The host calls the handler's onTimer at the given interval in milliseconds.
  virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
  virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

protected:
  ~IRunLoop() = default;
};
} // namespace linux_runloop

// ---- editor view -------------------------------------------------------------------------------

// Platform type of a view attached to an X11 window (the parent pointer carries the window id).
inline constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// Order is left, top, right, bottom. left 10 and right 410 give getWidth() 400.
struct ViewRect
{
  int32 left;
  int32 top;
  int32 right;
  int32 bottom;
  int32 getWidth() const { return right - left; }
  int32 getHeight() const { return bottom - top; }
};

class IPlugFrame;

class IPlugView : public FUnknown
{
public:
  static constexpr IID iid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};
  // Answers kResultTrue when the view can attach to a parent of the named platform type, such as
  // kPlatformTypeX11EmbedWindowID.
  virtual tresult isPlatformTypeSupported(FIDString type) = 0;
  // The meaning of parent depends on type; for X11 the pointer's value is the window ID.
  virtual tresult attached(void* parent, FIDString type) = 0;
  virtual tresult removed() = 0;
  virtual tresult onWheel(float distance) = 0;
  virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult getSize(ViewRect* size) = 0;
  // The host reports the size it gave the view.
  virtual tresult onSize(ViewRect* newSize) = 0;
  virtual tresult onFocus(TBool state) = 0;
  // frame is the host object through which the view asks for resizes with resizeView.
  virtual tresult setFrame(IPlugFrame* frame) = 0;
  virtual tresult canResize() = 0;
  // May change *rect in place to the nearest size the view accepts.
  virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

protected:
  ~IPlugView() = default;
};

// The host's side of a view: where the view asks for a new size. On Linux it also offers the run loop.
class IPlugFrame : public FUnknown
{
public:
  static constexpr IID iid{0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3};
  // Asks the host to give view the size in newSize.
  virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
  ~IPlugFrame() = default;
};

// Speaker-arrangement helpers: a bus's channel count is the number of speakers set.
inline int32 SpeakerCount(SpeakerArrangement arr) { return static_cast<int32>(__builtin_popcountll(arr)); }

// The sizes assume 64-bit alignment rules, so a wrong field width or order fails here at compile
// time.
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(sizeof(PClassInfoW) == 696);
static_assert(sizeof(BusInfo) == 276);
static_assert(sizeof(ProcessSetup) == 24);
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(sizeof(ProcessData) == 80);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ProcessContext, tempo) == 72);
static_assert(sizeof(ProcessContext) == 112);
static_assert(sizeof(ViewRect) == 16);
} // namespace vst3
