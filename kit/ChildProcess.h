#pragma once
// A program started without a shell, from an argument vector, in a process group of its own, with its
// standard input and error on /dev/null and its standard output either read through a non-blocking pipe
// or discarded. Nothing here waits for the program: Poll() collects its output and exit. Destroying the
// object ends a program still running and reaps it, so no process is left behind. The host's signal
// handling is left as it is: a host that ignores SIGCHLD, or reaps every child in its own handler, takes
// the exit status, and the program is then known to have ended without it (kStatusUnknown).
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

class ChildProcess
{
public:
  // Output kept from the program at most; the rest is read and dropped.
  static constexpr std::size_t kMaxOutput = 64 * 1024;
  // ExitStatus() of a program that ended but whose status went to the host.
  static constexpr int kStatusUnknown = -2;

  // The executable file the name stands for: a name with a slash as it is, else the first match in the
  // colon-separated search path (the environment's PATH when null). Empty when there is none.
  static std::string FindProgram(const std::string& name, const char* searchPath = nullptr);

  // Starts argv[0] (a path, as FindProgram gives) with argv. On failure returns null and sets error.
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv, bool captureOutput,
                                             std::string& error);

  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads what the program wrote and checks whether it ended; true once it has (and been reaped).
  bool Poll();
  bool Finished() const { return mFinished; }
  // The exit code, or 128 + the signal that ended it; -1 while running; kStatusUnknown (ended).
  int ExitStatus() const { return mStatus; }
  const std::string& Output() const { return mOutput; }
  // The program closed its output (end of file read): Output() holds all it wrote, unless over kMaxOutput.
  bool OutputEnded() const { return mOutputEnded; }
  pid_t Pid() const { return mPid; }
  // Ends the program now (SIGKILL) and reaps it; wholeGroup also ends what it started in its group.
  void Kill(bool wholeGroup = true);

private:
  ChildProcess(pid_t pid, int outFd) : mPid(pid), mOutFd(outFd) {}
  void Drain();
  void CloseOutput();
  void Ended(int status);
  // Reaps it (waitpid options): an end, seen here or with the status gone to the host, or still running.
  void Wait(int options);

  pid_t mPid;
  int mOutFd;
  std::string mOutput;
  bool mFinished = false;
  int mStatus = -1;
  bool mOutputEnded = false;
};
