/*
 * Picks how hot keys reach the program from the session's environment variables and a portal
 * probe, and builds the shell command that the desktop-bound paths run. chooseHotKeyPath checks
 * for X11 before anything else, then for the portal, then for GNOME. The log line and the command
 * line both name this executable through hotKeyCommand.
 */
#include "platform/desktop/hot_key_path.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace desktop {
namespace {

std::string lowercased(std::string text) {
  // The lambda takes unsigned char so that tolower never sees a negative value; only single-byte
  // characters are lowered, as the C locale defines them.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A word as a POSIX shell reads it back: as it is when it holds only characters no shell treats specially,
// otherwise in single quotes.
std::string shellWord(const std::string& word) {
  // An empty word is not plain, so it becomes '' rather than disappearing from the command line.
  const bool isPlain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) ||
           std::string_view("/._-+=:,@%").find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (isPlain) return word;
  std::string quoted = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// This program's own executable, as a shell word, with the option that presses a hot key.
std::string hotKeyCommand() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  // When the link cannot be read, a fixed program name is used instead, leaving the shell to find
  // it on PATH.
  return shellWord(error ? std::string("quillo") : path.string()) + " --hot-key";
}

}  // namespace

bool isWaylandSession(const EnvironmentReader& environment) {
  const auto display = environment("WAYLAND_DISPLAY");
  // A set but empty WAYLAND_DISPLAY does not count, and XDG_SESSION_TYPE must be exactly
  // "wayland", in lower case.
  return (display && !display->empty()) ||
         environment("XDG_SESSION_TYPE") == std::optional<std::string>("wayland");
}

bool isGnomeDesktop(const EnvironmentReader& environment) {
  // An unset variable reads as empty, which yields no entries and so false. For example,
  // "ubuntu:GNOME" splits into "ubuntu" and "gnome", which gives true.
  std::istringstream desktops(lowercased(environment("XDG_CURRENT_DESKTOP").value_or("")));
  std::string desktop;
  while (std::getline(desktops, desktop, ':'))
    if (desktop == "gnome") return true;
  return false;
}

HotKeyPath chooseHotKeyPath(const EnvironmentReader& environment,
                            const std::function<bool()>& hasGlobalShortcutsPortal) {
  if (!isWaylandSession(environment)) return HotKeyPath::keyGrabs;
  // An X11 session has already returned, so the probe runs only for Wayland.
  if (hasGlobalShortcutsPortal()) return HotKeyPath::portal;
  if (isGnomeDesktop(environment)) return HotKeyPath::gnomeCustomShortcuts;
  return HotKeyPath::desktopSettings;
}

std::string hotKeyPathLogLine(HotKeyPath path) {
  switch (path) {
    case HotKeyPath::keyGrabs:
      return "Global hot keys: grabbed on the X server.";
    case HotKeyPath::portal:
      return "Global hot keys: bound through the desktop portal's global shortcuts.";
    case HotKeyPath::gnomeCustomShortcuts:
      return "Global hot keys: kept as GNOME's custom keyboard shortcuts, which run \"" + hotKeyCommand() +
             " <name>" + "\".";
    case HotKeyPath::desktopSettings:
      return "Global hot keys: this desktop lets no program take global keys; bind \"" + hotKeyCommand() +
             " <name>" + "\" in its keyboard settings.";
  }
  // Reached only for a value outside the enumerators; it gives an empty line.
  return {};
}

// hotKeyCommand already quotes the executable, so only the name is quoted here.
std::string hotKeyCommandLine(const std::string& name) { return hotKeyCommand() + " " + shellWord(name); }

}  // namespace desktop
