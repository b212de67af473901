/*
 * Tests LoudnessAlert counting and the alert set around it. One alert counts steps by kind (below
 * or above, compared strictly), by mode (off, on latching, auto clearing) and by a hold period
 * built from the summed step lengths. UpdateAlerts takes an AlertFeed and evaluates only the
 * alerts the gating mode and the data flags allow, each with its own feed value. The parameter
 * map, partner pairs and the alert bytes WriteAlertStates puts into a LogRecord are checked as
 * well, Dial gating (3) putting the dialogue alerts into the main bytes.
 */
#include "engine/LogRecord.h"
#include "engine/LoudnessAlert.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// Sets the four settings and returns the alert so it can be chained.
LoudnessAlert& Set(LoudnessAlert& a, int32_t kind, int32_t mode, double level, double period)
{
  a.kind = kind;
  a.mode = mode;
  a.level = level;
  a.period = period;
  return a;
}

// Every alert armed so that any evaluation fires it: what fired was evaluated.
void Arm(LoudnessAlerts& alerts)
{
  InitAlertKinds(alerts);
  for (auto& a : alerts)
    Set(a, a.kind, LoudnessAlert::kModeOn, a.kind == LoudnessAlert::kBelow ? 1e9 : -1e9, 0.0);
}

// Returns the indices of the alerts UpdateAlerts evaluated for this feed.
std::set<int> Evaluated(const AlertFeed& feed)
{
  LoudnessAlerts alerts;
  Arm(alerts);
  UpdateAlerts(alerts, feed);
  std::set<int> fired;
  for (int a = 0; a < kNumAlerts; ++a)
    if (alerts[static_cast<size_t>(a)].Count() > 0)
      fired.insert(a);
  return fired;
}
} // namespace

TEST(LoudnessAlert, CountsAfterTheTable)
{
  using A = LoudnessAlert;
  struct Case
  {
    const char* what;
    int32_t kind, mode;
    double level, period;
    std::vector<double> values;
    int32_t count;
    bool active;
  };
  // Each value is one Update step of 100.0, a 0.1 s step as the period test reads it; with period
  // 0.5, nine steps fire at the sixth and count steps 6 to 9, making 4.
  const Case cases[] = {
    {"instant below fires at once and every step", A::kBelow, A::kModeOn, -23, 0, {-30, -30, -30}, 3, true},
    {"comparison is strict", A::kBelow, A::kModeOn, -23, 0, {-23, -23}, 0, false},
    {"above", A::kAbove, A::kModeAuto, -1, 0, {0, -2, 0.5}, 2, true},
    {"off never fires", A::kBelow, A::kModeOff, -23, 0, {-30, -30}, 0, false},
    {"unknown mode does nothing", A::kBelow, 7, -23, 0, {-30}, 0, false},
    {"unknown kind never holds", 5, A::kModeOn, -23, 0, {-30, 30}, 0, false},
    {"on latches after recovery", A::kBelow, A::kModeOn, -23, 0, {-30, -20, -20}, 1, true},
    {"auto clears at the first good value", A::kBelow, A::kModeAuto, -23, 0, {-30, -20}, 1, false},
    {"period 0.5 s: five steps are not enough", A::kAbove, A::kModeOn, -10, 0.5, {0, 0, 0, 0, 0}, 0, false},
    {"period 0.5 s fires at the sixth", A::kAbove, A::kModeOn, -10, 0.5, {0, 0, 0, 0, 0, 0}, 1, true},
    {"after firing it counts every step", A::kAbove, A::kModeOn, -10, 0.5, std::vector<double>(9, 0.0), 4, true},
    {"a break restarts the period", A::kAbove, A::kModeAuto, -10, 0.5, {0, 0, 0, 0, 0, -20, 0, 0, 0, 0, 0}, 0, false},
  };
  for (const Case& c : cases)
  {
    LoudnessAlert a;
    Set(a, c.kind, c.mode, c.level, c.period);
    for (double v : c.values)
      a.Update(v, 100.0);
    EXPECT_EQ(a.Count(), c.count) << c.what;
    EXPECT_EQ(a.Active(), c.active) << c.what;
  }
}

