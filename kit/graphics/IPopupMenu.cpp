/*
 * Builds a menu's item list. Each item is owned by its own unique_ptr, so pointers returned by
 * AddItem stay valid while more items are added.
 */
#include "kit/graphics/IPopupMenu.h"

IPopupMenu::Item* IPopupMenu::AddItem(const std::string& text, int flags, int tag)
{
  mItems.push_back(std::make_unique<Item>(text, flags, tag));
  return mItems.back().get();
}

IPopupMenu::Item* IPopupMenu::AddItem(const std::string& text, std::unique_ptr<IPopupMenu> submenu)
{
  mItems.push_back(std::make_unique<Item>(text, std::move(submenu)));
  return mItems.back().get();
}

IPopupMenu::Item* IPopupMenu::AddSeparator() { return AddItem("", Item::kSeparator); }

// The index is reset because it would otherwise name an item that is gone.
void IPopupMenu::Clear()
{
  mItems.clear();
  mChosenItemIdx = -1;
}
