// Saves under attack and under a kill: a link left by another user, a folder or file swapped
// while the content is written, a process killed half-way, a disk that fills up on the way.
// Most cases need root (other users' files, mounts, the kernel's link protection) and skip
// without it.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <functional>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "file_support/SmallDisk.h"
#include "kit/WholeFileWrite.h"

// A seam at the system calls a save makes, for what no real file system does on cue: a file
// removed right before the save opens it, a disk that fills in the instant after a cut, a file
// system that cannot reserve and counts no blocks. Each hook is empty but in the case that sets
// it; the calls go on to the C library's own.
namespace seam
{
std::function<void(const char* path, int flags)> beforeOpen;
std::function<void(int fd, off_t length)> afterTruncate;
bool noFallocate = false;
bool noBlockCount = false;

template <typename F>
F Next(const char* name)
{
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
} // namespace seam

extern "C" int open(const char* path, int flags, ...)
{
  mode_t mode = 0;
  if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE)
  {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (seam::beforeOpen)
    seam::beforeOpen(path, flags);
  static const auto next = seam::Next<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}

extern "C" int ftruncate(int fd, off_t length) noexcept
{
  static const auto next = seam::Next<int (*)(int, off_t)>("ftruncate");
  const int result = next(fd, length);
  if (result == 0 && seam::afterTruncate)
    seam::afterTruncate(fd, length);
  return result;
}

extern "C" int fallocate(int fd, int mode, off_t offset, off_t length)
{
  if (seam::noFallocate)
  {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const auto next = seam::Next<int (*)(int, int, off_t, off_t)>("fallocate");
  return next(fd, mode, offset, length);
}

extern "C" int fstatfs(int fd, struct statfs* buf) noexcept
{
  static const auto next = seam::Next<int (*)(int, struct statfs*)>("fstatfs");
  const int result = next(fd, buf);
  if (result == 0 && seam::noBlockCount)
    buf->f_blocks = buf->f_bfree = buf->f_bavail = 0;
  return result;
}

namespace fs = std::filesystem;
using small_disk::Names;
using small_disk::OwnerAndMode;
using small_disk::ReadAll;
using small_disk::WriteAll;

namespace
{
constexpr uid_t kUser = 4242;
constexpr uid_t kOtherUser = 4243;
const std::string kKilled = "child failed: status 9 after \"\"";

// Turns the kernel's protection of links in sticky folders on, and back to what it was.
class ProtectedSymlinks
{
public:
  ProtectedSymlinks() : mOld(ReadAll(kPath)) { mOn = !mOld.empty() && Set("1") && ReadAll(kPath) == "1\n"; }
  ~ProtectedSymlinks()
  {
    if (!mOld.empty())
      Set(mOld);
  }
  ProtectedSymlinks(const ProtectedSymlinks&) = delete;
  ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;
  bool On() const { return mOn; }

private:
  static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
  static bool Set(const std::string& value)
  {
    std::ofstream out(kPath);
    out << value << std::flush;
    return bool(out);
  }
  std::string mOld;
  bool mOn = false;
};

enum class EFileSystem
{
  kTmpfs,
  kExt2, // 1 KiB blocks and no fallocate: room is only known by asking
};

// A file system of its own for one case, mounted under where (needs root); unmounted when it goes.
class SmallFileSystem
{
public:
  SmallFileSystem(const fs::path& where, EFileSystem kind, std::size_t bytes) : mPoint(where / "mnt")
  {
    fs::create_directories(mPoint);
    if (kind == EFileSystem::kTmpfs)
    {
      const std::string options = "size=" + std::to_string(bytes);
      mMounted = ::mount("tmpfs", mPoint.c_str(), "tmpfs", 0, options.c_str()) == 0;
      return;
    }
    const fs::path image = where / "disk.img";
    std::ofstream(image).close();
    fs::resize_file(image, bytes);
    mMounted = std::system(("mkfs.ext2 -q -F -b 1024 -m 0 '" + image.string() + "' >/dev/null 2>&1 && mount -o loop '" +
                            image.string() + "' '" + mPoint.string() + "' 2>/dev/null")
                             .c_str()) == 0;
  }
  ~SmallFileSystem()
  {
    if (mMounted && ::umount2(mPoint.c_str(), 0) != 0)
      ::umount2(mPoint.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mMounted; }
  const fs::path& Point() const { return mPoint; }

  // Room left for a user's file.
  std::size_t Free() const
  {
    struct statvfs st{};
    return ::statvfs(mPoint.c_str(), &st) == 0 ? std::size_t(st.f_bavail) * st.f_frsize : 0;
  }
  // Takes room with a filler file until left, and less than two blocks more, is free. A block of
  // content may take a block of block lists with it: the filler gives back what went too far.
  bool FillUntil(std::size_t left) const
  {
    struct statvfs st{};
    const int fd = ::open((mPoint / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::statvfs(mPoint.c_str(), &st) != 0)
      return false;
    const std::string chunk(1 << 20, 'f');
    off_t size = 0;
    for (std::size_t step = chunk.size(); step >= st.f_frsize; step /= 4)
      while (Free() >= left + step && ::write(fd, chunk.data(), step) == ssize_t(step))
        size += off_t(step);
    while (Free() < left && size > 0 && ::ftruncate(fd, size -= off_t(st.f_frsize)) == 0)
    {
    }
    ::close(fd);
    return Free() >= left && Free() < left + 2 * st.f_frsize;
  }

private:
  fs::path mPoint;
  bool mMounted = false;
};

// What a save may not change of a name it was not asked to write, links not followed.
struct Entry
{
  fs::path path;
  uid_t uid;
  gid_t gid;
  mode_t mode;
};

std::map<ino_t, Entry> ByInode(const fs::path& folder)
{
  std::map<ino_t, Entry> entries;
  for (const auto& item : fs::recursive_directory_iterator(folder))
  {
    struct stat st{};
    if (::lstat(item.path().c_str(), &st) == 0)
      entries.emplace(st.st_ino, Entry{item.path(), st.st_uid, st.st_gid, st.st_mode});
  }
  return entries;
}

// Content as the writer produces it: numbered lines, so that a cut or a mix shows where.
std::string Lines(std::size_t bytes, char tag)
{
  std::string text;
  for (int i = 0; text.size() < bytes; ++i)
    text += tag + std::to_string(i) + "\n";
  text.resize(bytes);
  return text;
}

// Empty when got is a prefix of whole; otherwise where it departs from it.
std::string NotAPrefix(const std::string& got, const std::string& whole)
{
  if (got.size() > whole.size())
    return std::to_string(got.size()) + " bytes, more than the " + std::to_string(whole.size()) + " written";
  const auto [at, unused] = std::mismatch(got.begin(), got.end(), whole.begin());
  if (at == got.end())
    return "";
  const std::size_t offset = std::size_t(at - got.begin());
  return "byte " + std::to_string(offset) + " of " + std::to_string(got.size()) + " is " + std::to_string(int(*at)) +
         " where the new content has " + std::to_string(int(whole[offset]));
}

// A save in a child that is killed once half of content has gone into a file and been flushed.
// The in-place writer first runs the callback into a counting stream with no descriptor: no
// kill there. kKilled when the kill came.
std::string KilledSave(const fs::path& path, const std::string& content, std::optional<uid_t> user = std::nullopt)
{
  return small_disk::Run(
    RLIM_INFINITY,
    [&] {
      const WriteResult r = WriteWholeFile(path.string(), [&](std::FILE* f) {
        const std::size_t half = content.size() / 2;
        if (std::fwrite(content.data(), 1, half, f) != half)
          return false;
        if (::fileno(f) >= 0 && std::fflush(f) == 0)
          ::kill(::getpid(), SIGKILL);
        return std::fwrite(content.data() + half, 1, content.size() - half, f) == content.size() - half;
      });
      return r ? std::string("saved whole: the content never went into a file while the callback ran") : r.Reason();
    },
    small_disk::ESizeSignal::kIgnored, user);
}

class SaveAttack : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string tmpl = (fs::temp_directory_path() / "saveattack-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    mDir = tmpl;
    // Other users' children must reach their files in here.
    ASSERT_EQ(::chmod(mDir.c_str(), 0755), 0);
  }
  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(mDir, ec);
  }

  static bool Root() { return ::geteuid() == 0; }

  // Runs check on each case in a folder of its own, traced by the case's name.
  template <typename Case, std::size_t N, typename Check>
  void ForEachCase(const Case (&cases)[N], const Check& check) const
  {
    int row = 0;
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.what);
      check(c, Row(row++));
    }
  }

  // A case's own folder, so that each row starts from nothing.
  fs::path Row(int row) const
  {
    const fs::path folder = mDir / ("row" + std::to_string(row));
    fs::create_directory(folder);
    return folder;
  }
  static fs::path Folder(const fs::path& path, uid_t owner, mode_t mode)
  {
    fs::create_directories(path);
    EXPECT_TRUE(small_disk::GiveTo(path, owner, owner, mode)) << path;
    return path;
  }
  static fs::path File(const fs::path& path, const std::string& content, uid_t owner, mode_t mode)
  {
    WriteAll(path, content);
    EXPECT_TRUE(small_disk::GiveTo(path, owner, owner, mode)) << path;
    return path;
  }

  fs::path mDir;
};
} // namespace

