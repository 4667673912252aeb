// Named shortcuts: their three stored states, registration while needed, and dispatch to actions.
#include "KeyboardShortcuts/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hot_key_fixture.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"

namespace {
namespace QUILLO_UNITY_ID {

using foundation::PlistValue;
using KeyboardShortcuts::Name;
using KeyboardShortcuts::Shortcut;

// Modifier values use the carbon bits defined in the model test: 0x300 is Command (0x100) plus
// Shift (0x200), and 0x1800 is Control (0x1000) plus Option (0x800). Key codes 40, 49, 96 and 5
// are K, Space, F5 and G, so kControlOptionG shows in the log as ⌃⌥G.
const Shortcut kCommandShiftK(40, 0x300);
const Shortcut kControlOptionSpace(49, 0x1800);
const Shortcut kF5(96, 0);
const Shortcut kControlOptionG(5, 0x1800);
// The exact line expected in the log each time registering kControlOptionG is refused because the
// combination is reserved. Tests compare whole lines, so a change to the message wording must be
// made here too.
const std::string kControlOptionGHeldElsewhere =
    "The global hot key ⌃⌥G does nothing: another program holds it.";

// Builds on the hot-key fixture and adds an observer of kShortcutByNameDidChange. Each test can
// then check which names were announced, in what order and how many times.
class Registry : public HotKeyTest {
 protected:
  // The observer is added before any test body runs. Posts caused by constructing a Name with a
  // default, as in the default test below, are therefore caught too.
  Registry() {
    observation_ = foundation::NotificationCenter::defaultCenter().addObserver(
        KeyboardShortcuts::kShortcutByNameDidChange, nullptr, nullptr,
        [this](const foundation::Notification& n) {
          // A notification without a name in its user info is recorded as "<no name>" rather than
          // skipped, so it still shows up as an unexpected entry in posted_.
          const auto name = n.userInfoValue<Name>("name");
          posted_.push_back(name ? name->rawValue : "<no name>");
        });
  }

  // Reads the raw stored value under the name's storage key without parsing it. Tests can then see
  // false, damaged values and the exact JSON text.
  std::optional<PlistValue> stored(const Name& name) const {
    return defaults_->objectForKey(name.storageKey());
  }
  // Requires both views to agree: the registry lists the shortcut, and the hot-key fixture has at
  // least one id for it. Either can hold alone, during a refusal or a pause, as later tests show.
  bool isRegistered(const Shortcut& shortcut) const {
    return KeyboardShortcuts::registeredShortcuts().contains(shortcut) && !registeredIds(shortcut).empty();
  }
  // Adds key-down and key-up actions that record "<what> down" and "<what> up".
  void addLoggingHandlers(const Name& name, const std::string& what) {
    // `what` is captured by value, so the actions stay valid after the caller's string is gone.
    KeyboardShortcuts::addKeyDownHandler(name, [this, what] { log_.push_back(what + " down"); });
    KeyboardShortcuts::addKeyUpHandler(name, [this, what] { log_.push_back(what + " up"); });
  }
  void pressAndRelease(const Shortcut& shortcut) {
    press(shortcut);
    release(shortcut);
  }

  foundation::ObserverToken observation_;
  // Names taken from each change notification, in posting order.
  std::vector<std::string> posted_;
  // Entries written by actions, such as "chat down", in the order the actions ran.
  std::vector<std::string> log_;
};

// A name with no default and nothing stored reads as nullopt. Clearing or resetting it writes no
// value and posts nothing, because nothing changes.
TEST_F(Registry, ANameNeverSetHasNoShortcutAndClearingItDoesNothing) {
  const Name name("openChat");
  EXPECT_EQ(name.storageKey(), "KeyboardShortcuts_openChat");
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(name), std::nullopt);
  KeyboardShortcuts::setOrClearShortcut(std::nullopt, name);
  KeyboardShortcuts::reset({name});
  EXPECT_EQ(stored(name), std::nullopt);
  EXPECT_TRUE(posted_.empty());
}

// The stored value is the JSON text itself, key code first. 0x300 appears as 768 in decimal.
// Registration happens at store time even though no action exists yet.
TEST_F(Registry, StoringKeepsTheJsonTextRegistersAndAnnounces) {
  const Name name("openChat");
  KeyboardShortcuts::storeShortcut(Shortcut(0, 0x300), name);
  EXPECT_EQ(stored(name), PlistValue(std::string(R"({"carbonKeyCode":0,"carbonModifiers":768})")));
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(name), Shortcut(0, 0x300));
  EXPECT_TRUE(isRegistered(Shortcut(0, 0x300)));  // even without actions
  EXPECT_EQ(posted_, std::vector<std::string>{"openChat"});
}

