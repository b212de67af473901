#include "ToolRunner.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace
{
std::string Slurp(const std::filesystem::path& p)
{
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
} // namespace

TempDir::TempDir()
{
  std::random_device rd;
  mPath = std::filesystem::temp_directory_path() / ("orvalen3-tool-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(mPath);
}

TempDir::~TempDir()
{
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}

ToolRun RunTool(const std::vector<std::string>& args)
{
  TempDir dir;
  const auto outPath = dir.Path() / "out";
  const auto errPath = dir.Path() / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all{ORVALEN3_TOOL};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    throw std::runtime_error("cannot start " + all[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  return run;
}

std::string JsonValue(const std::string& json, const std::string& key)
{
  std::smatch m;
  const std::regex re("\"" + key + "\": (null|-?[0-9.]+|\"[^\"]*\")");
  return std::regex_search(json, m, re) ? m[1].str() : "<missing>";
}

void WriteWav(const std::filesystem::path& path, int channels, int sampleRate, const std::vector<float>& interleaved)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f)
    throw std::runtime_error("cannot write " + path.string());
  sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
  sf_close(f);
}