// As with a shell's ">", the kernel decides whether a link is followed: another user's link in
// a sticky world-writable folder is not followed for root while fs.protected_symlinks is on.
TEST_F(SaveAttack, KernelDecidesWhetherALinkIsFollowed)
{
  if (!Root())
    GTEST_SKIP() << "other users' links and the kernel's setting need root";
  const ProtectedSymlinks protection;
  if (!protection.On())
    GTEST_SKIP() << "fs.protected_symlinks cannot be turned on here";
  struct Case
  {
    const char* what;
    uid_t folderOwner;
    mode_t folderMode;
    uid_t linkOwner;
    bool fileThere;
    bool refused;
  };
  const Case cases[] = {
    {"another user's link in root's sticky folder, to root's file", 0, 01777, kUser, true, true},
    {"another user's link in root's sticky folder, to a missing file", 0, 01777, kUser, false, true},
    {"root's own link in the sticky folder, to a missing file", 0, 01777, 0, false, false},
    {"the sticky folder's owner's link, to root's file", kUser, 01777, kUser, true, false},
    {"another user's link in a folder that is not sticky, to a missing file", 0, 0755, kUser, false, false},
  };
  ForEachCase(cases, [&](const auto& c, const fs::path& base) {
    const fs::path links = Folder(base / "links", c.folderOwner, c.folderMode);
    const fs::path files = Folder(base / "files", 0, 0755);
    const fs::path file = files / "target";
    const std::string old = "root's own\n";
    if (c.fileThere)
      File(file, old, 0, 0600);
    const fs::path link = links / "out.csv";
    fs::create_symlink(file, link);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

    const WriteResult r = WriteWholeFile(link.string(), "new\n");

    if (c.refused)
    {
      EXPECT_EQ(r ? "saved" : r.Reason(), std::make_error_code(std::errc::permission_denied).message());
      EXPECT_EQ(fs::exists(file) ? ReadAll(file) : "missing", c.fileThere ? old : "missing");
      EXPECT_EQ(Names(files), c.fileThere ? std::vector<std::string>{"target"} : std::vector<std::string>{});
    }
    else
    {
      EXPECT_TRUE(r) << r.Reason();
      EXPECT_EQ(ReadAll(file), "new\n");
      EXPECT_EQ(Names(files), std::vector<std::string>{"target"});
    }
    if (c.fileThere)
    {
      EXPECT_EQ(OwnerAndMode(file), "0:0 0600");
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Names(links), std::vector<std::string>{"out.csv"});
  });
}

