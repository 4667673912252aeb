// View pieces the native chat needs beyond the view layer's built-ins: a line limit, switching hit
// testing off and scrolling a row into view.
// Each is a plain modifier or view value that the inspector reads back and the text dump shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/uuid.h"
#include "platform/ui/color.h"
#include "platform/ui/scroll_target.h"
#include "platform/ui/view.h"
#include "platform/ui/view_values.h"

namespace Quillo {

// The most lines a text shows: layout gives it no more room than that, and the last line shown ends in
// "…" when more would follow.
struct LineLimitModifier final : ui::detail::Modifier {
  int lines = 1;
  std::string name() const override { return "lineLimit"; }
  std::string describe() const override;
  void transformEnvironment(ui::EnvironmentValues& environment) const override;
};
ui::AnyView lineLimit(const ui::AnyView& view, int lines);

// Whether clicks stop at the modified view (off: they reach the views beneath it).
struct AllowsHitTestingModifier final : ui::detail::Modifier {
  bool isEnabled = true;
  std::string name() const override { return "allowsHitTesting"; }
  std::string describe() const override;
};
ui::AnyView allowsHitTesting(const ui::AnyView& view, bool isEnabled);

// On a view holding a scroll view: the row of that message id kept in view (see ui::ScrollTargetModifier),
// scrolled to without animation and without an anchor (the smallest scroll that shows it).
ui::AnyView scrollTarget(const ui::AnyView& view, const std::optional<foundation::UUID>& messageID);

}  // namespace Quillo
