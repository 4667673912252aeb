#include "platform/desktop/x11/global_input/keyboard_map.h"

#include <X11/Xlib-xcb.h>
#include <xkbcommon/xkbcommon-names.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <string>

#include "platform/desktop/x11/global_input/virtual_key_codes.h"
#include "platform/foundation/text_error.h"

namespace desktop::x11 {

std::uint32_t keysymOfCharacter(char32_t character) {
  if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF)) return character;
  return 0x01000000 | character;
}

namespace {

// Whether a key's keysym types the character of another: a character has a keysym of its own in X's
// older tables ("Cyrillic_a") and a Unicode one, and keymaps name it either way. A keypad key is never
// taken for the character it types with Num Lock.
bool isSameCharacter(xkb_keysym_t onKey, std::uint32_t wanted) {
  if (onKey == wanted) return true;
  if (onKey >= XKB_KEY_KP_Space && onKey <= XKB_KEY_KP_Equal) return false;
  const std::uint32_t character = xkb_keysym_to_utf32(onKey);
  return character != 0 && character == xkb_keysym_to_utf32(wanted);
}

}  // namespace

std::unique_ptr<KeyboardMap> KeyboardMap::read(Display* display) {
  std::unique_ptr<KeyboardMap> keyboard(new KeyboardMap);
  xcb_connection_t* connection = XGetXCBConnection(display);
  if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    throw foundation::TextError("the X server has no keyboard extension (XKB)");
  const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
  keyboard->context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (keyboard->context_ != nullptr && device >= 0)
    keyboard->keymap_ =
        xkb_x11_keymap_new_from_device(keyboard->context_, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keyboard->keymap_ != nullptr)
    keyboard->state_ = xkb_x11_state_new_from_device(keyboard->keymap_, connection, device);
  if (keyboard->state_ == nullptr) throw foundation::TextError("the X keyboard's layout cannot be read");
  return keyboard;
}

std::unique_ptr<KeyboardMap> KeyboardMap::fromLayoutNames(const std::string& layouts,
                                                          unsigned int activeLayout) {
  std::unique_ptr<KeyboardMap> keyboard(new KeyboardMap);
  keyboard->context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{"evdev", "pc105", layouts.c_str(), "", ""};
  if (keyboard->context_ != nullptr)
    keyboard->keymap_ = xkb_keymap_new_from_names(keyboard->context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keyboard->keymap_ != nullptr) keyboard->state_ = xkb_state_new(keyboard->keymap_);
  if (keyboard->state_ == nullptr)
    throw foundation::TextError("no keymap for the layouts \"" + layouts + "\"");
  xkb_state_update_mask(keyboard->state_, 0, 0, 0, 0, 0, activeLayout);
  return keyboard;
}

KeyboardMap::~KeyboardMap() {
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

std::optional<unsigned int> KeyboardMap::keycode(std::uint16_t virtualKeyCode) const {
  const auto name = xkbKeyName(virtualKeyCode);
  if (!name) return std::nullopt;
  const xkb_keycode_t code = xkb_keymap_key_by_name(keymap_, std::string(*name).c_str());
  if (code == XKB_KEYCODE_INVALID) return std::nullopt;
  return code;
}

std::optional<std::uint16_t> KeyboardMap::virtualKeyCode(unsigned int keycode) const {
  const char* name = xkb_keymap_key_get_name(keymap_, keycode);
  if (name == nullptr) return std::nullopt;
  return x11::virtualKeyCode(name);
}

std::shared_ptr<const KeyboardLayout> KeyboardMap::layout() const {
  // The layout in use if it types ASCII letters, else the first of the keyboard's other layouts that does
  // (as a person with a Russian and an English layout expects to see "K" for a hot key, not "Л").
  const xkb_layout_index_t current = xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE);
  const xkb_layout_index_t count = xkb_keymap_num_layouts(keymap_);
  for (xkb_layout_index_t step = 0; step < count; ++step) {
    const xkb_layout_index_t group = (current + step) % count;
    if (auto layout = layoutOfGroup(group); layout) return layout;
  }
  return nullptr;
}

std::optional<std::string> KeyboardMap::keysymName(std::uint16_t virtualKeyCode) const {
  const auto code = keycode(virtualKeyCode);
  if (!code) return std::nullopt;
  const xkb_keysym_t* symbols = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap_, *code, activeLayout(), 0, &symbols) < 1) return std::nullopt;
  char name[64] = {};
  if (xkb_keysym_get_name(symbols[0], name, sizeof(name)) <= 0) return std::nullopt;
  return std::string(name);
}

unsigned int KeyboardMap::activeLayout() const {
  return xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE);
}

void KeyboardMap::setActiveLayout(unsigned int layout) {
  xkb_state_update_mask(state_, 0, 0, 0, 0, 0, layout);
}

unsigned int KeyboardMap::layoutCount() const { return xkb_keymap_num_layouts(keymap_); }