// Root saves over a user's file in the user's folder; while the content is written, the user
// swaps the folder or the file. What was checked is what is written, or nothing is: root's
// files stay as they were and no file takes a new owner or a wider mode.
TEST_F(SaveAttack, SwapDuringTheSaveTouchesNothingElse)
{
  if (!Root())
    GTEST_SKIP() << "another user's folder needs root";
  enum class ESwap
  {
    kFolderForLinkToRootsFolder,
    kFileForLinkToRootsFile,
    kFileForAnotherFile,
  };
  struct Case
  {
    const char* what;
    ESwap swap;
    bool secondName; // the file has another name: written in place
  };
  const Case cases[] = {
    {"folder swapped for a link to root's folder", ESwap::kFolderForLinkToRootsFolder, false},
    {"file swapped for a link to root's file", ESwap::kFileForLinkToRootsFile, false},
    {"file swapped for another of the user's", ESwap::kFileForAnotherFile, false},
    {"folder swapped, file with a second name", ESwap::kFolderForLinkToRootsFolder, true},
    {"file swapped for a link, file with a second name", ESwap::kFileForLinkToRootsFile, true},
    {"file swapped for another, file with a second name", ESwap::kFileForAnotherFile, true},
  };
  const std::string rootsLine = "root:x:0:0:root:/root:/bin/sh\n";
  const std::string usersLine = "user:x:4242:4242::/home/user:/bin/sh\n";
  const std::string saved = "saved:x:0:0::/:/bin/sh\n";
  ForEachCase(cases, [&](const auto& c, const fs::path& base) {
    const fs::path u = Folder(base / "u", kUser, 0755);
    const fs::path d = Folder(u / "d", kUser, 0755);
    const fs::path file = File(d / "passwd", usersLine, kUser, 0644);
    if (c.secondName)
      fs::create_hard_link(file, d / "passwd2");
    const fs::path rootFolder = Folder(base / "R", 0, 0755);
    const fs::path rootFile = File(rootFolder / "passwd", rootsLine, 0, 0644);
    // What the user swaps in is made beforehand, so that the swap itself only renames.
    const fs::path stage = Folder(base / "stage", kUser, 0755);
    fs::create_directory_symlink(rootFolder, stage / "folderLink");
    fs::create_symlink(rootFile, stage / "fileLink");
    const fs::path decoy = File(stage / "decoy", "decoy\n", kUser, 0644);
    const ino_t decoyInode = small_disk::Inode(decoy);

    const bool folderSwap = c.swap == ESwap::kFolderForLinkToRootsFolder;
    const fs::path away = folderSwap ? u / "d.away" / "passwd" : d / "passwd.away";
    const fs::path swappedIn = folderSwap ? d : file;
    const fs::path swappedFrom = c.swap == ESwap::kFolderForLinkToRootsFolder ? stage / "folderLink"
                                 : c.swap == ESwap::kFileForLinkToRootsFile   ? stage / "fileLink"
                                                                              : decoy;
    const auto before = ByInode(base);
    bool swapped = false;
    const WriteResult r = WriteWholeFile(file.string(), [&](std::FILE* f) {
      if (!swapped)
      {
        swapped = true;
        fs::rename(folderSwap ? d : file, folderSwap ? u / "d.away" : away);
        fs::rename(swappedFrom, swappedIn);
      }
      return std::fputs(saved.c_str(), f) >= 0;
    });
    ASSERT_TRUE(swapped);

    if (!r)
    {
      EXPECT_TRUE(!r.Reason().empty() && r.Reason().find('\n') == std::string::npos) << r.Reason();
    }
    EXPECT_EQ(ReadAll(rootFile), rootsLine);
    EXPECT_EQ(OwnerAndMode(rootFile), "0:0 0644");
    EXPECT_EQ(Names(rootFolder), std::vector<std::string>{"passwd"});
    EXPECT_EQ(ReadAll(away), r ? saved : usersLine) << (r ? "saved, but not into the file checked" : r.Reason());
    EXPECT_EQ(OwnerAndMode(away), "4242:4242 0644");
    if (c.swap == ESwap::kFileForAnotherFile)
    {
      EXPECT_EQ(ReadAll(swappedIn), "decoy\n");
      EXPECT_EQ(OwnerAndMode(swappedIn), "4242:4242 0644");
      EXPECT_EQ(small_disk::Inode(swappedIn), decoyInode) << "the file swapped in was replaced";
    }
    else
    {
      EXPECT_TRUE(fs::is_symlink(swappedIn)) << "the link swapped in was replaced";
    }
    std::vector<std::string> awayNames = {"passwd"};
    if (c.secondName)
      awayNames.push_back("passwd2");
    if (!folderSwap)
      awayNames.insert(awayNames.begin() + 1, "passwd.away");
    EXPECT_EQ(Names(away.parent_path()), awayNames);
    // Every file keeps its owner and gains no permission; a new one may only stand for the file saved.
    for (const auto& [inode, now] : ByInode(base))
    {
      const auto was = before.find(inode);
      if (was == before.end())
      {
        EXPECT_EQ(now.path, away) << "a new file";
        continue;
      }
      EXPECT_EQ(OwnerAndMode(now.uid, now.gid, 0), OwnerAndMode(was->second.uid, was->second.gid, 0)) << now.path;
      EXPECT_EQ(now.mode & ~was->second.mode & 07777, 0u) << now.path << " gained permissions";
    }
  });
}

