// Menus and menu items as models: titles, key equivalents with their modifier masks, check marks,
// submenus; and opening a menu on the screen (a pop-up button's menu, a context menu) for a person to
// choose from.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/event.h"                   // Event, ModifierFlags
#include "platform/foundation/associated_storage.h"  // values other code attaches to an item
#include "platform/foundation/geometry.h"

namespace appkit {

class Menu;
class View;

// One item of a menu. A reference type, shared by the menu that shows it and whoever configures it;
// other code may attach values to it (its AssociatedStorage base). Touched on the main thread only.
class MenuItem : public foundation::AssociatedStorage {
 public:
  // An item with a title and a key equivalent; the modifier mask starts as Command, as the platform's
  // items do, and automatic key-equivalent localization starts on.
  explicit MenuItem(std::string title = {}, std::string keyEquivalent = {});

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  // The character (UTF-8) that, with the modifier mask, chooses the item from the keyboard; empty: none.
  // A capital letter means Shift as well.
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string keyEquivalent) { keyEquivalent_ = std::move(keyEquivalent); }

  ModifierFlags keyEquivalentModifierMask() const { return keyEquivalentModifierMask_; }
  void setKeyEquivalentModifierMask(ModifierFlags mask) { keyEquivalentModifierMask_ = mask; }

  // Whether the system may remap the key equivalent for the user's keyboard layout.
  bool allowsAutomaticKeyEquivalentLocalization() const { return allowsAutomaticKeyEquivalentLocalization_; }
  void setAllowsAutomaticKeyEquivalentLocalization(bool allows) {
    allowsAutomaticKeyEquivalentLocalization_ = allows;
  }

  const std::shared_ptr<Menu>& submenu() const { return submenu_; }
  void setSubmenu(std::shared_ptr<Menu> submenu) { submenu_ = std::move(submenu); }
  bool hasSubmenu() const { return submenu_ != nullptr; }

  // A line between groups of items; it has no title and does nothing.
  static std::shared_ptr<MenuItem> separatorItem();
  bool isSeparatorItem() const { return isSeparator_; }

  // The mark beside the title, with the platform's raw values: a check mark for `on` (the current choice
  // of a pop-up button), a dash for `mixed`.
  enum class State : int { mixed = -1, off = 0, on = 1 };
  State state() const { return state_; }
  void setState(State state) { state_ = state; }

  // What choosing the item does; a disabled item, or one without an action, does nothing.
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }
  bool isEnabled() const { return isEnabled_; }
  void setEnabled(bool isEnabled) { isEnabled_ = isEnabled; }
  // Chooses the item as a person would; returns whether its action ran.
  bool performAction() const;

 private:
  std::string title_;
  std::string keyEquivalent_;
  ModifierFlags keyEquivalentModifierMask_ = ModifierFlags::command;
  bool allowsAutomaticKeyEquivalentLocalization_ = true;
  std::shared_ptr<Menu> submenu_;
  bool isSeparator_ = false;
  State state_ = State::off;
  bool isEnabled_ = true;
  std::function<void()> action_;
};

// A menu: a title and items in order. Always owned through a shared pointer (an open menu hands itself to
// the window showing it). Touched on the main thread only.
//
// Opening a menu shows it in a window of its own in front of every other window, which may reach beyond
// the window it was opened from, and returns at once: the menu stays open while the person moves through
// it with the pointer or the keys (Up, Down, Home, End, typing the start of a title), and closes when they
// choose an item (a click on it, or Return or Space on the highlighted one), which then runs its action,
// or when they press Escape or the pointer anywhere outside it. One menu is open at a time: opening
// another closes it.
class Menu : public std::enable_shared_from_this<Menu> {
 public:
  explicit Menu(std::string title = {}) : title_(std::move(title)) {}

  const std::string& title() const { return title_; }
  const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
  void removeAllItems() { items_.clear(); }

  // The least width the open menu takes (a pop-up button's menu is as wide as the button).
  double minimumWidth() const { return minimumWidth_; }
  void setMinimumWidth(double width) { minimumWidth_ = width; }

  // Opens the menu so that the top-left corner of `positioningItem`'s row lies at `location` (in the
  // coordinates of `view`, which must be in a window), with that item highlighted; without an item the
  // menu's own top-left corner lies there. The menu is kept on the screen holding the location: it moves
  // up or left where it would reach past the screen's edge. Returns whether the menu opened (not for a
  // menu without items, or a view in no window).
  bool popUp(const std::shared_ptr<MenuItem>& positioningItem, foundation::Point location, const View& view);
  // Opens the menu as a context menu of `view` at the pointer of `event` (a press in the view's window):
  // below and to the right of the pointer, or above or to its left where the screen ends first.
  bool popUpContextMenu(const Event& event, const View& view);
  // The same at a point of the view (a context menu asked for from the keyboard).
  bool popUpContextMenu(foundation::Point location, const View& view);
  // Whether the menu is open on the screen.
  bool isOpen() const;
  // Closes the open menu without choosing anything.
  void cancelTracking();
  // Told each time the open menu closes, chosen from or not (before the chosen item's action runs).
  void setDidClose(std::function<void()> didClose) { didClose_ = std::move(didClose); }

  // Appends an item (a null item is ignored) and returns it.
  std::shared_ptr<MenuItem> addItem(std::shared_ptr<MenuItem> item);
  // Makes, appends and returns an item.
  std::shared_ptr<MenuItem> addItem(std::string title, std::string keyEquivalent = {});
  // The first item with this title, searched in submenus too; null when there is none.
  std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const;

 private:
  friend class MenuWindow;
  bool open(const std::shared_ptr<MenuItem>& positioningItem, foundation::Point location, const View& view,
            bool isContextMenu);

  std::string title_;
  std::vector<std::shared_ptr<MenuItem>> items_;
  double minimumWidth_ = 0;
  std::function<void()> didClose_;
};

}  // namespace appkit
