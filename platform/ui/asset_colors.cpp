/*
 * Reads named light and dark colours from the main bundle's Colors.plist into a table and answers
 * lookups from a process-wide cache of tables, one per resource folder, guarded by a mutex. An
 * entry without a readable light colour, or with an unreadable dark colour, is logged and skipped
 * without affecting the others.
 */
#include "platform/ui/asset_colors.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/text_error.h"

namespace ui {

namespace {

using Table = std::map<std::string, AssetColor>;

// Returns -1 for a character that is not a hex digit; callers treat that as unreadable text.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Table readTable(const std::filesystem::path& file) {
  Table table;
  const auto text = foundation::readResourceFile(file);
  // A missing or unreadable resource file gives an empty table without a log entry.
  if (!text) return table;
  try {
    const auto document = foundation::readXMLPropertyList(*text);
    const auto* entries = document.dictionaryValue();
    if (!entries) throw foundation::TextError("its top level is no dictionary");
    for (const auto& [name, value] : *entries) {
      const auto* sides = value.dictionaryValue();
      const auto lightText = sides && sides->count("light") ? sides->at("light").stringValue() : nullptr;
      const auto light = lightText ? colorFromHexText(*lightText) : std::nullopt;
      if (!light) {
        foundation::log("The colour \"" + name + "\" of " + file.string() + " has no light colour");
        continue;
      }
      // Past the light check `sides` is known to be a dictionary, so reading "dark" from it is
      // valid; without a "dark" key the light colour is used for both.
      auto dark = light;
      if (sides->count("dark")) {
        const auto* darkText = sides->at("dark").stringValue();
        dark = darkText ? colorFromHexText(*darkText) : std::nullopt;
        if (!dark) {
          foundation::log("The colour \"" + name + "\" of " + file.string() +
                          " has an unreadable dark colour");
          continue;
        }
      }
      table.emplace(name, AssetColor{*light, *dark});
    }
  } catch (const foundation::TextError& error) {
    // A parse failure is logged and returns the entries kept so far.
    foundation::log("The colours of " + file.string() + " cannot be read: " + error.text());
  }
  return table;
}

}  // namespace

std::optional<ResolvedColor> colorFromHexText(const std::string& text) {
  // The length is checked before `front`, so empty text is rejected without touching it.
  if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return std::nullopt;
  double components[4] = {0, 0, 0, 1};
  // Two digits per component, with alpha defaulting to 1: "#FF8000" gives red 1.0, green 128/255 ≈
  // 0.502, blue 0 and alpha 1.
  for (std::size_t i = 1, component = 0; i < text.size(); i += 2, ++component) {
    const int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    components[component] = (high * 16 + low) / 255.0;
  }
  return ResolvedColor{components[0], components[1], components[2], components[3]};
}

std::optional<AssetColor> assetColor(const std::string& name) {
  // Guards the tables, one per resource folder the main bundle has had (tests move it).
  static std::mutex mutex;
  static std::map<std::filesystem::path, Table> tables;
  const auto bundle = foundation::Bundle::main();
  const auto& directory = bundle->resourceDirectory();
  // Without a resource folder nothing is read or cached.
  if (!directory) return std::nullopt;
  std::lock_guard lock(mutex);
  auto found = tables.find(*directory);
  if (found == tables.end()) {
    auto file = bundle->pathForResource("Colors", "plist");
    // A bundle without Colors.plist caches an empty table, so that file is not looked for again in
    // the same folder.
    found = tables.emplace(*directory, file ? readTable(*file) : Table()).first;
  }
  auto entry = found->second.find(name);
  if (entry == found->second.end()) return std::nullopt;
  return entry->second;
}

}  // namespace ui
