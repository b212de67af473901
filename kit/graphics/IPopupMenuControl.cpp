/*
 * Shows an IPopupMenu as a stack of panels: level 0 is the root, and each deeper panel is the open
 * submenu of the highlighted item in the panel before it. Open builds the root panel at an anchor;
 * mouse, wheel and keys move the highlight, open and close submenus and scroll panels too tall for
 * the area. Choose or Dismiss ends through Finish, which clears the panels and calls the stored
 * callback once, with the menu holding the chosen item or with null. Each change of panels calls
 * UpdateBounds, so the control's rectangle is the union of the panel rectangles. Row layout is
 * never stored: Rows recomputes it from a panel's first shown item.
 */
#include "kit/graphics/IPopupMenuControl.h"

#include <algorithm>
#include <cmath>

#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IKeyText.h"
#include "kit/graphics/IPopupMenu.h"

namespace
{
// Layout sizes in base units; kPad is the margin above the first row and below the last, and the
// inset of text and marks.
constexpr float kPad = 4.f;
constexpr float kCheckColumn = 18.f;
constexpr float kArrowColumn = 16.f;
constexpr float kSeparatorHeight = 9.f;
constexpr float kScrollHeight = 14.f;
constexpr float kMinWidth = 80.f;
constexpr int kWheelRows = 3;

const IColor kBackground(255, 44, 46, 50);
const IColor kFrame(255, 120, 123, 128);
const IColor kHighlight(255, 62, 100, 150);
const IColor kSeparator(255, 90, 93, 98);
const IColor kTextColor(255, 226, 228, 230);
const IColor kDisabledText(255, 120, 122, 126);
} // namespace

// The control starts with an empty rectangle and takes no area until Open. Text is forced to the
// near edge and centred vertically in its row.
IPopupMenuControl::IPopupMenuControl(const IText& text, const IRECT& area) : IControl(IRECT()), mArea(area)
{
  mText = text;
  mText.mAlign = EAlign::Near;
  mText.mVAlign = EVAlign::Middle;
}

// An empty mArea (all zero) means the UI bounds; without a UI, a huge rectangle leaves panels
// unclamped.
IRECT IPopupMenuControl::Area() const
{
  if (!mArea.Empty())
    return mArea;
  return GetUI() ? GetUI()->GetBounds() : IRECT(0.f, 0.f, 1e6f, 1e6f);
}

float IPopupMenuControl::ItemHeight(const IPopupMenu& m, int item) const
{
  const IPopupMenu::Item* it = m.GetItem(item);
  return it && it->GetIsSeparator() ? kSeparatorHeight : RowHeight();
}

bool IPopupMenuControl::Selectable(const IPopupMenu& m, int item) const
{
  const IPopupMenu::Item* it = m.GetItem(item);
  return it && !it->GetIsSeparator() && it->GetEnabled();
}

// Stacks rows from p.first below the top pad (and the scroll-up strip when scrolling) and stops at
// the first row that would pass the bottom limit; 0.01 lets a row that fits exactly survive float
// rounding. Example: T = 0, B = 100, no scrolling, rows 20 high: y starts at 4 with the limit at
// 96, rows end at 24, 44, 64, 84, and 84 + 20 = 104 stops, so 4 rows.
std::vector<IPopupMenuControl::Row> IPopupMenuControl::Rows(const Panel& p) const
{
  std::vector<Row> rows;
  float y = p.rect.T + kPad + (p.scrolls ? kScrollHeight : 0.f);
  const float limit = p.rect.B - kPad - (p.scrolls ? kScrollHeight : 0.f);
  for (int i = p.first; i < p.menu->NItems(); ++i)
  {
    const float h = ItemHeight(*p.menu, i);
    if (y + h > limit + 0.01f)
      break;
    rows.push_back({i, IRECT(p.rect.L, y, p.rect.R, y + h)});
    y += h;
  }
  return rows;
}

