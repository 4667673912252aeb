// Global hot keys on a live X desktop: a registered combination pressed by the person reaches its handler
// on the main thread whatever the lock keys, one held by another program is refused, and the keyboard
// layout is the one the X server has.
#include "platform/desktop/x11/global_input/x11_hot_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "tests/support/live/live_session.h"
#include "tests/support/live/x_person.h"
#include "tests/support/program_run.h"

namespace {

using desktop::HotKeyEvent;
using desktop::HotKeyID;
using testsupport::live::XPerson;
namespace status = desktop::hot_key_status;

// The tests pair each flag with an X modifier key: kCommand is pressed as Super_L, kOption as
// Alt_L and kControl as Control_L, and flags combine with | into the mask registerHotKey takes.
constexpr std::uint32_t kCommand = 0x100;
constexpr std::uint32_t kOption = 0x800;
constexpr std::uint32_t kControl = 0x1000;
// Key numbers in the numbering registerHotKey takes; the tests press them as the letters "k", "j"
// and "g".
constexpr std::uint16_t kKeyK = 40;
constexpr std::uint16_t kKeyJ = 38;
constexpr std::uint16_t kKeyG = 5;
// Both IDs share one signature and differ only in id, so events are told apart by the whole
// HotKeyID; a later test derives id 8 from kID.signature the same way.
constexpr HotKeyID kID{0x51554C4F, 7};
constexpr HotKeyID kSentinelID{0x51554C4F, 99};

// Held through a shared_ptr that the handler lambda copies, so the record outlives any call the
// service makes into the handler.
struct Pressed {
  std::vector<HotKeyEvent> events;
};

// One handler for both pressed and released keyboard events, appending each in arrival order and
// reporting it handled with noErr; callers ignore the number it returns.
std::uint64_t recordInto(desktop::HotKeyService& hotKeys, std::shared_ptr<Pressed> pressed) {
  return hotKeys.installHandler({{HotKeyEvent::kKeyboardClass, HotKeyEvent::kPressedKind},
                                 {HotKeyEvent::kKeyboardClass, HotKeyEvent::kReleasedKind}},
                                [pressed](const HotKeyEvent& event) {
                                  pressed->events.push_back(event);
                                  return status::noErr;
                                });
}

// The events the person's keys made, up to a sentinel combination (Super-J, registered under kSentinelID)
// pressed after them: the service hands events on in order, so none of the others is still on its way.
std::vector<HotKeyEvent> eventsUpToSentinel(XPerson& person, Pressed& pressed) {
  person.pressCombination({"Super_L"}, "j");
  // Waiting for the sentinel's release, not its press, means both its events have arrived, so
  // nothing from this round lands in the next round's list.
  EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] {
    return !pressed.events.empty() && pressed.events.back().hotKeyID == kSentinelID &&
           pressed.events.back().eventKind == HotKeyEvent::kReleasedKind;
  }));
  std::vector<HotKeyEvent> events;
  for (const auto& event : pressed.events)
    if (event.hotKeyID != kSentinelID) events.push_back(event);
  // Emptied so the next call starts from this sentinel on.
  pressed.events.clear();
  return events;
}

