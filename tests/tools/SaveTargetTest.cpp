// What the offline host's saves do with the file they are given: a file the user may not write is
// left alone, a replaced one keeps its owner and mode, and standard output, pipes and devices are
// written as they are, in the order the README gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <unistd.h>

#include "ToolRunner.h"
#include "plugin/TempDataHome.h"
#include "file_support/SmallDisk.h"

namespace fs = std::filesystem;
using small_disk::Names;
using small_disk::OwnerAndMode;
using small_disk::ReadAll;

namespace
{
constexpr uid_t kOrdinaryUser = 65534;

// The summary's times are the clock's during the run, which differs between runs.
std::string WithoutClock(const std::string& text)
{
  static const std::regex clock("(Start time|End time|Duration):[^\\r]*");
  return std::regex_replace(text, clock, "$1: (clock)");
}

std::vector<float> ShortTone()
{
  std::vector<float> data(48000 * 2);
  for (size_t f = 0; f < data.size() / 2; ++f)
    data[2 * f] = data[2 * f + 1] = static_cast<float>(0.1 * std::sin(2.0 * M_PI * 1000.0 * double(f) / 48000.0));
  return data;
}

class SaveTargets : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mHome = mDir.Path() / "home";
    fs::create_directories(mHome / "data");
    mData.emplace("ORVALEN3_DATA_HOME", (mHome / "data").c_str());
    mWav = mDir.Path() / "tone.wav";
    WriteWav(mWav, 2, 48000, ShortTone());
  }
  void TearDown() override { mData.reset(); }

  std::vector<std::string> Measure(std::vector<std::string> more) const
  {
    std::vector<std::string> args = {"measure", mWav.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  TempDir mDir;
  std::optional<EnvGuard> mData;
  fs::path mHome;
  fs::path mWav;
};

// The three saves of the offline host, with the word their error message uses.
const std::pair<const char*, const char*> kSaves[] = {
  {"--csv", "measurement table"},
  {"--log", "measurement summary"},
  {"--save-state", "state file"},
};
} // namespace

TEST_F(SaveTargets, FileTheUserMayNotWriteStaysAndAReplacedOneKeepsOwnerAndMode)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "acting as another user needs root";
  ASSERT_EQ(::chown(mHome.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
  ASSERT_EQ(::chown((mHome / "data").c_str(), kOrdinaryUser, kOrdinaryUser), 0);
  struct Case
  {
    const char* what;
    std::optional<uid_t> runAs; // empty: root
    uid_t owner;                // of the file there before
    mode_t mode;
    bool throughLink;
    bool written;
  };
  const Case cases[] = {
    {"a link to the user's read-only file", kOrdinaryUser, kOrdinaryUser, 0444, true, false},
    {"root's read-only file in the user's folder", kOrdinaryUser, 0, 0444, false, false},
    {"root's writable file the user may not write", kOrdinaryUser, 0, 0644, false, false},
    {"the user's own file", kOrdinaryUser, kOrdinaryUser, 0640, true, true},
    {"root saving over the user's private file", std::nullopt, kOrdinaryUser, 0600, false, true},
    {"root saving over a read-only file, as a plain write would", std::nullopt, kOrdinaryUser, 0444, true, true},
  };
  for (const auto& [option, word] : kSaves)
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(option) + ": " + c.what);
      const fs::path file = mHome / "target.out";
      const fs::path link = mHome / "link.out";
      fs::remove(file);
      fs::remove(link);
      small_disk::WriteAll(file, "old");
      ASSERT_TRUE(small_disk::GiveTo(file, c.owner, c.owner, c.mode));
      if (c.throughLink)
        fs::create_symlink("target.out", link);
      const fs::path named = c.throughLink ? link : file;
      const ToolRun run = RunTool(Measure({option, named.string()}), {.stdoutTo = "", .user = c.runAs});
      if (c.written)
      {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_GT(ReadAll(file).size(), 3u);
      }
      else
      {
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "orvalen3: cannot write " + std::string(word) + " \"" + named.string() +
                             "\": " + std::make_error_code(std::errc::permission_denied).message() + "\n");
        EXPECT_EQ(ReadAll(file), "old");
      }
      EXPECT_EQ(OwnerAndMode(file), OwnerAndMode(c.owner, c.owner, c.mode));
      EXPECT_EQ(fs::is_symlink(link), c.throughLink);
      const auto expectedNames =
        c.throughLink ? std::vector<std::string>{"data", "link.out", "target.out"} : std::vector<std::string>{"data", "target.out"};
      EXPECT_EQ(Names(mHome), expectedNames);
    }
}

