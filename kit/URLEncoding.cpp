/*
 * Percent-encodes text byte by byte for web and file addresses, and checks whether an address
 * begins with a scheme.
 */
#include "kit/URLEncoding.h"

std::string PercentEncode(std::string_view text, std::string_view keep)
{
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text)
  {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~' || keep.find(ch) != std::string_view::npos;
    if (unreserved)
      out += ch;
    else
    {
      out += '%';
      // High nibble, then low nibble: a blank (0x20) becomes "%20", and byte 0xC3 becomes "%C3".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string FileURLFromPath(std::string_view absolutePath)
{
  if (absolutePath.empty() || absolutePath.front() != '/')
    return {};
  return "file://" + PercentEncode(absolutePath, "/");
}

bool HasURLScheme(std::string_view url)
{
  const auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (url.empty() || !isAlpha(url.front()))
    return false;
  for (std::size_t i = 1; i < url.size(); ++i)
  {
    const char c = url[i];
    if (c == ':')
      return true;
    if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
      return false;
  }
  // No colon at all, as in "abc", means no scheme; "1a:" fails at its first character and "a b:"
  // fails at the blank.
  return false;
}
