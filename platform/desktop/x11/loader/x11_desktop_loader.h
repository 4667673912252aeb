// The live X11 desktop as a kind of desktop the program chooses from, loaded from its module
// (platform/desktop/x11/module) only when the environment names a display.
#pragma once

#include "platform/desktop/desktop_choice.h"

namespace desktop::x11 {

// "X11": refuses without loading anything where DISPLAY is not set; otherwise loads the module and opens
// the display through it, refusing with the module's reason, or with why the module could not be loaded.
DesktopKind x11DesktopFromModule();

}  // namespace desktop::x11
