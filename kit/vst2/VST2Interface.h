/*
 * Declares, for 64-bit builds only, the C-level record and numbering that a VST 2.4 host and an
 * effect share. The host holds an AEffect and drives the effect by calling its dispatcher with an
 * EffectOpcode, and by calling its process and parameter pointers. The effect answers the other
 * way through a HostCallback with HostOpcode values. On both sides, index, value, ptr and opt
 * carry per-opcode data, with ptr pointing at the structures below or at a string buffer sized by
 * the length constants. The static_asserts at the end stop the build if a field moves.
 */
#pragma once
// The VST 2.4 binary interface as hosts see it: the effect record, its dispatcher opcodes, the host
// callback opcodes and the few structures passed through them. Written from the interface's public
// facts (field order, sizes, opcode numbers); layouts are checked below.

#include <cstddef>
#include <cstdint>

namespace vst2
{
struct AEffect;

using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);

// Packs four characters into one 32-bit value with the first in the top byte, so
// FourCC('A','B','C','D') is 0x41424344. Each char passes through unsigned char first, so a byte
// above 0x7F is not sign-extended into the higher bytes.
constexpr int32_t FourCC(char a, char b, char c, char d)
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// The value AEffect::magic must hold.
inline constexpr int32_t kEffectMagic = FourCC('V', 's', 't', 'P');
inline constexpr int32_t kVstVersion = 2400;

// Field order and widths are part of the binary interface, because the host reads these fields at
// fixed offsets. A member may not be added, removed or reordered.
struct AEffect
{
  int32_t magic;
  // Entry point for every EffectOpcode. Its return value and the meaning of index, value, ptr and
  // opt depend on the opcode.
  DispatcherProc dispatcher;
  ProcessProc process;  // accumulating; obsolete, kept for the layout
  SetParameterProc setParameter;
  GetParameterProc getParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  // Bitwise OR of EffectFlags values.
  int32_t flags;
  // With the four-byte gap after flags, these two eight-byte words put initialDelay at offset 80,
  // as asserted below.
  intptr_t resvd1;
  intptr_t resvd2;
  // Latency the effect reports, in samples.
  int32_t initialDelay;
  int32_t realQualities;  // obsolete
  int32_t offQualities;   // obsolete
  float ioRatio;          // obsolete
  // Untyped pointers; nothing in this header reads them.
  void* object;
  void* user;
  int32_t uniqueID;
  int32_t version;
  ProcessProc processReplacing;
  ProcessDoubleProc processDoubleReplacing;
  // Padding that brings the record to the 192 bytes asserted below, since the fields before it end
  // at offset 136.
  char future[56];
};

// Bits of AEffect::flags. Bit positions with no name here are not defined by this header.
enum EffectFlags : int32_t
{
  effFlagsHasEditor = 1 << 0,
  effFlagsCanMono = 1 << 3,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Opcodes the host sends to the effect's dispatcher.
enum EffectOpcode : int32_t
{
  // Opcode numbers are fixed by the interface, which is why the sequence has gaps; none may be
  // renumbered.
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditIdle = 19,
  effIdentify = 22,
  effGetChunk = 23,
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effString2Parameter = 27,
  effGetProgramNameIndexed = 29,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effSetSpeakerArrangement = 42,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,
  effGetTailSize = 52,
  effIdle = 53,  // obsolete host idle; still sent by some hosts
  effGetParameterProperties = 56,
  effGetVstVersion = 58,
  effEditKeyDown = 59,
  effEditKeyUp = 60,
  effGetSpeakerArrangement = 69,
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetProcessPrecision = 77,
  effGetNumMidiInputChannels = 78,
  effGetNumMidiOutputChannels = 79,
};

// Opcodes the effect sends to the host callback.
enum HostOpcode : int32_t
{
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterGetTime = 7,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterCanDo = 37,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
};

// Values the effect returns as the dispatcher result for effGetPlugCategory.
enum PlugCategory : int32_t
{
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
  kPlugCategSynth = 2,
  kPlugCategAnalysis = 3,
};

// Carried in the value argument of effSetProcessPrecision.
enum ProcessPrecision : int32_t
{
  kVstProcessPrecision32 = 0,
  kVstProcessPrecision64 = 1,
};

// Buffer sizes the interface promises for strings the effect writes (terminator included).
inline constexpr std::size_t kVstMaxProgNameLen = 24;
// Eight bytes including the terminator leave seven visible characters, which is why the wider
// limit below exists.
inline constexpr std::size_t kVstMaxParamStrLen = 8;
inline constexpr std::size_t kVstExtMaxParamStrLen = 32;  // what current hosts provide
inline constexpr std::size_t kVstMaxEffectNameLen = 32;
inline constexpr std::size_t kVstMaxVendorStrLen = 64;
inline constexpr std::size_t kVstMaxProductStrLen = 64;
inline constexpr std::size_t kVstMaxLabelLen = 64;
inline constexpr std::size_t kVstMaxShortLabelLen = 8;

// Bits of VstTimeInfo::flags. The Valid bits tell which optional fields the host filled, so such a
// field is read only when its bit is set.
enum TimeInfoFlags : int32_t
{
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
};

// Eight doubles (64 bytes) followed by six int32 fields (24 bytes) give the 88 bytes asserted
// below.
struct VstTimeInfo
{
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  int32_t timeSigNumerator;
  int32_t timeSigDenominator;
  int32_t smpteOffset;
  int32_t smpteFrameRate;
  int32_t samplesToNextClock;
  int32_t flags;
};

// Bits of VstPinProperties::flags.
enum PinFlags : int32_t
{
  kVstPinIsActive = 1,
  kVstPinIsStereo = 1 << 1,
  kVstPinUseSpeaker = 1 << 2,
};

// The editor's rectangle, in pixels.
struct ERect
{
  // Fields run top, left, bottom, right, unlike ViewRect's left, top, right, bottom. Width is
  // right minus left, so left 0 and right 640 give 640 pixels.
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// 64 + 4 + 4 + 8 + 48 bytes make the 128 asserted below.
struct VstPinProperties
{
  char label[kVstMaxLabelLen];
  int32_t flags;
  int32_t arrangementType;
  char shortLabel[kVstMaxShortLabelLen];
  char future[48];
};

// Only the head of the host's speaker arrangement is read: its type and channel count.
struct VstSpeakerArrangementHead
{
  int32_t type;
  int32_t numChannels;
};

// Every offset below assumes eight-byte pointers, so a 32-bit build stops here rather than sharing
// a mismatched record with the host.
static_assert(sizeof(void*) == 8, "64-bit layout only");
// magic padded to 8 bytes, followed by four eight-byte function pointers, gives 8 + 4 × 8 = 40.
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(sizeof(AEffect) == 192);
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(sizeof(ERect) == 8);
} // namespace vst2
