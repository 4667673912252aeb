// Menus a person opens and chooses from: a pop-up button's menu and context menus, shown in a window of
// their own in front of every other, placed on the screen they open on, used with clicks and keys and
// closed by a click anywhere else.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/controls.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/event_monitor.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/responder.h"
#include "tests/platform/appkit/desktop_fixture.h"

namespace appkittest {
namespace {

using appkit::Event;
using appkit::EventType;
using appkit::MenuItem;
using appkit::MenuWindow;
using appkit::ModifierFlags;
using foundation::Point;
using foundation::Rect;
namespace KeyCode = appkit::KeyCode;

// A view that takes keyboard focus when clicked, as a row of a list does.
class FocusableView final : public appkit::View, public appkit::Responder {
 public:
  using appkit::View::View;
  bool acceptsFirstResponder() const override { return true; }
};

class Menus : public DesktopTest {
 protected:
  // A titled window at `frame` with an empty content view, shown and key.
  std::shared_ptr<appkit::StyledWindow> shownWindow(Rect frame = {100, 100, 400, 300}) {
    auto window = titledWindow("Quillo Settings", frame);
    window->setContentView(std::make_shared<appkit::View>());
    window->makeKeyAndOrderFront();
    return window;
  }

  // A pop-up button of the text-size items at `frame` of the window's content, the first item selected.
  std::shared_ptr<appkit::PopUpButton> popUpIn(appkit::Window& window, Rect frame = {20, 20, 150, 22}) {
    auto button = std::make_shared<appkit::PopUpButton>(frame);
    button->setItemTitles({"Small", "Medium", "Large", "Xlarge"});
    button->selectItemAtIndex(0);
    window.contentView()->addSubview(button);
    return button;
  }

  // The centre of a view on the screen.
  static Point centreOf(const appkit::View& view) {
    const auto bounds = view.bounds();
    return appkit::screenPoint(*view.window(),
                               view.convertPointToView({bounds.midX(), bounds.midY()}, nullptr));
  }
  // The centre of an item's row of the open menu on the screen.
  static Point centreOfItem(const MenuWindow& menu, std::size_t index) {
    const auto row = menu.menuView().rectOfItem(index);
    return appkit::screenPoint(menu, menu.menuView().convertPointToView({row.midX(), row.midY()}, nullptr));
  }
  static std::vector<std::string> checkedTitles(const appkit::Menu& menu) {
    std::vector<std::string> titles;
    for (const auto& item : menu.items()) {
      if (item->state() == MenuItem::State::on) titles.push_back(item->title());
    }
    return titles;
  }

  // The application's window that takes a press at a global point, front to back, as the window server
  // sees them.
  std::shared_ptr<appkit::StyledWindow> windowAt(Point global) {
    const auto record = desktop.windowServer().windowAt(global);
    if (!record) return nullptr;
    for (const auto& window : appkit::Application::shared().windows()) {
      if (window->windowNumber() == record->number) return window;
    }
    return nullptr;
  }
  // A person presses a button of the pointer at a global point: the window server hears of it, then the
  // window there gets the event at that point of its content.
  void press(Point global, EventType type = EventType::leftMouseDown) {
    desktop.windowServer().click(global);
    if (auto window = windowAt(global))
      appkit::dispatchEvent(Event::mouseEvent(type, appkit::windowPoint(*window, global)), window);
    loop.runUntilIdle();
  }
  // The pointer moves (or drags) to a global point over `window`, or the button is released there.
  void pointerEvent(const std::shared_ptr<appkit::StyledWindow>& window, EventType type, Point global) {
    appkit::dispatchEvent(Event::mouseEvent(type, appkit::windowPoint(*window, global)), window);
    loop.runUntilIdle();
  }
  void click(Point global) {
    auto window = windowAt(global);
    press(global);
    if (window) pointerEvent(window, EventType::leftMouseUp, global);
  }
  void rightClick(Point global) {
    auto window = windowAt(global);
    press(global, EventType::rightMouseDown);
    if (window) pointerEvent(window, EventType::rightMouseUp, global);
  }
  void key(std::uint16_t code, std::string characters = {}, ModifierFlags modifiers = {}) {
    appkit::dispatchEvent(Event::keyEvent(EventType::keyDown, code, modifiers, std::move(characters)));
    loop.runUntilIdle();
  }
  void type(const std::string& text) {
    for (char c : text) key(0, std::string(1, c));
  }
  static std::string highlightedTitle() {
    auto menu = MenuWindow::current();
    if (!menu || !menu->menuView().highlightedIndex()) return {};
    return menu->menu()->items()[*menu->menuView().highlightedIndex()]->title();
  }
};

TEST_F(Menus, AClickOnAPopUpButtonOpensItsMenuInFrontOverTheButtonAndAClickOnAnItemChoosesIt) {
  auto window = shownWindow();
  auto button = popUpIn(*window);
  int actions = 0;
  button->action = [&] { ++actions; };

  click(centreOf(*button));
  auto menu = MenuWindow::current();
  ASSERT_NE(menu, nullptr);
  // A window of its own in front of every other, at the pop-up menu level.
  const auto shown = desktop.windowServer().windowsOnScreen();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.front().number, menu->windowNumber());
  EXPECT_EQ(shown.front().level, appkit::StyledWindow::Level::popUpMenu);
  EXPECT_TRUE(window->isKeyWindow());
  // Every item, the selected one checked and highlighted, its row across the button with its title where
  // the button shows it.
  EXPECT_EQ(menu->menu(), button->itemMenu());
  EXPECT_EQ(checkedTitles(*menu->menu()), std::vector<std::string>{"Small"});
  EXPECT_EQ(highlightedTitle(), "Small");
  EXPECT_EQ(centreOfItem(*menu, 0).y, centreOf(*button).y);
  const auto buttonFrame = button->convertRectToView(button->bounds(), nullptr);
  EXPECT_EQ(menu->frame().minX() + appkit::MenuView::kCheckColumnWidth,
            window->frame().minX() + buttonFrame.minX() + appkit::PopUpButton::kTitleInset);
  EXPECT_GE(menu->frame().maxX(), window->frame().minX() + buttonFrame.maxX());
  EXPECT_EQ(actions, 0);

