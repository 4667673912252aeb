// The desktop's portal, played by a test on the session's bus: it owns the portal's name and answers as
// xdg-desktop-portal does (a request object's Response signal). Its global shortcuts (CreateSession,
// BindShortcuts) record every binding the program asks for, and press and let go of a bound shortcut
// (Activated, Deactivated) when the test says so. Its remote desktop (keyboard only) records how often the
// person would have been asked, and hands the keys to a keyboard the test gives it.
#pragma once

#include <chrono>
#include <functional>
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

  // What the remote desktop was asked.
  struct KeyboardRecord {
    // Device selections that asked the person (without the restore token handed out before).
    int timesAsked = 0;
    // The device types of each selection, in order.
    std::vector<unsigned int> deviceTypes;
    int sessionsStarted = 0;
    int keysPressed = 0;
  };
  KeyboardRecord keyboardRecord() const;
  // The keys pressed and let go in the last remote-desktop session started go to `keyboard` (a keysym,
  // pressed or let go), called on the portal's serving thread; without one they are refused.
  void setKeyboard(std::function<bool(unsigned int keysym, bool isPressed)> keyboard);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace testsupport::live
