// Output parameters: the measurement published to the host for automation.
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <mutex>
#include <utility>

#include "plugin/Orvalen3.h"

namespace
{
double Round1(double v) { return std::floor(v * 10.0 + 0.5) / 10.0; }

double PeakDb(double v)
{
  const double a = std::fabs(v);
  return a > 6.309e-8 ? std::log(a) * 8.685889638065037 : -144.0;
}
} // namespace

void Orvalen3::PublishOutputParams()
{
  // The audio thread writes the engine's figures per block: they are copied under a short
  // try-lock and published after it, so the host hears of them without the lock held. A busy
  // lock leaves the work for the next idle tick.
  std::array<std::pair<int, double>, 18> values;
  size_t n = 0;
  const auto put = [&](int paramIdx, double value) { values[n++] = {paramIdx, value}; };
  {
    std::unique_lock<WDL_Mutex> lock(mProcessLock, std::try_to_lock);
    if (!lock.owns_lock())
    {
      mOutputParamsDue = true;
      return;
    }
    const LoudnessEngine* engine = mEngine.get();
    if (!engine)
      return;
    const double ref = mRefOffset;
    const bool truePeak = mTruePeakMode == 1;
    put(kOut_IL, engine->GetIntegratedLoudness(true) - ref);
    put(kOut_SL, engine->GetShortTerm() - ref);
    put(kOut_ML, engine->GetMomentary() - ref);
    put(kOut_LRA, engine->GetLoudnessRange());
    put(kOut_PLR, Round1(engine->mPLR - 0.691));
    put(kOut_PSR, Round1(engine->mPSR));
    if (mGateMode == LoudnessEngine::kGatingDial)
    {
      put(kOut_Dialog_Percentage, 100.0 * engine->GetDialogRatio());
      put(kOut_Dialog_Presence, engine->mDialogPresence);
    }
    // Right at an interval's end the next one holds no audio yet: its peak is the last interval's.
    if (mIntervalEmpty)
      put(kOut_PeakTP, truePeak ? mLastIntervalTruePeak : mLastIntervalPeak);
    else
      put(kOut_PeakTP, truePeak ? engine->GetTruePeak(true) : Round1(PeakDb(engine->mSamplePeak)));
    put(kOut_SL_Max, engine->GetShortTermMax() - ref);
    put(kOut_ML_Max, engine->GetMomentaryMax() - ref);
    put(kOut_LRA_Low, engine->GetRangeLow() - ref);
    put(kOut_LRA_High, engine->GetRangeHigh() - ref);
    put(kOut_PeakTP_Max, truePeak ? engine->GetTruePeakMax(true) : Round1(PeakDb(engine->mSamplePeakMax)));
    put(kOut_IL_Max_Alert, AlertActive(kAlertILMax));
    put(kOut_SL_Max_Alert, AlertActive(kAlertSLMax));
    put(kOut_ML_Max_Alert, AlertActive(kAlertMLMax));
    put(kOut_PeakTP_Max_Alert, AlertActive(truePeak ? kAlertTPMax : kAlertPeakMax));
  }
  std::unique_lock<std::mutex> remember(mPublishedOutputsLock, std::try_to_lock);
  for (size_t i = 0; i < n; ++i)
    SetOutputParam(values[i].first, values[i].second, remember.owns_lock());
}

void Orvalen3::SetOutputParam(int paramIdx, double value, bool remember)
{
  const IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  const int host = GetHost();
  const bool gesture = host == kHostCakewalk || host == kHostLogicPro ||
                       host == kHostGarageband || host == kHostBitwigStudio;
  double normalized = 0.0;
  if (remember && paramIdx >= kOut_IL && paramIdx - kOut_IL < static_cast<int>(mPublishedOutputs.size()))
  {
    PublishedOutput& last = mPublishedOutputs[static_cast<size_t>(paramIdx - kOut_IL)];
    const auto bits = std::bit_cast<uint64_t>(value);
    if (!last.valid || last.bits != bits)
      last = {bits, param->ToNormalized(value), true};
    normalized = last.normalized;
  }
  else
    normalized = param->ToNormalized(value);
  if (gesture)
    BeginInformHostOfParamChange(paramIdx);
  SetParameterValue(paramIdx, normalized, false);
  if (gesture)
    EndInformHostOfParamChange(paramIdx);
}
