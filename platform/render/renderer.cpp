#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/controls.h"
#include "platform/appkit/label.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/search_field.h"
#include "platform/appkit/styled_window.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/utf16.h"
#include "platform/render/reach_table.h"
#include "platform/render/shapes.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/gradient.h"
#include "platform/ui/hosting.h"
#include "platform/ui/image_modifiers.h"
#include "platform/ui/layout/layout.h"
#include "platform/ui/layout/layout_pass.h"
#include "platform/ui/material.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/scale_effect.h"
#include "platform/ui/text_field_modifiers.h"
#include "platform/ui/views.h"

namespace render {

namespace {

using foundation::Point;
using foundation::Rect;
using foundation::Size;
using ui::detail::Node;

// A larger shadow than this is not blurred: the picture it would need is too large to be worth it.
constexpr double maximumShadowPixels = 4096.0 * 4096.0;

void setSource(cairo_t* cr, const ui::ResolvedColor& color) {
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.opacity);
}

ui::ResolvedColor resolved(const ui::Color& color, ui::ColorScheme scheme) { return color.resolved(scheme); }

ui::Font fontOf(const Node& node) { return node.environment().font().value_or(ui::Font::body()); }

// The background of selected text: the selection colour where the person works (the focused field of the
// key window, read-only text of the key window), the dimmer one of a selection left standing elsewhere.
ui::ResolvedColor selectionBackground(bool isActive, ui::ColorScheme scheme) {
  return resolved(isActive ? ui::Color::selectedTextBackgroundColor()
                           : ui::Color::unemphasizedSelectedTextBackgroundColor(),
                  scheme);
}

// Whether the window showing a hosting view has the keyboard.
bool isInKeyWindow(const ui::HostingView& hosting) {
  const auto window = hosting.window();
  return window && window->isKeyWindow();
}

// The part of a stretch [start, start + length) of places that lies in a selection [first, second), counted
// from the stretch's start.
std::optional<ByteRange> selectedPart(std::optional<std::pair<std::size_t, std::size_t>> selected,
                                      std::size_t start, std::size_t length) {
  if (!selected) return std::nullopt;
  const std::size_t from = std::max(selected->first, start), to = std::min(selected->second, start + length);
  if (from >= to) return std::nullopt;
  return ByteRange{from - start, to - from};
}

// Whether the curved corners of a rounded rectangle or capsule lie outside `visible` (each corner's curve
// stays within a square of the corner's reach, at most half the shorter side).
bool areCornersHidden(const ui::ShapeOutline& shape, const Rect& frame, const Rect& visible) {
  double reach = 0;
  if (shape.kind == ui::ShapeOutline::Kind::roundedRectangle) {
    reach = shape.cornerRadius * 1.6;
  } else if (shape.kind == ui::ShapeOutline::Kind::capsule) {
    reach = std::min(frame.width(), frame.height()) / 2;
  } else {
    return false;
  }
  reach = std::min(reach, std::min(frame.width(), frame.height()) / 2) + 1;
  for (const Rect& corner : {Rect(frame.minX(), frame.minY(), reach, reach),
                             Rect(frame.maxX() - reach, frame.minY(), reach, reach),
                             Rect(frame.minX(), frame.maxY() - reach, reach, reach),
                             Rect(frame.maxX() - reach, frame.maxY() - reach, reach, reach)}) {
    if (corner.intersects(visible)) return false;
  }
  return true;
}

// Three box blurs in a row come close to a Gaussian of deviation `sigma`, here on the alpha channel alone.
void blurAlpha(cairo_surface_t* surface, double sigma) {
  if (sigma < 0.5) return;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int radius = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  std::vector<unsigned char> line(static_cast<std::size_t>(std::max(width, height)));
  auto pass = [&](unsigned char* start, int count, int step) {
    for (int i = 0; i < count; ++i)
      line[static_cast<std::size_t>(i)] = start[static_cast<std::ptrdiff_t>(i) * step];
    int sum = 0;
    const int window = 2 * radius + 1;
    for (int i = -radius; i <= radius; ++i)
      sum += i >= 0 && i < count ? line[static_cast<std::size_t>(i)] : 0;
    for (int i = 0; i < count; ++i) {
      start[static_cast<std::ptrdiff_t>(i) * step] = static_cast<unsigned char>(sum / window);
      const int out = i - radius, in = i + radius + 1;
      if (out >= 0) sum -= line[static_cast<std::size_t>(out)];
      if (in < count) sum += line[static_cast<std::size_t>(in)];
    }
  };
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < height; ++y) pass(data + static_cast<std::ptrdiff_t>(y) * stride, width, 1);
    for (int x = 0; x < width; ++x) pass(data + x, height, stride);
  }
  cairo_surface_mark_dirty(surface);
}

// A label font's weight (the platform's raw weight, from -1 for the thinnest to 1 for the heaviest) as the
// nearest of the named weights.
ui::FontWeight labelWeight(double weight) {
  using W = ui::FontWeight;
  constexpr std::pair<double, W> named[] = {{-0.8, W::ultraLight}, {-0.6, W::thin},   {-0.4, W::light},
                                            {0, W::regular},       {0.23, W::medium}, {0.3, W::semibold},
                                            {0.4, W::bold},        {0.56, W::heavy},  {0.62, W::black}};
  const auto* nearest = std::min_element(
      std::begin(named), std::end(named),
      [&](const auto& a, const auto& b) { return std::abs(a.first - weight) < std::abs(b.first - weight); });
  return nearest->second;
}

// The coverage of what `drawContent` draws within `frame` (user coordinates of `cr`), blurred by `radius`,
// in `color` and moved by (dx, dy) points (right and down), onto `cr`: the shadow under that content,
// which is drawn after it. Nothing when no part of it falls within `visible`.
void castShadow(cairo_t* cr, const Rect& frame, const Rect& visible, const ui::ResolvedColor& color,
                double radius, double dx, double dy, const std::function<void(cairo_t*)>& drawContent) {
  if (color.opacity <= 0) return;
  radius = std::isfinite(radius) ? std::clamp(radius, 0.0, 200.0) : 0.0;
  dx = std::isfinite(dx) ? dx : 0;
  dy = std::isfinite(dy) ? dy : 0;
  Rect area = Rect(frame.minX() + dx, frame.minY() + dy, frame.width(), frame.height())
                  .outset(2 * radius + 2, 2 * radius + 2);
  if (!area.intersects(visible)) return;
  double x1 = area.minX(), y1 = area.minY(), x2 = area.maxX(), y2 = area.maxY();
  cairo_user_to_device(cr, &x1, &y1);
  cairo_user_to_device(cr, &x2, &y2);
  const double deviceX = std::floor(std::min(x1, x2)), deviceY = std::floor(std::min(y1, y2));
  const int width = static_cast<int>(std::ceil(std::max(x1, x2) - deviceX));
  const int height = static_cast<int>(std::ceil(std::max(y1, y2) - deviceY));
  if (width <= 0 || height <= 0 || static_cast<double>(width) * height > maximumShadowPixels) return;
  const double scale = std::abs(x2 - x1) / std::max(area.width(), 1e-9);

  cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* shadowCr = cairo_create(coverage);
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  cairo_translate(shadowCr, -deviceX, -deviceY);
  cairo_transform(shadowCr, &matrix);
  cairo_translate(shadowCr, dx, dy);
  drawContent(shadowCr);
  cairo_destroy(shadowCr);
  blurAlpha(coverage, radius / 2 * scale);

  cairo_save(cr);
  cairo_identity_matrix(cr);
  setSource(cr, color);
  cairo_mask_surface(cr, coverage, deviceX, deviceY);
  cairo_restore(cr);
  cairo_surface_destroy(coverage);
}

struct Walk {
  cairo_t* cr;
  const ui::HostingView* hosting;
  Rect visible;                        // what the clip lets through, in the hosting view's coordinates
  std::optional<ui::Color> linkColor;  // inside a link: the colour of its label's text
  ReachTable* reaches = nullptr;       // of the hosting view's tree, as laid out
};

class Painter {
 public:
  Painter(TextEngine& textEngine, ImageLibrary& images) : text_(textEngine), images_(images) {}

