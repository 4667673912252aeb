/*
 * Adds shape outlines to a Cairo path as closed subpaths, leaving filling, stroking or clipping to
 * the caller.
 */
#include "platform/render/shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/outline_rows.h"

namespace render {

void addRoundedRectangle(cairo_t* cr, const foundation::Rect& frame, double radius, ui::CornerStyle style) {
  const double x = frame.minX(), y = frame.minY(), w = frame.width(), h = frame.height();
  // cornerCurve decides how far each corner's curve reaches along its edges and where its control
  // points sit; a reach of zero or less gives square corners.
  const auto corner = ui::cornerCurve(frame, radius, style);
  if (corner.reach <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  const double reach = corner.reach, control = corner.control;
  // Starts just past the top-left corner's reach and runs clockwise, each corner a cubic curve
  // from one edge to the next.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x + reach, y);
  cairo_line_to(cr, x + w - reach, y);
  cairo_curve_to(cr, x + w - control, y, x + w, y + control, x + w, y + reach);
  cairo_line_to(cr, x + w, y + h - reach);
  cairo_curve_to(cr, x + w, y + h - control, x + w - control, y + h, x + w - reach, y + h);
  cairo_line_to(cr, x + reach, y + h);
  cairo_curve_to(cr, x + control, y + h, x, y + h - control, x, y + h - reach);
  cairo_line_to(cr, x, y + reach);
  cairo_curve_to(cr, x, y + control, x + control, y, x + reach, y);
  cairo_close_path(cr);
}

void addOutline(cairo_t* cr, const ui::ShapeOutline& shape, const foundation::Rect& frame) {
  using Kind = ui::ShapeOutline::Kind;
  switch (shape.kind) {
    case Kind::rectangle:
      cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
      return;
    case Kind::roundedRectangle:
      addRoundedRectangle(cr, frame, shape.cornerRadius, shape.cornerStyle);
      return;
    case Kind::capsule:
      // Half the shorter side makes the ends full half-circles: a 100 by 40 frame gets corners of
      // radius 20.
      addRoundedRectangle(cr, frame, std::min(frame.width(), frame.height()) / 2, ui::CornerStyle::circular);
      return;
    case Kind::circle: {
      const double radius = std::min(frame.width(), frame.height()) / 2;
      cairo_new_sub_path(cr);
      cairo_arc(cr, frame.midX(), frame.midY(), radius, 0, 2 * M_PI);
      cairo_close_path(cr);
      return;
    }
    case Kind::ellipse:
      // An empty frame would scale Cairo's matrix by zero, which it cannot invert.
      if (frame.isEmpty()) return;
      cairo_save(cr);
      cairo_translate(cr, frame.midX(), frame.midY());
      cairo_scale(cr, frame.width() / 2, frame.height() / 2);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_close_path(cr);
      // The path keeps its device-space shape, so restoring the matrix undoes only the scaling for
      // later drawing.
      cairo_restore(cr);
      return;
  }
}

}  // namespace render
