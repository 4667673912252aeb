// The caret's blinking as GTK's settings on this desktop say (gtk-cursor-blink and its time and timeout,
// which the desktop's settings daemon keeps with the person's choice).
#pragma once

#include "platform/desktop/input_settings_service.h"

namespace desktop::x11 {

// Safe to call from any thread: GTK's settings are read on the main thread.
class GtkInputSettings final : public InputSettingsService {
 public:
  CaretBlinking caretBlinking() const override;
};

}  // namespace desktop::x11
