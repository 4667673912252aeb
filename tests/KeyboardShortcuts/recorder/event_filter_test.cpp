// The recorder's rules for the events it sees while recording, in their fixed order: what is stored,
// what the control shows, whether dispatch stays paused, beeps and alerts, whether the event passes, and
// what the change action hears.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KeyboardShortcuts/recorder/recorder_cocoa.h"
#include "KeyboardShortcuts/registry.h"
#include "KeyboardShortcuts/shortcut.h"
#include "platform/appkit/application_menu.h"
#include "platform/appkit/menu_item.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/property_list.h"
#include "recorder_fixture.h"

namespace recorder_test {
namespace {

using foundation::PlistValue;
using KeyboardShortcuts::Shortcut;

// ⇧⌘K in the stored JSON form. carbonModifiers 768 is 0x300, the same value that `Shortcut(kKeyK,
// 0x300)` stores when a case sets `hasStoredShortcut`. So every case that expects the stored
// shortcut to survive compares against this text.
const std::string kCommandShiftKJson = R"({"carbonKeyCode":40,"carbonModifiers":768})";

// Wraps JSON text as the property-list value that `stored()` is compared with. In the cases,
// `std::nullopt` means no value was stored at all, which differs from `PlistValue(false)`, the
// value a cleared shortcut leaves behind.
std::optional<PlistValue> json(const std::string& text) { return PlistValue(text); }

// A main menu with the usual items: Quit (⌘Q) under the application menu, and under Edit a capital-A
// item with Command (so ⇧⌘A) and a Return item with Command.
std::shared_ptr<appkit::Menu> standardMainMenu() {
  // A fresh menu tree is built for each call, so items added or changed while one case runs cannot
  // reach the next case.
  auto menu = std::make_shared<appkit::Menu>("Main");
  auto app = std::make_shared<appkit::Menu>("Quillo");
  app->addItem("About Quillo");
  // The lowercase "q" key equivalent is matched by Command-Q alone. The "Quit Quillo" alert cases
  // depend on this item.
  app->addItem("Quit Quillo", "q");
  menu->addItem("Quillo")->setSubmenu(app);
  auto edit = std::make_shared<appkit::Menu>("Edit");
  // The uppercase "A" makes this item answer only to ⇧⌘A. The case pair "a capital key equivalent
  // means Shift" and "without Shift the capital key equivalent does not match" relies on it: ⌘A
  // without Shift is stored as carbonModifiers 256.
  edit->addItem("Select Every Message", "A");
  // Return's key equivalent is "\r". The case with kReturn and Command still stores ⌘↩ with no
  // alert, which shows that the menu lookup does not match this item.
  edit->addItem("Send", "\r");
  menu->addItem("Edit")->setSubmenu(edit);
  return menu;
}

// The outcome of one event, with fields in the order the loop checks them. Every field is compared
// on every case, so an unchanged value still has to be spelled out.
struct Expected {
  std::optional<PlistValue> stored;
  std::string text;
  std::string placeholder;
  bool isRecording;  // first responder, dispatch paused, monitor installed
  // The number of beeps the headless alert log counted. Rejected plain or Shift-only letters give
  // 1 beep, and alerts replace a beep rather than adding one.
  std::size_t beeps;
  std::vector<std::string> alertMessages;
  // Whether the recorder's filter handed the event back to normal dispatch instead of swallowing
  // it.
  bool passes;
  // The text the change action received, in order. "none" stands for a cleared shortcut, and an
  // empty vector means the action was not called.
  std::vector<std::string> changes;
};

// One row of the table: a label for SCOPED_TRACE, the starting state, the single event sent while
// recording, and the expected outcome.
struct Case {
  std::string what;
  bool hasStoredShortcut;  // ⇧⌘K stored before recording starts
  appkit::Event event;
  Expected expected;
};

class EventFilter : public RecorderTest {};

// Each case starts from the same clean state, sends exactly one event, and then checks every
// observable result. A rule change therefore shows up as a mismatch in one named case rather than
// a crash partway through.
TEST_F(EventFilter, FollowsTheRulesInOrder) {
  // "%@" is the slot that `formatWithText` fills with the menu item's title, so `menuMessage("Quit
  // Quillo")` yields the full sentence later seen in the sheet test.
  const std::string menuAlert =
      "This keyboard shortcut cannot be used as it's already used by the “%@” menu item.";
  auto menuMessage = [&](const std::string& title) {
    return KeyboardShortcuts::formatWithText(menuAlert, title);
  };
  const std::string systemAlert =
      "This keyboard shortcut cannot be used as it's already a system-wide keyboard shortcut.";
  const std::string record = "Record Shortcut";
  const std::string press = "Press Shortcut";
  // Function-key texts come from `Shortcut::description()` instead of literals, so these cases
  // follow whatever glyphs it produces. 0x200 is Shift alone, which matches carbonModifiers 512 in
  // the Shift-F5 case.
  const auto kF5Text = Shortcut(kF5, 0).description();
  const auto kShiftF5Text = Shortcut(kF5, 0x200).description();
  const auto kF12Text = Shortcut(kF12, 0).description();

  // Keyboard cases come first, then the clear keys, then mouse clicks, then a key release. The
  // three click cases bracket the 3-point margin around the control's frame that the fixture lays
  // out.
  const Case cases[] = {
      {"a modified key is stored and ends recording",
       false,
       keyDown(kKeyK, kCommandShift, "K"),
       {json(kCommandShiftKJson), "⇧⌘K", record, false, 0, {}, false, {"⇧⌘K"}}},
      {"a new combination replaces the stored one",
       true,
       keyDown(kSpace, kControlOption, " "),
       {json(R"({"carbonKeyCode":49,"carbonModifiers":6144})"), "⌃⌥⎵", record, false, 0, {}, false, {"⌃⌥⎵"}}},
      {"a plain letter beeps",
       false,
       keyDown(kKeyK, kNone, "k"),
       {std::nullopt, "", press, true, 1, {}, false, {}}},
      {"a Shift-only letter beeps",
       true,
       keyDown(kKeyK, kShift, "K"),
       {json(kCommandShiftKJson), "⇧⌘K", press, true, 1, {}, false, {}}},
      {"Caps Lock is no modifier",
       false,
       keyDown(kKeyK, appkit::ModifierFlags::capsLock, "K"),
       {std::nullopt, "", press, true, 1, {}, false, {}}},
      {"Shift-Tab ends recording",
       true,
       keyDown(kTab, kShift, "\x19"),
       {json(kCommandShiftKJson), "⇧⌘K", record, false, 0, {}, false, {}}},
      {"a function key alone is accepted",
       false,
       functionKeyDown(5, kF5),
       {json(R"({"carbonKeyCode":96,"carbonModifiers":0})"),
        kF5Text,
        record,
        false,
        0,
        {},
        false,
        {kF5Text}}},
      {"Shift with a function key is accepted",
       false,
       functionKeyDown(5, kF5, kShift),
       {json(R"({"carbonKeyCode":96,"carbonModifiers":512})"),
        kShiftF5Text,
        record,
        false,
        0,
        {},
        false,
        {kShiftF5Text}}},
      {"plain F12 is accepted although the system uses it",
       false,
       functionKeyDown(12, kF12),
       {json(R"({"carbonKeyCode":111,"carbonModifiers":0})"),
        kF12Text,
        record,
        false,
        0,
        {},
        false,
        {kF12Text}}},
      {"a system-used combination gives the system alert",
       false,
       functionKeyDown(12, kF12, kCommand),
       {std::nullopt, "", press, true, 0, {systemAlert}, false, {}}},
      {"a disabled system hot key is no conflict",
       false,
       keyDown(kSpace, appkit::ModifierFlags::control, " "),
       {json(R"({"carbonKeyCode":49,"carbonModifiers":4096})"), "⌃⎵", record, false, 0, {}, false, {"⌃⎵"}}},
      {"a menu item's combination gives the menu alert naming it",
       true,
       keyDown(kKeyQ, kCommand, "q"),
       {json(kCommandShiftKJson), "⇧⌘K", press, true, 0, {menuMessage("Quit Quillo")}, false, {}}},
      {"a capital key equivalent means Shift",
       false,
       keyDown(kKeyA, kCommandShift, "A"),
       {std::nullopt, "", press, true, 0, {menuMessage("Select Every Message")}, false, {}}},
      {"without Shift the capital key equivalent does not match",
       false,
       keyDown(kKeyA, kCommand, "a"),
       {json(R"({"carbonKeyCode":0,"carbonModifiers":256})"), "⌘A", record, false, 0, {}, false, {"⌘A"}}},
      {"keys whose equivalent is not their glyph are never found in menus",
       false,
       keyDown(kReturn, kCommand, "\r"),
       {json(R"({"carbonKeyCode":36,"carbonModifiers":256})"), "⌘↩", record, false, 0, {}, false, {"⌘↩"}}},
      {"Escape ends recording unchanged",
       true,
       keyDown(kEscape, kNone, "\x1b"),
       {json(kCommandShiftKJson), "⇧⌘K", record, false, 0, {}, false, {}}},
      {"Tab ends recording",
       true,
       keyDown(kTab, kNone, "\t"),
       {json(kCommandShiftKJson), "⇧⌘K", record, false, 0, {}, false, {}}},
      {"Delete clears and keeps recording",
       true,
       keyDown(kDelete, kNone, "\x7f"),
       {PlistValue(false), "", press, true, 0, {}, false, {"none"}}},
      {"Forward Delete clears as well",
       true,
       keyDown(kForwardDelete, appkit::ModifierFlags::function,
               appkit::SpecialKey::deleteForward.characters()),
       {PlistValue(false), "", press, true, 0, {}, false, {"none"}}},
      {"Delete on an empty field only swallows the key",
       false,
       keyDown(kDelete, kNone, "\x7f"),
       {std::nullopt, "", press, true, 0, {}, false, {}}},
      {"a click inside the control is swallowed",
       true,
       appkit::Event::mouseEvent(appkit::EventType::leftMouseUp, {150, 60}),
       {json(kCommandShiftKJson), "⇧⌘K", press, true, 0, {}, false, {}}},
      {"a click within 3 points of the control is swallowed",
       true,
       appkit::Event::mouseEvent(appkit::EventType::rightMouseUp, {97.5, 47.5}),
       {json(kCommandShiftKJson), "⇧⌘K", press, true, 0, {}, false, {}}},
      {"a click farther away ends recording and reaches its target",
       true,
       appkit::Event::mouseEvent(appkit::EventType::leftMouseUp, {96.5, 60}),
       {json(kCommandShiftKJson), "⇧⌘K", record, false, 0, {}, true, {}}},
      {"a click below the control ends recording",
       true,
       appkit::Event::mouseEvent(appkit::EventType::leftMouseUp, {150, 75.5}),
       {json(kCommandShiftKJson), "⇧⌘K", record, false, 0, {}, true, {}}},
      {"key releases are not watched",
       false,
       appkit::Event::keyEvent(appkit::EventType::keyUp, kKeyK, kNone, "k"),
       {std::nullopt, "", press, true, 0, {}, true, {}}},
  };

  // The fixture is shared across iterations, so each case resets everything the previous one may
  // have changed: registry, the openChat default, alert records, main menu and system hot keys.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyboardShortcuts::detail::resetRegistryForTesting();
    defaults_->removeObject("KeyboardShortcuts_openChat");
    desktop_.alerts().clearRecords();
    appkit::setMainMenu(standardMainMenu());
    // Three system hot keys: plain F12 enabled, ⌘F12 enabled (0x100), and ⌃Space disabled
    // (0x1000). Plain F12 is still accepted and ⌘F12 raises the system alert, while ⌃Space is
    // stored as 4096 because a disabled entry is no conflict.
    desktop_.hotKeys().setSymbolicHotKeys(PlistValue(PlistValue::Array{
        desktop::HeadlessHotKeys::symbolicHotKey(true, kF12, 0),
        desktop::HeadlessHotKeys::symbolicHotKey(true, kF12, 0x100),
        desktop::HeadlessHotKeys::symbolicHotKey(false, kSpace, 0x1000),
    }));
    // Stored before `makeRecorder`, so the recorder shows ⇧⌘K from the start. Cases that expect
    // "⇧⌘K" afterwards prove the event left it alone.
    if (c.hasStoredShortcut)
      KeyboardShortcuts::storeShortcut(Shortcut(kKeyK, 0x300), KeyboardShortcuts::Name("openChat"));
    makeRecorder();
    // Both assertions must hold before the event is sent. Otherwise the later `isRecording` checks
    // could pass without the event having had any effect.
    ASSERT_TRUE(startRecording());
    ASSERT_TRUE(KeyboardShortcuts::isPaused());
    // Cleared after `startRecording` so that `changes_` holds only what this one event caused.
    changes_.clear();

    // `send` returns the event when the filter let it pass and an empty optional when it was
    // swallowed.
    const auto passed = send(c.event);
    // Deferred work, such as a sheet being answered or recording restarting after Delete, runs
    // here before anything is checked.
    mainLoop_.loop().runUntilIdle();

    EXPECT_EQ(stored(), c.expected.stored);
    EXPECT_EQ(recorder_->stringValue(), c.expected.text);
    // The clear button cell exists exactly when the field shows a shortcut. After Delete, for
    // example, the text is empty and the cell is gone.
    EXPECT_EQ(recorder_->cancelButtonCell() != nullptr, !c.expected.text.empty());
    EXPECT_EQ(recorder_->placeholderString(), c.expected.placeholder);
    // These four checks together define "recording": first responder, registry paused, recorder
    // flag set, and exactly one local event monitor installed.
    EXPECT_EQ(isFirstResponder(), c.expected.isRecording);
    EXPECT_EQ(KeyboardShortcuts::isPaused(), c.expected.isRecording);
    EXPECT_EQ(recorder_->isRecording(), c.expected.isRecording);
    EXPECT_EQ(appkit::localMonitorCount(), c.expected.isRecording ? 1u : 0u);
    EXPECT_EQ(desktop_.alerts().beepCount(), c.expected.beeps);
    std::vector<std::string> messages;
    for (const auto& alert : desktop_.alerts().alerts()) messages.push_back(alert.messageText);
    EXPECT_EQ(messages, c.expected.alertMessages);
    EXPECT_EQ(passed.has_value(), c.expected.passes);
    if (passed) {
      // A passed event must reach its target unchanged, not rewritten by the filter.
      EXPECT_EQ(*passed, c.event);
    }
    EXPECT_EQ(changes_, c.expected.changes);

    // Taking the recorder out of the view and dropping it must release the pause even when
    // recording was still running. Otherwise the next case would start paused.
    window_->contentView()->setSubviews({});
    recorder_.reset();
    EXPECT_FALSE(KeyboardShortcuts::isPaused());
  }
}

TEST_F(EventFilter, TheMenuAlertIsAWarningSheetOnTheWindowAndRecordingResumes) {
  appkit::setMainMenu(standardMainMenu());
  makeRecorder();
  startRecording();
  // One scripted answer for the sheet. `scriptedAnswerCount()` reaching 0 shows the sheet consumed
  // that answer.
  desktop_.alerts().scriptAnswers({0});
  EXPECT_EQ(send(keyDown(kKeyQ, kCommand, "q")), std::nullopt);
  const auto alerts = desktop_.alerts().alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText,
            "This keyboard shortcut cannot be used as it's already used by the “Quit Quillo” menu item.");
  EXPECT_EQ(alerts[0].informativeText, "");
  EXPECT_EQ(alerts[0].style, 0u);  // warning
  EXPECT_TRUE(alerts[0].buttonTitles.empty());
  // The alert appears as a sheet on the fixture's settings window, not as a free-standing alert.
  EXPECT_EQ(alerts[0].sheetWindowTitle, std::optional<std::string>("Quillo Settings"));
  EXPECT_EQ(desktop_.alerts().scriptedAnswerCount(), 0u);
  EXPECT_TRUE(isFirstResponder());
  EXPECT_TRUE(KeyboardShortcuts::isPaused());
}