// Clearing stores false instead of removing the key, which keeps a cleared name apart from one
// never set. The second clear finds false already stored and posts nothing.
TEST_F(Registry, ClearingStoresFalseAndGivesUpTheHotKey) {
  const Name name("openChat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  KeyboardShortcuts::setOrClearShortcut(std::nullopt, name);
  EXPECT_EQ(stored(name), PlistValue(false));
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(name), std::nullopt);
  EXPECT_FALSE(isRegistered(kCommandShiftK));
  EXPECT_EQ(posted_, (std::vector<std::string>{"openChat", "openChat"}));
  KeyboardShortcuts::setOrClearShortcut(std::nullopt, name);  // already cleared: nothing more
  EXPECT_EQ(posted_.size(), 2u);
}

// Constructing a Name with a default writes that default into an empty store, registers it and
// posts once. After a clear, building the same name again leaves false in place, and only reset
// brings the default back.
TEST_F(Registry, ANameWithDefaultStoresItOnlyIntoAnEmptyStore) {
  const Name first("showSidebar", kF5);
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(first), kF5);
  EXPECT_TRUE(isRegistered(kF5));
  EXPECT_EQ(posted_, std::vector<std::string>{"showSidebar"});

  KeyboardShortcuts::setOrClearShortcut(std::nullopt, first);
  const Name again("showSidebar", kF5);
  EXPECT_EQ(stored(again), PlistValue(false));  // a cleared name stays cleared
  EXPECT_EQ(posted_.size(), 2u);

  KeyboardShortcuts::reset({again});
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(again), kF5);
  EXPECT_EQ(Name("showSidebar"), again);  // equality ignores the default
}

// Reset gives a name with a default its default again and gives a name without one false. It posts
// once per name, in argument order.
TEST_F(Registry, ResetGivesEachNameItsDefault) {
  const Name withDefault("a", kF5);
  const Name withoutDefault("b");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, withDefault);
  KeyboardShortcuts::storeShortcut(kControlOptionSpace, withoutDefault);
  // Drops the posts from the two stores so only the posts from reset are compared.
  posted_.clear();
  KeyboardShortcuts::reset({withDefault, withoutDefault});
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(withDefault), kF5);
  EXPECT_EQ(stored(withoutDefault), PlistValue(false));
  EXPECT_EQ(posted_, (std::vector<std::string>{"a", "b"}));
}

