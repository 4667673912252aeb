// Menus of hosted views used as a person does through the windows: a picker in the menu style opens its
// menu at the drawn control and stores the chosen option, and a view's context menu opens at a secondary
// click and runs the chosen entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/controls.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/menu_window.h"
#include "platform/ui/context_menu.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace {

using namespace ui;
using appkit::Event;
using appkit::EventType;
using appkit::MenuWindow;
using ui::testing::picker;
using ui::testing::text;
using ui::testing::WindowHost;

// A text-size picker and what it holds.
class TextSize final : public View {
 public:
  AnyView body() const override {
    return VStack(Picker<std::string>("Text Size", size_.binding(),
                                      {{"small", "Small"}, {"medium", "Medium"}, {"large", "Large"}}),
                  Text::verbatim("size " + *size_));
  }
  State<std::string> size_{"small"};
};

// The centre of an item's row of the open menu, in the menu window's coordinates.
Point itemCentre(const MenuWindow& menu, std::size_t index) {
  const auto row = menu.menuView().rectOfItem(index);
  return menu.menuView().convertPointToView({row.midX(), row.midY()}, nullptr);
}

// A click at a point of the open menu's window.
void clickInMenu(WindowHost& host, const std::shared_ptr<MenuWindow>& menu, Point point) {
  appkit::dispatchEvent(Event::mouseEvent(EventType::leftMouseDown, point), menu);
  appkit::dispatchEvent(Event::mouseEvent(EventType::leftMouseUp, point), menu);
  host.settle();
}

// The drawn pop-up button of a picker: the control part of its frame, after its title.
Rect drawnControl(WindowHost& host, const ui::testing::ViewRef& view) {
  auto control = host.platformView(view);
  if (!control) return {};
  return control->convertRectToView(control->bounds(), nullptr);
}

TEST(MenuPickers, AClickAtTheDrawnPickerOpensItsMenuAndAClickOnAnItemStoresTheChoice) {
  WindowHost host{TextSize(), {400, 300}};
  const auto control = drawnControl(host, host.find(picker("Text Size")));
  ASSERT_GT(control.width(), 0);
  // The control sits after the title, not over it.
  EXPECT_GT(control.minX(), host.frame(picker("Text Size")).minX());
  host.click(Point{control.midX(), control.midY()});
  auto menu = MenuWindow::current();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> titles;
  for (const auto& item : menu->menu()->items()) titles.push_back(item->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"Small", "Medium", "Large"}));
  EXPECT_EQ(menu->menu()->items()[0]->state(), appkit::MenuItem::State::on);

  clickInMenu(host, menu, itemCentre(*menu, 2));
  EXPECT_EQ(MenuWindow::current(), nullptr);
  EXPECT_TRUE(host.exists(text("size large")));
  auto button = std::dynamic_pointer_cast<appkit::PopUpButton>(host.platformView(host.find(picker("Text Size"))));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->titleOfSelectedItem(), "Large");
}

TEST(MenuPickers, TheKeyboardOpensAFocusedPicker) {
  WindowHost host{TextSize(), {400, 300}};
  host.pressTab();  // the picker is in the key-view loop
  auto button = std::dynamic_pointer_cast<appkit::PopUpButton>(host.platformView(host.find(picker("Text Size"))));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(host.firstResponder(), button);
  host.press(appkit::KeyCode::downArrow);
  ASSERT_NE(MenuWindow::current(), nullptr);
  host.press(appkit::KeyCode::downArrow);
  host.pressReturn();
  EXPECT_TRUE(host.exists(text("size medium")));

}

TEST(MenuPickers, ADisabledPickerOpensNoMenu) {
  WindowHost host{AnyView(TextSize()).disabled(true), {400, 300}};
  const auto control = drawnControl(host, host.find(picker("Text Size")));
  host.click(Point{control.midX(), control.midY()});
  EXPECT_EQ(MenuWindow::current(), nullptr);
  host.pressTab();
  EXPECT_EQ(host.firstResponder(), nullptr);
}

// A row with a context menu beside a plain text.
class Row final : public View {
 public:
  AnyView body() const override {
    auto log = log_;
    return VStack(contextMenu(Text::verbatim("message").frame(200, 40),
                              {MenuEntry::item("Send Again", [log] { log.set(*log + "again;"); }),
                               MenuEntry::separator(),
                               MenuEntry::item("Delete", [log] { log.set(*log + "delete;"); })}),
                  Text::verbatim("log " + *log_));
  }
  State<std::string> log_{""};
};

TEST(ContextMenus, ASecondaryClickOnTheViewOpensItsMenuAtThePointerAndRunsTheChosenEntry) {
  WindowHost host{Row(), {400, 300}};
  const auto area = host.frame(text("message"));
  const Point pointer{area.minX() + 20, area.minY() + 10};
  appkit::dispatchEvent(Event::mouseEvent(EventType::rightMouseDown, pointer), host.windowPointer());
  appkit::dispatchEvent(Event::mouseEvent(EventType::rightMouseUp, pointer), host.windowPointer());
  host.settle();
  auto menu = MenuWindow::current();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> titles;
  for (const auto& item : menu->menu()->items()) titles.push_back(item->isSeparatorItem() ? "—" : item->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"Send Again", "—", "Delete"}));
  EXPECT_EQ(appkit::windowPoint(host.window(), {menu->frame().minX(), menu->frame().maxY()}), pointer);
  clickInMenu(host, menu, itemCentre(*menu, 2));
  EXPECT_TRUE(host.exists(text("log delete;")));

  // A secondary click elsewhere opens nothing; the Menu key opens the menu of the row clicked last.
  appkit::dispatchEvent(Event::mouseEvent(EventType::rightMouseDown, {350, 250}), host.windowPointer());
  host.settle();
  EXPECT_EQ(MenuWindow::current(), nullptr);
  host.click(Point{area.midX(), area.midY()});
  host.press(appkit::KeyCode::contextualMenu);
  ASSERT_NE(MenuWindow::current(), nullptr);
  host.press(appkit::KeyCode::downArrow);
  host.pressReturn();
  EXPECT_TRUE(host.exists(text("log delete;again;")));
}

// A pull-down menu of widths under a label.
class Widths final : public View {
 public:
  AnyView body() const override {
    auto width = width_;
    auto item = [width](const char* title, int value) {
      return Button(title, [width, value] { width.set(value); });
    };
    return VStack(Menu("Width", {item("Small", 300), item("Huge", 800)}),
                  Text::verbatim("width " + std::to_string(*width_)));
  }
  State<int> width_{400};
};

TEST(PullDownMenus, AClickOnTheLabelOpensTheItemsBelowItAndAnItemRunsItsButton) {
  WindowHost host{Widths(), {400, 300}};
  const auto label = host.frame(ui::testing::type("Menu"));
  host.click(Point{label.midX(), label.midY()});
  auto menu = MenuWindow::current();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> titles;
  for (const auto& item : menu->menu()->items()) {
    titles.push_back(item->title());
    EXPECT_EQ(item->state(), appkit::MenuItem::State::off);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Small", "Huge"}));
  // Its top-left corner at the label's bottom-left one.
  EXPECT_EQ(appkit::windowPoint(host.window(), {menu->frame().minX(), menu->frame().maxY()}),
            (Point{label.minX(), label.maxY()}));
  clickInMenu(host, menu, itemCentre(*menu, 1));
  EXPECT_TRUE(host.exists(text("width 800")));
}

}  // namespace
