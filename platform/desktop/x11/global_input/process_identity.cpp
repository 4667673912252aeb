/*
 * Tells which program another process runs by reading its /proc folder: the file name behind the
 * exe link, and a desktop entry found in its environment. desktopEntryOfEnvironment splits the
 * NUL-separated block into variables and returns the first non-empty one in a fixed order, with
 * ".desktop" added when absent.
 */
#include "platform/desktop/x11/global_input/process_identity.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace desktop::x11 {
namespace {

constexpr std::string_view kDesktopSuffix = ".desktop";

std::string withDesktopSuffix(std::string name) {
  // An empty name stays empty, which tells the caller that no entry was named.
  if (name.empty()) return name;
  // "org.example.App" becomes "org.example.App.desktop", while "x.desktop" is left unchanged.
  if (name.size() < kDesktopSuffix.size() ||
      name.compare(name.size() - kDesktopSuffix.size(), kDesktopSuffix.size(), kDesktopSuffix) != 0)
    name += kDesktopSuffix;
  return name;
}

std::string fileNameOf(std::string_view path) {
  const auto slash = path.rfind('/');
  // With no slash the whole string is the file name.
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string desktopEntryOfEnvironment(std::string_view environment) {
  // Keys and values are views into the caller's block, used only within this call.
  std::map<std::string_view, std::string_view> variables;
  while (!environment.empty()) {
    const auto end = environment.find('\0');
    const std::string_view entry = environment.substr(0, end);
    // Entries without '=' are skipped. For a repeated name, emplace keeps the first value.
    if (const auto equals = entry.find('='); equals != std::string_view::npos)
      variables.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    // A last entry with no closing NUL is still parsed. After a final NUL the rest is empty and
    // the loop ends.
    if (end == std::string_view::npos) break;
    environment.remove_prefix(end + 1);
  }
  const auto valueOf = [&](std::string_view name) -> std::string_view {
    const auto found = variables.find(name);
    return found == variables.end() ? std::string_view() : found->second;
  };
  if (const auto flatpak = valueOf("FLATPAK_ID"); !flatpak.empty())
    return withDesktopSuffix(std::string(flatpak));
  for (const std::string_view launcher : {"GIO_LAUNCHED_DESKTOP_FILE", "BAMF_DESKTOP_FILE_HINT"}) {
    if (const auto path = valueOf(launcher); !path.empty()) return withDesktopSuffix(fileNameOf(path));
  }
  if (const auto chrome = valueOf("CHROME_DESKTOP"); !chrome.empty())
    return withDesktopSuffix(fileNameOf(chrome));
  return "";
}

ProcessIdentity processIdentity(int processIdentifier) {
  ProcessIdentity identity;
  // Non-positive ids return an empty identity without touching /proc.
  if (processIdentifier <= 0) return identity;
  const std::string folder = "/proc/" + std::to_string(processIdentifier);
  std::error_code error;
  // Through the error_code, a process that is gone or not readable leaves executableName empty.
  const auto executable = std::filesystem::read_symlink(folder + "/exe", error);
  // A program replaced on disk while it runs reads " (deleted)" after its path.
  if (!error) {
    std::string name = executable.filename().string();
    constexpr std::string_view kDeleted = " (deleted)";
    // "editor (deleted)" becomes "editor". A name that is exactly " (deleted)" is kept.
    if (name.size() > kDeleted.size() && name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
    identity.executableName = std::move(name);
  }
  std::ifstream environment(folder + "/environ", std::ios::binary);
  if (environment) {
    // A binary read of the whole file keeps the NUL separators.
    const std::string block((std::istreambuf_iterator<char>(environment)), std::istreambuf_iterator<char>());
    identity.desktopEntry = desktopEntryOfEnvironment(block);
  }
  return identity;
}

}  // namespace desktop::x11
