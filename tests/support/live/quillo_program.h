// The program as built, started in a live session as a person starts it: the settings file it finds, and
// its command line.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The command line that starts the program with `arguments` as the person would, for a FixtureProgram:
// nothing it asks of the network leaves the machine (its requests go to a proxy on 127.0.0.1 that is not
// there), the sanitizers' leak report at its end is not read, and it prints "Quillo ended with <status>"
// when it ends. Ending the FixtureProgram's process (SIGTERM) ends the program as the desktop ends it at
// log-out.
inline std::vector<std::string> startingQuillo(const std::string& program,
                                               const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> command{
      "env", "https_proxy=http://127.0.0.1:9", "http_proxy=http://127.0.0.1:9", "no_proxy=",
      "ASAN_OPTIONS=detect_leaks=0", "sh", "-c",
      "\"$0\" \"$@\" & quillo=$!; trap 'kill -TERM $quillo' TERM; "
      "while :; do wait $quillo; status=$?; kill -0 $quillo 2>/dev/null || break; done; "
      "echo \"Quillo ended with $status\"",
      program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace testsupport::live
