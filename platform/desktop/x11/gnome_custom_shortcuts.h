// Global hot keys as GNOME's custom keyboard shortcuts (GNOME without the portal's global shortcuts):
// each named hot key with a recorded combination is an entry of the settings daemon's media-keys plugin,
// with a name, the program's command line that presses the hot key, and the combination as its binding.
// GNOME runs the command; the running program takes the press over its single-instance channel.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/x11/desktop_bound_hot_keys.h"

typedef struct _GSettings GSettings;

namespace desktop::x11 {

// Main-thread state without a lock, like its base.
class GnomeCustomShortcuts final : public DesktopBoundHotKeys {
 public:
  // The list of custom shortcuts GNOME reads, and where this program's entries live in it.
  static constexpr const char* kSchema = "org.gnome.settings-daemon.plugins.media-keys";
  static constexpr const char* kEntrySchema =
      "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
  static constexpr const char* kEntriesPath =
      "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

  // Throws foundation::TextError when GNOME's settings schemas for custom shortcuts are not installed.
  GnomeCustomShortcuts();
  ~GnomeCustomShortcuts() override;
  GnomeCustomShortcuts(const GnomeCustomShortcuts&) = delete;
  GnomeCustomShortcuts& operator=(const GnomeCustomShortcuts&) = delete;

  // A name with a recorded combination gets its entry (made, or changed where it differs); a listed name
  // without one loses its entry. Entries of other programs and the person's own are never touched, nor
  // this program's entries of names not listed.
  void bindNamedHotKeys(const std::vector<NamedHotKey>& hotKeys) override;
  // GNOME runs the hot key: the entry's name and command.
  std::optional<std::string> bindingNote(const std::string& name) const override;

  // The settings path of this program's entry for a name.
  static std::string entryPath(const std::string& name);
  // The entry's name as GNOME's keyboard settings list it: "Quillo: " and the description.
  static std::string entryName(const NamedHotKey& hotKey);

 private:
  GSettings* list_ = nullptr;
};

}  // namespace desktop::x11
