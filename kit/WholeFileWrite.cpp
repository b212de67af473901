#include "kit/WholeFileWrite.h"

#include <acl/libacl.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <random>
#include <sys/acl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <type_traits>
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

// Writes and closes file, made from fd.
std::error_code WriteAndClose(int fd, const std::function<bool(std::FILE*)>& write)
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
  return WriteAndClose(fd, write);
}

// What write produces, gathered first: whether the old file is replaced or written over is
// known only once it is whole, and writing over it needs its size before the first byte.
std::error_code Gather(const std::function<bool(std::FILE*)>& write, std::string& content)
{
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&buffer, &size);
  if (!memory)
    return LastError(ENOMEM);
  std::error_code error;
  if (!WriteAndFlush(memory, write))
    error = LastError();
  std::fclose(memory);
  const std::unique_ptr<char, decltype(&std::free)> gathered(buffer, &std::free);
  if (!error)
    content.assign(buffer ? buffer : "", size);
  return error;
}

// A file-size limit is met before any file is made or touched: a write past it would send
// SIGXFSZ half-way, which kills by default and would leave a temporary file or a cut-off one.
// The signal is sent all the same, so the process's choice about it holds as for any write.
std::error_code CheckSizeLimit(std::size_t size)
{
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || size <= limit.rlim_cur)
    return {};
  ::raise(SIGXFSZ);
  return std::make_error_code(std::errc::file_too_large);
}

