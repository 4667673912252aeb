// GNOME's settings as the session's GSettings keyfile backend keeps them (GSETTINGS_BACKEND=keyfile), read
// by a test where GNOME's own tools would read them: groups named after settings paths, values written as
// GVariant text.
#pragma once

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace testsupport::live {

// The groups of GNOME's custom keyboard shortcuts: the list, and an entry by its last path element.
inline constexpr const char* kCustomShortcutsList = "org/gnome/settings-daemon/plugins/media-keys";
inline std::string customShortcutGroup(const std::string& element) {
  return std::string(kCustomShortcutsList) + "/custom-keybindings/" + element;
}

inline std::filesystem::path gnomeSettingsFile() {
  return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "glib-2.0" / "settings" / "keyfile";
}

// GNOME's settings with one custom shortcut of the person's own ("Terminal", custom0, Super-T), which the
// program must leave as it is.
inline void storeGnomeSettingsWithOwnShortcut() {
  std::filesystem::create_directories(gnomeSettingsFile().parent_path());
  const std::string own = customShortcutGroup("custom0");
  std::ofstream(gnomeSettingsFile()) << "[" << kCustomShortcutsList << "]\ncustom-keybindings=['/" << own
                                     << "/']\n\n[" << own
                                     << "]\nname='Terminal'\ncommand='gnome-terminal'\nbinding='<Super>t'\n";
}

// A key of a group as GVariant text ("'<Control><Alt>g'"); nothing when it is not there.
inline std::optional<std::string> storedGnomeSetting(const std::string& group, const std::string& key) {
  GKeyFile* file = g_key_file_new();
  std::optional<std::string> value;
  if (g_key_file_load_from_file(file, gnomeSettingsFile().c_str(), G_KEY_FILE_NONE, nullptr)) {
    if (gchar* text = g_key_file_get_value(file, group.c_str(), key.c_str(), nullptr)) {
      value = text;
      g_free(text);
    }
  }
  g_key_file_free(file);
  return value;
}

// The string a GVariant text of a string stands for; the text itself when it is none.
inline std::string unquotedGnomeSetting(const std::string& text) {
  GVariant* value = g_variant_parse(G_VARIANT_TYPE_STRING, text.c_str(), nullptr, nullptr, nullptr);
  if (value == nullptr) return text;
  std::string plain = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  return plain;
}

}  // namespace testsupport::live
