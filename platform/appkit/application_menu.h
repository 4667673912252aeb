// The application's main menu: the menu tree shown in the menu bar while the application is active.
#pragma once

#include <memory>

#include "platform/appkit/menu_item.h"

namespace appkit {

// The main menu, or null when the application has none. Main thread only.
std::shared_ptr<Menu> mainMenu();
// Replaces the main menu (null: none).
void setMainMenu(std::shared_ptr<Menu> menu);

// The main menu as one menu, for a button to open where the desktop shows no menu bar: the items of each
// of its menus in order (the application menu first), a separator between menus; the items are the main
// menu's own, so choosing one acts as it does there. Null when there is no main menu or it has no items.
std::shared_ptr<Menu> mainMenuAsOneMenu();

// Performs the item of the main menu (or of its submenus) whose key equivalent a key press is, if it is
// enabled; returns whether one was performed.
bool performMainMenuKeyEquivalent(const Event& event);

}  // namespace appkit
