#include "kit/WholeFileWrite.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <memory>
#include <optional>
#include <sys/acl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

#include "kit/TemporaryFile.h"
#include "kit/UniqueFd.h"

namespace
{
class FileTypeCategory : public std::error_category
{
public:
  const char* name() const noexcept override { return "file type"; }
  std::string message(int code) const override
  {
    switch (code)
    {
    case 2: return "a pipe with no reader";
    case 3: return "the file was moved or replaced during the save";
    default: return "not a regular file";
    }
  }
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

std::error_code ChangedDuringSave()
{
  return FileTypeError(3);
}

std::error_code LastError(int fallback = EIO)
{
  return {errno ? errno : fallback, std::generic_category()};
}

// A failure after a file written in place was cut: the system's reason, and that the old
// content is gone. It still compares equal to the system's error.
class LostContentCategory : public std::error_category
{
public:
  const char* name() const noexcept override { return "old content lost"; }
  std::string message(int code) const override
  {
    return std::generic_category().message(code) + "; the file's old content is lost";
  }
  std::error_condition default_error_condition(int code) const noexcept override
  {
    return {code, std::generic_category()};
  }
};

std::error_code OldContentLost(const std::error_code& error)
{
  static const LostContentCategory category;
  if (!error || error.category() != std::generic_category())
    return error;
  return {error.value(), category};
}

using Writer = std::function<bool(std::FILE*)>;

std::string FolderOf(const std::string& path)
{
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
  return path.substr(path.find_last_of('/') + 1);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A folder held open, so that every later step acts on the folder that was checked. Read access
// is not needed to put a file in a folder, so one that may only be searched is held by path.
UniqueFd OpenFolder(const std::string& folder)
{
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir && errno == EACCES)
    dir.Reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return dir;
}

// A link's text, for comparing names only: no save acts on it, the kernel follows links for them.
std::string LinkedName(const std::string& path)
{
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops)
  {
    struct stat st{};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return target;
    std::string next(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), next.data(), next.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= next.size())
      return {};
    next.resize(static_cast<std::size_t>(n));
    target = next.front() == '/' ? next : FolderOf(target) + "/" + next;
  }
  return {};
}

// File systems of the kernel's own, whose files are settings and reports: never written.
bool IsPseudoFileSystem(const struct statfs& fs)
{
  static constexpr unsigned long kPseudo[] = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,     CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, DEBUGFS_MAGIC, TRACEFS_MAGIC,
    SECURITYFS_MAGIC, PSTOREFS_MAGIC, EFIVARFS_MAGIC,     BPF_FS_MAGIC,        BINFMTFS_MAGIC, SELINUX_MAGIC,
  };
  for (const unsigned long magic : kPseudo)
    if (static_cast<unsigned long>(fs.f_type) == magic)
      return true;
  return false;
}

bool IsPseudoFileSystem(const std::string& path)
{
  struct statfs fs{};
  return ::statfs(path.c_str(), &fs) == 0 && IsPseudoFileSystem(fs);
}

bool IsPseudoFileSystem(int fd)
{
  struct statfs fs{};
  return ::fstatfs(fd, &fs) == 0 && IsPseudoFileSystem(fs);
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
bool WriteAndFlush(std::FILE* file, const Writer& write)
{
  errno = 0;
  return write(file) && std::fflush(file) == 0 && !std::ferror(file);
}

// Streams what write produces into fd from where its offset stands, through a buffer of stdio's
// own: the content is never gathered.
std::error_code StreamInto(int fd, const Writer& write)
{
  UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  std::FILE* file = copy ? ::fdopen(copy.Get(), "wb") : nullptr;
  if (!file)
    return LastError();
  (void)copy.Release();
  std::error_code error;
  if (!WriteAndFlush(file, write))
    error = LastError();
  if (std::fclose(file) != 0 && !error)
    error = LastError();
  return error;
}

// How many bytes write produces, counted as they pass: nothing is kept.
std::error_code CountBytes(const Writer& write, off_t& size)
{
  struct Counter
  {
    static ssize_t Add(void* cookie, const char*, size_t n)
    {
      *static_cast<off_t*>(cookie) += off_t(n);
      return ssize_t(n);
    }
  };
  size = 0;
  std::FILE* sink = ::fopencookie(&size, "wb", cookie_io_functions_t{nullptr, &Counter::Add, nullptr, nullptr});
  if (!sink)
    return LastError(ENOMEM);
  std::error_code error;
  if (!WriteAndFlush(sink, write))
    error = LastError();
  std::fclose(sink);
  return error;
}

// A file-size limit is met before the file is touched: a write past it would send SIGXFSZ
// half-way, which kills by default and would leave a cut-off file. The signal is sent all the
// same, so the process's choice about it holds as for any write.
std::error_code CheckSizeLimit(off_t size)
{
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      static_cast<rlim_t>(size) <= limit.rlim_cur)
    return {};
  ::raise(SIGXFSZ);
  return std::make_error_code(std::errc::file_too_large);
}