  void drawView(const appkit::View& view, cairo_t* cr, std::optional<ui::ColorScheme> scheme) {
    if (view.isHidden()) return;
    if (auto* hosting = dynamic_cast<const ui::HostingView*>(&view)) {
      drawHosted(*hosting, cr);
      return;
    }
    const auto local = Rect({0, 0}, view.frame().size);
    const ui::ColorScheme colorScheme = scheme.value_or(ui::ColorScheme::light);
    drawPlatformContent(view, local, cr, colorScheme);
    const auto origin = view.bounds().origin;
    for (const auto& subview : view.subviews()) {
      if (subview->isHidden()) continue;
      cairo_save(cr);
      cairo_translate(cr, subview->frame().minX() - origin.x,
                      subview->frame().minY() - origin.y + animatedDrop(*subview, view));
      if (const auto* layer = layerOf(*subview); layer != nullptr && layer->shadowOpacity() > 0) {
        // The layer's shadow in its default colour, black; its offset points up where drawing goes down.
        const ui::ResolvedColor shadow{0, 0, 0, std::clamp<double>(layer->shadowOpacity(), 0, 1)};
        const Rect bounds({0, 0}, subview->frame().size);
        castShadow(cr, bounds, clipExtents(cr), shadow, layer->shadowRadius(), layer->shadowOffset().width,
                   -layer->shadowOffset().height,
                   [&](cairo_t* shadowCr) { drawPlatformContent(*subview, bounds, shadowCr, colorScheme); });
      }
      drawView(*subview, cr, colorScheme);
      cairo_restore(cr);
    }
  }

 private:
  void drawHosted(const ui::HostingView& hosting, cairo_t* cr) {
    auto root = const_cast<ui::HostingView&>(hosting).graph().root();
    if (!root) return;
    cairo_save(cr);
    const auto origin = hosting.bounds().origin;
    cairo_translate(cr, -origin.x, -origin.y);
    // Held while the tree is drawn: a tree drawn inside it may make another table take its place.
    const auto reaches = ReachTable::of(hosting);
    // The table knows where views were laid out: while views move, each is judged where it is drawn.
    Walk walk{cr, &hosting, clipExtents(cr), std::nullopt,
              hosting.animator().isAnimating() ? nullptr : reaches.get()};
    drawNode(*root, walk);
    if (auto strip = hosting.toolbarArea()) drawToolbar(hosting, *strip, walk);
    cairo_restore(cr);
  }

  // The window's toolbar: a strip over the top of the content, a line below it, and its items.
  void drawToolbar(const ui::HostingView& hosting, const Rect& strip, Walk& walk) {
    const auto scheme = const_cast<ui::HostingView&>(hosting).graph().environment().colorScheme();
    cairo_t* cr = walk.cr;
    setSource(cr, resolved(ui::Color::windowBackgroundColor(), scheme));
    cairo_rectangle(cr, strip.minX(), strip.minY(), strip.width(), strip.height());
    cairo_fill(cr);
    setSource(cr, resolved(ui::Color::named(ui::systemColorCatalog, "separatorColor"), scheme));
    cairo_rectangle(cr, strip.minX(), strip.maxY() - 1, strip.width(), 1);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_rectangle(cr, strip.minX(), strip.minY(), strip.width(), strip.height());
    cairo_clip(cr);
    Walk inner = walk;
    inner.visible = clipExtents(cr);
    // Items are no part of the tree the reach table follows: each is judged by its frame.
    inner.reaches = nullptr;
    for (const Node* item : hosting.toolbarItems()) drawNode(*item, inner);
    cairo_restore(cr);
  }

  static Rect clipExtents(cairo_t* cr) {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
  }

  std::optional<Rect> frameOf(const Node& node, const Walk& walk) const {
    return walk.hosting->presentedFrame(node);
  }

  void drawChildren(const Node& node, Walk& walk) {
    for (const auto& child : node.children()) drawNode(*child, walk);
  }

  void drawNode(const Node& node, Walk& walk) {
    const auto& animator = walk.hosting->animator();
    if (auto effect = animator.presentedEffect(node)) {
      drawInTransition(node, *effect, walk);
    } else {
      drawNodeItself(node, walk);
    }
    // Views that left it are drawn over it while they go.
    animator.forEachLeaving(node, [&](const Node& leaving) { drawNode(leaving, walk); });
  }

  // A view entering or leaving with its transition: moved, scaled about its centre and faded as the
  // transition is at this moment.
  void drawInTransition(const Node& node, const ui::DrawingEffect& effect, Walk& walk) {
    if (!(effect.opacity > 0) || !(effect.scale > 0)) return;
    cairo_t* cr = walk.cr;
    cairo_save(cr);
    cairo_translate(cr, effect.dx, effect.dy);
    if (auto frame = frameOf(node, walk); frame && effect.scale != 1) {
      cairo_translate(cr, frame->midX(), frame->midY());
      cairo_scale(cr, effect.scale, effect.scale);
      cairo_translate(cr, -frame->midX(), -frame->midY());
    }
    Walk inner = walk;
    inner.visible = clipExtents(cr);
    if (effect.opacity < 1) {
      pushGroup(node, inner);
      drawNodeItself(node, inner);
      popGroup(cr, effect.opacity);
    } else {
      drawNodeItself(node, inner);
    }
    cairo_restore(cr);
  }

