// A recorded combination (a virtual key code and hot-key modifier bits) written as desktops write key
// combinations in their own shortcut settings, with the keys named as a US keyboard names them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace desktop::x11 {

// As the shortcuts of the desktop portal's global-shortcuts interface write a trigger: modifiers in the
// order CTRL, ALT, SHIFT, LOGO, then the keysym name, joined by "+" ("CTRL+ALT+g"). Nothing for a key
// code no key has, or modifier bits beyond command, shift, option and control.
std::optional<std::string> portalTrigger(std::uint32_t keyCode, std::uint32_t modifiers);

// As GTK and GNOME write an accelerator: "<Control><Alt><Shift><Super>" before the keysym name
// ("<Control><Alt>g"). Nothing in the same cases.
std::optional<std::string> gtkAccelerator(std::uint32_t keyCode, std::uint32_t modifiers);

}  // namespace desktop::x11
