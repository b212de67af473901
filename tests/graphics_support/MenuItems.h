#pragma once
// Where the editor's own open menu shows an item, for tests that click it as a user does.
#include <string>

#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IPopupMenu.h"
#include "kit/graphics/IPopupMenuControl.h"

// The shown item with this text in the panel at level, as a rectangle (empty when there is none).
inline IRECT MenuItemRect(IGraphics& g, int level, const std::string& text)
{
  IPopupMenuControl* menu = g.GetPopupMenuControl();
  IPopupMenu* m = menu ? menu->GetPanelMenu(level) : nullptr;
  for (int i = 0; m && i < m->NItems(); ++i)
    if (m->GetItem(i)->GetText() == text)
      return menu->GetItemRect(level, i);
  return IRECT();
}
