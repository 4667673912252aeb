// What the desktop's input method needs of the view that takes typed text: the text it is composing,
// shown at the caret until it is committed, and where the caret is, so that the method's own window (the
// candidates of a composition) stands beside it. Committed text arrives as key presses with their
// characters, like any typing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/geometry.h"

namespace appkit {

// Mixed into views that edit text. Main thread only.
class TextInputClient {
 public:
  virtual ~TextInputClient() = default;

  // The text being composed (empty: none), with the composition's own cursor `caret` bytes into it.
  virtual void setMarkedText(const std::string& text, std::size_t caret) = 0;
  // The composition was given up: its text goes without being committed.
  virtual void unmarkText() = 0;
  virtual bool hasMarkedText() const = 0;
  // The caret (the composition's cursor while there is one) in the coordinates of the view's window;
  // nothing while the view is in no window.
  virtual std::optional<foundation::Rect> caretRectInWindow() const = 0;
};

}  // namespace appkit
