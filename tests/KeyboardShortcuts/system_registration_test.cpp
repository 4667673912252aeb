// Registration of hot keys with the system's service and the delivery of their events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyboardShortcuts/carbon_keyboard_shortcuts.h"
#include "hot_key_fixture.h"
#include "platform/carbon/hot_key_service.h"

namespace {

using KeyboardShortcuts::CarbonKeyboardShortcuts;
using KeyboardShortcuts::Shortcut;

// Status the handler is expected to return for any event it passes on instead of handling; the
// cases below compare against it.
constexpr std::int32_t kNotHandled = -9874;

// Tests run against the fixture's headless hot key service, reached through hotKeys(), and check
// both what CarbonKeyboardShortcuts keeps and what the service holds.
class SystemRegistration : public HotKeyTest {
 protected:
  // Registers a shortcut whose actions record "down <code>" and "up <code>"; whether the system accepted it.
  bool install(const Shortcut& shortcut) {
    // Any status other than carbon::noErr counts as refused.
    return CarbonKeyboardShortcuts::installHotKey(
               shortcut,
               [this](const Shortcut& s) { log_.push_back("down " + std::to_string(s.carbonKeyCode)); },
               [this](const Shortcut& s) { log_.push_back("up " + std::to_string(s.carbonKeyCode)); }) ==
           carbon::noErr;
  }
  // Filled in firing order by the actions that install() registers, so tests can check which event
  // ran which action.
  std::vector<std::string> log_;
};

TEST_F(SystemRegistration, IdsStartAtOneAndAreNeverReused) {
  const Shortcut a(0, 0x100), b(11, 0x100), c(8, 0x100);
  ASSERT_TRUE(install(a));
  ASSERT_TRUE(install(b));
  // Ids count from 1 in order of registration.
  EXPECT_EQ(registeredIds(a), std::vector<std::uint32_t>{1});
  EXPECT_EQ(registeredIds(b), std::vector<std::uint32_t>{2});
  CarbonKeyboardShortcuts::removeHotKey(a);
  ASSERT_TRUE(install(a));
  // Removing a and registering it again gives 3, not its old 1, so a freed id is not handed out
  // again.
  EXPECT_EQ(registeredIds(a), std::vector<std::uint32_t>{3});
  // Failed attempts use up their ids too.
  hotKeys().reserveCombination(8, 0x100);
  // The combination is held elsewhere, so the service refuses it, yet this attempt still takes id
  // 4.
  EXPECT_FALSE(install(c));
  // A negative key code fails and takes id 5.
  EXPECT_FALSE(install(Shortcut(-1, 0x100)));
  // A stored value of 2 to the 33rd does not fit in 32 bits; this failure takes id 6.
  EXPECT_FALSE(install(Shortcut::withStoredValues(8, std::int64_t{1} << 33)));
  hotKeys().releaseCombination(8, 0x100);
  ASSERT_TRUE(install(c));
  // The three failed attempts after id 3 took 4, 5 and 6, so c, now free to register, gets 7.
  EXPECT_EQ(registeredIds(c), std::vector<std::uint32_t>{7});
  for (const auto& registration : hotKeys().registrations()) {
    EXPECT_EQ(registration.hotKeyID.signature, 0x484B5247u);  // "HKRG"
  }
}

TEST_F(SystemRegistration, RefusedOrInvalidRegistrationsLeaveNoRecord) {
  hotKeys().reserveCombination(0, 0x100);
  EXPECT_FALSE(install(Shortcut(0, 0x100)));
  // A negative key code with zero modifiers, and next a negative stored value, both fail like the
  // refused combination.
  EXPECT_FALSE(install(Shortcut(-1, 0)));
  EXPECT_FALSE(install(Shortcut::withStoredValues(0, -256)));
  // Neither the class's own list nor the service keeps an entry for any of the three failures.
  EXPECT_TRUE(CarbonKeyboardShortcuts::hotKeys().empty());
  EXPECT_TRUE(hotKeys().registrations().empty());
  EXPECT_EQ(hotKeys().handlerCount(), 0u);  // installed with the first successful registration only
}

TEST_F(SystemRegistration, PressRunsKeyDownAndReleaseRunsKeyUp) {
  const Shortcut shortcut(40, 0x300);
  ASSERT_TRUE(install(shortcut));
  // press() gives the status of each delivery; 0 means the event was handled and its action ran.
  EXPECT_EQ(press(shortcut), std::vector<std::int32_t>{0});
  EXPECT_EQ(log_, std::vector<std::string>{"down 40"});
  EXPECT_EQ(release(shortcut), std::vector<std::int32_t>{0});
  EXPECT_EQ(log_, (std::vector<std::string>{"down 40", "up 40"}));
  // Another combination is not this program's hot key.
  EXPECT_TRUE(press(Shortcut(40, 0x100)).empty());
  // The other combination's press logged nothing, so only the two earlier entries remain.
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(SystemRegistration, EventsOfOthersAreNotHandled) {
  ASSERT_TRUE(install(Shortcut(40, 0x100)));
  using desktop::HotKeyEvent;
  struct Case {
    std::string what;
    HotKeyEvent event;
    std::int32_t status;
  };
  // Kind 5 is the pressed event, as the last case's "down 40" shows; only the signature and id
  // tell these events apart.
  const Case cases[] = {
      {"foreign signature", {HotKeyEvent::kKeyboardClass, 5, desktop::HotKeyID{0x41424344, 1}}, kNotHandled},
      {"unknown id", {HotKeyEvent::kKeyboardClass, 5, desktop::HotKeyID{0x484B5247, 99}}, kNotHandled},
      {"no hot key in the event", {HotKeyEvent::kKeyboardClass, 5, std::nullopt}, -9870},
      {"our key pressed", {HotKeyEvent::kKeyboardClass, 5, desktop::HotKeyID{0x484B5247, 1}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hotKeys().deliver(c.event), c.status);
  }
  // Only the last case, with this program's signature and registered id 1, ran an action.
  EXPECT_EQ(log_, std::vector<std::string>{"down 40"});
  // A kind other than pressed or released is passed on.
  carbon::Event other{{HotKeyEvent::kKeyboardClass, 7, desktop::HotKeyID{0x484B5247, 1}}};
  EXPECT_EQ(CarbonKeyboardShortcuts::hotKeyEventHandler(&other, nullptr), kNotHandled);
  // A null event is passed on too, with the same status.
  EXPECT_EQ(CarbonKeyboardShortcuts::hotKeyEventHandler(nullptr, nullptr), kNotHandled);
}

TEST_F(SystemRegistration, RemovedHotKeysNoLongerFire) {
  const Shortcut shortcut(40, 0x100);
  ASSERT_TRUE(install(shortcut));
  CarbonKeyboardShortcuts::removeHotKey(shortcut);
  EXPECT_TRUE(press(shortcut).empty());
  // The id the removed hot key had is now unknown, so an event carrying it is passed on.
  EXPECT_EQ(hotKeys().deliver({desktop::HotKeyEvent::kKeyboardClass, 5, desktop::HotKeyID{0x484B5247, 1}}),
            kNotHandled);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(hotKeys().handlerCount(), 1u);  // the handler stays installed
}

TEST_F(SystemRegistration, DuplicateRegistrationsAreAllRemoved) {
  const Shortcut shortcut(40, 0x100);
  ASSERT_TRUE(install(shortcut));
  ASSERT_TRUE(install(shortcut));
  // Each registration gets its own id, even for an identical shortcut.
  EXPECT_EQ(registeredIds(shortcut), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(CarbonKeyboardShortcuts::hotKeys().size(), 2u);
  // The two registrations share one installed handler.
  EXPECT_EQ(hotKeys().handlerCount(), 1u);
  // One removeHotKey call drops every registration of the shortcut, here ids 1 and 2.
  CarbonKeyboardShortcuts::removeHotKey(shortcut);
  EXPECT_TRUE(registeredIds(shortcut).empty());
  EXPECT_TRUE(CarbonKeyboardShortcuts::hotKeys().empty());
  CarbonKeyboardShortcuts::removeHotKey(shortcut);  // nothing left: nothing happens
}

TEST_F(SystemRegistration, ActionsGetTheRegisteredShortcut) {
  std::vector<Shortcut> seen;
  const Shortcut shortcut(40, 0x1000);
  ASSERT_EQ(CarbonKeyboardShortcuts::installHotKey(
                shortcut, [&](const Shortcut& s) { seen.push_back(s); },
                [&](const Shortcut& s) { seen.push_back(s); }),
            carbon::noErr);
  press(shortcut);
  release(shortcut);
  // The action receives a shortcut equal to the one registered, on press and on release alike.
  EXPECT_EQ(seen, (std::vector<Shortcut>{shortcut, shortcut}));
}

TEST_F(SystemRegistration, AFailingActionIsContainedAtTheHandler) {
  const Shortcut shortcut(40, 0x100);
  ASSERT_EQ(CarbonKeyboardShortcuts::installHotKey(
                shortcut, [](const Shortcut&) { throw std::runtime_error("boom"); }, [](const Shortcut&) {}),
            carbon::noErr);
  // The key-down action throws, yet the press still reports 0 and the exception does not reach the
  // test.
  EXPECT_EQ(press(shortcut), std::vector<std::int32_t>{0});
}

TEST(SystemRegistrationWithoutDesktop, RegistersNothingAndListsNoSystemHotKeys) {
  // Runs without the fixture, so there is no desktop; resetForTesting before and after keeps other
  // tests' state out of this one and this one's out of theirs.
  ASSERT_EQ(desktop::HeadlessDesktop::current(), nullptr);
  foundation::ScopedMainRunLoop mainLoop;
  CarbonKeyboardShortcuts::resetForTesting();
  // With no desktop, registration reports paramErr and keeps nothing.
  EXPECT_EQ(CarbonKeyboardShortcuts::installHotKey(Shortcut(40, 0x100), {}, {}), carbon::paramErr);
  EXPECT_TRUE(CarbonKeyboardShortcuts::hotKeys().empty());
  // With no desktop the list of system hot keys is empty too.
  EXPECT_TRUE(CarbonKeyboardShortcuts::systemHotKeyShortcuts().empty());
  CarbonKeyboardShortcuts::resetForTesting();
}

TEST_F(SystemRegistration, SystemHotKeysAreTheEnabledCompleteEntries) {
  using desktop::HeadlessHotKeys;
  using foundation::PlistValue;
  PlistValue::Dictionary missingCode{{"kHISymbolicHotKeyEnabled", PlistValue(true)},
                                     {"kHISymbolicHotKeyModifiers", PlistValue(0x100)}};
  PlistValue::Dictionary missingModifiers{{"kHISymbolicHotKeyEnabled", PlistValue(true)},
                                          {"kHISymbolicHotKeyCode", PlistValue(3)}};
  PlistValue::Dictionary enabledAsNumber{{"kHISymbolicHotKeyEnabled", PlistValue(1)},
                                         {"kHISymbolicHotKeyCode", PlistValue(4)},
                                         {"kHISymbolicHotKeyModifiers", PlistValue(0x100)}};
  PlistValue::Dictionary codeAsText{{"kHISymbolicHotKeyEnabled", PlistValue(true)},
                                    {"kHISymbolicHotKeyCode", PlistValue(std::string("5"))},
                                    {"kHISymbolicHotKeyModifiers", PlistValue(0x100)}};
  hotKeys().setSymbolicHotKeys(PlistValue(PlistValue::Array{
      HeadlessHotKeys::symbolicHotKey(true, 49, 0x100), HeadlessHotKeys::symbolicHotKey(false, 50, 0x100),
      PlistValue(missingCode), PlistValue(missingModifiers), PlistValue(enabledAsNumber),
      PlistValue(codeAsText),
      HeadlessHotKeys::symbolicHotKey(true, 111, 0x100 | 0x400 | 0x10000),  // Caps Lock and more
  }));
  // Of the seven entries only the first and last are enabled with a numeric code and numeric
  // modifiers; an enabled flag given as a number or a code given as text is skipped, and the last
  // entry's modifiers come back as 0x100 alone.
  EXPECT_EQ(CarbonKeyboardShortcuts::systemHotKeyShortcuts(),
            (std::vector<Shortcut>{Shortcut(49, 0x100), Shortcut(111, 0x100)}));
  // Read afresh at each call.
  hotKeys().setSymbolicHotKeys(PlistValue(PlistValue::Array{}));
  // The list follows the symbolic hot keys set at the time of each call, not a copy from an
  // earlier one.
  EXPECT_TRUE(CarbonKeyboardShortcuts::systemHotKeyShortcuts().empty());
}

TEST_F(SystemRegistration, UnreadableSystemHotKeysGiveAnEmptyList) {
  using foundation::PlistValue;
  // A missing value, a value that is not an array, and an array with one entry that is not a
  // dictionary.
  const std::optional<PlistValue> lists[] = {
      std::nullopt,
      PlistValue(std::string("not a list")),
      PlistValue(PlistValue::Array{desktop::HeadlessHotKeys::symbolicHotKey(true, 49, 0x100), PlistValue(3)}),
  };
  for (const auto& list : lists) {
    hotKeys().setSymbolicHotKeys(list);
    // Each gives an empty list; in the third the valid first entry is dropped along with the bad
    // one.
    EXPECT_TRUE(CarbonKeyboardShortcuts::systemHotKeyShortcuts().empty());
  }
}

}  // namespace
