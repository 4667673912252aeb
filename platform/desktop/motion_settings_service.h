// How the desktop wants motion shown: whether views animate at all (a person may ask for less motion) and
// how often the display shows a new picture.
#pragma once

#include <chrono>

#include "platform/foundation/clock.h"  // Duration

namespace desktop {

struct MotionSettings {
  // False when the person asked for reduced motion: changes then show their end at once.
  bool animates = true;
  // The time between two pictures of the display; an animation draws one frame each.
  foundation::Duration frameInterval = std::chrono::nanoseconds(1'000'000'000 / 60);
  bool operator==(const MotionSettings&) const = default;
};

class MotionSettingsService {
 public:
  virtual ~MotionSettingsService() = default;
  virtual MotionSettings motionSettings() const = 0;
};

}  // namespace desktop
