#include <gtest/gtest.h>

#include "graphics_support/GraphicsTestSupport.h"
#include "kit/graphics/IPopupMenuControl.h"

namespace
{
// Opens its menu on a press, as the menu buttons do, and notes each answer outside itself.
class MenuButton : public IControl
{
public:
  MenuButton(const IRECT& r, std::vector<std::string>& log) : IControl(r), mLog(log) { Rebuild(); }
  void Rebuild()
  {
    menu = std::make_unique<IPopupMenu>("root");
    menu->AddItem("Alpha");
    menu->AddSeparator();
    menu->AddItem("Beta", IPopupMenu::Item::kDisabled);
    menu->AddItem("Gamma", IPopupMenu::Item::kChecked);
    auto sub = std::make_unique<IPopupMenu>("sub");
    sub->AddItem("One");
    sub->AddItem("Two");
    menu->AddItem("Sub", std::move(sub));
    menu->AddItem("Delta");
  }
  void OnMouseDown(float, float, const IMouseMod&) override { GetUI()->CreatePopupMenu(*this, *menu, mRECT); }
  void OnPopupMenuSelection(IPopupMenu* m, int) override
  {
    mLog.push_back(m ? m->GetRootTitle() + ":" + m->GetChosenItem()->GetText() : "dismissed");
  }
  void Draw(IGraphics&) override {}
  std::unique_ptr<IPopupMenu> menu;

private:
  std::vector<std::string>& mLog;
};

struct MenuFixture
{
  MenuFixture()
  {
    ui.prompts->takeMenus = false;
    ui.g.AttachPopupMenuControl();
    ui.g.EnableMouseOver(true);
    button = ui.Attach<MenuButton>(IRECT(100, 50, 180, 70), log);
  }
  void Click(float x, float y)
  {
    ui.g.OnMouseDown(x, y, IMouseMod());
    ui.g.OnMouseUp(x, y, IMouseMod());
  }
  void Open() { Click(button->GetRECT().MW(), button->GetRECT().MH()); }
  IPopupMenuControl* Menu() { return ui.g.GetPopupMenuControl(); }
  // The centre of an item as shown.
  std::pair<float, float> At(int level, int item)
  {
    const IRECT r = Menu()->GetItemRect(level, item);
    EXPECT_FALSE(r.Empty()) << level << "/" << item;
    return {r.MW(), r.MH()};
  }
  void Hover(int level, int item)
  {
    const auto [x, y] = At(level, item);
    ui.g.OnMouseOver(x, y, IMouseMod());
  }
  void ClickItem(int level, int item)
  {
    const auto [x, y] = At(level, item);
    Click(x, y);
  }
  void Key(int vk) { ui.g.OnKeyDown(IKeyPress("", vk)); }

  std::vector<std::string> log;
  RecordingUI ui;
  MenuButton* button = nullptr;
};
} // namespace

TEST(PopupMenuControl, MouseAloneOpensChoosesInSubmenusAndDismisses)
{
  MenuFixture f;
  f.Open();
  // The release of the opening click chooses nothing; the menu hangs under its button.
  ASSERT_NE(f.Menu(), nullptr);
  EXPECT_TRUE(f.ui.g.IsPopupMenuOpen());
  EXPECT_EQ(f.Menu()->GetPanelRect(0).T, 70.f);
  EXPECT_EQ(f.Menu()->GetPanelRect(0).L, 100.f);

  f.Hover(0, 3);
  EXPECT_EQ(f.Menu()->GetHighlight(0), 3);
  f.Hover(0, 4); // the submenu opens beside its item
  ASSERT_EQ(f.Menu()->NPanels(), 2);
  EXPECT_GE(f.Menu()->GetPanelRect(1).L, f.Menu()->GetPanelRect(0).R - 1.f);
  f.ClickItem(1, 1);
  EXPECT_EQ(f.Menu(), nullptr);
  // The choice completes at the next tick, and the menu counts as open until then.
  EXPECT_TRUE(f.log.empty());
  EXPECT_TRUE(f.ui.g.IsPopupMenuOpen());
  f.ui.Tick();
  EXPECT_EQ(f.log, (std::vector<std::string>{"sub:Two"}));
  EXPECT_FALSE(f.ui.g.IsPopupMenuOpen());

  // A disabled item and a separator choose nothing; a click outside dismisses.
  f.Open();
  f.ClickItem(0, 2);
  f.ClickItem(0, 1);
  ASSERT_NE(f.Menu(), nullptr);
  EXPECT_EQ(f.Menu()->GetHighlight(0), -1);
  f.Click(5, 400);
  EXPECT_EQ(f.Menu(), nullptr);
  f.ui.Tick();
  EXPECT_EQ(f.log.back(), "dismissed");

  // Press on the button, drag into the menu, release on an item.
  f.ui.g.OnMouseDown(110, 60, IMouseMod());
  const auto [x, y] = f.At(0, 5);
  f.ui.g.OnMouseDrag(x, y, x - 110, y - 60, IMouseMod());
  f.ui.g.OnMouseUp(x, y, IMouseMod());
  f.ui.Tick();
  EXPECT_EQ(f.log.back(), "root:Delta");
}

