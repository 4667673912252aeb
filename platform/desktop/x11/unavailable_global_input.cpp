/*
 * Answers every hot-key, event-monitor and synthetic-input call with a refusal or an empty result,
 * so callers keep working and see that nothing happens. Handlers and observers share one atomic
 * counter for their references.
 */
#include "platform/desktop/x11/unavailable_global_input.h"

#include "platform/desktop/hot_key_path.h"

namespace desktop::x11 {

HotKeyService::RegistrationResult UnavailableGlobalInput::registerHotKey(std::uint32_t, std::uint32_t,
                                                                         HotKeyID, std::uint32_t) {
  // Reference 0 goes with the refusal, since the counter starts at 1.
  return {hot_key_status::paramErr, 0};
}

std::int32_t UnavailableGlobalInput::unregisterHotKey(std::uint64_t) {
  // No registration ever succeeds, so every reference is invalid.
  return hot_key_status::eventHotKeyInvalidErr;
}

std::uint64_t UnavailableGlobalInput::installHandler(EventTypes, Handler) { return nextReference_++; }

std::optional<foundation::PlistValue> UnavailableGlobalInput::symbolicHotKeys() const {
  // An empty array rather than nothing: there are no system hot keys to conflict with.
  return foundation::PlistValue(foundation::PlistValue::Array{});
}

std::shared_ptr<const KeyboardLayout> UnavailableGlobalInput::currentKeyboardLayout() const {
  return KeyboardLayout::unitedStates();
}

std::optional<std::string> UnavailableGlobalInput::bindingNote(const std::string& name) const {
  // For example, a name "show" yields a note asking the person to bind the command line that
  // `hotKeyCommandLine("show")` builds.
  if (!offersCommandLine_) return std::nullopt;
  return "To use this shortcut, bind the command line \"" + hotKeyCommandLine(name) +
         "\" to it in the desktop's own keyboard settings.";
}

std::size_t UnavailableGlobalInput::addEventObserver(EventObserver) {
  return static_cast<std::size_t>(nextReference_++);
}

void UnavailableGlobalInput::removeEventObserver(std::size_t) {}

bool UnavailableGlobalInput::postKeyboardEvent(int, const InputEvent&) { return false; }

}  // namespace desktop::x11
