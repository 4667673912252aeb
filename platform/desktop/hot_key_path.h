// How global hot keys reach this program in the session it runs in: chosen once at start from what the
// session is (X11 or Wayland), which desktop it is and whether the desktop portal takes global shortcuts.
#pragma once

#include <functional>
#include <string>

#include "platform/desktop/desktop_choice.h"  // EnvironmentReader

namespace desktop {

enum class HotKeyPath {
  // An X11 session: the program grabs its combinations on the X server.
  keyGrabs,
  // The desktop portal's global shortcuts (a Wayland session whose desktop offers them: KDE Plasma 5.27
  // and later, GNOME 48 and later, other compositors with a portal backend).
  portal,
  // GNOME without that portal (GNOME 43 to 47): one of GNOME's custom keyboard shortcuts per hot key, whose
  // command hands the press to the running program.
  gnomeCustomShortcuts,
  // Any other Wayland session: the person binds the program's command line in the desktop's own keyboard
  // settings.
  desktopSettings,
};

// A Wayland session: WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE says "wayland".
bool isWaylandSession(const EnvironmentReader& environment);
// GNOME among the desktops XDG_CURRENT_DESKTOP names (a list separated by colons, in any case).
bool isGnomeDesktop(const EnvironmentReader& environment);

// The path for the session; `hasGlobalShortcutsPortal` is asked only in a Wayland session.
HotKeyPath chooseHotKeyPath(const EnvironmentReader& environment,
                            const std::function<bool()>& hasGlobalShortcutsPortal);

// The line the program logs at start saying which path it takes.
std::string hotKeyPathLogLine(HotKeyPath path);

// The command line that presses the named hot key of this program: its own executable with
// "--hot-key <name>", quoted for a shell where a part needs it.
std::string hotKeyCommandLine(const std::string& name);

}  // namespace desktop