  // A view drawn see-through is drawn into a group first, which cairo makes as large as the clip: the
  // clip is narrowed to what the view may draw, often a small part of a large window, while the group
  // lasts (`popGroup` paints it and ends both).
  static void pushGroup(const Node& node, const Walk& walk) {
    cairo_save(walk.cr);
    if (walk.reaches) {
      // Bounded by the clip: a view placed nowhere in particular reaches everywhere.
      const Rect reach = walk.reaches->reach(node), clip = clipExtents(walk.cr);
      const double minX = std::max(reach.minX(), clip.minX()), minY = std::max(reach.minY(), clip.minY());
      const double maxX = std::min(reach.maxX(), clip.maxX()), maxY = std::min(reach.maxY(), clip.maxY());
      cairo_rectangle(walk.cr, minX, minY, std::max(0.0, maxX - minX), std::max(0.0, maxY - minY));
      cairo_clip(walk.cr);
    }
    cairo_push_group(walk.cr);
  }
  static void popGroup(cairo_t* cr, double opacity) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
  }

  void drawNodeItself(const Node& node, Walk& walk) {
    auto frame = frameOf(node, walk);
    // A view without subviews is judged by its frame as it is drawn.
    if (walk.reaches && !node.children().empty() && !walk.reaches->mayReach(node, frame, walk.visible))
      return;
    if (!frame) {
      // A container that only gathers views is framed by some layouts and not by others; what it gathered
      // has frames of its own. Views that were not placed (another tab) have none and draw nothing.
      drawChildren(node, walk);
      return;
    }
    if (auto platformView = walk.hosting->platformView(node)) {
      if (!dynamic_cast<const ui::ContextMenuHost*>(platformView.get()) &&
          !dynamic_cast<const ui::LinkHost*>(platformView.get())) {
        drawControl(node, *platformView, *frame, walk);
        return;
      }
      // A view with a context menu and a link are drawn as they are, ringed while they have keyboard focus.
      if (hasKeyboardFocus(*platformView) && frame->intersects(walk.visible)) {
        drawKind(node, *frame, walk);
        drawFocusRing(walk.cr, *frame, 6, node.environment().colorScheme());
        return;
      }
    }
    drawKind(node, *frame, walk);
  }

  void drawKind(const Node& node, const Rect& frame, Walk& walk) {
    switch (node.kind()) {
      case Node::Kind::composite:
        drawChildren(node, walk);
        return;
      case Node::Kind::modified:
        drawModified(node, frame, walk);
        return;
      case Node::Kind::primitive:
        drawPrimitive(node, frame, walk);
        return;
    }
  }

  // Whether a platform view is its window's first responder, in a window that has the keyboard.
  static bool hasKeyboardFocus(const appkit::View& view) {
    auto window = view.window();
    return window && window->isKeyWindow() && appkit::firstResponder(*window).get() == &view;
  }

  // How far out of the rectangle it rings a focus ring reaches.
  static constexpr double focusRingReach = 3;
  static void drawFocusRing(cairo_t* cr, const Rect& rect, double radius, ui::ColorScheme scheme) {
    auto ring = resolved(ui::Color::accentColor(), scheme);
    ring.opacity *= 0.6;
    addRoundedRectangle(cr, rect.outset(1.5, 1.5), radius + 1.5, ui::CornerStyle::continuous);
    setSource(cr, ring);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }

  void drawModified(const Node& node, const Rect& frame, Walk& walk) {
    const auto& children = node.children();
    if (children.empty()) return;
    // A hidden view keeps its room in the layout and shows nothing.
    if (node.modifierAs<ui::HiddenModifier>()) return;
    const Node& content = *children.front();
    auto drawAttached = [&] {
      for (std::size_t i = 1; i < children.size(); ++i) drawNode(*children[i], walk);
    };
    if (node.modifierAs<ui::BackgroundModifier>()) {
      drawAttached();
      drawNode(content, walk);
      return;
    }
    if (auto* m = node.modifierAs<ui::ClipShapeModifier>()) {
      cairo_save(walk.cr);
      // A rounded shape whose corners are all out of sight clips as its rectangle does; a rectangle is
      // far cheaper to clip to than a curve for everything drawn inside it.
      if (areCornersHidden(m->shape, frame, walk.visible)) {
        cairo_rectangle(walk.cr, frame.minX(), frame.minY(), frame.width(), frame.height());
      } else {
        addOutline(walk.cr, m->shape, frame);
      }
      cairo_clip(walk.cr);
      Walk inner = walk;
      inner.visible = clipExtents(walk.cr);
      drawNode(content, inner);
      cairo_restore(walk.cr);
      return;
    }
    if (auto* m = node.modifierAs<ui::OpacityModifier>()) {
      const double opacity = walk.hosting->animator().presentedValue(node).value_or(m->opacity);
      if (!(opacity > 0)) return;
      if (opacity >= 1) {
        drawNode(content, walk);
        return;
      }
      pushGroup(node, walk);
      drawNode(content, walk);
      popGroup(walk.cr, opacity);
      return;
    }
    if (auto* m = node.modifierAs<ui::ShadowModifier>()) {
      drawShadow(content, *m, frame, walk);
      drawNode(content, walk);
      return;
    }
    if (node.modifierAs<ui::OverlayModifier>()) {
      drawNode(content, walk);
      drawAttached();
      return;
    }
    if (auto* m = node.modifierAs<ui::ScaleEffectModifier>()) {
      const double scale = walk.hosting->animator().presentedValue(node).value_or(m->scale);
      if (!std::isfinite(scale) || scale <= 0) return;
      // The anchor stays where it is; everything else moves towards it or away from it.
      const double x = frame.minX() + m->anchor.x * frame.width(),
                   y = frame.minY() + m->anchor.y * frame.height();
      cairo_save(walk.cr);
      cairo_translate(walk.cr, x, y);
      cairo_scale(walk.cr, scale, scale);
      cairo_translate(walk.cr, -x, -y);
      Walk inner = walk;
      inner.visible = clipExtents(walk.cr);
      drawNode(content, inner);
      cairo_restore(walk.cr);
      return;
    }
    // Views other modifiers attach (a window's toolbar items, say) are not part of the content's picture.
    drawNode(content, walk);
  }

  // The content's coverage, blurred, in the shadow's colour and at its offset, under the content.
  void drawShadow(const Node& content, const ui::ShadowModifier& m, const Rect& frame, Walk& walk) {
    const auto color = resolved(m.color, content.environment().colorScheme());
    castShadow(walk.cr, frame, walk.visible, color, m.radius, m.x, m.y, [&](cairo_t* shadowCr) {
      Walk shadowWalk = walk;
      shadowWalk.cr = shadowCr;
      shadowWalk.visible = clipExtents(shadowCr);
      drawNode(content, shadowWalk);
    });
  }

  ui::ResolvedColor foreground(const Node& node, const Walk& walk) const {
    const auto& environment = node.environment();
    if (auto color = environment.foregroundStyle()) return resolved(*color, environment.colorScheme());
    if (walk.linkColor) return resolved(*walk.linkColor, environment.colorScheme());
    return resolved(ui::Color::primary(), environment.colorScheme());
  }

  void drawPrimitive(const Node& node, const Rect& frame, Walk& walk) {
    const auto scheme = node.environment().colorScheme();
    if (auto* text = node.primitiveAs<ui::detail::TextSpec>()) {
      if (!frame.intersects(walk.visible)) return;
      if (text->hasImages()) {
        drawTextWithPictures(*text, node, walk);
        return;
      }
      const auto selected = walk.hosting ? walk.hosting->selectedRange(node) : std::nullopt;
      drawText(text->attributedString(), node, frame, foreground(node, walk), walk.cr,
               selectedPart(selected, 0, text->attributedString().characters().size()),
               selected && isInKeyWindow(*walk.hosting));
      return;
    }
    if (auto* color = node.primitiveAs<ui::detail::ColorSpec>()) {
      if (!frame.intersects(walk.visible)) return;
      setSource(walk.cr, resolved(color->color, scheme));
      cairo_rectangle(walk.cr, frame.minX(), frame.minY(), frame.width(), frame.height());
      cairo_fill(walk.cr);
      return;
    }
    if (auto* shape = node.primitiveAs<ui::detail::ShapeSpec>()) {
      if (!frame.outset(shape->lineWidth, shape->lineWidth).intersects(walk.visible)) return;
      drawShape(*shape, node, frame, walk);
      return;
    }
    if (auto* image = node.primitiveAs<ui::detail::ImageSpec>()) {
      if (!frame.intersects(walk.visible)) return;
      drawImage(*image, node, frame, walk);
      return;
    }
    if (auto* stack = node.primitiveAs<ui::detail::StackSpec>()) {
      drawStack(*stack, node, walk);
      return;
    }
    if (node.primitiveAs<ui::detail::LinkSpec>()) {
      Walk inner = walk;
      inner.linkColor = ui::Color::accentColor();
      drawChildren(node, inner);
      return;
    }
    if (auto* gradient = node.primitiveAs<ui::detail::LinearGradientSpec>()) {
      if (!frame.intersects(walk.visible)) return;
      drawLinearGradient(*gradient, frame, scheme, walk.cr);
      return;
    }
    if (auto* material = node.primitiveAs<ui::detail::MaterialSpec>()) {
      if (!frame.intersects(walk.visible)) return;
      setSource(walk.cr, resolved(ui::materialTint(material->thickness), scheme));
      cairo_rectangle(walk.cr, frame.minX(), frame.minY(), frame.width(), frame.height());
      cairo_fill(walk.cr);
      return;
    }
    if (auto* container = node.primitiveAs<ui::detail::ContainerSpec>()) {
      if (container->typeName() == "ProgressView") {
        if (frame.intersects(walk.visible)) drawSpinner(node, frame, walk);
        return;
      }
      if (container->typeName() == "Divider") {
        if (!frame.intersects(walk.visible)) return;
        setSource(walk.cr, resolved(ui::Color::named(ui::systemColorCatalog, "separatorColor"), scheme));
        const bool isVertical = frame.height() > frame.width();
        cairo_rectangle(walk.cr, frame.minX(), frame.minY(), isVertical ? 1 : frame.width(),
                        isVertical ? frame.height() : 1);
        cairo_fill(walk.cr);
        return;
      }
    }
    drawChildren(node, walk);
  }

  // The colours at equal steps along the line between the two unit points of the frame; the end colours
  // go on beyond its ends. One colour fills the frame; none draws nothing.
  static void drawLinearGradient(const ui::detail::LinearGradientSpec& gradient, const Rect& frame,
                                 ui::ColorScheme scheme, cairo_t* cr) {
    if (gradient.colors.empty()) return;
    const auto at = [&](ui::UnitPoint point) {
      return foundation::Point{frame.minX() + point.x * frame.width(),
                               frame.minY() + point.y * frame.height()};
    };
    const auto start = at(gradient.startPoint), end = at(gradient.endPoint);
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    const auto count = gradient.colors.size();
    for (std::size_t i = 0; i < count; ++i) {
      const auto color = resolved(gradient.colors[i], scheme);
      const double offset = count == 1 ? 0 : static_cast<double>(i) / static_cast<double>(count - 1);
      cairo_pattern_add_color_stop_rgba(pattern, offset, color.red, color.green, color.blue, color.opacity);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_save(cr);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
  }

  // Twelve spokes round the centre: the one pointing up the darkest, each following one clockwise fainter.
  void drawSpinner(const Node& node, const Rect& frame, Walk& walk) {
    const auto& environment = node.environment();
    const auto color = environment.foregroundStyle()
                           ? foreground(node, walk)
                           : resolved(ui::Color::secondaryLabelColor(), environment.colorScheme());
    const double radius = std::min(frame.width(), frame.height()) / 2;
    if (!(radius > 0)) return;
    constexpr int spokes = 12;
    cairo_t* cr = walk.cr;
    cairo_save(cr);
    cairo_translate(cr, frame.midX(), frame.midY());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, radius * 0.16);
    for (int i = 0; i < spokes; ++i) {
      const double angle = 2 * M_PI * i / spokes - M_PI / 2;
      const double c = std::cos(angle), s = std::sin(angle);
      auto spoke = color;
      spoke.opacity *= 1.0 - 0.75 * i / (spokes - 1);
      setSource(cr, spoke);
      cairo_move_to(cr, c * radius * 0.5, s * radius * 0.5);
      cairo_line_to(cr, c * radius * 0.9, s * radius * 0.9);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }

  // Siblings are drawn in order, those with a higher z-index later (in front).
  void drawStack(const ui::detail::StackSpec&, const Node& node, Walk& walk) {
    for (const Node* child : ui::detail::childrenInDrawingOrder(node)) drawNode(*child, walk);
  }

  // A text, with the part of it that is selected (a byte range of its characters) on the selection's
  // background, bright when `isActive`.
  void drawText(const ui::AttributedString& text, const Node& node, const Rect& frame,
                ui::ResolvedColor color, cairo_t* cr, std::optional<ByteRange> selected = std::nullopt,
                bool isActive = false) {
    const auto& environment = node.environment();
    TextSetting setting;
    setting.font = fontOf(node);
    setting.width = frame.width();
    const auto* spec = node.primitiveAs<ui::detail::TextSpec>();
    setting.lineSpacing = spec ? spec->lineSpacing(environment) : environment.get<ui::LineSpacingKey>();
    setting.alignment = environment.get<ui::MultilineTextAlignmentKey>();
    setting.colorScheme = environment.colorScheme();
    // Text given less height than it needs shows the lines that fit, the last one ending in "…".
    if (text_.measure(text, setting).height > frame.height() + 0.5) setting.maximumHeight = frame.height();
    if (!selected) {
      text_.draw(cr, text, setting, frame.origin, color);
      return;
    }
    text_.draw(cr, text, setting, frame.origin, color, selected,
               selectionBackground(isActive, setting.colorScheme));
  }

  // The text a field or text view shows as it is being edited, its first line at `origin` plus its own
  // place in the view: the selection highlighted (brighter in the view with the key window's focus), the
  // text an input method is composing underlined, and the caret.
  void drawEditedText(const appkit::ShownText& shown, const ui::Font& font, ui::ColorScheme scheme,
                      Point origin, ui::ResolvedColor color, cairo_t* cr) {
    TextSetting setting;
    setting.font = font;
    setting.width = shown.width;
    setting.colorScheme = scheme;
    ui::AttributedString text;
    if (shown.markedEnd > shown.markedStart && shown.markedEnd <= shown.text.size()) {
      ui::AttributeContainer underlined;
      underlined.underline = true;
      const std::string_view all(shown.text);
      text.append(all.substr(0, shown.markedStart));
      text.append(all.substr(shown.markedStart, shown.markedEnd - shown.markedStart), underlined);
      text.append(all.substr(shown.markedEnd));
    } else {
      text = ui::AttributedString(shown.text);
    }
    const Point at{origin.x + shown.origin.x, origin.y + shown.origin.y};
    std::optional<ByteRange> selection;
    if (shown.selectionEnd > shown.selectionStart)
      selection = ByteRange{shown.selectionStart, shown.selectionEnd - shown.selectionStart};
    text_.draw(cr, text, setting, at, color, selection, selectionBackground(shown.isActive, scheme));
    if (shown.caret) {
      setSource(cr, color);
      cairo_rectangle(cr, origin.x + shown.caret->minX(), origin.y + shown.caret->minY(),
                      shown.caret->width(), shown.caret->height());
      cairo_fill(cr);
    }
  }

  // A field's text, or its placeholder while it is empty, inside its bezel; a search field's clear button
  // at its end, where the field takes a click on it, with the text beside it, centred when the field
  // centres its text.
  void drawField(const appkit::TextField& field, const ui::Font& font, ui::ColorScheme scheme,
                 const Rect& frame, cairo_t* cr) {
    const auto palette = paletteFor(scheme);
    const auto* search = dynamic_cast<const appkit::SearchField*>(&field);
    const double endRoom = search ? search->cancelButtonRoom() : 2.0;
    if (search) {
      if (const auto button = search->cancelButtonFrame()) {
        drawClearButton(cr, {{frame.minX() + button->minX(), frame.minY() + button->minY()}, button->size},
                        scheme);
      }
    }
    cairo_save(cr);
    cairo_rectangle(cr, frame.minX() + 2, frame.minY(), std::max(0.0, frame.width() - 2 - endRoom),
                    frame.height());
    cairo_clip(cr);
    auto shown = field.editing().shownText();
    if (!field.drawsInsertionPoint()) shown.caret.reset();
    TextSetting setting;
    setting.font = font;
    setting.colorScheme = scheme;
    const bool isPlaceholderShown = shown.text.empty() && !field.placeholderString().empty();
    const std::string& drawnText = isPlaceholderShown ? field.placeholderString() : shown.text;
    if (search && search->alignment() == appkit::TextAlignment::center) {
      // Centred between the field's start and its clear button's room.
      const double room = frame.width() - shown.origin.x - endRoom;
      const double width = text_.measure(ui::AttributedString(drawnText), setting).width;
      cairo_translate(cr, std::max(0.0, (room - width) / 2), 0);
    }
    if (isPlaceholderShown) {
      text_.draw(cr, ui::AttributedString(field.placeholderString()), setting,
                 {frame.minX() + shown.origin.x, frame.minY() + shown.origin.y},
                 resolved(ui::Color::placeholderTextColor(), scheme));
    }
    drawEditedText(shown, font, scheme, frame.origin, palette.text, cr);
    cairo_restore(cr);
  }

  // A search field's clear button: a grey disc with a white cross.
  static void drawClearButton(cairo_t* cr, const Rect& button, ui::ColorScheme scheme) {
    const double radius = button.width() / 2;
    if (!(radius > 0)) return;
    cairo_save(cr);
    cairo_arc(cr, button.midX(), button.midY(), radius, 0, 2 * M_PI);
    setSource(cr, resolved(ui::Color::secondaryLabelColor(), scheme));
    cairo_fill(cr);
    const double arm = radius * 0.42;
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setSource(cr, resolved(ui::Color::textBackgroundColor(), scheme));
    cairo_move_to(cr, button.midX() - arm, button.midY() - arm);
    cairo_line_to(cr, button.midX() + arm, button.midY() + arm);
    cairo_move_to(cr, button.midX() + arm, button.midY() - arm);
    cairo_line_to(cr, button.midX() - arm, button.midY() + arm);
    cairo_stroke(cr);
    cairo_restore(cr);
  }

  // The spaces between two stretches of characters or pictures of a line, which layout does not set, on
  // the selection's background where the selection holds all of them.
  void drawSelectedSpaces(std::vector<ui::CharacterBox> boxes, std::pair<std::size_t, std::size_t> selected,
                          ui::ResolvedColor highlight, cairo_t* cr) {
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    setSource(cr, highlight);
    for (std::size_t i = 1; i < boxes.size(); ++i) {
      const auto& before = boxes[i - 1].frame;
      const auto& after = boxes[i].frame;
      const std::size_t spaceStart = boxes[i - 1].start + boxes[i - 1].length, spaceEnd = boxes[i].start;
      const bool isOnOneLine =
          after.minX() > before.maxX() && after.minY() < before.maxY() && before.minY() < after.maxY();
      if (spaceStart >= spaceEnd || !isOnOneLine || spaceStart < selected.first || spaceEnd > selected.second)
        continue;
      // As high as the shorter of the two: the characters' line rather than a picture raising it.
      const Rect& lower = before.height() <= after.height() ? before : after;
      cairo_rectangle(cr, before.maxX(), lower.minY(), after.minX() - before.maxX(), lower.height());
    }
    cairo_fill(cr);
  }

  // Characters and pictures where layout set them: each piece of characters with the attributes of its
  // segment, each picture in its frame; what is selected on the selection's background, a selected
  // picture under a veil of it.
  void drawTextWithPictures(const ui::detail::TextSpec& text, const Node& node, Walk& walk) {
    const auto& layout = walk.hosting->layout();
    const auto& segments = text.segments();
    const auto& starts = text.selectableStarts();
    TextSetting setting;
    setting.font = fontOf(node);
    setting.colorScheme = node.environment().colorScheme();
    const auto color = foreground(node, walk);
    const auto selected = walk.hosting->selectedRange(node);
    const auto highlight = selectionBackground(selected && isInKeyWindow(*walk.hosting), setting.colorScheme);
    if (selected) drawSelectedSpaces(layout.selectableBoxes(node), *selected, highlight, walk.cr);
    for (const auto& set : layout.setCharacters(node)) {
      if (set.run >= segments.size()) continue;
      text_.draw(walk.cr, segments[set.run].text.substring(set.start, set.length), setting, set.origin, color,
                 selectedPart(selected, starts[set.run] + set.start, set.length), highlight);
    }
    const auto pictures = layout.imageFrames(node);
    std::size_t index = 0;
    for (std::size_t i = 0; i < segments.size() && index < pictures.size(); ++i) {
      if (!segments[i].image) continue;
      const Rect& picture = pictures[index++];
      if (!picture.intersects(walk.visible)) continue;
      drawImage(*segments[i].image, node, picture, walk);
      const auto part = selectedPart(selected, starts[i], ui::detail::TextSpec::pictureStandIn.size());
      if (!part || part->length < ui::detail::TextSpec::pictureStandIn.size()) continue;
      auto veil = highlight;
      veil.opacity *= 0.5;
      setSource(walk.cr, veil);
      cairo_rectangle(walk.cr, picture.minX(), picture.minY(), picture.width(), picture.height());
      cairo_fill(walk.cr);
    }
  }

  void drawShape(const ui::detail::ShapeSpec& shape, const Node& node, const Rect& frame, Walk& walk) {
    const auto scheme = node.environment().colorScheme();
    if (shape.fill || !shape.stroke) {
      addOutline(walk.cr, shape.outline, frame);
      setSource(walk.cr, shape.fill ? resolved(*shape.fill, scheme) : foreground(node, walk));
      cairo_fill(walk.cr);
    }
    if (shape.stroke && shape.lineWidth > 0 && std::isfinite(shape.lineWidth)) {
      addOutline(walk.cr, shape.outline, frame);
      setSource(walk.cr, resolved(*shape.stroke, scheme));
      cairo_set_line_width(walk.cr, shape.lineWidth);
      cairo_stroke(walk.cr);
    }
  }

  void drawImage(const ui::detail::ImageSpec& image, const Node& node, const Rect& frame, Walk& walk) {
    using Source = ui::detail::ImageSpec::Source;
    switch (image.source) {
      case Source::systemSymbol: {
        const auto primary = foreground(node, walk);
        const auto& environment = node.environment();
        const auto mode = environment.get<ui::SymbolRenderingModeKey>();
        if (mode == ui::SymbolRenderingMode::hierarchical || mode == ui::SymbolRenderingMode::palette) {
          // The second layer in the secondary style when one is set; hierarchically, else, in the primary
          // one at half its opacity.
          auto secondary = primary;
          if (auto style = environment.get<ui::SecondaryForegroundStyleKey>()) {
            secondary = resolved(*style, environment.colorScheme());
          } else {
            secondary.opacity *= 0.5;
          }
          images_.drawLayeredSymbol(walk.cr, image.name, frame, primary, secondary);
          return;
        }
        images_.drawSymbol(walk.cr, image.name, frame, primary);
        return;
      }
      case Source::named:
        images_.drawNamed(walk.cr, image.name, frame, image.bundleDirectory);
        return;
      case Source::bitmap:
        if (!image.bitmap || image.bitmap->pixelsWide() <= 0 || image.bitmap->pixelsHigh() <= 0) {
          ImageLibrary::drawPlaceholder(walk.cr, frame);
          return;
        }
        drawBitmap(*image.bitmap, frame, walk.cr);
        return;
    }
  }

  static void drawBitmap(const ui::Bitmap& bitmap, const Rect& frame, cairo_t* cr) {
    if (frame.isEmpty()) return;
    // Cairo only reads the pixels of a surface used as a source.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.pixels().data()));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_ARGB32, bitmap.pixelsWide(), bitmap.pixelsHigh(), bitmap.pixelsWide() * 4);
    cairo_save(cr);
    cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
    cairo_clip(cr);
    cairo_translate(cr, frame.minX(), frame.minY());
    cairo_scale(cr, frame.width() / bitmap.pixelsWide(), frame.height() / bitmap.pixelsHigh());
    cairo_set_source_surface(cr, surface, 0, 0);
    // Padded, so that the edges of an enlarged picture do not fade into the transparency beyond them.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
  }

  // Controls.

  struct Palette {
    ui::ResolvedColor control, border, text, secondaryText, field, accent, separator;
  };
  static Palette paletteFor(ui::ColorScheme scheme) {
    const bool isDark = scheme == ui::ColorScheme::dark;
    return Palette{
        isDark ? ui::ResolvedColor{1, 1, 1, 0.16} : ui::ResolvedColor{1, 1, 1, 1},
        isDark ? ui::ResolvedColor{1, 1, 1, 0.12} : ui::ResolvedColor{0, 0, 0, 0.18},
        resolved(ui::Color::labelColor(), scheme),
        resolved(ui::Color::secondaryLabelColor(), scheme),
        resolved(ui::Color::textBackgroundColor(), scheme),
        resolved(ui::Color::accentColor(), scheme),
        resolved(ui::Color::named(ui::systemColorCatalog, "separatorColor"), scheme),
    };
  }

  static void drawBezel(cairo_t* cr, const Rect& rect, double radius, const ui::ResolvedColor& fill,
                        const ui::ResolvedColor& border) {
    addRoundedRectangle(cr, rect.outset(-0.5, -0.5), radius, ui::CornerStyle::continuous);
    setSource(cr, fill);
    cairo_fill_preserve(cr);
    setSource(cr, border);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }

  void drawControl(const Node& node, const appkit::View& view, const Rect& frame, Walk& walk) {
    const bool isEnabled = node.environment().isEnabled();
    if (!isEnabled) pushGroup(node, walk);
    if (auto* scroll = dynamic_cast<const appkit::ScrollView*>(&view)) {
      drawScrollView(node, *scroll, frame, walk);
    } else if (auto* tabs = dynamic_cast<const appkit::TabView*>(&view)) {
      if (frame.intersects(walk.visible)) drawTabBar(node, *tabs, frame, walk);
      drawTabs(*tabs, node, walk);
    } else {
      // A bezel lies inside its frame; only a focus ring reaches out of it.
      if (frame.outset(focusRingReach, focusRingReach).intersects(walk.visible))
        drawControlChrome(node, view, frame, walk);
      drawChildren(node, walk);
    }
    if (!isEnabled) popGroup(walk.cr, 0.45);
  }

  // A push button's or pull-down menu's bezel fills its frame (layout left its label room inside); a
  // toolbar's items have none unless they ask for one, the strip being their ground.
  static void drawButtonBezel(const Node& node, const appkit::View& button, const Rect& frame, cairo_t* cr) {
    const auto scheme = node.environment().colorScheme();
    if (hasKeyboardFocus(button)) drawFocusRing(cr, frame, 5, scheme);
    if (!ui::hasBezel(node)) return;
    const auto palette = paletteFor(scheme);
    drawBezel(cr, frame, 5, palette.control, palette.border);
  }

  void drawControlChrome(const Node& node, const appkit::View& view, const Rect& frame, Walk& walk) {
    cairo_t* cr = walk.cr;
    const auto scheme = node.environment().colorScheme();
    const auto palette = paletteFor(scheme);
    if (auto* button = dynamic_cast<const appkit::Button*>(&view)) {
      if (button->kind() == appkit::Button::Kind::checkbox) {
        // The box starts the toggle's frame; its label follows it.
        Rect box(frame.minX(), frame.midY() - ui::checkboxSide / 2, ui::checkboxSide, ui::checkboxSide);
        if (hasKeyboardFocus(*button)) drawFocusRing(cr, box, 3.5, scheme);
        if (button->state()) {
          drawBezel(cr, box, 3.5, palette.accent, palette.accent);
          cairo_set_source_rgb(cr, 1, 1, 1);
          cairo_set_line_width(cr, 2);
          cairo_move_to(cr, box.minX() + 3.2, box.midY() + 0.2);
          cairo_line_to(cr, box.minX() + 6, box.maxY() - 3.5);
          cairo_line_to(cr, box.maxX() - 3, box.minY() + 3.5);
          cairo_stroke(cr);
        } else {
          drawBezel(cr, box, 3.5, palette.control, palette.border);
        }
        return;
      }
      drawButtonBezel(node, *button, frame, cr);
      return;
    }
    if (auto* field = dynamic_cast<const appkit::TextField*>(&view)) {
      // A form's field has its title before it, as its label.
      const auto control = walk.hosting->layout().controlFrame(node).value_or(frame);
      if (auto* input = node.primitiveAs<ui::detail::TextInputSpec>(); input && control != frame) {
        drawControlTitle(input->title, node, frame, control, cr);
      }
      // A plain field is its text alone, on whatever lies behind it.
      if (ui::textFieldStyleOf(node) != ui::TextFieldStyle::plain) {
        if (hasKeyboardFocus(*field)) drawFocusRing(cr, control, 4, scheme);
        drawBezel(cr, control, 4, palette.field, palette.border);
      }
      drawField(*field, fontOf(node), scheme, control, cr);
      return;
    }
    if (auto* well = dynamic_cast<const appkit::ColorWell*>(&view)) {
      const auto control = walk.hosting->layout().controlFrame(node).value_or(frame);
      if (hasKeyboardFocus(*well)) drawFocusRing(cr, control, 5, scheme);
      drawColorWell(*well, control, scheme, cr);
      return;
    }
    if (auto* picker = node.primitiveAs<ui::detail::PickerSpec>()) {
      const auto control = walk.hosting->layout().controlFrame(node).value_or(frame);
      if (!picker->title.empty() && !ui::areLabelsHidden(node))
        drawControlTitle(picker->title, node, frame, control, cr);
      if (auto* segments = dynamic_cast<const appkit::SegmentedControl*>(&view)) {
        if (hasKeyboardFocus(*segments)) drawFocusRing(cr, control, 5, scheme);
        drawSegments(*segments, control, scheme, cr);
      } else if (auto* button = dynamic_cast<const appkit::PopUpButton*>(&view)) {
        drawPopUpButton(*button, node, control, cr);
      }
      return;
    }
    if (auto* pullDown = dynamic_cast<const appkit::PopUpButton*>(&view)) {
      // A pull-down menu's label is a view of its own, drawn over the button's bezel.
      drawButtonBezel(node, *pullDown, frame, cr);
      return;
    }
    // Representable views draw what their platform views show.
    cairo_save(cr);
    cairo_translate(cr, frame.minX(), frame.minY());
    drawView(view, cr, scheme);
    cairo_restore(cr);
  }

  void drawScrollView(const Node& node, const appkit::ScrollView& scroll, const Rect& frame, Walk& walk) {
    cairo_t* cr = walk.cr;
    const auto scheme = node.environment().colorScheme();
    auto* input = node.primitiveAs<ui::detail::TextInputSpec>();
    auto document = scroll.documentView();
    if (input && input->kind == ui::detail::TextInputSpec::Kind::textEditor) {
      if (!frame.intersects(walk.visible)) return;
      const auto palette = paletteFor(scheme);
      setSource(cr, palette.field);
      cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
      cairo_fill(cr);
      auto* textView = dynamic_cast<const appkit::TextView*>(document.get());
      if (!textView) return;
      if (hasKeyboardFocus(*textView)) drawFocusRing(cr, frame, 0, scheme);
      cairo_save(cr);
      cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
      cairo_clip(cr);
      // The text view scrolls inside the clip view; its text starts at its top.
      const auto origin = scroll.contentView()->bounds().origin;
      drawEditedText(textView->editing().shownText(), fontOf(node), scheme,
                     {frame.minX() + textView->frame().minX() - origin.x,
                      frame.minY() + textView->frame().minY() - origin.y},
                     palette.text, cr);
      cairo_restore(cr);
      return;
    }
    if (node.primitiveAs<ui::detail::ContainerSpec>() && node.typeName() == "List" &&
        frame.intersects(walk.visible)) {
      setSource(cr, resolved(ui::Color::controlBackgroundColor(), scheme));
      cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
      cairo_fill(cr);
    }
    // The content's frames were laid out unscrolled; the clip view's origin says how far it has moved.
    cairo_save(cr);
    cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
    cairo_clip(cr);
    const auto origin = scroll.contentView()->bounds().origin;
    cairo_translate(cr, -origin.x, -origin.y);
    Walk inner = walk;
    inner.visible = clipExtents(cr);
    drawChildren(node, inner);
    cairo_restore(cr);
  }

  // The box the shown tab's content sits in, below the row of tabs, and the selected tab's highlight.
  void drawTabBar(const Node& node, const appkit::TabView& tabs, const Rect& frame, Walk& walk) {
    cairo_t* cr = walk.cr;
    const auto scheme = node.environment().colorScheme();
    const bool isDark = scheme == ui::ColorScheme::dark;
    Rect box(frame.minX(), frame.minY() + ui::tabBarHeight, frame.width(),
             std::max(0.0, frame.height() - ui::tabBarHeight));
    addRoundedRectangle(cr, box.outset(-0.5, -0.5), 6, ui::CornerStyle::continuous);
    setSource(cr, isDark ? ui::ResolvedColor{1, 1, 1, 0.04} : ui::ResolvedColor{0, 0, 0, 0.03});
    cairo_fill_preserve(cr);
    setSource(cr, paletteFor(scheme).separator);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    const auto& items = node.children();
    const std::size_t selected = tabs.selectedIndex();
    if (selected >= items.size() || items[selected]->children().empty()) return;
    const auto label = frameOf(*items[selected]->children().front(), walk);
    if (!label) return;
    Rect highlight(label->minX() - 6, frame.minY() + 3, label->width() + 12, ui::tabBarHeight - 6);
    addRoundedRectangle(cr, highlight, 6, ui::CornerStyle::continuous);
    setSource(cr, isDark ? ui::ResolvedColor{1, 1, 1, 0.12} : ui::ResolvedColor{0, 0, 0, 0.07});
    cairo_fill(cr);
    // With the bar focused, the arrows move from the selected tab: it carries the ring.
    if (hasKeyboardFocus(tabs)) drawFocusRing(cr, highlight, 6, scheme);
  }

  // Every tab's label (the selected one in the accent colour where it sets no colour of its own), and
  // the shown tab's content.
  void drawTabs(const appkit::TabView& tabs, const Node& node, Walk& walk) {
    const auto& items = node.children();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i != tabs.selectedIndex()) {
        drawNode(*items[i], walk);
        continue;
      }
      const auto& parts = items[i]->children();
      for (std::size_t part = 0; part < parts.size(); ++part) {
        Walk inner = walk;
        if (part == 0) inner.linkColor = ui::Color::accentColor();
        drawNode(*parts[part], inner);
      }
    }
  }

  // A swatch of the well's colour inside a bezel; a colour with opacity shows it over half black, half
  // white, so that the opacity can be seen.
  static void drawColorWell(const appkit::ColorWell& well, const Rect& frame, ui::ColorScheme scheme,
                            cairo_t* cr) {
    const auto palette = paletteFor(scheme);
    drawBezel(cr, frame, 5, palette.control, well.isActive() ? palette.accent : palette.border);
    const Rect swatch = frame.outset(-4, -4);
    if (swatch.isEmpty()) return;
    const auto color = well.color();
    cairo_save(cr);
    addRoundedRectangle(cr, swatch, 2.5, ui::CornerStyle::continuous);
    cairo_clip(cr);
    if (color.alpha < 1) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, swatch.maxX(), swatch.minY());
      cairo_line_to(cr, swatch.maxX(), swatch.maxY());
      cairo_line_to(cr, swatch.minX(), swatch.maxY());
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, std::clamp(color.alpha, 0.0, 1.0));
    cairo_paint(cr);
    cairo_restore(cr);
    addRoundedRectangle(cr, swatch.outset(-0.5, -0.5), 2.5, ui::CornerStyle::continuous);
    setSource(cr, palette.border);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }

  // The bezel around the segments, lines between them and the selected one raised; the segments' labels
  // are views of their own, drawn over it.
  static void drawSegments(const appkit::SegmentedControl& segments, const Rect& frame,
                           ui::ColorScheme scheme, cairo_t* cr) {
    const auto palette = paletteFor(scheme);
    const bool isDark = scheme == ui::ColorScheme::dark;
    drawBezel(cr, frame, 5, isDark ? ui::ResolvedColor{1, 1, 1, 0.08} : ui::ResolvedColor{0, 0, 0, 0.1},
              palette.border);
    const std::size_t count = segments.segmentCount();
    if (count == 0) return;
    const double width = frame.width() / static_cast<double>(count);
    const int selected = segments.selectedSegment();
    for (std::size_t i = 0; i < count; ++i) {
      const Rect segment(frame.minX() + width * static_cast<double>(i), frame.minY(), width, frame.height());
      if (static_cast<int>(i) == selected) {
        addRoundedRectangle(cr, segment.outset(-2, -2), 4, ui::CornerStyle::continuous);
        setSource(cr, isDark ? ui::ResolvedColor{1, 1, 1, 0.22} : ui::ResolvedColor{1, 1, 1, 1});
        cairo_fill_preserve(cr);
        setSource(cr, palette.border);
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
      } else if (i > 0 && static_cast<int>(i) - 1 != selected) {
        setSource(cr, palette.separator);
        cairo_rectangle(cr, segment.minX(), segment.minY() + 5, 1, std::max(0.0, segment.height() - 10));
        cairo_fill(cr);
      }
    }
  }

  // A text on one line from `origin`, cut short with an ellipsis where it needs more room than `room`.
  void drawLine(cairo_t* cr, const std::string& text, TextSetting setting, Point origin, double room,
                const ui::ResolvedColor& color) {
    const auto shown = ui::AttributedString(text);
    if (room + 0.5 < text_.measure(shown, setting).width) {
      setting.width = std::max(0.0, room);
      setting.maximumHeight = text_.lineHeight(setting.font);
    }
    text_.draw(cr, shown, setting, origin, color);
  }

  // A control's title (a picker's, a form field's) before the control, in the room layout left it there.
  void drawControlTitle(const std::string& title, const Node& node, const Rect& frame, const Rect& control,
                        cairo_t* cr) {
    TextSetting setting;
    setting.font = fontOf(node);
    setting.colorScheme = node.environment().colorScheme();
    const double lineHeight = text_.lineHeight(setting.font);
    drawLine(cr, title, setting, {frame.minX(), frame.midY() - lineHeight / 2},
             control.minX() - ui::defaultSpacing - frame.minX(), paletteFor(setting.colorScheme).text);
  }

  // A pop-up button: a bezel with the selected item's title and, at its end, up and down chevrons on the
  // accent colour (the menu opens over the button); ringed while it has keyboard focus.
  void drawPopUpButton(const appkit::PopUpButton& button, const Node& node, const Rect& control,
                       cairo_t* cr) {
    const auto scheme = node.environment().colorScheme();
    const auto palette = paletteFor(scheme);
    TextSetting setting;
    setting.font = fontOf(node);
    setting.colorScheme = scheme;
    const double lineHeight = text_.lineHeight(setting.font);
    if (hasKeyboardFocus(button)) drawFocusRing(cr, control, 5, scheme);
    drawBezel(cr, control, 5, palette.control, palette.border);
    constexpr double indicatorWidth = ui::popUpIndicatorWidth, indicatorInset = ui::popUpIndicatorInset;
    // Layout makes the button as wide as its widest title and this chrome (the inset before the title, the
    // gap after it, the indicator and its inset): the title of that width is shown whole, clear of the
    // indicator.
    const double textRoom = control.width() - ui::popUpChrome;
    drawLine(cr, button.titleOfSelectedItem(), setting,
             {control.minX() + ui::popUpTitleInset, control.midY() - lineHeight / 2}, textRoom, palette.text);
    if (control.width() < indicatorWidth + 2 * indicatorInset) return;
    setSource(cr, palette.accent);
    addRoundedRectangle(
        cr,
        Rect(control.maxX() - indicatorWidth - indicatorInset, control.minY() + indicatorInset,
             indicatorWidth, std::max(0.0, control.height() - 2 * indicatorInset)),
        3.5, ui::CornerStyle::continuous);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.3);
    const double cx = control.maxX() - indicatorInset - indicatorWidth / 2, cy = control.midY();
    cairo_move_to(cr, cx - 2.5, cy - 1.5);
    cairo_line_to(cr, cx, cy - 4);
    cairo_line_to(cr, cx + 2.5, cy - 1.5);
    cairo_move_to(cr, cx - 2.5, cy + 1.5);
    cairo_line_to(cr, cx, cy + 4);
    cairo_line_to(cr, cx + 2.5, cy + 1.5);
    cairo_stroke(cr);
  }

  // An open menu: its rows on the menu's background inside a thin border, the highlighted one on the
  // accent colour, check marks before the titles, key equivalents at the end, separators as lines.
  void drawMenu(const appkit::MenuView& menu, const Rect& bounds, cairo_t* cr, ui::ColorScheme scheme) {
    const auto palette = paletteFor(scheme);
    const bool isDark = scheme == ui::ColorScheme::dark;
    cairo_set_source_rgb(cr, isDark ? 0.17 : 0.97, isDark ? 0.17 : 0.97, isDark ? 0.18 : 0.97);
    cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairo_fill(cr);
    setSource(cr, palette.border);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, bounds.minX() + 0.5, bounds.minY() + 0.5, std::max(0.0, bounds.width() - 1),
                    std::max(0.0, bounds.height() - 1));
    cairo_stroke(cr);
    TextSetting setting;
    setting.font = ui::Font::system(appkit::MenuView::kFontSize);
    setting.colorScheme = scheme;
    const double lineHeight = text_.lineHeight(setting.font);
    const auto& items = menu.shownMenu()->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Rect row = menu.rectOfItem(i);
      if (row.minY() >= bounds.maxY()) break;
      const auto& item = *items[i];
      if (item.isSeparatorItem()) {
        setSource(cr, palette.separator);
        cairo_rectangle(cr, row.minX() + 10, std::floor(row.midY()), std::max(0.0, row.width() - 20), 1);
        cairo_fill(cr);
        continue;
      }
      const bool isHighlighted = menu.highlightedIndex() == i;
      if (isHighlighted) {
        setSource(cr, palette.accent);
        addRoundedRectangle(cr,
                            Rect(row.minX() + 4, row.minY(), std::max(0.0, row.width() - 8), row.height()), 4,
                            ui::CornerStyle::continuous);
        cairo_fill(cr);
      }
      const ui::ResolvedColor color = isHighlighted      ? ui::ResolvedColor{1, 1, 1, 1}
                                      : item.isEnabled() ? palette.text
                                                         : palette.secondaryText;
      const double textTop = row.midY() - lineHeight / 2;
      if (item.state() != appkit::MenuItem::State::off) {
        setSource(cr, color);
        cairo_set_line_width(cr, 1.6);
        const double x = row.minX() + 8, y = row.midY();
        if (item.state() == appkit::MenuItem::State::on) {
          cairo_move_to(cr, x, y);
          cairo_line_to(cr, x + 3, y + 3.5);
          cairo_line_to(cr, x + 9, y - 4);
        } else {
          cairo_move_to(cr, x + 1, y);
          cairo_line_to(cr, x + 8, y);
        }
        cairo_stroke(cr);
      }
      const auto key = appkit::MenuView::keyEquivalentText(item);
      const double keyWidth = key.empty() ? 0 : text_.measure(ui::AttributedString(key), setting).width;
      const double titleRoom = row.width() - appkit::MenuView::kCheckColumnWidth -
                               appkit::MenuView::kTrailingInset -
                               (key.empty() ? 0 : keyWidth + appkit::MenuView::kKeyEquivalentGap);
      drawLine(cr, item.title(), setting, {row.minX() + appkit::MenuView::kCheckColumnWidth, textTop},
               titleRoom, color);
      if (!key.empty()) {
        text_.draw(cr, ui::AttributedString(key), setting,
                   {row.maxX() - appkit::MenuView::kTrailingInset - keyWidth, textTop},
                   isHighlighted ? color : palette.secondaryText);
      }
    }
  }

  // What a platform view outside the hosted tree shows by itself (a representable's label or field).
  static const appkit::Layer* layerOf(const appkit::View& view) {
    const auto* label = dynamic_cast<const appkit::Label*>(&view);
    return label != nullptr ? label->layer().get() : nullptr;
  }

  // How far down from its frame a view is drawn now by an animation of its layer's vertical position. The
  // position is the layer's origin in its superview measured upwards, as the platform's layer-backed views
  // have it; the frame here is measured downwards.
  static double animatedDrop(const appkit::View& view, const appkit::View& superview) {
    const auto* layer = layerOf(view);
    if (layer == nullptr) return 0;
    const auto y = layer->presentationValue("position.y", foundation::currentClock()->now());
    if (!y) return 0;
    const double animatedTop = superview.frame().height() - view.frame().height() - *y;
    return animatedTop - view.frame().minY();
  }

  void drawPlatformContent(const appkit::View& view, const Rect& bounds, cairo_t* cr,
                           ui::ColorScheme scheme) {
    if (auto* menu = dynamic_cast<const appkit::MenuView*>(&view)) {
      drawMenu(*menu, bounds, cr, scheme);
      return;
    }
    const auto palette = paletteFor(scheme);
    TextSetting setting;
    setting.colorScheme = scheme;
    if (auto* label = dynamic_cast<const appkit::Label*>(&view)) {
      const auto& font = label->font();
      setting.font = ui::Font::system(font.pointSize, labelWeight(font.weight));
      if (font.isMonospaced) setting.font = setting.font.monospaced();
      setting.width = bounds.width();
      text_.draw(cr, ui::AttributedString(label->stringValue()), setting, bounds.origin, palette.text);
      return;
    }
    if (auto* field = dynamic_cast<const appkit::TextField*>(&view)) {
      if (hasKeyboardFocus(*field)) drawFocusRing(cr, bounds, 4, scheme);
      drawBezel(cr, bounds, 4, palette.field, palette.border);
      drawField(*field, ui::Font::body(), scheme, bounds, cr);
    }
  }

  TextEngine& text_;
  ImageLibrary& images_;
};

