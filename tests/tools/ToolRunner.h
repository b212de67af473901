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
