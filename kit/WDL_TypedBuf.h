#pragma once
// A resizable array of plain values.
#include <algorithm>
#include <vector>

template <class T>
class WDL_TypedBuf
{
public:
  // Returns the storage after resizing; kept values stay, new ones are value-initialised.
  T* Resize(int newSize)
  {
    mBuf.resize(static_cast<size_t>(std::max(newSize, 0)));
    return Get();
  }
  T* Get() { return mBuf.empty() ? nullptr : mBuf.data(); }
  const T* Get() const { return mBuf.empty() ? nullptr : mBuf.data(); }
  int GetSize() const { return static_cast<int>(mBuf.size()); }
  void Add(const T& value) { mBuf.push_back(value); }
  // Out of range does nothing.
  void Delete(int index)
  {
    if (index >= 0 && index < GetSize())
      mBuf.erase(mBuf.begin() + index);
  }
  int Find(const T& value) const
  {
    auto it = std::find(mBuf.begin(), mBuf.end(), value);
    return it == mBuf.end() ? -1 : static_cast<int>(it - mBuf.begin());
  }
  void Clear() { mBuf.clear(); }

private:
  std::vector<T> mBuf;
};
