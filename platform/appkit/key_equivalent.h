// Key equivalents: a character with modifier keys that chooses a command (a menu item, a button) from the
// keyboard, wherever the keyboard focus is.
#pragma once

#include <string>

#include "platform/appkit/event.h"

namespace appkit {

// Whether a key press is the key equivalent `key` with the modifier keys `mask`. The key is a character
// as UTF-8 in the platform's form ("\r" for Return, "\x1b" for Escape, the arrow keys' special
// characters); a capital letter stands for its letter with Shift. The press must type that character
// ignoring modifiers, and hold exactly the mask's Shift, Control, Option and Command keys (Caps Lock and
// the keypad do not count); letters match in either case.
bool isKeyEquivalent(const Event& event, std::string key, ModifierFlags mask);

}  // namespace appkit
