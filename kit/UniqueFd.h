#pragma once
// A file descriptor that is closed once, by whoever holds it last.
#include <unistd.h>
#include <utility>

class UniqueFd
{
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : mFd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept
  {
    if (this != &other)
      Reset(std::exchange(other.mFd, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return mFd; }
  explicit operator bool() const { return mFd >= 0; }
  int Release() { return std::exchange(mFd, -1); }
  void Reset(int fd = -1)
  {
    if (mFd >= 0)
      ::close(mFd);
    mFd = fd;
  }
  // Closes now and says whether the close went well: on some file systems the last write's
  // failure is reported only there.
  bool Close() { return mFd < 0 || ::close(std::exchange(mFd, -1)) == 0; }

private:
  int mFd = -1;
};
