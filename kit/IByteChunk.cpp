/*
 * Holds state as a flat byte vector that only grows at its end, with reads and overwrites taking
 * explicit positions and checking them against the current size. The typed Put, Get and Overwrite
 * calls and the length-prefixed strings all go through PutBytes, GetBytes and OverwriteBytes.
 */
#include "kit/IByteChunk.h"

#include <algorithm>
#include <limits>

#include "kit/WDL_String.h"

bool IByteChunk::InRange(int pos, int size) const
{
  // The sum is taken in 64 bits, so a pos near INT_MAX plus a size cannot wrap and pass the test.
  return pos >= 0 && size >= 0 && static_cast<int64_t>(pos) + size <= static_cast<int64_t>(mBytes.size());
}

int IByteChunk::PutBytes(const void* data, int size)
{
  // Null data or a non-positive size appends nothing, but the size is still returned.
  if (data && size > 0)
  {
    const auto* p = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), p, p + size);
  }
  return Size();
}

int IByteChunk::GetBytes(void* dest, int size, int startPos) const
{
  if (!dest || !InRange(startPos, size))
    return -1;
  if (size > 0)
    std::memcpy(dest, mBytes.data() + startPos, static_cast<size_t>(size));
  return startPos + size;
}

bool IByteChunk::OverwriteBytes(const void* data, int size, int pos)
{
  if (!data || !InRange(pos, size))
    return false;
  if (size > 0)
    std::memcpy(mBytes.data() + pos, data, static_cast<size_t>(size));
  return true;
}

int IByteChunk::PutStr(const char* str)
{
  const size_t len = str ? std::strlen(str) : 0;
  // Longer text is cut to INT32_MAX bytes, so the stored length always matches the bytes written.
  const int32_t n = static_cast<int32_t>(std::min<size_t>(len, std::numeric_limits<int32_t>::max()));
  Put(&n);
  return PutBytes(str, n);
}

int IByteChunk::GetStr(WDL_String& str, int startPos) const
{
  int32_t len = 0;
  const int pos = Get(&len, startPos);
  // The length field itself must fit, then the text after it.
  if (pos < 0 || len < 0 || !InRange(pos, len))
    return -1;
  if (len > 0)
    str.Set(reinterpret_cast<const char*>(mBytes.data() + pos), len);
  else
    str.Set("");
  return pos + len;
}

int IByteChunk::PutChunk(const IByteChunk* other)
{
  if (other && other != this)
    mBytes.insert(mBytes.end(), other->mBytes.begin(), other->mBytes.end());
  else if (other == this)
  {
    // Inserting a vector's own range into itself is not allowed, so the bytes are copied first.
    std::vector<uint8_t> copy = mBytes;
    mBytes.insert(mBytes.end(), copy.begin(), copy.end());
  }
  return Size();
}

int IByteChunk::Resize(int newSize)
{
  // A negative size empties the chunk.
  mBytes.resize(static_cast<size_t>(std::max(newSize, 0)));
  return Size();
}