// The registration id goes from 1 to 2. A store therefore gives up and retakes the hot key even
// when the value is unchanged, and it posts each time.
TEST_F(Registry, StoringTheSameShortcutAgainRegistersItAnew) {
  const Name name("openChat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  EXPECT_EQ(registeredIds(kCommandShiftK), std::vector<std::uint32_t>{1});
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  EXPECT_EQ(registeredIds(kCommandShiftK), std::vector<std::uint32_t>{2});
  EXPECT_EQ(posted_.size(), 2u);
}

// Key-down actions run on the press alone; key-up actions wait for the release.
TEST_F(Registry, PressRunsKeyDownActionsAndReleaseKeyUpActions) {
  const Name name("openChat");
  addLoggingHandlers(name, "chat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  press(kCommandShiftK);
  EXPECT_EQ(log_, std::vector<std::string>{"chat down"});
  release(kCommandShiftK);
  EXPECT_EQ(log_, (std::vector<std::string>{"chat down", "chat up"}));
}

// A handler added twice is not merged with its twin; handlers run in the order they were added.
TEST_F(Registry, ActionsRunInOrderAndTwiceWhenAddedTwice) {
  const Name name("openChat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  KeyboardShortcuts::addKeyUpHandler(name, [this] { log_.push_back("first"); });
  KeyboardShortcuts::addKeyUpHandler(name, [this] { log_.push_back("second"); });
  KeyboardShortcuts::addKeyUpHandler(name, [this] { log_.push_back("first"); });
  pressAndRelease(kCommandShiftK);
  EXPECT_EQ(log_, (std::vector<std::string>{"first", "second", "first"}));
  EXPECT_EQ(registeredIds(kCommandShiftK).size(), 1u);  // adding actions never registers twice
}

// Writing the JSON straight into the defaults bypasses the registry, so nothing is registered. The
// first action added for the name reads the store and registers it. The second handler that
// addLoggingHandlers adds creates no second id.
TEST_F(Registry, AddingAnActionRegistersAStoredShortcutOnlyOnce) {
  const Name name("openChat");
  defaults_->setObject(PlistValue(KeyboardShortcuts::jsonText(kCommandShiftK)), name.storageKey());
  EXPECT_FALSE(isRegistered(kCommandShiftK));
  addLoggingHandlers(name, "chat");
  EXPECT_TRUE(isRegistered(kCommandShiftK));
  EXPECT_EQ(registeredIds(kCommandShiftK).size(), 1u);
}

// Actions added for a name with nothing stored register nothing. A later store both registers the
// hot key and connects the waiting actions.
TEST_F(Registry, AnActionForANameWithoutShortcutWaitsForOne) {
  const Name name("openChat");
  addLoggingHandlers(name, "chat");
  EXPECT_TRUE(KeyboardShortcuts::registeredShortcuts().empty());
  KeyboardShortcuts::storeShortcut(kF5, name);
  pressAndRelease(kF5);
  EXPECT_EQ(log_, (std::vector<std::string>{"chat down", "chat up"}));
}

// Dispatch compares against the stored value at each press, not the value held at registration
// time. With the store pointing to F5, the still-registered Command-Shift-K runs nothing. Storing
// false between press and release suppresses the key-up action.
TEST_F(Registry, DispatchReadsTheStoredShortcutAtEveryPress) {
  const Name name("openChat");
  addLoggingHandlers(name, "chat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  // Changed behind the registry's back: the registered hot key no longer matches the name.
  defaults_->setObject(PlistValue(KeyboardShortcuts::jsonText(kF5)), name.storageKey());
  pressAndRelease(kCommandShiftK);
  EXPECT_TRUE(log_.empty());
  defaults_->setObject(PlistValue(KeyboardShortcuts::jsonText(kCommandShiftK)), name.storageKey());
  press(kCommandShiftK);
  EXPECT_EQ(log_, std::vector<std::string>{"chat down"});
  defaults_->setObject(PlistValue(false), name.storageKey());
  release(kCommandShiftK);
  EXPECT_EQ(log_, std::vector<std::string>{"chat down"});
}

// Storing a new shortcut unregisters the old one, so pressing the old combination reaches no
// action at all.
TEST_F(Registry, ReplacingAShortcutMovesTheHotKey) {
  const Name name("openChat");
  addLoggingHandlers(name, "chat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  KeyboardShortcuts::storeShortcut(kF5, name);
  EXPECT_FALSE(isRegistered(kCommandShiftK));
  EXPECT_TRUE(press(kCommandShiftK).empty());
  pressAndRelease(kF5);
  EXPECT_EQ(log_, (std::vector<std::string>{"chat down", "chat up"}));
}

// Events that arrive while paused are dropped, not queued. After unpausing and draining the main
// queue the log is still empty; only a fresh press runs the actions.
TEST_F(Registry, PausedDispatchRunsNothingAndQueuesNothing) {
  const Name name("openChat");
  addLoggingHandlers(name, "chat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  KeyboardShortcuts::setPaused(true);
  EXPECT_TRUE(KeyboardShortcuts::isPaused());
  pressAndRelease(kCommandShiftK);
  runMainQueue();
  EXPECT_TRUE(log_.empty());
  KeyboardShortcuts::setPaused(false);
  runMainQueue();
  EXPECT_TRUE(log_.empty());
  press(kCommandShiftK);
  EXPECT_EQ(log_, std::vector<std::string>{"chat down"});
}

// Both names share one registration, and one press runs both sets of actions. Here chat runs
// first, matching the order in which its handlers and store were made.
TEST_F(Registry, TwoNamesSharingAShortcutBothFire) {
  const Name chat("openChat"), sidebar("showSidebar");
  addLoggingHandlers(chat, "chat");
  addLoggingHandlers(sidebar, "sidebar");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, chat);
  KeyboardShortcuts::storeShortcut(kCommandShiftK, sidebar);
  EXPECT_EQ(registeredIds(kCommandShiftK).size(), 1u);
  press(kCommandShiftK);
  EXPECT_EQ(log_, (std::vector<std::string>{"chat down", "sidebar down"}));
}

// A shared shortcut stays registered while any name still uses it. Clearing one name, or replacing
// its shortcut with another, leaves the other name working. Only when the last user clears does
// the hot key go.
TEST_F(Registry, ANameGivingUpASharedShortcutLeavesTheOtherWorking) {
  const Name chat("openChat"), sidebar("showSidebar");
  addLoggingHandlers(chat, "chat");
  addLoggingHandlers(sidebar, "sidebar");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, chat);
  KeyboardShortcuts::storeShortcut(kCommandShiftK, sidebar);

  KeyboardShortcuts::setOrClearShortcut(std::nullopt, chat);
  EXPECT_TRUE(isRegistered(kCommandShiftK));
  pressAndRelease(kCommandShiftK);
  EXPECT_EQ(log_, (std::vector<std::string>{"sidebar down", "sidebar up"}));

  // Chat goes back onto the shared combination and is then replaced, so a replacement, not just a
  // clear, is checked to leave the shared registration alone.
  KeyboardShortcuts::storeShortcut(kCommandShiftK, chat);
  KeyboardShortcuts::storeShortcut(kF5, chat);  // replaced: the other name still uses Command-Shift-K
  log_.clear();
  press(kCommandShiftK);
  press(kF5);
  EXPECT_EQ(log_, (std::vector<std::string>{"sidebar down", "chat down"}));

  KeyboardShortcuts::setOrClearShortcut(std::nullopt, sidebar);  // the last user: now unregistered
  EXPECT_FALSE(isRegistered(kCommandShiftK));
}

// A reserved combination is still stored but is not registered. Once the reservation is released,
// an explicit registerName takes it, and presses then reach the actions.
TEST_F(Registry, ARefusedRegistrationIsTriedAgainLater) {
  const Name name("openChat");
  addLoggingHandlers(name, "chat");
  hotKeys().reserveCombination(40, 0x300);
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(name), kCommandShiftK);  // stored all the same
  EXPECT_FALSE(KeyboardShortcuts::registeredShortcuts().contains(kCommandShiftK));
  hotKeys().releaseCombination(40, 0x300);
  KeyboardShortcuts::registerName(name);
  EXPECT_TRUE(isRegistered(kCommandShiftK));
  press(kCommandShiftK);
  EXPECT_EQ(log_, std::vector<std::string>{"chat down"});
}

TEST_F(Registry, ACombinationAnotherProgramHeldIsTakenSoonAfterItIsFree) {
  // Installs a manual clock, so the retry timer moves only when advance is called.
  auto clock = std::make_shared<foundation::ManualClock>();
  foundation::ScopedClock scopedClock(clock);
  const Name name("openChat");
  hotKeys().reserveCombination(40, 0x300);
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  addLoggingHandlers(name, "chat");
  EXPECT_TRUE(KeyboardShortcuts::isShortcutHeldElsewhere(name));
  // Drops the store's post, so only the post from a successful retry is counted.
  posted_.clear();

  // Still held when the registry looks again: nothing changes.
  clock->advance(foundation::durationFromSeconds(KeyboardShortcuts::kRefusedRetryInterval));
  // Running the main queue after one retry interval triggers the check. The combination is still
  // held, so nothing registers and nothing is posted.
  runMainQueue();
  EXPECT_TRUE(KeyboardShortcuts::isShortcutHeldElsewhere(name));
  EXPECT_TRUE(posted_.empty());

  // The other program lets it go: the next look takes it, and says so.
  hotKeys().releaseCombination(40, 0x300);
  clock->advance(foundation::durationFromSeconds(KeyboardShortcuts::kRefusedRetryInterval));
  // Once the combination is free, the next check registers it and posts the name exactly once.
  runMainQueue();
  EXPECT_FALSE(KeyboardShortcuts::isShortcutHeldElsewhere(name));
  EXPECT_TRUE(isRegistered(kCommandShiftK));
  EXPECT_EQ(posted_, std::vector<std::string>{"openChat"});
  pressAndRelease(kCommandShiftK);
  EXPECT_EQ(log_, (std::vector<std::string>{"chat down", "chat up"}));
}

// unregisterName and registerName affect only the hot key. The stored value is unchanged and no
// change is posted.
TEST_F(Registry, RegisterAndUnregisterNameLeaveStorageAlone) {
  const Name name("openChat");
  addLoggingHandlers(name, "chat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  posted_.clear();
  KeyboardShortcuts::unregisterName(name);
  EXPECT_FALSE(isRegistered(kCommandShiftK));
  EXPECT_TRUE(press(kCommandShiftK).empty());
  KeyboardShortcuts::registerName(name);
  press(kCommandShiftK);
  EXPECT_EQ(log_, std::vector<std::string>{"chat down"});
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(name), kCommandShiftK);
  EXPECT_TRUE(posted_.empty());
}

// removeAllHandlers unregisters the hot key although the stored value stays. Adding one action
// registers it again, and only that new action runs because the old handlers are gone.
TEST_F(Registry, RemovingAllActionsUnregistersUntilAnActionIsAddedAgain) {
  const Name name("openChat");
  addLoggingHandlers(name, "chat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  KeyboardShortcuts::removeAllHandlers();
  EXPECT_FALSE(isRegistered(kCommandShiftK));
  EXPECT_TRUE(KeyboardShortcuts::shortcutsWithHandlers().empty());
  KeyboardShortcuts::addKeyUpHandler(name, [this] { log_.push_back("again"); });
  EXPECT_TRUE(isRegistered(kCommandShiftK));
  pressAndRelease(kCommandShiftK);
  EXPECT_EQ(log_, std::vector<std::string>{"again"});
}

// A missing field, an empty string, a number and true all read as no shortcut. Clearing then
// writes nothing, since nothing reads as set, so the damaged true stays until a real store
// overwrites it.
TEST_F(Registry, ADamagedStoredValueReadsAsNoShortcutUntilReplaced) {
  const Name name("openChat");
  addLoggingHandlers(name, "chat");
  for (const auto& damaged : {PlistValue(std::string("{\"carbonKeyCode\":40}")), PlistValue(std::string("")),
                              PlistValue(42), PlistValue(true)}) {
    defaults_->setObject(damaged, name.storageKey());
    EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(name), std::nullopt);
  }
  KeyboardShortcuts::setOrClearShortcut(std::nullopt, name);  // nothing to clear
  EXPECT_EQ(stored(name), PlistValue(true));
  KeyboardShortcuts::storeShortcut(kF5, name);
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(name), kF5);
}

// storedShortcuts follows the argument order and skips names with nothing stored (sidebar).
// shortcutsWithHandlers lists only shortcuts of names that have both a handler and a stored
// shortcut, so sidebar's handler adds nothing.
TEST_F(Registry, StoredShortcutsAndShortcutsWithHandlers) {
  const Name chat("openChat"), sidebar("showSidebar"), spotlight("showSpotlight");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, chat);
  KeyboardShortcuts::storeShortcut(kF5, spotlight);
  EXPECT_EQ(KeyboardShortcuts::storedShortcuts({spotlight, sidebar, chat}),
            (std::vector<Shortcut>{kF5, kCommandShiftK}));
  KeyboardShortcuts::addKeyDownHandler(chat, [] {});
  KeyboardShortcuts::addKeyUpHandler(sidebar, [] {});
  EXPECT_EQ(KeyboardShortcuts::shortcutsWithHandlers(), std::unordered_set<Shortcut>{kCommandShiftK});
  EXPECT_TRUE(KeyboardShortcuts::shortcutsWithStreamHandlers().empty());
}

// A key-down action added during a press does not run in that same press. A key-up action that
// removes all handlers leaves the next press reaching nothing.
TEST_F(Registry, AnActionMayChangeTheRegistryWhileItRuns) {
  const Name name("openChat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  KeyboardShortcuts::addKeyDownHandler(name, [this, name] {
    log_.push_back("down");
    KeyboardShortcuts::addKeyDownHandler(name, [this] { log_.push_back("added"); });
  });
  KeyboardShortcuts::addKeyUpHandler(name, [this] {
    log_.push_back("up");
    KeyboardShortcuts::removeAllHandlers();
  });
  pressAndRelease(kCommandShiftK);
  EXPECT_EQ(log_, (std::vector<std::string>{"down", "up"}));
  EXPECT_TRUE(press(kCommandShiftK).empty());
}

