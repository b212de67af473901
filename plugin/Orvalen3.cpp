#include "plugin/Orvalen3.h"

#include <memory>
#include <mutex>

#include "kit/MakePlug.h"
#include "kit/PlugInstance.h"
#include "kit/graphics/IGraphics.h"
#include "presets/PresetParamTable.h"
#include "plugin/HostTable.h"

namespace
{
constexpr const char* kChannelIO = "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8 9-9 10-10";
// AAX stems stop at 7.1.
constexpr const char* kChannelIOAAX = "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8";
} // namespace

Config Orvalen3::MakeConfig(EAPI api)
{
  Config c;
  c.nParams = kNumParams;
  c.nPresets = 1;
  c.channelIOStr = api == kAPIAAX ? kChannelIOAAX : kChannelIO;
  c.pluginName = "Orvalen3";
  c.productName = "Orvalen3";
  c.mfrName = "Vantrelo";
  c.vendorVersion = 0x00030100;
  c.uniqueID = MakeFourCC("VT65");
  c.mfrID = MakeFourCC("VTQX");
  c.latency = 0;
  c.plugDoesMidiIn = false;
  c.plugDoesMidiOut = false;
  c.plugDoesMPE = false;
  c.plugDoesChunks = true;
  c.plugType = 0;
  c.plugHasUI = true;
  c.plugWidth = 832;
  c.plugHeight = 446;
  c.plugMinWidth = 304;
  c.plugMaxWidth = 2496;
  c.plugMinHeight = 446;
  c.plugMaxHeight = 1338;
  c.plugHostResize = false;
  c.bundleID = "";
  return c;
}

Orvalen3::Orvalen3(const InstanceInfo& info)
  : IPlug(info, MakeConfig(info.mAPI))
{
  // Editor size mirrors start at the configured size.
  mGUIScale = 1.0;
  mGUIWidth = 832;
  mGUIHeight = 446;
  mGUILayout = 1;
  mTooltips = 1;
  mOnlineUpdateCheck = 1;

  mPlug = this;
  InitPaths();

  mPresetStore.mAppendToFactoryList = true;
  mPresetStore.mParamTable = kPresetParamTable;
  mParamFilter = kPresetParamTable;
  mUseParamFilter = true;
  mAltPluginNames = kAltPluginNames;
  mUseAltPluginNames = true;

  if (ReadPluginIniInt("GUI", "HasUI", 1) == 0)
    mHasUI = false;

  mDSPSampleRate = GetSampleRate();
  mDSPLatency = GetLatency();
  mDSPBlockSize = GetBlockSize();

  InitDefaults();
  mEngineBuildDeferred = info.mSetUpAtFirstReset;
  InitDSP();
  InitParams();
  ReadAllAlertSettings();

  // A default preset file's values replace the defaults; every mirror then follows them.
  if (LoadDefaultPreset(*this, mFormatDataPath, false, false, nullptr))
  {
    CopyParamsToMirrors();
    OnParamReset(kPresetRecall);
  }

  // A default preset may have changed the editor size; the mirrors follow the parameters.
  mGUIScale = GetParam(kGUIScale)->Value();
  mGUIWidth = GetParam(kGUIWidth)->Int();
  mGUIHeight = GetParam(kGUIHeight)->Int();
  mGUILayout = GetParam(kGUILayout)->Int();

  mMakeGraphicsFunc = [this] { return MakeGraphics(); };
  mLayoutFunc = [this](IGraphics* g) { LayoutEditor(g); };
}

// A timer started on this object must not outlive its members.
Orvalen3::~Orvalen3() { StopBackgroundIdle(); }

int Orvalen3::LookUpHost(const char* name) const { return ::LookUpHost(name); }

std::unique_ptr<IPlug> MakePlug(const InstanceInfo& info)
{
  // Instances are built one at a time. A function-local static is created thread-safely on
  // first use and destroyed when the module unloads.
  static std::mutex creationLock;
  std::lock_guard<std::mutex> lock(creationLock);
  return std::make_unique<PlugInstance<Orvalen3>>(info);
}
