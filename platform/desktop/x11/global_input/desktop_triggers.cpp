/*
 * Writes a key code and modifier bits as a desktop's trigger text. Both writers share written,
 * which rejects unknown modifier bits and names the key through a US keymap built once on first
 * use. A join function then spells each set modifier in kModifiers order before the key name. Any
 * failure, from an unbuildable keymap to an unnamed key, gives nothing.
 */
#include "platform/desktop/x11/global_input/desktop_triggers.h"

#include <array>
#include <memory>
#include <string_view>

#include "platform/desktop/x11/global_input/keyboard_map.h"
#include "platform/desktop/x11/global_input/virtual_key_codes.h"
#include "platform/foundation/text_error.h"

namespace desktop::x11 {
namespace {

// One modifier bit with its spelling in portal triggers and in GTK accelerators.
struct ModifierNames {
  std::uint32_t bit;
  std::string_view portal;
  std::string_view gtk;
};

// In the order both write them.
constexpr std::array<ModifierNames, 4> kModifiers{{
    {hot_key_modifier::control, "CTRL", "<Control>"},
    {hot_key_modifier::option, "ALT", "<Alt>"},
    {hot_key_modifier::shift, "SHIFT", "<Shift>"},
    {hot_key_modifier::command, "LOGO", "<Super>"},
}};

// The keysym name of the key on a US keyboard. The keymap is made once and only read afterwards, which
// xkbcommon allows from any thread.
std::optional<std::string> usKeysymName(std::uint32_t keyCode) {
  static const std::shared_ptr<const KeyboardMap> keyboard = []() -> std::shared_ptr<const KeyboardMap> {
    try {
      return KeyboardMap::fromLayoutNames("us", 0);
    } catch (const foundation::TextError&) {
      // A keymap that cannot be built stays null for the rest of the process, so every later call
      // gives nothing.
      return nullptr;
    }
  }();
  // Codes above 0xFFFF would be cut by the 16-bit cast, so they are refused first.
  if (!keyboard || keyCode > 0xFFFF) return std::nullopt;
  return keyboard->keysymName(static_cast<std::uint16_t>(keyCode));
}

template <typename Join>
std::optional<std::string> written(std::uint32_t keyCode, std::uint32_t modifiers, Join join) {
  std::uint32_t known = 0;
  for (const auto& modifier : kModifiers) known |= modifier.bit;
  // For example, shift plus any bit outside the four leaves a non-zero rest, so nothing is
  // written.
  if ((modifiers & ~known) != 0) return std::nullopt;
  const auto key = usKeysymName(keyCode);
  if (!key) return std::nullopt;
  std::string text;
  for (const auto& modifier : kModifiers)
    if ((modifiers & modifier.bit) != 0) join(text, modifier);
  // The portal join ends each modifier with "+", so the key name follows without another
  // separator. With no modifiers the text is only the key name.
  return text + *key;
}

}  // namespace

std::optional<std::string> portalTrigger(std::uint32_t keyCode, std::uint32_t modifiers) {
  return written(keyCode, modifiers, [](std::string& text, const ModifierNames& modifier) {
    text.append(modifier.portal).append("+");
  });
}

std::optional<std::string> gtkAccelerator(std::uint32_t keyCode, std::uint32_t modifiers) {
  return written(keyCode, modifiers,
                 [](std::string& text, const ModifierNames& modifier) { text.append(modifier.gtk); });
}

}  // namespace desktop::x11
