#pragma once
// File access for data that comes from outside: only regular files are read (a FIFO or a device
// would block or never end), and never more than a caller's limit.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvalen3 {

// The whole content of the regular file at path (UTF-8), or nothing when it is missing, not a
// regular file, unreadable or larger than maxBytes.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes);

// Names of the regular files directly inside folder, sorted by name in the "C" collation.
// A missing or unreadable folder gives an empty list.
std::vector<std::string> ListRegularFiles(const std::string& folder);

}  // namespace orvalen3
