/*
 * Runs ReadPluginIniInt and the HasUI decision against plugin.ini files written into a fresh data
 * folder. The constructor reads the same file, so each case writes the file before building a
 * HeadlessHost. HasUI is false only when the key reads 0. Bad content, a missing file, and
 * anything that is not a regular file within kMaxSettingsFileBytes all give the caller's default.
 */
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <string>

#include <gtest/gtest.h>

#include "TempDataHome.h"
#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"

using PluginIni = TempDataHome;

namespace
{
// The expected value assumes default 1, so a 1 means either a literal 1 or a rejected line.
struct IniCase
{
  const char* what;
  std::string content;
  int expected; // of ReadPluginIniInt with default 1
};
} // namespace

TEST_F(PluginIni, ValuesAndFailures)
{
  const std::string longLine(100000, 'x');
  // The key must start its line, match letter case and be followed directly by the equals sign.
  // Blanks after it are skipped and text after the number is ignored; an empty, non-numeric or
  // out-of-int-range value gives the default. A key after 2047 characters on one line is not
  // found, but a key on the next line is. A 0 followed by 5000 zeros reads 0, while a 1 followed
  // by them is out of range.
  const IniCase cases[] = {
    {"plain zero", "HasUI=0\n", 0},
    {"no final newline", "HasUI=0", 0},
    {"CR LF", "HasUI=0\r\n", 0},
    {"last match wins", "HasUI=1\nHasUI=0\n", 0},
    {"last match wins the other way", "HasUI=0\nHasUI=1\n", 1},
    {"other value", "HasUI=5\n", 5},
    {"negative", "HasUI=-3\n", -3},
    {"plus sign", "HasUI=+2\n", 2},
    {"blank after equals is skipped", "HasUI= 0\n", 0},
    {"trailing text after the number", "HasUI=0 ; no editor\n", 0},
    {"blank before equals", "HasUI =0\n", 1},
    {"blank before key", " HasUI=0\n", 1},
    {"other letter case", "hasui=0\n", 1},
    {"longer key", "HasUIx=0\n", 1},
    {"text before key", "xHasUI=0\n", 1},
    {"no number", "HasUI=\n", 1},
    {"not a number", "HasUI=off\n", 1},
    {"out of int range", "HasUI=99999999999\n", 1},
    {"a section line and blanks", "[GUI]\n\n   \nHasUI=0\n\n", 0},
    {"empty file", "", 1},
    {"garbage", std::string("\x00\xff\xfe=\n\x01HasUI\x00=0\n", 14), 1},
    {"byte-order mark", "\xEF\xBB\xBFHasUI=0\n", 0},
    {"overlong line, then the key", longLine + "\nHasUI=0\n", 0},
    {"key after 2047 characters of one line", std::string(2047, 'y') + "HasUI=0\n", 1},
    {"overlong value", "HasUI=0" + std::string(5000, '0') + "\n", 0},
    {"overlong number", "HasUI=1" + std::string(5000, '0') + "\n", 1},
  };
  for (const IniCase& c : cases)
  {
    WriteIni(c.content);
    HeadlessHost host;
    auto& plug = host.PlugAs<Orvalen3>();
    EXPECT_EQ(plug.ReadPluginIniInt("GUI", "HasUI", 1), c.expected) << c.what;
    // The constructor read the same file: only 0 takes the editor away.
    EXPECT_EQ(plug.HasUI(), c.expected != 0) << c.what;
  }
}

// With no file written, both the constructor and the reader use their defaults; an empty or null
// key also returns the default.
TEST_F(PluginIni, MissingOrUnreadableFileGivesTheDefault)
{
  {
    HeadlessHost host;
    EXPECT_TRUE(host.PlugAs<Orvalen3>().HasUI());
    EXPECT_EQ(host.PlugAs<Orvalen3>().ReadPluginIniInt("GUI", "HasUI", 7), 7);
  }
  // A folder where the file should be.
  std::filesystem::create_directories(DataFolder() / "plugin.ini");
  HeadlessHost host;
  EXPECT_TRUE(host.PlugAs<Orvalen3>().HasUI());
  EXPECT_EQ(host.PlugAs<Orvalen3>().ReadPluginIniInt("GUI", "HasUI", 7), 7);
  EXPECT_EQ(host.PlugAs<Orvalen3>().ReadPluginIniInt("GUI", "", 7), 7);
  EXPECT_EQ(host.PlugAs<Orvalen3>().ReadPluginIniInt("GUI", nullptr, 7), 7);
}

// Each case puts one special object at the plugin.ini path, checks that it reads as no file, and
// removes it so the next case starts clean. The sized files begin with HasUI=0, so only the size
// limit keeps them from removing the editor; at exactly the cap the same content does.
TEST_F(PluginIni, OnlyABoundedRegularFileIsRead)
{
  // Each would hang or stall the constructor if it were opened and read as a file; each reads as
  // no settings file.
  const std::filesystem::path ini = DataFolder() / "plugin.ini";
  const std::string zeroFirst = "HasUI=0\n";
  const struct
  {
    const char* what;
    std::function<void()> make;
  } cases[] = {
    {"a FIFO", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }},
    {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", ini); }},
    {"a folder", [&] { std::filesystem::create_directory(ini); }},
    {"one byte over the cap",
     [&] {
       WriteIni(zeroFirst);
       std::filesystem::resize_file(ini, IMPlugPaths::kMaxSettingsFileBytes + 1);
     }},
    {"a 1 GB file",
     [&] {
       WriteIni(zeroFirst);
       std::filesystem::resize_file(ini, 1ull << 30); // sparse: costs no disk
     }},
  };
  for (const auto& c : cases)
  {
    std::filesystem::create_directories(DataFolder());
    c.make();
    HeadlessHost host;
    auto& plug = host.PlugAs<Orvalen3>();
    EXPECT_TRUE(plug.HasUI()) << c.what;
    EXPECT_EQ(plug.ReadPluginIniInt("GUI", "HasUI", 7), 7) << c.what;
    std::filesystem::remove(ini);
  }
  // At the cap the file is still read.
  WriteIni(zeroFirst);
  std::filesystem::resize_file(ini, IMPlugPaths::kMaxSettingsFileBytes);
  HeadlessHost host;
  EXPECT_FALSE(host.PlugAs<Orvalen3>().HasUI());
}
