/*
 * Builds linear-gradient views: the constructor packs colours and end points into a
 * LinearGradientSpec held by the AnyView base, and gradientSpec reads it back.
 */
#include "platform/ui/gradient.h"

#include <fmt/format.h>

#include <memory>

namespace ui {

namespace detail {
std::string describeColorValue(const Color& color);  // views.cpp
}  // namespace detail

std::string detail::LinearGradientSpec::describe() const {
  std::string text = "LinearGradient [";
  for (std::size_t i = 0; i < colors.size(); ++i) {
    if (i > 0) text += ", ";
    text += describeColorValue(colors[i]);
  }
  // Points print with {:g}, so a line from (0, 0.5) to (1, 0.5) ends the text as "] from (0, 0.5)
  // to (1, 0.5)".
  return text + fmt::format("] from ({:g}, {:g}) to ({:g}, {:g})", startPoint.x, startPoint.y, endPoint.x,
                            endPoint.y);
}

LinearGradient::LinearGradient(std::vector<Color> colors, UnitPoint startPoint, UnitPoint endPoint)
    : AnyView([&] {
        auto spec = std::make_shared<detail::LinearGradientSpec>();
        spec->colors = std::move(colors);
        spec->startPoint = startPoint;
        spec->endPoint = endPoint;
        return spec;
      }()) {}

const detail::LinearGradientSpec& LinearGradient::gradientSpec() const {
  return static_cast<const detail::LinearGradientSpec&>(*spec());
}

}  // namespace ui
