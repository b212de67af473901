#include "plugin/IMPlugPaths.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "kit/IPluginBase.h"
#include "kit/PlatformPaths.h"
#include "presets/RegularFile.h"

namespace
{
constexpr const char* kDataFolderName = "Orvalen3";
constexpr const char* kDataHomeOverride = "ORVALEN3_DATA_HOME";
constexpr const char* kSettingsFileName = "plugin.ini";
// Longer values than this cannot be an int; the rest of such a line is skipped unread.
constexpr size_t kMaxValueChars = 64;

// What follows "=": blanks, an optional sign and decimal digits, then anything. False when
// there is no number or it does not fit an int.
bool ParseIniValue(const std::string& text, int& value)
{
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
    ++pos;
  const char* first = text.data() + pos;
  const char* last = text.data() + text.size();
  if (first < last && *first == '+')
    ++first;
  int parsed = 0;
  const auto [end, ec] = std::from_chars(first, last, parsed);
  if (ec != std::errc() || end == first)
    return false;
  value = parsed;
  return true;
}
} // namespace

void IMPlugPaths::InitPaths()
{
  mDataPath.Set("");
  mFormatDataPath.Set("");
  WDL_String root;
  if (!AppSupportPath(root, false, kDataHomeOverride))
    return;
  mDataPath.Set(root.Get());
  mDataPath.Append("/");
  mDataPath.Append(kDataFolderName);
  CreateFolderIfMissing(mDataPath.Get());
  mFormatDataPath.Set(mDataPath.Get());
  mFormatDataPath.Append("/");
  mFormatDataPath.Append(mPlug ? mPlug->GetAPIStr() : "");
  CreateFolderIfMissing(mFormatDataPath.Get());
}

void IMPlugPaths::CreateFolderIfMissing(const char* path)
{
  if (!path || !*path)
    return;
  std::error_code ec;
  // A file under that name counts as existing: it is left alone.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
    return;
  std::filesystem::create_directory(path, ec);
}

int IMPlugPaths::ReadPluginIniInt(const char*, const char* key, int defaultValue) const
{
  if (mDataPath.IsEmpty() || !key || !*key)
    return defaultValue;
  // A FIFO, a device or a huge file under that name reads as no settings file: the
  // constructor must not wait on it.
  const std::optional<std::string> content =
    orvalen3::ReadRegularFile(mDataPath.Str() + "/" + kSettingsFileName, kMaxSettingsFileBytes);
  if (!content)
    return defaultValue;

  // A line matches when it starts with the key followed at once by "=".
  const size_t keyLen = std::strlen(key);
  int result = defaultValue;
  size_t matched = 0;    // characters of key+"=" matched so far on this line
  bool skipping = false; // the line cannot match any more
  std::string value;
  auto endLine = [&] {
    int parsed = 0;
    if (!skipping && matched == keyLen + 1 && ParseIniValue(value, parsed))
      result = parsed;
    matched = 0;
    skipping = false;
    value.clear();
  };
  std::string_view text = *content;
  // A UTF-8 byte-order mark is not part of the first line.
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  for (const char ch : text)
  {
    const int c = static_cast<unsigned char>(ch);
    if (c == '\n')
      endLine();
    else if (skipping)
      continue;
    else if (matched < keyLen)
    {
      if (c == static_cast<unsigned char>(key[matched]))
        ++matched;
      else
        skipping = true;
    }
    else if (matched == keyLen)
    {
      if (c == '=')
        ++matched;
      else
        skipping = true;
    }
    // The rest is ignored: a longer number would not fit an int anyway.
    else if (value.size() < kMaxValueChars)
      value.push_back(static_cast<char>(c));
  }
  endLine();
  return result;
}
