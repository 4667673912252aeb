/*
 * Implements how the standard controls take input and lay themselves out. Text fields and text
 * views filter keys, pointer events and input-method calls by their enabled or editable state,
 * hand the rest to their TextEditing, and report its changes through a copy of their own handler.
 * A scroll view keeps its clip view's bounds origin on the document. Tab views, buttons, pop-up
 * buttons and segmented controls turn clicks and keys into selections and sendAction calls. Colour
 * wells work with the shared ColorPanel, which holds the active well weakly and passes each picked
 * colour to takeColorFromPanel.
 */
#include "platform/appkit/controls.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/appkit/color_panel.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/window.h"
#include "platform/foundation/unicode.h"
#include "platform/foundation/utf16.h"

namespace appkit {

namespace {

// Command, Control or Option held: the key is a shortcut or a binding, not text.
bool isShortcut(const Event& event) {
  // Shift alone is not a shortcut, so Shift-Return still commits a text field and Shift-Tab still
  // reaches the text view's Tab handling.
  return !(event.modifierFlags() & (ModifierFlags::command | ModifierFlags::control | ModifierFlags::option))
              .isEmpty();
}

bool isReturn(const Event& event) {
  return event.keyCode() == KeyCode::returnKey || event.keyCode() == KeyCode::keypadEnter;
}

// The point of a pointer event in the view's own coordinates.
foundation::Point localPoint(const View& view, const Event& event) {
  return view.convertPointFromView(event.locationInWindow(), nullptr);
}

}  // namespace

void Control::setEnabled(bool isEnabled) {
  isEnabled_ = isEnabled;
  if (isEnabled) return;
  // Disabling the window's first responder clears the window's focus; disabling any other control
  // leaves focus where it is.
  if (auto window = this->window(); window && firstResponder(*window).get() == this) {
    makeFirstResponder(*window, nullptr);
  }
}

void Control::sendAction() {
  if (!isEnabled_ || !action) return;
  auto run = action;  // the action may replace itself
  run();
}

TextField::TextField(foundation::Rect frame, TextEditing::Kind kind) : Control(frame), editing_(*this, kind) {
  // The editing lives inside the field: it never calls a field that is gone.
  editing_.textDidChange = [this] { didEditText(); };
}

void TextField::didEditText() {
  if (textDidChange) {
    auto report = textDidChange;  // the report may replace the handler
    report(stringValue());
  }
}

void TextField::setFrame(foundation::Rect frame) {
  const bool isResized = frame.size != this->frame().size;
  Control::setFrame(frame);
  if (isResized) editing_.viewDidResize();
}

bool TextField::becomeFirstResponder() {
  if (!isEnabled()) return false;
  editing_.focusDidChange(true, true);
  return true;
}

bool TextField::resignFirstResponder() {
  editing_.focusDidChange(false, false);
  return true;
}

bool TextField::keyDown(const Event& event) {
  if (!isEnabled()) return false;
  // Return and keypad Enter without Command, Control or Option are consumed even when there is no
  // action, so they never reach the editing.
  if (isReturn(event) && !isShortcut(event)) {
    sendAction();
    return true;
  }
  // Escape is passed on (false) when no cancelOperation is set or it declines, so the responders
  // above can take it.
  if (event.keyCode() == KeyCode::escape && !isShortcut(event)) return cancelOperation && cancelOperation();
  return editing_.keyDown(event);
}

void TextField::mouseDown(const Event& event) {
  if (isEnabled()) editing_.mouseDown(event);
}

void TextField::mouseDragged(const Event& event) {
  if (isEnabled()) editing_.mouseDragged(event);
}

// The release reaches the editing even while disabled, so a press begun before the field was
// disabled can still end.
void TextField::mouseUp(const Event& event) { editing_.mouseUp(event); }

void TextField::otherMouseDown(const Event& event) {
  if (isEnabled()) editing_.otherMouseDown(event);
}

void TextField::setMarkedText(const std::string& text, std::size_t caret) {
  if (isEnabled()) editing_.setMarkedText(text, caret);
}

void TextField::unmarkText() { editing_.unmarkText(); }

TextView::TextView(foundation::Rect frame)
    : View(frame), editing_(*this, TextEditing::Kind::multiLine), minimumHeight_(frame.height()) {
  // The editing lives inside the view: it never calls a view that is gone.
  editing_.textDidChange = [this] {
    if (textDidChange) {
      auto report = textDidChange;  // the report may replace the handler
      report(string());
    }
  };
  editing_.fitViewToText = [this] { sizeToFit(); };
}

void TextView::setString(std::string text) { editing_.setString(text); }

TextRange TextView::selectedRange() const {
  const auto& text = string();
  const auto selection = editing_.text().selection();
  // The editing's selection is in UTF-8 byte offsets and both ends are converted: for "éa"
  // selected whole, bytes 0..3 become {0, 2}.
  const auto start = foundation::utf16Offset(text, selection.start());
  return {start, foundation::utf16Offset(text, selection.end()) - start};
}

void TextView::setSelectedRange(TextRange range) {
  const auto& text = string();
  const std::size_t length = foundation::utf16Length(text);
  // Clamping the location first keeps length - location from wrapping: with a 5-unit text, {7, 3}
  // becomes {5, 0} and {3, 10} becomes {3, 2}.
  range.location = std::min(range.location, length);
  range.length = std::min(range.length, length - range.location);
  editing_.select(foundation::utf8Offset(text, range.location),
                  foundation::utf8Offset(text, range.location + range.length));
}

void TextView::insertText(const std::string& text) {
  if (isEditable_) editing_.insertTyped(text);
}

void TextView::deleteBackward() {
  if (!isEditable_) return;
  // A synthesized Delete key press sends the deletion through the editing's own key handling, as a
  // typed Delete does.
  editing_.keyDown(
      Event::keyEvent(EventType::keyDown, KeyCode::deleteBackward, {}, SpecialKey::delete_.characters()));
}

void TextView::setFrame(foundation::Rect frame) {
  // The height is compared with the last minimum, not the current frame, since sizeToFit may have
  // grown the frame. With a minimum of 100 grown to 300, a new frame of height 100 is not a
  // resize, and sizeToFit restores 300 after View::setFrame shrank it.
  const bool isResized = frame.width() != this->frame().width() || frame.height() != minimumHeight_;
  minimumHeight_ = frame.height();
  View::setFrame(frame);
  if (isResized) {
    editing_.viewDidResize();
  } else {
    sizeToFit();
  }
}

void TextView::sizeToFit() {
  const auto current = frame();
  // Calls View::setFrame directly, so minimumHeight_ stays as given and the override is not
  // reentered. With a minimum of 100, text needing 250 gives 250 and text needing 40 gives 100.
  const double height = std::max(minimumHeight_, editing_.heightForWidth(current.width()));
  if (height != current.height()) View::setFrame(foundation::Rect(current.origin, {current.width(), height}));
}

bool TextView::becomeFirstResponder() {
  if (!isEditable_) return false;
  editing_.focusDidChange(true, false);
  return true;
}

bool TextView::resignFirstResponder() {
  editing_.focusDidChange(false, false);
  return true;
}

bool TextView::keyDown(const Event& event) {
  if (!isEditable_) return false;
  // Return breaks the line with Shift, Option or Control held as well; Command makes any key a shortcut.
  if (isReturn(event) && !event.modifierFlags().contains(ModifierFlags::command)) {
    editing_.insertTyped("\n");
    return true;
  }
  // Shift-Tab, whether it arrives as a back-tab or as Tab with Shift, returns false so focus can
  // move back out of the view.
  if (event.specialKey() == SpecialKey::backTab) return false;
  if (event.keyCode() == KeyCode::tab && !isShortcut(event)) {
    if (event.modifierFlags().contains(ModifierFlags::shift)) return false;
    editing_.insertTyped("\t");
    return true;
  }
  return editing_.keyDown(event);
}

void TextView::mouseDown(const Event& event) {
  if (isEditable_) editing_.mouseDown(event);
}

void TextView::mouseDragged(const Event& event) {
  if (isEditable_) editing_.mouseDragged(event);
}

void TextView::mouseUp(const Event& event) { editing_.mouseUp(event); }

void TextView::otherMouseDown(const Event& event) {
  if (isEditable_) editing_.otherMouseDown(event);
}

void TextView::setMarkedText(const std::string& text, std::size_t caret) {
  if (isEditable_) editing_.setMarkedText(text, caret);
}

void TextView::unmarkText() { editing_.unmarkText(); }

void ClipView::setBoundsOrigin(foundation::Point origin) {
  // An unchanged origin returns early, so boundsDidChange_ hears only real scrolls.
  if (origin == bounds().origin) return;
  View::setBoundsOrigin(origin);
  if (boundsDidChange_) boundsDidChange_();
}

ScrollView::ScrollView() : ScrollView(foundation::Rect{}) {}

ScrollView::ScrollView(foundation::Rect frame) : View(frame), clipView_(std::make_shared<ClipView>()) {
  clipView_->setFrame({{0, 0}, frame.size});
}

std::shared_ptr<View> ScrollView::documentView() const {
  return clipView_->subviews().empty() ? nullptr : clipView_->subviews().front();
}

void ScrollView::setDocumentView(std::shared_ptr<View> view) {
  // The clip view joins the hierarchy lazily: a view cannot hand itself out while it is being made.
  if (!clipView_->superview()) addSubview(clipView_);
  if (view) {
    // The document view is the clip view's only subview, so setting one replaces any earlier
    // document.
    clipView_->setSubviews({std::move(view)});
  } else {
    clipView_->setSubviews({});
  }
}

void ScrollView::setFrame(foundation::Rect frame) {
  View::setFrame(frame);
  if (!clipView_->superview()) addSubview(clipView_);
  clipView_->setFrame({{0, 0}, frame.size});
}

bool ScrollView::scrollRectToVisible(foundation::Rect rect) {
  const auto visible = clipView_->bounds();
  double dx = 0, dy = 0;
  // dx and dy are how far the document moves, so the clip origin moves by their negatives. With
  // visible x 0..100, a rect 80..130 gives dx -30. A rect 50..200, too wide to fit, first gives
  // -100, then the left-edge check resets it to -50, showing its left part.
  if (rect.maxX() > visible.maxX()) dx = visible.maxX() - rect.maxX();
  if (rect.minX() + dx < visible.minX()) dx = visible.minX() - rect.minX();
  if (rect.maxY() > visible.maxY()) dy = visible.maxY() - rect.maxY();
  if (rect.minY() + dy < visible.minY()) dy = visible.minY() - rect.minY();
  return scrollBy(dx, dy);
}

bool ScrollView::scrollBy(double dx, double dy) {
  const auto document = documentView();
  const auto visible = clipView_->bounds();
  // The furthest origin lets the document's far edge meet the visible edge, and is 0 for a
  // document smaller than the view. A document with maxY 500 in a 200-high view allows y 0..300,
  // so scrollBy(0, -400) from 0 stops at 300.
  const double maxX = document ? std::max(0.0, document->frame().maxX() - visible.width()) : 0;
  const double maxY = document ? std::max(0.0, document->frame().maxY() - visible.height()) : 0;
  const foundation::Point origin{std::clamp(visible.minX() - dx, 0.0, maxX),
                                 std::clamp(visible.minY() - dy, 0.0, maxY)};
  if (origin == visible.origin) return false;
  clipView_->setBoundsOrigin(origin);
  return true;
}

std::vector<foundation::Rect> TabView::tabRects(foundation::Rect bounds,
                                                const std::vector<double>& labelWidths) {
  const std::size_t count = labelWidths.size();
  std::vector<foundation::Rect> rects;
  if (count == 0) return rects;
  double total = 0;
  for (double width : labelWidths) total += std::isfinite(width) ? std::max(0.0, width) : 0;
  const double room = std::max(0.0, bounds.width());
  // Room left over is split equally and overflow scales every label down. In a 300-wide bar,
  // widths 50 and 100 give 125 and 175; 200 and 400 give 100 and 200; three zero widths give 100
  // each.
  const double extra = total < room ? (room - total) / static_cast<double>(count) : 0;
  const double scale = total > room ? room / total : 1;
  double x = bounds.minX();
  for (double width : labelWidths) {
    const double label = std::isfinite(width) ? std::max(0.0, width) : 0;
    const double share = label * scale + extra;
    rects.emplace_back(x, bounds.minY(), share, kTabBarHeight);
    x += share;
  }
  return rects;
}

void TabView::selectTab(std::size_t index) {
  // Out-of-range or already selected indexes change nothing and are not reported; the handler is
  // copied because the report may replace it.
  if (index >= tabLabels_.size() || index == selectedIndex_) return;
  selectedIndex_ = index;
  if (didSelectTab) {
    auto report = didSelectTab;
    report(index);
  }
}

bool TabView::keyDown(const Event& event) {
  const auto count = tabLabels_.size();
  if (count == 0) return false;
  const auto held = event.heldModifiers();
  // Control-Tab wraps around: with 3 tabs, next from 2 is 0 and previous from 0 is 2. The arrows
  // below stop at the ends instead.
  const std::size_t next = (selectedIndex_ + 1) % count;
  const std::size_t previous = (selectedIndex_ + count - 1) % count;
  if (event.keyCode() == KeyCode::tab && held.subtracting(ModifierFlags::shift) == ModifierFlags::control) {
    // The focused view goes with the tab it is in; the bar keeps focus, so the next press comes here too.
    if (auto window = this->window()) makeFirstResponder(*window, shared_from_this());
    selectTab(held.contains(ModifierFlags::shift) ? previous : next);
    return true;
  }
  // The arrows belong to the bar only while it has focus itself.
  auto window = this->window();
  if (!window || firstResponder(*window).get() != this || !held.isEmpty()) return false;
  if (event.keyCode() == KeyCode::rightArrow) {
    if (selectedIndex_ + 1 < count) selectTab(selectedIndex_ + 1);
    return true;
  }
  if (event.keyCode() == KeyCode::leftArrow) {
    if (selectedIndex_ > 0) selectTab(selectedIndex_ - 1);
    return true;
  }
  return false;
}

void TabView::mouseDown(const Event& event) {
  const auto point = localPoint(*this, event);
  const auto count = tabLabels_.size();
  const auto rects =
      tabRects(bounds(), labelWidths_.size() == count ? labelWidths_ : std::vector<double>(count, 0.0));
  for (std::size_t i = 0; i < count; ++i) {
    if (rects[i].contains(point)) {
      selectTab(i);
      return;
    }
  }
}

// A press on a disabled button is not remembered, so enabling it before the release does not
// click.
void Button::mouseDown(const Event&) { isPressed_ = isEnabled(); }

void Button::mouseUp(const Event& event) {
  const bool wasPressed = std::exchange(isPressed_, false);
  // A press dragged off the button before its release cancels the click.
  if (!wasPressed || !isEnabled() || !bounds().contains(localPoint(*this, event))) return;
  performClick();
}

void Button::performClick() {
  if (!isEnabled()) return;
  // A check box turns over before the action runs, so the action reads the new state.
  if (kind_ == Kind::checkbox) state_ = !state_;
  sendAction();
}

PopUpButton::PopUpButton(foundation::Rect frame) : Control(frame), menu_(std::make_shared<Menu>()) {}

std::vector<std::string> PopUpButton::itemTitles() const {
  std::vector<std::string> titles;
  for (const auto& item : menu_->items()) titles.push_back(item->title());
  return titles;
}

void PopUpButton::setItemTitles(const std::vector<std::string>& titles) {
  if (titles == itemTitles()) return;
  menu_->cancelTracking();
  menu_->removeAllItems();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto item = menu_->addItem(titles[i]);
    // The item's action outlives no button: the button owns the menu that holds it.
    item->setAction([this, i] {
      selectItemAtIndex(static_cast<int>(i));
      sendAction();
    });
  }
  // The earlier index is applied to the new items; it becomes -1 when the new list is too short.
  selectItemAtIndex(selected_);
}