// The repeated press runs the key-down actions only once. The release arrives with no modifiers,
// yet it still matches the press and runs the key-up actions once.
TEST_F(Registry, AKeyLetGoAfterItsModifiersRunsTheKeyUpActionsOncePerPress) {
  const Name name("showSpotlight");
  addLoggingHandlers(name, "global");
  KeyboardShortcuts::storeShortcut(kControlOptionG, name);
  hotKeys().press(5, 0x1800);
  hotKeys().press(5, 0x1800);  // held: the keyboard repeats it
  hotKeys().release(5, 0);     // Ctrl and Alt went up first
  EXPECT_EQ(log_, (std::vector<std::string>{"global down", "global up"}));
}

// After the store, the added action and the explicit registerName, there is one log line. Storing
// again adds exactly one more. A successful registration adds none.
TEST_F(Registry, ARefusedRegistrationIsLoggedOnceWithTheCombination) {
  foundation::LogCapture log;
  const Name name("showSpotlight");
  hotKeys().reserveCombination(5, 0x1800);
  KeyboardShortcuts::storeShortcut(kControlOptionG, name);
  KeyboardShortcuts::addKeyUpHandler(name, [] {});
  KeyboardShortcuts::registerName(name);
  EXPECT_FALSE(KeyboardShortcuts::registeredShortcuts().contains(kControlOptionG));
  EXPECT_EQ(log.lines(), std::vector<std::string>{kControlOptionGHeldElsewhere});
  // Stored again by the person: tried again, and told again.
  KeyboardShortcuts::storeShortcut(kControlOptionG, name);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{kControlOptionGHeldElsewhere, kControlOptionGHeldElsewhere}));
  // Once the other program lets it go, the next try takes it.
  hotKeys().releaseCombination(5, 0x1800);
  KeyboardShortcuts::registerName(name);
  EXPECT_TRUE(isRegistered(kControlOptionG));
  EXPECT_EQ(log.lines().size(), 2u);
}

