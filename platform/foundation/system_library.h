// A library of the system that the program loads the first time it needs it, rather than at its start:
// a start then neither maps it nor resolves its symbols (nor those of the libraries it brings).
#pragma once

#include <string>

namespace foundation {

// Loaded by its file name (the name the library gives itself, "libcurl.so.4"), from where the dynamic
// linker finds the system's libraries; it stays loaded for the rest of the process. Thread-safe once made:
// it only reads.
class SystemLibrary {
 public:
  // Throws TextError saying which library and why when it cannot be loaded.
  explicit SystemLibrary(std::string fileName);

  // The function `name` of the library, as a pointer of the type `function` has; throws TextError when
  // the library has none of that name.
  template <class Function>
  void resolve(const char* name, Function*& function) const {
    function = reinterpret_cast<Function*>(address(name));
  }

 private:
  void* address(const char* name) const;

  std::string fileName_;
  void* handle_ = nullptr;
};

}  // namespace foundation
