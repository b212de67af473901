#pragma once
// A growable byte buffer for state and presets. Values are stored in host byte order
// (little-endian on every target we build). Every read is bounds-checked: a read that
// does not fit returns -1 and leaves the destination untouched.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class WDL_String;

class IByteChunk
{
public:
  // Appends; returns the new size.
  int PutBytes(const void* data, int size);
  // Copies size bytes from startPos; returns the position after them, or -1.
  int GetBytes(void* dest, int size, int startPos) const;

  template <class T>
  int Put(const T* value)
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(value, static_cast<int>(sizeof(T)));
  }
  template <class T>
  int Get(T* value, int startPos) const
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(value, static_cast<int>(sizeof(T)), startPos);
  }
  // Overwrites bytes already in the chunk (size fields written after their content).
  // Returns false when the range is not inside the chunk.
  template <class T>
  bool Overwrite(const T* value, int pos)
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return OverwriteBytes(value, static_cast<int>(sizeof(T)), pos);
  }
  bool OverwriteBytes(const void* data, int size, int pos);

  // An int32 length, then the bytes, no terminator.
  int PutStr(const char* str);
  // Returns the position after the text, or -1 (negative length, or it does not fit).
  int GetStr(WDL_String& str, int startPos) const;

  int PutChunk(const IByteChunk* other);

  void Clear() { mBytes.clear(); }
  // Room for size bytes in all, so that appending up to them moves nothing: a large chunk
  // grown piece by piece would for a moment hold its bytes twice and more.
  void Reserve(int size)
  {
    if (size > 0)
      mBytes.reserve(static_cast<size_t>(size));
  }
  int Size() const { return static_cast<int>(mBytes.size()); }
  // Grows with zero bytes or truncates; returns the new size.
  int Resize(int newSize);
  uint8_t* GetData() { return mBytes.empty() ? nullptr : mBytes.data(); }
  const uint8_t* GetData() const { return mBytes.empty() ? nullptr : mBytes.data(); }
  bool IsEqual(const IByteChunk& other) const { return mBytes == other.mBytes; }

private:
  bool InRange(int pos, int size) const;
  std::vector<uint8_t> mBytes;
};