// A save that fails leaves nothing new in the folder, and the old content as it was.
TEST_F(SaveAttack, FailedSaveLeavesNothingNew)
{
  enum class EFailure
  {
    kWriterFails,
    kSizeLimit,
    kNameTakenMeanwhile,
  };
  struct Case
  {
    const char* what;
    EFailure failure;
    bool fileThere;
    bool secondName;
    EFileWriteMode mode;
  };
  const Case cases[] = {
    {"writer fails, new file", EFailure::kWriterFails, false, false, EFileWriteMode::kReplace},
    {"writer fails, replaced file", EFailure::kWriterFails, true, false, EFileWriteMode::kReplace},
    {"writer fails, file with a second name", EFailure::kWriterFails, true, true, EFileWriteMode::kReplace},
    {"size limit, replaced file", EFailure::kSizeLimit, true, false, EFileWriteMode::kReplace},
    {"size limit, file with a second name", EFailure::kSizeLimit, true, true, EFileWriteMode::kReplace},
    {"new name taken while writing", EFailure::kNameTakenMeanwhile, false, false, EFileWriteMode::kCreateNew},
  };
  const std::string old = Lines(5000, 'o');
  const std::string fresh = Lines(50000, 'n');
  ForEachCase(cases, [&](const auto& c, const fs::path& base) {
    const fs::path file = base / "table.csv";
    if (c.fileThere)
      WriteAll(file, old);
    if (c.secondName)
      fs::create_hard_link(file, base / "table2.csv");
    auto expectedNames = Names(base);
    const auto save = [&] {
      const WriteResult r = WriteWholeFile(
        file.string(),
        [&](std::FILE* f) {
          if (c.failure == EFailure::kNameTakenMeanwhile)
            WriteAll(file, "theirs");
          const bool wrote = std::fwrite(fresh.data(), 1, fresh.size() / 2, f) == fresh.size() / 2;
          errno = EIO;
          return wrote && c.failure != EFailure::kWriterFails && std::fputs(fresh.c_str() + fresh.size() / 2, f) >= 0;
        },
        c.mode);
      return r ? std::string("saved") : r.Reason();
    };
    const std::string reason = c.failure == EFailure::kSizeLimit ? small_disk::Run(20000, save) : save();
    EXPECT_NE(reason, "saved");
    if (c.failure == EFailure::kNameTakenMeanwhile)
    {
      expectedNames.push_back("table.csv");
      EXPECT_EQ(ReadAll(file), "theirs");
    }
    else if (c.fileThere)
    {
      EXPECT_EQ(ReadAll(file), old);
    }
    EXPECT_EQ(Names(base), expectedNames);
  });
}

// A save killed half-way leaves no temporary file and the old file as it was, on the disk and on
// tmpfs: the new content stays nameless until it is whole.
TEST_F(SaveAttack, KilledSaveLeavesNoTemporaryFile)
{
  struct Case
  {
    const char* what;
    bool tmpfs;
    bool fileThere;
  };
  const Case cases[] = {
    {"disk, replaced file", false, true},
    {"disk, new file", false, false},
    {"tmpfs, replaced file", true, true},
    {"tmpfs, new file", true, false},
  };
  const std::string old = Lines(30000, 'o');
  const std::string fresh = Lines(300000, 'n');
  ForEachCase(cases, [&](const auto& c, const fs::path& base) {
    std::optional<SmallFileSystem> tmpfs;
    if (c.tmpfs)
    {
      if (!Root() || !tmpfs.emplace(base, EFileSystem::kTmpfs, 8 << 20).Mounted())
      {
        std::cout << "[ NOTE ] " << c.what << ": skipped, tmpfs cannot be mounted here\n";
        return;
      }
    }
    const fs::path folder = tmpfs ? tmpfs->Point() : base;
    const fs::path file = folder / "state.bin";
    if (c.fileThere)
      WriteAll(file, old);
    const auto names = Names(folder);

    EXPECT_EQ(KilledSave(file, fresh), kKilled);
    EXPECT_EQ(Names(folder), names);
    if (c.fileThere)
    {
      EXPECT_TRUE(ReadAll(file) == old) << "the old content changed";
    }
  });
}

// A file a new one cannot stand for is written over in place; killed half-way, it holds the
// start of the new content and nothing else: no old tail, no zero padding.
TEST_F(SaveAttack, KilledInPlaceSaveLeavesAPrefix)
{
  if (!Root())
    GTEST_SKIP() << "other users' files need root";
  enum class EWhy
  {
    kOthersFileInStickyFolder,
    kSecondName,
    kFolderNotWritable,
    kOtherAttribute,
  };
  struct Case
  {
    const char* what;
    EWhy why;
    uid_t fileOwner;
    mode_t fileMode;
    std::optional<uid_t> saver;
  };
  const Case cases[] = {
    // Root may rename over anything: only what a new file cannot carry keeps it in place.
    {"root saves another user's file with an attribute of its own", EWhy::kOtherAttribute, kUser, 0644, std::nullopt},
    {"a user saves another user's file in a sticky folder", EWhy::kOthersFileInStickyFolder, kOtherUser, 0666, kUser},
    {"root saves a file with a second name", EWhy::kSecondName, 0, 0640, std::nullopt},
    {"a user saves a file in a folder they may not write", EWhy::kFolderNotWritable, kUser, 0600, kUser},
  };
  // The old content is longer than the half written before the kill, so an old tail would show.
  const std::string old = Lines(150000, 'o');
  const std::string fresh = Lines(200000, 'n');
  ForEachCase(cases, [&](const auto& c, const fs::path& base) {
    const fs::path folder = Folder(base / "f", 0, c.why == EWhy::kOthersFileInStickyFolder ? 01777 : 0755);
    const fs::path file = File(folder / "log.csv", old, c.fileOwner, c.fileMode);
    if (c.why == EWhy::kSecondName)
      fs::create_hard_link(file, folder / "log2.csv");
    if (c.why == EWhy::kOtherAttribute)
    {
      ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "take 2", 6, 0), 0) << std::strerror(errno);
    }
    const std::string described = small_disk::Described(file);
    const auto names = Names(folder);

    EXPECT_EQ(KilledSave(file, fresh, c.saver), kKilled);
    const std::string now = ReadAll(file);
    EXPECT_EQ(NotAPrefix(now, fresh), "");
    EXPECT_EQ(small_disk::Described(file), described);
    EXPECT_EQ(Names(folder), names);
  });
}

