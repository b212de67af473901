/*
 * Runs the fifteen loudness alerts each evaluation interval and maps them to parameters and log
 * records. kAlertTable gives each alert's kind and the first of its three parameter indexes;
 * UpdateAlerts chooses by gating mode which measured value feeds which alert, and Update keeps
 * each alert's elapsed time, count and active flag. WriteAlertStates then copies the active flags
 * into a LogRecord, choosing dialogue or programme alerts for the IL and LRA bytes.
 */
#include "engine/LoudnessAlert.h"

#include "engine/LogRecord.h"

namespace
{
constexpr int kGatingDial = 3;
constexpr int32_t kParamsPerAlert = 3; // Mode, Level, Period
} // namespace

// Rows follow EAlert order, and the Mode indexes step by kParamsPerAlert from 52 to 94, so each
// alert's three parameters are contiguous and no two ranges overlap.
const std::array<AlertDescriptor, kNumAlerts> kAlertTable = {{
  {LoudnessAlert::kBelow, 52, kAlertILMax},     // IL Min
  {LoudnessAlert::kAbove, 64, kAlertILMin},     // IL Max
  {LoudnessAlert::kBelow, 55, kAlertILDialMax}, // IL Dial Min
  {LoudnessAlert::kAbove, 67, kAlertILDialMin}, // IL Dial Max
  {LoudnessAlert::kBelow, 58, kAlertSLMax},     // SL Min
  {LoudnessAlert::kAbove, 70, kAlertSLMin},     // SL Max
  {LoudnessAlert::kBelow, 61, kAlertMLMax},     // ML Min
  {LoudnessAlert::kAbove, 73, kAlertMLMin},     // ML Max
  {LoudnessAlert::kAbove, 76, -1},              // TP Max
  {LoudnessAlert::kAbove, 79, -1},              // Peak Max
  {LoudnessAlert::kBelow, 82, -1},              // LRA Min
  {LoudnessAlert::kBelow, 85, -1},              // LRADial Min
  {LoudnessAlert::kBelow, 88, -1},              // PLR Min
  {LoudnessAlert::kBelow, 91, -1},              // PSR Min
  {LoudnessAlert::kBelow, 94, -1},              // Dialog Min
}};

void LoudnessAlert::Update(double value, double intervalMs)
{
  // Off clears the flag but leaves elapsed time and count; a mode outside the three known values
  // changes nothing.
  if (mode == kModeOff)
  {
    mActive.store(false, std::memory_order_relaxed);
    return;
  }
  if (mode != kModeOn && mode != kModeAuto)
    return;

  const bool holds = (kind == kBelow && value < level) || (kind == kAbove && value > level);
  if (!holds)
  {
    mElapsed.store(0.0, std::memory_order_relaxed);
    // On keeps mActive set after the condition ends, so it latches; Auto follows the condition.
    if (mode == kModeAuto)
      mActive.store(false, std::memory_order_relaxed);
    return;
  }
  if (period != 0.0)
  {
    // Summed in steps of the interval, so 0.1 s steps pass a period of 1 s
    // only at the eleventh evaluation and 2 s at the twentieth.
    double elapsed = mElapsed.load(std::memory_order_relaxed);
    // Elapsed stops growing once past the period, so it stays bounded while the condition lasts,
    // and every later evaluation fires again.
    if (elapsed <= period)
      elapsed += intervalMs / 1000.0;
    mElapsed.store(elapsed, std::memory_order_relaxed);
    if (!(elapsed > period))
      return;
  }
  // Counts firing evaluations, not episodes: with period 0, a condition holding for 3 s at 100 ms
  // adds 30.
  mCount.fetch_add(1, std::memory_order_relaxed);
  mActive.store(true, std::memory_order_relaxed);
}

void LoudnessAlert::ClearState()
{
  mCount.store(0, std::memory_order_relaxed);
  mElapsed.store(0.0, std::memory_order_relaxed);
  mActive.store(false, std::memory_order_relaxed);
  mLampLatched.store(false, std::memory_order_relaxed);
}

int AlertForParameter(int paramIndex)
{
  for (int a = 0; a < kNumAlerts; ++a)
  {
    const int first = kAlertTable[static_cast<size_t>(a)].modeParam;
    // Example: parameter 66 lies in 64 to 66, the IL Max block, and gives 1; 51 or 97 lies outside
    // every block and gives -1.
    if (paramIndex >= first && paramIndex < first + kParamsPerAlert)
      return a;
  }
  return -1;
}

