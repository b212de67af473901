#pragma once
// Growable UTF-8 text. Get() never returns null.
#include <string>

class WDL_String
{
public:
  WDL_String() = default;
  explicit WDL_String(const char* str, int maxLen = 0) { Set(str, maxLen); }

  // maxLen > 0 copies at most that many bytes.
  void Set(const char* str, int maxLen = 0);
  void Append(const char* str, int maxLen = 0);
  void Insert(const char* str, int position, int maxLen = 0);
  void DeleteSub(int position, int len);
  // Keeps the first len bytes (or pads with blanks when len is larger).
  void SetLen(int len);
  // Formats at most maxLen bytes of output (printf rules).
  void SetFormatted(int maxLen, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  void AppendFormatted(int maxLen, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

  const char* Get() const { return mStr.c_str(); }
  int GetLength() const { return static_cast<int>(mStr.size()); }
  bool IsEmpty() const { return mStr.empty(); }
  const std::string& Str() const { return mStr; }

private:
  std::string mStr;
};
