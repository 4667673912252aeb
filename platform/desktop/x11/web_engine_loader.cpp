#include "platform/desktop/x11/web_engine_loader.h"

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "platform/foundation/log.h"

namespace desktop::x11 {

namespace {

std::filesystem::path folderUnder(const EnvironmentReader& environment, const char* variable,
                                  const char* fallbackBelowHome) {
  if (auto base = environment(variable); base && !base->empty() && std::filesystem::path(*base).is_absolute())
    return std::filesystem::path(*base) / "Quillo";
  const auto home = environment("HOME").value_or("");
  return std::filesystem::path(home) / fallbackBelowHome / "Quillo";
}

// The module's entry once it is loaded; the mutex guards the one attempt to load it.
struct LoadedModule {
  std::mutex mutex;
  bool isAttempted = false;
  MakeWebEngine make = nullptr;
};

LoadedModule& loadedModule() {
  static LoadedModule* module = new LoadedModule();  // lives as long as the process, as the module does
  return *module;
}

MakeWebEngine loadModule() {
  auto& module = loadedModule();
  std::lock_guard lock(module.mutex);
  if (module.isAttempted) return module.make;
  module.isAttempted = true;
  std::string reasons;
  for (const auto& file : webEngineModuleSearchPath()) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      reasons += "; " + file.string() + ": " + (why != nullptr ? why : "it does not load");
      continue;
    }
    module.make = reinterpret_cast<MakeWebEngine>(::dlsym(handle, kMakeWebEngineSymbol));
    if (module.make != nullptr) return module.make;
    reasons += "; " + file.string() + " has no entry " + kMakeWebEngineSymbol;
  }
  foundation::log("Web pages cannot be shown: the web engine module " +
                  std::string(kWebEngineModuleFileName) + " could not be loaded" +
                  (reasons.empty() ? std::string(" (it is not installed)") : " (" + reasons.substr(2) + ")"));
  return nullptr;
}

}  // namespace

std::vector<std::filesystem::path> webEngineModuleSearchPath() {
  std::vector<std::filesystem::path> path;
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error)
    path.push_back(
        (program.parent_path() / QUILLO_MODULES_FROM_PROGRAM / kWebEngineModuleFileName).lexically_normal());
  path.push_back(std::filesystem::path(QUILLO_INSTALLED_MODULES) / kWebEngineModuleFileName);
  path.push_back(std::filesystem::path(QUILLO_BUILD_MODULES) / kWebEngineModuleFileName);
  return path;
}

std::unique_ptr<WebEngineService> makeWebEngineFromModule(WebEngineHost host) {
  const MakeWebEngine make = loadModule();
  if (make == nullptr) return nullptr;
  std::unique_ptr<WebEngineService> engine(make(host));
  if (!engine) foundation::log("Web pages cannot be shown: the web engine did not start.");
  return engine;
}

bool isWebEngineModuleLoaded() {
  for (const auto& file : webEngineModuleSearchPath()) {
    // RTLD_NOLOAD finds a module already loaded without loading it.
    if (void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      ::dlclose(handle);
      return true;
    }
  }
  return false;
}

std::filesystem::path defaultWebDataDirectory(const EnvironmentReader& environment) {
  return folderUnder(environment, "XDG_DATA_HOME", ".local/share");
}

std::filesystem::path defaultWebCacheDirectory(const EnvironmentReader& environment) {
  return folderUnder(environment, "XDG_CACHE_HOME", ".cache");
}

}  // namespace desktop::x11
