#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kit/PlatformPaths.h"

namespace fs = std::filesystem;

namespace
{
// Sets environment variables for one test and puts them back afterwards.
class EnvGuard
{
public:
  EnvGuard(const char* name, const char* value) : mName(name)
  {
    if (const char* old = std::getenv(name))
    {
      mHad = true;
      mOld = old;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard()
  {
    if (mHad)
      setenv(mName.c_str(), mOld.c_str(), 1);
    else
      unsetenv(mName.c_str());
  }

private:
  std::string mName;
  bool mHad = false;
  std::string mOld;
};

fs::path TempRoot()
{
  const fs::path root = fs::temp_directory_path() / ("kitpaths-" + std::to_string(::getpid()));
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
    WDL_String path("x");
    EXPECT_FALSE(AppSupportPath(path));
    EXPECT_STREQ(path.Get(), "");
  }
  fs::remove_all(root);
}
