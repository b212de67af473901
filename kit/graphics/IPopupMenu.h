/*
 * Menus own their items and each item may own a submenu, so freeing the root frees the whole tree.
 * Item flags are bits in one int, set and cleared one at a time; each menu, root or submenu, keeps
 * its own chosen index and tag.
 */
#pragma once
// A popup menu: items with text, flags and optional owned submenu; the chosen item is recorded in
// the (sub)menu it belongs to.
#include <memory>
#include <string>
#include <vector>

class IPopupMenu
{
public:
  class Item
  {
  public:
    // Bit values that combine with |; kSeparator makes the item a divider that cannot be
    // highlighted or chosen.
    enum Flags { kNoFlags = 0, kDisabled = 1, kTitle = 2, kChecked = 4, kSeparator = 8 };

    // The tag is a caller number kept with the item; -1 when not given.
    Item(std::string text, int flags = kNoFlags, int tag = -1) : mText(std::move(text)), mFlags(flags), mTag(tag) {}
    // A submenu item gets no flags and tag -1.
    Item(std::string text, std::unique_ptr<IPopupMenu> submenu)
      : mText(std::move(text)), mSubmenu(std::move(submenu))
    {
    }

    const std::string& GetText() const { return mText; }
    void SetText(std::string t) { mText = std::move(t); }
    int GetFlags() const { return mFlags; }
    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetChecked() const { return mFlags & kChecked; }
    bool GetIsSeparator() const { return mFlags & kSeparator; }
    // Sets or clears only the kChecked bit; the other flags are kept.
    void SetChecked(bool c) { mFlags = c ? (mFlags | kChecked) : (mFlags & ~kChecked); }
    void SetEnabled(bool e) { mFlags = e ? (mFlags & ~kDisabled) : (mFlags | kDisabled); }
    int GetTag() const { return mTag; }
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }

  private:
    std::string mText;
    int mFlags = kNoFlags;
    int mTag = -1;
    std::unique_ptr<IPopupMenu> mSubmenu;
  };

  explicit IPopupMenu(std::string rootTitle = "") : mRootTitle(std::move(rootTitle)) {}

  Item* AddItem(const std::string& text, int flags = Item::kNoFlags, int tag = -1);
  Item* AddItem(const std::string& text, std::unique_ptr<IPopupMenu> submenu);
  Item* AddSeparator();
  void Clear();

  int NItems() const { return int(mItems.size()); }
  // Any index out of range, including -1, gives null.
  Item* GetItem(int idx) const { return idx >= 0 && idx < NItems() ? mItems[idx].get() : nullptr; }
  const std::string& GetRootTitle() const { return mRootTitle; }

  // -1 = nothing chosen.
  int GetChosenItemIdx() const { return mChosenItemIdx; }
  // Not range-checked: GetChosenItem then gives null for an index out of range.
  void SetChosenItemIdx(int idx) { mChosenItemIdx = idx; }
  Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }

  // Caller-defined number, e.g. which submenu this is.
  int GetTag() const { return mTag; }
  void SetTag(int tag) { mTag = tag; }

private:
  std::string mRootTitle;
  std::vector<std::unique_ptr<Item>> mItems;
  int mChosenItemIdx = -1;
  int mTag = 0;
};