void PopUpButton::selectItemAtIndex(int index) {
  const auto& items = menu_->items();
  // With 3 items, index 5 or -2 selects none. Check marks show only when the button does not pull
  // down.
  selected_ = index >= 0 && static_cast<std::size_t>(index) < items.size() ? index : -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool isChecked = !pullsDown_ && static_cast<int>(i) == selected_;
    items[i]->setState(isChecked ? MenuItem::State::on : MenuItem::State::off);
  }
}

void PopUpButton::setPullsDown(bool pullsDown) {
  pullsDown_ = pullsDown;
  selectItemAtIndex(selected_);
}

std::string PopUpButton::titleOfSelectedItem() const {
  return selected_ >= 0 ? menu_->items()[static_cast<std::size_t>(selected_)]->title() : std::string();
}

bool PopUpButton::openMenu() {
  if (!isEnabled() || !window()) return false;
  if (pullsDown_ && menuMaker_) {
    // The made menu is held in madeMenu_, which keeps it alive after openMenu returns and lets
    // isMenuOpen see it. A null or empty one opens nothing.
    madeMenu_ = menuMaker_();
    if (!madeMenu_ || madeMenu_->items().empty()) return false;
    madeMenu_->setMinimumWidth(bounds().width());
    return madeMenu_->popUp(nullptr, {bounds().minX(), bounds().maxY()}, *this);
  }
  if (menu_->items().empty()) return false;
  if (pullsDown_) {
    menu_->setMinimumWidth(bounds().width());
    return menu_->popUp(nullptr, {bounds().minX(), bounds().maxY()}, *this);
  }
  // The menu's titles stand where the button's title stands, and it reaches at least to the button's end.
  const double titleShift = MenuView::kCheckColumnWidth - kTitleInset;
  menu_->setMinimumWidth(bounds().width() + titleShift);
  const auto& items = menu_->items();
  // The selected item, or the first when none is selected, is the one placed on the button's row.
  const auto positioning = items[selected_ >= 0 ? static_cast<std::size_t>(selected_) : 0];
  return menu_->popUp(positioning, {bounds().minX() - titleShift, bounds().midY() - MenuView::kItemHeight / 2},
                      *this);
}

