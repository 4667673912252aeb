/*
 * Adds a round clear button at the trailing end of the text field, and a field editor that is kept
 * while the field has focus. A press inside the button's circle clears the text as a person would,
 * telling the delegate and textDidChange; other presses go to the text field. Becoming first
 * responder makes an editor holding the current text, edits and clearing keep it in step, and
 * resigning drops it.
 */
#include "platform/appkit/search_field.h"

#include <algorithm>

#include "platform/appkit/window.h"

namespace appkit {

SearchField::SearchField(foundation::Rect frame) : TextField(frame) {
  // The clear button acts on the field through a plain pointer; the field disarms it when it goes.
  ownCancelButtonCell_ = std::make_shared<ButtonCell>([this](View*) { clearAsPerson(); });
  cancelButtonCell_ = ownCancelButtonCell_;
  searchButtonCell_ = std::make_shared<ButtonCell>();
}

SearchField::~SearchField() { ownCancelButtonCell_->setAction({}); }

float SearchField::contentHuggingPriority(LayoutOrientation orientation) const {
  return orientation == LayoutOrientation::horizontal ? horizontalHugging_ : verticalHugging_;
}

void SearchField::setContentHuggingPriority(float priority, LayoutOrientation orientation) {
  (orientation == LayoutOrientation::horizontal ? horizontalHugging_ : verticalHugging_) = priority;
}

foundation::Size SearchField::intrinsicContentSize() const { return {kNoIntrinsicMetric, kIntrinsicHeight}; }

// Calls viewDidMoveToWindow only on a real change: the first time the field is in a window, then
// whenever its window differs from the last one seen, leaving for no window included.
void SearchField::noteWindowChange() {
  auto now = window();
  if (hasSeenWindow_ && now == lastWindow_.lock()) return;
  if (!hasSeenWindow_ && !now) return;
  hasSeenWindow_ = true;
  lastWindow_ = now;
  viewDidMoveToWindow();
}

bool SearchField::becomeFirstResponder() {
  if (!TextField::becomeFirstResponder()) return false;
  fieldEditor_ = std::make_unique<FieldEditor>();
  fieldEditor_->setString(stringValue());
  return true;
}

bool SearchField::resignFirstResponder() {
  TextField::resignFirstResponder();
  // The delegate hears that editing ended only when an editor was open, so resigning twice tells
  // it once.
  if (!fieldEditor_) return true;
  fieldEditor_.reset();
  if (auto delegate = delegate_.lock()) delegate->controlTextDidEndEditing(*this);
  return true;
}

void SearchField::didEditText() {
  if (fieldEditor_) fieldEditor_->setString(stringValue());
  if (auto delegate = delegate_.lock()) delegate->controlTextDidChange(*this);
  TextField::didEditText();
}

std::optional<foundation::Rect> SearchField::cancelButtonFrame() const {
  if (!cancelButtonCell_) return std::nullopt;
  const foundation::Rect b = bounds();
  const double room = cancelButtonRoom();
  // The button is never larger than its room at the trailing end or the field's height, and it is
  // centred in that room.
  const double diameter = std::min({kCancelButtonDiameter, room, b.height()});
  const foundation::Point centre{b.maxX() - room / 2, b.midY()};
  return foundation::Rect(centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter);
}

void SearchField::mouseDown(const Event& event) {
  if (!isEnabled()) return;
  const auto point = convertPointFromView(event.locationInWindow(), nullptr);
  if (const auto button = cancelButtonFrame()) {
    const double dx = point.x - button->midX();
    const double dy = point.y - button->midY();
    const double radius = button->width() / 2;
    // The hit test uses the circle, not its square frame, so a press in the frame's corners falls
    // through to the text field.
    if (dx * dx + dy * dy <= radius * radius) {
      cancelButtonCell_->performClick(this);
      return;
    }
  }
  TextField::mouseDown(event);
}

void SearchField::clearAsPerson() {
  setStringValue({});
  if (fieldEditor_) fieldEditor_->setString({});
  if (auto delegate = delegate_.lock()) delegate->controlTextDidChange(*this);
  if (textDidChange) textDidChange(stringValue());
}

}  // namespace appkit
