#pragma once
// Numbers in stored documents are always in the "C" locale, whatever the user's locale:
// a preset written in a comma-decimal locale must read back everywhere.
#include <string>
#include <string_view>

namespace orvalen3 {

// printf "%f": fixed notation with six decimals ("1.000000", "-23.000000").
std::string FormatFixed6(double value);

// printf "%.Nf" with N = decimals (0 to 17), appended to out: any magnitude fits, 1e308 included.
void AppendFixed(std::string& out, double value, int decimals);

// scanf "%lf" on a prefix: leading blanks skipped, an optional sign, then the longest number;
// text after the number is ignored. Only finite numbers are accepted.
bool ParseCDouble(std::string_view text, double& value);

// scanf "%d"-style test: after leading blanks, an optional sign followed by a digit.
bool StartsWithCInt(std::string_view text);

}  // namespace orvalen3
