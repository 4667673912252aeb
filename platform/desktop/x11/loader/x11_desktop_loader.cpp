/*
 * Registers the X11 desktop as a choice that checks DISPLAY before loading anything, then loads
 * the module, looks up its one entry point and opens the display through it. Each failure is
 * thrown as a TextError whose text says which step refused.
 */
#include "platform/desktop/x11/loader/x11_desktop_loader.h"

#include <memory>
#include <string>

#include "platform/desktop/loadable_module.h"
#include "platform/desktop/x11/module/x11_desktop_module.h"
#include "platform/foundation/text_error.h"

namespace desktop::x11 {

DesktopKind x11DesktopFromModule() {
  return DesktopKind{"X11", [](const EnvironmentReader& environment) -> std::unique_ptr<Desktop> {
                       const auto display = environment("DISPLAY");
                       // This check comes before the load, so a start with no display (or an empty
                       // DISPLAY) never loads the module's libraries.
                       if (!display || display->empty()) throw foundation::TextError("DISPLAY is not set");
                       std::string reasons;
                       // loadModuleEntry gives null on failure and fills `reasons` with why.
                       const auto open = reinterpret_cast<OpenX11Desktop>(
                           loadModuleEntry(kX11DesktopModuleFileName, kOpenX11DesktopSymbol, reasons));
                       if (open == nullptr)
                         throw foundation::TextError("the desktop module " +
                                                     std::string(kX11DesktopModuleFileName) +
                                                     " could not be loaded (" + reasons + ")");
                       std::string refusal;
                       // The module hands over a raw pointer that is owned from here on; on null
                       // it leaves its reason in `refusal` rather than throwing across the module
                       // boundary.
                       std::unique_ptr<Desktop> desktop(open(environment, refusal));
                       if (!desktop) throw foundation::TextError(refusal);
                       return desktop;
                     }};
}

}  // namespace desktop::x11
