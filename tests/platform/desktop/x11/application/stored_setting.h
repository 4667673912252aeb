// A setting as another program reading the standard settings file finds it.
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/foundation/property_list.h"
#include "platform/foundation/user_defaults.h"

namespace testsupport::live {

// The value stored under a key in the standard settings file; nothing while the file holds none (or is
// caught in the middle of being replaced).
inline std::optional<foundation::PlistValue> storedInSettingsFile(const std::string& key) {
  std::ifstream file(foundation::UserDefaults::standard()->filePath());
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  try {
    const auto stored = foundation::readXMLPropertyList(text.str());
    const auto* entries = stored.dictionaryValue();
    if (entries == nullptr) return std::nullopt;
    auto found = entries->find(key);
    if (found == entries->end()) return std::nullopt;
    return found->second;
  } catch (const foundation::TextError&) {
    return std::nullopt;
  }
}

}  // namespace testsupport::live
