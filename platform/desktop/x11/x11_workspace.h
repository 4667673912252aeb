// The screens as GDK sees them and the other applications as the window manager lists their windows.
#pragma once

#include <functional>
#include <memory>

#include "platform/desktop/observer_list.h"
#include "platform/desktop/workspace_service.h"
#include "platform/desktop/x11/global_input/x11_applications.h"

namespace desktop::x11 {

// Safe to call from any thread: screens are asked of GDK on the main thread; the other applications are
// followed on a connection of their own (X11Applications), known by their top-level windows, so a program
// without a window is not seen. Where the session keeps other applications out of reach (a Wayland
// session, whose programs have no X windows), there are screens and no other applications.
class X11Workspace final : public WorkspaceService {
 public:
  X11Workspace();

  std::vector<Screen> screens() const override;
  std::optional<foundation::Point> pointerLocation() const override;
  std::vector<RunningApplication> applications() const override;
  std::optional<RunningApplication> application(int processIdentifier) const override;
  std::optional<RunningApplication> frontmostApplication() const override;
  bool activateApplication(int processIdentifier) override;
  std::size_t addActivationObserver(ActivationObserver observer) override;
  void removeActivationObserver(std::size_t token) override;

  // Where no applications are followed (a Wayland session), the application whose element has the focus
  // on the accessibility bus is the frontmost one: `focusedProcess` names its process, `describe` tells
  // of any running process as an application (nothing for one that is not running), and each application
  // announced here is an activation. Set once while the desktop is made, before any thread asks.
  void followFocusedApplication(std::function<std::optional<int>()> focusedProcess,
                                std::function<std::optional<RunningApplication>(int)> describe);
  void announceActivation(const RunningApplication& application);

 private:
  // Null where the other applications cannot be followed.
  std::unique_ptr<X11Applications> applications_;
  // The observers while no applications are followed: none of them is ever told.
  ObserverList<const RunningApplication&> idleObservers_;
  std::function<std::optional<int>()> focusedProcess_;
  std::function<std::optional<RunningApplication>(int)> describe_;
};

}  // namespace desktop::x11