// The blocks a file of size bytes may take on a file system with blocks of blockSize that keeps
// a tree of block numbers (four bytes each) beside the data, with a margin for the rest.
unsigned long long BlocksNeeded(off_t size, unsigned long long blockSize)
{
  const unsigned long long data = (static_cast<unsigned long long>(size) + blockSize - 1) / blockSize;
  const unsigned long long perBlock = std::max(blockSize / 4, 2ull);
  unsigned long long index = 3;
  for (unsigned long long level = data; level > 1;)
  {
    level = (level + perBlock - 1) / perBlock;
    index += level;
  }
  return data + index + 16 + (data + index) / 256;
}

// The room for size bytes, taken without changing what the file holds, so that a full disk
// fails here. A file system that cannot reserve is asked whether it has the room, counting the
// blocks the file frees when it is cut.
std::error_code Reserve(int fd, const struct stat& old, off_t size)
{
  if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
    return {};
  const std::error_code error = LastError();
  // Blocks taken before it failed are given back.
  struct stat now{};
  if (::fstat(fd, &now) == 0 && now.st_blocks != old.st_blocks)
    (void)::ftruncate(fd, old.st_size);
  if (error != std::errc::operation_not_supported)
    return error;
  struct statfs fs{};
  // A file system that counts no blocks (some FUSE ones) says nothing of its room: the writes tell.
  if (::fstatfs(fd, &fs) != 0 || fs.f_bsize <= 0 || fs.f_blocks == 0)
    return {};
  const auto blockSize = static_cast<unsigned long long>(fs.f_bsize);
  const unsigned long long freed = static_cast<unsigned long long>(old.st_blocks) * 512 / blockSize;
  if (BlocksNeeded(size, blockSize) > static_cast<unsigned long long>(fs.f_bavail) + freed)
    return std::make_error_code(std::errc::no_space_on_device);
  return {};
}

// Writes over the file itself, as a shell's ">" does: the way to keep what a new file could not
// carry (another user's ownership, an ACL, other names, a folder the user may not write). Once
// the room is known to be there the file is cut and written from its start, so that a crash
// leaves a beginning of the new content, never the new head over the old tail.
std::error_code WriteOver(int fd, const struct stat& old, const Writer& write, std::optional<off_t> knownSize)
{
  off_t size = 0;
  if (knownSize)
    size = *knownSize;
  else if (const std::error_code error = CountBytes(write, size))
    return error;
  if (const std::error_code error = CheckSizeLimit(size))
    return error;
  if (const std::error_code error = Reserve(fd, old, size))
    return error;
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
    return LastError();
  // From here a failure has cost the old content (another process may take the blocks the cut
  // freed before they are taken again): its one line says so.
  const auto lost = [&old](const std::error_code& error) { return old.st_size > 0 ? OldContentLost(error) : error; };
  // Taken again at once: the blocks just freed are what the content goes into.
  if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP)
    return lost(LastError());
  if (const std::error_code error = StreamInto(fd, write))
    return lost(error);
  return ::fsync(fd) == 0 ? std::error_code() : lost(LastError());
}

// A pipe or a character device (a terminal, /dev/null) is written as it is: it has no content
// to keep and nothing to rename over.
std::error_code WriteToStream(int fd, const Writer& write)
{
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return LastError();
  return StreamInto(fd, write);
}

// Fills the temporary file and makes it last.
std::error_code Fill(const TemporaryFile& temp, const Writer& write)
{
  if (const std::error_code error = StreamInto(temp.Get(), write))
    return error;
  return ::fsync(temp.Get()) == 0 ? std::error_code() : LastError();
}

void SyncFolder(int dir)
{
  // Makes the rename itself last; a folder held by path or one a file system refuses to sync
  // costs nothing here.
  ::fsync(dir);
}

struct AclFree
{
  void operator()(void* acl) const { ::acl_free(acl); }
};
using AclHandle = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// What a replacement must carry of the file it replaces, read off the open file.
struct Kept
{
  struct stat st{};
  AclHandle acl; // null where the file system has none
};

