#include "platform/foundation/system_library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/foundation/text_error.h"

namespace foundation {

namespace {

std::string loaderFailure() {
  const char* why = ::dlerror();
  return why != nullptr ? std::string(why) : std::string("no reason given");
}

}  // namespace

SystemLibrary::SystemLibrary(std::string fileName) : fileName_(std::move(fileName)) {
  // Its symbols stay its own: nothing loaded later binds to them by accident.
  handle_ = ::dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw TextError(fileName_ + " could not be loaded: " + loaderFailure());
}

void* SystemLibrary::address(const char* name) const {
  ::dlerror();  // forgets an earlier failure, so that the one reported is this lookup's
  void* found = ::dlsym(handle_, name);
  if (found == nullptr) throw TextError(fileName_ + " has no function " + name + ": " + loaderFailure());
  return found;
}

}  // namespace foundation
