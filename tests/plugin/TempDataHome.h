#pragma once
// Private data roots for tests, so that no test reads or writes a real home folder. Every test
// program's main (tests/TestMain.cpp) already gives the run a private HOME and each test a fresh
// data root; DataHome is for a test that wants its own root by name, EnvGuard for any other
// variable a test changes. Both put back what they found.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

// Sets (or, given nullptr, unsets) one environment variable, and on destruction puts back the
// value it had, or its absence.
class EnvGuard
{
public:
  EnvGuard(const char* name, const char* value)
    : mName(name)
  {
    if (const char* old = std::getenv(name))
      mOld = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard()
  {
    if (mOld)
      setenv(mName.c_str(), mOld->c_str(), 1);
    else
      unsetenv(mName.c_str());
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

private:
  std::string mName;
  std::optional<std::string> mOld;
};

// A fresh temporary folder as the plug-in's data root (ORVALEN3_DATA_HOME), removed afterwards.
class DataHome
{
public:
  DataHome()
    : mRoot(MakeFolder())
    , mEnv("ORVALEN3_DATA_HOME", mRoot.c_str())
  {
  }
  ~DataHome()
  {
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
  }
  DataHome(const DataHome&) = delete;
  DataHome& operator=(const DataHome&) = delete;

  const std::filesystem::path& Root() const { return mRoot; }
  std::filesystem::path DataFolder() const { return mRoot / "Orvalen3"; }

  // Writes plugin.ini into the data folder (creating the folder).
  void WriteSettings(const std::string& content) const
  {
    std::filesystem::create_directories(DataFolder());
    std::ofstream(DataFolder() / "plugin.ini", std::ios::binary) << content;
  }

private:
  static std::filesystem::path MakeFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvalen3-data-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      ADD_FAILURE() << "no temporary data folder: " << std::strerror(errno);
    return pattern;
  }

  std::filesystem::path mRoot;
  EnvGuard mEnv;
};

// A fixture whose every test has its own DataHome.
class TempDataHome : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mHome.emplace();
    mRoot = mHome->Root();
  }
  void TearDown() override { mHome.reset(); }

  std::filesystem::path DataFolder() const { return mRoot / "Orvalen3"; }
  void WriteIni(const std::string& content) const { mHome->WriteSettings(content); }

  std::filesystem::path mRoot;

private:
  std::optional<DataHome> mHome;
};