TEST_F(EventFilter, TheSystemAlertSaysTheShortcutsCanBeChangedAndRecordingResumes) {
  desktop_.hotKeys().setSymbolicHotKeys(
      PlistValue(PlistValue::Array{desktop::HeadlessHotKeys::symbolicHotKey(true, kSpace, 0x100)}));
  makeRecorder();
  startRecording();
  // The registry is not paused while the alert is up: recording ended before it.
  std::vector<bool> pausedWhileAlertIsUp;
  // This block is queued before `send` and runs only when the alert spins the main loop, so it
  // samples `isPaused` while the alert is up. Exactly one false value means the block ran once,
  // during the alert.
  mainLoop_.loop().async([&] { pausedWhileAlertIsUp.push_back(KeyboardShortcuts::isPaused()); });
  EXPECT_EQ(send(keyDown(kSpace, kCommand, " ")), std::nullopt);
  EXPECT_EQ(pausedWhileAlertIsUp, std::vector<bool>{false});
  const auto alerts = desktop_.alerts().alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].informativeText,
            "Most system-wide keyboard shortcuts can be changed in the desktop's keyboard settings.");
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_TRUE(isFirstResponder());
  // After the alert, recording is back on: first responder and pause are both restored, and
  // nothing was stored.
  EXPECT_TRUE(KeyboardShortcuts::isPaused());
}

