#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs the offline host in a child process and keeps what it printed.
struct ToolRun
{
  int exitCode = -1;
  std::string out;
  std::string err;
};

ToolRun RunTool(const std::vector<std::string>& args);

// The value of one key in the tool's JSON line as written ("null", a number, a quoted text), or
// "<missing>".
std::string JsonValue(const std::string& json, const std::string& key);

// Writes interleaved float frames as a WAV file.
void WriteWav(const std::filesystem::path& path, int channels, int sampleRate, const std::vector<float>& interleaved);

// A fresh temporary folder, removed with the object.
class TempDir
{
public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return mPath; }

private:
  std::filesystem::path mPath;
};
