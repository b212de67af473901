#pragma once
// UTF-8 helpers for display texts: counting and cutting by code point, never inside a sequence.
#include <cstddef>
#include <string>
#include <string_view>

namespace utf8
{
// Replaces every byte that does not start a well-formed sequence with '?'.
std::string Sanitize(std::string_view s);
// Number of code points of a well-formed string.
std::size_t Length(std::string_view s);
// Byte offset of code point n (s.size() when n >= Length).
std::size_t Offset(std::string_view s, std::size_t n);
// First n code points / last n code points.
std::string Head(std::string_view s, std::size_t n);
std::string Tail(std::string_view s, std::size_t n);
// The UTF-8 bytes of one code point (empty for surrogates and values past U+10FFFF).
std::string Encode(char32_t cp);
// Cuts to at most maxBytes bytes without splitting a sequence.
std::string TruncateBytes(std::string_view s, std::size_t maxBytes);
} // namespace utf8
