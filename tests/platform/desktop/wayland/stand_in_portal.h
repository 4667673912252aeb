// The desktop's global-shortcuts portal, played by a test on the session's bus: it owns the portal's name,
// answers CreateSession and BindShortcuts as xdg-desktop-portal does (a request object's Response signal),
// records every binding the program asks for, and presses and lets go of a bound shortcut (Activated,
// Deactivated) when the test says so.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport::live {

class StandInPortal {
 public:
  // One shortcut of a BindShortcuts request: its id and the properties the program gave it.
  struct Shortcut {
    std::string id;
    std::string description;
    std::string preferredTrigger;
    bool operator==(const Shortcut&) const = default;
  };

  // Owns the portal's name on the session bus (DBUS_SESSION_BUS_ADDRESS) and serves it on a thread of its
  // own; isServing() says whether the name is taken. `boundTrigger` is what the desktop reports it bound for
  // every shortcut, as a desktop writes it.
  explicit StandInPortal(std::string boundTrigger);
  ~StandInPortal();
  StandInPortal(const StandInPortal&) = delete;
  StandInPortal& operator=(const StandInPortal&) = delete;

  bool isServing() const;
  // The sessions made and the BindShortcuts requests, in order, each with its shortcuts.
  int sessionCount() const;
  std::vector<std::vector<Shortcut>> bindings() const;
  // Emits Activated or Deactivated for the shortcut in the last session made.
  void activate(const std::string& id);
  void deactivate(const std::string& id);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace testsupport::live
