// The platform's standard views and controls: text fields and text views, scroll views with their
// clip and document views, tables, split and tab views, buttons, pop-up buttons, sliders, steppers, date
// pickers, segmented controls and colour wells. They keep their state as plain values and take a person's
// clicks and key presses as the window hands them on (see Window::sendEvent); the renderer draws them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/appkit/menu_item.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/text_editing.h"
#include "platform/appkit/text_input_client.h"
#include "platform/appkit/view.h"

namespace appkit {

// A view a person operates. A disabled one takes no input and no keyboard focus: disabling the first
// responder takes focus from it.
class Control : public View, public Responder {
 public:
  using View::View;
  bool isEnabled() const { return isEnabled_; }
  void setEnabled(bool isEnabled);

  // What a person's use of the control does (a click on a button, Return in a text field, a chosen
  // segment or colour).
  std::function<void()> action;
  // Runs the action, while the control is enabled.
  void sendAction();

 private:
  bool isEnabled_ = true;
};

// Space or Return without modifiers: what clicks the focused control from the keyboard.
bool isClickKey(const Event& event);

// A range of text in UTF-16 code units.
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  bool operator==(const TextRange&) const = default;
};

// A one-line editable text. While it has keyboard focus a person edits it as on every desktop (see
// TextEditing): the caret, the selection, the editing keys, the clipboard, undo and input methods;
// Return commits, which runs the action. Focus given other than by a click selects the whole text. The
// key-view loop has it.
class TextField : public Control, public TextInputClient {
 public:
  TextField() : TextField(foundation::Rect{}) {}
  explicit TextField(foundation::Rect frame) : TextField(frame, TextEditing::Kind::singleLine) {}

  const std::string& stringValue() const { return editing_.string(); }
  // The owner's change of the text: not reported, and the history of undo starts anew.
  void setStringValue(std::string value) { editing_.setString(value); }
  const std::string& placeholderString() const { return placeholderString_; }
  void setPlaceholderString(std::string placeholder) { placeholderString_ = std::move(placeholder); }
  // Each change a person makes to the text (not setStringValue) is reported.
  std::function<void(const std::string&)> textDidChange;
  // Escape while the field is being edited: the cancel operation, which returns whether someone took
  // it. Escape that nobody takes goes on up the responders (to a window's cancel button, say).
  std::function<bool()> cancelOperation;

  TextEditing& editing() { return editing_; }
  const TextEditing& editing() const { return editing_; }
  // Whether the caret is drawn while the field has focus.
  virtual bool drawsInsertionPoint() const { return true; }

  void setFrame(foundation::Rect frame) override;
  bool acceptsFirstResponder() const override { return isEnabled(); }
  // Editing ends whenever focus is given to the field again (Tab in a window with no other field).
  bool usesFieldEditor() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;
  void otherMouseDown(const Event& event) override;

  void setMarkedText(const std::string& text, std::size_t caret) override;
  void unmarkText() override;
  bool hasMarkedText() const override { return editing_.hasMarkedText(); }
  std::optional<foundation::Rect> caretRectInWindow() const override { return editing_.caretRectInWindow(); }

 protected:
  TextField(foundation::Rect frame, TextEditing::Kind kind);
  // Told after each change a person made to the text; reports it through textDidChange.
  virtual void didEditText();

 private:
  TextEditing editing_;
  std::string placeholderString_;
};

// A text field that never shows its characters (a bullet stands for each) and never lets them out: cut
// and copy do nothing, nothing it selects becomes the primary selection, and its words cannot be told
// apart.
class SecureTextField : public TextField {
 public:
  SecureTextField() : SecureTextField(foundation::Rect{}) {}
  explicit SecureTextField(foundation::Rect frame) : TextField(frame, TextEditing::Kind::secure) {}
};

// A multi-line editable text with a selection (the caret when empty). While it has keyboard focus a
// person edits it as on every desktop (see TextEditing); Return and Tab insert a line break and a tab,
// Shift-Tab leaves it. Its text wraps at its width; it grows taller than the frame it is given to hold
// the whole text, so that a scroll view around it scrolls through it, and keeps the caret in view.
class TextView : public View, public Responder, public TextInputClient {
 public:
  TextView() : TextView(foundation::Rect{}) {}
  explicit TextView(foundation::Rect frame);

