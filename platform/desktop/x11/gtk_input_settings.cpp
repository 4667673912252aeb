#include "platform/desktop/x11/gtk_input_settings.h"

#include <gtk/gtk.h>

#include <chrono>

#include "platform/desktop/x11/gtk_main_loop.h"

namespace desktop::x11 {

CaretBlinking GtkInputSettings::caretBlinking() const {
  CaretBlinking blinking;
  onMainThread([&] {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    gboolean blinks = TRUE;
    gint time = 1200;   // milliseconds, one period
    gint timeout = 10;  // seconds
    g_object_get(settings, "gtk-cursor-blink", &blinks, "gtk-cursor-blink-time", &time,
                 "gtk-cursor-blink-timeout", &timeout, nullptr);
    // A timeout of zero stops the blinking at once, as GTK's own fields read it.
    blinking.blinks = blinks && time > 0 && timeout > 0;
    if (time > 0) blinking.period = std::chrono::milliseconds(time);
    if (timeout > 0) blinking.timeout = std::chrono::seconds(timeout);
  });
  return blinking;
}

}  // namespace desktop::x11