TEST(PopupMenuControl, KeyboardMovesSkipsOpensClosesAndChooses)
{
  MenuFixture f;
  f.Open();
  f.Key(kVK_DOWN);
  EXPECT_EQ(f.Menu()->GetHighlight(0), 0);
  f.Key(kVK_DOWN); // over the separator and the disabled item
  EXPECT_EQ(f.Menu()->GetHighlight(0), 3);
  f.Key(kVK_UP);
  f.Key(kVK_UP); // wraps to the end
  EXPECT_EQ(f.Menu()->GetHighlight(0), 5);
  f.Key(kVK_UP);
  EXPECT_EQ(f.Menu()->GetHighlight(0), 4);
  f.Key(kVK_RIGHT);
  ASSERT_EQ(f.Menu()->NPanels(), 2);
  EXPECT_EQ(f.Menu()->GetHighlight(1), 0);
  f.Key(kVK_ESCAPE); // closes the submenu only
  ASSERT_EQ(f.Menu()->NPanels(), 1);
  f.Key(kVK_LEFT); // nothing to close at the top
  ASSERT_EQ(f.Menu()->NPanels(), 1);
  f.Key(kVK_RETURN); // on a submenu item: opens it
  ASSERT_EQ(f.Menu()->NPanels(), 2);
  f.Key(kVK_END);
  f.Key(kVK_RETURN);
  EXPECT_EQ(f.Menu(), nullptr);
  f.ui.Tick();
  EXPECT_EQ(f.log, (std::vector<std::string>{"sub:Two"}));

  f.Open();
  f.Key(kVK_ESCAPE);
  EXPECT_EQ(f.Menu(), nullptr);
  f.ui.Tick();
  EXPECT_EQ(f.log.back(), "dismissed");
}

TEST(PopupMenuControl, PlacementFlipsAboveMovesLeftAndScrollsTallMenus)
{
  MenuFixture f;
  // Near the bottom: above the button. Near the right edge: the submenu goes left.
  f.button->SetTargetAndDrawRECTs(IRECT(760, 420, 830, 440));
  f.Open();
  const IRECT root = f.Menu()->GetPanelRect(0);
  EXPECT_EQ(root.B, 420.f);
  EXPECT_LE(root.R, 832.f);
  f.Hover(0, 4);
  ASSERT_EQ(f.Menu()->NPanels(), 2);
  EXPECT_LE(f.Menu()->GetPanelRect(1).R, root.L + 1.f);
  f.Key(kVK_ESCAPE);
  f.Key(kVK_ESCAPE);
  f.ui.Tick();

  // Fifty items in a 446-pixel window: the panel fills the height and scrolls.
  f.button->menu = std::make_unique<IPopupMenu>("long");
  for (int i = 0; i < 50; ++i)
    f.button->menu->AddItem("Preset " + std::to_string(i));
  f.button->SetTargetAndDrawRECTs(IRECT(100, 10, 180, 30));
  f.Open();
  IPopupMenuControl* m = f.Menu();
  EXPECT_EQ(m->GetPanelRect(0).H(), 446.f);
  EXPECT_TRUE(m->GetScrollUpRect(0).Empty());
  ASSERT_FALSE(m->GetScrollDownRect(0).Empty());
  EXPECT_TRUE(m->GetItemRect(0, 49).Empty());
  const IRECT down = m->GetScrollDownRect(0);
  f.Click(down.MW(), down.MH()); // a click on the arrow scrolls
  EXPECT_TRUE(m->GetItemRect(0, 0).Empty());
  EXPECT_FALSE(m->GetScrollUpRect(0).Empty());
  f.ui.g.OnMouseWheel(m->GetPanelRect(0).MW(), 200, IMouseMod(), 10.f); // back to the top
  EXPECT_FALSE(m->GetItemRect(0, 0).Empty());
  f.Key(kVK_END); // the keys bring the item they reach into view
  EXPECT_FALSE(m->GetItemRect(0, 49).Empty());
  f.Key(kVK_RETURN);
  f.ui.Tick();
  EXPECT_EQ(f.log.back(), "long:Preset 49");
}

