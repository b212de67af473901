// Parameter changes: every setting reaches its mirror and takes effect here.
#include <mutex>

#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"

namespace
{
enum class EEffect
{
  kTailOnly,
  kEditorSize,
  kTooltips,
  kStoreRefresh,
  kStore,
  kReset,
  kMatch,
  kLimiter,
  kReinitRefresh,
  kReinit,
  kStoreReset,
  kStoreResetRefresh,
  kAlerts,
  kGraph,
  kOnlineUpdateCheck
};

EEffect EffectOf(int idx)
{
  switch (idx)
  {
  case kGUIScale: case kGUIWidth: case kGUIHeight: case kGUILayout: return EEffect::kEditorSize;
  case kTooltips: return EEffect::kTooltips;
  case kDisplayMode: case kSetup: case kSetupPage: return EEffect::kStoreRefresh;
  case kSync: case kPlay: case kWriteAutomationData: case kEnableLimiter: case kPreGain: return EEffect::kStore;
  case kMeterReset: return EEffect::kReset;
  case kMatch_IL: case kMatch_SL: case kMatch_ML: return EEffect::kMatch;
  case kLoudness_Target: return EEffect::kStoreRefresh;
  case kPeak_Limit: case kTruePeak_mode: return EEffect::kLimiter;
  case kGate_mode: return EEffect::kReinitRefresh;
  case kSL_IntWindow: case kML_IntWindow: case kWFilterMode: case kWFilterLCFreq: case kWFilterLCSlope:
  case kWFilterHCFreq: case kWFilterHCSlope: case kMeasurementMode: return EEffect::kReinit;
  case kChannelConfig: return EEffect::kStoreReset;
  case kChannelRouting: case kUnitMode: case kRefOffset: case kLRange_mode: return EEffect::kStoreRefresh;
  case kTimerMode: return EEffect::kStoreResetRefresh;
  case kOnlineUpdateCheck: return EEffect::kOnlineUpdateCheck;
  default: break;
  }
  if (idx >= kIL_Min_Mode && idx <= kIL_Min_Mode + 44)
    return EEffect::kAlerts;
  if (idx >= kMaxVal_lm && idx <= kColor_Text_Peakc && idx != kColor_Reserved1_Readoutc && idx != kColor_Reserved2_Readoutc)
    return EEffect::kStoreRefresh;
  if (idx >= kExportDecimalFormat && idx <= kCSVExport_DIALPRESENT)
    return EEffect::kStore;
  if (idx >= kGraphTimescale && idx <= kGraph_PSR)
    return EEffect::kGraph;
  return EEffect::kTailOnly;
}
} // namespace

void Orvalen3::OnParamChange(int paramIdx, EParamSource source, int)
{
  if (source < kReset || source > kUI)
    return;
  const IParam* param = GetParam(paramIdx);
  if (source == kHost && param && !param->GetCanAutomate())
    return;
  if (param)
    HandleParamChange(paramIdx, source);
  else
    HandleEditorAction(paramIdx);
  ParamChangeTail();
}

bool Orvalen3::StoreMirror(int paramIdx)
{
  const ParamDef& def = kParamTable[paramIdx];
  const IParam* param = GetParam(paramIdx);
  if (def.intMirror)
    return (this->*def.intMirror).exchange(param->Int()) != param->Int();
  if (def.doubleMirror)
    return (this->*def.doubleMirror).exchange(param->Value()) != param->Value();
  return false;
}

void Orvalen3::HandleParamChange(int idx, EParamSource source)
{
  const IParam& param = *GetParam(idx);
  // Hosts send values they already sent (Ardour sends them all after loading a project): only
  // a new value starts the measurement anew. A restore or preset still does.
  const auto changedOrRecalled = [&] { return StoreMirror(idx) || source == kPresetRecall; };
  switch (EffectOf(idx))
  {
  case EEffect::kTailOnly:
    break;
  case EEffect::kEditorSize:
  {
    const bool changed = idx == kGUIScale ? param.Value() != mGUIScale.load()
                                          : param.Int() != (idx == kGUIWidth    ? mGUIWidth.load()
                                                            : idx == kGUIHeight ? mGUIHeight.load()
                                                                                : mGUILayout.load());
    if (changed)
    {
      mGUIScale = GetParam(kGUIScale)->Value();
      mGUIWidth = GetParam(kGUIWidth)->Int();
      mGUIHeight = GetParam(kGUIHeight)->Int();
      mGUILayout = GetParam(kGUILayout)->Int();
      mEditorResizePending = true;
    }
    break;
  }
  case EEffect::kTooltips:
    if (StoreMirror(idx))
      EnableTooltips(param.Int() > 0);
    break;
  case EEffect::kStoreRefresh:
    StoreMirror(idx);
    RefreshEditor();
    break;
  case EEffect::kStore:
    // A limiter switched on again must not play what it held from an earlier run.
    if (StoreMirror(idx) && idx == kEnableLimiter && mEnableLimiter != 0)
      mLimiter.Restart();
    break;
  case EEffect::kReset:
    // A restore carries the switch's stored state; it does not ask for a reset.
    if (StoreMirror(idx) && param.Int() == 1 && source != kPresetRecall)
      ResetUnderLock();
    break;
  case EEffect::kMatch:
    Match(idx, source);
    break;
  case EEffect::kLimiter:
  {
    const double limit = GetParam(kPeak_Limit)->Value();
    const int truePeak = GetParam(kTruePeak_mode)->Int();
    if (limit != mPeakLimit || truePeak != mTruePeakMode || source == kPresetRecall)
    {
      mPeakLimit = limit;
      mTruePeakMode = truePeak;
      ConfigureLimiter(true);
    }
    RefreshEditor();
    break;
  }
  case EEffect::kReinitRefresh:
    if (changedOrRecalled())
      RequestReinit();
    RefreshEditor();
    break;
  case EEffect::kReinit:
    if (changedOrRecalled())
      RequestReinit();
    break;
  case EEffect::kStoreReset:
    if (changedOrRecalled())
      ResetUnderLock();
    break;
  case EEffect::kStoreResetRefresh:
    if (changedOrRecalled())
      ResetUnderLock();
    RefreshEditor();
    break;
  case EEffect::kAlerts:
    if (ReReadAlertGroup(idx))
      RefreshEditor();
    break;
  case EEffect::kGraph:
    for (int i = kGraphTimescale; i <= kGraph_PSR; ++i)
      StoreMirror(i);
    UpdateGraphSettings();
    break;
  case EEffect::kOnlineUpdateCheck:
    // The switch keeps the value it is given.
    StoreMirror(idx);
    break;
  }
}

