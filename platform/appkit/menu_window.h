// An open menu on the screen: the window it is shown in, in front of every other window, and the view of
// its items, which a person moves through and chooses from with the pointer and the keys.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/menu_item.h"
#include "platform/appkit/panel.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/view.h"
#include "platform/foundation/clock.h"

namespace appkit {

// The items of an open menu, one row each from the top, and the one highlighted (under the pointer, or
// reached with the keys). Main thread only.
class MenuView final : public View, public Responder {
 public:
  // Geometry in points.
  static constexpr double kFontSize = 13;
  static constexpr double kItemHeight = 22;
  static constexpr double kSeparatorHeight = 11;
  static constexpr double kVerticalInset = 5;
  // Where the check mark stands, before the titles.
  static constexpr double kCheckColumnWidth = 22;
  static constexpr double kTrailingInset = 20;
  static constexpr double kKeyEquivalentGap = 24;
  // How long typed characters make one prefix to look for.
  static constexpr double kTypeAheadSeconds = 1.0;

  explicit MenuView(std::shared_ptr<Menu> menu);

  // The menu whose items the view shows (not a context menu of the view's own).
  const std::shared_ptr<Menu>& shownMenu() const { return menu_; }
  // The room the items need: rows as high as their kind, as wide as the widest title (with its key
  // equivalent) and at least the menu's minimum width.
  foundation::Size fittingSize() const;
  // An item's row in the view's coordinates (an index past the items: an empty rectangle).
  foundation::Rect rectOfItem(std::size_t index) const;
  // The item whose row holds a point of the view, if any.
  std::optional<std::size_t> indexOfItemAt(foundation::Point point) const;

  std::optional<std::size_t> highlightedIndex() const { return highlighted_; }
  // Highlights an item a person can choose (enabled, not a separator); any other index, or none, takes
  // the highlight away.
  void highlightItem(std::optional<std::size_t> index);
  // Whether a person can choose the item.
  bool isChoosable(std::size_t index) const;

  // How an item's key equivalent is written beside its title ("Ctrl+K"); empty for none.
  static std::string keyEquivalentText(const MenuItem& item);

  // Keys while the menu is open: Up and Down move the highlight (from the ends when nothing is
  // highlighted), Home and End go to the first and last item, Return, Enter and Space choose the
  // highlighted item, Escape closes the menu, and characters typed within a second of each other
  // highlight the first item whose title starts with them (a character typed again goes on to the next
  // such item). Every key is the menu's.
  bool acceptsFirstResponder() const override { return true; }
  bool canBecomeKeyView() const override { return false; }
  bool keyDown(const Event& event) override;
  // A press highlights the item under the pointer; its release over an item chooses it.
  void mouseDown(const Event& event) override;
  void mouseUp(const Event& event) override;

 private:
  void moveHighlight(int step);
  void typeAhead(const std::string& characters);
  void chooseHighlighted();

  std::shared_ptr<Menu> menu_;
  std::optional<std::size_t> highlighted_;
  std::string typed_;
  foundation::TimePoint lastTyped_{};
};

// The window of the open menu: borderless, at the pop-up menu level, never key; while it is open it has
// the pointer and the keyboard of the whole application. Main thread only.
class MenuWindow final : public Panel {
  struct Token {};

 public:
  // The window of the menu that is open, if one is.
  static std::shared_ptr<MenuWindow> current();
  // Opens `menu` at `frame` (global coordinates) with an item highlighted, closing a menu open before;
  // `parent` is the window it was opened from, whose appearance it shows.
  static std::shared_ptr<MenuWindow> open(std::shared_ptr<Menu> menu, foundation::Rect frame,
                                          std::optional<std::size_t> highlighted,
                                          const std::shared_ptr<Window>& parent);

  MenuWindow(Token, std::shared_ptr<Menu> menu, foundation::Rect frame, std::weak_ptr<Window> parent);

  const std::shared_ptr<Menu>& menu() const { return menuView_->shownMenu(); }
  MenuView& menuView() const { return *menuView_; }
  std::shared_ptr<Window> parentWindow() const { return parent_.lock(); }

  // Closes the menu; with an item, runs that item's action once the menu is closed.
  void closeChoosing(std::optional<std::size_t> chosen);
  void close() override { closeChoosing(std::nullopt); }

  // An event that reached another window of the application while the menu is open: keys are the
  // menu's, a press anywhere else closes it (and goes no further), the pointer moving over the menu
  // highlights the item under it, and a release after dragging over an item chooses it. Returns whether
  // the other window is to leave the event alone.
  bool takeEvent(const Window& from, const Event& event);
  // The pointer moved (with the button held: dragged) to a global point.
  void trackPointer(foundation::Point location, bool isDragging);
  // The point of the global coordinates in the window's content coordinates, and back.
  foundation::Point localPoint(foundation::Point global) const;

  bool canBecomeKeyWindow() const override { return false; }

 protected:
  // A press outside the menu (on another window, or another application) closes it.
  void mouseDownOnScreen(bool isInside, foundation::Point location) override;

 private:
  std::shared_ptr<MenuView> menuView_;
  std::weak_ptr<Window> parent_;
  bool isClosing_ = false;
  // Where the pointer started to drag, and whether it has gone far enough to count as a drag.
  std::optional<foundation::Point> dragStart_;
  bool hasDragged_ = false;
};

// The global point of a point in a window's content (top-left origin, y growing downwards), and back.
foundation::Point screenPoint(const Window& window, foundation::Point pointInWindow);
foundation::Point windowPoint(const Window& window, foundation::Point screenPoint);

}  // namespace appkit
