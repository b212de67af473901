#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

// A fixed-size array of plain values that starts all zero without being written: large blocks
// come from the system as zero pages, so a ring that is mostly never filled costs nothing to
// set up. Zero bits are the value 0 for every type it holds.
template <typename T>
class ZeroedArray
{
  static_assert(std::is_arithmetic_v<T>, "zero bits must be the value 0");

public:
  ZeroedArray() = default;
  // Throws std::bad_alloc.
  explicit ZeroedArray(size_t count)
    : mData(static_cast<T*>(std::calloc(count > 0 ? count : 1, sizeof(T))))
    , mSize(count)
  {
    if (!mData) throw std::bad_alloc();
  }

  T* data() { return mData.get(); }
  const T* data() const { return mData.get(); }
  size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  T& operator[](size_t i) { return mData[i]; }
  const T& operator[](size_t i) const { return mData[i]; }
  T* begin() { return data(); }
  T* end() { return data() + mSize; }

private:
  struct Free
  {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T[], Free> mData;
  size_t mSize = 0;
};
