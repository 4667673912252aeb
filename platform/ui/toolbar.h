// Toolbar items: views that a window's content contributes to the window's toolbar, each at a placement.
// A titled window shows them in a strip along the top of its content area (below the window manager's
// title bar); where there is no window toolbar (a popover, a panel without a title) they show nowhere.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

// The height of a window's toolbar strip, and the room it leaves at either end.
inline constexpr double toolbarHeight = 38;
inline constexpr double toolbarMargin = 10;

// Where an item goes in the toolbar: navigation items at the leading end, principal ones in the middle,
// the others (automatic, primary actions) at the trailing end.
enum class ToolbarItemPlacement { automatic, primaryAction, navigation, principal };

std::string placementName(ToolbarItemPlacement placement);

struct ToolbarItem {
  ToolbarItemPlacement placement = ToolbarItemPlacement::automatic;
  AnyView content;
};

// The items the modified view contributes to its window's toolbar. The items are evaluated with the view,
// so their state is kept like any other; they are laid out, drawn and take clicks and keyboard shortcuts
// only where the window has a toolbar.
struct ToolbarModifier final : detail::Modifier {
  std::vector<ToolbarItemPlacement> placements;  // one per item
  std::vector<detail::SpecPointer> items;
  std::string name() const override { return "toolbar"; }
  std::string describe() const override;
  std::vector<detail::SpecPointer> attachedViews() const override { return items; }
};

AnyView toolbar(const AnyView& view, const std::vector<ToolbarItem>& items);
// Items at the automatic placement.
AnyView toolbar(const AnyView& view, const std::vector<AnyView>& items);

}  // namespace ui
