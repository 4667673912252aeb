#include "platform/appkit/event_dispatch.h"

#include "platform/appkit/event_monitor.h"
#include "platform/appkit/menu_window.h"
#include "platform/foundation/run_loop.h"

namespace appkit {

void dispatchEvent(const Event& event, const std::shared_ptr<Window>& window) {
  foundation::assertMainThread();
  // An open menu has the keyboard and the pointer: no monitor sees what a person does in it.
  if (auto menu = MenuWindow::current()) {
    std::shared_ptr<Window> receiver = event.isKeyEvent() || !window ? menu : window;
    receiver->sendEvent(event);
    return;
  }
  const auto passed = handleLocalEvent(event);
  if (!passed) return;
  const auto receiver = passed->isKeyEvent() || !window ? Window::keyWindow() : window;
  if (receiver) receiver->sendEvent(*passed);
}

}  // namespace appkit
