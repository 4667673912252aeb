// Typing into another application on an X desktop: key events made with XTest on a connection of their
// own, as if the person pressed the keys, character by character through the keyboard's layouts.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/desktop/synthetic_input_service.h"
#include "platform/desktop/x11/global_input/keyboard_journal.h"
#include "platform/desktop/x11/global_input/x11_connection.h"

namespace desktop::x11 {

class KeyboardMap;

// Thread-safe: one mutex serialises whole deliveries, so the keys of two callers never interleave.
//
// Keys go out in batches without waiting for each: the X server keeps them in order for every
// application, and a key code's change reaches an application (as a notice among its events) before the
// keys that follow it.
//
// Every change made to the keyboard (a key code lent or borrowed, a layout switched to) is written to a
// journal of this process before it is made and struck off once undone, on every way out of a delivery;
// a program that ended before it could undo them has them undone when the next one starts.
class XTestTyping final : public SyntheticInputService {
 public:
  // How many characters go to the X server at once. Between two batches the typing waits until the
  // server has taken the keys, and stops there when the answer was stopped: few enough that a stop comes
  // at once, enough that the wait for the server is not what bounds the speed.
  static constexpr std::size_t kCharactersPerBatch = 16;
  // How long a key code lent to a character keeps it after its last key went out before it may be given
  // another. An application reads the keyboard map again when it comes to the change's notice among its
  // queued events, and gets the map as it is then: a key of the old character still queued behind that
  // notice would type the new one if the code had changed again meanwhile.
  static constexpr std::chrono::milliseconds kLentKeyRest{500};
  // How many batches may wait unread in the application's queue before the next one goes. An application
  // whose window answers pings (_NET_WM_PING) is pinged after each batch, and answers once it has read
  // the keys before the ping: the keys the person's stop cannot call back stay this few.
  static constexpr std::size_t kBatchesAheadOfApplication = 2;
  // How long an application may read nothing before the typing stops waiting for its answers.
  static constexpr std::chrono::milliseconds kApplicationPatience{1000};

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
  // modifiers; once the task that asks is cancelled, a key-down presses nothing, and a key-up lets go only of
  // a key this program pressed. Returns once every key is on its way (the next delivery waits for the
  // application to read all but a few batches, or for the X server where the application answers no pings). A
  // delivery asked for by a task stops between two batches once the task is cancelled.
  bool postKeyboardEvent(int processIdentifier, const InputEvent& event) override;

 private:
  // An unused key code lent to a character the layouts lack. It keeps the character until another needs
  // the code: the codes are taken in turn, and each one is changed again only after all the others, and
  // no sooner than kLentKeyRest after its last key.
  struct LentKey {
    unsigned int keycode = 0;
    unsigned long keysym = 0;
    std::chrono::steady_clock::time_point lastTyped;
  };
  class Delivery;

  // Also takes the active window as the one the keys go to.
  bool isFocusedProcess(int processIdentifier);
  // Reads the events that came on this connection: the server's notices of keymap changes, the answers
  // to pings.
  void readEvents();
  // Ends a batch: the window the keys go to is pinged where it answers pings, else the X server is
  // waited for.
  void endBatch();
  // Waits until the application has read all but `batchesAhead` batches, or has read nothing for
  // kApplicationPatience (it is not waited for again); false when the answer was stopped meanwhile.
  bool awaitApplication(std::size_t batchesAhead = kBatchesAheadOfApplication);
  // The keyboard as the server has it now: the keymap read again only when the server announced a
  // change since it was last read (the lent key codes are checked then too), the layout in use always.
  // Null without the keyboard extension.
  KeyboardMap* currentKeyboard();
  void typeText(const std::string& text);
  // The lent key code that types the keysym, lending the next one in turn when none does yet: 0 when the
  // keyboard map has no unused key code; nothing when the answer was stopped while that code rested.
  std::optional<unsigned int> lentKeycode(unsigned long keysym);
  bool isLent(unsigned int keycode) const;
  // Starts the lent key codes afresh when another keymap has replaced what they were given.
  void forgetLentKeysIfReplaced();
  // Gives a key code new keysyms, once the changes in force are journalled.
  void changeKey(unsigned int keycode, const std::vector<unsigned long>& after);
  // Writes the changes in force to the journal when they differ from what it holds.
  void recordChanges();
  // Undoes changes where the keyboard still holds what this program gave it.
  void undo(const KeyboardChanges& changes);
  // Queues the key events of one key press; they go out with the batch.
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
  std::optional<KeyboardChanges> recorded_;
  std::unique_ptr<KeyboardMap> keyboard_;
  // The first event number of the keyboard extension on this connection; -1 without it.
  int keyboardEventBase_ = -1;
  bool isKeyboardChanged_ = true;
  // The window the keys go to, where it answers pings; 0 otherwise.
  unsigned long pingedWindow_ = 0;
  unsigned long lastTargetWindow_ = 0;
  int lastTargetOwner_ = 0;
  unsigned long nextPing_ = 1;
  std::deque<unsigned long> pingsAwaited_;
  // The characters sent since the last batch ended.
  std::size_t inBatch_ = 0;
  // Keys pressed by key-downs without text, until their key-ups.
  std::vector<unsigned int> pressedKeys_;
};

}  // namespace desktop::x11
