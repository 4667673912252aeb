/*
 * Builds the ordered list of files a module may come from and opens the first that loads with
 * dlopen, collecting why each other candidate failed. loadModuleEntry and isModuleLoaded both walk
 * moduleSearchPath, so a module is looked for in the same places whether it is loaded or only
 * asked about.
 */
#include "platform/desktop/loadable_module.h"

#include <dlfcn.h>

#include <system_error>

namespace desktop {

std::vector<std::filesystem::path> moduleSearchPath(const std::string& fileName) {
  std::vector<std::filesystem::path> path;
  std::error_code error;
  // When /proc/self/exe cannot be read, the place beside the program is left out and only the two
  // fixed places remain.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error)
    path.push_back((program.parent_path() / QUILLO_MODULES_FROM_PROGRAM / fileName).lexically_normal());
  path.push_back(std::filesystem::path(QUILLO_INSTALLED_MODULES) / fileName);
  path.push_back(std::filesystem::path(QUILLO_BUILD_MODULES) / fileName);
  return path;
}

void* loadModuleEntry(const std::string& fileName, const char* symbol, std::string& reasons) {
  std::string tried;
  for (const auto& file : moduleSearchPath(fileName)) {
    std::error_code error;
    // Missing files add no reason, so when none exists the result says the module is not
    // installed.
    if (!std::filesystem::is_regular_file(file, error)) continue;
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      tried += "; " + file.string() + ": " + (why != nullptr ? why : "it does not load");
      continue;
    }
    if (void* entry = ::dlsym(handle, symbol)) return entry;
    tried += "; " + file.string() + " has no entry " + symbol;
  }
  // Each reason begins with "; ", so substr(2) drops the first separator.
  reasons = tried.empty() ? std::string("it is not installed") : tried.substr(2);
  return nullptr;
}

bool isModuleLoaded(const std::string& fileName) {
  for (const auto& file : moduleSearchPath(fileName)) {
    // RTLD_NOLOAD finds a module already loaded without loading it.
    if (void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      ::dlclose(handle);
      return true;
    }
  }
  return false;
}

}  // namespace desktop
