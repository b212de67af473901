#include "kit/WholeFileWrite.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
class FileTypeCategory : public std::error_category
{
public:
  const char* name() const noexcept override { return "file type"; }
  std::string message(int code) const override { return code == 2 ? "a pipe with no reader" : "not a regular file"; }
};

std::error_code FileTypeError(int code)
{
  static const FileTypeCategory category;
  return {code, category};
}

std::error_code NotRegularFile()
{
  return FileTypeError(1);
}

std::error_code NoReader()
{
  return FileTypeError(2);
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

bool SameFile(const struct stat& a, const struct stat& b)
{
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The standard stream already open on the file st describes, if any: a save there goes through
// the stream, after what the program wrote to it and before what it writes next, so that
// "--csv /dev/stdout > out.txt" neither replaces out.txt under the stream nor writes over it.
std::FILE* StandardStreamOn(const struct stat& st)
{
  const std::pair<int, std::FILE*> streams[] = {{STDOUT_FILENO, stdout}, {STDERR_FILENO, stderr}};
  for (const auto& [fd, stream] : streams)
  {
    struct stat open{};
    if (::fstat(fd, &open) == 0 && SameFile(open, st))
      return stream;
  }
  return nullptr;
}

// Runs write and flushes; false with errno set when either failed.
bool WriteAndFlush(std::FILE* file, const std::function<bool(std::FILE*)>& write)
{
  errno = 0;
  return write(file) && std::fflush(file) == 0 && !std::ferror(file);
}

// Writes and closes file, made from fd; sync puts the content on the disk before it is closed.
std::error_code WriteAndClose(int fd, const std::function<bool(std::FILE*)>& write, bool sync)
{
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file)
  {
    const std::error_code error = LastError();
    ::close(fd);
    return error;
  }
  std::error_code error;
  if (!WriteAndFlush(file, write))
    error = LastError();
  else if (sync && ::fsync(fd) != 0)
    error = LastError();
  if (std::fclose(file) != 0 && !error)
    error = LastError();
  return error;
}

// A pipe or a character device (a terminal, /dev/null) is written as it is: it has no content
// to keep and nothing to rename over. A FIFO that nobody reads is refused at once instead of
// waiting for a reader; a block device or a socket is never written.
std::error_code WriteInPlace(const std::string& path, const struct stat& st,
                             const std::function<bool(std::FILE*)>& write)
{
  const auto streamLike = [](mode_t m) { return S_ISFIFO(m) || S_ISCHR(m); };
  if (!streamLike(st.st_mode))
    return NotRegularFile();
  // No O_TRUNC and no O_CREAT: should the name have become a regular file meanwhile, it is left
  // untouched by the check below.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return S_ISFIFO(st.st_mode) && errno == ENXIO ? NoReader() : LastError();
  struct stat opened{};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &opened) != 0 || !streamLike(opened.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
  {
    ::close(fd);
    return NotRegularFile();
  }
  return WriteAndClose(fd, write, false);
}

// The replacement takes the old file's owner and group where the process may give them (root
// may, a user only a group of their own), then its mode, which a change of owner may clear.
void KeepOwnerAndMode(int fd, const struct stat& old)
{
  // Where neither is the process's to give, the file becomes its own, as any new file would.
  if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  ::fchmod(fd, old.st_mode & 07777);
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
  // What the name leads to, followed as open follows it: the links of /proc/self/fd name a pipe
  // as "pipe:[N]", which only the kernel resolves.
  struct stat named{};
  const bool exists = ::stat(path.c_str(), &named) == 0;
  if (exists)
  {
    if (S_ISDIR(named.st_mode))
      return WriteResult(std::errc::is_a_directory);
    if (std::FILE* stream = StandardStreamOn(named))
      return WriteAndFlush(stream, write) ? WriteResult() : WriteResult(LastError());
    if (!S_ISREG(named.st_mode))
      return WriteResult(WriteInPlace(path, named, write));
  }

  std::string target;
  if (const std::error_code error = ResolveTarget(path, target))
    return WriteResult(error);
  struct stat old{};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  // A link of /proc to a file that has lost its name leads to no name a rename could take.
  if (exists && !(replacing && SameFile(named, old)))
    return WriteResult(std::errc::no_such_file_or_directory);
  if (replacing && !S_ISREG(old.st_mode))
    return WriteResult(NotRegularFile());
  // The rename needs only the folder; the file must be the user's to write, as for a plain write.
  if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return WriteResult(LastError());

  const std::string folder = FolderOf(target);
  std::string temp;
  const int fd = CreateTemporary(folder, temp);
  if (fd < 0)
    return WriteResult(CreateError(errno ? errno : EIO, folder));
  if (replacing)
    KeepOwnerAndMode(fd, old);
  std::error_code error = WriteAndClose(fd, write, true);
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
