#pragma once
// A list of owned objects addressed by index. Get() out of range gives null.
#include <memory>
#include <utility>
#include <vector>

template <class T>
class WDL_PtrList
{
public:
  WDL_PtrList() = default;
  WDL_PtrList(const WDL_PtrList&) = delete;
  WDL_PtrList& operator=(const WDL_PtrList&) = delete;
  WDL_PtrList(WDL_PtrList&&) noexcept = default;
  WDL_PtrList& operator=(WDL_PtrList&&) noexcept = default;

  // Takes ownership; returns the stored object.
  T* Add(std::unique_ptr<T> item)
  {
    mList.push_back(std::move(item));
    return mList.back().get();
  }
  T* Insert(int index, std::unique_ptr<T> item)
  {
    if (index < 0 || index > GetSize())
      index = GetSize();
    return mList.insert(mList.begin() + index, std::move(item))->get();
  }
  T* Get(int index) const { return (index >= 0 && index < GetSize()) ? mList[static_cast<size_t>(index)].get() : nullptr; }
  T* GetLast() const { return mList.empty() ? nullptr : mList.back().get(); }
  int GetSize() const { return static_cast<int>(mList.size()); }
  int Find(const T* item) const
  {
    for (int i = 0; i < GetSize(); ++i)
      if (mList[static_cast<size_t>(i)].get() == item)
        return i;
    return -1;
  }
  // Deletes the object at index; out of range does nothing.
  void Delete(int index)
  {
    if (index >= 0 && index < GetSize())
      mList.erase(mList.begin() + index);
  }
  // Hands the object at index back to the caller and removes it from the list.
  std::unique_ptr<T> Release(int index)
  {
    if (index < 0 || index >= GetSize())
      return nullptr;
    std::unique_ptr<T> item = std::move(mList[static_cast<size_t>(index)]);
    mList.erase(mList.begin() + index);
    return item;
  }
  void Empty() { mList.clear(); }

private:
  std::vector<std::unique_ptr<T>> mList;
};
