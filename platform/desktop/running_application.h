// Another application running on the desktop, as the desktop describes it.
#pragma once

#include <string>

namespace desktop {

struct RunningApplication {
  int processIdentifier = 0;
  std::string bundleIdentifier;
  std::string localizedName;
  // How a Linux desktop knows the program, each empty where it does not say: the desktop entry it was
  // started from ("chromium.desktop"), its windows' class and instance names (WM_CLASS: "Chromium",
  // "chromium") and the file name of its executable ("chromium").
  std::string desktopEntry{};
  std::string windowClass{};
  std::string windowInstance{};
  std::string executableName{};

  bool operator==(const RunningApplication&) const = default;
};

}  // namespace desktop
