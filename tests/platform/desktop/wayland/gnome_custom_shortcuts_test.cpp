// GNOME's custom keyboard shortcuts as the program keeps them, read where GNOME reads them (the settings,
// here a keyfile in the session's HOME): an entry per recorded hot key with its name, command and keys,
// changed when the keys change and removed when they are cleared, the person's own entries untouched.
#include "platform/desktop/x11/gnome_custom_shortcuts.h"

#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/desktop/hot_key_path.h"
#include "tests/platform/desktop/wayland/gnome_settings_file.h"
#include "tests/support/live/live_session.h"

namespace {

using desktop::NamedHotKey;
using desktop::x11::GnomeCustomShortcuts;

std::optional<std::string> stored(const std::string& group, const std::string& key) {
  return testsupport::live::storedGnomeSetting(group, key);
}

const std::string kList = testsupport::live::kCustomShortcutsList;
const std::string kOwn = testsupport::live::customShortcutGroup("custom0");
const std::string kGlobal = testsupport::live::customShortcutGroup("quillo-showSpotlight");
const std::string kSidebar = testsupport::live::customShortcutGroup("quillo-showSidebar");

TEST(GnomeCustomShortcuts, KeepsOneEntryPerRecordedHotKeyAndRemovesExactlyTheClearedOne) {
  QUILLO_REQUIRE_LIVE_WAYLAND_SESSION();
  ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
  testsupport::live::storeGnomeSettingsWithOwnShortcut();
  const std::string own = "'/" + kOwn + "/'";
  const std::string global = "'/" + kGlobal + "/'";
  const std::string sidebar = "'/" + kSidebar + "/'";

  GnomeCustomShortcuts shortcuts;
  NamedHotKey toggleGlobal{"showSpotlight", "Toggle Global", std::pair{5u, 0x1800u}};
  NamedHotKey toggleSidebar{"showSidebar", "Toggle Sidebar", std::pair{38u, 0x1100u}};
  NamedHotKey openChat{"openChat", "Open Chat", std::nullopt};
  shortcuts.bindNamedHotKeys({toggleGlobal, toggleSidebar, openChat});
  EXPECT_EQ(stored(kList, "custom-keybindings"), "[" + own + ", " + global + ", " + sidebar + "]");
  EXPECT_EQ(stored(kGlobal, "name"), "'Quillo: Toggle Global'");
  EXPECT_EQ(stored(kGlobal, "binding"), "'<Control><Alt>g'");
  EXPECT_EQ(stored(kGlobal, "command"), "'" + desktop::hotKeyCommandLine("showSpotlight") + "'");
  EXPECT_EQ(stored(kSidebar, "binding"), "'<Control><Super>j'");
  EXPECT_NE(shortcuts.bindingNote("showSpotlight")->find("\"Quillo: Toggle Global\""), std::string::npos);

  // New keys change the entry; cleared keys remove it, and only it.
  toggleGlobal.combination = std::pair{5u, 0x1900u};
  shortcuts.bindNamedHotKeys({toggleGlobal, toggleSidebar, openChat});
  EXPECT_EQ(stored(kGlobal, "binding"), "'<Control><Alt><Super>g'");
  toggleGlobal.combination = std::nullopt;
  shortcuts.bindNamedHotKeys({toggleGlobal, toggleSidebar, openChat});
  EXPECT_EQ(stored(kList, "custom-keybindings"), "[" + own + ", " + sidebar + "]");
  EXPECT_EQ(stored(kGlobal, "binding"), std::nullopt);
  EXPECT_EQ(stored(kOwn, "name"), "'Terminal'");
  EXPECT_EQ(stored(kOwn, "command"), "'gnome-terminal'");
  EXPECT_EQ(stored(kOwn, "binding"), "'<Super>t'");
}

}  // namespace
