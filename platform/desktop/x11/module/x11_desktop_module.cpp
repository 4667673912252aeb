// The X11 desktop module's entry: the one symbol the program looks up after loading the module.
#include "platform/desktop/x11/module/x11_desktop_module.h"

#include <exception>

#include "platform/desktop/x11/x11_desktop.h"
#include "platform/foundation/text_error.h"

extern "C" desktop::Desktop* quillo_open_x11_desktop(const desktop::EnvironmentReader& environment,
                                                     std::string& refusal) {
  try {
    return desktop::x11::X11Desktop::open(environment).release();
  } catch (const foundation::TextError& error) {
    refusal = error.text();
  } catch (const std::exception& error) {
    refusal = error.what();
  }
  return nullptr;  // no exception crosses into the program that loaded the module
}