TEST_F(EventFilter, UnreadableSystemHotKeysGiveNoConflict) {
  // With no readable system hot-key list, ⌘F12, which raises the system alert in the table above,
  // is stored as 0x100 without any alert.
  desktop_.hotKeys().setSymbolicHotKeys(std::nullopt);
  makeRecorder();
  startRecording();
  send(functionKeyDown(12, kF12, kCommand));
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(KeyboardShortcuts::Name("openChat")),
            Shortcut(kF12, 0x100));
  EXPECT_TRUE(desktop_.alerts().alerts().empty());
}

TEST_F(EventFilter, DeleteClearsThroughTheChangeNotificationAndRecordsAgain) {
  const KeyboardShortcuts::Name name("openChat");
  KeyboardShortcuts::storeShortcut(Shortcut(kKeyK, 0x300), name);
  std::vector<std::string> posted;
  // The notification carries the changed shortcut's name in userInfo under "name". Delete must
  // clear through the registry so that this notification is posted.
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      KeyboardShortcuts::kShortcutByNameDidChange, nullptr, nullptr, [&](const foundation::Notification& n) {
        posted.push_back(n.userInfoValue<KeyboardShortcuts::Name>("name")->rawValue);
      });
  makeRecorder();
  startRecording();
  send(keyDown(kDelete, kNone, "\x7f"));
  EXPECT_EQ(posted, std::vector<std::string>{"openChat"});
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(name), std::nullopt);
  // Recording started anew: the next key press is taken.
  send(keyDown(kKeyK, kCommandShift, "K"));
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(name), Shortcut(kKeyK, 0x300));
  // "none" comes from Delete and "⇧⌘K" from the key press that followed. Together they show that
  // recording continued after the clear.
  EXPECT_EQ(changes_, (std::vector<std::string>{"none", "⇧⌘K"}));
}

