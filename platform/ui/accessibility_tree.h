// What assistive technology reads of a window's views: the controls, texts and images a hosted view tree
// shows, with their roles, names, descriptions, states and frames, and what it does to them (press,
// select, open, edit text).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/geometry.h"

namespace appkit {
class View;
}  // namespace appkit

namespace ui {

class HostingView;

enum class AccessibilityRole {
  window,
  group,  // views gathered under a name (a segmented picker's segments)
  pushButton,
  checkBox,
  radioButton,  // a segment of a segmented picker
  comboBox,     // a pop-up picker
  menuButton,   // a pull-down menu
  textField,
  passwordText,
  textArea,  // a multi-line text editor
  label,
  link,
  image,
  list,
  listItem,
  scrollPane,
  pageTabList,
  pageTab,
  colorChooser,
  menu,      // an open menu
  menuItem,  // one of its items
};

// The role's name as assistive technology names it ("push button", "page tab").
const char* roleName(AccessibilityRole role);

struct AccessibilityStates {
  bool isEnabled = true;
  bool isFocusable = false;
  bool isFocused = false;
  bool isCheckable = false;
  bool isChecked = false;
  bool isSelectable = false;
  bool isSelected = false;
  bool isExpanded = false;
  bool isEditable = false;
  bool isMultiLine = false;
  // Laid out and not hidden.
  bool isVisible = true;
  // Visible and at least partly in sight in a window on the screen.
  bool isShowing = false;
  bool operator==(const AccessibilityStates&) const = default;
};

// What a person's assistive technology may do to an element.
enum class AccessibilityAction {
  press,   // a button, a check box (turning it over), a link, a menu item (choosing it)
  select,  // a tab or a segment
  open,    // a picker's or menu's menu
};

const char* actionName(AccessibilityAction action);

// Where the caret and the selection of a field or editor are, counted in the characters of the element's
// text as assistive technology counts them (Unicode scalar values; a password field's bullets). The caret
// stands at `head`; `anchor` is where the selection began, equal to `head` when nothing is selected.
struct AccessibleTextSelection {
  std::size_t anchor = 0;
  std::size_t head = 0;
  std::size_t start() const { return anchor < head ? anchor : head; }
  std::size_t end() const { return anchor < head ? head : anchor; }
  bool isEmpty() const { return anchor == head; }
  bool operator==(const AccessibleTextSelection&) const = default;
};

// One element of the tree: a control, a text or an image, or what gathers them (a tab, a list, a scroll
// view). Elements are values made afresh from the views; `identity` stays the same while the view it
// stands for keeps its identity, so that a reader of successive trees can tell an element that changed from
// one that came or went.
struct AccessibilityElement {
  AccessibilityRole role = AccessibilityRole::group;
  // The visible title, else the accessibility label.
  std::string name;
  // The help text (tooltip) of the view.
  std::string description;
  AccessibilityStates states;
  // Where it is drawn, in its window's coordinates (origin at the top-left of the content, y down);
  // nothing when it has no place in the window.
  std::optional<foundation::Rect> frame;
  // The characters of a text, a field or an editor (a password field's as one bullet each), and the
  // chosen title of a picker.
  std::string text;
  // The caret and selection of a field or editor; nothing for other elements.
  std::optional<AccessibleTextSelection> selection;
  std::vector<AccessibilityAction> actions;
  std::vector<AccessibilityElement> children;
  std::uintptr_t identity = 0;

  // The first element of the subtree (this one included) with the role and name, if any.
  const AccessibilityElement* find(AccessibilityRole role, const std::string& name) const;
};

// The elements of a window: its hosted views' elements in reading order, beneath an element of role
// `window` named by the window's title. Main thread only.
AccessibilityElement accessibilityTree(const appkit::View& contentView, const std::string& title);
// The elements of one hosted view tree, in reading order.
std::vector<AccessibilityElement> accessibilityElements(const HostingView& hosting);

// Performs an action of the element with this identity in the window: returns false when there is no
// such element any longer, it is disabled, or it has no such action. Runs what the control's use by a
// person runs.
bool performAccessibilityAction(const appkit::View& contentView, std::uintptr_t identity,
                                AccessibilityAction action);
// Replaces the text of the field or editor with this identity as a person's edit (reported and stored as
// typing is, and undoable); false when there is no such editable element.
bool setAccessibleText(const appkit::View& contentView, std::uintptr_t identity, const std::string& text);
// Gives keyboard focus to the element with this identity, when it takes focus.
bool focusAccessibleElement(const appkit::View& contentView, std::uintptr_t identity);

}  // namespace ui