// Width: widest text plus check and arrow columns, at least kMinWidth and at most the area width.
// A panel taller than the area shrinks to it and scrolls. If it runs past the right edge it ends
// at altRight instead; if past the bottom, it ends at flipBottom when that keeps its top inside
// the area, else at the area bottom. Example: area B = 300, anchor T = 180, B = 200, h = 150: 200
// + 150 > 300 and 180 - 150 = 30 >= 0, so y = 30 and the panel sits above the anchor.
IPopupMenuControl::Panel IPopupMenuControl::MakePanel(IPopupMenu& menu, float x, float y, float flipBottom,
                                                      float altRight) const
{
  Panel p;
  p.menu = &menu;
  float textW = 0.f, contentH = 2.f * kPad;
  bool hasSubmenu = false;
  for (int i = 0; i < menu.NItems(); ++i)
  {
    const IPopupMenu::Item* it = menu.GetItem(i);
    contentH += ItemHeight(menu, i);
    if (it->GetIsSeparator())
      continue;
    // Without a UI no text is measured and the panel gets kMinWidth.
    if (GetUI())
      textW = std::max(textW, GetUI()->MeasureText(mText, it->GetText()));
    hasSubmenu = hasSubmenu || it->GetSubmenu();
  }
  const IRECT area = Area();
  const float w = std::min(std::max(kMinWidth, textW + kCheckColumn + kArrowColumn + 2.f * kPad + (hasSubmenu ? 4.f : 0.f)),
                           std::max(kMinWidth, area.W()));
  float h = contentH;
  if (h > area.H())
  {
    // At least two scroll strips, the pads and one row, even when the area is smaller than that.
    h = std::max(area.H(), 2.f * (kPad + kScrollHeight) + RowHeight());
    p.scrolls = true;
  }
  if (x + w > area.R)
    x = altRight - w;
  x = std::max(area.L, std::min(x, area.R - w));
  if (y + h > area.B)
    y = flipBottom - h >= area.T ? flipBottom - h : area.B - h;
  y = std::max(area.T, y);
  p.rect = IRECT(x, y, x + w, y + h);
  return p;
}

// Union skips the empty starting rectangle; with no panels the control's rectangle stays empty.
void IPopupMenuControl::UpdateBounds()
{
  IRECT r;
  for (const Panel& p : mPanels)
    r = r.Union(p.rect);
  mRECT = mTargetRECT = r;
  SetDirty(false);
}

// An open menu is dismissed first, so its callback gets null. mArmed starts false so a mouse-up
// comes to nothing until a press or hover inside a panel. The root opens below the anchor,
// left-aligned, flipping above it or ending at its right edge.
void IPopupMenuControl::Open(IPopupMenu& menu, const IRECT& anchor, IPromptProvider::MenuDone done)
{
  if (IsOpen())
    Dismiss();
  mAnchor = anchor;
  mDone = std::move(done);
  mArmed = false;
  menu.SetChosenItemIdx(-1);
  const Panel root = MakePanel(menu, anchor.L, anchor.B, anchor.T, anchor.R);
  mPanels.push_back(root);
  UpdateBounds();
}

void IPopupMenuControl::Dismiss() { Finish(nullptr); }

// The callback is moved out and cleared before it runs, so it runs at most once per Open, and a
// callback that opens a new menu keeps its new callback.
void IPopupMenuControl::Finish(IPopupMenu* result)
{
  mPanels.clear();
  UpdateBounds();
  IPromptProvider::MenuDone done = std::move(mDone);
  mDone = nullptr;
  if (done)
    done(result);
}

IPopupMenu* IPopupMenuControl::GetPanelMenu(int level) const
{
  return level >= 0 && level < NPanels() ? mPanels[std::size_t(level)].menu : nullptr;
}

IRECT IPopupMenuControl::GetPanelRect(int level) const
{
  return level >= 0 && level < NPanels() ? mPanels[std::size_t(level)].rect : IRECT();
}

IRECT IPopupMenuControl::GetItemRect(int level, int item) const
{
  if (level < 0 || level >= NPanels())
    return IRECT();
  for (const Row& r : Rows(mPanels[std::size_t(level)]))
    if (r.item == item)
      return r.rect;
  return IRECT();
}

// -1 when no item is highlighted.
int IPopupMenuControl::GetHighlight(int level) const
{
  return level >= 0 && level < NPanels() ? mPanels[std::size_t(level)].highlight : -1;
}

