/*
 * Makes a fresh temporary folder, sets ORVALEN3_DATA_HOME to it for the object's lifetime, then
 * unsets the variable and deletes the folder; WriteSettings puts a plugin.ini under it.
 */
#pragma once
// A temporary data root for the instances a test creates, so nothing touches a real home folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class DataHome
{
public:
  DataHome()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvalen3-formats-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then names the folder it made; on failure
    // mRoot stays empty.
    if (mkdtemp(pattern.data()))
      mRoot = pattern;
    setenv("ORVALEN3_DATA_HOME", mRoot.c_str(), 1);
  }
  ~DataHome()
  {
    unsetenv("ORVALEN3_DATA_HOME");
    std::error_code ec;
    // The error_code overload keeps removal failures from throwing out of the destructor.
    std::filesystem::remove_all(mRoot, ec);
  }
  DataHome(const DataHome&) = delete;
  DataHome& operator=(const DataHome&) = delete;

  const std::filesystem::path& Root() const { return mRoot; }

  void WriteSettings(const std::string& text) const
  {
    std::filesystem::create_directories(mRoot / "Orvalen3");
    // The temporary stream replaces any earlier file and is closed by the end of this statement.
    std::ofstream(mRoot / "Orvalen3" / "plugin.ini") << text;
  }

private:
  std::filesystem::path mRoot;
};
