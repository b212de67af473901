#pragma once
// Points the plug-in's data root at a fresh temporary folder for one test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

class TempDataHome : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvalen3-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    mRoot = tmpl;
    if (const char* old = std::getenv("ORVALEN3_DATA_HOME"))
      mOld = old, mHadOld = true;
    setenv("ORVALEN3_DATA_HOME", mRoot.c_str(), 1);
  }
  void TearDown() override
  {
    if (mHadOld)
      setenv("ORVALEN3_DATA_HOME", mOld.c_str(), 1);
    else
      unsetenv("ORVALEN3_DATA_HOME");
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
  }

  std::filesystem::path DataFolder() const { return mRoot / "Orvalen3"; }

  // Writes plugin.ini into the data folder (creating the folder).
  void WriteIni(const std::string& content) const
  {
    std::filesystem::create_directories(DataFolder());
    std::ofstream(DataFolder() / "plugin.ini", std::ios::binary) << content;
  }

  std::filesystem::path mRoot;

private:
  std::string mOld;
  bool mHadOld = false;
};
