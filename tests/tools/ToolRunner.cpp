/*
 * Helpers for tests that run the tool built at ORVALEN3_TOOL in a forked child, capture its exit
 * code and what it prints, and check the results. RunTool sends stderr, and stdout unless told
 * otherwise, to files in a TempDir that exists only for the call, so each run reads back its own
 * output and leaves nothing behind. JsonValue, WriteWav and WithoutDefaultsNote prepare inputs for
 * the tool and pick apart its output.
 */
#include "ToolRunner.h"
#include "file_support/SmallDisk.h"

#include <sndfile.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

extern char** environ;

TempDir::TempDir()
{
  std::random_device rd;
  // The pid and a random number are both in the name, so parallel test processes and repeated
  // calls in one process get separate folders.
  mPath = std::filesystem::temp_directory_path() / ("orvalen3-tool-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(mPath);
}

TempDir::~TempDir()
{
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left in place.
  std::filesystem::remove_all(mPath, ec);
}

ToolRun RunTool(const std::vector<std::string>& args, const ToolRunOptions& options)
{
  TempDir dir;
  const bool toPipe = options.stdoutTo == kToolStdoutPipe;
  // An empty stdoutTo means a file in the temporary folder; any other path is opened below with
  // O_TRUNC, as a shell's ">" opens it.
  const std::filesystem::path outPath = options.stdoutTo.empty() ? dir.Path() / "out" : std::filesystem::path(options.stdoutTo);
  const auto errPath = dir.Path() / "err";
  // argv[0] is the tool's path, and execve runs exactly that path with no PATH search.
  std::vector<std::string> all{ORVALEN3_TOOL};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers point into the strings of `all`, which is not changed afterwards and outlives
  // the exec.
  for (auto& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  // With O_CLOEXEC the child's copy of the read end closes at exec, while the write end dup2'd
  // onto stdout stays open because dup2 does not copy the flag.
  if (toPipe && ::pipe2(pipeFds, O_CLOEXEC) != 0)
    throw std::runtime_error("no pipe");
  // Everything the child needs is made before the fork: it only opens, drops the user and runs.
  const pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("cannot start " + all[0]);
  if (pid == 0)
  {
    const int out = toPipe ? pipeFds[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
      ::_exit(126);
    // setgroups and setgid must come before setuid, because once root is given up the group
    // changes fail; the group id is the same number as the user id.
    if (options.user && (::setgroups(0, nullptr) != 0 || ::setgid(*options.user) != 0 || ::setuid(*options.user) != 0))
      ::_exit(126);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  ToolRun run;
  if (toPipe)
  {
    ::close(pipeFds[1]);
    // The parent closes its write end first, or ReadToEnd would never see end of file. The pipe is
    // drained before waitpid so a child that fills it is not left blocked.
    run.out = small_disk::ReadToEnd(pipeFds[0]);
    ::close(pipeFds[0]);
  }
  int status = 0;
  // The wait is retried when a signal interrupts it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  // A child killed by a signal reports 128 plus the signal number, as a shell does: SIGKILL (9)
  // gives 137.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::error_code ec;
  // A device, a missing file or a stat error reads as not regular, and out then stays empty.
  if (!toPipe && std::filesystem::is_regular_file(outPath, ec))
    run.out = small_disk::ReadAll(outPath);
  run.err = small_disk::ReadAll(errPath);
  return run;
}

std::string JsonValue(const std::string& json, const std::string& key)
{
  std::smatch m;
  // The key goes into the pattern as given, and exactly one space must follow the colon: for
  // "peakMax": -3.2 the result is "-3.2".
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
  // Frames are samples divided by channels: 96000 samples in 2 channels make 48000 frames, and a
  // trailing partial frame is dropped.
  sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
  sf_close(f);
}

const std::string kDefaultsNote =
  "orvalen3: note: the plug-in's defaults measure unweighted and ungated (\"WFilter Mode\" and \"Gating mode\" Off); "
  "to measure after EBU R128, add --preset \"EBU R128 LUFS +18\"\n";

std::string WithoutDefaultsNote(const std::string& err)
{
  // The note is removed only when it is the exact end of err; otherwise err comes back unchanged.
  if (err.size() >= kDefaultsNote.size() && err.compare(err.size() - kDefaultsNote.size(), std::string::npos, kDefaultsNote) == 0)
    return err.substr(0, err.size() - kDefaultsNote.size());
  return err;
}