TEST(LoudnessAlert, PeriodFiresAtTheEvaluationTheSummedStepsPassIt)
{
  // 0.1 s steps summed in double: 0.5 s fires at 6, 1 s at 11, 2 s at 20, 19 s at 191.
  const std::pair<double, int> periods[] = {{0.5, 6}, {1.0, 11}, {2.0, 20}, {19.0, 191}, {0.0, 1}};
  for (auto [period, expected] : periods)
  {
    LoudnessAlert a;
    Set(a, LoudnessAlert::kBelow, LoudnessAlert::kModeAuto, -23.0, period);
    int step = 0;
    // The 1000-step cap ends the loop should the alert never fire.
    while (!a.Active() && step < 1000)
    {
      a.Update(-40.0, 100.0);
      ++step;
    }
    EXPECT_EQ(step, expected) << "period " << period;
    // In auto mode the loop stops at the first firing, so exactly one step was counted.
    EXPECT_EQ(a.Count(), 1);
  }
}

TEST(LoudnessAlert, OffClearsActiveButKeepsTheCount)
{
  LoudnessAlert a;
  Set(a, LoudnessAlert::kAbove, LoudnessAlert::kModeOn, 0.0, 0.0);
  a.Update(1.0, 100.0);
  a.LatchLamp();
  // Off drops Active but leaves the count and the latched lamp; only ClearState resets those and
  // the elapsed time.
  a.mode = LoudnessAlert::kModeOff;
  a.Update(1.0, 100.0);
  EXPECT_FALSE(a.Active());
  EXPECT_EQ(a.Count(), 1);
  EXPECT_TRUE(a.LampLatched());
  a.ClearState();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_FALSE(a.LampLatched());
  EXPECT_EQ(a.Elapsed(), 0.0);
}

TEST(LoudnessAlert, FeedRulesFollowTheGatingMode)
{
  AlertFeed data;
  // data raises every flag; none keeps the defaults, which carry no integrated, range or programme
  // data.
  data.hasIntegratedData = data.programHasBlocks = data.hasRangeData = data.programHasRangeData = true;
  AlertFeed none; // no integrated, range or programme data

  // Short-term, momentary, peak and PSR alerts are evaluated whatever the gating or data.
  const std::set<int> always = {kAlertSLMin, kAlertSLMax, kAlertMLMin, kAlertMLMax, kAlertTPMax, kAlertPeakMax,
                                kAlertPSRMin};
  auto with = [&](std::initializer_list<int> more) {
    std::set<int> s = always;
    s.insert(more);
    return s;
  };
  struct Case
  {
    int gating;
    bool withData;
    std::set<int> evaluated;
  };
  const Case cases[] = {
    {0, true, with({kAlertILMin, kAlertILMax, kAlertLRAMin, kAlertPLRMin, kAlertDialogMin})},
    {2, true, with({kAlertILMin, kAlertILMax, kAlertLRAMin, kAlertPLRMin, kAlertDialogMin})},
    {1, false, with({kAlertILMax})},
    {3, true,
     with({kAlertILDialMin, kAlertILDialMax, kAlertILMin, kAlertILMax, kAlertLRADialMin, kAlertLRAMin, kAlertPLRMin,
           kAlertDialogMin})},
    {3, false, with({kAlertILDialMax, kAlertILMax})},
    {4, true, with({kAlertPLRMin, kAlertDialogMin})}, // unknown gating: no IL, no range
  };
  for (const Case& c : cases)
  {
    AlertFeed feed = c.withData ? data : none;
    feed.gatingMode = c.gating;
    EXPECT_EQ(Evaluated(feed), c.evaluated) << "gating " << c.gating << (c.withData ? " with data" : " without data");
  }
}

