/*
 * Reads, on the main thread, whether GTK allows animations and the frame interval of the primary
 * monitor, or of the first monitor when none is marked primary. When the settings, display or
 * refresh rate are unavailable, the defaults of MotionSettings stand.
 */
#include "platform/desktop/x11/gtk_motion_settings.h"

#include <gtk/gtk.h>

#include <chrono>

#include "platform/desktop/x11/gtk_main_loop.h"

namespace desktop::x11 {

MotionSettings GtkMotionSettings::motionSettings() const {
  MotionSettings motion;
  onMainThread([&] {
    if (GtkSettings* settings = gtk_settings_get_default()) {
      gboolean animates = TRUE;
      g_object_get(settings, "gtk-enable-animations", &animates, nullptr);
      motion.animates = animates;
    }
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
    if (monitor == nullptr && display != nullptr && gdk_display_get_n_monitors(display) > 0)
      monitor = gdk_display_get_monitor(display, 0);
    // In thousandths of a hertz; zero when the display does not say (a virtual one, often).
    const int millihertz = monitor != nullptr ? gdk_monitor_get_refresh_rate(monitor) : 0;
    // Example: 60000 mHz gives 10^12 / 60000 = 16,666,666 ns, and 144000 mHz gives 6,944,444 ns.
    if (millihertz > 0) motion.frameInterval = std::chrono::nanoseconds(1'000'000'000'000LL / millihertz);
  });
  return motion;
}

}  // namespace desktop::x11
