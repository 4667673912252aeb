// What another process's own files say about the program it runs: the file name of its executable and
// the desktop entry it was started from.
#pragma once

#include <string>
#include <string_view>

namespace desktop::x11 {

struct ProcessIdentity {
  std::string executableName;
  std::string desktopEntry;
};

// Read from /proc; empty parts where the process is gone or belongs to another user.
ProcessIdentity processIdentity(int processIdentifier);

// The desktop entry ("chromium.desktop") an environment block (variables separated by NUL characters)
// names: a Flatpak application's id, the entry a launcher says it started (GIO's, BAMF's), or the one a
// Chromium or Electron program's starter sets for it (CHROME_DESKTOP), in that order; empty when it names
// none.
std::string desktopEntryOfEnvironment(std::string_view environment);

}  // namespace desktop::x11
