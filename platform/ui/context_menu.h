// Context menus of views: the menu a secondary click on a view opens at the pointer, and the Menu key (or
// Shift-F10) while the view has keyboard focus.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

// One entry of a context menu: a titled action, or a separator (no title, no action).
struct MenuEntry {
  std::string title;
  std::function<void()> action;

  static MenuEntry item(std::string title, std::function<void()> action) {
    return {std::move(title), std::move(action)};
  }
  static MenuEntry separator() { return {}; }
  bool isSeparator() const { return title.empty(); }
};

// The menu of the modified view. Hosted in a window, the view takes keyboard focus when clicked (so that
// the keyboard can ask for its menu) and shows a focus ring while it has it.
struct ContextMenuModifier final : detail::Modifier {
  std::vector<MenuEntry> entries;
  std::string name() const override { return "contextMenu"; }
  std::string describe() const override;
};
AnyView contextMenu(const AnyView& view, std::vector<MenuEntry> entries);

}  // namespace ui
