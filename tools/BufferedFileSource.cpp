/*
 * Serves libsndfile's virtual I/O callbacks from one read-ahead buffer over a regular file's
 * descriptor. Open checks the file and the constructor sizes the buffer. Seek and Read share the
 * window state (mBufferStart, mBufferLen, mPos), so a seek that lands inside the buffered bytes
 * costs no system call. ReadAt reads with pread directly and leaves that window untouched, and the
 * write callback accepts nothing.
 */
#include "tools/BufferedFileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// Bytes requested from the file per pread when the buffer is refilled.
constexpr size_t kBufferBytes = 256 * 1024;
} // namespace

std::unique_ptr<BufferedFileSource> BufferedFileSource::Open(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  struct stat st{};
  // Only a regular file is taken, because its fstat size is what the size callback reports; pipes,
  // directories and devices are refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
  {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<BufferedFileSource>(fd, st.st_size);
}

// The buffer is clamped to the file's size with a floor of 1: a 10 KB file gets 10 KB, a 1 GB file
// gets 256 KiB, and an empty file still gets one byte.
BufferedFileSource::BufferedFileSource(int fd, sf_count_t size)
  : mFd(fd)
  , mSize(size)
  // No larger than the file: a short file costs no more than before.
  , mCapacity(static_cast<size_t>(std::clamp<sf_count_t>(size, 1, kBufferBytes)))
{
  mBuffer = std::make_unique_for_overwrite<char[]>(mCapacity);
}

BufferedFileSource::~BufferedFileSource() { ::close(mFd); }

sf_count_t BufferedFileSource::Seek(sf_count_t offset, int whence)
{
  // Any whence other than SEEK_SET or SEEK_CUR counts from the end of the file.
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? Tell() : mSize;
  // Offsets come from the file's header: a size near the largest number (RF64) must not wrap.
  sf_count_t target = 0;
  // A sum that overflows or a negative target gives -1. A target past mSize is accepted, and reads
  // there return 0.
  if (__builtin_add_overflow(base, offset, &target) || target < 0)
    return -1;
  // The end of the window counts as inside it: with 262144 bytes buffered from 0, a seek to 262144
  // sets mPos to mBufferLen and the next Read refills from there. Any other target drops the
  // window and starts an empty one at the target.
  if (target >= mBufferStart && target - mBufferStart <= static_cast<sf_count_t>(mBufferLen))
    mPos = static_cast<size_t>(target - mBufferStart);
  else
  {
    mBufferStart = target;
    mBufferLen = 0;
    mPos = 0;
  }
  return target;
}

sf_count_t BufferedFileSource::Read(void* ptr, sf_count_t count)
{
  char* out = static_cast<char*>(ptr);
  sf_count_t done = 0;
  while (done < count)
  {
    if (mPos == mBufferLen)
    {
      // The new window begins where the consumed one ended, which is Tell().
      mBufferStart += static_cast<sf_count_t>(mBufferLen);
      mBufferLen = 0;
      mPos = 0;
      ssize_t got = 0;
      do
        got = ::pread(mFd, mBuffer.get(), mCapacity, mBufferStart);
      while (got < 0 && errno == EINTR);
      // An error is recorded and the bytes copied so far are returned; a return of 0 means end of
      // file and ends the loop the same way.
      if (got < 0)
        mFailed = true;
      if (got <= 0)
        break;
      mBufferLen = static_cast<size_t>(got);
    }
    const size_t n = std::min(static_cast<size_t>(count - done), mBufferLen - mPos);
    std::memcpy(out + done, mBuffer.get() + mPos, n);
    mPos += n;
    done += static_cast<sf_count_t>(n);
  }
  return done;
}

sf_count_t BufferedFileSource::ReadAt(sf_count_t offset, void* ptr, sf_count_t count) const
{
  sf_count_t done = 0;
  while (done < count)
  {
    // Short reads are continued and EINTR is retried; an error returns -1 even when some bytes
    // were already read.
    const ssize_t got = ::pread(mFd, static_cast<char*>(ptr) + done, static_cast<size_t>(count - done), offset + done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return -1;
    if (got == 0)
      break;
    done += got;
  }
  return done;
}

SF_VIRTUAL_IO& BufferedFileSource::Callbacks()
{
  // One static table serves every instance, because libsndfile passes the object back as user
  // data. The write callback reports 0 bytes written.
  static SF_VIRTUAL_IO io = {
    [](void* self) { return static_cast<BufferedFileSource*>(self)->mSize; },
    [](sf_count_t offset, int whence, void* self) { return static_cast<BufferedFileSource*>(self)->Seek(offset, whence); },
    [](void* ptr, sf_count_t count, void* self) { return static_cast<BufferedFileSource*>(self)->Read(ptr, count); },
    [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
    [](void* self) { return static_cast<BufferedFileSource*>(self)->Tell(); },
  };
  return io;
}