TEST(X11HotKeys, AKeyLetGoAfterItsModifiersOrSentAsAChordIsPressedAndReleasedOnce) {
  QUILLO_REQUIRE_LIVE_SESSION();
  desktop::x11::X11HotKeys hotKeys;
  auto pressed = std::make_shared<Pressed>();
  recordInto(hotKeys, pressed);
  // kID takes Control-Alt-G and the sentinel takes Super-J, the combination eventsUpToSentinel
  // presses.
  ASSERT_EQ(hotKeys.registerHotKey(kKeyG, kControl | kOption, kID, 0).status, status::noErr);
  ASSERT_EQ(hotKeys.registerHotKey(kKeyJ, kCommand, kSentinelID, 0).status, status::noErr);

  XPerson person;
  struct Case {
    std::string what;
    std::function<void()> keys;
  };
  const Case cases[] = {
      {"the modifiers let go before the key",
       [&] {
         // All three keys go down, then Control and Alt come up before g, so g's release arrives
         // with no modifier held and must still count as the hot key's release.
         for (const char* key : {"Control_L", "Alt_L", "g"}) person.holdDown(key);
         for (const char* key : {"Control_L", "Alt_L", "g"}) person.letGoOf(key);
       }},
      {"one modifier let go before the key",
       [&] {
         for (const char* key : {"Control_L", "Alt_L", "g"}) person.holdDown(key);
         // Alt comes up first, then g while only Control is held, then Control.
         for (const char* key : {"Alt_L", "g", "Control_L"}) person.letGoOf(key);
       }},
      {"a chord sent all at once",
       [&] {
         person.sendChord({"Control_L", "Alt_L", "g"});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.keys();
    const auto events = eventsUpToSentinel(person, *pressed);
    // Exactly two events per case: one press and one release of kID, with no extra press from a
    // modifier changing while g is down.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].eventKind, HotKeyEvent::kPressedKind);
    EXPECT_EQ(events[0].hotKeyID, kID);
    EXPECT_EQ(events[1].eventKind, HotKeyEvent::kReleasedKind);
    EXPECT_EQ(events[1].hotKeyID, kID);
  }
}

TEST(X11HotKeys, AHotKeyHeldForASecondIsPressedOnceWhileTheKeyboardRepeatsIt) {
  QUILLO_REQUIRE_LIVE_SESSION();
  desktop::x11::X11HotKeys hotKeys;
  auto pressed = std::make_shared<Pressed>();
  recordInto(hotKeys, pressed);
  ASSERT_EQ(hotKeys.registerHotKey(kKeyG, kControl | kOption, kID, 0).status, status::noErr);
  ASSERT_EQ(hotKeys.registerHotKey(kKeyJ, kCommand, kSentinelID, 0).status, status::noErr);

  XPerson person;
  for (const char* key : {"Control_L", "Alt_L", "g"}) person.holdDown(key);
  // Held as long as a person holds a key they mean to press once; the X server repeats it from its
  // repeat delay on, well within the second.
  const auto heldUntil = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // The run loop is drained on each poll, so key repeats from the X server reach the service while
  // the key is still held rather than after it is let go.
  testsupport::live::waitUntil([&] {
    foundation::RunLoop::main().runUntilIdle();
    return std::chrono::steady_clock::now() >= heldUntil;
  });
  for (const char* key : {"g", "Alt_L", "Control_L"}) person.letGoOf(key);

  const auto events = eventsUpToSentinel(person, *pressed);
  // Any repeat reported as a press, or as a release and press, would make more than two events
  // here.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].eventKind, HotKeyEvent::kPressedKind);
  EXPECT_EQ(events[1].eventKind, HotKeyEvent::kReleasedKind);
}

TEST(X11HotKeys, ACombinationPressedReachesItsHandlerOnTheMainThreadWhateverTheLockKeys) {
  QUILLO_REQUIRE_LIVE_SESSION();
  desktop::x11::X11HotKeys hotKeys;
  auto pressed = std::make_shared<Pressed>();
  recordInto(hotKeys, pressed);
  const auto registration = hotKeys.registerHotKey(kKeyK, kCommand | kOption, kID, 0);
  ASSERT_EQ(registration.status, status::noErr);
  // A successful registration hands back a nonzero reference; unregisterHotKey takes that
  // reference.
  EXPECT_NE(registration.reference, 0u);

  XPerson person;
  // All four Caps Lock and Num Lock states, so the grab must cover each lock-key modifier
  // alongside Super and Alt.
  for (const auto& [isCapsLockOn, isNumLockOn] :
       {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    SCOPED_TRACE(testing::Message() << "Caps Lock " << isCapsLockOn << ", Num Lock " << isNumLockOn);
    person.setLockKeys(isCapsLockOn, isNumLockOn);
    // Cleared each round so indexes 0 and 1 belong to this round's press.
    pressed->events.clear();
    person.pressCombination({"Super_L", "Alt_L"}, "k");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return pressed->events.size() >= 2; }));
    EXPECT_EQ(pressed->events[0].eventKind, HotKeyEvent::kPressedKind);
    EXPECT_EQ(pressed->events[0].hotKeyID, kID);
    EXPECT_EQ(pressed->events[1].eventKind, HotKeyEvent::kReleasedKind);
  }
  // Both locks off again, so later tests in the session type as usual.
  person.setLockKeys(false, false);
}

