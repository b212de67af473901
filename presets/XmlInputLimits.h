#pragma once
// TinyXML parses recursively and takes any size, so XML from outside is checked first:
// a bounded size and a bounded nesting depth, over a strict subset of XML that TinyXML reads
// the same way (elements with quoted attributes, text, comments, CDATA, one leading declaration).
// Anything outside that subset is refused rather than guessed at.
#include <cstddef>
#include <string_view>

namespace orvalen3 {

inline constexpr size_t kMaxXmlBytes = 1u << 20;  // a full parameter document is about 12 kB
inline constexpr int kMaxXmlDepth = 16;           // parameter documents nest 4 deep

bool CheckXmlInput(std::string_view text, size_t maxBytes = kMaxXmlBytes, int maxDepth = kMaxXmlDepth);

}  // namespace orvalen3
