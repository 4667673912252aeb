// The recorder control outside its event rules: what it shows and when, its place in the key-view loop,
// the pause of dispatch while it records, and its texts.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KeyboardShortcuts/recorder/recorder_cocoa.h"
#include "KeyboardShortcuts/registry.h"
#include "KeyboardShortcuts/shortcut.h"
#include "platform/appkit/menu_item.h"
#include "platform/appkit/styled_window.h"
#include "platform/foundation/bundle.h"
#include "recorder_fixture.h"

namespace recorder_test {
namespace {

using KeyboardShortcuts::Name;
using KeyboardShortcuts::Shortcut;

// These use hot-key modifier numbering: 0x1800 shows as ⌃⌥ and 0x300 as ⇧⌘, unlike the appkit
// flags of the key events sent below.
const Shortcut kControlOptionSpace(kSpace, 0x1800);
const Shortcut kCommandShiftK(kKeyK, 0x300);

// Only renames RecorderTest so these tests group under their own name.
class RecorderControl : public RecorderTest {};

// The shortcut is stored before the recorder exists, so the control reads it when made. With a
// shortcut it shows the clear button but never the search button, and it sizes itself 130 wide at
// the search field's height.
TEST_F(RecorderControl, ShowsTheStoredShortcutCentredWithItsClearButton) {
  KeyboardShortcuts::storeShortcut(kControlOptionSpace, Name("openChat"));
  makeRecorder();
  EXPECT_EQ(recorder_->stringValue(), "⌃⌥⎵");
  EXPECT_NE(recorder_->cancelButtonCell(), nullptr);
  EXPECT_EQ(recorder_->searchButtonCell(), nullptr);
  EXPECT_EQ(recorder_->placeholderString(), "Record Shortcut");
  EXPECT_EQ(recorder_->alignment(), appkit::TextAlignment::center);
  EXPECT_TRUE(recorder_->wantsLayer());
  EXPECT_EQ(recorder_->contentHuggingPriority(appkit::LayoutOrientation::horizontal), 750);
  EXPECT_EQ(recorder_->contentHuggingPriority(appkit::LayoutOrientation::vertical), 750);
  EXPECT_EQ(recorder_->intrinsicContentSize(),
            (foundation::Size{130, appkit::SearchField::kIntrinsicHeight}));
  EXPECT_FALSE(recorder_->isRecording());
  EXPECT_FALSE(KeyboardShortcuts::isPaused());
}

// A stored false, the same value the clear button writes, counts as no shortcut: the text is empty
// and no clear button is shown.
TEST_F(RecorderControl, WithoutAShortcutShowsNothingAndNoClearButton) {
  defaults_->setObject(foundation::PlistValue(false), "KeyboardShortcuts_openChat");
  makeRecorder();
  EXPECT_EQ(recorder_->stringValue(), "");
  EXPECT_EQ(recorder_->cancelButtonCell(), nullptr);
}

// The recorder follows storeShortcut and reset for its own name only; a shortcut stored for
// showSidebar leaves its text alone.
TEST_F(RecorderControl, FollowsChangesOfItsNameFromElsewhere) {
  makeRecorder();
  const Name name("openChat");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name);
  EXPECT_EQ(recorder_->stringValue(), "⇧⌘K");
  EXPECT_NE(recorder_->cancelButtonCell(), nullptr);
  KeyboardShortcuts::storeShortcut(kControlOptionSpace, Name("showSidebar"));
  EXPECT_EQ(recorder_->stringValue(), "⇧⌘K");
  KeyboardShortcuts::reset({name});
  EXPECT_EQ(recorder_->stringValue(), "");
  EXPECT_EQ(recorder_->cancelButtonCell(), nullptr);
  // Another control for the same name.
  auto other = KeyboardShortcuts::RecorderCocoa::make(name);
  window_->contentView()->addSubview(other);
  appkit::makeFirstResponder(*window_, other);
  // A ⌃⌥Space recorded through the other control shows here too, but changes_ gets nothing from
  // it, since this control did not record it.
  send(keyDown(kSpace, kControlOption, " "));
  EXPECT_EQ(recorder_->stringValue(), "⌃⌥⎵");
  EXPECT_TRUE(changes_.empty());
}

// setShortcutName moves both the text and the followed name: afterwards only stores for
// showSidebar change the display.
TEST_F(RecorderControl, AnotherNameShowsThatNamesShortcut) {
  KeyboardShortcuts::storeShortcut(kControlOptionSpace, Name("showSidebar"));
  makeRecorder();
  recorder_->setShortcutName(Name("showSidebar"));
  EXPECT_EQ(recorder_->shortcutName().rawValue, "showSidebar");
  EXPECT_EQ(recorder_->stringValue(), "⌃⌥⎵");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, Name("openChat"));
  EXPECT_EQ(recorder_->stringValue(), "⌃⌥⎵");
  KeyboardShortcuts::storeShortcut(kCommandShiftK, Name("showSidebar"));
  EXPECT_EQ(recorder_->stringValue(), "⇧⌘K");
}

