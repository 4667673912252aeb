#include "platform/ui/outline_rows.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

using foundation::Rect;

// How far a continuous corner reaches along each edge, and where its control points lie, in multiples of
// the radius. The curve leaves each edge tangentially and passes the diagonal as close to the corner as a
// circular arc of the same radius does.
constexpr double kContinuousReach = 1.528;
constexpr double kContinuousControl = 0.2717;
// The control points of a cubic that follows a quarter circle.
constexpr double kCircularControl = 0.4477;

double cubic(double t, double p0, double p1, double p2, double p3) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// How far in from the side the corner's curve is at `depth` below the edge it meets (0 <= depth <= reach).
// Measured from the corner, the curve runs from (0, reach) through (0, control) and (control, 0) to
// (reach, 0); its height falls steadily, so the point at `depth` is found by halving.
double cornerInset(const CornerCurve& corner, double depth) {
  double low = 0, high = 1;
  for (int step = 0; step < 40; ++step) {
    const double t = (low + high) / 2;
    if (cubic(t, corner.reach, corner.control, 0, 0) > depth)
      low = t;
    else
      high = t;
  }
  return cubic((low + high) / 2, 0, 0, corner.control, corner.reach);
}

// The rows of `frame` on whole points; `span(y)` gives the left and right ends of the area at height y
// (the row's middle), or nothing where the row is empty.
template <typename Span>
std::vector<Rect> rowsOf(const Rect& frame, Span span) {
  std::vector<Rect> rows;
  for (double top = std::floor(frame.minY()); top < frame.maxY(); top += 1) {
    const double minY = std::max(top, frame.minY()), maxY = std::min(top + 1, frame.maxY());
    if (maxY <= minY) continue;
    const auto ends = span((minY + maxY) / 2);
    if (ends.second > ends.first) rows.emplace_back(ends.first, minY, ends.second - ends.first, maxY - minY);
  }
  return rows;
}

std::vector<Rect> roundedRectangleRows(const Rect& frame, const CornerCurve& corner) {
  if (corner.reach <= 0) return {frame};
  std::vector<Rect> rows;
  // The rows of the top corners, the straight middle in one piece, the rows of the bottom corners.
  const Rect top(frame.minX(), frame.minY(), frame.width(), corner.reach);
  const Rect bottom(frame.minX(), frame.maxY() - corner.reach, frame.width(), corner.reach);
  auto corners = [&](const Rect& band, bool isTop) {
    return rowsOf(band, [&](double y) {
      const double depth = isTop ? y - frame.minY() : frame.maxY() - y;
      const double inset = cornerInset(corner, depth);
      return std::pair{frame.minX() + inset, frame.maxX() - inset};
    });
  };
  rows = corners(top, true);
  if (frame.height() > 2 * corner.reach)
    rows.emplace_back(frame.minX(), top.maxY(), frame.width(), frame.height() - 2 * corner.reach);
  for (const auto& row : corners(bottom, false)) rows.push_back(row);
  return rows;
}

std::vector<Rect> ellipseRows(const Rect& box) {
  const double a = box.width() / 2, b = box.height() / 2;
  if (a <= 0 || b <= 0) return {};
  return rowsOf(box, [&](double y) {
    const double dy = (y - box.midY()) / b;
    const double half = dy >= 1 ? 0 : a * std::sqrt(1 - dy * dy);
    return std::pair{box.midX() - half, box.midX() + half};
  });
}

}  // namespace

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
  if (!a.intersects(b)) return std::nullopt;
  const double x = std::max(a.minX(), b.minX()), y = std::max(a.minY(), b.minY());
  return Rect(x, y, std::min(a.maxX(), b.maxX()) - x, std::min(a.maxY(), b.maxY()) - y);
}

CornerCurve cornerCurve(const Rect& frame, double radius, CornerStyle style) {
  const double limit = std::min(frame.width(), frame.height()) / 2;
  radius = std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, std::max(limit, 0.0));
  if (radius <= 0) return {};
  if (style == CornerStyle::circular) return {radius, radius * kCircularControl};
  const double reach = std::min(radius * kContinuousReach, limit);
  return {reach, reach * (kContinuousControl / kContinuousReach)};
}

std::vector<Rect> outlineRows(const ShapeOutline& shape, const Rect& frame) {
  if (frame.isEmpty()) return {};
  using Kind = ShapeOutline::Kind;
  switch (shape.kind) {
    case Kind::rectangle:
      return {frame};
    case Kind::roundedRectangle:
      return roundedRectangleRows(frame, cornerCurve(frame, shape.cornerRadius, shape.cornerStyle));
    case Kind::capsule:
      return roundedRectangleRows(
          frame, cornerCurve(frame, std::min(frame.width(), frame.height()) / 2, CornerStyle::circular));
    case Kind::circle: {
      const double diameter = std::min(frame.width(), frame.height());
      return ellipseRows(Rect(frame.midX() - diameter / 2, frame.midY() - diameter / 2, diameter, diameter));
    }
    case Kind::ellipse:
      return ellipseRows(frame);
  }
  return {frame};
}

}  // namespace ui
