// How global hot keys reach the program, chosen once at start from the session: X11 grabs them, a Wayland
// session asks the desktop portal, else GNOME's custom shortcuts, else the person binds the program's
// command line; and the triggers written as the desktops write them.
#include "platform/desktop/hot_key_path.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/desktop/x11/global_input/desktop_triggers.h"

namespace {

using desktop::HotKeyPath;

// Captures the map by value, so the reader outlives its argument; a variable the case leaves out
// reads as unset (nullopt), not as an empty value.
desktop::EnvironmentReader environmentOf(std::map<std::string, std::string> variables) {
  return [variables](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

TEST(HotKeyPath, FollowsTheSessionTheDesktopAndItsPortal) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool hasPortal;
    HotKeyPath path;
  };
  // The rows pin the order: an X11 session grabs keys even with a portal; Wayland, known from
  // WAYLAND_DISPLAY or from XDG_SESSION_TYPE alone, takes the portal whatever the desktop; with no
  // portal, GNOME found case-blind or within a colon list gets custom shortcuts, but
  // GNOME-Flashback and sway fall to the desktop's settings.
  const Case cases[] = {
      {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
       true,
       HotKeyPath::keyGrabs},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}}, true, HotKeyPath::portal},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, true, HotKeyPath::portal},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
       false,
       HotKeyPath::gnomeCustomShortcuts},
      {{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "gnome"}},
       false,
       HotKeyPath::gnomeCustomShortcuts},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "sway"}},
       false,
       HotKeyPath::desktopSettings},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME-Flashback"}},
       false,
       HotKeyPath::desktopSettings},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, false, HotKeyPath::desktopSettings},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.environment));
    bool isPortalAsked = false;
    // The probe only records that it ran and answers the row's hasPortal.
    const auto path = desktop::chooseHotKeyPath(environmentOf(c.environment), [&] {
      isPortalAsked = true;
      return c.hasPortal;
    });
    EXPECT_EQ(path, c.path);
    // Only the key-grab path skips the probe; every other outcome, fallbacks included, must have
    // asked the portal first.
    EXPECT_EQ(isPortalAsked, path != HotKeyPath::keyGrabs);
  }
}

TEST(HotKeyPath, TheCommandLineIsThisProgramWithTheHotKeysName) {
  const std::string command = desktop::hotKeyCommandLine("showSpotlight");
  // An absolute program path, then the hot key's name after --hot-key.
  EXPECT_TRUE(command.ends_with(" --hot-key showSpotlight")) << command;
  EXPECT_EQ(command.front(), '/') << command;
  // A quote in the name is shell-quoted: "it's" becomes 'it'\''s', closing, escaping and reopening
  // the quote.
  EXPECT_TRUE(desktop::hotKeyCommandLine("it's").ends_with(" --hot-key 'it'\\''s'"));
  // For the desktop-settings path the log line shows the command with a placeholder name for the
  // person to bind.
  EXPECT_NE(desktop::hotKeyPathLogLine(HotKeyPath::desktopSettings).find("--hot-key <name>"),
            std::string::npos);
}

TEST(DesktopTriggers, AreWrittenAsThePortalAndGnomeWriteThem) {
  struct Case {
    std::uint32_t keyCode;
    std::uint32_t modifiers;
    std::optional<std::string> portal;
    std::optional<std::string> gnome;
  };
  const Case cases[] = {
      {5, 0x1800, "CTRL+ALT+g", "<Control><Alt>g"},
      {122, 0x100, "LOGO+F1", "<Super>F1"},
      {49, 0x1200, "CTRL+SHIFT+space", "<Control><Shift>space"},
      {18, 0, "1", "1"},
      {5, 0x400, std::nullopt, std::nullopt},    // Caps Lock is no modifier of a shortcut
      {52, 0x1000, std::nullopt, std::nullopt},  // no key has this code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyCode);
    // Both writers give nothing for the same rows; the portal joins upper-case names with "+" and
    // writes LOGO, GNOME brackets each modifier and writes Super.
    EXPECT_EQ(desktop::x11::portalTrigger(c.keyCode, c.modifiers), c.portal);
    EXPECT_EQ(desktop::x11::gtkAccelerator(c.keyCode, c.modifiers), c.gnome);
  }
}

}  // namespace