  const std::string& string() const { return editing_.string(); }
  // Replaces the text; the selection is kept where it still fits, otherwise moved to the end.
  void setString(std::string text);
  // In UTF-16 code units.
  TextRange selectedRange() const;
  // Clamped to the text.
  void setSelectedRange(TextRange range);
  bool isEditable() const { return isEditable_; }
  void setEditable(bool isEditable) { isEditable_ = isEditable; }
  // What a person types replaces the selection and leaves the caret after it; it is reported (not
  // called for setString). Nothing happens when the view is not editable.
  void insertText(const std::string& text);
  // Deletes the selection, or the character before the caret, as a person's Delete key does.
  void deleteBackward();
  std::function<void(const std::string&)> textDidChange;

  TextEditing& editing() { return editing_; }
  const TextEditing& editing() const { return editing_; }

  // The frame's height is the least the view takes: a longer text makes it taller.
  void setFrame(foundation::Rect frame) override;

  // Only an editable text takes focus: a read-only one is as good as disabled here.
  bool acceptsFirstResponder() const override { return isEditable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;
  void otherMouseDown(const Event& event) override;

  void setMarkedText(const std::string& text, std::size_t caret) override;
  void unmarkText() override;
  bool hasMarkedText() const override { return editing_.hasMarkedText(); }
  std::optional<foundation::Rect> caretRectInWindow() const override { return editing_.caretRectInWindow(); }

 private:
  // Grows (or shrinks back) to hold the text, never below the height it was given.
  void sizeToFit();

  TextEditing editing_;
  double minimumHeight_ = 0;
  bool isEditable_ = true;
};

// The visible part of a scroll view's document.
class ClipView : public View {
 public:
  using View::View;
  // A new origin (the document scrolled) is told to `changed`, until replaced.
  void setBoundsOrigin(foundation::Point origin) override;
  void setBoundsDidChange(std::function<void()> changed) { boundsDidChange_ = std::move(changed); }

 private:
  std::function<void()> boundsDidChange_;
};

// Shows a part of a larger document view through its clip view.
class ScrollView : public View {
 public:
  ScrollView();
  explicit ScrollView(foundation::Rect frame);
  const std::shared_ptr<ClipView>& contentView() const { return clipView_; }
  std::shared_ptr<View> documentView() const;
  void setDocumentView(std::shared_ptr<View> view);
  void setFrame(foundation::Rect frame) override;
  // Moves the document `dx` points to the right and `dy` points down, as far as it goes: the visible
  // part never leaves the document (nor its top-left corner, for a document smaller than the view).
  // Returns whether it moved.
  bool scrollBy(double dx, double dy);
  // Scrolls the least that shows a rectangle of the document view (as much of it as fits, its top-left
  // first). Returns whether it moved.
  bool scrollRectToVisible(foundation::Rect rect);
  // Moves the visible part back onto the document where the document became smaller than it was.
  void keepDocumentInView() { scrollBy(0, 0); }

 private:
  std::shared_ptr<ClipView> clipView_;
};

// Rows of cells.
class TableView : public Control {
 public:
  using Control::Control;
};

// The view of one cell of a table.
class TableCellView : public View {
 public:
  using View::View;
};

// Panes side by side or one above the other, with dividers between them.
class SplitView : public View {
 public:
  using View::View;
  bool isVertical() const { return isVertical_; }
  void setVertical(bool isVertical) { isVertical_ = isVertical; }

 private:
  bool isVertical_ = true;
};

// Tabs with labels in a bar along the top, one tab shown at a time. A person chooses a tab by clicking
// its label, with the arrow keys while the bar has focus (a click on it gives it focus), and with
// Control-Tab and Control-Shift-Tab from anywhere inside; the bar is left out of the key-view loop, as
// without full keyboard access.
class TabView : public View, public Responder {
 public:
  // The height of the bar of labels (an icon above a title).
  static constexpr double kTabBarHeight = 48;