// Shown only while the panel scrolls and its first item is hidden.
IRECT IPopupMenuControl::GetScrollUpRect(int level) const
{
  if (level < 0 || level >= NPanels())
    return IRECT();
  const Panel& p = mPanels[std::size_t(level)];
  if (!p.scrolls || p.first == 0)
    return IRECT();
  return IRECT(p.rect.L, p.rect.T + kPad, p.rect.R, p.rect.T + kPad + kScrollHeight);
}

// Shown only while the panel scrolls and its last item is not in view.
IRECT IPopupMenuControl::GetScrollDownRect(int level) const
{
  if (level < 0 || level >= NPanels())
    return IRECT();
  const Panel& p = mPanels[std::size_t(level)];
  const auto rows = Rows(p);
  if (!p.scrolls || rows.empty() || rows.back().item >= p.menu->NItems() - 1)
    return IRECT();
  return IRECT(p.rect.L, p.rect.B - kPad - kScrollHeight, p.rect.R, p.rect.B - kPad);
}

// The first panel from the top that contains the point decides: a scroll strip there wins over
// rows, and a point in the pads sets the level but no item.
IPopupMenuControl::Hit IPopupMenuControl::HitTest(float x, float y) const
{
  Hit hit;
  // Deeper panels lie on top.
  for (int level = NPanels() - 1; level >= 0; --level)
  {
    const Panel& p = mPanels[std::size_t(level)];
    if (!p.rect.Contains(x, y))
      continue;
    hit.level = level;
    if (GetScrollUpRect(level).Contains(x, y))
      hit.scroll = -1;
    else if (GetScrollDownRect(level).Contains(x, y))
      hit.scroll = 1;
    else
      for (const Row& r : Rows(p))
        if (r.rect.Contains(x, y))
          hit.item = r.item;
    return hit;
  }
  return hit;
}

// Keeps panels 0..level; does nothing when none lies deeper.
void IPopupMenuControl::CloseBelow(int level)
{
  if (NPanels() > level + 1)
  {
    mPanels.resize(std::size_t(level + 1));
    UpdateBounds();
  }
}

// Deeper panels are closed first, so each level has at most one open submenu; that closing happens
// even when the item then opens nothing. The new panel overlaps its parent by one unit with its
// first row beside the item; with highlightFirst the new, last panel highlights its first
// selectable item.
void IPopupMenuControl::OpenSubmenu(int level, int item, bool highlightFirst)
{
  CloseBelow(level);
  Panel& parent = mPanels[std::size_t(level)];
  const IPopupMenu::Item* it = parent.menu->GetItem(item);
  if (!it || !it->GetSubmenu() || !Selectable(*parent.menu, item))
    return;
  const IRECT row = GetItemRect(level, item);
  IPopupMenu& sub = *it->GetSubmenu();
  sub.SetChosenItemIdx(-1);
  // Beside the item on the right, else on the left of the parent.
  mPanels.push_back(MakePanel(sub, parent.rect.R - 1.f, row.T - kPad, row.B + kPad, parent.rect.L + 1.f));
  if (highlightFirst)
    MoveHighlight(1, true);
  UpdateBounds();
}

// sameOpen is taken before any change: hovering the item whose submenu is already open leaves that
// submenu open. A non-selectable item clears the highlight and closes deeper panels; any other
// item is highlighted, closes what lies deeper and opens its own submenu if it has one.
void IPopupMenuControl::Hover(int level, int item)
{
  Panel& p = mPanels[std::size_t(level)];
  const bool sameOpen = NPanels() > level + 1 && p.highlight == item;
  if (!Selectable(*p.menu, item))
  {
    p.highlight = -1;
    CloseBelow(level);
    SetDirty(false);
    return;
  }
  if (p.highlight != item)
    SetDirty(false);
  p.highlight = item;
  if (sameOpen)
    return;
  CloseBelow(level);
  if (p.menu->GetItem(item)->GetSubmenu())
    OpenSubmenu(level, item, false);
}

// An item above the view becomes the first row; otherwise first advances one row at a time until
// the item is in the last shown row. Does nothing for a panel that does not scroll.
void IPopupMenuControl::ScrollTo(Panel& p, int item)
{
  if (!p.scrolls || item < 0)
    return;
  if (item < p.first)
    p.first = item;
  for (;;)
  {
    const auto rows = Rows(p);
    if (rows.empty() || item <= rows.back().item || p.first >= p.menu->NItems() - 1)
      break;
    ++p.first;
  }
}

