/*
 * Keeps this program's entries in GNOME's list of custom keyboard shortcuts in step with a list of
 * named hot keys. The constructor checks that both settings schemas are installed and opens the
 * list. bindNamedHotKeys then opens one relocatable entry per hot key, at a path made from its
 * name. It writes the entry's name, command and binding only where they differ, and adds or
 * removes the entry's path in the list. The list is written back only when it changed, and pending
 * writes are flushed after each bind and on destruction.
 */
#include "platform/desktop/x11/gnome_custom_shortcuts.h"

#include <gio/gio.h>

#include <algorithm>
#include <memory>

#include "platform/desktop/hot_key_path.h"
#include "platform/desktop/x11/global_input/desktop_triggers.h"
#include "platform/foundation/log.h"
#include "platform/foundation/text_error.h"

namespace desktop::x11 {
namespace {

using Settings = std::unique_ptr<GSettings, decltype(&g_object_unref)>;

// Looks the id up in the default schema source and its parents (recursive TRUE). A missing source
// counts as not installed. The check is needed because g_settings_new treats an unknown schema id
// as a programmer error.
bool hasSchema(const char* id) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source != nullptr ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
  if (schema == nullptr) return false;
  g_settings_schema_unref(schema);
  return true;
}

std::vector<std::string> entryPaths(GSettings* list) {
  std::vector<std::string> paths;
  // The list holds the settings path of every custom shortcut, other programs' and the person's
  // own included. A null array is read as empty.
  gchar** values = g_settings_get_strv(list, "custom-keybindings");
  for (gchar** value = values; value != nullptr && *value != nullptr; ++value) paths.emplace_back(*value);
  g_strfreev(values);
  return paths;
}

void setEntryPaths(GSettings* list, const std::vector<std::string>& paths) {
  std::vector<const gchar*> values;
  for (const auto& path : paths) values.push_back(path.c_str());
  // g_settings_set_strv needs a null-terminated array. The pointers borrow from paths, which
  // outlives the call.
  values.push_back(nullptr);
  g_settings_set_strv(list, "custom-keybindings", values.data());
}

void setIfDifferent(GSettings* entry, const char* key, const std::string& value) {
  gchar* current = g_settings_get_string(entry, key);
  // Comparing first leaves a key that already holds the value unwritten.
  if (value != current) g_settings_set_string(entry, key, value.c_str());
  g_free(current);
}

}  // namespace

GnomeCustomShortcuts::GnomeCustomShortcuts() {
  // Both schemas are required: the list's own, and the relocatable one that each entry is opened
  // with.
  if (!hasSchema(kSchema) || !hasSchema(kEntrySchema))
    throw foundation::TextError(std::string("GNOME's settings for custom keyboard shortcuts (") + kSchema +
                                ") are not installed");
  list_ = g_settings_new(kSchema);
}

GnomeCustomShortcuts::~GnomeCustomShortcuts() {
  // Flushes writes still pending before the settings object is released.
  g_settings_sync();
  g_object_unref(list_);
}

std::string GnomeCustomShortcuts::entryPath(const std::string& name) {
  // The kEntriesPath prefix, a fixed tag and the name, ending in the slash that a relocatable
  // settings path requires.
  return std::string(kEntriesPath) + "quillo-" + name + "/";
}

std::string GnomeCustomShortcuts::entryName(const NamedHotKey& hotKey) {
  return "Quillo: " + hotKey.description;
}

void GnomeCustomShortcuts::bindNamedHotKeys(const std::vector<NamedHotKey>& hotKeys) {
  // An identical list writes nothing. The new list is recorded before any write.
  if (hotKeys == boundNames()) return;
  setBoundNames(hotKeys);
  auto paths = entryPaths(list_);
  // The list as read, kept so the list is written back only when a path was added or removed.
  const auto before = paths;
  for (const auto& hotKey : hotKeys) {
    const std::string path = entryPath(hotKey.name);
    Settings entry(g_settings_new_with_path(kEntrySchema, path.c_str()), &g_object_unref);
    // A hot key without a combination counts as unbound, and so does one for which gtkAccelerator
    // returns no accelerator.
    const auto binding = hotKey.combination
                             ? gtkAccelerator(hotKey.combination->first, hotKey.combination->second)
                             : std::nullopt;
    if (binding) {
      setIfDifferent(entry.get(), "name", entryName(hotKey));
      setIfDifferent(entry.get(), "command", hotKeyCommandLine(hotKey.name));
      setIfDifferent(entry.get(), "binding", *binding);
      // The path is appended only if it is missing, so binding again never lists it twice.
      if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    } else if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
      // The keys go back to their schema defaults, then the path leaves the list.
      for (const char* key : {"name", "command", "binding"}) g_settings_reset(entry.get(), key);
      std::erase(paths, path);
    }
  }
  if (paths != before) setEntryPaths(list_, paths);
  g_settings_sync();
}

std::optional<std::string> GnomeCustomShortcuts::bindingNote(const std::string& name) const {
  const auto& names = boundNames();
  const auto named = std::find_if(names.begin(), names.end(),
                                  [&](const NamedHotKey& hotKey) { return hotKey.name == name; });
  // A name that was never bound has no description, so the fixed tag and the bare name stand in.
  const std::string entry = named != names.end() ? entryName(*named) : "Quillo: " + name;
  return "GNOME will run it: the shortcut is kept in GNOME's keyboard settings as the custom shortcut \"" +
         entry + "\", which runs \"" + hotKeyCommandLine(name) + "\".";
}

}  // namespace desktop::x11
