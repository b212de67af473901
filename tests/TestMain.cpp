// Every test program's entry. The run gets a private HOME (and no XDG folders of the user's), and
// each test a fresh data root, so that whatever a test makes, and however the program is run
// (CTest, directly, with a filter), nothing in the user's home is read or written. The
// environment is put back as it was found.
#include <gmock/gmock.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/TempDataHome.h"

namespace
{
class PrivateHomes : public ::testing::EmptyTestEventListener
{
  void OnTestProgramStart(const ::testing::UnitTest&) override
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvalen3-home-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
    {
      std::fprintf(stderr, "no private home for the tests: %s\n", std::strerror(errno));
      std::exit(1);
    }
    mHome = pattern;
    mVars.emplace_back(std::make_unique<EnvGuard>("HOME", mHome.c_str()));
    // Unset, these default to folders in the private home.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
      mVars.emplace_back(std::make_unique<EnvGuard>(name, nullptr));
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override
  {
    mVars.clear();
    std::error_code ec;
    std::filesystem::remove_all(mHome, ec);
  }
  void OnTestStart(const ::testing::TestInfo&) override { mData.emplace(); }
  void OnTestEnd(const ::testing::TestInfo&) override { mData.reset(); }

  std::filesystem::path mHome;
  std::vector<std::unique_ptr<EnvGuard>> mVars;
  std::optional<DataHome> mData;
};
} // namespace

int main(int argc, char** argv)
{
  ::testing::InitGoogleMock(&argc, argv);
  // The listener list takes ownership.
  ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<PrivateHomes>().release());
  return RUN_ALL_TESTS();
}
