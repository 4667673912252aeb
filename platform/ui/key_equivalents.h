// Keyboard shortcuts of views as the platform's key equivalents: the shortcut a control carries, its
// character and modifier keys in the platform's form, and the key press that types it.
#pragma once

#include <string>

#include "platform/appkit/event.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/view_graph.h"

namespace ui {

// The keyboard shortcut put on a control: the nearest one among the modifiers wrapping it (modifiers
// whose content leads down to the control, and the bodies around it); null when it has none.
const KeyboardShortcutModifier* keyboardShortcutOf(const detail::Node& control);

// The platform's modifier flags for a view's event modifiers.
appkit::ModifierFlags modifierFlags(EventModifiers modifiers);

// The character a shortcut's key stands for in a key equivalent: the key itself for a character, the
// platform's character for a named key ("return", "escape", "tab", "space", "delete", the arrows "up",
// "down", "left", "right").
std::string keyEquivalentCharacter(const std::string& key);

// The press of a shortcut's key with `modifiers`, as the keyboard reports it: the key's code where the
// key has one of its own (Return, Escape, Tab, the arrows, ...), the characters it types.
appkit::Event keyPress(const std::string& key, appkit::ModifierFlags modifiers);

}  // namespace ui
