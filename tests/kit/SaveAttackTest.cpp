// Saves under attack and under a kill: a link left by another user, a folder or file swapped
// while the content is written, a process killed half-way, a disk that fills up on the way.
// Most cases need root (other users' files, mounts, the kernel's link protection) and skip
// without it.
#include <algorithm>
#include <cerrno>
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
      ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "take 2", 6, 0), 0) << std::strerror(errno);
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
