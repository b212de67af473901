/*
 * Tests WriteWholeFile, which saves a whole content to a path so that a failure leaves the old
 * file as it was. A fixture makes a private temporary folder for each test and removes it
 * afterwards. Each test compares content, mode, owner, inode and folder listings before and after
 * a save, using the small_disk helpers. A parameterised suite repeats the permission and failure
 * cases on the test folder's own file system and on a freshly mounted 1 MiB tmpfs. There, saves
 * run in child processes, as other users or under file-size limits.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_support/SmallDisk.h"
#include "kit/WholeFileWrite.h"

namespace fs = std::filesystem;
using small_disk::Names;
using small_disk::ReadAll;
using small_disk::WriteAll;
using small_disk::Described;
using small_disk::Inode;

namespace
{
class WholeFileWrite : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp replaces the trailing XXXXXX in place, so tmpl must be a writable buffer, and it
    // then holds the created folder's name.
    std::string tmpl = (fs::temp_directory_path() / "wholefile-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    mDir = tmpl;
  }
  void TearDown() override
  {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during TearDown.
    fs::remove_all(mDir, ec);
  }
  fs::path mDir;
};
} // namespace

TEST_F(WholeFileWrite, ReplacesTheFileAndKeepsItsMode)
{
  const fs::path file = mDir / "state.bin";
  WriteAll(file, "old");
  // 0640 is owner read-write plus group read, which is exactly the set the permission check
  // expects after the replacement.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const std::string data(100000, 'x');
  const WriteResult r = WriteWholeFile(file.string(), data);
  ASSERT_TRUE(r) << r.Reason();
  EXPECT_EQ(ReadAll(file), data);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Only the target name remains, so no temporary file was left beside it.
  EXPECT_EQ(Names(mDir), std::vector<std::string>{"state.bin"});
}

TEST_F(WholeFileWrite, FullDiskKeepsTheOldFileAndSaysWhy)
{
  const fs::path file = mDir / "state.bin";
  const std::string old = "a good old file";
  WriteAll(file, old);
  // Bigger than the limit, and bigger than stdio's buffer so that the failure comes mid-way.
  const std::string reason = small_disk::Run(64, [&] {
    const WriteResult r = WriteWholeFile(file.string(), std::string(20000, 'n'));
    // The callback folds the result into one string, "written" or the reason, so the caller can
    // compare it with the expected error message.
    return r ? std::string("written") : r.Reason();
  });
  EXPECT_EQ(reason, std::make_error_code(std::errc::file_too_large).message());
  EXPECT_EQ(ReadAll(file), old);
  EXPECT_EQ(Names(mDir), std::vector<std::string>{"state.bin"});
}

TEST_F(WholeFileWrite, FailingWriterKeepsTheOldFile)
{
  const fs::path file = mDir / "table.csv";
  WriteAll(file, "old");
  // The writer overload hands the callback the open stream. Returning false with errno set must
  // make the save fail with that errno as its error.
  const WriteResult r = WriteWholeFile(file.string(), [](std::FILE* f) {
    std::fputs("half a table", f);
    // errno is set after fputs, so the failure reads as a full disk no matter what fputs left in
    // it.
    errno = ENOSPC;
    return false;
  });
  EXPECT_FALSE(r);
  EXPECT_EQ(r.Error(), std::errc::no_space_on_device);
  EXPECT_EQ(ReadAll(file), "old");
  EXPECT_EQ(Names(mDir), std::vector<std::string>{"table.csv"});
}

TEST_F(WholeFileWrite, RefusedTargetsStayAsTheyWere)
{
  fs::create_directory(mDir / "folder");
  ASSERT_EQ(::mkfifo((mDir / "fifo").c_str(), 0600), 0);
  WriteAll(mDir / "taken.log", "mine");
  struct Case
  {
    const char* what;
    fs::path path;
    EFileWriteMode mode;
    std::error_condition expected;
  };
  const Case cases[] = {
    {"a folder", mDir / "folder", EFileWriteMode::kReplace, std::errc::is_a_directory},
    {"a FIFO with no reader, at once", mDir / "fifo", EFileWriteMode::kReplace, {}},
    {"a missing folder", mDir / "missing" / "x.vrs", EFileWriteMode::kReplace, std::errc::no_such_file_or_directory},
    {"an existing name, never replaced", mDir / "taken.log", EFileWriteMode::kCreateNew, std::errc::file_exists},
    {"no name", "", EFileWriteMode::kReplace, std::errc::no_such_file_or_directory},
  };
  // The listing from before is compared after all cases, so no case may leave a temporary file or
  // create the missing folder.
  const auto before = Names(mDir);
  for (const Case& c : cases)
  {
    const WriteResult r = WriteWholeFile(c.path.string(), "new", c.mode);
    EXPECT_FALSE(r) << c.what;
    // An empty error_condition converts to false, which sends the FIFO case to the reason-text
    // check instead.
    if (c.expected)
      EXPECT_EQ(r.Error(), c.expected) << c.what << ": " << r.Reason();
    else
      EXPECT_EQ(r.Reason(), "a pipe with no reader") << c.what;
  }
  EXPECT_EQ(Names(mDir), before);
  // The FIFO must still be a FIFO, not a regular file put in its place.
  EXPECT_TRUE(fs::is_fifo(mDir / "fifo"));
  EXPECT_EQ(ReadAll(mDir / "taken.log"), "mine");
}

// Only root may give a file to someone else: there the replacement keeps the old file's owner
// and group, and its mode after them (a change of owner clears the set-group-ID bit).
TEST_F(WholeFileWrite, ReplacedFileKeepsOwnerGroupAndMode)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "giving a file to another user needs root";
  struct Case
  {
    uid_t uid;
    gid_t gid;
    mode_t mode;
  };
  // 02664 carries the set-group-ID bit, so the mode must be applied after owner and group for it
  // to come back.
  const Case cases[] = {{65534, 65534, 0600}, {0, 65534, 0640}, {65534, 0, 02664}, {65534, 65534, 0444}};
  const fs::path file = mDir / "preset.vrs";
  for (const Case& c : cases)
  {
    // The trace labels any failure with the case's owner, group and mode.
    SCOPED_TRACE(small_disk::OwnerAndMode(c.uid, c.gid, c.mode));
    WriteAll(file, "old");
    ASSERT_TRUE(small_disk::GiveTo(file, c.uid, c.gid, c.mode));
    const WriteResult r = WriteWholeFile(file.string(), "new");
    ASSERT_TRUE(r) << r.Reason();
    EXPECT_EQ(ReadAll(file), "new");
    EXPECT_EQ(small_disk::OwnerAndMode(file), small_disk::OwnerAndMode(c.uid, c.gid, c.mode));
  }
  EXPECT_EQ(Names(mDir), std::vector<std::string>{"preset.vrs"});
}

// A FIFO with a reader and a character device take the content as it is, with no temporary file.
TEST_F(WholeFileWrite, PipesAndDevicesAreWrittenInPlace)
{
  const fs::path fifo = mDir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets the read end open at once without a writer. Keeping it open gives the save a
  // reader, so its write does not fail for lack of one.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // The link checks that a path through a symlink to a FIFO is also written in place.
  fs::create_symlink(fifo, mDir / "to-fifo");
  for (const fs::path& path : {fifo, mDir / "to-fifo"})
  {
    const WriteResult r = WriteWholeFile(path.string(), "through the pipe");
    ASSERT_TRUE(r) << path << ": " << r.Reason();
    char got[64] = {};
    // 16 is the length of "through the pipe" without its terminator.
    EXPECT_EQ(::read(reader, got, sizeof got), 16) << path;
    EXPECT_STREQ(got, "through the pipe") << path;
  }
  ::close(reader);
  // Only the FIFO and its link remain, so no temporary file was made beside either.
  EXPECT_EQ(Names(mDir), (std::vector<std::string>{"fifo", "to-fifo"}));
  EXPECT_TRUE(fs::is_fifo(fifo));

  // /dev/null takes any content, so a save to a character device succeeds.
  const WriteResult null = WriteWholeFile("/dev/null", "gone");
  EXPECT_TRUE(null) << null.Reason();
  // /dev/full fails writes with ENOSPC, so that error must come back even when writing in place.
  const WriteResult full = WriteWholeFile("/dev/full", std::string(10000, 'x'));
  EXPECT_EQ(full.Error(), std::errc::no_space_on_device) << full.Reason();
}

TEST_F(WholeFileWrite, NewNameAndLinkedName)
{
  // kCreateNew succeeds here only because new.log does not exist yet.
  const WriteResult created = WriteWholeFile((mDir / "new.log").string(), "fresh", EFileWriteMode::kCreateNew);
  ASSERT_TRUE(created) << created.Reason();
  EXPECT_EQ(ReadAll(mDir / "new.log"), "fresh");

  // A link stays a link: the file it names takes the content.
  fs::create_directory(mDir / "real");
  WriteAll(mDir / "real" / "scheme.gcls", "old");
  fs::create_symlink(mDir / "real" / "scheme.gcls", mDir / "link.gcls");
  const WriteResult r = WriteWholeFile((mDir / "link.gcls").string(), "new");
  ASSERT_TRUE(r) << r.Reason();
  EXPECT_TRUE(fs::is_symlink(mDir / "link.gcls"));
  EXPECT_EQ(ReadAll(mDir / "real" / "scheme.gcls"), "new");
  // The real folder holds only the target, so no temporary file was left beside it.
  EXPECT_EQ(Names(mDir / "real"), std::vector<std::string>{"scheme.gcls"});
}

// A link whose file is missing is kept, and the file it names is made; the temporary file lives
// beside that file, so a crash never leaves one beside the link.
TEST_F(WholeFileWrite, LinkToAMissingFileCreatesItAndStaysALink)
{
  fs::create_directory(mDir / "links");
  fs::create_directory(mDir / "real");
  struct Case
  {
    const char* what;
    std::vector<std::pair<fs::path, fs::path>> links; // link, what it names
    fs::path created;
  };
  // Link paths are relative to mDir. Each target is stored as given, absolute or relative to the
  // link, and created names the file expected to appear under mDir.
  const Case cases[] = {
    {"absolute", {{"links/a.csv", mDir / "real" / "a.csv"}}, "real/a.csv"},
    {"relative to the link", {{"links/b.csv", "../real/b.csv"}}, "real/b.csv"},
    {"a chain", {{"links/c.csv", "c2.csv"}, {"links/c2.csv", mDir / "real" / "c.csv"}}, "real/c.csv"},
  };
  for (const Case& c : cases)
  {
    for (const auto& [link, named] : c.links)
      fs::create_symlink(named, mDir / link);
    // Listing the links folder first shows afterwards that the save added nothing beside the link.
    const auto namesBefore = Names(mDir / "links");
    const WriteResult r = WriteWholeFile((mDir / c.links.front().first).string(), "new");
    ASSERT_TRUE(r) << c.what << ": " << r.Reason();
    EXPECT_EQ(ReadAll(mDir / c.created), "new") << c.what;
    EXPECT_EQ(Names(mDir / "links"), namesBefore) << c.what;
    for (const auto& [link, named] : c.links)
    {
      EXPECT_TRUE(fs::is_symlink(mDir / link)) << c.what;
      // read_symlink must give back the exact stored text, relative or absolute, so the link
      // itself was not rewritten.
      EXPECT_EQ(fs::read_symlink(mDir / link), named) << c.what;
    }
    // And once it is there, the next save replaces it the same way.
    ASSERT_TRUE(WriteWholeFile((mDir / c.links.front().first).string(), "newer")) << c.what;
    EXPECT_EQ(ReadAll(mDir / c.created), "newer") << c.what;
  }
  // After the three cases, each link's file exists in real, and nothing else does.
  EXPECT_EQ(Names(mDir / "real"), (std::vector<std::string>{"a.csv", "b.csv", "c.csv"}));
}

TEST_F(WholeFileWrite, LinkThatCannotLeadToAFileFailsAndStays)
{
  // The target's folder does not exist.
  fs::create_symlink(mDir / "missing" / "x.csv", mDir / "nofolder.csv");
  // loop1 and loop2 name each other, so following either never ends in a file.
  fs::create_symlink("loop2.csv", mDir / "loop1.csv");
  fs::create_symlink("loop1.csv", mDir / "loop2.csv");
  // elsewhere.csv is never created, so this link dangles.
  fs::create_symlink("elsewhere.csv", mDir / "dangling.csv");
  struct Case
  {
    const char* what;
    const char* link;
    EFileWriteMode mode;
    std::errc expected;
  };
  // Even a dangling link counts as a taken name for kCreateNew.
  const Case cases[] = {
    {"a folder that is not there", "nofolder.csv", EFileWriteMode::kReplace, std::errc::no_such_file_or_directory},
    {"a loop", "loop1.csv", EFileWriteMode::kReplace, std::errc::too_many_symbolic_link_levels},
    {"a new name taken by a link", "dangling.csv", EFileWriteMode::kCreateNew, std::errc::file_exists},
  };
  const auto before = Names(mDir);
  for (const Case& c : cases)
  {
    const WriteResult r = WriteWholeFile((mDir / c.link).string(), "new", c.mode);
    EXPECT_FALSE(r) << c.what;
    EXPECT_EQ(r.Error(), std::make_error_code(c.expected)) << c.what << ": " << r.Reason();
    EXPECT_TRUE(fs::is_symlink(mDir / c.link)) << c.what;
  }
  EXPECT_EQ(Names(mDir), before);
  // The save must not create the missing folder on its way.
  EXPECT_FALSE(fs::exists(mDir / "missing"));
}

namespace
{
// These numeric ids also appear in the ACL texts below, as u:2001.
constexpr uid_t kOwner = 2000;
constexpr uid_t kOtherUser = 2001;
// These strings are the suite's parameter values and serve as readable labels. SetUp compares them
// by content.
constexpr const char* kTestFolder = "the test folder";
constexpr const char* kTmpfs = "a fresh tmpfs";

// Runs one save in a child, as user (0: as the process itself), and says how it went.
std::string SaveAs(uid_t user, const fs::path& file, const std::string& content,
                   small_disk::ESizeSignal sizeSignal = small_disk::ESizeSignal::kIgnored,
                   rlim_t limit = RLIM_INFINITY)
{
  // A user of 0 becomes std::nullopt, so the child keeps the process's own identity. The limit and
  // sizeSignal arguments serve the size-limit cases.
  return small_disk::Run(
    limit,
    [&] {
      const WriteResult r = WriteWholeFile(file.string(), content);
      return r ? std::string("written") : r.Reason();
    },
    sizeSignal, user == 0 ? std::nullopt : std::optional<uid_t>(user));
}

// The saves below run as other users, on the test folder's file system and on a tmpfs of their
// own (a small one, which a full-disk case fills).
class SavesOnFileSystems : public WholeFileWrite, public ::testing::WithParamInterface<const char*>
{
protected:
  void SetUp() override
  {
    WholeFileWrite::SetUp();
    // mkdtemp creates its folder 0700, and 0755 lets the other users reach the folders inside it.
    ASSERT_EQ(::chmod(mDir.c_str(), 0755), 0);
    // command -v exits nonzero if either tool is missing.
    ASSERT_EQ(std::system("command -v setfacl getfacl > /dev/null"), 0) << "setfacl and getfacl (package acl) are needed";
    mBase = mDir;
    if (GetParam() == std::string(kTmpfs))
    {
      mBase = mDir / "tmpfs";
      fs::create_directory(mBase);
      if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
      // size=1m keeps the disk small enough for the full-disk case to fill quickly, and mode=0755
      // opens its root to other users.
      if (::mount("tmpfs", mBase.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
      // This flag records the mount so TearDown unmounts it before removing the folder. A skipped
      // or failed mount leaves it false.
      mMounted = true;
    }
  }
  void TearDown() override
  {
    if (mMounted)
      ::umount2(mBase.c_str(), MNT_DETACH);
    WholeFileWrite::TearDown();
  }

  // A fresh folder of owner with mode.
  fs::path Folder(const std::string& name, uid_t owner, mode_t mode) const
  {
    const fs::path folder = mBase / name;
    fs::create_directory(folder);
    // chmod is enough for a folder kept by the process's own user. Otherwise GiveTo sets the
    // owner, a group of the same number, and the mode.
    EXPECT_TRUE(owner == ::geteuid() ? ::chmod(folder.c_str(), mode) == 0 : small_disk::GiveTo(folder, owner, owner, mode));
    return folder;
  }

  fs::path mBase;
  bool mMounted = false;
};
} // namespace

// A save keeps all the file was: a new file takes its place only where it can carry everything;
// otherwise the file itself takes the content. What the user may not write stays refused.
TEST_P(SavesOnFileSystems, SavedFileKeepsWhatItWas)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "acting as other users needs root";
  // kReplaced means a new inode took the name. kWrittenOver means the same inode now holds the new
  // content. kRefused means the save failed with permission denied and the old content stayed.
  enum EOutcome
  {
    kReplaced,
    kWrittenOver,
    kRefused,
  };
  struct Case
  {
    const char* what;
    uid_t saver; // 0: root
    uid_t owner;
    gid_t group;
    mode_t mode;
    const char* acl; // for setfacl -m
    uid_t folderOwner;
    mode_t folderMode;
    bool secondName;
    EOutcome outcome;
    const char* folderDefaultAcl; // for setfacl -d -m: what a new file in the folder would get
  };
  // In these cases a save replaces the file only when the saver owns it or is root and it has no
  // second name. Other saves write over it in place, unless an ACL denies the saver writing.
  const Case cases[] = {
    {"the owner's file with an ACL", kOwner, kOwner, kOwner, 0640, "u:2001:rw,g:3000:r,m::rw", kOwner, 0755, false, kReplaced, nullptr},
    {"another user's file others may write", kOtherUser, kOwner, kOwner, 0646, nullptr, kOwner, 0777, false, kWrittenOver, nullptr},
    {"another user's file with an ACL for the user", kOtherUser, kOwner, 3000, 0640, "u:2001:rw", kOwner, 0777, false,
     kWrittenOver, nullptr},
    {"a file with a second name", kOwner, kOwner, kOwner, 0644, nullptr, kOwner, 0755, true, kWrittenOver, nullptr},
    {"a file others may write, in a folder the user may not", kOtherUser, kOwner, kOwner, 0666, nullptr, kOwner, 0755,
     false, kWrittenOver, nullptr},
    {"another user's file in a sticky folder", kOtherUser, kOwner, kOwner, 0666, nullptr, 0, 01777, false, kWrittenOver, nullptr},
    {"the user's own file in a sticky folder", kOtherUser, kOtherUser, kOtherUser, 0600, nullptr, 0, 01777, false,
     kReplaced, nullptr},
    {"a file whose ACL denies the user what others may do", kOtherUser, kOwner, kOwner, 0666, "u:2001:r", kOwner, 0777,
     false, kRefused, nullptr},
    {"the owner's file without an ACL, in a folder that gives new files one", kOwner, kOwner, kOwner, 0640, nullptr,
     kOwner, 0755, false, kReplaced, "u:2001:rwx"},
    {"root, a read-only file with an ACL", 0, kOwner, 3000, 0440, "u:2001:r,g:3000:r", kOwner, 0755, false, kReplaced, nullptr},
    {"root, a file with an ACL and a second name", 0, kOwner, kOwner, 0640, "u:2001:rw", kOwner, 0755, true, kWrittenOver, nullptr},
  };
  int number = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Every folder starts at 0755 so the setup can write into it. Its case's folderMode is applied
    // only once the file, ACLs and second name are in place.
    const fs::path folder = Folder("case" + std::to_string(++number), c.folderOwner, 0755);
    const fs::path file = folder / "take.csv";
    const fs::path second = folder / "same.csv";
    const std::string old = "old content\n";
    WriteAll(file, old);
    ASSERT_TRUE(small_disk::GiveTo(file, c.owner, c.group, c.mode));
    ASSERT_TRUE(!c.acl || small_disk::SetAcl(file, c.acl));
    ASSERT_TRUE(!c.folderDefaultAcl || small_disk::SetAcl(folder, c.folderDefaultAcl, small_disk::EAclKind::kDefault));
    if (c.secondName)
      fs::create_hard_link(file, second);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    // This description is taken before the save and must be the same afterwards in every outcome.
    const std::string before = Described(file);
    // The inode tells a replacement from a write-over.
    const ino_t inode = Inode(file);
    const auto names = Names(folder);

    const std::string content(3000, 'n');
    const std::string result = SaveAs(c.saver, file, content);
    if (c.outcome == kRefused)
    {
      EXPECT_EQ(result, std::make_error_code(std::errc::permission_denied).message());
      EXPECT_EQ(ReadAll(file), old);
    }
    else
    {
      EXPECT_EQ(result, "written");
      EXPECT_TRUE(ReadAll(file) == content) << "the file does not hold the new content";
    }
    EXPECT_EQ(Described(file), before);
    // Only a replacement may change the inode; written-over and refused saves keep it.
    EXPECT_EQ(Inode(file) == inode, c.outcome != kReplaced);
    EXPECT_TRUE(!c.secondName || ReadAll(second) == ReadAll(file)) << "the second name holds another content";
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    // An unchanged listing means no temporary file was left, whatever the outcome.
    EXPECT_EQ(Names(folder), names);
  }
}

// A save that cannot be whole (a full disk, a size limit) leaves the old content byte for byte
// and no temporary file, whether the file was to be replaced or written over; under a size limit
// with SIGXFSZ at its default the process is killed, and still nothing was touched.
TEST_P(SavesOnFileSystems, FailedSaveLeavesTheOldContent)
{
  struct Case
  {
    const char* what;
    bool fillDisk; // else: a file-size limit
    small_disk::ESizeSignal sizeSignal;
  };
  const Case cases[] = {
    {"a size limit", false, small_disk::ESizeSignal::kIgnored},
    {"a size limit that kills", false, small_disk::ESizeSignal::kDefault},
    {"a full disk", true, small_disk::ESizeSignal::kIgnored},
  };
  // Consecutive bytes differ by 7, so a partial overwrite anywhere shows up in the byte-for-byte
  // check.
  std::string old(5000, '\0');
  for (std::size_t i = 0; i < old.size(); ++i)
    old[i] = char(i * 7 + 3);
  for (const Case& c : cases)
    for (const bool secondName : {false, true})
    {
      SCOPED_TRACE(std::string(c.what) + (secondName ? ", written over (a second name)" : ", replaced"));
      // A note and continue, rather than GTEST_SKIP, lets the remaining cases of the loop still
      // run.
      if (c.fillDisk && !mMounted)
      {
        std::cout << "[ SKIPPED  ] " << c.what << ": only a tmpfs of the test's own is filled\n";
        continue;
      }
      // The folders are reused across cases, and the exists check keeps the hard link from being
      // made twice.
      const fs::path folder = Folder(secondName ? "linked" : "plain", ::geteuid(), 0755);
      const fs::path file = folder / "state.bin";
      WriteAll(file, old);
      if (secondName && !fs::exists(folder / "other.bin"))
        fs::create_hard_link(file, folder / "other.bin");
      const auto names = Names(folder);
      const std::string before = Described(file);
      const fs::path filler = mBase / "filler";
      if (c.fillDisk)
      {
        std::ofstream fill(filler, std::ios::binary);
        const std::string block(4096, 'f');
        // Writing 4 KiB blocks until a write fails leaves the tmpfs full.
        while (fill.write(block.data(), block.size()))
        {
        }
      }
      const std::string content(200000, 'n');
      // The limit of 4000 bytes is below both the old 5000 bytes and the new 200000, so the save
      // trips it. A full disk runs with no limit.
      const std::string result = SaveAs(0, file, content, c.sizeSignal, c.fillDisk ? RLIM_INFINITY : 4000);
      // The filler goes before the checks, so the next case starts with free space.
      fs::remove(filler);
      if (c.sizeSignal == small_disk::ESizeSignal::kDefault)
        EXPECT_EQ(result.rfind("child failed", 0), 0u) << result;
      else
        EXPECT_EQ(result, std::make_error_code(c.fillDisk ? std::errc::no_space_on_device : std::errc::file_too_large)
                            .message());
      // Comparing whole strings checks the old content byte for byte.
      EXPECT_TRUE(ReadAll(file) == old) << "the old content changed";
      EXPECT_EQ(Described(file), before);
      EXPECT_EQ(Names(folder), names);
    }
}

// The name generator compares info.param with kTmpfs by pointer. That works because the parameter
// values are those same constants.
INSTANTIATE_TEST_SUITE_P(FileSystems, SavesOnFileSystems, ::testing::Values(kTestFolder, kTmpfs),
                         [](const auto& info) { return std::string(info.param == kTmpfs ? "Tmpfs" : "TestFolder"); });
