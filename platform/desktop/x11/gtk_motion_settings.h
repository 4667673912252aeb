// Motion as GTK's settings on this desktop say: gtk-enable-animations (which the desktop's settings daemon
// keeps with the person's choice of reduced motion) and the refresh rate of the main monitor.
#pragma once

#include "platform/desktop/motion_settings_service.h"

namespace desktop::x11 {

// Safe to call from any thread: GTK's settings and the monitor are read on the main thread.
class GtkMotionSettings final : public MotionSettingsService {
 public:
  MotionSettings motionSettings() const override;
};

}  // namespace desktop::x11
