// The X keyboard as xkbcommon reads it from the server: which physical key each virtual key code is, and
// what the keys of the layout in use type.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/desktop/keyboard_layout.h"

struct _XDisplay;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace desktop::x11 {

// The X keysym of a character: Latin-1 characters are their own keysyms, the others Unicode keysyms.
std::uint32_t keysymOfCharacter(char32_t character);

// A snapshot of the keyboard: read again to see a later change of layout. Not thread-safe: its owner
// serialises its use (keyStroke keeps the strokes it found).
class KeyboardMap {
 public:
  // A key press that types a character: the key, the layout (XKB group) whose level it types, and the
  // modifier keys that level needs held.
  struct KeyStroke {
    unsigned int keycode = 0;
    unsigned int layout = 0;
    bool withShift = false;
    bool withLevelThree = false;
    bool operator==(const KeyStroke&) const = default;
  };

  // Reads the core keyboard's keymap and state over `display` (the caller holds the connection's lock);
  // throws foundation::TextError when the server has no keyboard extension.
  static std::unique_ptr<KeyboardMap> read(_XDisplay* display);
  // A keyboard made from layout names ("us,de,ru", as setxkbmap takes them) with the given layout in use,
  // without an X server; throws foundation::TextError when the names make no keymap.
  static std::unique_ptr<KeyboardMap> fromLayoutNames(const std::string& layouts, unsigned int activeLayout);
  ~KeyboardMap();
  KeyboardMap(const KeyboardMap&) = delete;
  KeyboardMap& operator=(const KeyboardMap&) = delete;

  // The X key code of a virtual key code's key; nothing when the keyboard has no such key.
  std::optional<unsigned int> keycode(std::uint16_t virtualKeyCode) const;
  // The virtual key code of an X key code; nothing for a key that has none.
  std::optional<std::uint16_t> virtualKeyCode(unsigned int keycode) const;
  // The layout in use, or the keyboard's next one where the layout in use types no ASCII letters (null
  // when none does): its name and, for each virtual key code, what the key types alone and with Shift
  // (keys that type nothing, or a character beyond UTF-16's first plane, are left out).
  std::shared_ptr<const KeyboardLayout> layout() const;

  // The name of the keysym ("g", "F5", "space") a virtual key code's key types alone in the layout in
  // use; nothing when the keyboard has no such key or it types nothing.
  std::optional<std::string> keysymName(std::uint16_t virtualKeyCode) const;

  // The layout (XKB group) in use, and how many the keyboard has.
  unsigned int activeLayout() const;
  // Takes the layout the server now says is in use, without reading the keymap again.
  void setActiveLayout(unsigned int layout);
  unsigned int layoutCount() const;
  // The key stroke that types the keysym: in the layout in use when it has the keysym, else in the first
  // other layout that has it; on the lowest level that Shift and the third-level shift reach. Nothing
  // when no layout types it.
  std::optional<KeyStroke> keyStroke(std::uint32_t keysym) const;
  // The same, looking first in the given layout (one switched to for the characters before): a text
  // typed in two layouts switches between them only where it must.
  std::optional<KeyStroke> keyStroke(std::uint32_t keysym, unsigned int preferredLayout) const;

 private:
  KeyboardMap() = default;
  // One layout (XKB group) of the keyboard; null when it types no ASCII letters.
  std::shared_ptr<const KeyboardLayout> layoutOfGroup(unsigned int group) const;
  std::optional<KeyStroke> keyStrokeInLayout(std::uint32_t keysym, unsigned int layout) const;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  // The strokes found, by keysym, preferred layout and layout in use: a text types the same few
  // characters again and again.
  mutable std::unordered_map<std::uint64_t, std::optional<KeyStroke>> strokes_;
};

}  // namespace desktop::x11
