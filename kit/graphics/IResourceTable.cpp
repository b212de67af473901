/*
 * Looks names up with a linear scan that compares letters without regard to case and skips entries
 * that have no name. It builds a bitmap's double-resolution name by upper-casing the name and
 * putting "@2X" before its last dot.
 */
#include "kit/graphics/IResourceTable.h"

#include <cctype>

namespace
{
bool EqualNoCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
} // namespace

std::span<const std::uint8_t> IResourceTable::Find(std::string_view name) const
{
  for (const auto& e : mEntries)
    if (e.name && EqualNoCase(e.name, name))
      return {e.data, e.size};
  return {};
}

std::string IResourceTable::At2xName(std::string_view fileName)
{
  std::string upper;
  for (char c : fileName)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto dot = upper.rfind('.');
  // A name with no dot gets "@2X" appended, so "logo" becomes "LOGO@2X".
  if (dot == std::string::npos)
    return upper + "@2X";
  return upper.substr(0, dot) + "@2X" + upper.substr(dot);
}