bool PopUpButton::keyDown(const Event& event) {
  if (!isEnabled() || !event.heldModifiers().isEmpty()) return false;
  const auto key = event.specialKey();
  // Keys match by key code, by special key or by characters. When the menu does not open, the key
  // is passed on.
  const bool opens = event.keyCode() == KeyCode::space || event.keyCode() == KeyCode::downArrow ||
                     event.keyCode() == KeyCode::upArrow || event.characters() == " " ||
                     key == SpecialKey::downArrow || key == SpecialKey::upArrow;
  return opens && openMenu();
}

void PopUpButton::mouseDown(const Event&) { openMenu(); }

bool isClickKey(const Event& event) {
  return event.heldModifiers().isEmpty() &&
         (event.keyCode() == KeyCode::space || event.keyCode() == KeyCode::returnKey ||
          event.keyCode() == KeyCode::keypadEnter);
}

bool Button::keyDown(const Event& event) {
  if (!isEnabled() || !isClickKey(event)) return false;
  performClick();
  return true;
}

bool SegmentedControl::keyDown(const Event& event) {
  const auto count = static_cast<int>(segmentCount());
  if (!isEnabled() || !event.heldModifiers().isEmpty() || count == 0) return false;
  int step = 0;
  if (event.keyCode() == KeyCode::leftArrow || event.specialKey() == SpecialKey::leftArrow) step = -1;
  if (event.keyCode() == KeyCode::rightArrow || event.specialKey() == SpecialKey::rightArrow) step = 1;
  if (step == 0) return false;
  // With 4 segments and none selected, Right picks 0 and Left picks 3. At either end the arrow is
  // still consumed but sends no action.
  const int next =
      selectedSegment_ < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(selectedSegment_ + step, 0, count - 1);
  if (next != selectedSegment_) {
    selectedSegment_ = next;
    sendAction();
  }
  return true;
}

