/*
 * Keeps this program's global hot keys in a process-wide table keyed by a growing id, and connects
 * them to the system hot-key service. installHotKey registers a combination under the program's
 * signature and the next id, and records the shortcut with its actions. It also installs the
 * shared event handler the first time that succeeds. hotKeyEventHandler maps an event's id back
 * through the same table to run the matching action. removeHotKey unregisters records and forgets
 * them, while isHeldByAnotherProgram and systemHotKeyShortcuts only query the service.
 */
#include "KeyboardShortcuts/carbon_keyboard_shortcuts.h"

#include <array>
#include <limits>

#include "platform/foundation/log.h"

namespace KeyboardShortcuts {
namespace {

// The shared table: records by id, the last id handed out, and the event handler, which stays
// unset until an installation succeeds.
struct State {
  std::map<std::int64_t, std::shared_ptr<HotKey>> hotKeys;
  std::int64_t hotKeyIdCounter = 0;
  std::optional<carbon::EventHandlerRef> installedEventHandler;
};

State& state() {
  // Allocated and never deleted, so no destructor runs on it at process exit.
  static State* instance = new State;  // lives for the whole process
  return *instance;
}

// The service takes unsigned 32-bit values: for example -1 and 4294967296 fail, while 0 and
// 4294967295 pass.
bool fitsInUInt32(std::int64_t value) {
  return value >= 0 && value <= std::int64_t{std::numeric_limits<std::uint32_t>::max()};
}

}  // namespace

carbon::OSStatus CarbonKeyboardShortcuts::installHotKey(const Shortcut& shortcut, HotKey::Action onKeyDown,
                                                        HotKey::Action onKeyUp) {
  auto& s = state();
  // The id is taken before the checks, so a rejected call still uses it up: after a paramErr for
  // id 3, the next install gets 4.
  const std::int64_t id = ++s.hotKeyIdCounter;
  if (!fitsInUInt32(shortcut.carbonKeyCode) || !fitsInUInt32(shortcut.carbonModifiers) || !fitsInUInt32(id)) {
    return carbon::paramErr;
  }
  const auto target = carbon::getEventDispatcherTarget();
  carbon::EventHotKeyRef reference;
  const auto status = carbon::registerEventHotKey(
      static_cast<std::uint32_t>(shortcut.carbonKeyCode),
      static_cast<std::uint32_t>(shortcut.carbonModifiers),
      carbon::EventHotKeyID{kSignature, static_cast<std::uint32_t>(id)}, target, 0, &reference);
  if (status != carbon::noErr) return status;
  // A success without a reference is reported as failure, so no record ever holds an empty
  // reference.
  if (!reference) return carbon::eventInternalErr;

  s.hotKeys[id] = std::make_shared<HotKey>(shortcut, id, reference, std::move(onKeyDown), std::move(onKeyUp));

  // Installed once per process. If the target is null or installation fails, the hot key stays
  // registered, and a later install tries again.
  if (!s.installedEventHandler && target) {
    static constexpr std::array<carbon::EventTypeSpec, 2> kEventTypes{{
        {carbon::kEventClassKeyboard, carbon::kEventHotKeyPressed},
        {carbon::kEventClassKeyboard, carbon::kEventHotKeyReleased},
    }};
    carbon::EventHandlerRef handler;
    if (carbon::installEventHandler(target, &hotKeyEventHandler, kEventTypes, nullptr, &handler) ==
        carbon::noErr) {
      s.installedEventHandler = handler;
    }
  }
  return carbon::noErr;
}

void CarbonKeyboardShortcuts::removeHotKey(const Shortcut& shortcut) {
  auto& s = state();
  // Loops over a copy because records are erased from the map during the loop; every record with
  // an equal shortcut goes, not only the first.
  const auto snapshot = s.hotKeys;
  for (const auto& [id, hotKey] : snapshot) {
    if (hotKey->shortcut != shortcut) continue;
    carbon::unregisterEventHotKey(hotKey->carbonHotKey);  // a failure leaves nothing to do
    s.hotKeys.erase(id);
  }
}

std::optional<Shortcut> CarbonKeyboardShortcuts::parseSymbolicHotKey(const foundation::PlistValue& entry) {
  const auto* dictionary = entry.dictionaryValue();
  if (!dictionary) return std::nullopt;
  const auto member = [&](const char* key) -> const foundation::PlistValue* {
    const auto found = dictionary->find(key);
    return found == dictionary->end() ? nullptr : &found->second;
  };
  const auto* enabled = member("kHISymbolicHotKeyEnabled");
  // Only an explicit true enables an entry; an entry without the key is skipped.
  if (!enabled || enabled->boolValue() != true) return std::nullopt;
  const auto* code = member("kHISymbolicHotKeyCode");
  // Only the presence of a whole number is checked, so a code of 0 still yields a shortcut.
  if (!code || !code->integerValue()) return std::nullopt;
  const auto* modifiers = member("kHISymbolicHotKeyModifiers");
  if (!modifiers || !modifiers->integerValue()) return std::nullopt;
  return Shortcut(*code->integerValue(), *modifiers->integerValue());
}

std::vector<Shortcut> CarbonKeyboardShortcuts::systemHotKeyShortcuts() {
  std::optional<foundation::PlistValue> list;
  // A failed copy, or a list that is not an array, gives an empty result rather than an error.
  if (carbon::copySymbolicHotKeys(&list) != carbon::noErr || !list) return {};
  const auto* entries = list->arrayValue();
  if (!entries) return {};
  // Every entry must be a dictionary, as the system describes the list; otherwise it is not read at all.
  for (const auto& entry : *entries) {
    if (!entry.isDictionary()) return {};
  }
  std::vector<Shortcut> shortcuts;
  for (const auto& entry : *entries) {
    if (auto shortcut = parseSymbolicHotKey(entry)) shortcuts.push_back(*shortcut);
  }
  return shortcuts;
}

bool CarbonKeyboardShortcuts::isHeldByAnotherProgram(const Shortcut& shortcut) {
  if (!fitsInUInt32(shortcut.carbonKeyCode) || !fitsInUInt32(shortcut.carbonModifiers)) return false;
  const auto target = carbon::getEventDispatcherTarget();
  if (!target) return false;
  // Id 0 is never one of this program's hot keys, so a press in the moment the trial lasts runs nothing.
  carbon::EventHotKeyRef reference;
  const auto status =
      carbon::registerEventHotKey(static_cast<std::uint32_t>(shortcut.carbonKeyCode),
                                  static_cast<std::uint32_t>(shortcut.carbonModifiers),
                                  carbon::EventHotKeyID{kSignature, 0}, target, 0, &reference);
  // A reference that came back is unregistered at once, so a successful trial holds nothing. Any
  // status other than eventHotKeyExistsErr, paramErr included, counts as not held.
  if (reference) carbon::unregisterEventHotKey(reference);
  return status == carbon::eventHotKeyExistsErr;
}

std::optional<std::string> CarbonKeyboardShortcuts::hotKeysUnavailableReason() {
  return carbon::hotKeysUnavailableReason();
}

carbon::OSStatus CarbonKeyboardShortcuts::hotKeyEventHandler(carbon::EventRef event,
                                                             void* /*userData*/) noexcept {
  if (!event) return carbon::eventNotHandledErr;
  carbon::EventHotKeyID hotKeyID;
  const auto status =
      carbon::getEventParameter(event, carbon::kEventParamDirectObject, carbon::typeEventHotKeyID, &hotKeyID);
  if (status != carbon::noErr) return status;
  // Events carrying another signature are not this program's; eventNotHandledErr lets the service
  // pass them on.
  if (hotKeyID.signature != kSignature) return carbon::eventNotHandledErr;
  const auto& hotKeys = state().hotKeys;
  // The 32-bit id from the event widens to the table's int64 key; ids unknown here, such as 0 from
  // a trial, are not handled.
  const auto found = hotKeys.find(hotKeyID.id);
  if (found == hotKeys.end()) return carbon::eventNotHandledErr;
  // The record stays alive while its action runs, even if the action removes it.
  const std::shared_ptr<HotKey> hotKey = found->second;
  // The function is noexcept, so an exception escaping an action would call std::terminate; each
  // one is logged instead.
  try {
    switch (carbon::getEventKind(event)) {
      case carbon::kEventHotKeyPressed:
        if (hotKey->onKeyDown) hotKey->onKeyDown(hotKey->shortcut);
        break;
      case carbon::kEventHotKeyReleased:
        if (hotKey->onKeyUp) hotKey->onKeyUp(hotKey->shortcut);
        break;
      default:
        return carbon::eventNotHandledErr;
    }
  } catch (const std::exception& failure) {
    foundation::log(std::string("KeyboardShortcuts: a hot-key action failed: ") + failure.what());
  } catch (...) {
    foundation::log("KeyboardShortcuts: a hot-key action failed");
  }
  // A failed action still returns noErr, since the event did belong to one of this program's hot
  // keys.
  return carbon::noErr;
}

const std::map<std::int64_t, std::shared_ptr<HotKey>>& CarbonKeyboardShortcuts::hotKeys() {
  return state().hotKeys;
}

void CarbonKeyboardShortcuts::resetForTesting() {
  auto& s = state();
  s.hotKeys.clear();
  s.hotKeyIdCounter = 0;
  // With the handler forgotten, the next successful install installs a handler again.
  s.installedEventHandler.reset();
}

}  // namespace KeyboardShortcuts
