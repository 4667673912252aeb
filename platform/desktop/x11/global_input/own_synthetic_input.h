// Whether a key event on the X desktop is one this program typed into another application, so that its
// event monitors can leave out its own keys and still see every key the person presses meanwhile.
#pragma once

namespace desktop::x11 {

// True while this program types into another application (XTestTyping), and for a moment after, so that
// keys still on their way count too. Callable from any thread.
bool isTypingSyntheticInput();

// Marks this program as typing while it lives; nests.
class SyntheticInputScope {
 public:
  SyntheticInputScope();
  ~SyntheticInputScope();
  SyntheticInputScope(const SyntheticInputScope&) = delete;
  SyntheticInputScope& operator=(const SyntheticInputScope&) = delete;
};

// Notes a key press or release this program is about to make up (an X key code): called before the key
// is sent, so it is noted before the X server can report it. Callable from any thread.
void noteOwnKey(unsigned int keycode, bool isPress);

// Whether a key press or release the X server reports from its made-up keyboard (XTest) is one this
// program noted; that note is used up. The server reports made-up keys in the order they were made, so
// the person's keys (a test's XTest keys among them) between them are told apart by their key codes.
// Notes that the server never reported (the keys went nowhere) lapse after a while. Callable from any
// thread.
bool isOwnKey(unsigned int keycode, bool isPress);

}  // namespace desktop::x11
