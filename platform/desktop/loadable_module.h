// Finding and loading the program's loadable modules: parts of a live desktop whose libraries a start
// without that desktop never loads.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

// Where a module is looked for, in order: beside the program (lib/quillo next to the program's bin
// folder, as installed and as the build tree is laid out), under the install prefix, then in the build
// tree that made this program (for test programs, which do not lie in its bin folder).
std::vector<std::filesystem::path> moduleSearchPath(const std::string& fileName);

// Loads the first module of that name found on the search path (it stays loaded for the rest of the
// process) and returns its entry `symbol`. Null when none can be loaded or none has the entry; `reasons`
// then says why for each file tried, or that none is installed.
void* loadModuleEntry(const std::string& fileName, const char* symbol, std::string& reasons);

// Whether a module of that name is loaded into this process.
bool isModuleLoaded(const std::string& fileName);

}  // namespace desktop
