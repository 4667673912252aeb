#include "platform/ui/text_field_modifiers.h"

#include <memory>
#include <utility>

#include "platform/ui/view_graph.h"

namespace ui {
namespace {

// The modifier of this kind on the field or the nearest view around it that has one (and, for a
// modifier that may be empty, is not).
template <class M>
const M* nearestAround(const detail::Node& field, bool (*isSet)(const M&) = nullptr) {
  for (const detail::Node* current = &field; current; current = current->parent()) {
    if (auto* m = current->modifierAs<M>(); m && (isSet == nullptr || isSet(*m))) return m;
  }
  return nullptr;
}

}  // namespace

AnyView onExitCommand(const AnyView& view, std::function<void()> action) {
  auto m = std::make_shared<ExitCommandModifier>();
  m->action = std::move(action);
  return view.modifier(std::move(m));
}

bool performExitCommand(const detail::Node& field) {
  const auto* m = nearestAround<ExitCommandModifier>(
      field, [](const ExitCommandModifier& command) { return static_cast<bool>(command.action); });
  if (m == nullptr) return false;
  // A copy: the command may change state that re-evaluates (and replaces) this modifier.
  auto action = m->action;
  action();
  return true;
}

TextFieldStyle textFieldStyleOf(const detail::Node& field) {
  const auto* m = nearestAround<TextFieldStyleModifier>(field);
  return m != nullptr ? m->style : TextFieldStyle::automatic;
}

std::string TextFieldStyleModifier::describe() const {
  switch (style) {
    case TextFieldStyle::automatic:
      return "textFieldStyle(automatic)";
    case TextFieldStyle::roundedBorder:
      return "textFieldStyle(roundedBorder)";
    case TextFieldStyle::plain:
      return "textFieldStyle(plain)";
  }
  return "textFieldStyle";
}

AnyView textFieldStyle(const AnyView& view, TextFieldStyle style) {
  auto m = std::make_shared<TextFieldStyleModifier>();
  m->style = style;
  return view.modifier(std::move(m));
}

}  // namespace ui