TEST(LoudnessAlert, FeedCarriesEachValueToItsAlert)
{
  LoudnessAlerts alerts;
  InitAlertKinds(alerts);
  for (auto& a : alerts)
    Set(a, a.kind, LoudnessAlert::kModeAuto, 0.0, 0.0);
  // Dial: IL Min sees the programme value, IL Dial Min the dialogue value.
  Set(alerts[kAlertILDialMin], LoudnessAlert::kBelow, LoudnessAlert::kModeAuto, -30.0, 0.0);
  // Integrated −35 is under −30 and fires the dialogue alert; the programme value −25 is not, so
  // IL Min stays off.
  Set(alerts[kAlertILMin], LoudnessAlert::kBelow, LoudnessAlert::kModeAuto, -30.0, 0.0);
  Set(alerts[kAlertSLMin], LoudnessAlert::kBelow, LoudnessAlert::kModeAuto, -30.0, 0.0);
  Set(alerts[kAlertTPMax], LoudnessAlert::kAbove, LoudnessAlert::kModeAuto, -1.0, 0.0);
  Set(alerts[kAlertPeakMax], LoudnessAlert::kAbove, LoudnessAlert::kModeAuto, -1.0, 0.0);
  Set(alerts[kAlertDialogMin], LoudnessAlert::kBelow, LoudnessAlert::kModeAuto, 50.0, 0.0);
  AlertFeed feed;
  feed.gatingMode = 3;
  feed.hasIntegratedData = feed.programHasBlocks = true;
  feed.integrated = -35.0;
  feed.programIntegrated = -25.0;
  feed.shortTerm = -143.3; // silence fires SL Min
  // True peak −0.5 is above −1 and fires; sample peak −2 is not; dialogue 40 % is under 50 and
  // fires.
  feed.truePeak = -0.5;
  feed.samplePeak = -2.0;
  feed.dialogPercent = 40.0;
  UpdateAlerts(alerts, feed);
  EXPECT_TRUE(alerts[kAlertILDialMin].Active());
  EXPECT_FALSE(alerts[kAlertILMin].Active());
  EXPECT_TRUE(alerts[kAlertSLMin].Active());
  EXPECT_TRUE(alerts[kAlertTPMax].Active());
  EXPECT_FALSE(alerts[kAlertPeakMax].Active());
  EXPECT_TRUE(alerts[kAlertDialogMin].Active());
}

TEST(LoudnessAlert, TableAndParameterGroups)
{
  EXPECT_EQ(AlertForParameter(52), kAlertILMin);
  EXPECT_EQ(AlertForParameter(66), kAlertILMax);
  EXPECT_EQ(AlertForParameter(57), kAlertILDialMin);
  EXPECT_EQ(AlertForParameter(76), kAlertTPMax);
  EXPECT_EQ(AlertForParameter(96), kAlertDialogMin);
  // Only parameters 52 to 96 map to an alert; 51 and 97 give −1.
  EXPECT_EQ(AlertForParameter(51), -1);
  EXPECT_EQ(AlertForParameter(97), -1);
  // Partners pair up both ways; every parameter 52..96 belongs to one alert.
  for (int a = 0; a < kNumAlerts; ++a)
  {
    const int p = kAlertTable[static_cast<size_t>(a)].partner;
    // A negative partner means the alert has none.
    if (p >= 0)
    {
      EXPECT_EQ(kAlertTable[static_cast<size_t>(p)].partner, a);
    }
  }
  for (int param = 52; param <= 96; ++param)
    EXPECT_GE(AlertForParameter(param), 0) << param;
}

TEST(LoudnessAlert, RecordBytesPutTheDialogueAlertsInFrontInDial)
{
  LoudnessAlerts alerts;
  InitAlertKinds(alerts);
  for (int a : {kAlertILDialMin, kAlertLRAMin, kAlertDialogMin})
  {
    // Level 1e9 with a below kind and mode on makes a single Update fire these three alerts only.
    Set(alerts[static_cast<size_t>(a)], alerts[static_cast<size_t>(a)].kind, LoudnessAlert::kModeOn, 1e9, 0.0);
    alerts[static_cast<size_t>(a)].Update(0.0, 100.0);
  }
  LogRecord dial;
  // In Dial the main IL and LRA bytes take the dialogue alerts and the programme bytes the
  // programme ones.
  WriteAlertStates(dial, alerts, 3);
  EXPECT_EQ(dial.mAlertILMin, 1);        // IL Dial Min
  EXPECT_EQ(dial.mAlertILProgramMin, 0); // IL Min
  EXPECT_EQ(dial.mAlertLRAMin, 0);       // LRADial Min
  EXPECT_EQ(dial.mAlertLRAProgramMin, 1);
  EXPECT_EQ(dial.mAlertDialogMin, 1);
  LogRecord programme;
  // Outside Dial both bytes of each pair take the programme alert.
  WriteAlertStates(programme, alerts, 1);
  EXPECT_EQ(programme.mAlertILMin, programme.mAlertILProgramMin);
  EXPECT_EQ(programme.mAlertILMin, 0);
  EXPECT_EQ(programme.mAlertLRAMin, 1);
  EXPECT_EQ(programme.mAlertLRAProgramMin, 1);
}