  using View::View;
  const std::vector<std::string>& tabLabels() const { return tabLabels_; }
  void setTabLabels(std::vector<std::string> labels) { tabLabels_ = std::move(labels); }
  std::size_t selectedIndex() const { return selectedIndex_; }
  // Shows a tab without telling anyone (the owner's own choice).
  void setSelectedIndex(std::size_t index) { selectedIndex_ = index; }
  // Chooses a tab as a person does: an index of another tab changes the selection and is reported.
  void selectTab(std::size_t index);
  std::function<void(std::size_t)> didSelectTab;

  // How wide the tabs' labels are, in order (the bar is shared out by them; none: shared equally).
  const std::vector<double>& labelWidths() const { return labelWidths_; }
  void setLabelWidths(std::vector<double> widths) { labelWidths_ = std::move(widths); }

  // Where the tabs sit in the bar of a tab view of `bounds`, one for each of `labelWidths`: each tab is
  // as wide as its label, and what room is left is shared equally; labels wider than the bar together
  // share it in proportion to their widths.
  static std::vector<foundation::Rect> tabRects(foundation::Rect bounds,
                                                const std::vector<double>& labelWidths);

  // In the key-view loop before the views of its tabs; while the bar has focus, the left and right arrows
  // choose the tab before or after the selected one.
  bool acceptsFirstResponder() const override { return true; }
  bool keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;

 private:
  std::vector<std::string> tabLabels_;
  std::vector<double> labelWidths_;
  std::size_t selectedIndex_ = 0;
};

// A push button or a check box. A click (press and release over it) runs the action, after a check box
// has turned itself over. Buttons take no keyboard focus, as without full keyboard access.
class Button : public Control {
 public:
  enum class Kind { push, checkbox };
  using Control::Control;
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  Kind kind() const { return kind_; }
  void setKind(Kind kind) { kind_ = kind; }
  // On or off, for check boxes.
  bool state() const { return state_; }
  void setState(bool state) { state_ = state; }

  // A click made for the person without the pointer (the keyboard, assistive technology): a check box
  // turns over and the action runs, while the button is enabled.
  void performClick();

  // In the key-view loop while enabled, where Space and Return click it; a click does not focus it.
  bool acceptsFirstResponder() const override { return isEnabled(); }
  bool takesFocusOnClick() const override { return false; }
  bool keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;
  void mouseUp(const Event& event) override;

 private:
  std::string title_;
  Kind kind_ = Kind::push;
  bool state_ = false;
  bool isPressed_ = false;
};

// A button showing the title of its selected item, which opens its menu of items over itself when clicked,
// or when Space, Up or Down is pressed while it has keyboard focus: the selected item checked and
// highlighted, its row over the button. Choosing an item selects it and runs the action. Unlike a push
// button it takes keyboard focus and stands in the key-view loop, so that a person reaches it from the
// keyboard. A pull-down button shows a label of its own instead and opens its menu below itself, without
// a check mark; choosing an item runs the action with that item selected.
class PopUpButton : public Control {
 public:
  // Where the title starts inside the button.
  static constexpr double kTitleInset = 8;

  explicit PopUpButton(foundation::Rect frame = {});

  // The menu of items (its items are the button's; change them through setItemTitles).
  const std::shared_ptr<Menu>& itemMenu() const { return menu_; }
  std::vector<std::string> itemTitles() const;
  // Replaces the items; the same titles again change nothing (an open menu stays open).
  void setItemTitles(const std::vector<std::string>& titles);
  // -1 when no item is selected.
  int indexOfSelectedItem() const { return selected_; }
  // Selects an item without telling anyone (any other index: none).
  void selectItemAtIndex(int index);
  // The selected item's title; empty when none is selected.
  std::string titleOfSelectedItem() const;

  bool pullsDown() const { return pullsDown_; }
  void setPullsDown(bool pullsDown);
  // A pull-down button may open a menu made afresh each time instead of its own items (a menu that
  // changes while the button stands, such as the application's main menu); the made menu's items act
  // themselves. Null: the button's own items.
  void setMenuMaker(std::function<std::shared_ptr<Menu>()> maker) { menuMaker_ = std::move(maker); }

  // Opens the menu as a click does; returns whether it opened.
  bool openMenu();
  bool isMenuOpen() const { return menu_->isOpen() || (madeMenu_ && madeMenu_->isOpen()); }

  bool acceptsFirstResponder() const override { return isEnabled(); }
  bool keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;

