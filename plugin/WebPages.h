#pragma once
// The maker's version-check page. The address is built from the constants here; product and version
// are percent-encoded into the query.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kMakerWebAddress = "https://www.vantrelo.com/";
// Behind the web address: product, then version.
inline constexpr const char* kUpdateCheckPathFormat = "productversioncheck?product=%s&version=%s";
// Longest address handed to the browser.
inline constexpr std::size_t kMaxWebAddressLength = 1024;

// The web address followed by pathFormat with each "%s" replaced, in order, by the encoded
// values ("%%" gives "%"); nothing when a placeholder lacks a value, a value is left over, the
// format holds another conversion, or the address would exceed kMaxWebAddressLength.
std::optional<std::string> MakerPageAddress(std::string_view pathFormat, std::initializer_list<std::string_view> values);

// The product name without a trailing "nogpu" (the software-drawing build checks as the product).
std::optional<std::string> UpdateCheckAddress(std::string_view product, std::string_view version,
                                              std::string_view pathFormat = kUpdateCheckPathFormat);
