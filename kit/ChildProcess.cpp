#include "kit/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
bool IsExecutableFile(const std::string& path)
{
  struct stat st
  {
  };
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Releases the spawn attribute objects however Start leaves.
struct SpawnSetup
{
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attr{};
  bool actionsMade = false, attrMade = false;
  ~SpawnSetup()
  {
    if (actionsMade)
      posix_spawn_file_actions_destroy(&actions);
    if (attrMade)
      posix_spawnattr_destroy(&attr);
  }
};
} // namespace

std::string ChildProcess::FindProgram(const std::string& name, const char* searchPath)
{
  if (name.empty())
    return {};
  if (name.find('/') != std::string::npos)
    return IsExecutableFile(name) ? name : std::string();
  const char* env = searchPath ? searchPath : std::getenv("PATH");
  const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t pos = 0;
  while (pos <= path.size())
  {
    std::size_t end = path.find(':', pos);
    if (end == std::string::npos)
      end = path.size();
    // An empty entry is the current folder, which a plug-in has no business searching.
    if (end > pos)
    {
      const std::string candidate = path.substr(pos, end - pos) + "/" + name;
      if (IsExecutableFile(candidate))
        return candidate;
    }
    pos = end + 1;
  }
  return {};
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv, bool captureOutput,
                                                  std::string& error)
{
  if (argv.empty() || argv[0].empty())
  {
    error = "no program";
    return nullptr;
  }
  int pipeFds[2] = {-1, -1};
  if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
  {
    error = std::strerror(errno);
    return nullptr;
  }
  SpawnSetup setup;
  setup.actionsMade = posix_spawn_file_actions_init(&setup.actions) == 0;
  setup.attrMade = posix_spawnattr_init(&setup.attr) == 0;
  int rc = setup.actionsMade && setup.attrMade ? 0 : ENOMEM;
  if (rc == 0)
    rc = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (rc == 0)
    rc = posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (rc == 0)
    rc = captureOutput ? posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDOUT_FILENO)
                       : posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // The host's own descriptors stay with the host.
  if (rc == 0)
    rc = posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
#endif
  // Its own process group, with the signals a fresh program expects, whatever the host's thread blocks.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (rc == 0)
    rc = posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc == 0)
    rc = posix_spawnattr_setpgroup(&setup.attr, 0);
  if (rc == 0)
    rc = posix_spawnattr_setsigmask(&setup.attr, &none);
  if (rc == 0)
    rc = posix_spawnattr_setsigdefault(&setup.attr, &all);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  if (rc == 0)
    rc = posix_spawn(&pid, argv[0].c_str(), &setup.actions, &setup.attr, args.data(), environ);
  if (captureOutput)
    ::close(pipeFds[1]);
  if (rc != 0)
  {
    if (captureOutput)
      ::close(pipeFds[0]);
    error = std::strerror(rc);
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, captureOutput ? pipeFds[0] : -1));
}

ChildProcess::~ChildProcess()
{
  if (!mFinished)
    Kill();
  CloseOutput();
}

void ChildProcess::Drain()
{
  if (mOutFd < 0)
    return;
  char buf[4096];
  for (;;)
  {
    const ssize_t n = ::read(mOutFd, buf, sizeof buf);
    if (n > 0)
    {
      const std::size_t room = kMaxOutput - std::min(kMaxOutput, mOutput.size());
      mOutput.append(buf, std::min(room, std::size_t(n)));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n == 0)
    {
      mOutputEnded = true; // the writing end is closed
      CloseOutput();
    }
    return;        // EAGAIN: nothing more for now
  }
}

void ChildProcess::CloseOutput()
{
  if (mOutFd >= 0)
    ::close(mOutFd);
  mOutFd = -1;
}

void ChildProcess::Ended(int status)
{
  mFinished = true;
  mStatus = status;
  // Whatever it wrote before it ended is in the pipe now; something it started may hold the pipe open.
  Drain();
  CloseOutput();
}

void ChildProcess::Wait(int options)
{
  int status = 0;
  pid_t r;
  do
    r = ::waitpid(mPid, &status, options);
  while (r < 0 && errno == EINTR);
  if (r == mPid)
    Ended(WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 255);
  else if (r < 0)
    Ended(kStatusUnknown); // reaped by a host that waits for every child, or ignores SIGCHLD
}

bool ChildProcess::Poll()
{
  if (mFinished)
    return true;
  Drain();
  Wait(WNOHANG);
  return mFinished;
}

void ChildProcess::Kill(bool wholeGroup)
{
  if (mFinished)
    return;
  // Ended meanwhile (reaped here or by the host), its own id may be another process's by now; its group's
  // id is not taken again while something of the group lives.
  if (Poll())
  {
    if (wholeGroup)
      ::kill(-mPid, SIGKILL);
    return;
  }
  ::kill(wholeGroup ? -mPid : mPid, SIGKILL);
  Wait(0);
}
