#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

// A regular file handed to libsndfile through its virtual I/O in large reads: libsndfile on its own
// reads a few kilobytes per system call.
class BufferedFileSource
{
public:
  // Null when path is not a regular file that can be opened for reading.
  static std::unique_ptr<BufferedFileSource> Open(const std::string& path);
  // Takes the open descriptor of a regular file of size bytes.
  BufferedFileSource(int fd, sf_count_t size);
  ~BufferedFileSource();
  BufferedFileSource(const BufferedFileSource&) = delete;
  BufferedFileSource& operator=(const BufferedFileSource&) = delete;

  // The callbacks, with this object as their user data.
  static SF_VIRTUAL_IO& Callbacks();
  // A read of the file failed (libsndfile only sees fewer bytes).
  bool Failed() const { return mFailed; }
  // Up to count bytes at offset, apart from libsndfile's reads; the bytes read, -1 on an error.
  sf_count_t ReadAt(sf_count_t offset, void* ptr, sf_count_t count) const;
  sf_count_t Size() const { return mSize; }

private:
  sf_count_t Seek(sf_count_t offset, int whence);
  sf_count_t Read(void* ptr, sf_count_t count);
  sf_count_t Tell() const { return mBufferStart + static_cast<sf_count_t>(mPos); }

  int mFd;
  sf_count_t mSize;
  std::unique_ptr<char[]> mBuffer; // written before it is read
  size_t mCapacity;
  sf_count_t mBufferStart = 0; // the file offset of mBuffer[0]
  size_t mBufferLen = 0;       // bytes of mBuffer that hold the file
  size_t mPos = 0;             // the next byte to hand out
  bool mFailed = false;
};
