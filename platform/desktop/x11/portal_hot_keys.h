// Global hot keys through the desktop portal's global-shortcuts interface
// (org.freedesktop.portal.GlobalShortcuts on the session bus), where a Wayland session's desktop offers
// it: one portal session for the program, each named hot key bound with its description and the recorded
// combination as its preferred trigger, and the portal's Activated and Deactivated signals delivered as
// the hot key pressed and released.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/x11/desktop_bound_hot_keys.h"

namespace desktop::x11 {

// Main-thread state without a lock: the program registers, binds and installs handlers on the main thread,
// and the bus's replies and signals arrive there (in the main context of GLib, which the main run loop
// serves).
class PortalHotKeys final : public DesktopBoundHotKeys {
 public:
  // Asks the session bus's desktop portal for its global-shortcuts interface and starts the program's
  // session; throws foundation::TextError saying why the portal cannot serve (no session bus, no portal,
  // a portal without the interface).
  static std::unique_ptr<PortalHotKeys> open();
  ~PortalHotKeys() override;
  PortalHotKeys(const PortalHotKeys&) = delete;
  PortalHotKeys& operator=(const PortalHotKeys&) = delete;

  // Binds the names that have a recorded combination, all in one request, once the portal session is
  // there; a name bound earlier and no longer listed is left out of the request.
  void bindNamedHotKeys(const std::vector<NamedHotKey>& hotKeys) override;
  // The trigger the portal reported for the name in its answer to the last binding (or a later change).
  std::optional<std::string> boundTrigger(const std::string& name) const override;
  // The desktop keeps the bound hot keys in settings of its own, where the person may confirm or change
  // them.
  std::optional<std::string> bindingNote(const std::string& name) const override;

 private:
  struct State;
  explicit PortalHotKeys(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};

}  // namespace desktop::x11
