// The person at the keyboard of a Wayland session run by mutter: keys pressed through the compositor's
// own remote-desktop interface on the session bus (org.gnome.Mutter.RemoteDesktop), so they reach
// whichever window has the focus as the person's keys do.
#pragma once

#include <functional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace live_wayland_inline_test {

// One remote-desktop session of the compositor, started at construction and stopped at destruction.
class MutterKeyboard {
 public:
  MutterKeyboard();
  ~MutterKeyboard();
  MutterKeyboard(const MutterKeyboard&) = delete;
  MutterKeyboard& operator=(const MutterKeyboard&) = delete;

  // Empty once the session has started; otherwise why it could not.
  const std::string& failure() const { return failure_; }

  // Presses or lets go of a key (an X key symbol).
  bool notify(unsigned int keySymbol, bool isPressed);
  // Presses and releases a key (an X key symbol: 'a', 0xff0d for Return), with Shift held when asked;
  // the compositor adds Shift itself where the symbol needs it.
  bool press(unsigned int keySymbol, bool isShiftHeld = false);
  // Types ASCII text one key at a time (a line feed is Return); after each key, `isArrived` is asked, with
  // the text typed so far, until the character has arrived where it went. False when one did not.
  bool type(const std::string& text, const std::function<bool(const std::string& typedSoFar)>& isArrived);

 private:
  GDBusConnection* bus_ = nullptr;
  std::string session_;
  std::string failure_;
};

}  // namespace live_wayland_inline_test
