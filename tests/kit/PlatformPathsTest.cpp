/*
 * Tests that AppSupportPath takes its folder from the override variable the caller names, then
 * from XDG_DATA_HOME, then from HOME plus .local/share, and that it creates the folder. With none
 * of these set, it fails and empties the path. Each block sets variables through EnvGuard objects
 * under a root named after the process id.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kit/PlatformPaths.h"
#include "plugin/TempDataHome.h"

namespace fs = std::filesystem;

namespace
{
fs::path TempRoot()
{
  const fs::path root = fs::temp_directory_path() / ("kitpaths-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same id left, so the is_directory checks show the call
  // created the folders.
  fs::remove_all(root);
  return root;
}
} // namespace

TEST(AppSupportPath, OverrideThenXdgThenHome)
{
  const fs::path root = TempRoot();
  {
    EnvGuard o("KIT_TEST_DATA_HOME", (root / "over" / "deep").c_str());
    EnvGuard x("XDG_DATA_HOME", (root / "xdg").c_str());
    WDL_String path;
    ASSERT_TRUE(AppSupportPath(path, false, "KIT_TEST_DATA_HOME"));
    EXPECT_EQ(fs::path(path.Get()), root / "over" / "deep");
    EXPECT_TRUE(fs::is_directory(root / "over" / "deep")); // parents created
    ASSERT_TRUE(AppSupportPath(path, false, nullptr));
    EXPECT_EQ(fs::path(path.Get()), root / "xdg");
  }
  {
    // An empty override is passed over and a relative XDG_DATA_HOME is ignored, so the answer
    // falls back to HOME.
    EnvGuard o("KIT_TEST_DATA_HOME", "");
    EnvGuard x("XDG_DATA_HOME", "relative/ignored");
    EnvGuard h("HOME", (root / "home").c_str());
    WDL_String path;
    ASSERT_TRUE(AppSupportPath(path, false, "KIT_TEST_DATA_HOME"));
    EXPECT_EQ(fs::path(path.Get()), root / "home" / ".local" / "share");
    EXPECT_TRUE(fs::is_directory(root / "home" / ".local" / "share"));
  }
  {
    EnvGuard x("XDG_DATA_HOME", nullptr);
    EnvGuard h("HOME", nullptr);
    // Starts as "x" so the check below shows that failure clears the path.
    WDL_String path("x");
    EXPECT_FALSE(AppSupportPath(path));
    EXPECT_STREQ(path.Get(), "");
  }
  fs::remove_all(root);
}