void InitAlertKinds(LoudnessAlerts& alerts)
{
  for (size_t a = 0; a < alerts.size(); ++a)
    alerts[a].kind = kAlertTable[a].kind;
}

void ClearAlertStates(LoudnessAlerts& alerts)
{
  for (auto& alert : alerts)
    alert.ClearState();
}

void UpdateAlerts(LoudnessAlerts& alerts, const AlertFeed& feed, double intervalMs)
{
  auto update = [&](EAlert a, double value) { alerts[static_cast<size_t>(a)].Update(value, intervalMs); };
  const bool dial = feed.gatingMode == kGatingDial;
  // Gating modes outside 0 to 3 are neither, so the IL and LRA alerts are skipped and keep their
  // state.
  const bool programme = feed.gatingMode >= 0 && feed.gatingMode < kGatingDial;

  if (programme)
  {
    // Min alerts are fed only once the integrator holds data; Max alerts are fed regardless.
    if (feed.hasIntegratedData)
      update(kAlertILMin, feed.integrated);
    update(kAlertILMax, feed.integrated);
  }
  else if (dial)
  {
    // In Dial the dialogue-gated value feeds the Dial alerts and the programme value feeds the
    // plain IL alerts.
    if (feed.hasIntegratedData)
      update(kAlertILDialMin, feed.integrated);
    update(kAlertILDialMax, feed.integrated);
    if (feed.programHasBlocks)
      update(kAlertILMin, feed.programIntegrated);
    update(kAlertILMax, feed.programIntegrated);
  }

  update(kAlertSLMin, feed.shortTerm);
  update(kAlertSLMax, feed.shortTerm);
  update(kAlertMLMin, feed.momentary);
  update(kAlertMLMax, feed.momentary);
  update(kAlertPeakMax, feed.samplePeak);
  update(kAlertTPMax, feed.truePeak);

  if (dial)
  {
    if (feed.hasRangeData)
      update(kAlertLRADialMin, feed.loudnessRange);
    if (feed.programHasRangeData)
      update(kAlertLRAMin, feed.programRange);
  }
  else if (programme && feed.hasRangeData)
  {
    update(kAlertLRAMin, feed.loudnessRange);
  }

  // PLR and dialogue share the integrated-data condition; PSR is fed every time.
  if (feed.hasIntegratedData)
    update(kAlertPLRMin, feed.plr);
  update(kAlertPSRMin, feed.psr);
  if (feed.hasIntegratedData)
    update(kAlertDialogMin, feed.dialogPercent);
}

void WriteAlertStates(LogRecord& record, const LoudnessAlerts& alerts, int gatingMode)
{
  auto on = [&](EAlert a) { return static_cast<uint8_t>(alerts[static_cast<size_t>(a)].Active() ? 1 : 0); };
  const bool dial = gatingMode == kGatingDial;
  // Dial routes the dialogue alerts into the plain IL and LRA bytes; in any other mode those bytes
  // and their Program counterparts come from the same alert, e.g. gating 1 sets both mAlertILMin
  // and mAlertILProgramMin from kAlertILMin.
  record.mAlertILMin = on(dial ? kAlertILDialMin : kAlertILMin);
  record.mAlertILMax = on(dial ? kAlertILDialMax : kAlertILMax);
  record.mAlertILProgramMin = on(kAlertILMin);
  record.mAlertILProgramMax = on(kAlertILMax);
  record.mAlertSLMin = on(kAlertSLMin);
  record.mAlertSLMax = on(kAlertSLMax);
  record.mAlertMLMin = on(kAlertMLMin);
  record.mAlertMLMax = on(kAlertMLMax);
  record.mAlertTPMax = on(kAlertTPMax);
  record.mAlertPeakMax = on(kAlertPeakMax);
  record.mAlertLRAMin = on(dial ? kAlertLRADialMin : kAlertLRAMin);
  record.mAlertLRAProgramMin = on(kAlertLRAMin);
  record.mAlertPLRMin = on(kAlertPLRMin);
  record.mAlertPSRMin = on(kAlertPSRMin);
  record.mAlertDialogMin = on(kAlertDialogMin);
}
