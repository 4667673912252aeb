/*
 * Builds the chat's extra modifiers: each free function makes a new modifier, sets its one field
 * and attaches it through the view's modifier call. describe gives the text the dump shows, and
 * the line limit takes effect by writing its count into the environment.
 */
#include "Quillo/chat_views/chat_view_modifiers.h"

#include <memory>
#include <utility>

namespace Quillo {

std::string LineLimitModifier::describe() const { return "lineLimit(" + std::to_string(lines) + ")"; }

void LineLimitModifier::transformEnvironment(ui::EnvironmentValues& environment) const {
  environment.set<ui::LineLimitKey>(lines);
}

ui::AnyView lineLimit(const ui::AnyView& view, int lines) {
  auto m = std::make_shared<LineLimitModifier>();
  m->lines = lines;
  return view.modifier(std::move(m));
}

std::string AllowsHitTestingModifier::describe() const {
  return isEnabled ? "allowsHitTesting(true)" : "allowsHitTesting(false)";
}

ui::AnyView allowsHitTesting(const ui::AnyView& view, bool isEnabled) {
  auto m = std::make_shared<AllowsHitTestingModifier>();
  m->isEnabled = isEnabled;
  return view.modifier(std::move(m));
}

// Without an id, the scroll target gets no hash and an empty name; with one, it gets the id's
// identity hash and its string form.
ui::AnyView scrollTarget(const ui::AnyView& view, const std::optional<foundation::UUID>& messageID) {
  // Rows are told apart by their message's id, as the list of rows names them.
  if (!messageID) return ui::scrollTarget(view, std::nullopt, "");
  return ui::scrollTarget(view, ui::detail::identityHash(*messageID), messageID->uuidString());
}

}  // namespace Quillo
