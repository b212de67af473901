// Output parameters: the measurement published to the host for automation.
#include <cmath>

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
  const LoudnessEngine* engine = mEngine.get();
  if (!engine)
    return;
  const double ref = mRefOffset;
  const bool truePeak = mTruePeakMode == 1;
  SetOutputParam(kOut_IL, engine->GetIntegratedLoudness(true) - ref);
  SetOutputParam(kOut_SL, engine->GetShortTerm() - ref);
  SetOutputParam(kOut_ML, engine->GetMomentary() - ref);
  SetOutputParam(kOut_LRA, engine->GetLoudnessRange());
  SetOutputParam(kOut_PLR, Round1(engine->mPLR - 0.691));
  SetOutputParam(kOut_PSR, Round1(engine->mPSR));
  if (mGateMode == LoudnessEngine::kGatingDial)
  {
    SetOutputParam(kOut_Dialog_Percentage, 100.0 * engine->GetDialogRatio());
    SetOutputParam(kOut_Dialog_Presence, engine->mDialogPresence);
  }
  SetOutputParam(kOut_PeakTP, truePeak ? engine->GetTruePeak(true) : Round1(PeakDb(engine->mSamplePeak)));
  SetOutputParam(kOut_SL_Max, engine->GetShortTermMax() - ref);
  SetOutputParam(kOut_ML_Max, engine->GetMomentaryMax() - ref);
  SetOutputParam(kOut_LRA_Low, engine->GetRangeLow() - ref);
  SetOutputParam(kOut_LRA_High, engine->GetRangeHigh() - ref);
  SetOutputParam(kOut_PeakTP_Max, truePeak ? engine->GetTruePeakMax(true) : Round1(PeakDb(engine->mSamplePeakMax)));
  SetOutputParam(kOut_IL_Max_Alert, AlertActive(kAlertILMax));
  SetOutputParam(kOut_SL_Max_Alert, AlertActive(kAlertSLMax));
  SetOutputParam(kOut_ML_Max_Alert, AlertActive(kAlertMLMax));
  SetOutputParam(kOut_PeakTP_Max_Alert, AlertActive(truePeak ? kAlertTPMax : kAlertPeakMax));
}

void Orvalen3::SetOutputParam(int paramIdx, double value)
{
  const IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  const int host = GetHost();
  const bool gesture = host == kHostCakewalk || host == kHostLogicPro ||
                       host == kHostGarageband || host == kHostBitwigStudio;
  if (gesture)
    BeginInformHostOfParamChange(paramIdx);
  SetParameterValue(paramIdx, param->ToNormalized(value), false);
  if (gesture)
    EndInformHostOfParamChange(paramIdx);
}
