#pragma once
// How a host treats SIGCHLD while a test runs, put back as it was afterwards: left alone, ignored (the
// kernel then reaps every child at once and no exit status can be had), or a handler of the host's own
// that reaps every child with waitpid(-1).
#include <cerrno>
#include <csignal>
#include <string>

#include <sys/wait.h>

enum class EHostChildren
{
  Default,
  Ignores,
  Reaps
};

inline std::string HostChildrenName(EHostChildren h)
{
  return h == EHostChildren::Default ? "Default" : h == EHostChildren::Ignores ? "IgnoresSIGCHLD" : "ReapsChildren";
}

class HostChildSignals
{
public:
  explicit HostChildSignals(EHostChildren how)
  {
    struct sigaction sa
    {
    };
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sa.sa_handler = how == EHostChildren::Ignores ? SIG_IGN : how == EHostChildren::Reaps ? &Reap : SIG_DFL;
    sigaction(SIGCHLD, &sa, &mBefore);
  }
  ~HostChildSignals() { sigaction(SIGCHLD, &mBefore, nullptr); }
  HostChildSignals(const HostChildSignals&) = delete;
  HostChildSignals& operator=(const HostChildSignals&) = delete;

  // Children the handler has reaped so far (all tests together).
  static int Reaped() { return sReaped; }

private:
  static void Reap(int)
  {
    const int saved = errno;
    while (::waitpid(-1, nullptr, WNOHANG) > 0)
      sReaped = sReaped + 1;
    errno = saved;
  }

  static inline volatile std::sig_atomic_t sReaped = 0;
  struct sigaction mBefore
  {
  };
};
