// The quillo program as built: every library it loads is acknowledged, and it installs with its resources.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Quillo/settings_panes/acknowledgements_view.h"
#include "tests/support/live/live_session.h"  // FixtureProgram
#include "tests/support/program_run.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProgram;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

// The libraries the program names as needed (its direct dependencies), by file name.
std::vector<std::string> neededLibraries(const std::string& program) {
  const auto run = runProgram({"readelf", "--dynamic", "--wide", program});
  if (run.exitStatus != 0) throw std::runtime_error("readelf failed: " + run.output);
  std::vector<std::string> needed;
  for (const auto& line : lines(run.output)) {
    const auto open = line.find("(NEEDED)") == std::string::npos ? std::string::npos : line.find('[');
    const auto close = line.rfind(']');
    if (open != std::string::npos && close > open) needed.push_back(line.substr(open + 1, close - open - 1));
  }
  return needed;
}

// Where the dynamic linker finds the libraries a program or module loads, by file name.
std::map<std::string, std::string> loadedFrom(const std::string& program) {
  std::map<std::string, std::string> paths;
  for (const auto& line : lines(runProgram({"ldd", program}).output)) {
    const auto arrow = line.find(" => /");
    if (arrow == std::string::npos) continue;
    std::string name = line.substr(0, arrow);
    while (name.starts_with('\t') || name.starts_with(' ')) name.erase(0, 1);
    const auto path = line.substr(arrow + 4, line.find(" (", arrow) - arrow - 4);
    paths.emplace(name, path);
  }
  return paths;
}

// The Debian packages that install each of the libraries, by the library's file name; a library that no
// package installs is missing. One search for all of them. A library found where the dynamic linker loads
// it is looked up by its path, under both halves of the merged /usr (a package names the one it ships);
// a pattern instead makes the search match every file of the package database against it.
std::map<std::string, std::set<std::string>> packagesOf(const std::vector<std::string>& libraries,
                                                        const std::map<std::string, std::string>& paths) {
  // What dpkg says of the paths that no package installs (one of each pair) stays out of its output.
  std::vector<std::string> command{"sh", "-c", "exec dpkg --search \"$@\" 2>/dev/null", "dpkg"};
  for (const auto& library : libraries) {
    const auto found = paths.find(library);
    if (found == paths.end()) {
      command.push_back("*/" + library);
      continue;
    }
    const std::string& path = found->second;
    command.push_back(path);
    if (path.starts_with("/usr/")) command.push_back(path.substr(4));
    else command.push_back("/usr" + path);
  }
  const auto run = runProgram(command);  // fails when some path is found in no package
  std::map<std::string, std::set<std::string>> packages;
  for (const auto& line : lines(run.output)) {
    if (line.starts_with("diversion ")) continue;
    const auto separator = line.find(": /");
    if (separator == std::string::npos) continue;
    const std::string library = fs::path(line.substr(separator + 2)).filename();
    std::istringstream owners(line.substr(0, separator));
    for (std::string owner; std::getline(owners, owner, ',');) {
      while (owner.starts_with(' ')) owner.erase(0, 1);
      packages[library].insert(owner.substr(0, owner.find(':')));  // without the architecture
    }
  }
  return packages;
}

// Those of the packages that are the C library or the compiler's runtime (its own, the C++ library, the
// sanitizers'), which every program loads and which the system, not the application, brings.
std::set<std::string> systemRuntimes(const std::set<std::string>& packages) {
  std::vector<std::string> command{"dpkg-query", "--show", "--showformat=${Package} ${source:Package}\\n"};
  command.insert(command.end(), packages.begin(), packages.end());
  std::map<std::string, std::string> sources;
  for (const auto& line : lines(runProgram(command).output)) {
    std::istringstream fields(line);
    std::string package, source;
    if (fields >> package >> source) sources[package] = source;
  }
  std::set<std::string> runtimes;
  for (const auto& package : packages) {
    const auto found = sources.find(package);
    const std::string& source = found == sources.end() ? package : found->second;
    if (source == "glibc" || source.starts_with("gcc-")) runtimes.insert(package);
  }
  return runtimes;
}

TEST(Program, EveryLibraryItLoadsIsAcknowledged) {
  std::set<std::string> acknowledged;
  for (const auto& entry : Quillo::acknowledgements())
    acknowledged.insert(entry.packages.begin(), entry.packages.end());
  ASSERT_FALSE(acknowledged.empty());

  // The program's own, those of the live desktop's module, which it loads once a display is named, and
  // those it loads itself when it first needs them.
  auto libraries = neededLibraries(QUILLO_PROGRAM);
  auto later = neededLibraries(QUILLO_DESKTOP_MODULE);
  std::istringstream loadedWhenNeeded(QUILLO_LIBRARIES_LOADED_WHEN_NEEDED);
  for (std::string library; loadedWhenNeeded >> library;) later.push_back(library);
  for (const auto& library : later) {
    if (std::find(libraries.begin(), libraries.end(), library) == libraries.end())
      libraries.push_back(library);
  }
  auto paths = loadedFrom(QUILLO_PROGRAM);
  paths.merge(loadedFrom(QUILLO_DESKTOP_MODULE));
  const auto packages = packagesOf(libraries, paths);
  std::set<std::string> installing;
  for (const auto& [library, owners] : packages) installing.insert(owners.begin(), owners.end());
  const auto runtimes = systemRuntimes(installing);

  std::set<std::string> checked;
  for (const auto& library : libraries) {
    SCOPED_TRACE(library);
    const auto found = packages.find(library);
    ASSERT_TRUE(found != packages.end()) << library << " comes from no Debian package";
    for (const auto& package : found->second) {
      if (runtimes.count(package)) continue;
      checked.insert(package);
      EXPECT_TRUE(acknowledged.count(package))
          << library << " comes from " << package << ", which no acknowledgement names: add the library to "
          << "cmake/Dependencies.cmake.";
    }
  }
  EXPECT_TRUE(checked.count("libcurl4"));    // the check saw the libraries, not just the runtime
  EXPECT_TRUE(checked.count("libgtk-3-0"));  // and the desktop module's
}

