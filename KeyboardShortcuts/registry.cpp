#include "KeyboardShortcuts/registry.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "KeyboardShortcuts/carbon_keyboard_shortcuts.h"
#include "platform/foundation/clock.h"  // durationFromSeconds
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"  // assertMainThread
#include "platform/foundation/user_defaults.h"

namespace KeyboardShortcuts {
namespace {

struct PlainEntry {
  Name name;
  std::vector<Action> actions;  // in the order they were added
};

struct StreamEntry {
  Name name;
  std::vector<std::pair<foundation::UUID, Action>> actions;  // one per open stream
};

// Main-thread state (see registry.h). Names are kept in the order they first appeared, so dispatch
// visits them in a repeatable order.
struct Registry {
  std::unordered_set<Shortcut> registeredShortcuts;
  // Shortcuts the system refused, each told in the log once: not again until the shortcut is given up or
  // accepted.
  std::unordered_set<Shortcut> refusedShortcuts;
  // Of those, the ones another program holds: taken as soon as that program lets them go.
  std::unordered_set<Shortcut> heldElsewhere;
  std::vector<PlainEntry> keyDownHandlers;
  std::vector<PlainEntry> keyUpHandlers;
  std::vector<StreamEntry> streamKeyDownHandlers;
  std::vector<StreamEntry> streamKeyUpHandlers;
  std::map<std::string, std::string> descriptions;  // by raw value
  bool isPaused = false;
  // A retry of the refused shortcuts waits on the main queue.
  bool isRetryScheduled = false;
};

Registry& registry() {
  static Registry* instance = new Registry;  // lives for the whole process
  return *instance;
}

std::vector<PlainEntry>& plainTable(EventType type) {
  return type == EventType::keyDown ? registry().keyDownHandlers : registry().keyUpHandlers;
}

std::vector<StreamEntry>& streamTable(EventType type) {
  return type == EventType::keyDown ? registry().streamKeyDownHandlers : registry().streamKeyUpHandlers;
}

template <class Entry>
auto findEntry(std::vector<Entry>& table, const Name& name) {
  return std::find_if(table.begin(), table.end(), [&](const Entry& entry) { return entry.name == name; });
}

template <class Entry>
void collectNames(const std::vector<Entry>& table, std::vector<Name>& names) {
  for (const auto& entry : table) {
    if (std::find(names.begin(), names.end(), entry.name) == names.end()) names.push_back(entry.name);
  }
}

std::vector<Name> namesWithHandlers() {
  std::vector<Name> names;
  collectNames(registry().keyDownHandlers, names);
  collectNames(registry().keyUpHandlers, names);
  return names;
}

std::vector<Name> namesWithStreamHandlers() {
  std::vector<Name> names;
  collectNames(registry().streamKeyDownHandlers, names);
  collectNames(registry().streamKeyUpHandlers, names);
  return names;
}

// The names with actions or streams.
std::vector<Name> namesWithHandlersOrStreams() {
  auto names = namesWithHandlers();
  collectNames(registry().streamKeyDownHandlers, names);
  collectNames(registry().streamKeyUpHandlers, names);
  return names;
}

// Whether a name other than `except` that has actions or streams stores `shortcut`: its hot key is then
// still needed when `except` stops using the shortcut.
bool isUsedByOtherName(const Shortcut& shortcut, const Name& except) {
  const auto names = namesWithHandlersOrStreams();
  return std::any_of(names.begin(), names.end(), [&](const Name& name) {
    return !(name == except) && readStoredShortcut(name) == shortcut;
  });
}

void scheduleRetry() {
  auto& r = registry();
  if (r.isRetryScheduled || CarbonKeyboardShortcuts::hotKeysUnavailableReason()) return;
  r.isRetryScheduled = true;
  foundation::RunLoop::main().asyncAfter(foundation::durationFromSeconds(kRefusedRetryInterval), [] {
    registry().isRetryScheduled = false;
    retryRefusedShortcuts();
  });
}

// Registers the shortcut's hot key with the system. A refusal is logged the first time, unless no hot key
// can work in this session at all (which the program said when it started).
bool installHotKey(const Shortcut& shortcut) {
  const auto status = CarbonKeyboardShortcuts::installHotKey(
      shortcut, [](const Shortcut& pressed) { dispatchHotKey(pressed, EventType::keyDown); },
      [](const Shortcut& pressed) { dispatchHotKey(pressed, EventType::keyUp); });
  auto& refused = registry().refusedShortcuts;
  if (status == carbon::noErr) {
    refused.erase(shortcut);
    registry().heldElsewhere.erase(shortcut);
    return true;
  }
  if (refused.insert(shortcut).second && !CarbonKeyboardShortcuts::hotKeysUnavailableReason()) {
    foundation::log(
        "The global hot key " + shortcut.description() + " does nothing: " +
        (status == carbon::eventHotKeyExistsErr ? "another program holds it." : "the desktop refused it."));
  }
  if (status == carbon::eventHotKeyExistsErr) {
    registry().heldElsewhere.insert(shortcut);
    scheduleRetry();
  }
  return false;
}

// Announces a change of every name with actions or streams that stores the shortcut.
void announceNamesStoring(const Shortcut& shortcut) {
  for (const auto& name : namesWithHandlersOrStreams()) {
    if (readStoredShortcut(name) == shortcut) postShortcutChange(name);
  }
}

// Tells the desktop the names with actions or streams, with their descriptions and stored shortcuts, for
// a desktop that binds names rather than combinations.
void bindNamesWithDesktop() {
  const auto names = namesWithHandlersOrStreams();
  std::vector<desktop::NamedHotKey> hotKeys;
  for (const auto& name : names) {
    desktop::NamedHotKey hotKey{name.rawValue, name.rawValue, std::nullopt};
    if (const auto found = registry().descriptions.find(name.rawValue);
        found != registry().descriptions.end())
      hotKey.description = found->second;
    if (const auto shortcut = readStoredShortcut(name))
      hotKey.combination = std::pair{static_cast<std::uint32_t>(shortcut->carbonKeyCode),
                                     static_cast<std::uint32_t>(shortcut->carbonModifiers)};
    hotKeys.push_back(std::move(hotKey));
  }
  carbon::bindNamedHotKeys(hotKeys);
}

void addHandler(EventType type, const Name& name, Action action) {
  foundation::assertMainThread();
  auto& table = plainTable(type);
  auto entry = findEntry(table, name);
  if (entry == table.end()) {
    table.push_back({name, {}});
    entry = std::prev(table.end());
  }
  entry->actions.push_back(std::move(action));
  registerName(name);
  bindNamesWithDesktop();
}

}  // namespace

std::optional<Shortcut> readStoredShortcut(const Name& name) {
  const auto text = foundation::UserDefaults::standard()->stringForKey(name.storageKey());
  if (!text) return std::nullopt;
  return shortcutFromJsonText(*text);
}

void storeShortcut(const Shortcut& shortcut, const Name& name) {
  std::string text;
  try {
    text = jsonText(shortcut);
  } catch (const std::exception&) {
    return;
  }
  if (const auto old = readStoredShortcut(name); old && !isUsedByOtherName(*old, name)) {
    unregisterShortcut(*old);
  }
  registerShortcut(shortcut);
  foundation::UserDefaults::standard()->setObject(foundation::PlistValue(text), name.storageKey());
  bindNamesWithDesktop();
  postShortcutChange(name);
}

void setOrClearShortcut(const std::optional<Shortcut>& shortcut, const Name& name) {
  if (shortcut) {
    storeShortcut(*shortcut, name);
    return;
  }
  const auto old = readStoredShortcut(name);
  if (!old) return;
  foundation::UserDefaults::standard()->setObject(foundation::PlistValue(false), name.storageKey());
  if (!isUsedByOtherName(*old, name)) unregisterShortcut(*old);
  bindNamesWithDesktop();
  postShortcutChange(name);
}

void reset(const std::vector<Name>& names) {
  for (const auto& name : names) setOrClearShortcut(name.defaultShortcut, name);
}

void registerName(const Name& name) {
  if (const auto shortcut = readStoredShortcut(name)) registerShortcut(*shortcut);
}

void unregisterName(const Name& name) {
  if (const auto shortcut = readStoredShortcut(name)) unregisterShortcut(*shortcut);
}

void addKeyDownHandler(const Name& name, Action action) {
  addHandler(EventType::keyDown, name, std::move(action));
}

void addKeyUpHandler(const Name& name, Action action) {
  addHandler(EventType::keyUp, name, std::move(action));
}

void removeAllHandlers() {
  foundation::assertMainThread();
  auto shortcuts = shortcutsWithHandlers();
  shortcuts.merge(shortcutsWithStreamHandlers());
  for (const auto& shortcut : shortcuts) unregisterShortcut(shortcut);
  registry().keyDownHandlers.clear();
  registry().keyUpHandlers.clear();
  bindNamesWithDesktop();
}

bool isPaused() { return registry().isPaused; }

void setPaused(bool paused) {
  foundation::assertMainThread();
  auto& r = registry();
  if (r.isPaused == paused) return;
  r.isPaused = paused;
  // While paused the system holds none of this program's hot keys, so that a recorder hears every
  // combination, one of this program's own too; they are taken again when the pause ends.
  const std::vector<Shortcut> shortcuts(r.registeredShortcuts.begin(), r.registeredShortcuts.end());
  for (const auto& shortcut : shortcuts) {
    if (paused) {
      CarbonKeyboardShortcuts::removeHotKey(shortcut);
    } else if (!installHotKey(shortcut)) {
      r.registeredShortcuts.erase(shortcut);
    }
  }
  if (!paused) retryRefusedShortcuts();
}

void registerShortcut(const Shortcut& shortcut) {
  foundation::assertMainThread();
  auto& registered = registry().registeredShortcuts;
  if (registered.contains(shortcut)) return;
  // While paused, the hot key is taken with the others when the pause ends.
  if (registry().isPaused || installHotKey(shortcut)) registered.insert(shortcut);
}

void unregisterShortcut(const Shortcut& shortcut) {
  foundation::assertMainThread();
  CarbonKeyboardShortcuts::removeHotKey(shortcut);
  registry().registeredShortcuts.erase(shortcut);
  registry().refusedShortcuts.erase(shortcut);
  registry().heldElsewhere.erase(shortcut);
}

const std::unordered_set<Shortcut>& registeredShortcuts() { return registry().registeredShortcuts; }

bool isShortcutHeldElsewhere(const Name& name) {
  const auto shortcut = readStoredShortcut(name);
  return shortcut && registry().heldElsewhere.contains(*shortcut);
}

void retryRefusedShortcuts() {
  foundation::assertMainThread();
  auto& r = registry();
  // While paused the system holds none of them; the pause's end takes them.
  if (r.isPaused) return;
  const std::vector<Shortcut> held(r.heldElsewhere.begin(), r.heldElsewhere.end());
  for (const auto& shortcut : held) {
    if (!installHotKey(shortcut)) continue;
    r.registeredShortcuts.insert(shortcut);
    announceNamesStoring(shortcut);
  }
}

std::vector<Shortcut> storedShortcuts(const std::vector<Name>& names) {
  std::vector<Shortcut> shortcuts;
  for (const auto& name : names) {
    if (auto shortcut = readStoredShortcut(name)) shortcuts.push_back(*shortcut);
  }
  return shortcuts;
}

std::unordered_set<Shortcut> shortcutsWithHandlers() {
  const auto shortcuts = storedShortcuts(namesWithHandlers());
  return {shortcuts.begin(), shortcuts.end()};
}

std::unordered_set<Shortcut> shortcutsWithStreamHandlers() {
  const auto shortcuts = storedShortcuts(namesWithStreamHandlers());
  return {shortcuts.begin(), shortcuts.end()};
}

void postShortcutChange(const Name& name) {
  foundation::NotificationCenter::defaultCenter().post(kShortcutByNameDidChange, nullptr,
                                                       foundation::UserInfo{{"name", name}});
}

void dispatchHotKey(const Shortcut& shortcut, EventType type) {
  foundation::assertMainThread();
  if (registry().isPaused) return;
  // Snapshots: an action may add or remove actions, streams or names while the tables are walked.
  const auto plain = plainTable(type);
  for (const auto& entry : plain) {
    if (readStoredShortcut(entry.name) != shortcut) continue;
    for (const auto& action : entry.actions) action();
  }
  const auto streams = streamTable(type);
  for (const auto& entry : streams) {
    if (readStoredShortcut(entry.name) != shortcut) continue;
    for (const auto& [id, action] : entry.actions) action();
  }
}

void dispatchName(const Name& name, EventType type) {
  foundation::assertMainThread();
  if (registry().isPaused) return;
  // Snapshots, as in dispatchHotKey.
  auto plain = plainTable(type);
  if (const auto entry = findEntry(plain, name); entry != plain.end())
    for (const auto& action : entry->actions) action();
  auto streams = streamTable(type);
  if (const auto entry = findEntry(streams, name); entry != streams.end())
    for (const auto& [id, action] : entry->actions) action();
}

void setDescription(const Name& name, std::string description) {
  foundation::assertMainThread();
  auto& descriptions = registry().descriptions;
  if (const auto found = descriptions.find(name.rawValue);
      found != descriptions.end() && found->second == description)
    return;
  descriptions[name.rawValue] = std::move(description);
  bindNamesWithDesktop();
}

void addStreamHandler(EventType type, const Name& name, const foundation::UUID& id, Action action) {
  foundation::assertMainThread();
  auto& table = streamTable(type);
  auto entry = findEntry(table, name);
  if (entry == table.end()) {
    table.push_back({name, {}});
    entry = std::prev(table.end());
  }
  entry->actions.emplace_back(id, std::move(action));
}

void removeStreamHandler(EventType type, const Name& name, const foundation::UUID& id) {
  foundation::assertMainThread();
  auto& table = streamTable(type);
  const auto entry = findEntry(table, name);
  if (entry == table.end()) return;
  std::erase_if(entry->actions, [&](const auto& pair) { return pair.first == id; });
  if (entry->actions.empty()) table.erase(entry);
}

std::size_t streamHandlerCount(EventType type, const Name& name) {
  auto& table = streamTable(type);
  const auto entry = findEntry(table, name);
  return entry == table.end() ? 0 : entry->actions.size();
}

void unregisterNameIfUnused(const Name& name) {
  const auto shortcut = readStoredShortcut(name);
  if (!shortcut) return;
  if (shortcutsWithHandlers().contains(*shortcut) || shortcutsWithStreamHandlers().contains(*shortcut))
    return;
  unregisterShortcut(*shortcut);
}

namespace detail {

void resetRegistryForTesting() {
  auto& r = registry();
  r.registeredShortcuts.clear();
  r.refusedShortcuts.clear();
  r.heldElsewhere.clear();
  r.keyDownHandlers.clear();
  r.keyUpHandlers.clear();
  r.streamKeyDownHandlers.clear();
  r.streamKeyUpHandlers.clear();
  r.descriptions.clear();
  r.isPaused = false;
  r.isRetryScheduled = false;
  CarbonKeyboardShortcuts::resetForTesting();
}

}  // namespace detail
}  // namespace KeyboardShortcuts