// When the fixture reports hot keys unavailable, the store still keeps the value. Nothing is
// registered and no refusal line is logged.
TEST_F(Registry, WhereNoHotKeyCanWorkRefusalsAreNotLogged) {
  foundation::LogCapture log;
  hotKeys().setWhyUnavailable("This session lets no program take keys from the others.");
  KeyboardShortcuts::storeShortcut(kControlOptionG, Name("showSpotlight"));
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(Name("showSpotlight")), kControlOptionG);
  EXPECT_FALSE(KeyboardShortcuts::registeredShortcuts().contains(kControlOptionG));
  EXPECT_TRUE(log.lines().empty());
}

// Pausing gives up every system registration, while the registry still lists its shortcuts.
// Changes made meanwhile wait. On resume, the new F5 registers, the replaced K stays away, and G,
// now reserved elsewhere, is refused and logged once.
TEST_F(Registry, WhilePausedTheSystemHoldsNoneOfTheHotKeysAndTakesThemAgainAfter) {
  const Name chat("openChat"), global("showSpotlight");
  addLoggingHandlers(chat, "chat");
  addLoggingHandlers(global, "global");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, chat);
  KeyboardShortcuts::storeShortcut(kControlOptionG, global);

  KeyboardShortcuts::setPaused(true);
  EXPECT_TRUE(hotKeys().registrations().empty());
  EXPECT_EQ(KeyboardShortcuts::registeredShortcuts(),
            (std::unordered_set<Shortcut>{kCommandShiftK, kControlOptionG}));
  // Meanwhile another program takes one combination, and a name gets a new one: it waits for the pause.
  hotKeys().reserveCombination(5, 0x1800);
  KeyboardShortcuts::storeShortcut(kF5, chat);
  EXPECT_TRUE(hotKeys().registrations().empty());

  // Capture starts just before unpausing, so only the lines logged by the resume are checked.
  foundation::LogCapture log;
  KeyboardShortcuts::setPaused(false);
  EXPECT_TRUE(isRegistered(kF5));
  EXPECT_FALSE(isRegistered(kCommandShiftK));
  EXPECT_FALSE(KeyboardShortcuts::registeredShortcuts().contains(kControlOptionG));
  EXPECT_EQ(log.lines(), std::vector<std::string>{kControlOptionGHeldElsewhere});
  pressAndRelease(kF5);
  EXPECT_EQ(log_, (std::vector<std::string>{"chat down", "chat up"}));
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