  click(centreOfItem(*menu, 2));
  EXPECT_EQ(MenuWindow::current(), nullptr);
  EXPECT_EQ(desktop.windowServer().windowsOnScreen().size(), 1u);
  EXPECT_EQ(button->indexOfSelectedItem(), 2);
  EXPECT_EQ(button->titleOfSelectedItem(), "Large");
  EXPECT_EQ(checkedTitles(*button->itemMenu()), std::vector<std::string>{"Large"});
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(Menus, TheMenuReachesBeyondItsWindow) {
  auto window = shownWindow({300, 300, 200, 60});
  auto button = popUpIn(*window, {10, 30, 150, 22});
  button->selectItemAtIndex(2);
  click(centreOf(*button));
  auto menu = MenuWindow::current();
  ASSERT_NE(menu, nullptr);
  // Four rows around the button of a window 60 points high: above and below the window.
  EXPECT_GT(menu->frame().maxY(), window->frame().maxY());
  EXPECT_LT(menu->frame().minY(), window->frame().minY());
  // A click on an item outside the window is the menu's.
  ASSERT_FALSE(window->frame().contains(centreOfItem(*menu, 0)));
  click(centreOfItem(*menu, 0));
  EXPECT_EQ(button->titleOfSelectedItem(), "Small");
}

TEST_F(Menus, TheKeysOpenMoveThroughTypeAheadAndChooseOrCloseWithoutAChange) {
  auto window = shownWindow();
  auto button = popUpIn(*window);
  auto other = popUpIn(*window, {20, 60, 150, 22});
  int actions = 0;
  button->action = [&] { ++actions; };
  int monitored = 0;
  auto monitor = appkit::addLocalMonitorForEvents(appkit::EventTypeMask::of(EventType::keyDown), [&](const Event& e) {
    ++monitored;
    return std::optional<Event>(e);
  });
  ASSERT_TRUE(appkit::makeFirstResponder(*window, button));

  key(KeyCode::space, " ");  // opens on the selected item
  ASSERT_NE(MenuWindow::current(), nullptr);
  EXPECT_EQ(highlightedTitle(), "Small");
  EXPECT_EQ(monitored, 1);
  key(KeyCode::downArrow, appkit::SpecialKey::downArrow.characters());
  key(KeyCode::downArrow, appkit::SpecialKey::downArrow.characters());
  EXPECT_EQ(highlightedTitle(), "Large");
  key(KeyCode::escape, "\x1b");
  EXPECT_EQ(MenuWindow::current(), nullptr);
  EXPECT_EQ(button->titleOfSelectedItem(), "Small");
  EXPECT_EQ(actions, 0);
  // While it was open no monitor saw a key.
  EXPECT_EQ(monitored, 1);

  key(KeyCode::downArrow, appkit::SpecialKey::downArrow.characters());
  ASSERT_NE(MenuWindow::current(), nullptr);
  type("x");
  EXPECT_EQ(highlightedTitle(), "Xlarge");
  key(KeyCode::upArrow, appkit::SpecialKey::upArrow.characters());
  EXPECT_EQ(highlightedTitle(), "Large");
  key(KeyCode::returnKey, "\r");
  EXPECT_EQ(MenuWindow::current(), nullptr);
  EXPECT_EQ(button->titleOfSelectedItem(), "Large");
  EXPECT_EQ(actions, 1);

  // Characters typed together make one prefix; after a pause they start a new one.
  key(KeyCode::upArrow, appkit::SpecialKey::upArrow.characters());
  type("me");
  EXPECT_EQ(highlightedTitle(), "Medium");
  advance(std::chrono::seconds(2));
  type("s");
  EXPECT_EQ(highlightedTitle(), "Small");
  // Home and End reach the ends; the highlight stops there.
  key(0, appkit::SpecialKey::end.characters());
  EXPECT_EQ(highlightedTitle(), "Xlarge");
  key(KeyCode::downArrow, appkit::SpecialKey::downArrow.characters());
  EXPECT_EQ(highlightedTitle(), "Xlarge");
  key(KeyCode::returnKey, "\r");
  EXPECT_EQ(button->titleOfSelectedItem(), "Xlarge");
  EXPECT_EQ(other->titleOfSelectedItem(), "Small");
  appkit::removeMonitor(monitor);
}

TEST_F(Menus, AClickAnywhereElseClosesTheMenuAndGoesNoFurther) {
  auto window = shownWindow();
  auto button = popUpIn(*window);
  auto push = std::make_shared<appkit::Button>(Rect(250, 200, 100, 24));
  int pushes = 0;
  push->action = [&] { ++pushes; };
  window->contentView()->addSubview(push);

  // On another view of the window: the menu closes, the view there is not clicked.
  click(centreOf(*button));
  ASSERT_NE(MenuWindow::current(), nullptr);
  click(centreOf(*push));
  EXPECT_EQ(MenuWindow::current(), nullptr);
  EXPECT_EQ(pushes, 0);
  click(centreOf(*push));
  EXPECT_EQ(pushes, 1);

  // On the pop-up button itself: it closes, and does not open again.
  click(centreOf(*button));
  ASSERT_NE(MenuWindow::current(), nullptr);
  click(centreOf(*button));
  EXPECT_EQ(MenuWindow::current(), nullptr);

  // On the desktop beyond every window of the program.
  click(centreOf(*button));
  ASSERT_NE(MenuWindow::current(), nullptr);
  click({1300, 850});
  EXPECT_EQ(MenuWindow::current(), nullptr);
  EXPECT_EQ(button->titleOfSelectedItem(), "Small");
  EXPECT_TRUE(desktop.windowServer().windowsOnScreen().size() == 1u);
}

TEST_F(Menus, PressingDraggingAndReleasingOverAnItemChoosesItButAnUnsteadyClickDoesNot) {
  auto window = shownWindow();
  auto button = popUpIn(*window);
  const auto start = centreOf(*button);
  press(start);
  auto menu = MenuWindow::current();
  ASSERT_NE(menu, nullptr);
  pointerEvent(window, EventType::leftMouseDragged, {start.x + 1, start.y});
  pointerEvent(window, EventType::leftMouseUp, {start.x + 1, start.y});
  ASSERT_EQ(MenuWindow::current(), menu);

  const auto target = centreOfItem(*menu, 3);
  pointerEvent(window, EventType::leftMouseDragged, {start.x + 1, start.y});
  pointerEvent(window, EventType::leftMouseDragged, target);
  EXPECT_EQ(highlightedTitle(), "Xlarge");
  pointerEvent(window, EventType::leftMouseUp, target);
  EXPECT_EQ(MenuWindow::current(), nullptr);
  EXPECT_EQ(button->titleOfSelectedItem(), "Xlarge");
}

TEST_F(Menus, ASecondaryClickOpensTheViewsContextMenuAtThePointerAndTheKeyboardAtTheFocusedView) {
  auto window = shownWindow();
  auto row = std::make_shared<FocusableView>(Rect(20, 40, 300, 60));
  auto inside = std::make_shared<appkit::View>(Rect(10, 10, 50, 20));
  row->addSubview(inside);
  window->contentView()->addSubview(row);
  std::vector<std::string> chosen;
  auto menu = std::make_shared<appkit::Menu>();
  menu->addItem("Send Again")->setAction([&] { chosen.push_back("Send Again"); });
  menu->addItem(MenuItem::separatorItem());
  auto disabled = menu->addItem("Copy");
  disabled->setAction([&] { chosen.push_back("Copy"); });
  disabled->setEnabled(false);
  menu->addItem("Delete")->setAction([&] { chosen.push_back("Delete"); });
  row->setMenu(menu);

  // A secondary click on a view inside the row: the row's menu, its top-left corner at the pointer,
  // nothing highlighted; the row took the keyboard.
  const Point pointer = centreOf(*inside);
  rightClick(pointer);
  auto open = MenuWindow::current();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->menu(), menu);
  EXPECT_EQ(open->frame().minX(), pointer.x);
  EXPECT_EQ(open->frame().maxY(), pointer.y);
  EXPECT_EQ(highlightedTitle(), "");
  EXPECT_EQ(appkit::firstResponder(*window), row);
  // The separator and the disabled item are passed over.
  key(KeyCode::downArrow, appkit::SpecialKey::downArrow.characters());
  key(KeyCode::downArrow, appkit::SpecialKey::downArrow.characters());
  EXPECT_EQ(highlightedTitle(), "Delete");
  click(centreOfItem(*open, 2));  // the disabled item: nothing happens
  EXPECT_EQ(MenuWindow::current(), open);
  click(centreOfItem(*open, 3));
  EXPECT_EQ(chosen, std::vector<std::string>{"Delete"});
  EXPECT_EQ(MenuWindow::current(), nullptr);

