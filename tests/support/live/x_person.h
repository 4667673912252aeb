// The person at the keyboard of a live session's X display, played by a test: key presses through XTest
// from an X connection of the test's own, and the lock keys. Free of Xlib's headers, whose macros clash
// with GoogleTest's names.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace testsupport::live {

class XPerson {
 public:
  // Connects to the session's display (DISPLAY); isConnected() says whether that worked.
  XPerson();
  ~XPerson();
  XPerson(const XPerson&) = delete;
  XPerson& operator=(const XPerson&) = delete;

  bool isConnected() const { return display_ != nullptr; }
  _XDisplay* display() const { return display_; }

  // Presses and releases a key (an X keysym name: "k", "Return", "Super_L") with modifier keys held
  // (keysym names too), as a person does.
  void pressCombination(const std::vector<std::string>& modifiers, const std::string& key);
  // Holds a key down until letGoOf (an X keysym name); the keyboard repeats it meanwhile, as it does a
  // held key.
  void holdDown(const std::string& key);
  void letGoOf(const std::string& key);
  // Sends a chord all at once, as `xdotool key ctrl+alt+g` does: every key pressed in order, then every
  // key let go in the same order, without waiting in between.
  void sendChord(const std::vector<std::string>& keys);
  // Clicks the first pointer button at a screen position.
  void click(int x, int y);
  // Turns Caps Lock and Num Lock on or off.
  void setLockKeys(bool isCapsLockOn, bool isNumLockOn);

  // Grabs (or ungrabs) a key combination on the root window as another program would; grabbing returns
  // whether the server granted it.
  bool grabCombination(const std::vector<std::string>& modifiers, const std::string& key);
  void ungrabCombination(const std::vector<std::string>& modifiers, const std::string& key);

 private:
  void sendKey(const std::string& keysymName, bool isPress, bool isWaitingForServer = true);
  unsigned int modifierMask(const std::vector<std::string>& modifiers) const;

  _XDisplay* display_ = nullptr;
};

// While one lives, X errors on the display are let pass instead of ending the test as Xlib's own handler
// does: for reading other programs' windows, any of which can be gone by the time it is asked about.
class XErrorsLetPass {
 public:
  explicit XErrorsLetPass(_XDisplay* display);
  ~XErrorsLetPass();
  XErrorsLetPass(const XErrorsLetPass&) = delete;
  XErrorsLetPass& operator=(const XErrorsLetPass&) = delete;

 private:
  _XDisplay* display_;
  int (*previous_)(_XDisplay*, void*);
};

// The X windows the window manager manages (_NET_CLIENT_LIST) that have this title and are shown on the
// screen; a window gone while they are read is only left out. On XWayland, the compositor manages them.
std::vector<unsigned long> shownWindowsTitled(_XDisplay* display, const std::string& title);

}  // namespace testsupport::live
