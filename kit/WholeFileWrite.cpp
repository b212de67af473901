#include "kit/WholeFileWrite.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class NotRegularCategory : public std::error_category
{
public:
  const char* name() const noexcept override { return "file type"; }
  std::string message(int) const override { return "not a regular file"; }
};

std::error_code NotRegularFile()
{
  static const NotRegularCategory category;
  return {1, category};
}

std::error_code LastError(int fallback = EIO)
{
  return {errno ? errno : fallback, std::generic_category()};
}

std::string FolderOf(const std::string& path)
{
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A link is followed to the file it names, so the link itself stays in place; so is a link whose
// file does not exist yet, which the write then creates. A chain of links is followed as open
// would follow it; a loop ends in ELOOP.
std::error_code ResolveTarget(const std::string& path, std::string& target)
{
  target = path;
  for (int hops = 0;; ++hops)
  {
    struct stat st{};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return {};
    if (hops == 40)
      return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    std::string next(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), next.data(), next.size());
    if (n < 0)
      return LastError();
    if (n == 0)
      return std::make_error_code(std::errc::no_such_file_or_directory);
    if (static_cast<std::size_t>(n) >= next.size())
      return std::make_error_code(std::errc::filename_too_long);
    next.resize(static_cast<std::size_t>(n));
    // A relative link names a file beside the link.
    target = next.front() == '/' ? next : FolderOf(target) + "/" + next;
  }
}

// Why a folder refused the temporary file. A pseudo file system takes no new files: /sys says
// "Permission denied", but /proc says "No such file or directory" of the folder that is there,
// which would send the user looking for a missing path.
std::error_code CreateError(int error, const std::string& folder)
{
  struct stat st{};
  if (error == ENOENT && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    error = EACCES;
  return {error, std::generic_category()};
}

// A fresh hidden file in folder, created for writing. The target's name is left out: a long name
// plus a suffix could pass the length limit, and its extension would let scans of the folder
// take the temporary file for one of theirs.
int CreateTemporary(const std::string& folder, std::string& tempPath)
{
  std::random_device random;
  for (int attempt = 0; attempt < 32; ++attempt)
  {
    char name[32];
    std::snprintf(name, sizeof name, ".tmp-%08x%04x", random(), random() & 0xffffu);
    tempPath = (folder == "/" ? "" : folder) + "/" + name;
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
}

std::error_code Place(const std::string& temp, const std::string& target, EFileWriteMode mode)
{
  if (mode == EFileWriteMode::kReplace)
    return ::rename(temp.c_str(), target.c_str()) == 0 ? std::error_code() : LastError();
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return {};
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return LastError();
  // A file system without the no-replace rename: a hard link fails the same way on a taken name.
  if (::link(temp.c_str(), target.c_str()) != 0)
    return LastError();
  ::unlink(temp.c_str());
  return {};
}

void SyncFolder(const std::string& folder)
{
  // Makes the rename itself last; some file systems refuse to sync a folder, which costs nothing here.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}
} // namespace

WriteResult WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                           EFileWriteMode mode)
{
  if (path.empty())
    return WriteResult(std::errc::no_such_file_or_directory);
  // A new name is never written through a link, not even one to a missing file.
  struct stat any{};
  if (mode == EFileWriteMode::kCreateNew && ::lstat(path.c_str(), &any) == 0)
    return WriteResult(std::errc::file_exists);
  std::string target;
  if (const std::error_code error = ResolveTarget(path, target))
    return WriteResult(error);
  struct stat old{};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode))
    return WriteResult(std::errc::is_a_directory);
  if (exists && !S_ISREG(old.st_mode))
    return WriteResult(NotRegularFile());

  const std::string folder = FolderOf(target);
  std::string temp;
  const int fd = CreateTemporary(folder, temp);
  if (fd < 0)
    return WriteResult(CreateError(errno ? errno : EIO, folder));
  if (exists)
    ::fchmod(fd, old.st_mode & 07777);
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file)
  {
    const std::error_code error = LastError();
    ::close(fd);
    ::unlink(temp.c_str());
    return WriteResult(error);
  }

  std::error_code error;
  errno = 0;
  if (!write(file) || std::fflush(file) != 0 || std::ferror(file))
    error = LastError();
  else if (::fsync(fd) != 0)
    error = LastError();
  if (std::fclose(file) != 0 && !error)
    error = LastError();
  if (!error)
    error = Place(temp, target, mode);
  if (error)
  {
    ::unlink(temp.c_str());
    return WriteResult(error);
  }
  SyncFolder(folder);
  return {};
}

WriteResult WriteWholeFile(const std::string& path, std::string_view data, EFileWriteMode mode)
{
  return WriteWholeFile(
    path, [data](std::FILE* f) { return std::fwrite(data.data(), 1, data.size(), f) == data.size(); }, mode);
}
