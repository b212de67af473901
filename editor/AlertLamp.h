#pragma once
// The alert lamps of the readouts ("readoutLED.png": off, upper alert, within limits, lower alert).
// An "On" alert that fired latches its lamp until the alert state is cleared.
class LoudnessAlert;

inline constexpr double kLampOff = 0.0;
inline constexpr double kLampUpper = 1.0 / 3.0;
inline constexpr double kLampWithin = 2.0 / 3.0;
inline constexpr double kLampLower = 1.0;

// The lamp of a measure with one alert, given the lamp's current value and the alert's Mode.
double AlertLampValue(double current, LoudnessAlert& alert, int mode, bool hasData);
// The lamp of a measure with a lower and an upper alert.
double MinMaxAlertLampValue(double current, LoudnessAlert& lower, int lowerMode, LoudnessAlert& upper, int upperMode,
                            bool hasData);