std::optional<ui::ColorScheme> schemeOf(const appkit::View& view) {
  if (auto* hosting = dynamic_cast<const ui::HostingView*>(&view)) {
    if (auto root = const_cast<ui::HostingView*>(hosting)->graph().root())
      return root->environment().colorScheme();
  }
  for (const auto& subview : view.subviews()) {
    if (auto scheme = schemeOf(*subview)) return scheme;
  }
  return std::nullopt;
}

}  // namespace

namespace {

bool hasRunningAnimations(const appkit::View& view, foundation::TimePoint now) {
  if (const auto* label = dynamic_cast<const appkit::Label*>(&view);
      label != nullptr && label->layer() && label->layer()->isAnimating(now))
    return true;
  for (const auto& subview : view.subviews())
    if (!subview->isHidden() && hasRunningAnimations(*subview, now)) return true;
  return false;
}

}  // namespace

bool hasRunningAnimations(const appkit::Window& window) {
  const auto& content = window.contentView();
  const auto now = foundation::currentClock()->now();
  // Layers are known from the moment an animation is added to them: while none runs anywhere, which is
  // most of the time, the window's views are not walked.
  return content && appkit::Layer::isAnyAnimating(now) && hasRunningAnimations(*content, now);
}

Renderer::Renderer(TextEngine& textEngine, ImageLibrary& images) : textEngine_(textEngine), images_(images) {}

