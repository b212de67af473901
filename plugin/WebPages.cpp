#include "plugin/WebPages.h"

std::string PercentEncode(std::string_view text)
{
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text)
  {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved)
      out += ch;
    else
    {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> MakerPageAddress(std::string_view pathFormat, std::initializer_list<std::string_view> values)
{
  std::string out = kMakerWebAddress;
  auto next = values.begin();
  for (std::size_t i = 0; i < pathFormat.size(); ++i)
  {
    if (pathFormat[i] != '%')
    {
      out += pathFormat[i];
      continue;
    }
    const char conv = i + 1 < pathFormat.size() ? pathFormat[i + 1] : '\0';
    ++i;
    if (conv == '%')
      out += '%';
    else if (conv == 's' && next != values.end())
      out += PercentEncode(*next++);
    else
      return std::nullopt;
  }
  if (next != values.end() || out.size() > kMaxWebAddressLength)
    return std::nullopt;
  return out;
}

std::optional<std::string> UpdateCheckAddress(std::string_view product, std::string_view version,
                                              std::string_view pathFormat)
{
  constexpr std::string_view kSuffix = "nogpu";
  if (product.size() >= kSuffix.size() && product.substr(product.size() - kSuffix.size()) == kSuffix)
    product.remove_suffix(kSuffix.size());
  return MakerPageAddress(pathFormat, {product, version});
}