// canBecomeKeyView turns true only on a main-loop turn after the control is in a window. A control
// never put in one stays out of the key-view loop, even after a window-change note and a turn.
TEST_F(RecorderControl, JoinsTheKeyViewLoopFromTheTurnAfterItWasPutIntoAWindow) {
  auto loose = KeyboardShortcuts::RecorderCocoa::make(Name("openChat"));
  loose->noteWindowChange();
  mainLoop_.loop().runUntilIdle();
  EXPECT_FALSE(loose->canBecomeKeyView());

  makeRecorder();
  EXPECT_FALSE(recorder_->canBecomeKeyView());
  mainLoop_.loop().runUntilIdle();
  EXPECT_TRUE(recorder_->canBecomeKeyView());
}

// Recording swaps the placeholder, clears the editor's caret and installs exactly one local
// monitor for kRecordedEvents. Its raw 1044 is the same keyDown, leftMouseUp and rightMouseUp mask
// checked in the appkit event test.
TEST_F(RecorderControl, RecordingHidesTheCaretAndWatchesKeysAndClicks) {
  makeRecorder();
  ASSERT_TRUE(startRecording());
  EXPECT_EQ(recorder_->placeholderString(), "Press Shortcut");
  ASSERT_NE(recorder_->currentEditor(), nullptr);
  EXPECT_TRUE(recorder_->currentEditor()->isInsertionPointColorClear());
  EXPECT_EQ(KeyboardShortcuts::RecorderCocoa::kRecordedEvents.rawValue, 1044u);
  EXPECT_EQ(appkit::localMonitorCount(), 1u);
}

