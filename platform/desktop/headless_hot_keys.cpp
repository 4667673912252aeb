/*
 * Plays the system hot-key service in memory. Registrations and handlers are kept in lists, press
 * and release turn a key into hot-key IDs through heldKeys_, and deliver hands each ID to the
 * handlers installed for its event type. One mutex guards all state, but handlers and the binding
 * notification run only after it is released, so they may call back into this object. The
 * remaining members just store values that a test sets and the program reads.
 */
#include "platform/desktop/headless_hot_keys.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/foundation/notification_center.h"

namespace desktop {
namespace {

// References are unique across desktops, so a reference kept from an earlier desktop never names a
// registration or handler of the current one.
std::uint64_t nextReference() {
  // The counter is static and atomic, so every instance and thread draws from one sequence.
  // Pre-increment makes the first reference 1. Registrations and handlers share the sequence, so
  // their references never coincide.
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

}  // namespace

HeadlessHotKeys::RegistrationResult HeadlessHotKeys::registerHotKey(std::uint32_t keyCode,
                                                                    std::uint32_t modifiers,
                                                                    HotKeyID hotKeyID,
                                                                    std::uint32_t /*options*/) {
  std::lock_guard lock(mutex_);
  // This is checked before the reservation, so an unavailable session answers paramErr even for a
  // combination that is held elsewhere. The options argument is ignored, and a repeated
  // combination simply gets another entry with its own reference.
  if (whyUnavailable_) return {hot_key_status::paramErr, 0};
  if (reservedCombinations_.contains({keyCode, modifiers})) {
    return {hot_key_status::eventHotKeyExistsErr, 0};
  }
  const std::uint64_t reference = nextReference();
  registrations_.push_back({keyCode, modifiers, hotKeyID, reference});
  return {hot_key_status::noErr, reference};
}

std::int32_t HeadlessHotKeys::unregisterHotKey(std::uint64_t reference) {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(registrations_.begin(), registrations_.end(),
                                  [&](const Registration& r) { return r.reference == reference; });
  // References are unique, so at most one registration matches.
  if (found == registrations_.end()) return hot_key_status::eventHotKeyInvalidErr;
  registrations_.erase(found);
  return hot_key_status::noErr;
}

std::vector<HeadlessHotKeys::Registration> HeadlessHotKeys::registrations() const {
  std::lock_guard lock(mutex_);
  return registrations_;
}

std::uint64_t HeadlessHotKeys::installHandler(EventTypes eventTypes, Handler handler) {
  std::lock_guard lock(mutex_);
  const std::uint64_t reference = nextReference();
  // handlers_ is ordered by reference, and references only grow, so map order is installation
  // order; deliver depends on this.
  handlers_.emplace(reference, InstalledHandler{std::move(eventTypes), std::move(handler)});
  return reference;
}

bool HeadlessHotKeys::removeHandler(std::uint64_t reference) {
  std::lock_guard lock(mutex_);
  return handlers_.erase(reference) > 0;
}

std::size_t HeadlessHotKeys::handlerCount() const {
  std::lock_guard lock(mutex_);
  return handlers_.size();
}

std::int32_t HeadlessHotKeys::deliver(const HotKeyEvent& event) {
  // Matching handlers are copied under the lock and called after it is released, so a handler may
  // install or remove handlers, or press again, without deadlocking on the non-recursive mutex.
  std::vector<Handler> interested;
  {
    std::lock_guard lock(mutex_);
    // Reverse map order reaches the newest handler first. For example, if handlers 3 and 7 both
    // listen for pressed keyboard events, 7 runs first, and 3 runs only if 7 returns
    // eventNotHandledErr.
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      const auto& types = it->second.eventTypes;
      if (std::find(types.begin(), types.end(), std::pair{event.eventClass, event.eventKind}) !=
          types.end()) {
        interested.push_back(it->second.handler);
      }
    }
  }
  for (const auto& handler : interested) {
    const std::int32_t status = handler(event);
    // Any other status, success or an error, stops delivery and is returned.
    if (status != hot_key_status::eventNotHandledErr) return status;
  }
  return hot_key_status::eventNotHandledErr;
}

std::vector<std::int32_t> HeadlessHotKeys::deliverAll(const std::vector<HotKeyID>& hotKeyIDs,
                                                      std::uint32_t kind) {
  std::vector<std::int32_t> statuses;
  // Each ID is delivered on its own, and each status sits at the same index as its ID.
  for (const auto& hotKeyID : hotKeyIDs)
    statuses.push_back(deliver({HotKeyEvent::kKeyboardClass, kind, hotKeyID}));
  return statuses;
}

std::vector<std::int32_t> HeadlessHotKeys::press(std::uint32_t keyCode, std::uint32_t modifiers) {
  std::vector<HotKeyID> pressed;
  {
    std::lock_guard lock(mutex_);
    std::vector<HotKeyID> matching;
    // Both key code and modifiers must be equal, so the same key with other modifiers does not
    // match.
    for (const auto& registration : registrations_) {
      if (registration.keyCode == keyCode && registration.modifiers == modifiers)
        matching.push_back(registration.hotKeyID);
    }
    // heldKeys_ decides which IDs this press delivers and keeps them for the key, so release can
    // report them later.
    pressed = heldKeys_.press(keyCode, std::move(matching));
  }
  return deliverAll(pressed, HotKeyEvent::kPressedKind);
}

std::vector<std::int32_t> HeadlessHotKeys::release(std::uint32_t keyCode, std::uint32_t /*modifiers*/) {
  std::vector<HotKeyID> released;
  {
    std::lock_guard lock(mutex_);
    // The IDs come only from what heldKeys_ recorded, not from the ignored modifiers.
    released = heldKeys_.release(keyCode);
  }
  return deliverAll(released, HotKeyEvent::kReleasedKind);
}

void HeadlessHotKeys::reserveCombination(std::uint32_t keyCode, std::uint32_t modifiers) {
  std::lock_guard lock(mutex_);
  reservedCombinations_.insert({keyCode, modifiers});
}

void HeadlessHotKeys::releaseCombination(std::uint32_t keyCode, std::uint32_t modifiers) {
  std::lock_guard lock(mutex_);
  // The set holds one entry per combination, so a single release frees it however often it was
  // reserved.
  reservedCombinations_.erase({keyCode, modifiers});
}

std::optional<foundation::PlistValue> HeadlessHotKeys::symbolicHotKeys() const {
  std::lock_guard lock(mutex_);
  return symbolicHotKeys_;
}

void HeadlessHotKeys::setSymbolicHotKeys(std::optional<foundation::PlistValue> list) {
  std::lock_guard lock(mutex_);
  symbolicHotKeys_ = std::move(list);
}

foundation::PlistValue HeadlessHotKeys::symbolicHotKey(bool isEnabled, std::int64_t keyCode,
                                                       std::int64_t modifiers) {
  return foundation::PlistValue(foundation::PlistValue::Dictionary{
      {"kHISymbolicHotKeyEnabled", foundation::PlistValue(isEnabled)},
      {"kHISymbolicHotKeyCode", foundation::PlistValue(keyCode)},
      {"kHISymbolicHotKeyModifiers", foundation::PlistValue(modifiers)},
  });
}

std::shared_ptr<const KeyboardLayout> HeadlessHotKeys::currentKeyboardLayout() const {
  std::lock_guard lock(mutex_);
  return keyboardLayout_;
}

std::optional<std::string> HeadlessHotKeys::whyUnavailable() const {
  std::lock_guard lock(mutex_);
  return whyUnavailable_;
}

void HeadlessHotKeys::setWhyUnavailable(std::optional<std::string> reason) {
  std::lock_guard lock(mutex_);
  whyUnavailable_ = std::move(reason);
}

void HeadlessHotKeys::bindNamedHotKeys(const std::vector<NamedHotKey>& hotKeys) {
  std::lock_guard lock(mutex_);
  namedHotKeys_ = hotKeys;
}

std::vector<NamedHotKey> HeadlessHotKeys::namedHotKeys() const {
  std::lock_guard lock(mutex_);
  return namedHotKeys_;
}

std::optional<std::string> HeadlessHotKeys::boundTrigger(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto found = boundTriggers_.find(name);
  if (found == boundTriggers_.end()) return std::nullopt;
  return found->second;
}

void HeadlessHotKeys::setBoundTrigger(const std::string& name, std::optional<std::string> trigger) {
  {
    std::lock_guard lock(mutex_);
    if (trigger) {
      // A trigger replaces any earlier one for the name; nullopt removes the name.
      boundTriggers_[name] = *trigger;
    } else {
      boundTriggers_.erase(name);
    }
  }
  // The notification is posted after the lock is released, so an observer reading boundTrigger
  // does not block on mutex_.
  foundation::NotificationCenter::defaultCenter().post(kHotKeyBindingsDidChange);
}

std::optional<std::string> HeadlessHotKeys::bindingNote(const std::string&) const {
  std::lock_guard lock(mutex_);
  // The name is ignored: every name gets the same note.
  return bindingNote_;
}

void HeadlessHotKeys::setBindingNote(std::optional<std::string> note) {
  std::lock_guard lock(mutex_);
  bindingNote_ = std::move(note);
}

void HeadlessHotKeys::setCurrentKeyboardLayout(std::shared_ptr<const KeyboardLayout> layout) {
  // Declared before the guard, so it is destroyed after the guard unlocks.
  std::shared_ptr<const KeyboardLayout> replaced;  // released outside the lock
  std::lock_guard lock(mutex_);
  replaced = std::exchange(keyboardLayout_, std::move(layout));
}

}  // namespace desktop