// A copy of the panel is probed so p is not touched. Example: 20 equal rows with 8 shown gives
// lastFirst 12, so first 10 scrolled by 3 stops at 12.
void IPopupMenuControl::Scroll(Panel& p, int rows)
{
  if (!p.scrolls)
    return;
  const int lastFirst = [&] {
    // The smallest first row that still shows the last item.
    Panel probe = p;
    probe.first = 0;
    ScrollTo(probe, p.menu->NItems() - 1);
    return probe.first;
  }();
  p.first = std::clamp(p.first + rows, 0, lastFirst);
  SetDirty(false);
}

// Acts on the deepest panel only. With fromEnd the search starts just outside one end and walks
// inward without wrapping; otherwise it starts at the highlight and wraps, so with no highlight
// step 1 lands on item 0 and step -1 on item n - 1. Example: n = 5, highlight 4, step 1 gives 5,
// which wraps to 0. At most n steps are tried, so a menu with nothing selectable keeps its
// highlight.
void IPopupMenuControl::MoveHighlight(int step, bool fromEnd)
{
  Panel& p = mPanels.back();
  const int n = p.menu->NItems();
  if (n == 0)
    return;
  int i = fromEnd ? (step > 0 ? -1 : n) : p.highlight;
  if (i < 0 && step < 0 && !fromEnd)
    i = n;
  for (int k = 0; k < n; ++k)
  {
    i += step;
    if (fromEnd && (i < 0 || i >= n))
      return;
    i = (i % n + n) % n;
    if (Selectable(*p.menu, i))
    {
      p.highlight = i;
      ScrollTo(p, i);
      SetDirty(false);
      return;
    }
  }
}

// Items with submenus are not chosen. The index is stored in the menu owning the item, which may
// be a submenu, and Finish passes that menu.
void IPopupMenuControl::Choose(int level, int item)
{
  IPopupMenu* m = mPanels[std::size_t(level)].menu;
  if (!Selectable(*m, item) || m->GetItem(item)->GetSubmenu())
    return;
  m->SetChosenItemIdx(item);
  Finish(m);
}

// A press outside every panel dismisses; a press inside arms the next mouse-up.
void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const Hit hit = HitTest(x, y);
  if (hit.level < 0)
  {
    Dismiss();
    return;
  }
  mArmed = true;
  Panel& p = mPanels[std::size_t(hit.level)];
  if (hit.scroll)
    Scroll(p, hit.scroll);
  else if (hit.item >= 0)
    Hover(hit.level, hit.item);
}

// A release chooses only over an item, not over a scroll strip, and only after a press or hover
// has armed the control.
void IPopupMenuControl::OnMouseUp(float x, float y, const IMouseMod&)
{
  if (!mArmed)
    return;
  const Hit hit = HitTest(x, y);
  if (hit.level >= 0 && hit.item >= 0 && !hit.scroll)
    Choose(hit.level, hit.item);
}

// Dragging hovers like moving, so press, drag and release chooses the item under the release.
void IPopupMenuControl::OnMouseDrag(float x, float y, float, float, const IMouseMod& mod) { OnMouseOver(x, y, mod); }

void IPopupMenuControl::OnMouseOver(float x, float y, const IMouseMod&)
{
  const Hit hit = HitTest(x, y);
  if (hit.level < 0 || hit.item < 0 || hit.scroll)
    return;
  mArmed = true;
  Hover(hit.level, hit.item);
}

// Wheel up (d > 0) scrolls towards the first row by kWheelRows. Deeper submenus are closed first.
void IPopupMenuControl::OnMouseWheel(float x, float y, const IMouseMod&, float d)
{
  const Hit hit = HitTest(x, y);
  if (hit.level >= 0 && d != 0.f)
  {
    CloseBelow(hit.level);
    Scroll(mPanels[std::size_t(hit.level)], d > 0.f ? -kWheelRows : kWheelRows);
  }
}

