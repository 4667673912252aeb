/*
 * Finds the shortcut a control carries and turns a shortcut's key and modifiers into the
 * platform's forms. A fixed table of nine named keys gives each name its key code and characters.
 * keyEquivalentCharacter and keyPress look a key up there by name, and any other key stands for
 * its own characters. keyboardShortcutOf walks up a control's ancestors.
 */
#include "platform/ui/key_equivalents.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/appkit/key_codes.h"

namespace ui {
namespace {

struct NamedKey {
  std::string_view name;
  std::uint16_t keyCode;
  std::string characters;
};

// The keys a shortcut names rather than types, with their key codes and the characters the keyboard
// reports for them.
const std::array<NamedKey, 9>& namedKeys() {
  namespace key = appkit::KeyCode;
  // A function-local static built on the first call, so the returned reference stays valid for the
  // program's life.
  static const std::array<NamedKey, 9> keys{{
      {"return", key::returnKey, "\r"},
      {"escape", key::escape, "\x1b"},
      {"tab", key::tab, "\t"},
      {"space", key::space, " "},
      {"delete", key::deleteBackward, appkit::SpecialKey::delete_.characters()},
      {"up", key::upArrow, appkit::SpecialKey::upArrow.characters()},
      {"down", key::downArrow, appkit::SpecialKey::downArrow.characters()},
      {"left", key::leftArrow, appkit::SpecialKey::leftArrow.characters()},
      {"right", key::rightArrow, appkit::SpecialKey::rightArrow.characters()},
  }};
  return keys;
}

// Linear, case-sensitive match on the exact name: "Return" is not found and counts as plain
// characters.
const NamedKey* namedKey(const std::string& key) {
  for (const auto& named : namedKeys()) {
    if (named.name == key) return &named;
  }
  return nullptr;
}

}  // namespace

const KeyboardShortcutModifier* keyboardShortcutOf(const detail::Node& control) {
  const detail::Node* wrapped = &control;
  // `wrapped` trails `current` by one level, so each step asks whether the parent wraps the node
  // just below it.
  for (const detail::Node* current = control.parent(); current; wrapped = current, current = current->parent()) {
    // The walk stops at the first parent that does not wrap its child, so a shortcut further up
    // past such a parent is never returned.
    if (!detail::isWrappedBy(*wrapped, *current)) return nullptr;
    if (auto* shortcut = current->modifierAs<KeyboardShortcutModifier>()) return shortcut;
  }
  return nullptr;
}

appkit::ModifierFlags modifierFlags(EventModifiers modifiers) {
  const auto has = [&](EventModifiers flag) {
    // Tests the flag's bit in the underlying byte.
    return (static_cast<std::uint8_t>(modifiers) & static_cast<std::uint8_t>(flag)) != 0;
  };
  appkit::ModifierFlags flags;
  if (has(EventModifiers::capsLock)) flags |= appkit::ModifierFlags::capsLock;
  if (has(EventModifiers::shift)) flags |= appkit::ModifierFlags::shift;
  if (has(EventModifiers::control)) flags |= appkit::ModifierFlags::control;
  if (has(EventModifiers::option)) flags |= appkit::ModifierFlags::option;
  if (has(EventModifiers::command)) flags |= appkit::ModifierFlags::command;
  if (has(EventModifiers::numericPad)) flags |= appkit::ModifierFlags::numericPad;
  if (has(EventModifiers::function)) flags |= appkit::ModifierFlags::function;
  return flags;
}

std::string keyEquivalentCharacter(const std::string& key) {
  const auto* named = namedKey(key);
  // "tab" gives "\t"; "k" is not in the table and gives "k".
  return named ? named->characters : key;
}

appkit::Event keyPress(const std::string& key, appkit::ModifierFlags modifiers) {
  const auto* named = namedKey(key);
  std::string characters = named ? named->characters : key;
  // Shift-Tab types the back-tab character, as the keyboard reports it.
  if (named && named->keyCode == appkit::KeyCode::tab && modifiers.contains(appkit::ModifierFlags::shift)) {
    characters = appkit::SpecialKey::backTab.characters();
  }
  // A key outside the table gets key code 0; keyPress("k", command) gives code 0 with characters
  // "k".
  return appkit::Event::keyEvent(appkit::EventType::keyDown, named ? named->keyCode : 0, modifiers, characters);
}

}  // namespace ui