void SegmentedControl::mouseDown(const Event& event) {
  const auto count = segmentCount();
  if (!isEnabled() || count == 0) return;
  const auto point = localPoint(*this, event);
  if (!bounds().contains(point)) return;
  const double width = bounds().width() / static_cast<double>(count);
  // Each segment is an equal slice: width 200 with 4 segments gives 50 each, and x 120 from the
  // left lands in segment 2. min keeps a point at the far edge in the last segment.
  const auto segment = std::min(count - 1, static_cast<std::size_t>((point.x - bounds().minX()) / width));
  selectedSegment_ = static_cast<int>(segment);
  sendAction();
}

void ColorWell::activate() {
  if (!isEnabled()) return;
  auto panel = ColorPanel::shared();
  // Another active well is made inactive first, so the panel works for one well at a time.
  if (auto other = panel->activeWell(); other && other.get() != this) other->deactivate();
  isActive_ = true;
  panel->setActiveWell(std::static_pointer_cast<ColorWell>(shared_from_this()));
  // The alpha setting and colour are set before orderFront, which hands both to the chooser.
  panel->setShowsAlpha(supportsAlpha_);
  panel->setColor(color_);
  panel->orderFront();
}

void ColorWell::deactivate() {
  if (!isActive_) return;
  isActive_ = false;
  auto panel = ColorPanel::shared();
  // The panel stays open. It only forgets this well, and only if this well is still the panel's
  // well.
  if (panel->activeWell().get() == this) panel->setActiveWell(nullptr);
}

void ColorWell::takeColorFromPanel(Components color) {
  if (!isActive_ || !isEnabled()) return;
  // An opaque-only well forces alpha to 1 whatever the panel sent; a colour arriving while the
  // well is inactive or disabled is dropped.
  if (!supportsAlpha_) color.alpha = 1;
  color_ = color;
  sendAction();
}

bool ColorWell::keyDown(const Event& event) {
  if (!isEnabled() || !isClickKey(event)) return false;
  performClick();
  return true;
}

void ColorWell::mouseDown(const Event&) { performClick(); }

void ColorWell::performClick() {
  if (!isEnabled()) return;
  if (isActive_) {
    deactivate();
  } else {
    activate();
  }
}

}  // namespace appkit
