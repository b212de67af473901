#pragma once
// Named binary resources compiled into a module (fonts, PNG art), looked up by upper-case name.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct IResourceEntry
{
  const char* name; // upper case, e.g. "ROBOTO-REGULAR.TTF", "PLAY@2X.PNG"
  const std::uint8_t* data;
  std::size_t size;
};

class IResourceTable
{
public:
  IResourceTable() = default;
  explicit IResourceTable(std::span<const IResourceEntry> entries) : mEntries(entries) {}

  // Case-insensitive; empty span when the name is unknown.
  std::span<const std::uint8_t> Find(std::string_view name) const;
  // "play.png" -> "PLAY@2X.PNG": the double-resolution resource name of a bitmap file name.
  static std::string At2xName(std::string_view fileName);
  std::size_t Size() const { return mEntries.size(); }
  std::span<const IResourceEntry> Entries() const { return mEntries; }

private:
  std::span<const IResourceEntry> mEntries;
};
