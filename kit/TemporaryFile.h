#pragma once
// The file a save fills before it takes its name. Where the file system has them it has no name
// at all, so a crash or a kill leaves nothing behind; the name, hidden, comes only once it is
// whole. The target's name is left out of a named one: a long name plus a suffix could pass the
// length limit, and its extension would let scans of the folder take it for one of theirs.
#include <string>
#include <sys/types.h>
#include <system_error>

#include "kit/UniqueFd.h"

// Where the kernel shows an open file under /proc: a link to its name, if it has one.
std::string DescriptorPath(int fd);

enum class ETemporaryName
{
  kAny,  // unnamed where the file system allows, else a hidden name
  kNone, // unnamed only: "Operation not supported" where it cannot be
};

class TemporaryFile
{
public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // A named one that was not renamed is removed.
  ~TemporaryFile();

  // A new file in the folder dir (held open; it must outlive this), open for reading and writing.
  std::error_code Create(int dir, mode_t mode, ETemporaryName naming = ETemporaryName::kAny);
  int Get() const { return mFd.Get(); }

  // Gives the file name under the folder: exclusive, so a name that is there stays. Where the
  // file system has neither a no-replace rename nor hard links (FAT through FUSE), the name is
  // made exclusively, empty, and the whole file renamed over it.
  std::error_code LinkAs(const std::string& name);
  // A hidden name of its own, for a rename over another file.
  std::error_code Name();
  // Renames it over name: the file is no longer this one's to remove.
  std::error_code RenameOver(const std::string& name);

private:
  int mDir = -1;
  UniqueFd mFd;
  std::string mName;
};
