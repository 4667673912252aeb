// The headless desktop's hot-key service, as a test drives it.
#include "platform/desktop/headless_hot_keys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/held_keys.h"

namespace {

using desktop::HeadlessHotKeys;
using desktop::HotKeyEvent;
using desktop::HotKeyID;
namespace status = desktop::hot_key_status;

// These are the two event kinds every handler below listens for. A handler for kind 7 only, like
// the third one in the next test, is never reached by these presses and releases.
const HeadlessHotKeys::EventTypes kPressedAndReleased{{HotKeyEvent::kKeyboardClass, 5},
                                                      {HotKeyEvent::kKeyboardClass, 6}};

// A fresh service also answers a press of an unregistered combination with an empty list of
// statuses.
TEST(HeadlessHotKeys, StartsEmptyWithAnEmptySymbolicList) {
  HeadlessHotKeys hotKeys;
  EXPECT_TRUE(hotKeys.registrations().empty());
  EXPECT_EQ(hotKeys.handlerCount(), 0u);
  ASSERT_TRUE(hotKeys.symbolicHotKeys());
  ASSERT_TRUE(hotKeys.symbolicHotKeys()->arrayValue());
  EXPECT_TRUE(hotKeys.symbolicHotKeys()->arrayValue()->empty());
  EXPECT_TRUE(hotKeys.press(40, 0x100).empty());
}

// Handlers are tried newest first. newer returns eventNotHandledErr, so the press goes on to
// older, whose noErr ends the chain and is the one status press returns for the hot key.
TEST(HeadlessHotKeys, HandlersRunNewestFirstUntilOneHandlesTheEvent) {
  HeadlessHotKeys hotKeys;
  std::vector<std::string> calls;
  hotKeys.installHandler(kPressedAndReleased, [&](const HotKeyEvent&) {
    calls.push_back("older");
    return status::noErr;
  });
  const auto newer = hotKeys.installHandler(kPressedAndReleased, [&](const HotKeyEvent&) {
    calls.push_back("newer");
    return status::eventNotHandledErr;
  });
  hotKeys.installHandler({{HotKeyEvent::kKeyboardClass, 7}}, [&](const HotKeyEvent&) {
    calls.push_back("other kind");
    return status::noErr;
  });
  const auto registration = hotKeys.registerHotKey(40, 0x100, HotKeyID{1, 1}, 0);
  ASSERT_EQ(registration.status, status::noErr);
  EXPECT_EQ(hotKeys.press(40, 0x100), std::vector<std::int32_t>{status::noErr});
  EXPECT_EQ(calls, (std::vector<std::string>{"newer", "older"}));

  // Removing a handler succeeds once; the second call finds nothing and returns false.
  EXPECT_TRUE(hotKeys.removeHandler(newer));
  EXPECT_FALSE(hotKeys.removeHandler(newer));
  calls.clear();
  // A release reaches the remaining handlers the same way as a press.
  hotKeys.release(40, 0x100);
  EXPECT_EQ(calls, std::vector<std::string>{"older"});

  EXPECT_EQ(hotKeys.unregisterHotKey(registration.reference), status::noErr);
  // A reference already given up reports eventHotKeyInvalidErr, and a press afterwards delivers
  // nothing.
  EXPECT_EQ(hotKeys.unregisterHotKey(registration.reference), status::eventHotKeyInvalidErr);
  EXPECT_TRUE(hotKeys.press(40, 0x100).empty());
}

TEST(HeadlessHotKeys, ACombinationHeldElsewhereIsRefused) {
  HeadlessHotKeys hotKeys;
  // A reserved combination stands for one held elsewhere. Only that exact key and modifiers are
  // refused, so key 49 with 0x800 still registers.
  hotKeys.reserveCombination(49, 0x1000);
  const auto refused = hotKeys.registerHotKey(49, 0x1000, HotKeyID{1, 1}, 0);
  EXPECT_EQ(refused.status, status::eventHotKeyExistsErr);
  EXPECT_EQ(refused.reference, 0u);
  EXPECT_EQ(hotKeys.registerHotKey(49, 0x800, HotKeyID{1, 2}, 0).status, status::noErr);
  // Once the combination is let go elsewhere, the same registration succeeds.
  hotKeys.releaseCombination(49, 0x1000);
  EXPECT_EQ(hotKeys.registerHotKey(49, 0x1000, HotKeyID{1, 3}, 0).status, status::noErr);
}

// References differ across service instances. A reference from one desktop is invalid in another,
// and unregistering it there leaves that desktop's own registration in place.
TEST(HeadlessHotKeys, ReferencesDifferAcrossDesktops) {
  HeadlessHotKeys first, second;
  const auto a = first.registerHotKey(1, 0, HotKeyID{1, 1}, 0);
  const auto b = second.registerHotKey(1, 0, HotKeyID{1, 1}, 0);
  EXPECT_NE(a.reference, b.reference);
  EXPECT_EQ(second.unregisterHotKey(a.reference), status::eventHotKeyInvalidErr);
  EXPECT_EQ(second.registrations().size(), 1u);
}

// Each thread uses its own key code, so the two threads never register the same combination. 2
// threads × 200 rounds × one press and one release gives 800 deliveries to the one handler.
TEST(HeadlessHotKeys, TwoThreadsRegisterAndPressAtOnce) {
  HeadlessHotKeys hotKeys;
  std::atomic<int> delivered{0};
  hotKeys.installHandler(kPressedAndReleased, [&](const HotKeyEvent&) {
    ++delivered;
    return status::noErr;
  });
  auto work = [&](std::uint32_t keyCode) {
    for (std::uint32_t i = 0; i < 200; ++i) {
      const auto registration = hotKeys.registerHotKey(keyCode, i, HotKeyID{1, i}, 0);
      hotKeys.press(keyCode, i);
      hotKeys.release(keyCode, i);
      hotKeys.unregisterHotKey(registration.reference);
    }
  };
  std::thread other(work, 1);
  work(2);
  other.join();
  EXPECT_EQ(delivered.load(), 800);
  EXPECT_TRUE(hotKeys.registrations().empty());
}

// HeldKeys stores, per key code, the hot keys a press pressed. A repeated press while held presses
// nothing, even with another list, and the release returns exactly the stored list, once.
TEST(HeldKeys, AKeyPressesOnceWhileHeldAndReleasesWhatItsPressPressed) {
  desktop::HeldKeys held;
  const HotKeyID a{1, 1}, b{1, 2};
  EXPECT_EQ(held.press(5, {a, b}), (std::vector<HotKeyID>{a, b}));
  EXPECT_TRUE(held.press(5, {a, b}).empty());  // the keyboard repeating the held key
  EXPECT_TRUE(held.press(5, {b}).empty());
  EXPECT_TRUE(held.release(6).empty());  // not held
  EXPECT_EQ(held.release(5), (std::vector<HotKeyID>{a, b}));
  EXPECT_TRUE(held.release(5).empty());
  // A press that pressed nothing is not kept: its release releases nothing.
  EXPECT_TRUE(held.press(5, {}).empty());
  EXPECT_TRUE(held.release(5).empty());
  // After that empty press, a real press of the same key is not taken for a repeat.
  EXPECT_EQ(held.press(5, {b}), std::vector<HotKeyID>{b});
}

// Two hot keys share key G: id 1 wants ⌃⌥ and id 2 wants ⌥. A press picks the hot key whose
// modifiers match exactly, and a release ends what that press pressed whatever modifiers are left.
// For example, ⌃⌥ down then a release with ⌥ alone gives "up 1", not "up 2".
TEST(HeadlessHotKeys, AKeyPressesItsHotKeyOnceAndReleasesItWhateverModifiersAreLeft) {
  constexpr std::uint32_t kG = 5, kControlOption = 0x1800, kOption = 0x800;
  struct Step {
    bool isPress;
    std::uint32_t modifiers;
  };
  struct Case {
    std::string what;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  // A press with 0x100 matches neither hot key, so nothing is held. The later ⌃⌥ release sends
  // nothing even though ⌃⌥ is id 1's combination, because a release is not matched by its
  // modifiers.
  const Case cases[] = {
      {"the modifiers let go before the key", {{true, kControlOption}, {false, 0}}, {"down 1", "up 1"}},
      {"a chord let go with one modifier still held",
       {{true, kControlOption}, {false, kOption}},
       {"down 1", "up 1"}},
      {"held while the keyboard repeats it",
       {{true, kControlOption}, {true, kControlOption}, {true, kControlOption}, {false, kControlOption}},
       {"down 1", "up 1"}},
      {"pressed twice",
       {{true, kOption}, {false, kOption}, {true, kOption}, {false, 0}},
       {"down 2", "up 2", "down 2", "up 2"}},
      {"a release without its press", {{false, kControlOption}}, {}},
      {"pressed with other modifiers than any hot key's", {{true, 0x100}, {false, kControlOption}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new service per case keeps held keys and registrations from carrying over between cases.
    HeadlessHotKeys hotKeys;
    std::vector<std::string> events;
    hotKeys.installHandler(kPressedAndReleased, [&](const HotKeyEvent& event) {
      // hotKeyID is dereferenced, so every event delivered here must carry the hot key's id.
      events.push_back((event.eventKind == HotKeyEvent::kPressedKind ? "down " : "up ") +
                       std::to_string(event.hotKeyID->id));
      return status::noErr;
    });
    ASSERT_EQ(hotKeys.registerHotKey(kG, kControlOption, HotKeyID{1, 1}, 0).status, status::noErr);
    ASSERT_EQ(hotKeys.registerHotKey(kG, kOption, HotKeyID{1, 2}, 0).status, status::noErr);
    for (const auto& step : c.steps) {
      if (step.isPress)
        hotKeys.press(kG, step.modifiers);
      else
        hotKeys.release(kG, step.modifiers);
    }
    EXPECT_EQ(events, c.expected);
  }
}

// While a reason is set, every registration is refused with paramErr; clearing the reason lets the
// same registration succeed.
TEST(HeadlessHotKeys, ASessionWhereHotKeysCannotWorkRefusesEveryRegistrationAndSaysWhy) {
  HeadlessHotKeys hotKeys;
  EXPECT_EQ(hotKeys.whyUnavailable(), std::nullopt);
  hotKeys.setWhyUnavailable("No hot keys here.");
  EXPECT_EQ(hotKeys.whyUnavailable(), std::optional<std::string>("No hot keys here."));
  EXPECT_EQ(hotKeys.registerHotKey(5, 0x1800, HotKeyID{1, 1}, 0).status, status::paramErr);
  hotKeys.setWhyUnavailable(std::nullopt);
  EXPECT_EQ(hotKeys.registerHotKey(5, 0x1800, HotKeyID{1, 1}, 0).status, status::noErr);
}

}  // namespace
