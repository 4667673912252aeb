#include "platform/appkit/event_dispatch.h"

#include "platform/appkit/application_menu.h"
#include "platform/appkit/event_monitor.h"
#include "platform/appkit/menu_window.h"
#include "platform/foundation/run_loop.h"

namespace appkit {

bool dispatchEvent(const Event& event, const std::shared_ptr<Window>& window) {
  foundation::assertMainThread();
  // An open menu has the keyboard and the pointer: no monitor sees what a person does in it.
  if (auto menu = MenuWindow::current()) {
    std::shared_ptr<Window> receiver = event.isKeyEvent() || !window ? menu : window;
    return receiver->sendEvent(event);
  }
  const auto passed = handleLocalEvent(event);
  if (!passed) return true;
  const auto receiver = passed->isKeyEvent() || !window ? Window::keyWindow() : window;
  // A key equivalent goes to the key window's controls first, then to the main menu, and only then is
  // it a key press of the focused view.
  const auto held = passed->modifierFlags();
  if (passed->type() == EventType::keyDown &&
      (held.contains(ModifierFlags::command) || held.contains(ModifierFlags::control))) {
    if (receiver && receiver->performKeyEquivalent(*passed)) return true;
    if (performMainMenuKeyEquivalent(*passed)) return true;
  }
  return receiver && receiver->sendEvent(*passed);
}

}  // namespace appkit
