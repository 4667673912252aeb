/*
 * Records each show and keeps the current request and its calls under one mutex. pick and
 * closeAsPerson act as the person: they copy the call under the lock and run it afterwards, so the
 * call may show or close the chooser again.
 */
#include "platform/desktop/headless_color_chooser.h"

#include <utility>

namespace desktop {

void HeadlessColorChooser::show(const ColorChooserRequest& request, Picked picked, Closed closed) {
  std::lock_guard lock(mutex_);
  shown_ = request;
  picked_ = std::move(picked);
  closed_ = std::move(closed);
  requests_.push_back(request);
}

void HeadlessColorChooser::close() {
  std::lock_guard lock(mutex_);
  shown_.reset();
  picked_ = nullptr;
  closed_ = nullptr;
}

bool HeadlessColorChooser::isShown() const {
  std::lock_guard lock(mutex_);
  return shown_.has_value();
}

bool HeadlessColorChooser::pick(ChooserColor color) {
  Picked picked;
  {
    std::lock_guard lock(mutex_);
    if (!shown_) return false;
    // Without opacity the colour is forced opaque, both in what is stored and in what picked
    // receives.
    if (!shown_->showsAlpha) color.alpha = 1;
    shown_->color = color;
    picked = picked_;
  }
  if (picked) picked(color);
  return true;
}

bool HeadlessColorChooser::closeAsPerson() {
  Closed closed;
  {
    std::lock_guard lock(mutex_);
    if (!shown_) return false;
    shown_.reset();
    picked_ = nullptr;
    closed = std::exchange(closed_, nullptr);
  }
  if (closed) closed();
  return true;
}

std::vector<ColorChooserRequest> HeadlessColorChooser::shownRequests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace desktop
