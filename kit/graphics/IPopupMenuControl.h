#pragma once
// The editor's own popup menu, drawn over the controls: a panel per open (sub)menu, check marks, separators,
// disabled items, submenus opening beside their item, and scrolling where a menu is taller than the window.
// Mouse: hover highlights and opens submenus, a click chooses, a click outside dismisses; the release of
// the press that opened the menu chooses only after a drag into it. Keys: Up/Down/Home/End move, Right or
// Enter opens a submenu, Left or Escape closes one, Enter or Space chooses, Escape at the top dismisses.
#include <vector>

#include "kit/graphics/IControl.h"
#include "kit/graphics/IPromptProvider.h"

class IPopupMenu;

class IPopupMenuControl : public IControl
{
public:
  // area limits where menus appear; empty: the whole window.
  explicit IPopupMenuControl(const IText& text, const IRECT& area = IRECT());

  // Shows menu under (or above) anchor; done gets the (sub)menu whose chosen item was set, or null.
  void Open(IPopupMenu& menu, const IRECT& anchor, IPromptProvider::MenuDone done);
  // Closes without a choice.
  void Dismiss();
  bool IsOpen() const { return !mPanels.empty(); }

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  // Every key is used while the menu is open.
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  void Draw(IGraphics& g) override;

  // Geometry and state, for the window's redraws and for tests.
  int NPanels() const { return int(mPanels.size()); }
  IPopupMenu* GetPanelMenu(int level) const;
  IRECT GetPanelRect(int level) const;
  // Empty when the item is not shown (scrolled away, or no such panel).
  IRECT GetItemRect(int level, int item) const;
  int GetHighlight(int level) const;
  // The arrows of a scrolling panel (empty when it cannot scroll that way).
  IRECT GetScrollUpRect(int level) const;
  IRECT GetScrollDownRect(int level) const;

private:
  struct Panel
  {
    IPopupMenu* menu = nullptr;
    IRECT rect;
    int highlight = -1;
    int first = 0; // first item shown
    bool scrolls = false;
  };
  struct Hit
  {
    int level = -1;
    int item = -1;
    int scroll = 0; // -1 up arrow, +1 down arrow
  };
  struct Row
  {
    int item;
    IRECT rect;
  };

  IRECT Area() const;
  float RowHeight() const { return mText.mSize + 8.f; }
  float ItemHeight(const IPopupMenu& m, int item) const;
  bool Selectable(const IPopupMenu& m, int item) const;
  std::vector<Row> Rows(const Panel& p) const;
  Hit HitTest(float x, float y) const;
  // A panel for menu with its top-left corner at (x, y); where it does not fit it ends at flipBottom
  // (above) or altRight (to the left) instead, and stays inside the area.
  Panel MakePanel(IPopupMenu& menu, float x, float y, float flipBottom, float altRight) const;
  void OpenSubmenu(int level, int item, bool highlightFirst);
  void CloseBelow(int level);
  void Hover(int level, int item);
  void MoveHighlight(int step, bool fromEnd = false);
  void ScrollTo(Panel& p, int item);
  void Scroll(Panel& p, int rows);
  void Choose(int level, int item);
  void Finish(IPopupMenu* result);
  void UpdateBounds();

  IRECT mArea;
  IRECT mAnchor;
  std::vector<Panel> mPanels;
  IPromptProvider::MenuDone mDone;
  bool mArmed = false;
};