void Orvalen3::ReinitUnderLock()
{
  // The reset the host promised builds for the settings as they stand then.
  if (mEngineBuildDeferred)
    return;
  // Building an engine takes milliseconds: the audio thread only asks for it.
  if (std::this_thread::get_id() != mMainThread)
  {
    mRebuilder.Ask();
    return;
  }
  // Built off the lock: the audio thread waits only for the exchange.
  const uint64_t generation = mRebuilder.NextGeneration();
  auto build = EngineBuild::Make(CurrentEngineSetup());
  build->generation = generation;
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  InstallBuild(std::move(build));
}

void Orvalen3::RequestReinit()
{
  // The batch belongs to the main thread: other threads never read its depth.
  if (std::this_thread::get_id() == mMainThread && mReinitBatchDepth > 0)
    mReinitPending = true;
  else
    ReinitUnderLock();
}

Orvalen3::ReinitBatch::ReinitBatch(Orvalen3& plug)
  : mPlug(plug)
  , mOnMainThread(std::this_thread::get_id() == plug.mMainThread)
{
  if (mOnMainThread)
    ++mPlug.mReinitBatchDepth;
}

Orvalen3::ReinitBatch::~ReinitBatch()
{
  if (!mOnMainThread || --mPlug.mReinitBatchDepth > 0 || !mPlug.mReinitPending)
    return;
  mPlug.mReinitPending = false;
  mPlug.ReinitUnderLock();
}

void Orvalen3::ResetUnderLock()
{
  std::lock_guard<WDL_Mutex> lock(mProcessLock);
  ResetMeasurement();
}

void Orvalen3::Match(int idx, EParamSource source)
{
  std::atomic<int>& mirror = idx == kMatch_IL ? mMatchIL : idx == kMatch_SL ? mMatchSL : mMatchML;
  const int value = GetParam(idx)->Int();
  if (mirror.exchange(value) == value || value != 1)
    return;
  // A restore carries the switch's stored state; it does not ask for a match.
  if (source == kPresetRecall)
    return;
  double measured = 0.0;
  {
    // Read between blocks, so the value is whole.
    std::lock_guard<WDL_Mutex> lock(mProcessLock);
    const LoudnessEngine* engine = mEngine.get();
    if (!engine)
      return;
    switch (idx)
    {
    case kMatch_IL:
      if (!engine->HasIntegratedData())
        return;
      measured = engine->GetIntegratedLoudness(true);
      break;
    case kMatch_SL:
      // Without data the maximum reads the floor; matching it would jump the gain to the top.
      if (!engine->mShortTerm.mHasData)
        return;
      measured = engine->GetShortTermMax();
      break;
    default:
      if (mGateMode == LoudnessEngine::kGatingDial || !engine->mMomentary.mHasData)
        return;
      measured = engine->GetMomentaryMax();
      break;
    }
  }
  // Target and measured value are both absolute levels; the reference offset cancels.
  const double gain = mLoudnessTarget - (measured - mPreGain);
  SetParamDoubleAndNotify(kPreGain, gain, false);
  mPreGain = GetParam(kPreGain)->Value();
  ResetUnderLock();
}

void Orvalen3::ParamChangeTail()
{
  mReadoutsDue = true;
  mGraphDue = true;
  const int latency = DSPLatencyRule();
  mDSPLatency = latency;
  mPDCLatency = latency;
  const int host = GetHost();
  const bool immediate = host == kHostFLStudio || host == kHostLogicPro ||
                         host == kHostGarageband || host == kHostStudioOne ||
                         host == kHostWaveform || host == kHostSadie ||
                         (host == kHostAbletonLive && GetAPI() == kAPIVST2);
  if (immediate && latency != GetLatency())
    ReportLatency(latency);
}

void Orvalen3::SetParamIntAndNotify(int paramIdx, int value)
{
  IParam* param = GetParam(paramIdx);
  if (!param || param->Int() == value)
    return;
  SetParameterValue(paramIdx, param->ToNormalized(value), false);
  SendParameterValueFromDelegate(paramIdx, value, false);
}

void Orvalen3::SetParamDoubleAndNotify(int paramIdx, double value, bool normalized)
{
  IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  if (normalized)
  {
    if (param->GetNormalized() == value)
      return;
    SetParameterValue(paramIdx, value, false);
    SendParameterValueFromDelegate(paramIdx, value, true);
  }
  else
  {
    if (param->Value() == value)
      return;
    SetParameterValue(paramIdx, param->ToNormalized(value), false);
    SendParameterValueFromDelegate(paramIdx, value, false);
  }
}
