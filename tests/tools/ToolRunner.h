#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs the offline host in a child process and keeps what it printed.
struct ToolRun
{
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Standard output read through a pipe as the tool writes, as "orvalen3 ... | cat" would.
inline const std::string kToolStdoutPipe = "|";

struct ToolRunOptions
{
  // Where standard output goes: empty for a fresh file, kToolStdoutPipe, or a path opened as a
  // shell's ">" opens it. ToolRun::out holds what a pipe or a regular file took.
  std::string stdoutTo;
  // The user (and group of the same number, no others) the tool runs as; needs root.
  std::optional<uid_t> user;
};

ToolRun RunTool(const std::vector<std::string>& args, const ToolRunOptions& options = {});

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

// The note stderr ends with after a measurement with the plug-in's defaults (unweighted, ungated).
extern const std::string kDefaultsNote;
// err without that note at its end.
std::string WithoutDefaultsNote(const std::string& err);