TEST(PopupMenuControl, DrawsOverTheControlsAndRepaintsWhatItUncovers)
{
  MenuFixture f;
  IRECT area;
  f.ui.g.Draw();
  EXPECT_FALSE(f.ui.g.IsDirty(area));
  f.Open();
  ASSERT_TRUE(f.ui.g.IsDirty(area));
  const IRECT panel = f.Menu()->GetPanelRect(0);
  EXPECT_EQ(area.Union(panel), area);
  f.ui.recorder->Clear();
  f.ui.g.Draw();
  const auto texts = f.ui.recorder->Texts();
  for (const char* t : {"Alpha", "Beta", "Gamma", "Sub", "Delta"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
  // Beta is drawn dimmed, Gamma carries a check mark (two strokes) before its text.
  for (const auto& c : f.ui.Of("DrawText"))
    if (c.text == "Beta")
    {
      EXPECT_LT(c.color.R, 200);
    }
  EXPECT_GE(f.ui.Of("DrawLine").size(), 4u); // separator, check mark, submenu arrow
  f.Key(kVK_ESCAPE);
  ASSERT_TRUE(f.ui.g.IsDirty(area));
  EXPECT_EQ(area.Union(panel), area);
}

TEST(PopupMenuControl, QuestionsOfVanishedControlsAndRebuiltMenusAreDropped)
{
  std::vector<std::string> log;
  {
    MenuFixture f;
    f.Open();
    f.Hover(0, 0);
    f.ui.g.RemoveAllControls(); // the menu goes with the controls, nothing is answered
    EXPECT_EQ(f.Menu(), nullptr);
    EXPECT_FALSE(f.ui.g.IsPopupMenuOpen());
    f.ui.Tick();
    EXPECT_TRUE(f.log.empty());
  }
  {
    MenuFixture f;
    f.Open();
    f.ClickItem(0, 0); // chosen, answer waiting for the tick
    // The button rebuilds its menu and opens it again before the tick: only the new question counts.
    f.button->Rebuild();
    f.Open();
    f.ui.Tick();
    EXPECT_TRUE(f.log.empty());
    f.ClickItem(0, 3);
    f.ui.Tick();
    EXPECT_EQ(f.log, (std::vector<std::string>{"root:Gamma"}));
  }
  // The editor closes with a choice made but not yet completed: nothing is answered after it has gone.
  {
    RecordingUI ui;
    ui.prompts->takeMenus = false;
    ui.g.AttachPopupMenuControl();
    auto* b = ui.Attach<MenuButton>(IRECT(100, 50, 180, 70), log);
    ui.g.OnMouseDown(110, 60, IMouseMod());
    const IRECT item = ui.g.GetPopupMenuControl()->GetItemRect(0, 0);
    ui.g.OnMouseDown(item.MW(), item.MH(), IMouseMod());
    ui.g.OnMouseUp(item.MW(), item.MH(), IMouseMod());
    EXPECT_TRUE(ui.g.IsPopupMenuOpen());
    (void)b;
  }
  EXPECT_TRUE(log.empty());
}
