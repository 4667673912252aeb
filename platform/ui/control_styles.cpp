/*
 * Wraps views in the label-hiding, hiding and label-style modifiers, and answers whether a control
 * sits under a labelsHidden modifier by walking up its ancestors.
 */
#include "platform/ui/control_styles.h"

#include <memory>

#include "platform/ui/view_graph.h"

namespace ui {

AnyView labelsHidden(const AnyView& view) { return view.modifier(std::make_shared<LabelsHiddenModifier>()); }

bool areLabelsHidden(const detail::Node& control) {
  // Starts from the parent, not the control itself; an ancestor at any depth counts, and the walk
  // ends where parent() returns null.
  for (const detail::Node* node = control.parent(); node; node = node->parent()) {
    if (node->modifierAs<LabelsHiddenModifier>()) return true;
  }
  return false;
}

AnyView hidden(const AnyView& view) { return view.modifier(std::make_shared<HiddenModifier>()); }

std::string LabelStyleModifier::describe() const {
  switch (style) {
    case LabelStyle::automatic:
      return "labelStyle(automatic)";
    case LabelStyle::titleOnly:
      return "labelStyle(titleOnly)";
    case LabelStyle::iconOnly:
      return "labelStyle(iconOnly)";
    case LabelStyle::titleAndIcon:
      return "labelStyle(titleAndIcon)";
  }
  // Reached only for a value outside the four enumerators, such as one cast from an integer.
  return "labelStyle";
}

AnyView labelStyle(const AnyView& view, LabelStyle style) {
  auto m = std::make_shared<LabelStyleModifier>();
  m->style = style;
  return view.modifier(std::move(m));
}

}  // namespace ui
