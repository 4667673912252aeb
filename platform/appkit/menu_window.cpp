/*
 * Shows a Menu in its own borderless panel and runs it until it closes. Menu::open measures the
 * menu with a detached MenuView, places the frame on the screen holding the anchor and calls
 * MenuWindow::open, which closes any other open menu, records the new window in one weak slot and
 * makes its MenuView first responder. Events come straight to the MenuView, from the program's
 * other windows through takeEvent, and from presses elsewhere through mouseDownOnScreen. Every
 * close goes through closeChoosing, which empties the slot, closes the panel, tells didClose and
 * only then runs the chosen action.
 */
#include "platform/appkit/menu_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/appkit/key_codes.h"
#include "platform/appkit/screen.h"
#include "platform/appkit/text_width.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/window_server_service.h"
#include "platform/foundation/unicode.h"
#include "platform/foundation/utf16.h"

namespace appkit {

namespace {

// Menus live on the main thread only, so the open one needs no lock.
std::weak_ptr<MenuWindow>& openMenuSlot() {
  // Weak, so the slot never keeps a menu window alive on its own.
  static std::weak_ptr<MenuWindow> slot;
  return slot;
}

// How far the pointer must move with its button held before the move is a drag through the menu rather
// than the unsteady hand of a click.
constexpr double kDragDistance = 4;

// The screen holding a global point, else the one nearest to it, else the main screen.
std::optional<Screen> screenAt(foundation::Point point) {
  std::optional<Screen> nearest;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (const auto& screen : Screen::screens()) {
    const auto frame = screen.frame();
    if (frame.contains(point)) return screen;
    // Gives the distance from the point to the frame; each axis gap is zero while the point lies
    // within that axis's span. Example: for a frame spanning x 0..100 and y 0..50, the point (130,
    // 90) gives dx 30, dy 40 and a distance of 50. On a tie the earlier screen is kept.
    const double dx = std::max({frame.minX() - point.x, 0.0, point.x - frame.maxX()});
    const double dy = std::max({frame.minY() - point.y, 0.0, point.y - frame.maxY()});
    if (const double distance = std::hypot(dx, dy); distance < nearestDistance) {
      nearest = screen;
      nearestDistance = distance;
    }
  }
  return nearest ? nearest : Screen::mainScreen();
}

// Whether a global point lies on one of this program's windows on the screen.
bool isOnProgramWindow(foundation::Point point) {
  desktop::Desktop* desktop = desktop::Desktop::current();
  // Without a desktop no point counts as being on a program window, so a press then closes the
  // menu.
  if (desktop == nullptr) return false;
  for (const auto& record : desktop->windowServer().windowsOnScreen()) {
    if (record.frame.contains(point)) return true;
  }
  return false;
}

bool isPress(EventType type) {
  return type == EventType::leftMouseDown || type == EventType::rightMouseDown ||
         type == EventType::otherMouseDown;
}

bool isRelease(EventType type) {
  return type == EventType::leftMouseUp || type == EventType::rightMouseUp || type == EventType::otherMouseUp;
}

bool isDrag(EventType type) {
  return type == EventType::leftMouseDragged || type == EventType::rightMouseDragged ||
         type == EventType::otherMouseDragged;
}

}  // namespace

// Window points have y growing down from the frame's top, and global points have y growing up.
// Example: for a frame at x 100 with maxY 800, the window point (10, 20) is the global point (110,
// 780); windowPoint is the inverse.
foundation::Point screenPoint(const Window& window, foundation::Point pointInWindow) {
  const auto frame = window.frame();
  return {frame.minX() + pointInWindow.x, frame.maxY() - pointInWindow.y};
}

foundation::Point windowPoint(const Window& window, foundation::Point screenPoint) {
  const auto frame = window.frame();
  return {screenPoint.x - frame.minX(), frame.maxY() - screenPoint.y};
}

// MenuView

MenuView::MenuView(std::shared_ptr<Menu> menu) : menu_(std::move(menu)) {}

std::string MenuView::keyEquivalentText(const MenuItem& item) {
  std::string key = item.keyEquivalent();
  if (key.empty()) return {};
  auto mask = item.keyEquivalentModifierMask();
  // A capital letter stands for Shift with its letter.
  if (key.size() == 1 && std::isupper(static_cast<unsigned char>(key[0]))) mask |= ModifierFlags::shift;
  std::string text;
  // Command is the Ctrl key on this desktop, Control the Super key.
  if (mask.contains(ModifierFlags::control)) text += "Super+";
  if (mask.contains(ModifierFlags::command)) text += "Ctrl+";
  if (mask.contains(ModifierFlags::option)) text += "Alt+";
  if (mask.contains(ModifierFlags::shift)) text += "Shift+";
  if (key == " ") return text + "Space";
  return text + foundation::uppercased(key);
}

foundation::Size MenuView::fittingSize() const {
  double titles = 0, keys = 0, height = 2 * kVerticalInset;
  for (const auto& item : menu_->items()) {
    if (item->isSeparatorItem()) {
      height += kSeparatorHeight;
      continue;
    }
    height += kItemHeight;
    titles = std::max(titles, textWidth(item->title(), kFontSize));
    if (auto key = keyEquivalentText(*item); !key.empty()) keys = std::max(keys, textWidth(key, kFontSize));
  }
  // The key column and its gap count only when some item has a key equivalent; the width is
  // rounded up to a whole point before the menu's minimum width may widen it.
  double width = kCheckColumnWidth + titles + kTrailingInset + (keys > 0 ? kKeyEquivalentGap + keys : 0);
  width = std::max(std::ceil(width), menu_->minimumWidth());
  return {width, height};
}

foundation::Rect MenuView::rectOfItem(std::size_t index) const {
  const auto& items = menu_->items();
  if (index >= items.size()) return {};
  double y = kVerticalInset;
  // Rows stack from the top inset, each separator taking its own height; the width comes from the
  // view's bounds, so the view must be framed first.
  for (std::size_t i = 0; i < index; ++i) y += items[i]->isSeparatorItem() ? kSeparatorHeight : kItemHeight;
  return {0, y, bounds().width(), items[index]->isSeparatorItem() ? kSeparatorHeight : kItemHeight};
}

std::optional<std::size_t> MenuView::indexOfItemAt(foundation::Point point) const {
  if (!bounds().contains(point)) return std::nullopt;
  for (std::size_t i = 0; i < menu_->items().size(); ++i) {
    if (rectOfItem(i).contains(point)) return i;
  }
  return std::nullopt;
}

bool MenuView::isChoosable(std::size_t index) const {
  const auto& items = menu_->items();
  return index < items.size() && !items[index]->isSeparatorItem() && items[index]->isEnabled();
}

void MenuView::highlightItem(std::optional<std::size_t> index) {
  // A separator, a disabled item or an index out of range clears the highlight instead of keeping
  // the old one.
  highlighted_ = index && isChoosable(*index) ? index : std::nullopt;
}

void MenuView::moveHighlight(int step) {
  const auto count = static_cast<int>(menu_->items().size());
  if (count == 0) return;
  // With nothing highlighted, the walk starts just outside the list, so the first step lands on
  // the first (or last) item. It stops at the edge without wrapping, and leaves the highlight as
  // it was when no choosable item lies that way.
  int index = highlighted_ ? static_cast<int>(*highlighted_) : (step > 0 ? -1 : count);
  for (index += step; index >= 0 && index < count; index += step) {
    if (isChoosable(static_cast<std::size_t>(index))) {
      highlighted_ = static_cast<std::size_t>(index);
      return;
    }
  }
}

void MenuView::typeAhead(const std::string& characters) {
  const auto now = foundation::currentClock()->now();
  // A pause longer than kTypeAheadSeconds starts a new prefix.
  if (foundation::secondsOf(now - lastTyped_) > kTypeAheadSeconds) typed_.clear();
  lastTyped_ = now;
  typed_ += characters;
  const auto& items = menu_->items();
  const auto count = items.size();
  if (count == 0) return;
  const std::string prefix = foundation::lowercased(typed_);
  // The same character again goes on through the items starting with it; a longer prefix looks from the
  // highlighted item on.
  const auto scalars = foundation::unicodeScalars(typed_);
  const bool isRepeat = scalars.size() > 1 && std::all_of(scalars.begin(), scalars.end(),
                                                           [&](char32_t c) { return c == scalars.front(); });
  const std::string sought = isRepeat ? foundation::lowercased(foundation::utf8(scalars.front())) : prefix;
  // Example: typing "a" then "a" seeks "a" from the item after the highlight, stepping through the
  // items that start with it; typing "a" then "b" seeks "ab" from the highlighted item itself, so
  // the highlight stays there while it still matches. The search wraps around the list.
  const bool startsAfter = isRepeat || scalars.size() == 1;
  std::size_t start = highlighted_ ? *highlighted_ + (startsAfter ? 1 : 0) : 0;
  for (std::size_t step = 0; step < count; ++step) {
    const std::size_t index = (start + step) % count;
    if (isChoosable(index) && foundation::lowercased(items[index]->title()).starts_with(sought)) {
      highlighted_ = index;
      return;
    }
  }
}

void MenuView::chooseHighlighted() {
  auto menuWindow = std::dynamic_pointer_cast<MenuWindow>(window());
  if (menuWindow && highlighted_) menuWindow->closeChoosing(highlighted_);
}

bool MenuView::keyDown(const Event& event) {
  auto menuWindow = std::dynamic_pointer_cast<MenuWindow>(window());
  if (!menuWindow) return false;
  const auto key = event.specialKey();
  // Key codes are checked first; the special-key and character checks below handle keys whose code
  // matched none of these.
  switch (event.keyCode()) {
    case KeyCode::escape:
      menuWindow->closeChoosing(std::nullopt);
      return true;
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
    case KeyCode::space:
      chooseHighlighted();
      return true;
    case KeyCode::upArrow:
      moveHighlight(-1);
      return true;
    case KeyCode::downArrow:
      moveHighlight(1);
      return true;
    default:
      break;
  }
  if (key == SpecialKey::upArrow) {
    moveHighlight(-1);
  } else if (key == SpecialKey::downArrow) {
    moveHighlight(1);
  } else if (key == SpecialKey::home || key == SpecialKey::pageUp) {
    highlighted_.reset();
    moveHighlight(1);
  } else if (key == SpecialKey::end || key == SpecialKey::pageDown) {
    highlighted_.reset();
    moveHighlight(-1);
  } else if (key == SpecialKey::carriageReturn || key == SpecialKey::enter) {
    chooseHighlighted();
  } else if (event.characters() == "\x1b") {
    menuWindow->closeChoosing(std::nullopt);
  } else if (event.characters() == " " && typed_.empty()) {
    chooseHighlighted();
  } else if (!key && !event.characters().empty() &&
             !event.modifierFlags().contains(ModifierFlags::command) &&
             !event.modifierFlags().contains(ModifierFlags::control)) {
    bool isText = true;
    for (char32_t scalar : foundation::unicodeScalars(event.characters())) isText = isText && scalar >= 0x20;
    if (isText) typeAhead(event.characters());
  }
  // Every key is the open menu's, whether it does something or not.
  return true;
}

void MenuView::mouseDown(const Event& event) {
  highlightItem(indexOfItemAt(convertPointFromView(event.locationInWindow(), nullptr)));
}

void MenuView::mouseUp(const Event& event) {
  auto menuWindow = std::dynamic_pointer_cast<MenuWindow>(window());
  const auto index = indexOfItemAt(convertPointFromView(event.locationInWindow(), nullptr));
  // A release off every item, or on a separator or disabled item, leaves the menu open.
  if (!menuWindow || !index || !isChoosable(*index)) return;
  menuWindow->closeChoosing(index);
}

// MenuWindow

std::shared_ptr<MenuWindow> MenuWindow::current() {
  auto window = openMenuSlot().lock();
  // A window still held in the slot but already closed counts as no open menu.
  return window && !window->isClosed() ? window : nullptr;
}

MenuWindow::MenuWindow(Token, std::shared_ptr<Menu> menu, foundation::Rect frame, std::weak_ptr<Window> parent)
    : Panel(frame, StyleMask::borderless, BackingStoreType::buffered, false),
      menuView_(std::make_shared<MenuView>(std::move(menu))),
      parent_(std::move(parent)) {
  setLevel(Level::popUpMenu);
}

std::shared_ptr<MenuWindow> MenuWindow::open(std::shared_ptr<Menu> menu, foundation::Rect frame,
                                             std::optional<std::size_t> highlighted,
                                             const std::shared_ptr<Window>& parent) {
  // Closing the previous menu runs its didClose before the new window takes the slot.
  if (auto open = current()) open->closeChoosing(std::nullopt);
  auto window = std::make_shared<MenuWindow>(Token{}, std::move(menu), frame, parent);
  window->setContentView(window->menuView_);
  openMenuSlot() = window;
  window->orderFront();
  // The highlight is set last, once the view is in the window; highlightItem drops an index that
  // cannot be chosen.
  makeFirstResponder(*window, window->menuView_);
  window->menuView_->highlightItem(highlighted);
  return window;
}

foundation::Point MenuWindow::localPoint(foundation::Point global) const {
  return menuView_->convertPointFromView(windowPoint(*this, global), nullptr);
}

void MenuWindow::closeChoosing(std::optional<std::size_t> chosen) {
  // isClosing_ lets the method run only once, even when close, didClose or the action call back
  // into it.
  if (isClosing_ || isClosed()) return;
  isClosing_ = true;
  // The application's list may hold the last reference.
  auto self = std::static_pointer_cast<MenuWindow>(weak_from_this().lock());
  // The slot is cleared only while it still names this window, since a newer menu may already hold
  // it.
  if (openMenuSlot().lock().get() == this) openMenuSlot().reset();
  Panel::close();
  const auto menu = menuView_->shownMenu();
  if (menu->didClose_) {
    auto didClose = menu->didClose_;  // it may replace itself
    didClose();
  }
  // The index is checked again because didClose may have changed the items.
  if (chosen && menuView_->isChoosable(*chosen)) {
    auto item = menu->items()[*chosen];  // the action may empty the menu
    item->performAction();
  }
}

void MenuWindow::trackPointer(foundation::Point location, bool isDragging) {
  if (isDragging) {
    // The first drag event only records where the drag began; a later one marks a drag once it is
    // kDragDistance away. Example: from (0, 0) to (3, 3) is about 4.24, which counts.
    if (!dragStart_) {
      dragStart_ = location;
    } else if (std::hypot(location.x - dragStart_->x, location.y - dragStart_->y) >= kDragDistance) {
      hasDragged_ = true;
    }
  }
  // Outside the menu the highlight stays where it is (the keys may have put it there).
  if (frame().contains(location)) menuView_->highlightItem(menuView_->indexOfItemAt(localPoint(location)));
}

bool MenuWindow::takeEvent(const Window& from, const Event& event) {
  const auto type = event.type();
  if (event.isKeyEvent()) {
    // Key-up and the other key events are swallowed; only key-down reaches the menu view.
    if (type == EventType::keyDown) sendEvent(event);
    return true;
  }
  const auto global = screenPoint(from, event.locationInWindow());
  if (isPress(type)) {
    // Any press taken here closes the menu without choosing.
    closeChoosing(std::nullopt);
    return true;
  }
  if (type == EventType::mouseMoved || isDrag(type)) {
    trackPointer(global, isDrag(type));
    return true;
  }
  if (isRelease(type)) {
    // The release of the press that opened the menu: after a drag it chooses the item under the pointer,
    // or closes the menu outside it; after a click the menu stays open.
    if (hasDragged_) {
      const auto index = frame().contains(global) ? menuView_->indexOfItemAt(localPoint(global)) : std::nullopt;
      if (!frame().contains(global)) {
        closeChoosing(std::nullopt);
      } else if (index && menuView_->isChoosable(*index)) {
        closeChoosing(index);
      }
    }
    // This is the only case that returns false; a click's release, and a release after a drag over
    // a separator or disabled item, leave the menu open with nothing chosen.
    return false;
  }
  return true;
}

void MenuWindow::mouseDownOnScreen(bool isInside, foundation::Point location) {
  // A press on another of the program's windows reaches the menu as that window's event (takeEvent); a
  // press anywhere else (another application, the desktop) closes it here.
  if (isInside || isOnProgramWindow(location)) return;
  closeChoosing(std::nullopt);
}

// Menu

bool Menu::open(const std::shared_ptr<MenuItem>& positioningItem, foundation::Point location, const View& view,
                bool isContextMenu) {
  auto window = view.window();
  if (!window || items_.empty()) return false;
  const auto anchor = screenPoint(*window, view.convertPointToView(location, nullptr));
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // With no break, the last occurrence of a repeated item positions the menu.
    if (positioningItem && items_[i] == positioningItem) index = i;
  }
  // Measured outside any window only for the menu's size and the positioning row's offset; its
  // frame is set first because rectOfItem reads its bounds.
  MenuView measured(shared_from_this());
  const auto size = measured.fittingSize();
  measured.setFrame({{0, 0}, size});
  const auto row = index ? measured.rectOfItem(*index) : foundation::Rect{};
  // Global coordinates grow upwards: the menu's top edge, and its left one.
  double left = anchor.x - row.minX();
  // Raising the top by the row's offset puts that row's top edge at the anchor. Example: a row 30
  // below the menu's top and an anchor at y 500 give a top of 530.
  double top = anchor.y + row.minY();
  double width = size.width, height = size.height;
  if (auto screen = screenAt(anchor)) {
    const auto visible = screen->visibleFrame();
    height = std::min(height, visible.height());
    width = std::min(width, visible.width());
    if (isContextMenu) {
      // A context menu flips to the left of or above the anchor where it would pass the visible
      // frame's right or bottom edge.
      if (left + width > visible.maxX()) left = anchor.x - width;
      if (top - height < visible.minY()) top = anchor.y + height;
    }
    // Width and height were capped to the visible frame above, so these clamps always have a valid
    // range; top stays high enough for the bottom edge to sit at or above visible.minY().
    left = std::clamp(left, visible.minX(), visible.maxX() - width);
    top = std::clamp(top, visible.minY() + height, visible.maxY());
  }
  // The frame's origin is its bottom-left corner, hence top minus height.
  MenuWindow::open(shared_from_this(), {left, top - height, width, height}, index, window);
  return true;
}

bool Menu::popUp(const std::shared_ptr<MenuItem>& positioningItem, foundation::Point location, const View& view) {
  // Without a positioning item, the menu is placed like a context menu and flips at the screen's
  // edges.
  return open(positioningItem, location, view, positioningItem == nullptr);
}

bool Menu::popUpContextMenu(const Event& event, const View& view) {
  return open(nullptr, view.convertPointFromView(event.locationInWindow(), nullptr), view, true);
}

bool Menu::popUpContextMenu(foundation::Point location, const View& view) {
  return open(nullptr, location, view, true);
}

bool Menu::isOpen() const {
  auto window = MenuWindow::current();
  return window && window->menu().get() == this;
}

void Menu::cancelTracking() {
  if (auto window = MenuWindow::current(); window && window->menu().get() == this) window->close();
}

}  // namespace appkit
