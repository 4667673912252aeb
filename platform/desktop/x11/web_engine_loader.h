// Loading the web engine module (platform/desktop/x11/web) when the program first shows a web page.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/desktop/desktop_choice.h"  // EnvironmentReader
#include "platform/desktop/web_engine_service.h"
#include "platform/desktop/x11/web/web_engine_module.h"

namespace desktop::x11 {

// The module's file name.
inline constexpr const char* kWebEngineModuleFileName = "quillo-web-engine.so";

// Where the module is looked for, in order: beside the program (lib/quillo next to the program's bin
// folder, as installed and as the build tree is laid out), under the install prefix, then in the build
// tree that made this program (for test programs, which do not lie in its bin folder).
std::vector<std::filesystem::path> webEngineModuleSearchPath();

// Loads the module (once per process; it stays loaded, as WebKitGTK cannot be unloaded) and makes an
// engine for `host`. Null, with one diagnostic line saying why, when the module cannot be found or loaded.
std::unique_ptr<WebEngineService> makeWebEngineFromModule(WebEngineHost host);

// Whether the module, and with it WebKitGTK, is loaded into this process.
bool isWebEngineModuleLoaded();

// $XDG_DATA_HOME/Quillo, else ~/.local/share/Quillo: where the engine keeps site data.
std::filesystem::path defaultWebDataDirectory(const EnvironmentReader& environment);
// $XDG_CACHE_HOME/Quillo, else ~/.cache/Quillo.
std::filesystem::path defaultWebCacheDirectory(const EnvironmentReader& environment);

}  // namespace desktop::x11