// The sidebar hot key ⌃⌥Space is registered first and fires once before any recording. In every
// step, the pause, the single local monitor and the suppressed hot key all follow isRecording.
TEST_F(RecorderControl, DispatchIsPausedExactlyWhileRecording) {
  const Name sidebar("showSidebar");
  KeyboardShortcuts::storeShortcut(kControlOptionSpace, sidebar);
  int runs = 0;
  KeyboardShortcuts::addKeyDownHandler(sidebar, [&] { ++runs; });
  // Does a full press and release through the headless hot keys, counted by the key-down handler.
  auto press = [&] {
    desktop_.hotKeys().press(kSpace, 0x1800);
    desktop_.hotKeys().release(kSpace, 0x1800);
  };
  makeRecorder();
  press();
  EXPECT_EQ(runs, 1);

  struct Step {
    std::string what;
    std::function<void()> act;
    bool isRecording;
  };
  // Plain K is refused and Delete keeps recording, but Escape, an accepted ⇧⌘K, a far click, Tab,
  // losing focus and destruction each end it. The accepted ⇧⌘K goes to the recorder's own name, so
  // the sidebar hot key keeps firing.
  const Step steps[] = {
      {"focus starts recording", [&] { startRecording(); }, true},
      {"a refused key keeps recording", [&] { send(keyDown(kKeyK, kNone, "k")); }, true},
      {"Escape ends it", [&] { send(keyDown(kEscape, kNone, "\x1b")); }, false},
      {"focus again", [&] { startRecording(); }, true},
      {"Delete keeps recording", [&] { send(keyDown(kDelete, kNone, "\x7f")); }, true},
      {"an accepted shortcut ends it", [&] { send(keyDown(kKeyK, kCommandShift, "K")); }, false},
      {"focus again", [&] { startRecording(); }, true},
      {"a click far away ends it",
       [&] {
         send(appkit::Event::mouseEvent(appkit::EventType::leftMouseUp, {10, 10}));
       },
       false},
      {"focus again", [&] { startRecording(); }, true},
      {"Tab ends it", [&] { send(keyDown(kTab, kNone, "\t")); }, false},
      {"focus again", [&] { startRecording(); }, true},
      {"another view taking focus ends it", [&] { appkit::makeFirstResponder(*window_, nullptr); }, false},
      {"focus again", [&] { startRecording(); }, true},
      {"destroying the control ends it",
       [&] {
         // Removing the control from its view and dropping the test's reference destroys it, and
         // the pause and the monitor must end with it.
         window_->contentView()->setSubviews({});
         recorder_.reset();
       },
       false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // The checks run once the loop is idle, so any work the step queued has run.
    mainLoop_.loop().runUntilIdle();
    EXPECT_EQ(KeyboardShortcuts::isPaused(), step.isRecording);
    EXPECT_EQ(appkit::localMonitorCount(), step.isRecording ? 1u : 0u);
    const int before = runs;
    press();
    EXPECT_EQ(runs, step.isRecording ? before : before + 1);
  }
}

// The window is built titled, buffered and ordered front so it has a nonzero number the window
// server can track. takesAllKeys must follow recording in every step, including steps that end it
// from outside the control.
TEST_F(RecorderControl, WhileRecordingItsWindowTakesEveryKeyAlsoThoseOtherProgramsHold) {
  using Mask = appkit::StyledWindow::StyleMask;
  auto styled =
      std::make_shared<appkit::StyledWindow>(foundation::Rect(0, 0, 400, 200), Mask::titled,
                                             appkit::StyledWindow::BackingStoreType::buffered, false);
  styled->setContentView(std::make_shared<appkit::View>());
  styled->orderFront();
  window_ = styled;
  makeRecorder();
  const auto number = styled->windowNumber();
  ASSERT_NE(number, 0u);
  EXPECT_FALSE(desktop_.windowServer().takesAllKeys(number));

  struct Step {
    std::string what;
    std::function<void()> act;
    bool takesAllKeys;
  };
  const auto recordInKeyWindow = [&] {
    styled->makeKeyWindow();
    startRecording();
  };
  const Step steps[] = {
      {"recording", [&] { startRecording(); }, true},
      {"Escape ends it", [&] { send(keyDown(kEscape, kNone, "\x1b")); }, false},
      {"recording in the key window", recordInKeyWindow, true},
      // Left of the window: another program's window, which takes the keyboard.
      {"a click in another program ends it",
       [&] {
         desktop_.windowServer().click({-50, 100});
       },
       false},
      {"recording in the key window again", recordInKeyWindow, true},
      {"another window taking the keyboard ends it",
       [&] {
         // Making another window key takes key status from the test's window, which ends
         // recording.
         auto other = std::make_shared<appkit::Window>(foundation::Rect(500, 0, 100, 100));
         other->makeKeyWindow();
       },
       false},
      {"recording again", [&] { startRecording(); }, true},
      {"an accepted shortcut ends it", [&] { send(keyDown(kKeyK, kCommandShift, "K")); }, false},
      {"recording again", [&] { startRecording(); }, true},
      {"the control going away ends it",
       [&] {
         window_->contentView()->setSubviews({});
         recorder_.reset();
       },
       false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    mainLoop_.loop().runUntilIdle();
    EXPECT_EQ(desktop_.windowServer().takesAllKeys(number), step.takesAllKeys);
    // recorder_ is null after the last step, so the check guards it before asking isRecording.
    EXPECT_EQ(recorder_ && recorder_->isRecording(), step.takesAllKeys);
    EXPECT_EQ(KeyboardShortcuts::isPaused(), step.takesAllKeys);
  }
}

// The fields are added before and after the recorder, which makes them its neighbours in the
// key-view loop. Shift-Tab arrives with its own character rather than a tab.
TEST_F(RecorderControl, TabAndShiftTabMoveOnToTheNeighbouringControls) {
  auto before = std::make_shared<appkit::TextField>(foundation::Rect(100, 10, 130, 22));
  window_->contentView()->addSubview(before);
  makeRecorder();
  auto after = std::make_shared<appkit::TextField>(foundation::Rect(100, 90, 130, 22));
  window_->contentView()->addSubview(after);
  mainLoop_.loop().runUntilIdle();  // the recorder joins the key-view loop

  struct Case {
    std::string what;
    appkit::Event key;
    std::shared_ptr<appkit::View> focused;
  };
  const Case cases[] = {
      {"Tab", keyDown(kTab, kNone, "\t"), after},
      {"Shift-Tab", keyDown(kTab, kShift, "\x19"), before},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(startRecording());
    EXPECT_EQ(send(c.key), std::nullopt);
    EXPECT_EQ(appkit::firstResponder(*window_), c.focused);
    EXPECT_FALSE(recorder_->isRecording());
    EXPECT_FALSE(KeyboardShortcuts::isPaused());
  }
}

// A disabled control cannot start recording, so dispatch keeps running and the placeholder keeps
// its idle text.
TEST_F(RecorderControl, ADisabledControlDoesNotRecord) {
  makeRecorder();
  recorder_->setEnabled(false);
  EXPECT_FALSE(startRecording());
  EXPECT_FALSE(KeyboardShortcuts::isPaused());
  EXPECT_EQ(recorder_->placeholderString(), "Record Shortcut");
}

// Clicking clear stores false, removes the clear button and reports "none" once. It also leaves
// the control focused and recording, so dispatch is paused.
TEST_F(RecorderControl, TheClearButtonClearsAndStartsRecording) {
  KeyboardShortcuts::storeShortcut(kCommandShiftK, Name("openChat"));
  makeRecorder();
  recorder_->cancelButtonCell()->performClick(recorder_.get());
  EXPECT_EQ(stored(), foundation::PlistValue(false));
  EXPECT_EQ(recorder_->stringValue(), "");
  EXPECT_EQ(recorder_->cancelButtonCell(), nullptr);
  EXPECT_EQ(changes_, std::vector<std::string>{"none"});
  EXPECT_TRUE(isFirstResponder());
  EXPECT_TRUE(KeyboardShortcuts::isPaused());
}

// With a resource folder holding no texts, every text falls back to its key. ⌘Q clashes with the
// menu item, then ⌘Space clashes with a symbolic hot key installed after the first check, giving
// one alert each.
TEST_F(RecorderControl, MissingTextsShowTheirKeys) {
  const auto empty = folder_ / "empty-resources";
  std::filesystem::create_directories(empty);
  foundation::Bundle::setMainResourceDirectory(empty);
  auto menu = std::make_shared<appkit::Menu>();
  menu->addItem("Quit Quillo", "q");
  appkit::setMainMenu(menu);
  makeRecorder();
  EXPECT_EQ(recorder_->placeholderString(), "record_shortcut");
  startRecording();
  EXPECT_EQ(recorder_->placeholderString(), "press_shortcut");
  send(keyDown(kKeyQ, kCommand, "q"));
  desktop_.hotKeys().setSymbolicHotKeys(foundation::PlistValue(
      foundation::PlistValue::Array{desktop::HeadlessHotKeys::symbolicHotKey(true, kSpace, 0x100)}));
  send(keyDown(kSpace, kCommand, " "));
  // The resource directory is reset before the assertions, so a failing ASSERT does not leave
  // later tests without their texts.
  foundation::Bundle::setMainResourceDirectory(std::nullopt);
  const auto alerts = desktop_.alerts().alerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].messageText, "keyboard_shortcut_used_by_menu_item");
  EXPECT_EQ(alerts[1].messageText, "keyboard_shortcut_used_by_system");
  EXPECT_EQ(alerts[1].informativeText, "keyboard_shortcuts_can_be_changed");
}

