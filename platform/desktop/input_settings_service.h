// How the person set up text input on the desktop: whether and how the text caret blinks.
#pragma once

#include <chrono>

#include "platform/foundation/clock.h"  // Duration

namespace desktop {

// The caret's blinking: after each keystroke or move it stays shown for one period, then hides for a
// third of a period and shows for two thirds, over and over, until `timeout` has passed since the last
// keystroke or move; from then on it stays shown.
struct CaretBlinking {
  bool blinks = true;
  foundation::Duration period = std::chrono::milliseconds(1200);
  foundation::Duration timeout = std::chrono::seconds(10);
  bool operator==(const CaretBlinking&) const = default;
};

class InputSettingsService {
 public:
  virtual ~InputSettingsService() = default;
  virtual CaretBlinking caretBlinking() const = 0;
};

}  // namespace desktop