// Acts on the deepest panel and returns true for every key while open, including keys it ignores.
bool IPopupMenuControl::OnKeyDown(float, float, const IKeyPress& key)
{
  if (!IsOpen())
    return false;
  const int level = NPanels() - 1;
  Panel& p = mPanels.back();
  // Typed text moves nothing, whatever its key code ("(" and Down may share one); a blank chooses.
  if (TypesText(key) && key.utf8 != " ")
    return true;
  switch (key.VK)
  {
  case kVK_DOWN: MoveHighlight(1); break;
  case kVK_UP: MoveHighlight(-1); break;
  case kVK_HOME: MoveHighlight(1, true); break;
  case kVK_END: MoveHighlight(-1, true); break;
  // Opens the highlighted item's submenu and highlights its first selectable item.
  case kVK_RIGHT:
    if (p.highlight >= 0 && p.menu->GetItem(p.highlight)->GetSubmenu())
      OpenSubmenu(level, p.highlight, true);
    break;
  // Closes only the deepest submenu; on the root it does nothing.
  case kVK_LEFT:
    if (level > 0)
      CloseBelow(level - 1);
    break;
  // Closes one level; on the root it dismisses the whole menu.
  case kVK_ESCAPE:
    if (level > 0)
      CloseBelow(level - 1);
    else
      Dismiss();
    break;
  case kVK_RETURN:
  case kVK_SPACE:
    if (p.highlight >= 0)
    {
      if (p.menu->GetItem(p.highlight)->GetSubmenu())
        OpenSubmenu(level, p.highlight, true);
      else
        Choose(level, p.highlight);
    }
    break;
  default: break;
  }
  return true;
}

// Panels are drawn from the root down, so deeper panels lie on top, as HitTest assumes.
void IPopupMenuControl::Draw(IGraphics& g)
{
  for (std::size_t level = 0; level < mPanels.size(); ++level)
  {
    const Panel& p = mPanels[level];
    g.FillRect(kBackground, p.rect);
    g.DrawRect(kFrame, p.rect);
    for (const Row& row : Rows(p))
    {
      const IPopupMenu::Item& it = *p.menu->GetItem(row.item);
      const IRECT& r = row.rect;
      if (it.GetIsSeparator())
      {
        g.DrawLine(kSeparator, r.L + kPad, r.MH(), r.R - kPad, r.MH());
        continue;
      }
      // An item whose submenu is open stays highlighted.
      if (row.item == p.highlight)
        g.FillRect(kHighlight, IRECT(r.L + 1.f, r.T, r.R - 1.f, r.B));
      IText t = mText;
      t.mFGColor = it.GetEnabled() ? kTextColor : kDisabledText;
      if (it.GetChecked())
      {
        // The check mark is two lines sized from the text size: s = 0.3 * 14 = 4.2 for size 14.
        const float cx = r.L + kPad + kCheckColumn / 2.f, cy = r.MH(), s = mText.mSize * 0.3f;
        g.DrawLine(t.mFGColor, cx - s, cy, cx - s * 0.3f, cy + s * 0.7f, nullptr, 1.5f);
        g.DrawLine(t.mFGColor, cx - s * 0.3f, cy + s * 0.7f, cx + s, cy - s * 0.8f, nullptr, 1.5f);
      }
      g.DrawText(t, it.GetText(), IRECT(r.L + kPad + kCheckColumn, r.T, r.R - kArrowColumn, r.B));
      if (it.GetSubmenu())
      {
        const float ax = r.R - kPad - kArrowColumn / 2.f, ay = r.MH(), s = mText.mSize * 0.25f;
        g.DrawLine(t.mFGColor, ax - s / 2.f, ay - s, ax + s / 2.f, ay, nullptr, 1.5f);
        g.DrawLine(t.mFGColor, ax + s / 2.f, ay, ax - s / 2.f, ay + s, nullptr, 1.5f);
      }
    }
    for (int dir : {-1, 1})
    {
      const IRECT a = dir < 0 ? GetScrollUpRect(int(level)) : GetScrollDownRect(int(level));
      if (a.Empty())
        continue;
      const float s = 4.f, cx = a.MW(), cy = a.MH();
      // dir flips the chevron: for -1 the middle point is above the ends (an up arrow), for 1
      // below them.
      g.DrawLine(kTextColor, cx - s, cy + dir * -s / 2.f, cx, cy + dir * s / 2.f, nullptr, 1.5f);
      g.DrawLine(kTextColor, cx, cy + dir * s / 2.f, cx + s, cy + dir * -s / 2.f, nullptr, 1.5f);
    }
  }
}