TEST_F(EventFilter, EventsAfterRecordingEndedReachNoFilter) {
  makeRecorder();
  startRecording();
  // Escape ends recording and removes the monitor. The next modified key therefore passes through
  // unchanged, and nothing is stored.
  send(keyDown(kEscape, kNone, "\x1b"));
  const auto event = keyDown(kKeyK, kCommandShift, "K");
  EXPECT_EQ(send(event), event);
  EXPECT_EQ(stored(), std::nullopt);
}

// A key press as a desktop sends it whose key equivalents answer to other keys than hot keys: on X11 Ctrl
// is the application's command but a hot key's control, and Super the application's control but a hot
// key's command.
appkit::Event heldKeysDown(std::uint16_t keyCode, appkit::ModifierFlags applicationFlags,
                           appkit::ModifierFlags heldKeys, std::string characters) {
  // `applicationFlags` are the modifiers the application reads, which menu matching uses.
  // `withHotKeyModifierFlags` sets the keys actually held, and the stored shortcut comes from
  // those.
  return keyDown(keyCode, applicationFlags, std::move(characters)).withHotKeyModifierFlags(heldKeys);
}

TEST_F(EventFilter, StoresTheModifierKeysHeldAndFindsMenuItemsAsTheApplicationReadsTheKeys) {
  using appkit::ModifierFlags;
  const auto control = ModifierFlags::control, option = ModifierFlags::option,
             command = ModifierFlags::command;
  const std::string quitAlert =
      "This keyboard shortcut cannot be used as it's already used by the “Quit Quillo” menu item.";
  struct Case {
    std::string what;
    appkit::Event event;
    std::optional<PlistValue> stored;
    std::string text;
    std::vector<std::string> alertMessages;
  };
  // In the first case the application sees command|option but control|option is held, and the
  // stored value is 6144 (⌃⌥). In the third case control is held but the application sees command,
  // so ⌘Q matches Quit. The fourth case reverses this: no menu match, and ⌘Q is stored as 256.
  const Case cases[] = {
      {"Ctrl+Alt+G is control and option",
       heldKeysDown(kKeyG, command | option, control | option, "g"),
       json(R"({"carbonKeyCode":5,"carbonModifiers":6144})"),
       "⌃⌥G",
       {}},
      {"Super+Alt+G is command and option",
       heldKeysDown(kKeyG, control | option, command | option, "g"),
       json(R"({"carbonKeyCode":5,"carbonModifiers":2304})"),
       "⌥⌘G",
       {}},
      {"Ctrl+Q is the key equivalent of Quit",
       heldKeysDown(kKeyQ, command, control, "q"),
       std::nullopt,
       "",
       {quitAlert}},
      {"Super+Q is no item's key equivalent",
       heldKeysDown(kKeyQ, control, command, "q"),
       json(R"({"carbonKeyCode":12,"carbonModifiers":256})"),
       "⌘Q",
       {}},
      {"Ctrl+Shift+A is the capital-A item's key equivalent",
       heldKeysDown(kKeyA, command | kShift, control | kShift, "A"),
       std::nullopt,
       "",
       {"This keyboard shortcut cannot be used as it's already used by the “Select Every Message” menu "
        "item."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyboardShortcuts::detail::resetRegistryForTesting();
    defaults_->removeObject("KeyboardShortcuts_openChat");
    desktop_.alerts().clearRecords();
    appkit::setMainMenu(standardMainMenu());
    makeRecorder();
    ASSERT_TRUE(startRecording());

    // Every case swallows the event, whether it ends in a stored shortcut or in an alert.
    EXPECT_EQ(send(c.event), std::nullopt);
    mainLoop_.loop().runUntilIdle();

    EXPECT_EQ(stored(), c.stored);
    EXPECT_EQ(recorder_->stringValue(), c.text);
    std::vector<std::string> messages;
    for (const auto& alert : desktop_.alerts().alerts()) messages.push_back(alert.messageText);
    EXPECT_EQ(messages, c.alertMessages);
    window_->contentView()->setSubviews({});
    recorder_.reset();
  }
}

TEST_F(EventFilter, ACombinationAnotherProgramHoldsShowsTheSystemAlertAndIsNotStored) {
  // Simulates another program holding ⌃⌥G (0x1800) and plain F12. The recorder learns of such a
  // conflict only by trying to register the combination.
  desktop_.hotKeys().reserveCombination(kKeyG, 0x1800);
  desktop_.hotKeys().reserveCombination(kF12, 0);
  makeRecorder();
  startRecording();

  EXPECT_EQ(send(keyDown(kKeyG, kControlOption, "g")), std::nullopt);
  // Plain F12, which the system's own list may hold without harm, is no exception when a program holds it.
  EXPECT_EQ(send(functionKeyDown(12, kF12)), std::nullopt);
  const auto alerts = desktop_.alerts().alerts();
  ASSERT_EQ(alerts.size(), 2u);
  for (const auto& alert : alerts) {
    EXPECT_EQ(alert.messageText,
              "This keyboard shortcut cannot be used as it's already a system-wide keyboard shortcut.");
    EXPECT_EQ(alert.sheetWindowTitle, std::optional<std::string>("Quillo Settings"));
  }
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_TRUE(isFirstResponder());
  // The trial registration that found out was undone at once.
  EXPECT_TRUE(desktop_.hotKeys().registrations().empty());

  // ⌃⌥H is not held by anyone, so it is stored and stays registered: exactly one registration.
  send(keyDown(kKeyH, kControlOption, "h"));
  EXPECT_EQ(stored(), json(R"({"carbonKeyCode":4,"carbonModifiers":6144})"));
  EXPECT_EQ(desktop_.hotKeys().registrations().size(), 1u);
}

TEST_F(EventFilter, RecordingHearsACombinationThisProgramHoldsAndGivesItToAnotherName) {
  const KeyboardShortcuts::Name global("showSpotlight"), chat("openChat");
  std::vector<std::string> runs;
  KeyboardShortcuts::addKeyUpHandler(global, [&] { runs.push_back("global"); });
  KeyboardShortcuts::addKeyUpHandler(chat, [&] { runs.push_back("chat"); });
  // Storing for `global` registers ⌃⌥G with the system, one registration.
  KeyboardShortcuts::storeShortcut(Shortcut(kKeyG, 0x1800), global);
  ASSERT_EQ(desktop_.hotKeys().registrations().size(), 1u);
  makeRecorder(chat);

  startRecording();
  // While recording, the system holds none of this program's hot keys: the key press reaches the window.
  EXPECT_TRUE(desktop_.hotKeys().registrations().empty());
  // During recording, pressing the combination fires no handler, so the key event reaches the
  // window instead.
  EXPECT_TRUE(desktop_.hotKeys().press(kKeyG, 0x1800).empty());
  desktop_.hotKeys().release(kKeyG, 0x1800);
  // The combination `global` already uses is taken for `chat` without a conflict alert or beep.
  EXPECT_EQ(send(keyDown(kKeyG, kControlOption, "g")), std::nullopt);

  EXPECT_EQ(stored(), json(R"({"carbonKeyCode":5,"carbonModifiers":6144})"));
  EXPECT_EQ(recorder_->stringValue(), "⌃⌥G");
  EXPECT_TRUE(desktop_.alerts().alerts().empty());
  EXPECT_EQ(desktop_.alerts().beepCount(), 0u);
  // Recording over, the combination is held again, once, and fires for both names.
  EXPECT_EQ(desktop_.hotKeys().registrations().size(), 1u);
  desktop_.hotKeys().press(kKeyG, 0x1800);
  desktop_.hotKeys().release(kKeyG, 0x1800);
  // One press runs both names' key-up handlers, `global` first, in the order they were added.
  EXPECT_EQ(runs, (std::vector<std::string>{"global", "chat"}));
}

TEST_F(EventFilter, WhereNoHotKeyCanWorkTheFirstRecordingSaysSoOnce) {
  const std::string reason = "This session lets no program take keys from the others.";
  // The reason given here later appears verbatim as the alert's informative text.
  desktop_.hotKeys().setWhyUnavailable(reason);
  makeRecorder();
  ASSERT_TRUE(startRecording());
  mainLoop_.loop().runUntilIdle();
  auto alerts = desktop_.alerts().alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText,
            "Global keyboard shortcuts do not work in this session. A shortcut recorded here is kept for a "
            "session where they do.");
  EXPECT_EQ(alerts[0].informativeText, reason);
  EXPECT_EQ(alerts[0].sheetWindowTitle, std::optional<std::string>("Quillo Settings"));
  // Recording goes on, and keeps what it records.
  EXPECT_TRUE(isFirstResponder());
  EXPECT_TRUE(KeyboardShortcuts::isPaused());
  send(keyDown(kKeyG, kControlOption, "g"));
  EXPECT_EQ(stored(), json(R"({"carbonKeyCode":5,"carbonModifiers":6144})"));

  // A second recording in the same process raises no new alert: the count stays at 1.
  startRecording();
  mainLoop_.loop().runUntilIdle();
  EXPECT_EQ(desktop_.alerts().alerts().size(), 1u);
}

TEST_F(EventFilter, WhereTheDesktopRunsTheHotKeysTheFirstRecordingSaysHowOnce) {
  struct Case {
    std::optional<std::string> why;
    std::optional<std::string> note;
    std::string message;
    std::string informative;
  };
  const std::string unavailable =
      "Global keyboard shortcuts do not work in this session. A shortcut recorded here is kept for a session "
      "where they do.";
  // Without an unavailability reason, the note alone yields the "desktop runs" message. With a
  // reason, the unavailable message is shown and the reason and note are joined by one space.
  const Case cases[] = {
      {std::nullopt, "The desktop keeps them in its own settings.",
       "Your desktop runs the global keyboard shortcuts recorded here.", "The desktop keeps them in its own settings."},
      {"The desktop lets no program take keys.", "Bind the command line \"app --hot-key openChat\".", unavailable,
       "The desktop lets no program take keys. Bind the command line \"app --hot-key openChat\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Resets the recorder's once-per-process state so that each case gets its own first-recording
    // alert.
    KeyboardShortcuts::detail::resetRecorderForTesting();
    desktop_.alerts().clearRecords();
    desktop_.hotKeys().setWhyUnavailable(c.why);
    desktop_.hotKeys().setBindingNote(c.note);
    makeRecorder();
    ASSERT_TRUE(startRecording());
    mainLoop_.loop().runUntilIdle();
    auto alerts = desktop_.alerts().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].messageText, c.message);
    EXPECT_EQ(alerts[0].informativeText, c.informative);
    // Recording still stores what was pressed even when the desktop runs the shortcuts or none can
    // work.
    send(keyDown(kKeyG, kControlOption, "g"));
    EXPECT_EQ(stored(), json(R"({"carbonKeyCode":5,"carbonModifiers":6144})"));
    startRecording();
    mainLoop_.loop().runUntilIdle();
    EXPECT_EQ(desktop_.alerts().alerts().size(), 1u);
  }
}

TEST_F(EventFilter, ShowsTheKeysTheDesktopBoundWhereTheDesktopChoosesThem) {
  makeRecorder();
  ASSERT_TRUE(startRecording());
  send(keyDown(kKeyG, kControlOption, "g"));
  EXPECT_EQ(recorder_->stringValue(), "⌃⌥G");
  // Later the desktop reports what it bound.
  desktop_.hotKeys().setBoundTrigger("openChat", "Ctrl+Alt+H");
  EXPECT_EQ(recorder_->stringValue(), "Ctrl+Alt+H");
  desktop_.hotKeys().setBoundTrigger("openChat", std::nullopt);
  EXPECT_EQ(recorder_->stringValue(), "⌃⌥G");
}

}  // namespace
}  // namespace recorder_test
