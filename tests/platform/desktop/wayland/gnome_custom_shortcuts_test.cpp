// GNOME's custom keyboard shortcuts as the program keeps them, read where GNOME reads them (the settings,
// here a keyfile in the session's HOME): an entry per recorded hot key with its name, command and keys,
// changed when the keys change and removed when they are cleared, the person's own entries untouched.
#include "platform/desktop/x11/gnome_custom_shortcuts.h"

#include <gio/gio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/desktop/hot_key_path.h"
#include "tests/support/live/live_session.h"

namespace {

using desktop::NamedHotKey;
using desktop::x11::GnomeCustomShortcuts;

std::filesystem::path keyfile() {
  return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "glib-2.0" / "settings" / "keyfile";
}

// A key of the keyfile as GVariant text; nothing when it is not there.
std::optional<std::string> stored(const std::string& group, const std::string& key) {
  GKeyFile* file = g_key_file_new();
  std::optional<std::string> value;
  if (g_key_file_load_from_file(file, keyfile().c_str(), G_KEY_FILE_NONE, nullptr)) {
    if (gchar* text = g_key_file_get_value(file, group.c_str(), key.c_str(), nullptr)) {
      value = text;
      g_free(text);
    }
  }
  g_key_file_free(file);
  return value;
}

constexpr const char* kList = "org/gnome/settings-daemon/plugins/media-keys";
constexpr const char* kOwn = "org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0";
constexpr const char* kGlobal =
    "org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/quillo-showSpotlight";
constexpr const char* kSidebar =
    "org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/quillo-showSidebar";

TEST(GnomeCustomShortcuts, KeepsOneEntryPerRecordedHotKeyAndRemovesExactlyTheClearedOne) {
  QUILLO_REQUIRE_LIVE_WAYLAND_SESSION();
  ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
  std::filesystem::create_directories(keyfile().parent_path());
  std::ofstream(keyfile()) << "[" << kList << "]\ncustom-keybindings=['/" << kOwn << "/']\n\n[" << kOwn
                           << "]\nname='Terminal'\ncommand='gnome-terminal'\nbinding='<Super>t'\n";
  const std::string own = "'/" + std::string(kOwn) + "/'";
  const std::string global = "'/" + std::string(kGlobal) + "/'";
  const std::string sidebar = "'/" + std::string(kSidebar) + "/'";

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
