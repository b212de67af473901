#include "kit/TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::error_code LastError()
{
  return {errno ? errno : EIO, std::generic_category()};
}

// Why a folder refused a new file. A pseudo file system takes none: /sys says "Permission
// denied", but /proc says "No such file or directory" of the folder that is there, which would
// send the user looking for a missing path.
std::error_code CreateError(int error)
{
  return {error == ENOENT ? EACCES : error, std::generic_category()};
}

std::string RandomName()
{
  std::random_device random;
  char name[32];
  std::snprintf(name, sizeof name, ".tmp-%08x%04x", random(), random() & 0xffffu);
  return name;
}


} // namespace

std::string DescriptorPath(int fd)
{
  return "/proc/self/fd/" + std::to_string(fd);
}

TemporaryFile::~TemporaryFile()
{
  if (!mName.empty())
    ::unlinkat(mDir, mName.c_str(), 0);
}

std::error_code TemporaryFile::Create(int dir, mode_t mode, ETemporaryName naming)
{
  mDir = dir;
  // Naming an unnamed file goes through /proc.
  if (::access("/proc/self/fd", X_OK) == 0)
  {
    mFd.Reset(::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (mFd)
      return {};
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return CreateError(errno);
  }
  if (naming == ETemporaryName::kNone)
    return std::make_error_code(std::errc::operation_not_supported);
  for (int attempt = 0; attempt < 32; ++attempt)
  {
    mName = RandomName();
    mFd.Reset(::openat(dir, mName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (mFd || errno != EEXIST)
      break;
  }
  if (mFd)
    return {};
  mName.clear();
  return CreateError(errno ? errno : EEXIST);
}

std::error_code TemporaryFile::LinkAs(const std::string& name)
{
  if (mName.empty())
    return ::linkat(AT_FDCWD, DescriptorPath(mFd.Get()).c_str(), mDir, name.c_str(), AT_SYMLINK_FOLLOW) == 0
             ? std::error_code()
             : LastError();
  if (::renameat2(mDir, mName.c_str(), mDir, name.c_str(), RENAME_NOREPLACE) == 0)
  {
    mName.clear();
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return LastError();
  // A file system without the no-replace rename: a hard link fails the same way on a taken name.
  if (::linkat(mDir, mName.c_str(), mDir, name.c_str(), 0) == 0)
  {
    ::unlinkat(mDir, mName.c_str(), 0);
    mName.clear();
    return {};
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
    return LastError();
  // Nor hard links: the name is taken exclusively, and only that empty file is renamed over.
  const UniqueFd held(::openat(mDir, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  struct stat mine{};
  if (!held || ::fstat(held.Get(), &mine) != 0)
    return LastError();
  const auto stillMine = [&] {
    struct stat there{};
    return ::fstatat(mDir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == mine.st_dev &&
           there.st_ino == mine.st_ino && there.st_size == 0;
  };
  std::error_code error = stillMine() ? RenameOver(name) : std::make_error_code(std::errc::file_exists);
  if (error && stillMine())
    ::unlinkat(mDir, name.c_str(), 0);
  return error;
}

std::error_code TemporaryFile::Name()
{
  if (!mName.empty())
    return {};
  for (int attempt = 0; attempt < 32; ++attempt)
  {
    const std::string name = RandomName();
    const std::error_code error = LinkAs(name);
    if (error != std::errc::file_exists)
    {
      if (!error)
        mName = name;
      return error;
    }
  }
  return std::make_error_code(std::errc::file_exists);
}

std::error_code TemporaryFile::RenameOver(const std::string& name)
{
  if (::renameat(mDir, mName.c_str(), mDir, name.c_str()) != 0)
    return LastError();
  mName.clear();
  return {};
}
