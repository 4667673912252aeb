// The hosting view and the pointer: what is drawn on top at a point (hit testing in the order the tree is
// drawn), where a view is drawn and can be seen, hover regions following the pointer, clicks on links,
// and the keyboard shortcuts of the controls shown.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/controls.h"
#include "platform/appkit/key_equivalent.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/styled_window.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/hosted_platform_view.h"
#include "platform/ui/hosting.h"
#include "platform/ui/key_equivalents.h"
#include "platform/ui/material.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/scale_effect.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/views.h"

namespace ui {

using detail::Node;
using namespace hosted;

namespace {

// Whether `point` lies inside `shape` filling `frame`.
bool outlineContains(const ShapeOutline& shape, const Rect& frame, Point point) {
  if (!frame.contains(point)) return false;
  const double halfWidth = frame.width() / 2, halfHeight = frame.height() / 2;
  const double dx = point.x - frame.midX(), dy = point.y - frame.midY();
  double radius = 0;
  switch (shape.kind) {
    case ShapeOutline::Kind::rectangle:
      return true;
    case ShapeOutline::Kind::circle: {
      const double r = std::min(halfWidth, halfHeight);
      return dx * dx + dy * dy <= r * r;
    }
    case ShapeOutline::Kind::ellipse:
      return halfWidth > 0 && halfHeight > 0 &&
             (dx * dx) / (halfWidth * halfWidth) + (dy * dy) / (halfHeight * halfHeight) <= 1;
    case ShapeOutline::Kind::capsule:
      radius = std::min(halfWidth, halfHeight);
      break;
    case ShapeOutline::Kind::roundedRectangle:
      radius = std::clamp(shape.cornerRadius, 0.0, std::min(halfWidth, halfHeight));
      break;
  }
  // Outside a corner's square the rectangle holds; inside it, the corner's quarter circle.
  const double cornerX = std::abs(dx) - (halfWidth - radius), cornerY = std::abs(dy) - (halfHeight - radius);
  if (cornerX <= 0 || cornerY <= 0) return true;
  return cornerX * cornerX + cornerY * cornerY <= radius * radius;
}

// The view's parent as drawing sees it: none above a toolbar item, which is drawn in the toolbar and not
// inside the view that contributed it.
const Node* drawnParent(const Node& node) {
  const Node* parent = node.parent();
  if (parent && parent->modifierAs<ToolbarModifier>() && !detail::isWrappedBy(node, *parent)) return nullptr;
  return parent;
}

}  // namespace

struct HostingView::HitWalk {
  Point point;      // in the tree's coordinates (the content of a scroll view unscrolled)
  Point basePoint;  // in the coordinates of the platform hierarchy's top
  std::shared_ptr<appkit::View> container;  // the platform view whose drawn content is being walked
  Hit hit;                                  // the last view found at the point, in drawing order

