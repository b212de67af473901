/*
 * Computes the readout lamp value from the alert state and mode on each call; it is meant to be
 * called repeatedly with the lamp's previous value. Latching stores state in the LoudnessAlert
 * objects, so these calls change the alerts as well as reading them.
 */
#include "editor/AlertLamp.h"

#include "engine/LoudnessAlert.h"

double AlertLampValue(double current, LoudnessAlert& alert, int mode, bool hasData)
{
  if (!hasData)
    return kLampOff;
  // A latched lamp keeps whatever value it last showed.
  if (alert.LampLatched())
    return current;
  // Auto mode follows the alert live and never latches.
  if (mode == LoudnessAlert::kModeAuto)
    return alert.Active() ? kLampUpper : kLampWithin;
  if (mode == LoudnessAlert::kModeOn && alert.Active())
  {
    alert.LatchLamp();
    return kLampUpper;
  }
  // Any other mode leaves the lamp as it is.
  return current;
}

double MinMaxAlertLampValue(double current, LoudnessAlert& lower, int lowerMode, LoudnessAlert& upper, int upperMode,
                            bool hasData)
{
  if (!hasData)
    return kLampOff;
  // A latch on either alert freezes the lamp, so one latched alert also hides later changes in the
  // other.
  if (lower.LampLatched() || upper.LampLatched())
    return current;
  // When both alerts fire, the upper one wins because it is checked first.
  if (upperMode == LoudnessAlert::kModeOn && upper.Active())
  {
    upper.LatchLamp();
    return kLampUpper;
  }
  if (lowerMode == LoudnessAlert::kModeOn && lower.Active())
  {
    lower.LatchLamp();
    return kLampLower;
  }
  const bool lowerAuto = lowerMode == LoudnessAlert::kModeAuto;
  const bool upperAuto = upperMode == LoudnessAlert::kModeAuto;
  if (upperAuto && upper.Active())
    return kLampUpper;
  if (lowerAuto && lower.Active())
    return kLampLower;
  // With no Auto mode and no On alert fired, the lamp is off rather than showing within.
  return lowerAuto || upperAuto ? kLampWithin : kLampOff;
}
