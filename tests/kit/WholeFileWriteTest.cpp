#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_support/SmallDisk.h"
#include "kit/WholeFileWrite.h"

namespace fs = std::filesystem;
using small_disk::Names;
using small_disk::ReadAll;
using small_disk::WriteAll;

namespace
{
class WholeFileWrite : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string tmpl = (fs::temp_directory_path() / "wholefile-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    mDir = tmpl;
  }
  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(mDir, ec);
  }
  fs::path mDir;
};
} // namespace

TEST_F(WholeFileWrite, ReplacesTheFileAndKeepsItsMode)
{
  const fs::path file = mDir / "state.bin";
  WriteAll(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const std::string data(100000, 'x');
  const WriteResult r = WriteWholeFile(file.string(), data);
  ASSERT_TRUE(r) << r.Reason();
  EXPECT_EQ(ReadAll(file), data);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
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
  const WriteResult r = WriteWholeFile(file.string(), [](std::FILE* f) {
    std::fputs("half a table", f);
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
  const auto before = Names(mDir);
  for (const Case& c : cases)
  {
    const WriteResult r = WriteWholeFile(c.path.string(), "new", c.mode);
    EXPECT_FALSE(r) << c.what;
    if (c.expected)
      EXPECT_EQ(r.Error(), c.expected) << c.what << ": " << r.Reason();
    else
      EXPECT_EQ(r.Reason(), "a pipe with no reader") << c.what;
  }
  EXPECT_EQ(Names(mDir), before);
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
  const Case cases[] = {{65534, 65534, 0600}, {0, 65534, 0640}, {65534, 0, 02664}, {65534, 65534, 0444}};
  const fs::path file = mDir / "preset.vrs";
  for (const Case& c : cases)
  {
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
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fs::create_symlink(fifo, mDir / "to-fifo");
  for (const fs::path& path : {fifo, mDir / "to-fifo"})
  {
    const WriteResult r = WriteWholeFile(path.string(), "through the pipe");
    ASSERT_TRUE(r) << path << ": " << r.Reason();
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 16) << path;
    EXPECT_STREQ(got, "through the pipe") << path;
  }
  ::close(reader);
  EXPECT_EQ(Names(mDir), (std::vector<std::string>{"fifo", "to-fifo"}));
  EXPECT_TRUE(fs::is_fifo(fifo));

  const WriteResult null = WriteWholeFile("/dev/null", "gone");
  EXPECT_TRUE(null) << null.Reason();
  const WriteResult full = WriteWholeFile("/dev/full", std::string(10000, 'x'));
  EXPECT_EQ(full.Error(), std::errc::no_space_on_device) << full.Reason();
}

TEST_F(WholeFileWrite, NewNameAndLinkedName)
{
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
  const Case cases[] = {
    {"absolute", {{"links/a.csv", mDir / "real" / "a.csv"}}, "real/a.csv"},
    {"relative to the link", {{"links/b.csv", "../real/b.csv"}}, "real/b.csv"},
    {"a chain", {{"links/c.csv", "c2.csv"}, {"links/c2.csv", mDir / "real" / "c.csv"}}, "real/c.csv"},
  };
  for (const Case& c : cases)
  {
    for (const auto& [link, named] : c.links)
      fs::create_symlink(named, mDir / link);
    const auto namesBefore = Names(mDir / "links");
    const WriteResult r = WriteWholeFile((mDir / c.links.front().first).string(), "new");
    ASSERT_TRUE(r) << c.what << ": " << r.Reason();
    EXPECT_EQ(ReadAll(mDir / c.created), "new") << c.what;
    EXPECT_EQ(Names(mDir / "links"), namesBefore) << c.what;
    for (const auto& [link, named] : c.links)
    {
      EXPECT_TRUE(fs::is_symlink(mDir / link)) << c.what;
      EXPECT_EQ(fs::read_symlink(mDir / link), named) << c.what;
    }
    // And once it is there, the next save replaces it the same way.
    ASSERT_TRUE(WriteWholeFile((mDir / c.links.front().first).string(), "newer")) << c.what;
    EXPECT_EQ(ReadAll(mDir / c.created), "newer") << c.what;
  }
  EXPECT_EQ(Names(mDir / "real"), (std::vector<std::string>{"a.csv", "b.csv", "c.csv"}));
}

TEST_F(WholeFileWrite, LinkThatCannotLeadToAFileFailsAndStays)
{
  fs::create_symlink(mDir / "missing" / "x.csv", mDir / "nofolder.csv");
  fs::create_symlink("loop2.csv", mDir / "loop1.csv");
  fs::create_symlink("loop1.csv", mDir / "loop2.csv");
  fs::create_symlink("elsewhere.csv", mDir / "dangling.csv");
  struct Case
  {
    const char* what;
    const char* link;
    EFileWriteMode mode;
    std::errc expected;
  };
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
  EXPECT_FALSE(fs::exists(mDir / "missing"));
}
