/*
 * Keeps registrations and handlers in maps keyed by references from one shared counter, so a
 * registration and a handler never get the same reference. Registering never fails. deliverNamed
 * is the only path to the handlers: it looks up the bound name's combination and collects every
 * registration with that combination. For each one it sends an event of the given kind to the
 * handlers that asked for that class and kind.
 */
#include "platform/desktop/x11/desktop_bound_hot_keys.h"

#include <algorithm>

namespace desktop::x11 {

HotKeyService::RegistrationResult DesktopBoundHotKeys::registerHotKey(std::uint32_t keyCode,
                                                                      std::uint32_t modifiers,
                                                                      HotKeyID hotKeyID, std::uint32_t) {
  // References start at 1 and grow with each registration or handler.
  const std::uint64_t reference = nextReference_++;
  registrations_.emplace(reference, Registration{{keyCode, modifiers}, hotKeyID});
  return {hot_key_status::noErr, reference};
}

std::int32_t DesktopBoundHotKeys::unregisterHotKey(std::uint64_t reference) {
  // An unknown or already removed reference gives eventHotKeyInvalidErr.
  return registrations_.erase(reference) != 0 ? hot_key_status::noErr : hot_key_status::eventHotKeyInvalidErr;
}

std::uint64_t DesktopBoundHotKeys::installHandler(EventTypes eventTypes, Handler handler) {
  const std::uint64_t reference = nextReference_++;
  handlers_.emplace(reference, InstalledHandler{std::move(eventTypes), std::move(handler)});
  return reference;
}

std::optional<foundation::PlistValue> DesktopBoundHotKeys::symbolicHotKeys() const {
  return foundation::PlistValue(foundation::PlistValue::Array{});
}

std::shared_ptr<const KeyboardLayout> DesktopBoundHotKeys::currentKeyboardLayout() const {
  return KeyboardLayout::unitedStates();
}

void DesktopBoundHotKeys::deliverNamed(const std::string& name, std::uint32_t kind) {
  const auto named = std::find_if(boundNames_.begin(), boundNames_.end(),
                                  [&](const NamedHotKey& hotKey) { return hotKey.name == name; });
  if (named == boundNames_.end() || !named->combination) return;
  // The IDs are gathered first, so handlers that change registrations do not disturb this walk.
  // Two registrations of one combination give two events.
  std::vector<HotKeyID> hotKeyIDs;
  for (const auto& [reference, registration] : registrations_)
    if (registration.combination == *named->combination) hotKeyIDs.push_back(registration.hotKeyID);
  for (const auto& hotKeyID : hotKeyIDs) {
    const HotKeyEvent event{HotKeyEvent::kKeyboardClass, kind, hotKeyID};
    // The most recently installed first, until one handles it; a handler may install or remove others.
    std::vector<Handler> interested;
    // References grow, so walking the map backwards visits the newest handler first.
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      const auto& types = it->second.eventTypes;
      if (std::find(types.begin(), types.end(), std::pair{event.eventClass, event.eventKind}) != types.end())
        interested.push_back(it->second.handler);
    }
    for (const auto& handler : interested)
      if (handler(event) != hot_key_status::eventNotHandledErr) break;
  }
}

}  // namespace desktop::x11
