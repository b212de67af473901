#include "presets/CLocaleNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvalen3 {

namespace {
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string FormatFixed6(double value) {
  // to_chars with a precision is printf's "%.*f" in the "C" locale.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  if (ec != std::errc()) return "0.000000";
  return std::string(buf, end);
}

void AppendFixed(std::string& out, double value, int decimals) {
  // 309 integer digits, a sign, a point and up to 17 decimals fit.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 17));
  if (ec != std::errc()) return;
  out.append(buf, end);
}

bool ParseCDouble(std::string_view text, double& value) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // from_chars takes neither a '+' nor a second sign; inf and nan are refused below.
  if (i >= text.size() || text[i] == '+' || text[i] == '-') return false;
  double v = 0.0;
  auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

bool StartsWithCInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return i < text.size() && IsDigit(text[i]);
}

}  // namespace orvalen3
