// Typing into another application on an X desktop: key events made with XTest on a connection of their
// own, as if the person pressed the keys, character by character through the keyboard's layouts.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/desktop/synthetic_input_service.h"
#include "platform/desktop/x11/global_input/keyboard_journal.h"
#include "platform/desktop/x11/global_input/x11_connection.h"

namespace desktop::x11 {

class KeyboardMap;

// Thread-safe: one mutex serialises whole deliveries, so the keys of two callers never interleave.
//
// Every change made to the keyboard (a key code lent or borrowed, a layout switched to) is written to a
// journal of this process before it is made and struck off once undone, on every way out of a delivery;
// a program that ended before it could undo them has them undone when the next one starts.
class XTestTyping final : public SyntheticInputService {
 public:
  // The pause after a key code is given other characters: an application reads the keyboard map when it
  // hears of the change, and a key that comes before it has read it would type the old character. Keys
  // themselves follow each other without pause: the X server keeps them in order for every application.
  static constexpr int kKeyPauseMilliseconds = 30;
  // How many characters may be on their way to the X server before the typing waits for it.
  static constexpr std::size_t kCharactersInFlight = 8;

  // Connects to the X display and undoes what a program on this display that is no longer running left
  // changed; throws foundation::TextError saying why it cannot connect (no display, a Wayland session, a
  // server without the XTest extension).
  XTestTyping();
  ~XTestTyping() override;

  // X sends made-up keys to the window with the keyboard focus, not to a process: delivers nothing and
  // returns false when the process is not running or another process's window has the focus (as the
  // window manager's active window says). A key-down with text types the text character by character,
  // each through the key that types it in the layout in use (with Shift or the third-level shift where
  // needed), else in another of the keyboard's layouts, switched to for the moment; a character no layout
  // has goes through one of a few unused key codes lent to it (they keep their characters until they are
  // needed for others, and are given back when the service ends; a map without an unused code lends its
  // last key for the moment and gets it back exactly). A line break is Shift-Return. A key-up with text
  // types nothing (the key-down typed it). Other key events press or release their key with their
  // modifiers. Returns once every key is sent. A delivery asked for by a task stops between characters
  // once the task is cancelled.
  bool postKeyboardEvent(int processIdentifier, const InputEvent& event) override;

 private:
  // An unused key code lent to a character the layouts lack. It keeps the character until another needs
  // the code: a program that reads the keyboard map late (when it gets to the key, not when it was
  // pressed) must still find the character there, so the codes are taken in turn and each one is changed
  // again only after all the others.
  struct LentKey {
    unsigned int keycode = 0;
    unsigned long keysym = 0;
  };
  class Delivery;

  bool isFocusedProcess(int processIdentifier);
  void typeText(const std::string& text);
  // The lent key code that types the keysym, lending the next one in turn when none does yet; 0 when the
  // keyboard map has no unused key code.
  unsigned int lentKeycode(unsigned long keysym);
  bool isLent(unsigned int keycode) const;
  // Starts the lent key codes afresh when another keymap has replaced what they were given.
  void forgetLentKeysIfReplaced();
  // Gives a key code new keysyms, once the changes in force are journalled.
  void changeKey(unsigned int keycode, const std::vector<unsigned long>& after);
  // Writes the changes in force to the journal.
  void recordChanges();
  // Undoes changes where the keyboard still holds what this program gave it.
  void undo(const KeyboardChanges& changes);
  void pressKey(unsigned int keycode, bool withShift, bool withLevelThree = false);
  void sendKey(unsigned int keycode, bool isPress);

  std::unique_ptr<X11Connection> connection_;
  std::mutex typingMutex_;  // guards the deliveries, the lent keys and the changes in force
  unsigned int shiftKeycode_ = 0;
  unsigned int levelThreeKeycode_ = 0;
  std::vector<LentKey> lentKeys_;
  std::size_t nextLentKey_ = 0;
  KeyboardJournal journal_;
  KeyboardChanges changes_;
};

}  // namespace desktop::x11
