// The outlines of shapes as the renderer draws them, in numbers: the curve of a rounded corner, and an
// outline as rows of rectangles, which is how a window shaped to a view keeps only what the view covers.
#pragma once

#include <optional>
#include <vector>

#include "platform/foundation/geometry.h"
#include "platform/ui/view_values.h"

namespace ui {

// A rounded rectangle's corner: a cubic curve that leaves one edge `reach` from the corner and meets the
// other edge `reach` from it, its two inner control points `control` from the corner along each edge.
struct CornerCurve {
  double reach = 0;
  double control = 0;
};

// The corner of a rounded rectangle of this radius and style in `frame`. The radius is limited to half
// the shorter side; a continuous corner too large for the rectangle keeps its shape, scaled down to fit.
CornerCurve cornerCurve(const foundation::Rect& frame, double radius, CornerStyle style);

// The area inside `shape` drawn in `frame`, as rectangles: one point high where the outline curves (each
// row as wide as the outline is at the row's middle), one rectangle where its sides run straight. Rows
// lie on whole points, so a window's shape made from them follows the outline pixel by pixel.
std::vector<foundation::Rect> outlineRows(const ShapeOutline& shape, const foundation::Rect& frame);

// The area both rectangles cover; nothing when they do not overlap with a non-empty area.
std::optional<foundation::Rect> intersection(const foundation::Rect& a, const foundation::Rect& b);

}  // namespace ui
