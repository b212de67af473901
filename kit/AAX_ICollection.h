#pragma once
// The part of the AAX description interface an effect uses to describe itself: a collection that
// receives effects and package data, a descriptor per effect, and the setup record of one algorithm
// configuration. No AAX library exists here; a host-side implementation plugs in behind these.

#include <cstdint>
#include <string>

using AAX_Result = int32_t;
inline constexpr AAX_Result AAX_SUCCESS = 0;
inline constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;

using AAX_CTypeID = uint32_t;

constexpr AAX_CTypeID AAX_FourCC(const char (&s)[5])
{
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

enum AAX_EStemFormat : uint32_t
{
  AAX_eStemFormat_Mono = 0x00000001,
  AAX_eStemFormat_Stereo = 0x00010002,
  AAX_eStemFormat_LCR = 0x00020003,
  AAX_eStemFormat_Quad = 0x00040004,
  AAX_eStemFormat_5_0 = 0x00050005,
  AAX_eStemFormat_5_1 = 0x00060006,
  AAX_eStemFormat_6_1 = 0x00080007,
  AAX_eStemFormat_7_1_DTS = 0x000C0008,
  AAX_eStemFormat_None = 0xFF9C0000,
};

// The stem format a bus of this many channels is described with.
constexpr AAX_EStemFormat AAXStemFormatForChannels(int channels)
{
  switch (channels)
  {
    case 1: return AAX_eStemFormat_Mono;
    case 2: return AAX_eStemFormat_Stereo;
    case 3: return AAX_eStemFormat_LCR;
    case 4: return AAX_eStemFormat_Quad;
    case 5: return AAX_eStemFormat_5_0;
    case 6: return AAX_eStemFormat_5_1;
    case 7: return AAX_eStemFormat_6_1;
    case 8: return AAX_eStemFormat_7_1_DTS;
    default: return AAX_eStemFormat_None;
  }
}

inline constexpr uint32_t AAX_ePlugInCategory_SoundField = 512;

enum AAX_EProcPtrID : int32_t
{
  kAAX_ProcPtrID_Create_EffectParameters = 0,
  kAAX_ProcPtrID_Create_EffectGUI = 1,
};

using AAX_CreateProc = void* (*)();

// One algorithm configuration: its stems, type IDs, MIDI and transport needs.
struct AAX_SIPlugSetupInfo
{
  bool mNeedsGlobalMIDI = false;
  std::string mGlobalMIDINodeName = "GlobalMIDI";
  uint32_t mGlobalMIDIEventMask = 0xFFFF;
  bool mNeedsInputMIDI = false;
  std::string mInputMIDINodeName = "InputMIDI";
  uint32_t mInputMIDIChannelMask = 0xFFFF;
  bool mNeedsOutputMIDI = false;
  std::string mOutputMIDINodeName = "OutputMIDI";
  uint32_t mOutputMIDIChannelMask = 0xFFFF;
  bool mNeedsTransport = false;
  std::string mTransportMIDINodeName = "Transport";
  int32_t mNumMeters = 0;
  std::string mMeterName = "Gain Reduction Meter";
  AAX_EStemFormat mInputStemFormat = AAX_eStemFormat_None;
  AAX_EStemFormat mOutputStemFormat = AAX_eStemFormat_None;
  int32_t mNumAuxOutputStems = 0;
  AAX_CTypeID mManufacturerID = 0;
  AAX_CTypeID mProductID = 0;
  AAX_CTypeID mPluginID = 0;
  AAX_CTypeID mAudioSuiteID = 0;
  int32_t mLatency = 0;
};

class AAX_IEffectDescriptor
{
public:
  virtual ~AAX_IEffectDescriptor() = default;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  virtual AAX_Result AddProcPtr(AAX_CreateProc proc, AAX_EProcPtrID procID) = 0;
  // One algorithm with its audio, MIDI and transport fields.
  virtual AAX_Result AddAlgorithm(const AAX_SIPlugSetupInfo& setup) = 0;
};

// The collection owns the descriptors it hands out.
class AAX_ICollection
{
public:
  virtual ~AAX_ICollection() = default;
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
  // Where a failed description step is reported; hosts may forward it to their own handler.
  virtual void Assert(const char* what) = 0;
};
