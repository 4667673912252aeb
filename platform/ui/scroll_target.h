// Keeping one view of a scroll view's content in view.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui/view.h"
#include "platform/ui/view_spec.h"

namespace ui {

// On a view holding a scroll view: the view of the scroll view's content with this identity (a ForEach
// row by its id) is kept in view. Whenever it comes, changes size or moves, the scroll view scrolls the
// least that shows it, at once: down until its bottom edge is in view, or up until its top edge is. A
// person may scroll away from it; it is scrolled back to when it changes again.
struct ScrollTargetModifier final : detail::Modifier {
  std::optional<std::size_t> target;  // the identity, as `identityHash` gives it
  std::string shown;                  // the identity as the dump shows it
  std::string name() const override { return "scrollTarget"; }
  std::string describe() const override;
  bool hasSameEffect(const detail::Modifier& previous) const override;
};

// `view` keeping the view with identity `target` (none: nothing) in view; `shown` names it in the dump.
AnyView scrollTarget(const AnyView& view, std::optional<std::size_t> target, std::string shown);

}  // namespace ui
