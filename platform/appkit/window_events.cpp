// The window's part of event handling: key equivalents and key events along the responder chain, the
// key-view loop, context menus, pointer presses, drags and releases, the pointer's moves, and turns of the
// scroll wheel.
#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/appkit/controls.h"
#include "platform/appkit/event.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/window.h"
#include "platform/foundation/run_loop.h"

namespace appkit {
namespace {

// `views` (the subviews of one view) as a person reads them where they are drawn: line by line from the
// top, each line from the left. A view whose middle lies within the height of a line's first view shares
// that line, so views of different heights centred on one row read as one line.
std::vector<std::shared_ptr<View>> inReadingOrder(std::vector<std::shared_ptr<View>> views) {
  std::stable_sort(views.begin(), views.end(),
                   [](const auto& a, const auto& b) { return a->frame().minY() < b->frame().minY(); });
  auto line = views.begin();
  while (line != views.end()) {
    const auto first = (*line)->frame();
    auto end = std::stable_partition(std::next(line), views.end(),
                                     [&](const auto& view) { return view->frame().midY() <= first.maxY(); });
    std::stable_sort(line, end,
                     [](const auto& a, const auto& b) { return a->frame().minX() < b->frame().minX(); });
    line = end;
  }
  return views;
}

// The views of the key-view loop below `view`, in reading order: the views inside a view read in their
// place, right after it. Hidden views and what they hold are left out.
void collectKeyViews(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& loop) {
  if (view->isHidden()) return;
  if (auto* responder = dynamic_cast<Responder*>(view.get());
      responder && responder->canBecomeKeyView() && responder->acceptsFirstResponder()) {
    loop.push_back(view);
  }
  for (const auto& subview : inReadingOrder(view->subviews())) collectKeyViews(subview, loop);
}

// The views below `view` (itself included) that follow the pointer, in hierarchy order; hidden views and
// what they hold are left out.
void collectPointerTrackers(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& trackers) {
  if (view->isHidden()) return;
  if (auto* responder = dynamic_cast<Responder*>(view.get()); responder && responder->tracksPointer()) {
    trackers.push_back(view);
  }
  for (const auto& subview : view->subviews()) collectPointerTrackers(subview, trackers);
}

// The Menu key, or Shift-F10: the keyboard asks for the focused view's context menu.
bool isContextMenuKey(const Event& event) {
  const auto modifiers = event.heldModifiers();
  if (event.keyCode() == KeyCode::contextualMenu) return modifiers.subtracting(ModifierFlags::shift).isEmpty();
  const bool isF10 = event.keyCode() == KeyCode::f10 || event.specialKey() == SpecialKey::functionKey(10);
  return isF10 && modifiers == ModifierFlags::shift;
}

// The nearest view at or above `view` with a context menu.
std::shared_ptr<View> nearestWithMenu(std::shared_ptr<View> view) {
  for (; view; view = view->superview()) {
    if (view->menu() && !view->menu()->items().empty()) return view;
  }
  return nullptr;
}

// The nearest view at or above `view` that is a responder.
std::shared_ptr<View> nearestResponder(std::shared_ptr<View> view) {
  for (; view; view = view->superview()) {
    if (dynamic_cast<Responder*>(view.get())) return view;
  }
  return nullptr;
}

}  // namespace

bool Window::sendEvent(const Event& event) {
  foundation::assertMainThread();
  // A handler may close the window or drop the last reference to it.
  auto keepAlive = weak_from_this().lock();
  // While a menu is open it has the keyboard and the pointer.
  if (auto menu = MenuWindow::current()) {
    if (menu.get() != this) {
      if (menu->takeEvent(*this, event)) return true;
    } else if (event.type() == EventType::mouseMoved || event.type() == EventType::leftMouseDragged ||
               event.type() == EventType::rightMouseDragged || event.type() == EventType::otherMouseDragged) {
      menu->trackPointer(screenPoint(*this, event.locationInWindow()), event.type() != EventType::mouseMoved);
      return true;
    }
  }
  switch (event.type()) {
    case EventType::keyDown: {
      const auto modifiers = event.heldModifiers();
      const bool isCommandKey = modifiers.contains(ModifierFlags::command) || modifiers.contains(ModifierFlags::control);
      if (isCommandKey && performKeyEquivalent(event)) return true;
      // Ctrl-Tab and Ctrl-Shift-Tab (the desktop's Ctrl is the command modifier) move the focus on from any
      // view, a text editor that types Tab into its text among them, so that the keyboard can always leave it.
      const bool isTabKey = event.keyCode() == KeyCode::tab || event.specialKey() == SpecialKey::backTab;
      const auto moveFocus = [&] {
        return modifiers.contains(ModifierFlags::shift) || event.specialKey() == SpecialKey::backTab
                   ? selectPreviousKeyView()
                   : selectNextKeyView();
      };
      if (isTabKey && modifiers.subtracting(ModifierFlags::shift) == ModifierFlags::command) return moveFocus();
      for (auto view = firstResponder(*this); view; view = view->superview()) {
        if (auto* responder = dynamic_cast<Responder*>(view.get()); responder && responder->keyDown(event))
          return true;
      }
      if (!isCommandKey && performKeyEquivalent(event)) return true;
      if (isContextMenuKey(event)) {
        // Asked for from the keyboard, the menu opens just inside the focused view's top-left corner.
        auto owner = nearestWithMenu(firstResponder(*this));
        if (!owner) return false;
        const auto area = owner->bounds();
        owner->menu()->popUpContextMenu(
            {area.minX() + std::min(10.0, area.width() / 2), area.minY() + std::min(10.0, area.height() / 2)},
            *owner);
        return true;
      }
      if (isTabKey && modifiers.subtracting(ModifierFlags::shift).isEmpty()) return moveFocus();
      if (event.keyCode() == KeyCode::escape && modifiers.isEmpty()) return cancelOperation();
      return false;
    }
    case EventType::leftMouseDown:
    case EventType::otherMouseDown: {
      makeKeyWindow();
      mouseTarget_.reset();
      if (!contentView_) return false;
      // Only the responder under the pointer is asked to take focus: a click on a button inside a
      // focusable container leaves focus where it was.
      auto target = nearestResponder(contentView_->hitTest(event.locationInWindow()));
      if (!target) return false;
      // A click into the view being edited goes to its editor: focus stays as it is.
      if (auto* responder = dynamic_cast<Responder*>(target.get());
          target != firstResponder(*this) && responder->acceptsFirstResponder() && responder->takesFocusOnClick()) {
        makeFirstResponder(*this, target);
      }
      mouseTarget_ = target;
      auto* responder = dynamic_cast<Responder*>(target.get());
      if (event.type() == EventType::leftMouseDown) {
        responder->mouseDown(event);
      } else {
        responder->otherMouseDown(event);
      }
      return true;
    }
    case EventType::leftMouseDragged:
      notifyPointerTrackers(event);
      if (auto target = mouseTarget_.lock()) dynamic_cast<Responder*>(target.get())->mouseDragged(event);
      return true;
    case EventType::leftMouseUp:
    case EventType::otherMouseUp: {
      auto target = mouseTarget_.lock();
      mouseTarget_.reset();
      if (!target) return false;
      auto* responder = dynamic_cast<Responder*>(target.get());
      if (event.type() == EventType::leftMouseUp) {
        responder->mouseUp(event);
      } else {
        responder->otherMouseUp(event);
      }
      return true;
    }
    case EventType::rightMouseDown: {
      makeKeyWindow();
      rightMouseTarget_.reset();
      if (!contentView_) return false;
      const auto hit = contentView_->hitTest(event.locationInWindow());
      for (auto view = hit; view; view = view->superview()) {
        auto* responder = dynamic_cast<Responder*>(view.get());
        if (responder && responder->rightMouseDown(event)) {
          rightMouseTarget_ = view;
          return true;
        }
      }
      // Taken by no responder, the secondary button opens the context menu of the view under the pointer,
      // which takes focus first when it can.
      auto owner = nearestWithMenu(hit);
      if (!owner) return false;
      if (auto target = nearestResponder(hit); target && target != firstResponder(*this) &&
                                               dynamic_cast<Responder*>(target.get())->acceptsFirstResponder() &&
                                               dynamic_cast<Responder*>(target.get())->takesFocusOnClick()) {
        makeFirstResponder(*this, target);
      }
      return owner->menu()->popUpContextMenu(event, *owner);
    }
    case EventType::rightMouseUp: {
      auto target = rightMouseTarget_.lock();
      rightMouseTarget_.reset();
      if (!target) return false;
      dynamic_cast<Responder*>(target.get())->rightMouseUp(event);
      return true;
    }
    case EventType::mouseMoved:
    case EventType::mouseEntered:
    case EventType::mouseExited:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDragged:
      notifyPointerTrackers(event);
      return true;
    case EventType::scrollWheel: {
      // The innermost scroll view under the pointer that can move that way moves; a turn along an axis a
      // scroll view cannot move on (a code block's sideways scroller turned down) goes to the one around
      // it.
      if (!contentView_) return false;
      for (auto view = contentView_->hitTest(event.locationInWindow()); view; view = view->superview()) {
        auto* scroll = dynamic_cast<ScrollView*>(view.get());
        if (scroll && scroll->scrollBy(event.scrollingDeltaX(), event.scrollingDeltaY())) return true;
      }
      return false;
    }
    default:
      return false;
  }
}

bool Window::performKeyEquivalent(const Event& event) {
  foundation::assertMainThread();
  auto content = contentView_;
  return content && !content->isHidden() && content->performKeyEquivalent(event);
}

void Window::notifyPointerTrackers(const Event& event) {
  if (!contentView_) return;
  std::vector<std::shared_ptr<View>> trackers;
  collectPointerTrackers(contentView_, trackers);
  const bool hasLeft = event.type() == EventType::mouseExited;
  for (const auto& view : trackers) {
    auto* responder = dynamic_cast<Responder*>(view.get());
    if (hasLeft) {
      responder->mouseExited(event);
    } else {
      responder->mouseMoved(event);
    }
  }
}

bool Window::selectNextKeyView() { return selectKeyView(true); }

bool Window::selectPreviousKeyView() { return selectKeyView(false); }

bool Window::selectKeyView(bool isForward) {
  foundation::assertMainThread();
  std::vector<std::shared_ptr<View>> loop;
  if (contentView_) collectKeyViews(contentView_, loop);
  if (loop.empty()) return false;
  const auto count = loop.size();
  const auto current = firstResponder(*this);
  std::size_t position = isForward ? count - 1 : 0;  // nothing focused: start at the first (last) view
  for (std::size_t i = 0; i < count; ++i) {
    if (loop[i] == current) position = i;
  }
  // The loop comes back to the focused view last: focusing it again ends its editing and starts it anew.
  for (std::size_t step = 1; step <= count; ++step) {
    const auto index = isForward ? (position + step) % count : (position + count - step % count) % count;
    if (makeFirstResponder(*this, loop[index])) return true;
  }
  return false;
}

}  // namespace appkit