TEST(X11HotKeys, OtherModifiersThanTheRecordedOnesDoNotPressTheHotKey) {
  QUILLO_REQUIRE_LIVE_SESSION();
  desktop::x11::X11HotKeys hotKeys;
  auto pressed = std::make_shared<Pressed>();
  recordInto(hotKeys, pressed);
  ASSERT_EQ(hotKeys.registerHotKey(kKeyK, kControl | kOption, kID, 0).status, status::noErr);
  // Super-J under id 8 is a marker pressed after the wrong combination.
  ASSERT_EQ(hotKeys.registerHotKey(kKeyJ, kCommand, {kID.signature, 8}, 0).status, status::noErr);

  XPerson person;
  person.pressCombination({"Super_L", "Alt_L"}, "k");  // not control-option-K
  person.pressCombination({"Super_L"}, "j");
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return pressed->events.size() >= 2; }));
  // Draining once more lets any event from Super-Alt-K still queued arrive; had it fired, there
  // would be four events, with the first one not id 8.
  foundation::RunLoop::main().runUntilIdle();
  ASSERT_EQ(pressed->events.size(), 2u);
  EXPECT_EQ(pressed->events[0].hotKeyID->id, 8u);
}

TEST(X11HotKeys, ACombinationAnotherProgramHoldsIsRefusedBeforeRegistrationReturns) {
  QUILLO_REQUIRE_LIVE_SESSION();
  XPerson otherProgram;
  // Another X client grabs Super-Alt-K before the service asks for it.
  ASSERT_TRUE(otherProgram.grabCombination({"Super_L", "Alt_L"}, "k"));

  desktop::x11::X11HotKeys hotKeys;
  const auto refused = hotKeys.registerHotKey(kKeyK, kCommand | kOption, kID, 0);
  // The refusal shows up in the status registerHotKey returns, with reference 0 since nothing was
  // registered.
  EXPECT_EQ(refused.status, status::eventHotKeyExistsErr);
  EXPECT_EQ(refused.reference, 0u);
  // The program goes on: other combinations still register, and the refused one once it is free.
  EXPECT_EQ(hotKeys.registerHotKey(kKeyJ, kCommand | kOption, kID, 0).status, status::noErr);
  otherProgram.ungrabCombination({"Super_L", "Alt_L"}, "k");
  EXPECT_EQ(hotKeys.registerHotKey(kKeyK, kCommand | kOption, kID, 0).status, status::noErr);
}

TEST(X11HotKeys, UnregisteringFreesTheCombinationForOtherProgramsOnceNoRegistrationHoldsIt) {
  QUILLO_REQUIRE_LIVE_SESSION();
  desktop::x11::X11HotKeys hotKeys;
  const auto first = hotKeys.registerHotKey(kKeyK, kControl, kID, 0);
  // A second registration of the same combination under id 9 gets its own reference.
  const auto second = hotKeys.registerHotKey(kKeyK, kControl, {kID.signature, 9}, 0);
  ASSERT_EQ(first.status, status::noErr);
  ASSERT_EQ(second.status, status::noErr);
  EXPECT_NE(first.reference, second.reference);

  // A second X11HotKeys stands in for another program asking for Control-K.
  desktop::x11::X11HotKeys otherProgram;
  EXPECT_EQ(hotKeys.unregisterHotKey(first.reference), status::noErr);
  // Control-K is still held for the second registration, so the other instance is refused until
  // both are gone.
  EXPECT_EQ(otherProgram.registerHotKey(kKeyK, kControl, kID, 0).status, status::eventHotKeyExistsErr);
  EXPECT_EQ(hotKeys.unregisterHotKey(second.reference), status::noErr);
  EXPECT_EQ(otherProgram.registerHotKey(kKeyK, kControl, kID, 0).status, status::noErr);
  // A reference already unregistered is reported invalid rather than freed twice.
  EXPECT_EQ(hotKeys.unregisterHotKey(second.reference), status::eventHotKeyInvalidErr);
}