// On a file system that is nearly full, or that cannot reserve room (ext2: no fallocate, and a
// large file needs blocks for its block lists besides its content), a save either succeeds
// whole or fails with "No space left on device" and leaves the old content byte for byte.
TEST_F(SaveAttack, NearlyFullDiskKeepsTheOldContent)
{
  if (!Root())
    GTEST_SKIP() << "mounting a small file system needs root";
  struct Case
  {
    EFileSystem kind;
    std::size_t oldBytes;
    std::size_t newBytes;
    long long margin; // free room above the growth; below 0 the save must fail
    bool secondName;
  };
  constexpr std::size_t kB = 1024;
  const Case cases[] = {
    {EFileSystem::kTmpfs, 100 * kB, 600 * kB, -64 * 1024, true},
    {EFileSystem::kTmpfs, 100 * kB, 600 * kB, -64 * 1024, false},
    {EFileSystem::kExt2, 2 * kB, 12000 * kB, -4 * 1024, true},
    {EFileSystem::kExt2, 2 * kB, 12000 * kB, 1 * 1024, true},
    {EFileSystem::kExt2, 2 * kB, 12000 * kB, 8 * 1024, true},
    {EFileSystem::kExt2, 2 * kB, 12000 * kB, 48 * 1024, true},
    {EFileSystem::kExt2, 2 * kB, 12000 * kB, 215 * 1024, true},
    {EFileSystem::kExt2, 6000 * kB, 12000 * kB, 4 * 1024, true},
    {EFileSystem::kExt2, 100 * kB, 300 * kB, 1 * 1024, true},
    {EFileSystem::kExt2, 2 * kB, 12000 * kB, 8 * 1024, false},
  };
  int row = 0;
  for (const Case& c : cases)
  {
    const std::string what = std::string(c.kind == EFileSystem::kTmpfs ? "tmpfs" : "ext2") + ", " +
                             std::to_string(c.oldBytes / kB) + " KiB to " + std::to_string(c.newBytes / kB) +
                             " KiB, " + std::to_string(c.margin / 1024) + " KiB above the growth" +
                             (c.secondName ? ", second name" : "");
    SCOPED_TRACE(what);
    const fs::path base = Row(row++);
    const SmallFileSystem disk(base, c.kind, 20 << 20);
    if (!disk.Mounted())
    {
      std::cout << "[ NOTE ] " << what << ": skipped, it cannot be mounted here\n";
      continue;
    }
    const std::string old = Lines(c.oldBytes, 'o');
    const std::string fresh = Lines(c.newBytes, 'n');
    const fs::path file = disk.Point() / "state.bin";
    WriteAll(file, old);
    if (c.secondName)
      fs::create_hard_link(file, disk.Point() / "state2.bin");
    ASSERT_TRUE(disk.FillUntil(std::size_t((long long)(c.newBytes - c.oldBytes) + c.margin)));
    const auto names = Names(disk.Point());

    const WriteResult r = WriteWholeFile(file.string(), fresh);

    if (c.margin < 0)
    {
      EXPECT_FALSE(r) << "saved with less room than it needs";
    }
    if (r)
    {
      EXPECT_TRUE(ReadAll(file) == fresh) << "saved, but the file is not the new content";
    }
    else
    {
      EXPECT_EQ(r.Reason(), std::make_error_code(std::errc::no_space_on_device).message());
      const std::string now = ReadAll(file);
      EXPECT_TRUE(now == old) << "the old content changed: " << now.size() << " bytes, "
                              << (now.compare(0, 2, "n0") == 0 ? "starting with the new content" : "");
    }
    EXPECT_EQ(Names(disk.Point()), names);
  }
}