Canvas Renderer::draw(const appkit::Window& window, double scale) const {
  const Size size = window.frame().size;
  Canvas canvas(static_cast<int>(std::ceil(size.width * scale)),
                static_cast<int>(std::ceil(size.height * scale)));
  cairo_t* cr = cairo_create(canvas.surface());
  cairo_scale(cr, scale, scale);
  draw(window, cr);
  cairo_destroy(cr);
  return canvas;
}

void Renderer::draw(const appkit::Window& window, cairo_t* cr) const {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
    drawInto(window, cr);
    return;
  }
  // Cairo sets text in a display's surface as the display's font settings say (an X server without
  // them hints every outline fully), not as the fonts' own configuration does: the part to be drawn is
  // drawn into a picture in memory first and shown from there, so a window on the screen looks exactly as
  // its offscreen picture.
  double left = 0, top = 0, right = 0, bottom = 0;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  left = std::floor(left);
  top = std::floor(top);
  right = std::ceil(right);
  bottom = std::ceil(bottom);
  if (right <= left || bottom <= top) return;
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(target, &scaleX, &scaleY);
  cairo_surface_t* picture =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil((right - left) * scaleX)),
                                 static_cast<int>(std::ceil((bottom - top) * scaleY)));
  cairo_surface_set_device_scale(picture, scaleX, scaleY);
  cairo_t* pictureCr = cairo_create(picture);
  cairo_translate(pictureCr, -left, -top);
  drawInto(window, pictureCr);
  cairo_destroy(pictureCr);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, picture, left, top);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(picture);
}

