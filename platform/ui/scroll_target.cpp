/*
 * Builds the scroll-target modifier, its dump text and its change test. scrollTarget wraps a view
 * in a ScrollTargetModifier whose effect depends on `target` alone, while `shown` only feeds the
 * dump text.
 */
#include "platform/ui/scroll_target.h"

#include <memory>
#include <utility>

namespace ui {

std::string ScrollTargetModifier::describe() const {
  return target ? "scrollTarget(" + shown + ")" : "scrollTarget(none)";
}

bool ScrollTargetModifier::hasSameEffect(const detail::Modifier& previous) const {
  const auto* other = dynamic_cast<const ScrollTargetModifier*>(&previous);
  return other && other->target == target;
}

AnyView scrollTarget(const AnyView& view, std::optional<std::size_t> target, std::string shown) {
  auto m = std::make_shared<ScrollTargetModifier>();
  m->target = target;
  m->shown = std::move(shown);
  return view.modifier(std::move(m));
}

}  // namespace ui