TEST(Program, AStartWithoutADisplayLoadsNoneOfTheLiveDesktopsLibraries) {
  // A session of its own (no other copy to hand over to), no display, and settings folders of its own;
  // nothing it asks of the network leaves the machine.
  testsupport::TemporaryFolder home;
  std::vector<std::string> start{
      "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "HOME=" + home.path().string()};
  for (const char* folder : {"CONFIG", "DATA", "CACHE", "STATE", "RUNTIME"}) {
    const auto path = home.path() / folder;
    fs::create_directories(path);
    start.push_back("XDG_" + std::string(folder) + (folder == std::string("RUNTIME") ? "_DIR=" : "_HOME=") +
                    path.string());
  }
  start.insert(start.end(), {"https_proxy=http://127.0.0.1:9", "http_proxy=http://127.0.0.1:9",
                             "no_proxy=", "ASAN_OPTIONS=detect_leaks=0", QUILLO_PROGRAM});
  testsupport::live::FixtureProgram program(start);
  ASSERT_TRUE(program.waitForOutput("Quillo is ready.", std::chrono::seconds(60))) << program.output();
  EXPECT_NE(program.output().find("headless desktop"), std::string::npos) << program.output();
  std::ifstream maps("/proc/" + std::to_string(program.pid()) + "/maps");
  const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  ASSERT_NE(mapped.find("libc.so"), std::string::npos);  // the program's own map was read
  for (const char* library : {"quillo-x11-desktop", "libgtk-3", "libayatana-appindicator", "libXtst",
                              "libespeak-ng", "libpocketsphinx", "libpulse", "libasound", "libatspi"}) {
    EXPECT_EQ(mapped.find(library), std::string::npos) << library << " is loaded";
  }
  // Nor the SVG library, loaded with the first picture drawn: no window is drawn.
  EXPECT_EQ(mapped.find("librsvg"), std::string::npos) << "librsvg is loaded";
}

// Installs the build under the prefix, as `cmake --install` does; the installer's run.
testsupport::ProgramRun installInto(const testsupport::TemporaryFolder& prefix) {
  ::unsetenv("DESTDIR");
  return runProgram({QUILLO_CMAKE, "--install", QUILLO_BINARY_DIR, "--prefix", prefix.path().string()});
}

TEST(Program, InstallsUnderBinWithItsResourcesUnderShare) {
  testsupport::TemporaryFolder prefix;
  const auto install = installInto(prefix);
  ASSERT_EQ(install.exitStatus, 0) << install.output;
  const fs::path program = prefix.path() / QUILLO_BIN_DIR / "quillo";
  struct stat info {};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_EQ(fs::file_size(program), fs::file_size(QUILLO_PROGRAM));
  const fs::path resources = prefix.path() / QUILLO_DATA_DIR / "quillo";
  EXPECT_TRUE(fs::exists(resources / "Info.plist"));
  const auto bundle = foundation::Bundle::atPath(resources);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(Quillo::acknowledgements(*bundle).size(), Quillo::acknowledgements().size());
}

// The width and height a PNG file's header gives; nothing for a file that is no PNG picture.
std::optional<std::pair<int, int>> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof(header)) || header[1] != 'P' || header[2] != 'N' ||
      header[3] != 'G')
    return std::nullopt;
  const auto number = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  return std::pair(number(16), number(20));
}

TEST(Program, InstallsADesktopEntryForTheApplicationMenuAndItsIconInTheIconTheme) {
  testsupport::TemporaryFolder prefix;
  const auto install = installInto(prefix);
  ASSERT_EQ(install.exitStatus, 0) << install.output;
  const fs::path share = prefix.path() / QUILLO_DATA_DIR;
  const fs::path entry = share / "applications" / "quillo.desktop";
  ASSERT_TRUE(fs::exists(entry));
  std::ifstream in(entry);
  std::set<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.insert(line);
  // The windows' class is the program's name with a capital: the task switcher finds the entry by it.
  for (const char* line : {"[Desktop Entry]", "Type=Application", "Name=Quillo", "Exec=quillo", "Icon=quillo",
                           "StartupWMClass=Quillo", "Categories=Utility;"}) {
    EXPECT_TRUE(lines.count(line)) << line;
  }
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.rfind("Comment=", 0) == 0; }));

  const fs::path theme = share / "icons" / "hicolor";
  EXPECT_TRUE(fs::exists(theme / "scalable" / "apps" / "quillo.svg"));
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    SCOPED_TRACE(size);
    const auto folder = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(pngSize(theme / folder / "apps" / "quillo.png"), std::pair(size, size));
  }

  // The desktop's own check of entries, where it is installed (scripts/install-dependencies.sh does).
  const auto check = runProgram({"desktop-file-validate", entry.string()});
  if (check.exitStatus == -1 || check.exitStatus == 127) {
    std::cout << "desktop-file-validate is not installed: the entry was not checked by it" << std::endl;
  } else {
    EXPECT_EQ(check.exitStatus, 0) << check.output;
    EXPECT_EQ(check.output, "");
  }
}

}  // namespace
