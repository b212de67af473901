/*
 * Builds addresses on the maker's site by putting percent-encoded values into a path format. The
 * update check removes a build suffix from the product, then fills in product and version.
 */
#include "plugin/WebPages.h"

#include "kit/URLEncoding.h"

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
    // A '%' as the last character reads conv as '\0' and fails, so "a%" gives nothing. The ++i
    // skips the conversion character.
    const char conv = i + 1 < pathFormat.size() ? pathFormat[i + 1] : '\0';
    ++i;
    if (conv == '%')
      out += '%';
    else if (conv == 's' && next != values.end())
      out += PercentEncode(*next++);
    else
      return std::nullopt;
  }
  // Leftover values also fail: the format "x=%s" with two values gives nothing.
  if (next != values.end() || out.size() > kMaxWebAddressLength)
    return std::nullopt;
  return out;
}

std::optional<std::string> UpdateCheckAddress(std::string_view product, std::string_view version,
                                              std::string_view pathFormat)
{
  constexpr std::string_view kSuffix = "nogpu";
  // "Xnogpu" checks as "X". A product that is only "nogpu" becomes empty.
  if (product.size() >= kSuffix.size() && product.substr(product.size() - kSuffix.size()) == kSuffix)
    product.remove_suffix(kSuffix.size());
  return MakerPageAddress(pathFormat, {product, version});
}