TEST(X11HotKeys, RegistrationsFromTwoThreadsAtOnceAreAllMadeAndAllUndone) {
  QUILLO_REQUIRE_LIVE_SESSION();
  desktop::x11::X11HotKeys hotKeys;
  // Keys 0 to 9, each registered and at once unregistered, yield 20 statuses; the two threads use
  // different modifiers, so they never ask for the same combination.
  const auto registerAndUnregister = [&](std::uint32_t modifiers, std::vector<std::int32_t>& statuses) {
    for (std::uint16_t key = 0; key < 10; ++key) {
      const auto registration = hotKeys.registerHotKey(key, modifiers, kID, 0);
      statuses.push_back(registration.status);
      statuses.push_back(hotKeys.unregisterHotKey(registration.reference));
    }
  };
  std::vector<std::int32_t> first;
  std::vector<std::int32_t> second;
  std::thread other([&] { registerAndUnregister(kControl, first); });
  registerAndUnregister(kControl | kOption, second);
  other.join();
  EXPECT_EQ(first, std::vector<std::int32_t>(20, status::noErr));
  EXPECT_EQ(second, std::vector<std::int32_t>(20, status::noErr));
  desktop::x11::X11HotKeys otherProgram;
  // A fresh instance getting key 9 with Control-Alt shows the main thread's last grab was
  // released.
  EXPECT_EQ(otherProgram.registerHotKey(9, kControl | kOption, kID, 0).status, status::noErr);
}

TEST(X11HotKeys, RefusesModifiersAndKeysItCannotGrab) {
  QUILLO_REQUIRE_LIVE_SESSION();
  desktop::x11::X11HotKeys hotKeys;
  EXPECT_EQ(hotKeys.registerHotKey(kKeyK, 0x4000, kID, 0).status,
            status::paramErr);                                                       // not a hot-key modifier
  EXPECT_EQ(hotKeys.registerHotKey(52, kCommand, kID, 0).status, status::paramErr);  // no such key on a PC
}

TEST(X11KeyboardLayout, IsTheLayoutTheXServerHasSoTheRecorderShowsThePersonsCharacters) {
  QUILLO_REQUIRE_LIVE_SESSION();
  desktop::x11::X11HotKeys hotKeys;
  const auto unitedStates = hotKeys.currentKeyboardLayout();
  ASSERT_TRUE(unitedStates && unitedStates->keys);
  EXPECT_EQ(unitedStates->keys->keys.at(0), (desktop::KeyLayout::Key{u'a', u'A'}));
  EXPECT_EQ(unitedStates->keys->keys.at(6), (desktop::KeyLayout::Key{u'z', u'Z'}));
  EXPECT_EQ(unitedStates->keys->keys.at(41), (desktop::KeyLayout::Key{u';', u':'}));
  // Asked again with no layout change, the call hands back the same layout, compared by identity.
  EXPECT_EQ(hotKeys.currentKeyboardLayout(), unitedStates);  // not read again while nothing changed

  // setxkbmap changes the server's layout, which the next call must notice through a new
  // identifier.
  ASSERT_EQ(testsupport::runProgram({"setxkbmap", "de"}).exitStatus, 0);
  const auto german = hotKeys.currentKeyboardLayout();
  ASSERT_TRUE(german && german->keys);
  EXPECT_NE(german->identifier, unitedStates->identifier);
  // Index 6 is one key position: z under the US layout, y under the German one, whose z sits at
  // index 16.
  EXPECT_EQ(german->keys->keys.at(6), (desktop::KeyLayout::Key{u'y', u'Y'}));
  EXPECT_EQ(german->keys->keys.at(16), (desktop::KeyLayout::Key{u'z', u'Z'}));
  EXPECT_EQ(german->keys->keys.at(41), (desktop::KeyLayout::Key{u'ö', u'Ö'}));
}

TEST(X11KeyboardLayout, IsTheFirstLayoutThatTypesAsciiLettersAndNoneWithoutOne) {
  QUILLO_REQUIRE_LIVE_SESSION();
  desktop::x11::X11HotKeys hotKeys;
  // Russian comes first but types no ASCII letters, so the German layout second in the list is
  // chosen.
  ASSERT_EQ(testsupport::runProgram({"setxkbmap", "-layout", "ru,de"}).exitStatus, 0);
  const auto layout = hotKeys.currentKeyboardLayout();
  ASSERT_TRUE(layout && layout->keys);
  EXPECT_EQ(layout->keys->keys.at(6), (desktop::KeyLayout::Key{u'y', u'Y'}));  // German, not Russian

  ASSERT_EQ(testsupport::runProgram({"setxkbmap", "-layout", "ru"}).exitStatus, 0);
  // With only Russian in the list no layout qualifies and the call returns nullptr.
  EXPECT_EQ(hotKeys.currentKeyboardLayout(), nullptr);
}

}  // namespace
