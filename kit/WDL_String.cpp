/*
 * Implements WDL_String's edits: every copied source goes through Bounded, which reads at most
 * maxLen bytes, and both formatting calls go through FormatV, which cuts printf output to maxLen
 * bytes before it is stored or appended.
 */
#include "kit/WDL_String.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
std::string Bounded(const char* str, int maxLen)
{
  // A null source yields an empty string, so Set(nullptr) clears and Append(nullptr) adds nothing.
  if (!str)
    return {};
  // strnlen: a bounded source need not be terminated.
  const size_t n = maxLen > 0 ? strnlen(str, static_cast<size_t>(maxLen)) : std::strlen(str);
  return std::string(str, n);
}

std::string FormatV(int maxLen, const char* fmt, va_list args)
{
  if (!fmt || maxLen <= 0)
    return {};
  // One byte beyond maxLen leaves room for vsnprintf's terminator.
  std::vector<char> buf(static_cast<size_t>(maxLen) + 1);
  int n = std::vsnprintf(buf.data(), buf.size(), fmt, args);
  if (n < 0)
    return {};
  // vsnprintf returns the full length it wanted, so min is needed: maxLen 4 with output "hello"
  // gives n 5 and keeps "hell".
  return std::string(buf.data(), std::min(static_cast<size_t>(n), static_cast<size_t>(maxLen)));
}
} // namespace

void WDL_String::Set(const char* str, int maxLen) { mStr = Bounded(str, maxLen); }

void WDL_String::Append(const char* str, int maxLen) { mStr += Bounded(str, maxLen); }

void WDL_String::Insert(const char* str, int position, int maxLen)
{
  // A position before the start inserts at 0; one past the end appends.
  position = std::clamp(position, 0, GetLength());
  mStr.insert(static_cast<size_t>(position), Bounded(str, maxLen));
}

void WDL_String::DeleteSub(int position, int len)
{
  if (position < 0 || position >= GetLength() || len <= 0)
    return;
  // erase stops at the end, so a len reaching past it removes everything from position onward.
  mStr.erase(static_cast<size_t>(position), static_cast<size_t>(len));
}

void WDL_String::SetLen(int len) { mStr.resize(static_cast<size_t>(std::max(len, 0)), ' '); }

void WDL_String::SetFormatted(int maxLen, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  mStr = FormatV(maxLen, fmt, args);
  va_end(args);
}

void WDL_String::AppendFormatted(int maxLen, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  mStr += FormatV(maxLen, fmt, args);
  va_end(args);
}