namespace
{
// Sets chattr-style flags (append-only, immutable) on a path for one case, and takes them off
// again, so that the folder can be removed.
class FileFlags
{
public:
  FileFlags(const fs::path& path, int flags) : mPath(path)
  {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      return;
    int now = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0)
    {
      mOld = now;
      now |= flags;
      mSet = ::ioctl(fd, FS_IOC_SETFLAGS, &now) == 0;
    }
    ::close(fd);
  }
  ~FileFlags()
  {
    if (!mSet)
      return;
    const int fd = ::open(mPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
    {
      ::ioctl(fd, FS_IOC_SETFLAGS, &mOld);
      ::close(fd);
    }
  }
  FileFlags(const FileFlags&) = delete;
  FileFlags& operator=(const FileFlags&) = delete;
  bool Set() const { return mSet; }

private:
  fs::path mPath;
  int mOld = 0;
  bool mSet = false;
};

bool HasCommand(const std::string& name)
{
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A FAT file system through FUSE (Debian's fusefat): no unnamed files, no hard links, no
// no-replace rename, owners and modes that cannot change. Unmounted when it goes.
class FuseFat
{
public:
  explicit FuseFat(const fs::path& where) : mPoint(where / "fat")
  {
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
    {
      mWhyNot = "/dev/fuse cannot be opened";
      return;
    }
    if (!HasCommand("mkfs.vfat") || !HasCommand("fusefat") || !HasCommand("fusermount"))
    {
      mWhyNot = "mkfs.vfat, fusefat or fusermount is missing (Debian packages dosfstools, fusefat)";
      return;
    }
    fs::create_directories(mPoint);
    const fs::path image = where / "fat.img";
    std::ofstream(image).close();
    fs::resize_file(image, 64 << 20);
    mMounted = std::system(("mkfs.vfat '" + image.string() + "' >/dev/null 2>&1 && fusefat -o rw+ '" + image.string() +
                            "' '" + mPoint.string() + "' >/dev/null 2>&1")
                             .c_str()) == 0;
    if (!mMounted)
      mWhyNot = "fusefat could not mount an image here";
  }
  ~FuseFat()
  {
    if (mMounted)
      (void)std::system(("fusermount -u -z '" + mPoint.string() + "' >/dev/null 2>&1").c_str());
  }
  FuseFat(const FuseFat&) = delete;
  FuseFat& operator=(const FuseFat&) = delete;
  const std::string& WhyNot() const { return mWhyNot; }
  const fs::path& Point() const { return mPoint; }

private:
  fs::path mPoint;
  bool mMounted = false;
  std::string mWhyNot;
};

// Takes the seam's hooks off when a case ends, however it ends.
struct SeamReset
{
  ~SeamReset()
  {
    seam::beforeOpen = nullptr;
    seam::afterTruncate = nullptr;
    seam::noFallocate = false;
    seam::noBlockCount = false;
  }
};

// Fills the file system under folder until a write fails.
void FillUp(const fs::path& folder)
{
  const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const std::string chunk(1 << 16, 'f');
  for (std::size_t step = chunk.size(); fd >= 0 && step > 0; step /= 2)
    while (::write(fd, chunk.data(), step) == ssize_t(step))
    {
    }
  if (fd >= 0)
    ::close(fd);
}

int gLeaseFd = -1;
void ReleaseLease(int)
{
  ::fcntl(gLeaseFd, F_SETLEASE, F_UNLCK);
}

// A read lease held by this process on a file; its break (SIGIO) lets go at once, as a Samba
// holder does once it has flushed. Let go, closed and the signal's action restored at the end.
struct UniqueLease
{
  struct sigaction old{};
  bool active = false;
  void Take(int fd, const struct sigaction& action)
  {
    gLeaseFd = fd;
    old = action;
    active = true;
  }
  ~UniqueLease()
  {
    if (!active)
      return;
    ::fcntl(gLeaseFd, F_SETLEASE, F_UNLCK);
    ::close(gLeaseFd);
    gLeaseFd = -1;
    ::sigaction(SIGIO, &old, nullptr);
  }
};

// Owner, group and mode of a file a shell's ">" makes now.
std::string MadeByShell()
{
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return OwnerAndMode(::geteuid(), ::getegid(), 0666 & ~mask);
}
} // namespace

// Where a shell's ">" saves, a save saves: FAT through FUSE takes a new name and an existing
// file, with nothing left beside them.
TEST_F(SaveAttack, FatThroughFuseSavesNewAndExistingFiles)
{
  if (!Root())
    GTEST_SKIP() << "mounting through FUSE needs root here";
  const FuseFat fat(mDir);
  if (!fat.WhyNot().empty())
    GTEST_SKIP() << fat.WhyNot();
  struct Case
  {
    const char* what;
    bool fileThere;
    EFileWriteMode mode;
  };
  const Case cases[] = {
    {"new name", false, EFileWriteMode::kReplace},
    {"new name, created only", false, EFileWriteMode::kCreateNew},
    {"existing file", true, EFileWriteMode::kReplace},
  };
  int row = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const fs::path file = fat.Point() / ("out" + std::to_string(row++) + ".csv");
    const fs::path shell = fat.Point() / "shell.csv";
    // What ">" makes there: the owner and mode a new file takes.
    WriteAll(shell, "x");
    const std::string made = OwnerAndMode(shell);
    fs::remove(shell);
    if (c.fileThere)
      WriteAll(file, Lines(3000, 'o'));
    const std::string before = c.fileThere ? OwnerAndMode(file) : made;
    auto names = Names(fat.Point());
    if (!c.fileThere)
      names.insert(std::upper_bound(names.begin(), names.end(), file.filename().string()), file.filename().string());

    const std::string fresh = Lines(20000, 'n');
    const WriteResult r = WriteWholeFile(file.string(), fresh, c.mode);

    EXPECT_TRUE(r) << r.Reason();
    EXPECT_TRUE(ReadAll(file) == fresh) << "not the new content";
    EXPECT_EQ(OwnerAndMode(file), before);
    EXPECT_EQ(Names(fat.Point()), names);
  }
}

// A file the system holds back, refuses to rename over or keeps from change: the save waits,
// goes in place, or is refused as ">" is, and leaves nothing beside the file.
TEST_F(SaveAttack, FilesHeldLeasedMountedOrFlaggedSaveAsAShellDoes)
{
  if (!Root())
    GTEST_SKIP() << "leases on others' files, bind mounts and file flags need root";
  enum class EHold
  {
    kReadLease,        // Samba, NFS: a writer waits until the holder lets go
    kBindMounted,      // a file mounted over the name: no rename there
    kAppendOnlyFolder, // chattr +a on the folder
    kImmutableFolder,  // chattr +i on the folder
    kImmutableFile,    // chattr +i on the file: ">" is refused
    kAppendOnlyFile,   // chattr +a on the file: ">" is refused
  };
  struct Case
  {
    const char* what;
    EHold hold;
    bool fileThere;
    bool saved;
  };
  const Case cases[] = {
    {"file under a read lease", EHold::kReadLease, true, true},
    {"file bind-mounted over the name", EHold::kBindMounted, true, true},
    {"existing file in an append-only folder", EHold::kAppendOnlyFolder, true, true},
    {"new name in an append-only folder", EHold::kAppendOnlyFolder, false, true},
    {"existing file in an immutable folder", EHold::kImmutableFolder, true, true},
    {"immutable file", EHold::kImmutableFile, true, false},
    {"append-only file", EHold::kAppendOnlyFile, true, false},
  };
  const std::string old = Lines(4000, 'o');
  const std::string fresh = Lines(30000, 'n');
  ForEachCase(cases, [&](const auto& c, const fs::path& base) {
    const fs::path folder = Folder(base / "f", kUser, 0755);
    const fs::path file = folder / "log.csv";
    if (c.fileThere)
      File(file, old, kUser, 0640);
    const fs::path source = Folder(base / "src", kUser, 0755) / "mounted.csv";
    if (c.hold == EHold::kBindMounted)
    {
      File(source, old, kUser, 0640);
      ASSERT_EQ(::mount(source.c_str(), file.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    }
    struct Unmount
    {
      const fs::path& path;
      bool on;
      ~Unmount()
      {
        if (on)
          ::umount2(path.c_str(), MNT_DETACH);
      }
    } unmount{file, c.hold == EHold::kBindMounted};
    std::optional<FileFlags> flags;
    if (c.hold == EHold::kAppendOnlyFolder || c.hold == EHold::kImmutableFolder)
      flags.emplace(folder, c.hold == EHold::kAppendOnlyFolder ? FS_APPEND_FL : FS_IMMUTABLE_FL);
    if (c.hold == EHold::kImmutableFile || c.hold == EHold::kAppendOnlyFile)
      flags.emplace(file, c.hold == EHold::kImmutableFile ? FS_IMMUTABLE_FL : FS_APPEND_FL);
    if (flags && !flags->Set())
    {
      std::cout << "[ NOTE ] " << c.what << ": skipped, the file system takes no such flags\n";
      return;
    }
    struct sigaction oldAction{};
    UniqueLease lease;
    if (c.hold == EHold::kReadLease)
    {
      gLeaseFd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      struct sigaction release{};
      release.sa_handler = ReleaseLease;
      release.sa_flags = SA_RESTART;
      ASSERT_EQ(::sigaction(SIGIO, &release, &oldAction), 0);
      lease.Take(gLeaseFd, oldAction);
      ASSERT_EQ(::fcntl(gLeaseFd, F_SETLEASE, F_RDLCK), 0) << std::strerror(errno);
    }
    const std::string before = c.fileThere ? OwnerAndMode(file) : MadeByShell();
    auto names = Names(folder);
    if (!c.fileThere)
      names.push_back("log.csv");

    const WriteResult r = WriteWholeFile(file.string(), fresh);

    if (c.saved)
    {
      EXPECT_TRUE(r) << r.Reason();
      EXPECT_TRUE(ReadAll(file) == fresh) << "not the new content";
    }
    else
    {
      EXPECT_EQ(r ? "saved" : r.Reason(), std::make_error_code(std::errc::operation_not_permitted).message());
      EXPECT_TRUE(ReadAll(file) == old) << "the old content changed";
    }
    EXPECT_EQ(OwnerAndMode(file), before);
    EXPECT_EQ(Names(folder), names);
    if (c.hold == EHold::kBindMounted)
    {
      EXPECT_TRUE(ReadAll(source) == fresh) << "the mounted file did not take the content";
      EXPECT_EQ(Names(source.parent_path()), std::vector<std::string>{"mounted.csv"});
    }
  });
}

// What no file system does on cue, through the seam: the file goes away or is swapped right
// before the save opens it, another writer takes the blocks a cut freed, a file system cannot
// reserve and counts no blocks. Each case leaves the file whole (old or new), or says in its one
// line that the old content is gone, and leaves nothing else.
TEST_F(SaveAttack, FaultsAtTheSystemCallsLeaveAWholeFileOrSayWhatWasLost)
{
  enum class EFault
  {
    kRemovedBeforeOpen,
    kSwappedBeforeOpen,
    kDiskFilledAfterTheCut, // in place (a second name), on a small tmpfs
    kNoReserveNoBlockCount, // FUSE: no fallocate, statfs all zero
  };
  struct Case
  {
    const char* what;
    EFault fault;
    bool secondName;
    const char* reason; // empty: saved
  };
  const std::string lost = "No space left on device; the file's old content is lost";
  const Case cases[] = {
    {"file removed between the check and the open", EFault::kRemovedBeforeOpen, false, ""},
    {"file swapped for another between the check and the open", EFault::kSwappedBeforeOpen, false,
     "the file was moved or replaced during the save"},
    {"disk filled by another writer right after the cut", EFault::kDiskFilledAfterTheCut, true, lost.c_str()},
    {"no reservation and no block count, replaced file", EFault::kNoReserveNoBlockCount, false, ""},
    {"no reservation and no block count, file with a second name", EFault::kNoReserveNoBlockCount, true, ""},
  };
  const std::string old = Lines(40000, 'o');
  const std::string fresh = Lines(60000, 'n');
  ForEachCase(cases, [&](const auto& c, const fs::path& base) {
    const SeamReset reset;
    std::optional<SmallFileSystem> tmpfs;
    if (c.fault == EFault::kDiskFilledAfterTheCut &&
        (!Root() || !tmpfs.emplace(base, EFileSystem::kTmpfs, 1 << 20).Mounted()))
    {
      std::cout << "[ NOTE ] " << c.what << ": skipped, tmpfs cannot be mounted here\n";
      return;
    }
    const fs::path folder = tmpfs ? tmpfs->Point() : base;
    const fs::path file = folder / "state.bin";
    WriteAll(file, old);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    if (c.secondName)
      fs::create_hard_link(file, folder / "state2.bin");
    const std::string before = OwnerAndMode(file);
    const fs::path other = base / "other.bin";
    WriteAll(other, "other\n");
    auto names = Names(folder);
    if (c.fault == EFault::kDiskFilledAfterTheCut)
      names.insert(names.begin(), "filler");

    bool fired = c.fault == EFault::kNoReserveNoBlockCount;
    int held = -1;
    switch (c.fault)
    {
    case EFault::kRemovedBeforeOpen:
    case EFault::kSwappedBeforeOpen:
      seam::beforeOpen = [&](const char* path, int flags) {
        if (fired || path != file.string() || (flags & O_ACCMODE) != O_WRONLY)
          return;
        fired = true;
        // Held open, the removed file keeps its inode number from the one made next.
        held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (c.fault == EFault::kRemovedBeforeOpen)
          fs::remove(file);
        else
          fs::rename(other, file);
      };
      break;
    case EFault::kDiskFilledAfterTheCut:
      seam::afterTruncate = [&](int, off_t length) {
        if (fired || length != 0)
          return;
        fired = true;
        FillUp(folder);
      };
      break;
    case EFault::kNoReserveNoBlockCount:
      seam::noFallocate = true;
      seam::noBlockCount = true;
      break;
    }

    const WriteResult r = WriteWholeFile(file.string(), fresh);
    SeamReset{};
    if (held >= 0)
      ::close(held);
    EXPECT_TRUE(fired) << "the fault was never met";

    EXPECT_EQ(r ? std::string() : r.Reason(), c.reason);
    const std::string now = ReadAll(file);
    if (r)
    {
      EXPECT_TRUE(now == fresh) << "saved, but not the new content";
    }
    else if (c.fault == EFault::kSwappedBeforeOpen)
    {
      EXPECT_EQ(now, "other\n");
    }
    else
    {
      EXPECT_EQ(r.Error(), std::errc::no_space_on_device) << "the reason no longer compares as the system's";
      EXPECT_EQ(NotAPrefix(now, fresh), "") << "neither whole nor a beginning of the new content";
    }
    if (c.fault == EFault::kRemovedBeforeOpen)
    {
      EXPECT_EQ(OwnerAndMode(file), MadeByShell()) << "not made as \">\" makes a file";
    }
    else if (c.fault != EFault::kSwappedBeforeOpen)
    {
      EXPECT_EQ(OwnerAndMode(file), before);
    }
    if (c.fault == EFault::kSwappedBeforeOpen)
      names.erase(std::find(names.begin(), names.end(), "other.bin"));
    EXPECT_EQ(Names(folder), names);
  });
}

// With /proc hidden (a sandbox, a chroot) the user's own plain file is still replaced, not cut
// in place: a save killed half-way leaves the old content whole. A new name in a folder that
// lets no name go is made exclusively and written, as ">" writes it, with nothing beside it.
TEST_F(SaveAttack, HiddenProcStillReplacesTheFile)
{
  if (!Root())
    GTEST_SKIP() << "hiding /proc in a mount namespace of its own needs root";
  struct Case
  {
    const char* what;
    bool killed;
    bool appendOnlyFolder; // a new name there: no hidden name may be made, none could go again
  };
  const Case cases[] = {
    {"saved whole", false, false},
    {"killed half-way", true, false},
    {"new name in an append-only folder", false, true},
  };
  const std::string old = Lines(100000, 'o');
  const std::string fresh = Lines(200000, 'n');
  ForEachCase(cases, [&](const auto& c, const fs::path& base) {
    const fs::path file = base / "take.csv";
    if (!c.appendOnlyFolder)
      File(file, old, 0, 0640);
    const ino_t inode = small_disk::Inode(file);
    std::optional<FileFlags> flags;
    if (c.appendOnlyFolder && !flags.emplace(base, FS_APPEND_FL).Set())
    {
      std::cout << "[ NOTE ] " << c.what << ": skipped, the file system takes no such flags\n";
      return;
    }
    const std::string got = small_disk::Run(RLIM_INFINITY, [&]() -> std::string {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") != 0)
        return "no namespace";
      const WriteResult r = WriteWholeFile(file.string(), [&](std::FILE* f) {
        const std::size_t half = fresh.size() / 2;
        if (std::fwrite(fresh.data(), 1, half, f) != half)
          return false;
        if (c.killed && ::fileno(f) >= 0 && std::fflush(f) == 0)
          ::kill(::getpid(), SIGKILL);
        return std::fwrite(fresh.data() + half, 1, fresh.size() - half, f) == fresh.size() - half;
      });
      return r ? "saved" : r.Reason();
    });
    if (got == "no namespace")
      GTEST_SKIP() << "/proc cannot be hidden here";
    EXPECT_EQ(got, c.killed ? kKilled : "saved");
    EXPECT_EQ(OwnerAndMode(file), c.appendOnlyFolder ? MadeByShell() : "0:0 0640");
    const auto names = Names(base);
    if (c.killed)
    {
      EXPECT_TRUE(ReadAll(file) == old) << "the file was cut";
      // Without /proc a new file cannot stay unnamed: a kill leaves its hidden name.
      EXPECT_TRUE(names.size() <= 2 && names.front().rfind(".tmp-", 0) == 0) << names.front();
    }
    else
    {
      EXPECT_TRUE(ReadAll(file) == fresh) << "not the new content";
      if (!c.appendOnlyFolder)
      {
        EXPECT_NE(small_disk::Inode(file), inode) << "written in place, not replaced";
      }
      EXPECT_EQ(names, std::vector<std::string>{"take.csv"});
    }
  });
}
