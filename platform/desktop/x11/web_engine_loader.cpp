#include "platform/desktop/x11/web_engine_loader.h"

#include <mutex>
#include <string>
#include <utility>

#include "platform/desktop/loadable_module.h"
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
  module.make = reinterpret_cast<MakeWebEngine>(
      loadModuleEntry(kWebEngineModuleFileName, kMakeWebEngineSymbol, reasons));
  if (module.make == nullptr)
    foundation::log("Web pages cannot be shown: the web engine module " +
                    std::string(kWebEngineModuleFileName) + " could not be loaded (" + reasons + ")");
  return module.make;
}

}  // namespace

std::vector<std::filesystem::path> webEngineModuleSearchPath() {
  return moduleSearchPath(kWebEngineModuleFileName);
}

std::unique_ptr<WebEngineService> makeWebEngineFromModule(WebEngineHost host) {
  const MakeWebEngine make = loadModule();
  if (make == nullptr) return nullptr;
  std::unique_ptr<WebEngineService> engine(make(host));
  if (!engine) foundation::log("Web pages cannot be shown: the web engine did not start.");
  return engine;
}

bool isWebEngineModuleLoaded() { return isModuleLoaded(kWebEngineModuleFileName); }

std::filesystem::path defaultWebDataDirectory(const EnvironmentReader& environment) {
  return folderUnder(environment, "XDG_DATA_HOME", ".local/share");
}

std::filesystem::path defaultWebCacheDirectory(const EnvironmentReader& environment) {
  return folderUnder(environment, "XDG_CACHE_HOME", ".cache");
}

}  // namespace desktop::x11