bool SameAcl(const AclHandle& a, const AclHandle& b)
{
  return (!a && !b) || (a && b && ::acl_cmp(a.get(), b.get()) == 0);
}

// Whether the open file still is what was read of it.
bool StillAsKept(int fd, const Kept& kept)
{
  struct stat now{};
  if (::fstat(fd, &now) != 0 || !SameFile(now, kept.st) || now.st_nlink != 1 || now.st_uid != kept.st.st_uid ||
      now.st_gid != kept.st.st_gid || (now.st_mode & 07777) != (kept.st.st_mode & 07777))
    return false;
  const AclHandle acl(kept.acl ? ::acl_get_fd(fd) : nullptr);
  return SameAcl(acl, kept.acl);
}

// Gives the new file the old one's owner, group, ACL and mode, in that order (a change of owner
// may clear the set-ID bits; the ACL sets the permission bits with it); false where any of them
// is not the process's to give or did not hold.
bool TakeOver(int fd, const Kept& kept)
{
  // Only what differs is set: some file systems (FAT through FUSE) have owners and modes that
  // cannot be changed, and a new file there has them as the old one had.
  struct stat made{};
  if (::fstat(fd, &made) != 0)
    return false;
  const bool chown = made.st_uid != kept.st.st_uid || made.st_gid != kept.st.st_gid;
  if (chown && ::fchown(fd, kept.st.st_uid, kept.st.st_gid) != 0)
    return false;
  // An ACL that says no more than the mode needs no ACLs of the file system: the mode carries it.
  bool aclSet = false;
  if (kept.acl)
  {
    aclSet = ::acl_set_fd(fd, kept.acl.get()) == 0;
    if (!aclSet && (errno != ENOTSUP || ::acl_equiv_mode(kept.acl.get(), nullptr) != 0))
      return false;
  }
  if ((chown || aclSet || (made.st_mode & 07777) != (kept.st.st_mode & 07777)) &&
      ::fchmod(fd, kept.st.st_mode & 07777) != 0)
    return false;
  struct stat now{};
  if (::fstat(fd, &now) != 0 || now.st_uid != kept.st.st_uid || now.st_gid != kept.st.st_gid ||
      (now.st_mode & 07777) != (kept.st.st_mode & 07777))
    return false;
  const AclHandle given(kept.acl ? ::acl_get_fd(fd) : nullptr);
  return SameAcl(given, kept.acl);
}

