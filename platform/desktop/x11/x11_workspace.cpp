/*
 * Answers the program's questions about screens, the pointer and running applications on an X11
 * desktop. Screens and the pointer are read from GDK through onMainThread, with each lambda
 * writing into a local that is then returned. Application questions go to X11Applications when it
 * could be made. Otherwise they fall back on the functions given to followFocusedApplication and
 * on idleObservers_, which hear only what announceActivation passes on.
 */
#include "platform/desktop/x11/x11_workspace.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <utility>

#include "platform/desktop/x11/gtk_main_loop.h"
#include "platform/desktop/x11/screen_coordinates.h"
#include "platform/foundation/text_error.h"

namespace desktop::x11 {

X11Workspace::X11Workspace() {
  // If X11Applications throws a TextError, applications_ stays null and every application method
  // below takes its fallback path.
  try {
    applications_ = std::make_unique<X11Applications>();
  } catch (const foundation::TextError&) {
    // The desktop tells the person once what is not available in such a session.
  }
}

std::vector<Screen> X11Workspace::screens() const {
  std::vector<Screen> screens;
  onMainThread([&] {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    const int count = gdk_display_get_n_monitors(display);
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // Without a primary monitor the first one stands in; with no monitors at all the list stays
    // empty.
    if (primary == nullptr && count > 0) primary = gdk_display_get_monitor(display, 0);
    if (primary == nullptr) return;
    auto add = [&](GdkMonitor* monitor) {
      GdkRectangle area, workArea;
      gdk_monitor_get_geometry(monitor, &area);
      gdk_monitor_get_workarea(monitor, &workArea);
      screens.emplace_back(globalFrame(area), globalFrame(workArea), gdk_monitor_get_scale_factor(monitor));
    };
    // The primary comes first, then the others in GDK's order, skipped by pointer comparison so it
    // is not listed twice: monitors 0, 1, 2 with primary 1 give 1, 0, 2.
    add(primary);
    for (int index = 0; index < count; ++index)
      if (GdkMonitor* monitor = gdk_display_get_monitor(display, index); monitor != primary) add(monitor);
  });
  return screens;
}

std::optional<foundation::Point> X11Workspace::pointerLocation() const {
  std::optional<foundation::Point> location;
  onMainThread([&] {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // GDK's y is turned against mainScreenBottom(): with a bottom of 1080, a pointer at y 100
    // gives 980.
    location = foundation::Point{static_cast<double>(x), static_cast<double>(mainScreenBottom() - y)};
  });
  return location;
}

std::vector<RunningApplication> X11Workspace::applications() const {
  return applications_ ? applications_->applications() : std::vector<RunningApplication>{};
}

std::optional<RunningApplication> X11Workspace::application(int processIdentifier) const {
  if (applications_) return applications_->application(processIdentifier);
  // Without X11Applications, a process is described only by the function set in
  // followFocusedApplication, and is nullopt until one is set.
  return describe_ ? describe_(processIdentifier) : std::nullopt;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const {
  if (applications_) return applications_->frontmostApplication();
  // The focused process comes from the function given to followFocusedApplication and is then
  // described through application().
  const auto process = focusedProcess_ ? focusedProcess_() : std::nullopt;
  return process ? application(*process) : std::nullopt;
}

bool X11Workspace::activateApplication(int processIdentifier) {
  // Activating needs X11Applications; without it this returns false.
  return applications_ && applications_->activateApplication(processIdentifier);
}

std::size_t X11Workspace::addActivationObserver(ActivationObserver observer) {
  // Tokens come from idleObservers_ when X11Applications is absent, so removeActivationObserver
  // takes the same branch for them.
  if (!applications_) return idleObservers_.add(std::move(observer));
  return applications_->addActivationObserver(std::move(observer));
}

void X11Workspace::removeActivationObserver(std::size_t token) {
  if (!applications_) return idleObservers_.remove(token);
  applications_->removeActivationObserver(token);
}

}  // namespace desktop::x11

namespace desktop::x11 {

void X11Workspace::followFocusedApplication(std::function<std::optional<int>()> focusedProcess,
                                            std::function<std::optional<RunningApplication>(int)> describe) {
  focusedProcess_ = std::move(focusedProcess);
  describe_ = std::move(describe);
}

void X11Workspace::announceActivation(const RunningApplication& application) {
  // Announcements reach the observers only while X11Applications is absent.
  if (!applications_) idleObservers_.notify(application);
}

}  // namespace desktop::x11
