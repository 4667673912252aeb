/*
 * Implements the Carbon-style hot-key calls on the current desktop's HotKeyService.
 * getEventDispatcherTarget wraps that service, or null without a desktop, and each call forwards
 * to it, converting Carbon identities, event type specs and handler pointers to the desktop's
 * types and passing its statuses back. Registering uses the target it is given, while
 * unregistering and the queries look up the current desktop again at call time. Without a desktop
 * the calls answer an error status or nothing.
 */
#include "platform/carbon/hot_key_service.h"

#include <vector>

#include "platform/desktop/desktop.h"

namespace carbon {

EventTargetRef getEventDispatcherTarget() {
  auto* desktop = desktop::Desktop::current();
  return EventTargetRef{desktop ? &desktop->hotKeys() : nullptr};
}

OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID hotKeyID,
                             EventTargetRef target, std::uint32_t options, EventHotKeyRef* outRef) {
  // Cleared first, so every failure, paramErr included, leaves the caller holding a null
  // reference.
  if (outRef) *outRef = EventHotKeyRef{};
  if (!target || !outRef) return paramErr;
  const auto result =
      target.service->registerHotKey(keyCode, modifiers, {hotKeyID.signature, hotKeyID.id}, options);
  if (result.status == noErr) *outRef = EventHotKeyRef{result.reference};
  return result.status;
}

OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) {
  const auto target = getEventDispatcherTarget();
  // A null reference and a missing desktop give the same status.
  if (!target || !hotKey) return eventHotKeyInvalidErr;
  return target.service->unregisterHotKey(hotKey.reference);
}

OSStatus installEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                             std::span<const EventTypeSpec> eventTypes, void* userData,
                             EventHandlerRef* outRef) {
  // Unlike registration, a null outRef is allowed here: the handler is still installed, only its
  // reference is not returned.
  if (outRef) *outRef = EventHandlerRef{};
  if (!target || !handler) return paramErr;
  desktop::HotKeyService::EventTypes types;
  for (const auto& spec : eventTypes) types.emplace_back(spec.eventClass, spec.eventKind);
  // The lambda keeps the function pointer and userData by value; each dispatched event is wrapped
  // in a local Event, so the EventRef the handler receives points at it only for the length of
  // that call.
  const auto reference =
      target.service->installHandler(std::move(types), [handler, userData](const desktop::HotKeyEvent& data) {
        const Event event{data};
        // The handler's status goes back to the service, which is how eventNotHandledErr passes
        // the event on.
        return handler(&event, userData);
      });
  if (outRef) *outRef = EventHandlerRef{reference};
  return noErr;
}

OSStatus getEventParameter(EventRef event, OSType name, OSType desiredType, EventHotKeyID* outValue) {
  if (!event || !outValue || name != kEventParamDirectObject || desiredType != typeEventHotKeyID) {
    return paramErr;
  }
  // An event of the right kind can still carry no identity.
  if (!event->data.hotKeyID) return eventParameterNotFoundErr;
  *outValue = EventHotKeyID{event->data.hotKeyID->signature, event->data.hotKeyID->id};
  return noErr;
}

OSType getEventClass(EventRef event) { return event ? event->data.eventClass : 0; }

std::uint32_t getEventKind(EventRef event) { return event ? event->data.eventKind : 0; }

OSStatus copySymbolicHotKeys(std::optional<foundation::PlistValue>* outHotKeys) {
  if (!outHotKeys) return paramErr;
  // Reset first, so both failure statuses leave nothing behind.
  outHotKeys->reset();
  const auto target = getEventDispatcherTarget();
  if (!target) return eventInternalErr;
  auto list = target.service->symbolicHotKeys();
  if (!list) return eventInternalErr;
  *outHotKeys = std::move(list);
  return noErr;
}

std::optional<std::string> hotKeysUnavailableReason() {
  const auto target = getEventDispatcherTarget();
  // No desktop answers nothing, the same answer callers get when hot keys work.
  if (!target) return std::nullopt;
  return target.service->whyUnavailable();
}

void bindNamedHotKeys(const std::vector<desktop::NamedHotKey>& hotKeys) {
  // Without a desktop the names are dropped silently.
  if (const auto target = getEventDispatcherTarget()) target.service->bindNamedHotKeys(hotKeys);
}

std::optional<std::string> boundHotKeyTrigger(const std::string& name) {
  const auto target = getEventDispatcherTarget();
  if (!target) return std::nullopt;
  return target.service->boundTrigger(name);
}

std::optional<std::string> hotKeyBindingNote(const std::string& name) {
  const auto target = getEventDispatcherTarget();
  if (!target) return std::nullopt;
  return target.service->bindingNote(name);
}

}  // namespace carbon