// The folder that holds the open file and its name there, held open; false where the file has
// no name there to rename over. The kernel tells where the file is; where /proc is hidden (a
// sandbox, a chroot) the path tells, links followed by their text. Either way the name found
// must lead to the file opened.
bool FolderHolding(int fd, const struct stat& st, const std::string& path, UniqueFd& dir, std::string& name)
{
  std::string where;
  if (::access("/proc/self/fd", X_OK) == 0)
  {
    where.assign(PATH_MAX, '\0');
    const ssize_t n = ::readlink(DescriptorPath(fd).c_str(), where.data(), where.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= where.size() || where.front() != '/')
      return false;
    where.resize(static_cast<std::size_t>(n));
  }
  else
    where = LinkedName(path);
  if (where.empty())
    return false;
  name = NameOf(where);
  dir = OpenFolder(FolderOf(where));
  struct stat there{};
  return dir && ::fstatat(dir.Get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(there, st);
}

// Whether the folder lets no entry go (chattr +a or +i): a file renamed over another would take
// one away, and a hidden name given there could never be taken back. Unknown (a folder held by
// path only, a file system without the flags): false.
bool FolderKeepsEntries(int dir)
{
  int flags = 0;
  return ::ioctl(dir, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// Whether a new file in the folder can stand for the old one: it has no other names, and
// nothing but an ACL in its extended attributes (no new file is known to carry the rest).
bool MayReplace(int fd, int dir, const struct stat& old)
{
  struct stat folder{};
  if (old.st_nlink != 1 || ::fstat(dir, &folder) != 0 || ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0 ||
      FolderKeepsEntries(dir))
    return false;
  // In a sticky folder such as /tmp only the file's owner, the folder's or root may rename over it.
  const uid_t self = ::geteuid();
  if ((folder.st_mode & S_ISVTX) && self != 0 && self != old.st_uid && self != folder.st_uid)
    return false;
  const ssize_t length = ::flistxattr(fd, nullptr, 0);
  if (length <= 0)
    return length == 0 || errno == ENOTSUP;
  std::string names(std::size_t(length), '\0');
  const ssize_t got = ::flistxattr(fd, names.data(), names.size());
  if (got < 0)
    return false;
  names.resize(std::size_t(got));
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1)
    if (names.c_str() + at != std::string_view("system.posix_acl_access"))
      return false;
  return true;
}

// Copies the temporary file's content into a stream.
Writer CopyOf(int from)
{
  return [from](std::FILE* to) {
    char buffer[1 << 16];
    for (off_t at = 0;;)
    {
      const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        return false;
      if (n == 0)
        return true;
      if (std::fwrite(buffer, 1, std::size_t(n), to) != std::size_t(n))
        return false;
      at += n;
    }
  };
}

// A save to a name that is not there yet, in the folder the path names: nothing is ever written
// through a link there, and no name that appears meanwhile is taken.
std::error_code SaveNew(const std::string& path, const Writer& write, EFileWriteMode mode, std::optional<off_t> size)
{
  const std::string name = NameOf(path);
  if (name.empty() || name == "." || name == "..")
    return std::make_error_code(std::errc::is_a_directory);
  const UniqueFd dir = OpenFolder(FolderOf(path));
  if (!dir)
    return LastError();
  const auto taken = [mode] {
    return mode == EFileWriteMode::kCreateNew ? std::make_error_code(std::errc::file_exists) : ChangedDuringSave();
  };
  struct stat there{};
  if (::fstatat(dir.Get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
    return taken();
  if (IsPseudoFileSystem(dir.Get()))
    return std::make_error_code(std::errc::permission_denied);
  // A folder that lets no name go takes the file only unnamed: a hidden name would stay.
  const bool keepsEntries = FolderKeepsEntries(dir.Get());
  TemporaryFile temp;
  std::error_code error = temp.Create(dir.Get(), 0666, keepsEntries ? ETemporaryName::kNone : ETemporaryName::kAny);
  if (error == std::errc::operation_not_supported && keepsEntries)
  {
    // The name is made exclusively and written as ">" writes it; the room is reserved first.
    const UniqueFd fd(::openat(dir.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                               0666));
    struct stat made{};
    if (!fd)
      return errno == EEXIST ? taken() : LastError();
    if (::fstat(fd.Get(), &made) != 0)
      return LastError();
    error = WriteOver(fd.Get(), made, write, size);
    if (error)
      ::unlinkat(dir.Get(), name.c_str(), 0);
    return error;
  }
  if (error)
    return error;
  if ((error = Fill(temp, write)))
    return error;
  error = temp.LinkAs(name);
  if (error == std::errc::file_exists && mode == EFileWriteMode::kReplace)
    return ChangedDuringSave();
  if (!error)
    SyncFolder(dir.Get());
  return error;
}

// A save over the regular file open as fd: replaced by a new file that carries all it was, where
// one can; otherwise written over.
std::error_code SaveOver(int fd, const std::string& path, const Writer& write, std::optional<off_t> size)
{
  Kept kept;
  if (::fstat(fd, &kept.st) != 0)
    return LastError();
  if (!S_ISREG(kept.st.st_mode))
    return NotRegularFile();
  // A file that has lost its name (a link of /proc to it) has no name a rename could take.
  if (kept.st.st_nlink == 0)
    return std::make_error_code(std::errc::no_such_file_or_directory);
  if (IsPseudoFileSystem(fd))
    return std::make_error_code(std::errc::permission_denied);
  UniqueFd dir;
  std::string name;
  if (!FolderHolding(fd, kept.st, path, dir, name) || !MayReplace(fd, dir.Get(), kept.st))
    return WriteOver(fd, kept.st, write, size);
  kept.acl.reset(::acl_get_fd(fd));
  if (!kept.acl && errno != ENOTSUP)
    return WriteOver(fd, kept.st, write, size);
  TemporaryFile temp;
  if (temp.Create(dir.Get(), 0600) || !TakeOver(temp.Get(), kept))
    return WriteOver(fd, kept.st, write, size);
  std::error_code error = Fill(temp, write);
  if (!error)
    error = temp.Name();
  // The file replaced is the one whose owner, group, mode and ACL the new one took.
  struct stat there{};
  if (!error && (::fstatat(dir.Get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
                 !SameFile(there, kept.st) || !StillAsKept(fd, kept)))
    error = ChangedDuringSave();
  if (!error)
    error = temp.RenameOver(name);
  if (error == std::errc::operation_not_permitted || error == std::errc::permission_denied ||
      error == std::errc::device_or_resource_busy || error == std::errc::cross_device_link)
  {
    // A folder may refuse the rename for reasons its modes do not show (a capability the
    // process lacks, a file mounted over the name as containers do): the file itself takes
    // the content then.
    struct stat whole{};
    if (::fstat(temp.Get(), &whole) != 0)
      return LastError();
    return WriteOver(fd, kept.st, CopyOf(temp.Get()), whole.st_size);
  }
  if (error)
    return error;
  SyncFolder(dir.Get());
  return {};
}

// A save into the file it made where a link led: a failed one removes it again, so that it
// leaves nothing new (unless the file was filled meanwhile by someone else).
std::error_code SaveIntoMade(int fd, const std::string& path, const Writer& write, std::optional<off_t> size)
{
  const std::error_code error = SaveOver(fd, path, write, size);
  struct stat made{};
  UniqueFd dir;
  std::string name;
  if (error && ::fstat(fd, &made) == 0 && made.st_size == 0 && FolderHolding(fd, made, path, dir, name))
    ::unlinkat(dir.Get(), name.c_str(), 0);
  return error;
}

WriteResult Save(const std::string& path, const Writer& write, EFileWriteMode mode, std::optional<off_t> size,
                 int tries = 3)
{
  if (path.empty())
    return WriteResult(std::errc::no_such_file_or_directory);
  if (mode == EFileWriteMode::kCreateNew)
    return WriteResult(SaveNew(path, write, mode, size));
  // What the name leads to, as open follows it: the links of /proc/self/fd name a pipe as
  // "pipe:[N]", which only the kernel resolves.
  struct stat named{};
  if (::stat(path.c_str(), &named) != 0)
  {
    if (errno != ENOENT)
      return WriteResult(LastError());
    struct stat link{};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
      return WriteResult(SaveNew(path, write, mode, size));
    // A link to a missing file: the kernel makes the file where the link leads, where it lets a
    // shell's ">" make it.
    const UniqueFd made(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
    if (!made)
      return WriteResult(LastError());
    return WriteResult(SaveIntoMade(made.Get(), path, write, size));
  }
  if (S_ISDIR(named.st_mode))
    return WriteResult(std::errc::is_a_directory);
  if (std::FILE* stream = StandardStreamOn(named))
    return WriteAndFlush(stream, write) ? WriteResult() : WriteResult(LastError());
  if (!S_ISREG(named.st_mode) && !S_ISFIFO(named.st_mode) && !S_ISCHR(named.st_mode))
    return WriteResult(NotRegularFile());
  if (named.st_nlink == 0 && S_ISREG(named.st_mode))
    return WriteResult(std::errc::no_such_file_or_directory);
  if (S_ISREG(named.st_mode) && IsPseudoFileSystem(path))
    return WriteResult(std::errc::permission_denied);
  // Opened as a shell's ">" opens it, less the cut: the kernel follows the links and applies its
  // protections, and the user's rights decide. Everything after acts on this open file. A
  // regular file is opened waiting, as ">" waits, for a lease's holder (Samba, NFS) to let go;
  // a pipe is opened without waiting, so that one with no reader is refused at once. The file
  // was there: a save makes none here, so one removed meanwhile is saved as a new name.
  const int waiting = S_ISREG(named.st_mode) ? 0 : O_NONBLOCK;
  const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | waiting));
  if (!fd && errno == ENOENT && tries > 1)
    return Save(path, write, mode, size, tries - 1);
  if (!fd)
    return WriteResult(S_ISFIFO(named.st_mode) && errno == ENXIO ? NoReader() : LastError());
  struct stat opened{};
  if (::fstat(fd.Get(), &opened) != 0)
    return WriteResult(LastError());
  if (!SameFile(opened, named))
    return WriteResult(ChangedDuringSave());
  if (S_ISFIFO(opened.st_mode) || S_ISCHR(opened.st_mode))
    return WriteResult(WriteToStream(fd.Get(), write));
  return WriteResult(SaveOver(fd.Get(), path, write, size));
}
} // namespace

WriteResult WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                           EFileWriteMode mode)
{
  return Save(path, write, mode, std::nullopt);
}

WriteResult WriteWholeFile(const std::string& path, std::string_view data, EFileWriteMode mode)
{
  return Save(
    path, [data](std::FILE* f) { return std::fwrite(data.data(), 1, data.size(), f) == data.size(); }, mode,
    off_t(data.size()));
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
  const std::string ta = LinkedName(a);
  const std::string tb = LinkedName(b);
  struct stat fa{};
  struct stat fb{};
  return !ta.empty() && !tb.empty() && NameOf(ta) == NameOf(tb) && ::stat(FolderOf(ta).c_str(), &fa) == 0 &&
         ::stat(FolderOf(tb).c_str(), &fb) == 0 && SameFile(fa, fb);
}
