#pragma once
// The texts of the numeric readouts.
#include <string>

// A level: "---" without data, "-inf" strictly below floor, else value - reference with
// decimals places, signed when not negative and decimals > 0, followed by " unit" when a unit
// is given (an empty unit leaves the blank).
std::string ReadoutText(double value, double reference, double floor, bool hasData, const char* unit,
                        int decimals);
// A maximum: "-inf" below -143.9, else the value relative to reference with one decimal and " Max".
std::string MaxReadoutText(double maximum, double reference);
// An alert counter: " n", at most 999.
std::string CountText(int count);
// " hh:mm:ss.t"
std::string TimeText(int hours, int minutes, int seconds, int tenths);