  // The Menu key and Shift-F10 open it at the focused row.
  key(KeyCode::contextualMenu);
  open = MenuWindow::current();
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(window->frame().contains({open->frame().minX(), open->frame().maxY()}));
  key(KeyCode::returnKey, "\r");  // nothing highlighted: nothing chosen, the menu stays
  EXPECT_EQ(MenuWindow::current(), open);
  key(KeyCode::escape, "\x1b");
  key(KeyCode::f10, appkit::SpecialKey::functionKey(10).characters(), ModifierFlags::shift);
  ASSERT_NE(MenuWindow::current(), nullptr);
  key(KeyCode::downArrow, appkit::SpecialKey::downArrow.characters());
  key(KeyCode::returnKey, "\r");
  EXPECT_EQ(chosen, (std::vector<std::string>{"Delete", "Send Again"}));
  // F10 without Shift is no request for the menu.
  key(KeyCode::f10, appkit::SpecialKey::functionKey(10).characters());
  EXPECT_EQ(MenuWindow::current(), nullptr);
}

TEST_F(Menus, AMenuStaysOnTheScreenItOpensOnAndTurnsAwayFromItsEdges) {
  desktop.setScreens({desktop::Screen(Rect(0, 0, 1440, 900)), desktop::Screen(Rect(1440, -200, 1280, 1024))});
  // A window on the second screen, near its bottom-right corner.
  auto window = shownWindow({2300, -180, 400, 200});
  auto row = std::make_shared<FocusableView>(Rect(0, 0, 400, 200));
  auto menu = std::make_shared<appkit::Menu>();
  for (const char* title : {"Send Again", "Delete"}) menu->addItem(title);
  row->setMenu(menu);
  window->contentView()->addSubview(row);
  auto button = popUpIn(*window, {240, 170, 150, 22});

  const Point pointer{2690, -170};  // near the second screen's right and bottom edges
  rightClick(pointer);
  auto open = MenuWindow::current();
  ASSERT_NE(open, nullptr);
  // Above and to the left of the pointer, on the second screen.
  EXPECT_EQ(open->frame().maxX(), pointer.x);
  EXPECT_EQ(open->frame().minY(), pointer.y);
  EXPECT_TRUE(open->screen().has_value());
  EXPECT_EQ(open->screen()->frame(), Rect(1440, -200, 1280, 1024));
  key(KeyCode::escape, "\x1b");

  // A pop-up button's menu moves up to stay on the screen, its last item over the button.
  button->selectItemAtIndex(0);
  click(centreOf(*button));
  open = MenuWindow::current();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->frame().minY(), -200);
  const Rect screen(1440, -200, 1280, 1024);
  EXPECT_GE(open->frame().minX(), screen.minX());
  EXPECT_LE(open->frame().maxX(), screen.maxX());
}

TEST_F(Menus, ItemsKeepTheirTitlesStatesAndRolesAsData) {
  auto window = shownWindow();
  auto button = popUpIn(*window);
  button->selectItemAtIndex(3);
  const auto& items = button->itemMenu()->items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[3]->title(), "Xlarge");
  EXPECT_EQ(items[3]->state(), MenuItem::State::on);
  EXPECT_EQ(items[0]->state(), MenuItem::State::off);
  auto menu = std::make_shared<appkit::Menu>();
  auto item = menu->addItem("Clear", "k");
  EXPECT_EQ(appkit::MenuView::keyEquivalentText(*item), "Ctrl+K");
  EXPECT_TRUE(menu->addItem(MenuItem::separatorItem())->isSeparatorItem());
  // Opening a menu without items shows nothing.
  EXPECT_FALSE(std::make_shared<appkit::Menu>()->popUpContextMenu({10, 10}, *window->contentView()));
  EXPECT_EQ(MenuWindow::current(), nullptr);
}

}  // namespace
}  // namespace appkittest
