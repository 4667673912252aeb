// Linear gradients: colours spread evenly along a line from one unit point of the view's frame to another.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/view.h"
#include "platform/ui/view_spec.h"
#include "platform/ui/view_values.h"

namespace ui {

namespace detail {
class LinearGradientSpec final : public PrimitiveSpec {
 public:
  std::vector<Color> colors;
  UnitPoint startPoint;
  UnitPoint endPoint;
  std::string typeName() const override { return "LinearGradient"; }
  std::string describe() const override;
};
}  // namespace detail

// A view that fills the space offered to it, like a colour: the colours at equal distances along the
// line from `startPoint` to `endPoint` (unit points of its frame), blended between; beyond the line's
// ends the first and the last colour go on.
class LinearGradient : public AnyView {
 public:
  LinearGradient(std::vector<Color> colors, UnitPoint startPoint, UnitPoint endPoint);
  const detail::LinearGradientSpec& gradientSpec() const;
};

}  // namespace ui