 private:
  std::shared_ptr<Menu> menu_;
  int selected_ = -1;
  bool pullsDown_ = false;
  std::function<std::shared_ptr<Menu>()> menuMaker_;
  std::shared_ptr<Menu> madeMenu_;  // the menu made when it last opened
};

class Slider : public Control {
 public:
  using Control::Control;
  double doubleValue() const { return value_; }
  void setDoubleValue(double value) { value_ = value; }
  double minValue() const { return minValue_; }
  double maxValue() const { return maxValue_; }
  void setRange(double minValue, double maxValue) {
    minValue_ = minValue;
    maxValue_ = maxValue;
  }

 private:
  double value_ = 0, minValue_ = 0, maxValue_ = 1;
};

class Stepper : public Control {
 public:
  using Control::Control;
  double doubleValue() const { return value_; }
  void setDoubleValue(double value) { value_ = value; }
  double increment() const { return increment_; }
  void setIncrement(double increment) { increment_ = increment; }

 private:
  double value_ = 0, increment_ = 1;
};

// Seconds since 1 January 2001, as the platform counts dates.
class DatePicker : public Control {
 public:
  using Control::Control;
  double dateValue() const { return dateValue_; }
  void setDateValue(double seconds) { dateValue_ = seconds; }

 private:
  double dateValue_ = 0;
};

// Segments side by side, sharing the width equally, each showing a label or an image; a click selects
// the segment under the pointer and runs the action.
class SegmentedControl : public Control {
 public:
  using Control::Control;
  const std::vector<std::string>& labels() const { return labels_; }
  void setLabels(std::vector<std::string> labels) { labels_ = std::move(labels); }
  // The names of the images the segments show (an empty name: the label instead), and whether the
  // images are drawn as templates (in the current foreground colour).
  const std::vector<std::string>& imageNames() const { return imageNames_; }
  void setImageNames(std::vector<std::string> names) { imageNames_ = std::move(names); }
  bool areImagesTemplates() const { return areImagesTemplates_; }
  void setImagesTemplates(bool areTemplates) { areImagesTemplates_ = areTemplates; }
  std::size_t segmentCount() const { return std::max(labels_.size(), imageNames_.size()); }
  // -1 when no segment is selected.
  int selectedSegment() const { return selectedSegment_; }
  void setSelectedSegment(int segment) { selectedSegment_ = segment; }

  // In the key-view loop while enabled, where the left and right arrows choose the segment before or
  // after the selected one; a click does not focus it.
  bool acceptsFirstResponder() const override { return isEnabled(); }
  bool takesFocusOnClick() const override { return false; }
  bool keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;

 private:
  std::vector<std::string> labels_;
  std::vector<std::string> imageNames_;
  bool areImagesTemplates_ = false;
  int selectedSegment_ = -1;
};

// A swatch of a colour, as sRGB components with opacity. A click makes the well active and opens the
// shared colour panel on its colour (a click on the active well makes it inactive); while it is active,
// every colour a person picks in the panel becomes the well's and runs the action.
class ColorWell : public Control {
 public:
  using Control::Control;
  struct Components {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const Components&) const = default;
  };
  Components color() const { return color_; }
  void setColor(Components color) { color_ = color; }
  // Whether the panel offers opacity for this well; without it a picked colour is made opaque.
  bool supportsAlpha() const { return supportsAlpha_; }
  void setSupportsAlpha(bool supportsAlpha) { supportsAlpha_ = supportsAlpha; }

  bool isActive() const { return isActive_; }
  // Makes the well the panel's one active well and shows the panel on the well's colour. The panel holds
  // its well weakly: a well that goes away leaves it with none.
  void activate();
  void deactivate();
  // The panel's colour as a person picked it.
  void takeColorFromPanel(Components color);
  // What a click does: activates the well, or deactivates it while it is active.
  void performClick();

  // In the key-view loop while enabled, where Space and Return do what a click does; a click does not
  // focus it.
  bool acceptsFirstResponder() const override { return isEnabled(); }
  bool takesFocusOnClick() const override { return false; }
  bool keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;

 private:
  Components color_;
  bool supportsAlpha_ = true;
  bool isActive_ = false;
};

}  // namespace appkit