// Standard output, its error twin, pipes and devices have no content to keep: they are written as
// they are, and a save that shares standard output with the report comes before it, whole.
TEST_F(SaveTargets, StandardOutputPipesAndDevicesAreWrittenInPlace)
{
  // What each output holds on its own, written to files.
  const ToolRun alone = RunTool(Measure({"--json", "--save-state", (mDir.Path() / "state").string(), "--csv",
                                         (mDir.Path() / "table").string(), "--log", (mDir.Path() / "summary").string()}));
  ASSERT_EQ(alone.exitCode, 0) << alone.err;
  std::map<std::string, std::string> piece = {{"report", alone.out}};
  for (const char* name : {"state", "table", "summary"})
    piece[name] = ReadAll(mDir.Path() / name);
  ASSERT_FALSE(piece["table"].empty());
  // Whether text is the named pieces one after the other, each whole. The state's log records
  // carry the clock's times too: of the state, its size and form tell.
  const auto holds = [&](const std::string& text, const std::vector<const char*>& names) {
    size_t at = 0;
    for (const char* name : names)
    {
      const std::string& expected = piece[name];
      const std::string got = text.substr(std::min(at, text.size()), expected.size());
      const bool same = name == std::string("state") ? got.size() == expected.size() && got.rfind("RIFF", 0) == 0
                                                     : WithoutClock(got) == WithoutClock(expected);
      if (!same)
        return ::testing::AssertionFailure() << "no " << name << " at byte " << at << " of " << text.size() << ":\n"
                                             << text.substr(std::min(at, text.size()), 300);
      at += expected.size();
    }
    if (at != text.size())
      return ::testing::AssertionFailure() << text.size() - at << " bytes more:\n" << text.substr(at, 300);
    return ::testing::AssertionSuccess();
  };

  const fs::path outFile = mDir.Path() / "out.txt";
  const fs::path fifo = mDir.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case
  {
    const char* what;
    std::string stdoutTo;
    std::vector<std::string> saves;
    std::vector<const char*> out; // the pieces stdout holds, in order
    std::vector<const char*> err;
    std::string message;
  };
  const Case cases[] = {
    {"/dev/stdout, a pipe", kToolStdoutPipe, {"--csv", "/dev/stdout"}, {"table", "report"}, {}, ""},
    {"/dev/stdout, a file", outFile, {"--csv", "/dev/stdout"}, {"table", "report"}, {}, ""},
    {"the file stdout writes to, by its name", outFile, {"--csv", outFile}, {"table", "report"}, {}, ""},
    {"every save to stdout", kToolStdoutPipe,
     {"--save-state", "/proc/self/fd/1", "--csv", "/dev/stdout", "--log", "/dev/fd/1"},
     {"state", "table", "summary", "report"}, {}, ""},
    {"every save to stdout, a file", outFile,
     {"--log", "/dev/fd/1", "--save-state", "/proc/self/fd/1", "--csv", "/dev/stdout"},
     {"state", "table", "summary", "report"}, {}, ""},
    {"/dev/null", "", {"--csv", "/dev/null"}, {"report"}, {}, ""},
    {"/dev/stderr", "", {"--log", "/dev/stderr"}, {"report"}, {"summary"}, ""},
    {"a FIFO with no reader", "", {"--csv", fifo}, {}, {},
     "orvalen3: cannot write measurement table \"" + fifo.string() + "\": a pipe with no reader\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), c.saves.begin(), c.saves.end());
    const ToolRun run = RunTool(Measure(args), {.stdoutTo = c.stdoutTo, .user = std::nullopt});
    EXPECT_EQ(run.exitCode, c.out.empty() ? 2 : 0) << run.err;
    EXPECT_TRUE(holds(run.out, c.out)) << "stdout";
    if (c.message.empty())
      EXPECT_TRUE(holds(WithoutDefaultsNote(run.err), c.err)) << "stderr";
    else
      EXPECT_EQ(run.err, c.message);
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
}

// A save keeps what the file was, for every save of the host: owner, group, mode, ACL and other
// names, in a folder the user may not write and in a sticky one too.
TEST_F(SaveTargets, SavesKeepWhatTheFileWas)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "acting as other users needs root";
  ASSERT_EQ(std::system("command -v setfacl getfacl > /dev/null"), 0) << "setfacl and getfacl (package acl) are needed";
  constexpr uid_t kOwner = 2000;
  constexpr uid_t kOtherUser = 2001;
  ASSERT_EQ(::chmod((mHome / "data").c_str(), 0777), 0);
  struct Case
  {
    const char* what;
    uid_t saver;
    mode_t mode;
    const char* acl; // for setfacl -m
    uid_t folderOwner;
    mode_t folderMode;
    bool secondName;
  };
  const Case cases[] = {
    {"the owner's file with an ACL", kOwner, 0640, "u:2001:rw,g:3000:r,m::rw", kOwner, 0755, false},
    {"another user's file others may write", kOtherUser, 0646, nullptr, kOwner, 0777, false},
    {"another user's file with an ACL for the user", kOtherUser, 0640, "u:2001:rw", kOwner, 0777, false},
    {"a file with a second name", kOwner, 0644, nullptr, kOwner, 0755, true},
    {"a file others may write, in a folder the user may not", kOtherUser, 0666, nullptr, kOwner, 0555, false},
    {"another user's file in a sticky folder", kOtherUser, 0666, nullptr, 0, 01777, false},
  };
  int number = 0;
  for (const auto& [option, word] : kSaves)
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(option) + ": " + c.what);
      const fs::path folder = mDir.Path() / ("case" + std::to_string(++number));
      fs::create_directory(folder);
      const fs::path file = folder / "hl1.out";
      const fs::path second = folder / "hl2.out";
      small_disk::WriteAll(file, "old");
      ASSERT_TRUE(small_disk::GiveTo(file, kOwner, kOwner, c.mode));
      ASSERT_TRUE(!c.acl || small_disk::SetAcl(file, c.acl));
      if (c.secondName)
        fs::create_hard_link(file, second);
      ASSERT_TRUE(small_disk::GiveTo(folder, c.folderOwner, c.folderOwner, c.folderMode));
      const std::string before = small_disk::Described(file);
      const auto names = Names(folder);

      const ToolRun run = RunTool(Measure({option, file.string()}), {.stdoutTo = "", .user = c.saver});
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_GT(ReadAll(file).size(), 3u);
      EXPECT_EQ(small_disk::Described(file), before);
      EXPECT_TRUE(!c.secondName || ReadAll(second) == ReadAll(file)) << "the second name holds another content";
      EXPECT_EQ(Names(folder), names);
    }
}
