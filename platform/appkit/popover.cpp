#include "platform/appkit/popover.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/appkit/menu_window.h"
#include "platform/appkit/screen.h"
#include "platform/appkit/status_bar.h"

namespace appkit {
namespace {

RectEdge oppositeEdge(RectEdge edge) {
  switch (edge) {
    case RectEdge::minX:
      return RectEdge::maxX;
    case RectEdge::maxX:
      return RectEdge::minX;
    case RectEdge::minY:
      return RectEdge::maxY;
    case RectEdge::maxY:
      break;
  }
  return RectEdge::minY;
}

// The popover's frame touching the anchor's side `edge`, centred along it.
foundation::Rect besideEdge(foundation::Rect anchor, foundation::Size size, RectEdge edge) {
  switch (edge) {
    case RectEdge::minY:
      return {{anchor.midX() - size.width / 2, anchor.minY() - size.height}, size};
    case RectEdge::maxY:
      return {{anchor.midX() - size.width / 2, anchor.maxY()}, size};
    case RectEdge::minX:
      return {{anchor.minX() - size.width, anchor.midY() - size.height / 2}, size};
    case RectEdge::maxX:
      break;
  }
  return {{anchor.maxX(), anchor.midY() - size.height / 2}, size};
}

// The position from `start` that keeps a length `length` within [low, high], the low end first when it is
// longer than the room.
double keptWithin(double start, double length, double low, double high) {
  return std::max(low, std::min(start, high - length));
}

// The visible area of the screen holding the middle of `anchor`, else of the main screen; nothing without
// screens.
std::optional<foundation::Rect> screenAreaHolding(foundation::Rect anchor) {
  for (const auto& screen : Screen::screens())
    if (screen.frame().contains({anchor.midX(), anchor.midY()})) return screen.visibleFrame();
  if (auto main = Screen::mainScreen()) return main->visibleFrame();
  return std::nullopt;
}

}  // namespace

foundation::Rect popoverFrame(foundation::Rect anchor, foundation::Size size, RectEdge edge,
                              foundation::Rect screen) {
  const auto fits = [&](RectEdge side) {
    const foundation::Rect frame = besideEdge(anchor, size, side);
    switch (side) {
      case RectEdge::minY:
        return frame.minY() >= screen.minY();
      case RectEdge::maxY:
        return frame.maxY() <= screen.maxY();
      case RectEdge::minX:
        return frame.minX() >= screen.minX();
      case RectEdge::maxX:
        break;
    }
    return frame.maxX() <= screen.maxX();
  };
  if (!fits(edge) && fits(oppositeEdge(edge))) edge = oppositeEdge(edge);
  const foundation::Rect beside = besideEdge(anchor, size, edge);
  return {{keptWithin(beside.minX(), size.width, screen.minX(), screen.maxX()),
           keptWithin(beside.minY(), size.height, screen.minY(), screen.maxY())},
          size};
}

PopoverWindow::PopoverWindow(std::weak_ptr<Popover> popover)
    : StyledWindow(foundation::Rect(), StyleMask::borderless, BackingStoreType::buffered, false),
      popover_(std::move(popover)) {
  setLevel(Level::popUpMenu);
}

void PopoverWindow::mouseDownOnScreen(bool isInside, foundation::Point location) {
  StyledWindow::mouseDownOnScreen(isInside, location);
  if (isInside) return;
  // A press on the open menu (a message's menu opened in the popover) is a press on what the popover
  // opened: choosing from it leaves the popover open.
  if (auto menu = MenuWindow::current(); menu && menu->frame().contains(location)) return;
  auto popover = popover_.lock();
  if (popover && popover->isShown() && popover->behavior() != Popover::Behavior::applicationDefined) {
    popover->performClose();
  }
}

bool PopoverWindow::cancelOperation() {
  auto popover = popover_.lock();
  if (!popover || !popover->isShown() || popover->behavior() == Popover::Behavior::applicationDefined) return false;
  popover->performClose();
  return true;
}

std::shared_ptr<Popover> Popover::make() { return std::make_shared<Popover>(Token{}); }

// A window taken off the screen some other way than by the popover's closing (closed as a window, or by
// the desktop) leaves no popover shown: the next showing brings it back rather than closing it.
bool Popover::isShown() const { return isShown_ && window_ && window_->isVisible(); }

void Popover::setContentViewController(std::shared_ptr<ViewController> controller) {
  contentViewController_ = std::move(controller);
  if (window_) window_->setContentViewController(contentViewController_);
}

foundation::Size Popover::presentedSize() const {
  if (auto preferred = contentViewController_->preferredContentSize()) return *preferred;
  return contentSize_;
}

void Popover::show(foundation::Rect positioningRect, const View& positioningView, RectEdge preferredEdge) {
  if (!contentViewController_) return;
  auto anchorWindow = positioningView.window();
  if (!anchorWindow) return;
  // The rectangle in the view's window (origin top-left, y down), then on the screen (y up).
  const foundation::Rect inWindow = positioningView.convertRectToView(positioningRect, nullptr);
  const foundation::Size size = presentedSize();
  // A status item's window follows the item to where the desktop shows it now: a tray places its icons
  // once they are made, and moves them when it moves or holds more.
  RectEdge edge = preferredEdge;
  if (auto* bar = dynamic_cast<StatusBarWindow*>(anchorWindow.get())) {
    if (auto side = bar->followItem()) edge = *side;
  }
  const foundation::Rect windowFrame = anchorWindow->frame();
  const foundation::Rect anchor(windowFrame.minX() + inWindow.minX(), windowFrame.maxY() - inWindow.maxY(),
                                inWindow.width(), inWindow.height());
  const auto screen = screenAreaHolding(anchor);
  const foundation::Rect frame =
      screen ? popoverFrame(anchor, size, edge, *screen) : besideEdge(anchor, size, edge);
  if (!window_) {
    window_ = std::make_shared<PopoverWindow>(weak_from_this());
    window_->setContentViewController(contentViewController_);
  }
  // A popover shown again while it was going out comes back in.
  const bool comesIn = !window_->isVisible() || !isShown_;
  isShown_ = true;
  window_->setFrame(frame);
  window_->makeKeyAndOrderFront();
  if (animates_ && comesIn) contentViewController_->animateAppearance();
}

void Popover::performClose() { close(); }

void Popover::close() {
  if (!isShown_) return;
  isShown_ = false;
  if (!window_) return;
  // Shown again while it went out, it stays.
  auto hide = [popover = weak_from_this(), window = window_] {
    auto self = popover.lock();
    if (!self || !self->isShown_) window->orderOut();
  };
  if (animates_ && contentViewController_) {
    contentViewController_->animateDisappearance(std::move(hide));
  } else {
    hide();
  }
}

}  // namespace appkit