void Renderer::drawInto(const appkit::Window& window, cairo_t* cr) const {
  const auto& content = window.contentView();
  // An open menu shows the appearance of the window it opened from.
  const appkit::Window* shownLike = &window;
  std::shared_ptr<appkit::Window> parent;
  if (auto* menu = dynamic_cast<const appkit::MenuWindow*>(&window); menu && (parent = menu->parentWindow()))
    shownLike = parent.get();
  const auto& schemeSource = shownLike->contentView();
  const auto scheme =
      schemeSource ? schemeOf(*schemeSource).value_or(ui::ColorScheme::light) : ui::ColorScheme::light;
  cairo_save(cr);
  // A window that is not opaque shows its own background colour, clear ones nothing at all.
  const auto* styled = dynamic_cast<const appkit::StyledWindow*>(&window);
  if (styled && !styled->isOpaque()) {
    const appkit::Color background = styled->backgroundColor();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, background.red, background.green, background.blue, background.alpha);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  } else {
    setSource(cr, resolved(ui::Color::windowBackgroundColor(), scheme));
    cairo_paint(cr);
  }
  if (content) {
    Painter painter(textEngine_, images_);
    painter.drawView(*content, cr, scheme);
  }
  cairo_restore(cr);
}

Canvas Renderer::draw(const std::vector<const appkit::Window*>& windows, foundation::Rect area,
                      double scale) const {
  Canvas canvas(static_cast<int>(std::ceil(area.width() * scale)),
                static_cast<int>(std::ceil(area.height() * scale)));
  cairo_t* cr = cairo_create(canvas.surface());
  cairo_scale(cr, scale, scale);
  for (const auto* window : windows) {
    // Global coordinates grow upwards; the picture's downwards from the area's top-left corner.
    const auto frame = window->frame();
    cairo_save(cr);
    cairo_translate(cr, frame.minX() - area.minX(), area.maxY() - frame.maxY());
    cairo_rectangle(cr, 0, 0, frame.width(), frame.height());
    cairo_clip(cr);
    draw(*window, cr);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  return canvas;
}

void Renderer::draw(const appkit::View& view, cairo_t* cr) const {
  Painter painter(textEngine_, images_);
  painter.drawView(view, cr, schemeOf(view));
}

}  // namespace render
