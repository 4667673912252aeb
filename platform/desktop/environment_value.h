// One variable of the process's environment, as the desktop's services read it.
#pragma once

#include <cstdlib>
#include <string>

namespace desktop {

// The variable's value; empty when it is unset.
inline std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace desktop
