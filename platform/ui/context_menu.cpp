/*
 * Attaches menu entries to a view as a modifier, and writes that list as text for the view dump.
 */
#include "platform/ui/context_menu.h"

#include <memory>
#include <utility>

namespace ui {

std::string ContextMenuModifier::describe() const {
  std::string text = "contextMenu(";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += ", ";
    // Separators have empty titles and print as a dash, so Copy, a separator and Paste give
    // contextMenu("Copy", —, "Paste").
    text += entries[i].isSeparator() ? std::string("—") : "\"" + entries[i].title + "\"";
  }
  return text + ")";
}

AnyView contextMenu(const AnyView& view, std::vector<MenuEntry> entries) {
  auto m = std::make_shared<ContextMenuModifier>();
  m->entries = std::move(entries);
  return view.modifier(std::move(m));
}

}  // namespace ui
