// The web engine module's entry: the one symbol the program looks up after loading the module.
#include "platform/desktop/x11/web/web_engine_module.h"

#include "platform/desktop/x11/web/webkit_web_engine.h"

extern "C" desktop::WebEngineService* quillo_make_web_engine(const desktop::x11::WebEngineHost& host) {
  try {
    return new desktop::x11::WebKitWebEngine(host);
  } catch (...) {
    return nullptr;  // no exception crosses into the program that loaded the module
  }
}
