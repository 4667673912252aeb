// The live X11 desktop built as a module of its own (GTK 3, the status icon's indicator, XTest and
// XInput 2, AT-SPI, eSpeak NG, PocketSphinx and the sound systems): the program loads it (dlopen) only once
// a display is named, so a start without one loads none of those libraries. The module takes the program's
// own layers (run loop, application kit, drawing) from the program that loads it. This header is all the
// program and the module share.
#pragma once

#include <string>

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_choice.h"  // EnvironmentReader

namespace desktop::x11 {

// The module's file name.
inline constexpr const char* kX11DesktopModuleFileName = "quillo-x11-desktop.so";

// The one function the module exports: opens the desktop of the display the environment names. Null when
// it cannot, with `refusal` saying why ("the X display ":3" does not answer").
inline constexpr const char* kOpenX11DesktopSymbol = "quillo_open_x11_desktop";
using OpenX11Desktop = Desktop* (*)(const EnvironmentReader& environment, std::string& refusal);

}  // namespace desktop::x11
