#pragma once
// The editor opened headless and driven by mouse and keys as a user drives it: presses into the graphics
// context, the editor's own menus and text entry, answers at the ticks the host's idle gives.
#include <string>

#include "controls/IBPresetMenuVT.h"
#include "editor/EditorFixture.h"
#include "editor/Orvalen3LayoutTable.h"
#include "graphics_support/MenuItems.h"

class EditorByMouse : public EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    ASSERT_NE(OpenEditor(), nullptr);
    Leave(*mPrompts);
  }
  // Menus and text entries are left to the editor.
  static void Leave(ScriptedPrompts& p)
  {
    p.takeMenus = false;
    p.takeText = false;
  }
  void Click(float x, float y)
  {
    UI()->OnMouseDown(x, y, {});
    UI()->OnMouseUp(x, y, {});
  }
  void Click(const IRECT& r) { Click(r.MW(), r.MH()); }
  IPopupMenuControl* Menu() { return UI()->GetPopupMenuControl(); }
  // The shown item with this text in the panel at level, as a rectangle (empty when there is none).
  IRECT Item(int level, const std::string& text) { return MenuItemRect(*UI(), level, text); }
  void Hover(const IRECT& r) { UI()->OnMouseOver(r.MW(), r.MH(), {}); }
  void Key(int vk, const std::string& text = "") { UI()->OnKeyDown(IKeyPress(text, vk)); }
  IRECT PluginMenuButton() { return UI()->GetControlWithTag(layout::kCtrlTagPluginMenu)->GetRECT(); }
  IRECT PresetName()
  {
    return dynamic_cast<IBPresetMenuVT*>(UI()->GetControlWithTag(layout::kCtrlTagPresetMenu))->mNameRect;
  }
  double Param(int idx) { return Plug().GetParam(idx)->Value(); }
};