bool WriteAt(int fd, std::string_view content)
{
  for (std::size_t done = 0; done < content.size();)
  {
    const ssize_t n = ::pwrite(fd, content.data() + done, content.size() - done, off_t(done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += std::size_t(n);
  }
  return true;
}

// File systems of the kernel's own, whose files are settings and reports: never written.
bool IsPseudoFileSystem(const std::string& path)
{
  static constexpr unsigned long kPseudo[] = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,     CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, DEBUGFS_MAGIC, TRACEFS_MAGIC,
    SECURITYFS_MAGIC, PSTOREFS_MAGIC, EFIVARFS_MAGIC,     BPF_FS_MAGIC,        BINFMTFS_MAGIC, SELINUX_MAGIC,
  };
  struct statfs fs{};
  if (::statfs(path.c_str(), &fs) != 0)
    return false;
  for (const unsigned long magic : kPseudo)
    if (static_cast<unsigned long>(fs.f_type) == magic)
      return true;
  return false;
}

// The room content needs, taken before the old content is touched, so that a full disk fails
// there. A file system that cannot reserve is asked how much room it has left.
std::error_code Reserve(int fd, const struct stat& old, std::size_t size)
{
  if (size == 0 || ::fallocate(fd, 0, 0, off_t(size)) == 0)
    return {};
  const std::error_code error = LastError();
  if (error != std::errc::operation_not_supported)
  {
    // A reservation cut short may have grown the file: it goes back to its old length.
    struct stat now{};
    if (::fstat(fd, &now) == 0 && now.st_size != old.st_size)
      (void)::ftruncate(fd, old.st_size);
    return error;
  }
  struct statfs fs{};
  const auto growth = static_cast<unsigned long long>(size) - static_cast<unsigned long long>(old.st_size);
  if (off_t(size) > old.st_size && ::fstatfs(fd, &fs) == 0 &&
      static_cast<unsigned long long>(fs.f_bavail) * static_cast<unsigned long long>(fs.f_bsize) < growth)
    return std::make_error_code(std::errc::no_space_on_device);
  return {};
}

// Writes content over the file itself, as a shell's ">" does: the way to keep what a new file
// could not carry (another user's ownership, an ACL, other names, a folder the user may not
// write). The file is the one checked, or nothing is written.
std::error_code WriteOver(const std::string& target, const struct stat& old, std::string_view content)
{
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return LastError();
  std::error_code error;
  struct stat opened{};
  if (::fstat(fd, &opened) != 0)
    error = LastError();
  else if (!S_ISREG(opened.st_mode))
    error = NotRegularFile();
  else if (!SameFile(opened, old))
    error = std::make_error_code(std::errc::resource_unavailable_try_again);
  if (!error)
    error = Reserve(fd, opened, content.size());
  if (!error && !WriteAt(fd, content))
    error = LastError();
  if (!error && off_t(content.size()) < opened.st_size && ::ftruncate(fd, off_t(content.size())) != 0)
    error = LastError();
  if (!error && ::fsync(fd) != 0)
    error = LastError();
  if (::close(fd) != 0 && !error)
    error = LastError();
  return error;
}

// Whether a new file in the folder can stand for the old one: it has no other names, and
// nothing but an ACL in its extended attributes (no new file is known to carry the rest).
bool MayReplace(const std::string& target, const std::string& folder, const struct stat& old)
{
  struct stat dir{};
  if (old.st_nlink != 1 || ::stat(folder.c_str(), &dir) != 0 ||
      ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return false;
  // In a sticky folder such as /tmp only the file's owner, the folder's or root may rename over it.
  const uid_t self = ::geteuid();
  if ((dir.st_mode & S_ISVTX) && self != 0 && self != old.st_uid && self != dir.st_uid)
    return false;
  const ssize_t length = ::listxattr(target.c_str(), nullptr, 0);
  if (length <= 0)
    return length == 0 || errno == ENOTSUP;
  std::string names(std::size_t(length), '\0');
  const ssize_t got = ::listxattr(target.c_str(), names.data(), names.size());
  if (got < 0)
    return false;
  names.resize(std::size_t(got));
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1)
    if (names.c_str() + at != std::string_view("system.posix_acl_access"))
      return false;
  return true;
}

struct AclFree
{
  void operator()(void* acl) const { ::acl_free(acl); }
};
using AclHandle = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// Gives the new file the old one's owner, group, ACL and mode, in that order (a change of owner
// may clear the set-ID bits; the ACL sets the permission bits with it); false where any of them
// is not the process's to give or did not hold.
bool TakeOver(int fd, const std::string& target, const struct stat& old)
{
  if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  const AclHandle acl(::acl_get_file(target.c_str(), ACL_TYPE_ACCESS));
  if (!acl && errno != ENOTSUP)
    return false;
  if ((acl && ::acl_set_fd(fd, acl.get()) != 0) || ::fchmod(fd, old.st_mode & 07777) != 0)
    return false;
  struct stat now{};
  if (::fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid ||
      (now.st_mode & 07777) != (old.st_mode & 07777))
    return false;
  const AclHandle given(acl ? ::acl_get_fd(fd) : nullptr);
  return !acl || (given && ::acl_cmp(given.get(), acl.get()) == 0);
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
  if (replacing && IsPseudoFileSystem(target))
    return WriteResult(std::errc::permission_denied);
  // The file must be the user's to write, as for a plain write, whichever way it is written.
  if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return WriteResult(LastError());

  std::string content;
  if (const std::error_code error = Gather(write, content))
    return WriteResult(error);
  if (const std::error_code error = CheckSizeLimit(content.size()))
    return WriteResult(error);
  const std::string folder = FolderOf(target);
  if (replacing && !MayReplace(target, folder, old))
    return WriteResult(WriteOver(target, old, content));
  std::string temp;
  const int fd = CreateTemporary(folder, temp);
  if (fd < 0)
    return WriteResult(CreateError(errno ? errno : EIO, folder));
  if (replacing && !TakeOver(fd, target, old))
  {
    ::close(fd);
    ::unlink(temp.c_str());
    return WriteResult(WriteOver(target, old, content));
  }
  std::error_code error;
  if (!WriteAt(fd, content) || ::fsync(fd) != 0)
    error = LastError();
  if (::close(fd) != 0 && !error)
    error = LastError();
  if (!error)
    error = Place(temp, target, mode);
  if (error)
  {
    ::unlink(temp.c_str());
    // A folder may refuse the rename for reasons its modes do not show (a capability the
    // process lacks): the file itself takes the content then.
    if (replacing && (error == std::errc::operation_not_permitted || error == std::errc::permission_denied))
      return WriteResult(WriteOver(target, old, content));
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

bool SavesMeetInOneFile(const std::string& a, const std::string& b)
{
  if (a.empty() || b.empty())
    return false;
  struct stat sa{};
  struct stat sb{};
  const bool aThere = ::stat(a.c_str(), &sa) == 0;
  const bool bThere = ::stat(b.c_str(), &sb) == 0;
  if (aThere || bThere)
    return aThere && bThere && SameFile(sa, sb) && S_ISREG(sa.st_mode) && !StandardStreamOn(sa);
  // Neither is there yet: one name in one folder, once links are followed.
  std::string ta;
  std::string tb;
  if (ResolveTarget(a, ta) || ResolveTarget(b, tb))
    return false;
  const auto name = [](const std::string& path) { return path.substr(path.find_last_of('/') + 1); };
  struct stat fa{};
  struct stat fb{};
  return name(ta) == name(tb) && ::stat(FolderOf(ta).c_str(), &fa) == 0 && ::stat(FolderOf(tb).c_str(), &fb) == 0 &&
         SameFile(fa, fb);
}