  void found(const Node& node, std::shared_ptr<appkit::View> view = nullptr) {
    hit = Hit{&node, view ? std::move(view) : container, point};
  }
};

HostingView::Hit HostingView::hitAt(Point point) const {
  auto self = std::const_pointer_cast<appkit::View>(shared_from_this());
  HitWalk walk{point, convertPointToView(point, nullptr), self, {}};
  walk.hit.point = point;
  // The toolbar strip is drawn over whatever the content puts there.
  if (toolbarArea_ && toolbarArea_->contains(point)) {
    for (const Node* item : pass_.toolbarItems()) hitVisit(*item, walk);
  } else if (auto root = graph_->root()) {
    hitVisit(*root, walk);
  }
  if (!walk.hit.view) walk.hit.view = self;
  return walk.hit;
}

std::shared_ptr<appkit::View> HostingView::hitTest(Point point) {
  if (isHidden() || !frame().contains(point)) return nullptr;
  const Point local{point.x - frame().minX() + bounds().minX(), point.y - frame().minY() + bounds().minY()};
  return hitAt(local).view;
}

void HostingView::hitVisit(const Node& node, HitWalk& walk) const {
  // The cell of a list's row holds the platform views of the row.
  if (auto row = rowEntries_.find(&node); row != rowEntries_.end() && row->second->outer &&
                                          walk.container != row->second->outer) {
    HitWalk inner = walk;
    inner.container = row->second->outer;
    hitVisit(node, inner);
    walk.hit = inner.hit;
    return;
  }
  const auto frame = pass_.frame(node);
  if (!frame) {
    // A container that only gathers views has no frame; what it gathered has frames of its own.
    for (const auto& child : node.children()) hitVisit(*child, walk);
    return;
  }
  if (auto found = entries_.find(&node); found != entries_.end() && found->second->platformView) {
    hitVisitPlatformView(node, *found->second, *frame, walk);
    return;
  }
  switch (node.kind()) {
    case Node::Kind::composite:
      for (const auto& child : node.children()) hitVisit(*child, walk);
      return;
    case Node::Kind::modified:
      hitVisitModified(node, *frame, walk);
      return;
    case Node::Kind::primitive:
      hitVisitPrimitive(node, *frame, walk);
      return;
  }
}

void HostingView::hitVisitModified(const Node& node, const Rect& frame, HitWalk& walk) const {
  const auto& children = node.children();
  if (children.empty() || hidesContent(node)) return;
  const Node& content = *children.front();
  auto visitAttached = [&] {
    for (std::size_t i = 1; i < children.size(); ++i) hitVisit(*children[i], walk);
  };
  if (node.modifierAs<BackgroundModifier>()) {
    visitAttached();
    hitVisit(content, walk);
    return;
  }
  if (auto* m = node.modifierAs<ClipShapeModifier>()) {
    if (outlineContains(m->shape, frame, walk.point)) hitVisit(content, walk);
    return;
  }
  if (node.modifierAs<OverlayModifier>()) {
    hitVisit(content, walk);
    visitAttached();
    return;
  }
  if (auto* m = node.modifierAs<ScaleEffectModifier>()) {
    if (!std::isfinite(m->scale) || m->scale <= 0) return;
    // Drawn scaled about the anchor: the point is where it lies in the unscaled view.
    const double x = frame.minX() + m->anchor.x * frame.width(), y = frame.minY() + m->anchor.y * frame.height();
    HitWalk inner = walk;
    inner.point = {x + (walk.point.x - x) / m->scale, y + (walk.point.y - y) / m->scale};
    hitVisit(content, inner);
    walk.hit = inner.hit;
    return;
  }
  // Views other modifiers attach (toolbar items, say) are not drawn with the content.
  hitVisit(content, walk);
}

void HostingView::hitVisitPrimitive(const Node& node, const Rect& frame, HitWalk& walk) const {
  const bool isUnder = frame.contains(walk.point);
  if (auto* color = node.primitiveAs<detail::ColorSpec>()) {
    if (isUnder && color->color.resolved(node.environment().colorScheme()).opacity > 0) walk.found(node);
    return;
  }
  if (auto* shape = node.primitiveAs<detail::ShapeSpec>()) {
    if (outlineContains(shape->outline, frame, walk.point)) walk.found(node);
    return;
  }
  if (node.primitiveAs<detail::StackSpec>()) {
    for (const Node* child : detail::childrenInDrawingOrder(node)) hitVisit(*child, walk);
    return;
  }
  // Views drawn whole, and a link, which takes the click on its label.
  const auto* container = node.primitiveAs<detail::ContainerSpec>();
  const bool isDrawn = node.primitiveAs<detail::TextSpec>() || node.primitiveAs<detail::ImageSpec>() ||
                       node.primitiveAs<detail::MaterialSpec>() || node.primitiveAs<detail::PickerSpec>() ||
                       node.primitiveAs<detail::LinkSpec>() ||
                       (container && (container->typeName() == "ProgressView" || container->typeName() == "Divider"));
  if (isDrawn) {
    if (isUnder) walk.found(node);
    return;
  }
  for (const auto& child : node.children()) hitVisit(*child, walk);
}

void HostingView::hitVisitPlatformView(const Node& node, const Entry& entry, const Rect& frame,
                                       HitWalk& walk) const {
  // The platform view at the point, as its own hierarchy finds it (a control's label may hold platform
  // views of its own).
  auto platformViewHit = [&]() -> std::shared_ptr<appkit::View> {
    auto superview = entry.outer->superview();
    if (!superview) return entry.platformView;
    auto found = entry.outer->hitTest(superview->convertPointFromView(walk.basePoint, nullptr));
    return found ? found : entry.platformView;
  };
  switch (entry.kind) {
    case scrollView:
    case list: {
      // What a scroll view shows is clipped to it and moved by how far it has scrolled.
      if (!frame.contains(walk.point)) return;
      walk.found(node, entry.platformView);
      const auto* scroll = static_cast<const appkit::ScrollView*>(entry.platformView.get());
      const Point origin = scroll->contentView()->bounds().origin;
      HitWalk inner = walk;
      inner.point = {walk.point.x + origin.x, walk.point.y + origin.y};
      inner.container = entry.container;
      for (const auto& child : node.children()) hitVisit(*child, inner);
      walk.hit = inner.hit;
      return;
    }
    case linkHost:
      // The link takes the click on its label, as drawn.
      if (frame.contains(walk.point)) walk.found(node);
      return;
    case contextMenuHost:
    case tabView: {
      // What is drawn at the point inside the view takes the press (a link in the text of a view with a
      // context menu); where nothing inside is, the view itself takes it.
      if (!frame.contains(walk.point)) return;
      walk.found(node, entry.platformView);
      HitWalk inner = walk;
      inner.container = entry.container;
      for (const auto& child : node.children()) hitVisit(*child, inner);
      walk.hit = inner.hit;
      return;
    }
    default: {
      // Views that are more than their control (a titled picker, a labelled colour well) have the control
      // where it sits; the rest of them is drawn.
      const bool isControlPart = entry.kind == segmentedControl || entry.kind == colorWell;
      const Rect control = isControlPart ? pass_.controlFrame(node).value_or(frame) : frame;
      if (control.contains(walk.point)) {
        walk.found(node, platformViewHit());
      } else if (frame.contains(walk.point)) {
        walk.found(node);
      }
      return;
    }
  }
}

std::optional<Rect> HostingView::drawnFrame(const Node& node) const {
  auto frame = pass_.frame(node);
  if (!frame) return std::nullopt;
  double dx = 0, dy = 0;
  for (const Node* current = &node; current; current = drawnParent(*current)) {
    if (hidesContent(*current)) return std::nullopt;
    if (current == &node) continue;
    auto found = entries_.find(current);
    if (found == entries_.end() || (found->second->kind != scrollView && found->second->kind != list)) continue;
    const Point origin =
        static_cast<const appkit::ScrollView&>(*found->second->platformView).contentView()->bounds().origin;
    dx -= origin.x;
    dy -= origin.y;
  }
  return Rect(frame->minX() + dx, frame->minY() + dy, frame->width(), frame->height());
}

std::optional<Rect> HostingView::visibleFrame(const Node& node) const {
  auto drawn = drawnFrame(node);
  if (!drawn) return std::nullopt;
  auto clip = [](const Rect& a, const Rect& b) {
    const double minX = std::max(a.minX(), b.minX()), minY = std::max(a.minY(), b.minY());
    const double maxX = std::min(a.maxX(), b.maxX()), maxY = std::min(a.maxY(), b.maxY());
    return Rect(minX, minY, std::max(0.0, maxX - minX), std::max(0.0, maxY - minY));
  };
  Rect visible = clip(*drawn, bounds());
  const Node* top = &node;
  for (const Node* current = drawnParent(node); current; current = drawnParent(*current)) {
    top = current;
    auto found = entries_.find(current);
    const bool isScroll =
        found != entries_.end() && (found->second->kind == scrollView || found->second->kind == list);
    if (!isScroll && !current->modifierAs<ClipShapeModifier>()) continue;
    if (auto around = drawnFrame(*current)) visible = clip(visible, *around);
  }
  // A toolbar item is seen in the toolbar, the content below it.
  if (toolbarArea_) {
    const bool isToolbarItem = top != graph_->root().get();
    visible = isToolbarItem ? clip(visible, *toolbarArea_)
                            : clip(visible, Rect(bounds().minX(), toolbarArea_->maxY(), bounds().width(),
                                                 std::max(0.0, bounds().maxY() - toolbarArea_->maxY())));
  }
  return visible;
}

bool HostingView::performKeyEquivalent(const appkit::Event& event) {
  Entry* match = nullptr;
  for (Entry* entry : shortcuts_) {
    auto node = entry->node.lock();
    if (!node || !node->isAttached() || !node->environment().isEnabled()) continue;
    const auto* shortcut = keyboardShortcutOf(*node);
    if (shortcut && appkit::isKeyEquivalent(event, keyEquivalentCharacter(shortcut->shortcut.key),
                                            modifierFlags(shortcut->shortcut.modifiers))) {
      match = entry;
      break;
    }
  }
  if (match) {
    // As a click on the control: a button runs its action, a toggle turns over.
    auto control = std::static_pointer_cast<appkit::Control>(match->platformView);
    control->sendAction();
    return true;
  }
  return appkit::View::performKeyEquivalent(event);
}

void HostingView::mouseMoved(const appkit::Event& event) {
  const Point point = convertPointFromView(event.locationInWindow(), nullptr);
  pointer_ = bounds().contains(point) ? std::optional<Point>(point) : std::nullopt;
  updateHover();
}

void HostingView::mouseExited(const appkit::Event&) {
  pointer_.reset();
  updateHover();
}

void HostingView::updateHover() {
  std::vector<std::shared_ptr<const Node>> regions;
  bool isOverLink = false;
  if (pointer_) {
    const auto hit = hitAt(*pointer_);
    for (const Node* current = hit.node; current; current = drawnParent(*current)) {
      if (current->modifierAs<HoverModifier>()) regions.push_back(current->shared_from_this());
    }
    isOverLink = linkAt(hit).has_value();
  }
  updatePointerShape(isOverLink);
  auto before = std::move(hovered_);
  hovered_.clear();
  std::vector<std::shared_ptr<const Node>> entered;
  for (const auto& region : regions) {
    hovered_.push_back(region);
    const bool wasHovered = std::any_of(before.begin(), before.end(),
                                        [&](const auto& weak) { return weak.lock() == region; });
    if (!wasHovered) entered.push_back(region);
  }
  // Left first, then entered, each told once; a region that left the tree is told nothing.
  for (const auto& weak : before) {
    auto region = weak.lock();
    if (!region || !region->isAttached()) continue;
    if (std::find(regions.begin(), regions.end(), region) == regions.end())
      region->modifierAs<HoverModifier>()->action(false);
  }
  for (const auto& region : entered) region->modifierAs<HoverModifier>()->action(true);
}

void HostingView::scheduleHoverUpdate() {
  // Views came, went or moved under a pointer that stayed: what it hovers over is worked out again once
  // the views are in place.
  if ((!pointer_ && hovered_.empty()) || isHoverUpdateScheduled_) return;
  isHoverUpdateScheduled_ = true;
  std::weak_ptr<appkit::View> weak = weak_from_this();
  foundation::RunLoop::main().async([weak] {
    auto self = std::static_pointer_cast<HostingView>(weak.lock());
    if (!self) return;
    self->isHoverUpdateScheduled_ = false;
    self->updateHover();
  });
}

std::optional<HostingView::LinkHit> HostingView::linkAt(const Hit& hit) const {
  if (!hit.node) return std::nullopt;
  // The characters of a text under the pointer may link somewhere of their own.
  if (const auto* text = hit.node->primitiveAs<detail::TextSpec>()) {
    for (const auto& box : pass_.characterBoxes(*hit.node)) {
      if (!box.frame.contains(hit.point)) continue;
      const auto* attributes = text->attributedString().attributesAt(box.start);
      if (!attributes || !attributes->link) break;
      auto url = foundation::URL::parse(*attributes->link);
      if (!url) break;
      return LinkHit{hit.node->shared_from_this(), std::move(*url)};
    }
  }
  for (const Node* current = hit.node; current; current = drawnParent(*current)) {
    if (const auto* link = current->primitiveAs<detail::LinkSpec>())
      return LinkHit{current->shared_from_this(), link->destination};
  }
  return std::nullopt;
}

void HostingView::updatePointerShape(bool isOverLink) {
  // Only the hand this view showed is taken back: another hosting view of the window may show one.
  if (isOverLink == showsPointingHand_) return;
  auto styled = std::dynamic_pointer_cast<appkit::StyledWindow>(window());
  if (!styled) return;
  showsPointingHand_ = isOverLink;
  styled->setPointerShape(isOverLink ? desktop::PointerShape::pointingHand : desktop::PointerShape::arrow);
}

void HostingView::mouseDown(const appkit::Event& event) {
  const Point point = convertPointFromView(event.locationInWindow(), nullptr);
  const auto hit = hitAt(point);
  auto link = linkAt(hit);
  pressedLink_ = link ? link->node : nullptr;
  pressedDestination_ = link ? std::optional<foundation::URL>(link->destination) : std::nullopt;

  // A press elsewhere ends the selection; one on text that allows selection begins one there.
  const Node* region = hit.node ? selectableRegion(*hit.node) : nullptr;
  const auto place = region ? textPlaceAt(*region, point) : std::nullopt;
  isSelectingText_ = false;
  if (!place) {
    textSelection_.reset();
    return;
  }
  const bool isExtending = event.heldModifiers().contains(appkit::ModifierFlags::shift) && textSelection_ &&
                           textSelection_->region.lock().get() == region;
  if (isExtending) {
    extendSelection(*region, *place);
  } else {
    beginSelection(*region, *place, event.clickCount());
  }
  isSelectingText_ = true;
  // The text clicked into has the keyboard (for Ctrl-A and Ctrl-C) unless a view inside it took it.
  if (auto window = this->window()) {
    auto focused = appkit::firstResponder(*window);
    bool isInside = false;
    for (auto view = focused; view && !isInside; view = view->superview()) isInside = view.get() == this;
    if (!isInside) appkit::makeFirstResponder(*window, shared_from_this());
  }
}

void HostingView::mouseDragged(const appkit::Event& event) {
  if (!isSelectingText_ || !textSelection_) return;
  auto region = textSelection_->region.lock();
  if (!region || !region->isAttached()) return;
  if (auto place = textPlaceAt(*region, convertPointFromView(event.locationInWindow(), nullptr)))
    extendSelection(*region, *place);
}

void HostingView::mouseUp(const appkit::Event& event) {
  if (std::exchange(isSelectingText_, false)) claimPrimarySelection();
  auto pressed = pressedLink_.lock();
  auto destination = std::move(pressedDestination_);
  pressedLink_.reset();
  pressedDestination_.reset();
  if (!pressed || !destination || !pressed->isAttached()) return;
  // A press that selected text (dragged across it, or a double click) opens nothing.
  if (!selectedText().empty()) return;
  // A press dragged off the link before its release opens nothing.
  const auto released = linkAt(hitAt(convertPointFromView(event.locationInWindow(), nullptr)));
  if (!released || released->node != pressed || released->destination != *destination) return;
  hosted::openLink(*pressed, *destination);
}

void hosted::openLink(const Node& link) {
  openLink(link, link.primitiveAs<detail::LinkSpec>()->destination);
}

void hosted::openLink(const Node& node, const foundation::URL& destination) {
  if (!node.isAttached() || !node.environment().isEnabled()) return;
  node.environment().get<OpenURLKey>()(destination);
}

appkit::Responder* ContextMenuHost::responderAround() const {
  for (auto view = superview(); view; view = view->superview()) {
    if (auto* responder = dynamic_cast<appkit::Responder*>(view.get())) return responder;
  }
  return nullptr;
}

void ContextMenuHost::mouseDown(const appkit::Event& event) {
  if (auto* around = responderAround()) around->mouseDown(event);
}

void ContextMenuHost::mouseDragged(const appkit::Event& event) {
  if (auto* around = responderAround()) around->mouseDragged(event);
}

void ContextMenuHost::mouseUp(const appkit::Event& event) {
  if (auto* around = responderAround()) around->mouseUp(event);
}

bool LinkHost::keyDown(const appkit::Event& event) {
  if (!appkit::isClickKey(event) || !open) return false;
  open();
  return true;
}

}  // namespace ui
