/*
 * Keeps the main menu in one function-local static that only the main thread reads or replaces.
 * Two services are built on it: flattening the menu bar's submenus into a single menu, and finding
 * and performing the enabled item whose key equivalent matches a key press.
 */
#include "platform/appkit/application_menu.h"

#include "platform/appkit/key_equivalent.h"
#include "platform/foundation/run_loop.h"

namespace appkit {
namespace {

// Main-thread state: only the main thread reads or replaces the menu.
std::shared_ptr<Menu>& installedMainMenu() {
  static std::shared_ptr<Menu> menu;
  return menu;
}

// Searches depth first, trying an item's submenu before the item itself. The first enabled match
// ends the search with its action's result, so a match whose action returns false still stops the
// search.
bool performKeyEquivalent(const Menu& menu, const Event& event) {
  for (const auto& item : menu.items()) {
    if (item->hasSubmenu() && performKeyEquivalent(*item->submenu(), event)) return true;
    if (item->isEnabled() && isKeyEquivalent(event, item->keyEquivalent(), item->keyEquivalentModifierMask())) {
      return item->performAction();
    }
  }
  return false;
}

}  // namespace

std::shared_ptr<Menu> mainMenu() {
  foundation::assertMainThread();
  return installedMainMenu();
}

void setMainMenu(std::shared_ptr<Menu> menu) {
  foundation::assertMainThread();
  installedMainMenu() = std::move(menu);
}

std::shared_ptr<Menu> mainMenuAsOneMenu() {
  const auto menu = mainMenu();
  if (!menu) return nullptr;
  auto one = std::make_shared<Menu>(menu->title());
  for (const auto& holder : menu->items()) {
    // Holders with no submenu, or an empty one, add no separator: menus of 2, 0 and 1 items give 2
    // items, a separator, then 1 item.
    if (!holder->hasSubmenu() || holder->submenu()->items().empty()) continue;
    if (!one->items().empty()) one->addItem(MenuItem::separatorItem());
    for (const auto& item : holder->submenu()->items()) one->addItem(item);
  }
  if (one->items().empty()) return nullptr;
  return one;
}

bool performMainMenuKeyEquivalent(const Event& event) {
  // Held while an item acts: its action may install another menu.
  const auto menu = mainMenu();
  return menu && performKeyEquivalent(*menu, event);
}

}  // namespace appkit