std::optional<KeyboardMap::KeyStroke> KeyboardMap::keyStroke(std::uint32_t keysym) const {
  return keyStroke(keysym, activeLayout());
}

std::optional<KeyboardMap::KeyStroke> KeyboardMap::keyStroke(std::uint32_t keysym,
                                                             unsigned int preferredLayout) const {
  const unsigned int active = activeLayout();
  const std::uint64_t key = std::uint64_t(keysym) | (std::uint64_t(preferredLayout & 0xFF) << 32) |
                            (std::uint64_t(active & 0xFF) << 40);
  if (const auto found = strokes_.find(key); found != strokes_.end()) return found->second;
  std::optional<KeyStroke> stroke = keyStrokeInLayout(keysym, preferredLayout);
  if (!stroke && active != preferredLayout) stroke = keyStrokeInLayout(keysym, active);
  for (unsigned int layout = 0; !stroke && layout < layoutCount(); ++layout) {
    if (layout == active || layout == preferredLayout) continue;
    stroke = keyStrokeInLayout(keysym, layout);
  }
  strokes_.emplace(key, stroke);
  return stroke;
}

std::optional<KeyboardMap::KeyStroke> KeyboardMap::keyStrokeInLayout(std::uint32_t keysym,
                                                                     unsigned int layout) const {
  const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
  // The third-level shift (AltGr) is the real modifier Mod5 here, or the virtual one where the keymap
  // names it.
  const xkb_mod_index_t mod5 = xkb_keymap_mod_get_index(keymap_, "Mod5");
  const xkb_mod_index_t levelThree = xkb_keymap_mod_get_index(keymap_, "LevelThree");
  const auto bit = [](xkb_mod_index_t index) -> xkb_mod_mask_t {
    return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t(1) << index;
  };
  const xkb_mod_mask_t shiftMask = bit(shift);
  const xkb_mod_mask_t levelThreeMask = bit(mod5) | bit(levelThree);
  std::optional<KeyStroke> best;
  int bestCost = 0;
  // X's key codes end at 255; keymaps name keys beyond that no X event can carry.
  constexpr xkb_keycode_t kLastXKeycode = 255;
  const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(keymap_), kLastXKeycode);
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= last; ++code) {
    // A key with fewer layouts than `layout` types another layout's symbols there: it belongs to that one.
    if (layout >= xkb_keymap_num_layouts_for_key(keymap_, code)) continue;
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, code, layout);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
      const xkb_keysym_t* symbols = nullptr;
      if (xkb_keymap_key_get_syms_by_level(keymap_, code, layout, level, &symbols) != 1 ||
          !isSameCharacter(symbols[0], keysym))
        continue;
      xkb_mod_mask_t masks[8];
      const std::size_t count = xkb_keymap_key_get_mods_for_level(keymap_, code, layout, level, masks, 8);
      for (std::size_t i = 0; i < count; ++i) {
        // Only levels that Shift and the third-level shift reach: not Caps Lock, Num Lock or Control.
        if ((masks[i] & ~(shiftMask | levelThreeMask)) != 0) continue;
        const KeyStroke stroke{code, layout, (masks[i] & shiftMask) != 0, (masks[i] & levelThreeMask) != 0};
        const int cost = int(stroke.withShift) + 2 * int(stroke.withLevelThree);
        if (!best || cost < bestCost) {
          best = stroke;
          bestCost = cost;
        }
      }
    }
  }
  return best;
}

std::shared_ptr<const KeyboardLayout> KeyboardMap::layoutOfGroup(unsigned int group) const {
  auto keys = std::make_shared<KeyLayout>();
  // What one level of the key types, if it is a character of UTF-16's first plane.
  const auto character = [&](xkb_keycode_t code, xkb_level_index_t level) -> char16_t {
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap_, code, group, level, &symbols) < 1) return 0;
    const std::uint32_t scalar = xkb_keysym_to_utf32(symbols[0]);
    return scalar > 0 && scalar <= 0xFFFF && (scalar < 0xD800 || scalar > 0xDFFF) ? char16_t(scalar) : 0;
  };
  bool typesAsciiLetters = false;
  for (std::uint16_t virtualKey = 0; virtualKey < 128; ++virtualKey) {
    const auto code = keycode(virtualKey);
    if (!code) continue;
    const char16_t plain = character(*code, 0);
    if (plain == 0 || plain < 0x20 || plain == 0x7F) continue;  // keys that edit or move, not type
    const char16_t shifted = character(*code, 1);
    keys->keys[virtualKey] = {plain, shifted != 0 ? shifted : plain};
    typesAsciiLetters = typesAsciiLetters || (plain >= u'a' && plain <= u'z');
  }
  if (!typesAsciiLetters) return nullptr;
  const char* name = xkb_keymap_layout_get_name(keymap_, group);
  return std::make_shared<const KeyboardLayout>(KeyboardLayout{
      std::string("org.freedesktop.xkb.layout.") + (name ? name : "unnamed"), std::move(keys)});
}

}  // namespace desktop::x11
