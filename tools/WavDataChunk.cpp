#include "tools/WavDataChunk.h"

#include <algorithm>
#include <cstring>

namespace
{
// Any file reaches its data chunk within this many chunks; a file of tiny chunks is not walked for ever.
constexpr int kMaxChunks = 4096;

struct Bytes
{
  const unsigned char* p;
  bool bigEndian;

  uint64_t Get(int at, int size) const
  {
    uint64_t v = 0;
    for (int i = 0; i < size; ++i)
      v |= static_cast<uint64_t>(p[at + (bigEndian ? size - 1 - i : i)]) << (8 * i);
    return v;
  }
};

// PCM, IEEE float, A-law and mu-law: a block is one frame of every channel.
bool FrameBlocks(uint64_t formatTag) { return formatTag == 1 || formatTag == 3 || formatTag == 6 || formatTag == 7; }
} // namespace

int64_t DeclaredWavFrames(const FileBytesAt& read, int64_t fileSize)
{
  unsigned char head[40];
  if (fileSize < 12 || read(0, head, 12) != 12 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return -1;
  const bool rf64 = std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0;
  const bool bigEndian = std::memcmp(head, "RIFX", 4) == 0;
  if (!rf64 && !bigEndian && std::memcmp(head, "RIFF", 4) != 0)
    return -1;
  const Bytes bytes{head, bigEndian};

  uint64_t ds64DataSize = 0;
  uint64_t formatTag = 0;
  uint64_t blockAlign = 0;
  int64_t at = 12;
  for (int chunk = 0; chunk < kMaxChunks && at + 8 <= fileSize; ++chunk)
  {
    if (read(at, head, 8) != 8)
      return -1;
    char id[4];
    std::memcpy(id, head, 4);
    const auto size = static_cast<int64_t>(bytes.Get(4, 4));
    const int64_t body = at + 8;
    const int64_t want = size < 40 ? size : 40;
    if (std::memcmp(id, "data", 4) == 0)
    {
      uint64_t declared = static_cast<uint64_t>(size);
      if (rf64 && size == 0xFFFFFFFF)
        declared = ds64DataSize;
      else if (size == 0 || size == 0xFFFFFFFF)
        return -1;
      if (declared == 0 || blockAlign == 0 || !FrameBlocks(formatTag))
        return -1;
      // A size past what a signed count holds still declares more than any file holds.
      return static_cast<int64_t>(std::min<uint64_t>(declared / blockAlign, INT64_MAX));
    }
    if (std::memcmp(id, "ds64", 4) == 0 && rf64 && want >= 16)
    {
      if (read(body, head, 16) != 16)
        return -1;
      ds64DataSize = bytes.Get(8, 8);
    }
    else if (std::memcmp(id, "fmt ", 4) == 0 && want >= 14)
    {
      if (read(body, head, want) != want)
        return -1;
      formatTag = bytes.Get(0, 2);
      blockAlign = bytes.Get(12, 2);
      // The extensible form names its encoding in the first two bytes of its sub-format.
      if (formatTag == 0xFFFE)
        formatTag = want >= 26 ? bytes.Get(24, 2) : 0;
    }
    at = body + size + (size & 1);
  }
  return -1;
}
