// The settings file that the program as built finds when a live test starts it in the session.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testsupport::live {

// Stores the settings file with the native chat chosen, so that the program asks no web page of the
// network.
inline void storeSettingsFileChoosingTheNativeChat() {
  const std::filesystem::path settings =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Quillo" / "com.quillo.Quillo.plist";
  std::filesystem::create_directories(settings.parent_path());
  std::ofstream(settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>showNative</key>\n\t<true/>\n</dict>\n</plist>\n";
}

}  // namespace testsupport::live
