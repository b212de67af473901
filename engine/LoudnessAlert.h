#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct LogRecord;

// The fifteen alerts, in the fixed order of the alert records.
enum EAlert : int
{
  kAlertILMin = 0,
  kAlertILMax,
  kAlertILDialMin,
  kAlertILDialMax,
  kAlertSLMin,
  kAlertSLMax,
  kAlertMLMin,
  kAlertMLMax,
  kAlertTPMax,
  kAlertPeakMax,
  kAlertLRAMin,
  kAlertLRADialMin,
  kAlertPLRMin,
  kAlertPSRMin,
  kAlertDialogMin,
  kNumAlerts
};

// One alert: counts how long a value stays on the wrong side of its level and
// fires once that lasts longer than its period.
//
// Settings (kind, mode, level, period) are written only where no evaluation
// runs (under the process lock). The state is atomic so the editor may read it
// and latch the lamp while the audio thread evaluates and clears.
class LoudnessAlert
{
public:
  static constexpr int32_t kBelow = 0; // fires while the value is below the level
  static constexpr int32_t kAbove = 1;
  static constexpr int32_t kModeOff = 0;
  static constexpr int32_t kModeOn = 1; // latches until cleared
  static constexpr int32_t kModeAuto = 2;

  int32_t kind = kBelow;
  int32_t mode = kModeOff;
  double level = 0.0;
  double period = 0.0; // seconds; 0 fires at once

  void Update(double value, double intervalMs);
  // count, elapsed time, active and lamp latch back to 0.
  void ClearState();
  void LatchLamp() { mLampLatched.store(true, std::memory_order_relaxed); }

  int32_t Count() const { return mCount.load(std::memory_order_relaxed); }
  double Elapsed() const { return mElapsed.load(std::memory_order_relaxed); }
  bool Active() const { return mActive.load(std::memory_order_relaxed); }
  bool LampLatched() const { return mLampLatched.load(std::memory_order_relaxed); }

private:
  std::atomic<int32_t> mCount{0};
  std::atomic<double> mElapsed{0.0};
  std::atomic<bool> mActive{false};
  std::atomic<bool> mLampLatched{false};
};

using LoudnessAlerts = std::array<LoudnessAlert, kNumAlerts>;

// Per alert: its kind, the index of its Mode parameter (Level and Period
// follow), and the alert whose settings are re-read with it (-1: none).
struct AlertDescriptor
{
  int32_t kind;
  int32_t modeParam;
  int32_t partner;
};
extern const std::array<AlertDescriptor, kNumAlerts> kAlertTable;

// The alert whose Mode, Level or Period parameter has this index, else -1.
int AlertForParameter(int paramIndex);
// Sets every record's kind from the table; the rest stays.
void InitAlertKinds(LoudnessAlerts& alerts);
void ClearAlertStates(LoudnessAlerts& alerts);

// The values one evaluation is fed, as the engine shows them (rounded where
// the meter rounds). Fields marked Dial are read only in the Dial gating mode.
struct AlertFeed
{
  int gatingMode = 0;              // 0 Off, 1 G8, 2 G10, 3 Dial
  double integrated = -143.3;      // integrated loudness (Dial: the dialogue-gated one)
  bool hasIntegratedData = false;
  double programIntegrated = -143.3; // Dial: shown programme integrated loudness
  bool programHasBlocks = false;     // Dial: the programme integrator holds blocks
  double shortTerm = -143.3;
  double momentary = -143.3;
  double samplePeak = -144.0;       // dBFS of the sample peak of this interval
  double truePeak = -144.0;         // dBTP of this interval
  double loudnessRange = 0.0;       // Dial: the dialogue range
  bool hasRangeData = false;
  double programRange = 0.0;        // Dial: programme range
  bool programHasRangeData = false; // Dial: the programme histogram holds data
  double plr = 0.0;
  double psr = 0.0;
  double dialogPercent = 0.0;
};

// One evaluation of all fifteen alerts; skipped alerts keep their state.
void UpdateAlerts(LoudnessAlerts& alerts, const AlertFeed& feed, double intervalMs = 100.0);

// The alert bytes of a log record (Dial puts the dialogue alerts in front).
void WriteAlertStates(LogRecord& record, const LoudnessAlerts& alerts, int gatingMode);