// Only the first %@ or %1$@ is replaced, %% becomes %, and the inserted text's own %@ and % stay
// as they are. Other sequences, a lone % and an empty format pass through unchanged.
TEST(RecorderText, FormatsWithOneTextArgument) {
  struct Case {
    std::string format;
    std::string expected;
  };
  const Case cases[] = {
      {"Used by “%@”.", "Used by “Quit %@ 100%”."},
      {"Used by %1$@!", "Used by Quit %@ 100%!"},
      {"100%% taken by %@", "100% taken by Quit %@ 100%"},
      {"%@ and %@", "Quit %@ 100% and %@"},
      {"no argument %d %", "no argument %d %"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(KeyboardShortcuts::formatWithText(c.format, "Quit %@ 100%"), c.expected);
  }
}

// The search goes depth first through submenus in item order. It compares each item's modifier
// mask, which is command unless set, and treats a capital key equivalent as also needing ⇧.
TEST(MenuConflict, FindsTheFirstItemDepthFirstWithExactlyTheShortcutsModifiers) {
  auto menu = std::make_shared<appkit::Menu>("Main");
  auto file = std::make_shared<appkit::Menu>("File");
  file->addItem("New Chat", "n");
  auto more = std::make_shared<appkit::Menu>("More");
  more->addItem("Deep Save", "s");
  file->addItem("More")->setSubmenu(more);
  menu->addItem("File")->setSubmenu(file);
  menu->addItem("Top Save", "s");
  auto optionItem = menu->addItem("Option K", "k");
  optionItem->setKeyEquivalentModifierMask(appkit::ModifierFlags::command | appkit::ModifierFlags::option);
  menu->addItem("Capital B", "B");
  menu->addItem("Shift C", "c")
      ->setKeyEquivalentModifierMask(appkit::ModifierFlags::command | appkit::ModifierFlags::shift);
  // This item carries F5's own menu key equivalent, yet a function-key shortcut is never matched,
  // and neither is Return.
  menu->addItem("Function key", Shortcut(kF5, 0x100).menuKeyEquivalent());
  menu->addItem("Return", "\r");

  struct Case {
    Shortcut shortcut;
    std::optional<std::string> title;
  };
  const Case cases[] = {
      {Shortcut(45, 0x100), "New Chat"},         // ⌘N
      {Shortcut(1, 0x100), "Deep Save"},         // ⌘S: the submenu comes first
      {Shortcut(kKeyK, 0x100), std::nullopt},    // ⌘K: the item wants ⌥ as well
      {Shortcut(kKeyK, 0x900), "Option K"},      // ⌥⌘K
      {Shortcut(11, 0x300), "Capital B"},        // ⇧⌘B
      {Shortcut(11, 0x100), std::nullopt},       // ⌘B
      {Shortcut(8, 0x300), "Shift C"},           // ⇧⌘C
      {Shortcut(kF5, 0x100), std::nullopt},      // function keys are never found
      {Shortcut(kReturn, 0x100), std::nullopt},  // nor Return
      {Shortcut(45, 0x1100), std::nullopt},      // ⌃⌘N
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shortcut.description());
    auto found = KeyboardShortcuts::findMenuConflict(*menu, c.shortcut);
    EXPECT_EQ(found ? std::optional<std::string>(found->title()) : std::nullopt, c.title);
  }
}

}  // namespace
}  // namespace recorder_test
