/*
 * Tests an engine that watches key and mouse events across the desktop. When the configured Return
 * combination is pressed in a focused text field whose current or previous line holds the trigger
 * word, it reads that field, sends the prompt to a chat completions server and types the streamed
 * answer back as key events. Each test uses an EngineWorld with a simulated desktop, accessibility
 * bus, main loop, clock, log and HTTP server. The test drives that world with pressKey, click and
 * activate, then checks the field text, the recorded requests, the accessibility calls and the log
 * lines. Many tests gate the server's reply so they can look at the engine, or interrupt it, in
 * the middle of a stream.
 */
#include "Quillo/inline/native_gpt_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Quillo/chat_model/clearer_error.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/inline/loading_window_controller.h"
#include "platform/appkit/event_monitor.h"
#include "platform/appkit/global_event_monitor.h"
#include "platform/appkit/workspace.h"
#include "platform/desktop/input_event.h"
#include "platform/foundation/unicode.h"
#include "platform/foundation/utf16.h"
#include "settings_store/key.h"
#include "tests/Quillo/inline/engine_world.h"

namespace inline_engine_test {
namespace {

using desktop::AccessibleElement;
using desktop::AccessibleRange;
using desktop::InputEvent;
using Quillo::InlineTrigger;

// A text area holding `text` with the caret at its end.
AccessibleElement textArea(const std::string& text, foundation::Point position = {100, 100}) {
  // The length is counted in UTF-16 units because AccessibleRange counts those. For example, "+gpt
  // q" gives 6, so the range {6, 0} puts the caret after the q with nothing selected.
  const auto length = static_cast<std::int64_t>(foundation::utf16Length(text));
  return AccessibleElement::text("AXTextArea", text, AccessibleRange{length, 0}, position);
}

// Fixture that shares one world and remembers the process and field the tests type into. Helpers
// read back what that field and its application received.
class InlineEngine : public ::testing::Test {
 protected:
  // TextEdit with a focused text area, activated, and the engine started.
  void startWithField(const std::string& text, foundation::Point position = {100, 100}) {
    // launchWithFocused returns the process id and writes the new element's id through the
    // pointer. Both are kept so field() and keysReceived() can find the element later.
    pid = world.launchWithFocused("com.apple.TextEdit", textArea(text, position), &fieldId);
    // The engine is started before the activation so that its workspace observer sees the
    // activation and records the frontmost process.
    world.engine->start();
    world.activate(pid);
  }
  // This is the field's current value in the simulated accessibility tree, which includes any
  // answer typed into it.
  std::string field() { return world.textOf(pid, fieldId); }
  // Only key-down events are counted, so the result is the number of presses the application got.
  std::size_t keyDowns() {
    std::size_t count = 0;
    for (const auto& event : keysReceived()) count += event.type == "keyDown" ? 1 : 0;
    return count;
  }
  std::vector<InputEvent> keysReceived() { return world.desktop.accessibility().receivedKeyEvents(pid); }
  // A first prompt answered in TextEdit, which leaves its exchange in the client's history.
  void answerAFirstPrompt() {
    // The two history entries checked below are the user's prompt and the assistant's reply, which
    // later requests send back as context.
    world.replyWith({"4"});
    startWithField("+gpt 2+2?");
    world.pressKey(kReturn, kShift);
    ASSERT_TRUE(world.runUntilWritingStops());
    world.settle();
    ASSERT_EQ(world.engine->api()->historyList().size(), 2u);
  }

  EngineWorld world;
  int pid = 0;
  int fieldId = 0;
};

// isTriggerEvent is static and reads the trigger setting itself, so each case writes the setting
// first. With Shift-Return, Shift is the only modifier allowed: Control or Caps Lock on top makes
// it false. A plain Return also turns false under the Shift setting. The Return key code is
// required, and only key-down events count.
TEST(InlineTriggerKey, IsReturnWithTheModifiersTheSettingNames) {
  EngineWorld world;
  struct Case {
    InlineTrigger trigger;
    appkit::EventType type;
    std::uint16_t keyCode;
    std::uint64_t flags;
    bool isTrigger;
  };
  const Case cases[] = {
      {InlineTrigger::shiftReturn, appkit::EventType::keyDown, kReturn, kShift, true},
      {InlineTrigger::shiftReturn, appkit::EventType::keyDown, kReturn, kShift | 0x102, true},  // device bits
      {InlineTrigger::shiftReturn, appkit::EventType::keyDown, kReturn, 0, false},
      {InlineTrigger::shiftReturn, appkit::EventType::keyDown, kReturn, kShift | kControl, false},
      {InlineTrigger::shiftReturn, appkit::EventType::keyDown, kReturn, kShift | kCapsLock, false},
      {InlineTrigger::shiftReturn, appkit::EventType::keyDown, 76, kShift, false},  // keypad Enter
      {InlineTrigger::shiftReturn, appkit::EventType::keyUp, kReturn, kShift, false},
      {InlineTrigger::normalReturn, appkit::EventType::keyDown, kReturn, 0, true},
      {InlineTrigger::normalReturn, appkit::EventType::keyDown, kReturn, 0x100, true},
      {InlineTrigger::normalReturn, appkit::EventType::keyDown, kReturn, kShift, false},
      {InlineTrigger::normalReturn, appkit::EventType::keyDown, kReturn, kCapsLock, false},
      {InlineTrigger::normalReturn, appkit::EventType::keyDown, 76, 0, false},
      {InlineTrigger::normalReturn, appkit::EventType::keyDown, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << Quillo::rawValue(c.trigger) << " type " << appkit::rawValue(c.type)
                                      << " key " << c.keyCode << " flags " << std::hex << c.flags);
    // The setting has to be written before the event is built and checked, because the check takes
    // it from the defaults at call time.
    Defaults::set(Quillo::Keys::inlineTrigger(), c.trigger);
    const auto event = appkit::Event::keyEvent(c.type, c.keyCode, appkit::ModifierFlags{c.flags});
    EXPECT_EQ(Quillo::NativeGPTEngine::isTriggerEvent(event), c.isTrigger);
  }
  // A mouse-down that carries Shift is still not a trigger, so only key events can qualify.
  EXPECT_FALSE(Quillo::NativeGPTEngine::isTriggerEvent(
      appkit::Event::mouseEvent(appkit::EventType::leftMouseDown, {0, 0}, appkit::ModifierFlags{kShift})));
}

// A key-down with the Return key code and a line-feed character counts as a trigger under both
// settings, even without Shift. The same character with key code 0 does not, so the key code
// decides and the characters alone do not.
TEST(InlineTriggerKey, ALineFeedAFieldInsertedIsTheTriggerOfEitherMethod) {
  EngineWorld world;
  for (const auto trigger : {InlineTrigger::normalReturn, InlineTrigger::shiftReturn}) {
    SCOPED_TRACE(Quillo::rawValue(trigger));
    Defaults::set(Quillo::Keys::inlineTrigger(), trigger);
    const auto lineFeed =
        appkit::Event::fromInputEvent(desktop::InputEvent::key("keyDown", kReturn, 0, "\n"));
    ASSERT_TRUE(lineFeed);
    EXPECT_TRUE(Quillo::NativeGPTEngine::isTriggerEvent(*lineFeed));
    const auto typedText = appkit::Event::fromInputEvent(desktop::InputEvent::key("keyDown", 0, 0, "\n"));
    EXPECT_FALSE(Quillo::NativeGPTEngine::isTriggerEvent(*typedText));
  }
}

TEST_F(InlineEngine, TypesTheStreamedAnswerIntoTheFieldThatHeldTheTrigger) {
  Defaults::set(Quillo::Keys::inlineApiModel(), Quillo::Model::gpt4);
  // The gate holds the streamed pieces back until it is opened. This lets the test check the
  // loading panel while the query is still running.
  const auto gate = world.replyGatedWith({"Four", " it is.\nReally", "\n"});
  startWithField("Note\n+gpt what is 2+2?\n");

  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.engine->isWriting());
  ASSERT_TRUE(world.engine->loadingWindowController());
  const auto panel = world.engine->loadingWindowController()->panel();
  // The panel shows while the answer is pending but never becomes the key window, so keyboard
  // focus stays in the field that receives the typed answer.
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(panel->isKeyWindow());
  gate->open();
  ASSERT_TRUE(world.runUntilWritingStops());
  EXPECT_FALSE(panel->isVisible());

  // The answer is appended at the caret, which sits at the end of the text, after the trailing
  // line feed.
  EXPECT_EQ(field(), "Note\n+gpt what is 2+2?\nFour it is.\nReally\n");
  ASSERT_EQ(world.server.requests().size(), 1u);
  const auto request = world.server.requests()[0];
  const auto body = foundation::parseJson(request.body);
  // The model chosen in the setting above shows up as the request's model name. Temperature and
  // streaming are fixed by the engine.
  EXPECT_EQ(body.at("model"), "gpt-4");
  EXPECT_EQ(body.at("temperature"), 0.5);
  EXPECT_EQ(body.at("stream"), true);
  // The prompt is the trigger line without the trigger word. It follows a fixed system message.
  EXPECT_EQ(sentMessages(request), (std::vector<std::pair<std::string, std::string>>{
                                       {"system", "You're a helpful assistant"}, {"user", "what is 2+2?"}}));

  // Each piece goes as one key press; every line feed as Shift-Return.
  struct Press {
    // One recorded key-down: its key code, its modifier flags and the text it carried. The default
    // equality lets whole sequences be compared.
    std::uint16_t keyCode;
    std::uint64_t flags;
    std::string characters;
    bool operator==(const Press&) const = default;
  };
  std::vector<Press> downs;
  for (const auto& event : keysReceived()) {
    if (event.type == "keyDown") downs.push_back({event.keyCode, event.modifierFlags, event.characters});
  }
  // Trace: the pieces "Four", " it is.\nReally" and "\n" are split at line feeds. That gives the
  // text "Four", the text " it is.", Shift-Return, the text "Really" and Shift-Return. No empty
  // text press is sent for the empty parts around a line feed.
  EXPECT_EQ(downs, (std::vector<Press>{{0, 0, "Four"},
                                       {0, 0, " it is."},
                                       {kReturn, kShift, ""},
                                       {0, 0, "Really"},
                                       {kReturn, kShift, ""}}));

  // The caret is at the start of an empty current line, so the prompt is taken from the previous
  // line. The log starts with stop() because start() calls it first.
  EXPECT_EQ(world.log.lines(), (std::vector<std::string>{
                                   "NativeGPTEngine stop()",
                                   "NativeGPTEngine start()",
                                   "Selected text:  ",
                                   "Previous line: +gpt what is 2+2?",
                                   "Current line (before cursor): ",
                                   "input: what is 2+2?",
                                   "Querying...",
                                   "Stop writing...",
                               }));
  // Once writing ends, the engine drops its loading window controller as well as hiding the panel.
  EXPECT_FALSE(world.engine->loadingWindowController());
}

// A second prompt in the same application gets the first exchange as context, placed between the
// system message and the new question.
TEST_F(InlineEngine, ConsecutivePromptsInOneApplicationShareTheirContext) {
  world.replyWith({"4"});
  startWithField("+gpt 2+2?");
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());
  world.settle();

  world.desktop.accessibility().updateElement(pid, fieldId, [](AccessibleElement& element) {
    element.value = "+gpt times 3?";
    // 13 is the length of "+gpt times 3?", so the caret ends up at the end of the replaced text.
    element.selectedTextRange = AccessibleRange{13, 0};
  });
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());

  ASSERT_EQ(world.server.requests().size(), 2u);
  EXPECT_EQ(sentMessages(world.server.requests()[1]),
            (std::vector<std::pair<std::string, std::string>>{{"system", "You're a helpful assistant"},
                                                              {"user", "2+2?"},
                                                              {"assistant", "4"},
                                                              {"user", "times 3?"}}));
}

// Neither "more text" (the current line) nor "just writing" (the line before it) starts with the
// trigger word. The engine therefore logs why and sends no request.
TEST_F(InlineEngine, ALineWithoutTheTriggerWordStartsNothing) {
  startWithField("just writing\nmore text");
  world.pressKey(kReturn, kShift);

  EXPECT_FALSE(world.engine->isWriting());
  EXPECT_FALSE(world.engine->loadingWindowController());
  EXPECT_EQ(world.linesEqualTo("Current and previous line do not contain the trigger word."), 1u);
  EXPECT_EQ(world.linesEqualTo("Querying..."), 0u);
  EXPECT_TRUE(world.server.requests().empty());
}

TEST_F(InlineEngine, TheTriggerWordComesFromTheSetting) {
  Defaults::set(Quillo::Keys::globalGPTKey(), "@ai");
  world.replyWith({"ok"});
  // With the trigger word set to "@ai", the "+gpt" line above is ordinary text. Only "hello" from
  // the current line becomes the prompt.
  startWithField("+gpt ignored\n@ai hello");
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());
  ASSERT_EQ(world.server.requests().size(), 1u);
  EXPECT_EQ(sentMessages(world.server.requests()[0]).back().second, "hello");
}

// All cases run in order on one field. The request count is compared with its value before each
// press, so every case adds exactly zero or one request.
TEST_F(InlineEngine, OnlyTheConfiguredKeyStartsAQuery) {
  struct Case {
    InlineTrigger trigger;
    std::uint64_t flags;
    bool starts;
  };
  const Case cases[] = {
      {InlineTrigger::shiftReturn, 0, false},
      {InlineTrigger::shiftReturn, kShift | kControl, false},
      {InlineTrigger::shiftReturn, kShift | kCapsLock, false},
      {InlineTrigger::normalReturn, kShift, false},
      {InlineTrigger::normalReturn, 0, true},
      {InlineTrigger::shiftReturn, kShift, true},
  };
  startWithField("+gpt q");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << Quillo::rawValue(c.trigger) << " flags " << std::hex << c.flags);
    Defaults::set(Quillo::Keys::inlineTrigger(), c.trigger);
    // A fresh gate is set up each time and opened even when nothing started, so no held reply
    // carries over into the next case.
    const auto gate = world.replyGatedWith({"x"});
    const auto before = world.server.requests().size();
    world.pressKey(kReturn, c.flags);
    EXPECT_EQ(world.engine->isWriting(), c.starts);
    gate->open();
    // runUntilWritingStops must also succeed when the press started nothing, as in the false
    // cases.
    ASSERT_TRUE(world.runUntilWritingStops());
    world.settle();
    EXPECT_EQ(world.server.requests().size(), before + (c.starts ? 1 : 0));
  }
}

// Focused elements with a non-text role get one log line. Their value is never read, no window
// opens and no request is sent.
TEST_F(InlineEngine, AFocusedElementThatIsNoTextFieldIsLeftAlone) {
  for (const std::string role : {"AXStaticText", "AXButton"}) {
    SCOPED_TRACE(role);
    auto element = textArea("+gpt question");
    element.role = role;
    const int app = world.launchWithFocused("com.example." + role, element);
    world.engine->start();
    world.activate(app);
    // The calls are cleared after launching so that only the calls made by the press are checked
    // for an AXValue read.
    world.desktop.accessibility().clearCalls();
    foundation::LogCapture lines;
    world.pressKey(kReturn, kShift);

    EXPECT_EQ(lines.lines(), (std::vector<std::string>{"Focused element is not a text field."}));
    EXPECT_FALSE(world.engine->isWriting());
    EXPECT_FALSE(world.engine->loadingWindowController());
    for (const auto& call : world.desktop.accessibility().calls()) {
      EXPECT_NE(call.attribute, "AXValue");
    }
  }
  EXPECT_TRUE(world.server.requests().empty());
}

// Each case breaks one part of what the engine needs before it can query. Each logs exactly one
// line saying which part failed, and nothing else happens. For example, "beyond the text" selects
// from 10 for 5 units, which ends at 15 in a 12-unit text. "missing length" uses −1 as the length.
TEST_F(InlineEngine, AFieldThatCannotBeReadPrintsWhyAndDoesNothingElse) {
  struct Case {
    std::string name;
    std::function<void(AccessibleElement&)> change;
    bool focused = true;
    std::string line;
  };
  const Case cases[] = {
      {"nothing focused", [](AccessibleElement&) {}, false, "Unable to fetch focused element."},
      {"no position", [](AccessibleElement& e) { e.position.reset(); }, true,
       "Unable to fetch focused element."},
      {"every call fails", [](AccessibleElement& e) { e.failureOfEveryCall = -25204; }, true,
       "Unable to fetch focused element."},
      {"range unreadable", [](AccessibleElement& e) { e.failingAttributes["AXSelectedTextRange"] = -25212; },
       true, "Unable to fetch text field attributes."},
      {"no range", [](AccessibleElement& e) { e.selectedTextRange.reset(); }, true,
       "Unable to fetch text field attributes."},
      {"value unreadable", [](AccessibleElement& e) { e.failingAttributes["AXValue"] = -25212; }, true,
       "Unable to fetch text field attributes."},
      {"missing position",
       [](AccessibleElement& e) {
         e.selectedTextRange = AccessibleRange{-1, 0};
       },
       true, "Invalid selected text range."},
      {"missing length",
       [](AccessibleElement& e) {
         e.selectedTextRange = AccessibleRange{3, -1};
       },
       true, "Invalid selected text range."},
      {"beyond the text",
       [](AccessibleElement& e) {
         e.selectedTextRange = AccessibleRange{10, 5};
       },
       true, "Invalid selected text range."},
      {"negative",
       [](AccessibleElement& e) {
         e.selectedTextRange = AccessibleRange{-4, 2};
       },
       true, "Invalid selected text range."},
  };
  // One started engine serves all cases. Each case launches a new application and activates it, so
  // the engine looks at that application's element.
  world.engine->start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto element = textArea("+gpt abcdefg");  // 12 UTF-16 units
    c.change(element);
    const int app = world.desktop.launchApplication("com.example.app", "App").processIdentifier;
    if (c.focused) {
      world.desktop.accessibility().addFocusedElement(app, element);
    } else {
      // The element is added without focus, so looking up the focused element finds nothing.
      world.desktop.accessibility().addElement(app, element);
    }
    world.activate(app);
    foundation::LogCapture lines;
    world.pressKey(kReturn, kShift);
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{c.line}));
    EXPECT_FALSE(world.engine->isWriting());
    EXPECT_FALSE(world.engine->loadingWindowController());
  }
  EXPECT_TRUE(world.server.requests().empty());
}

// An application whose accessibility element fails every call gets a single alert naming it,
// however often the trigger is pressed there. Pressing twice in the first program and once in the
// second therefore gives two alerts, in activation order.
TEST_F(InlineEngine, AProgramOffTheAccessibilityBusIsNamedOnceOnScreen) {
  world.engine->start();
  // Programs without any element on the accessibility bus: they started before it was switched on.
  const int browser = world.desktop.launchApplication("org.chromium.Chromium", "Chromium").processIdentifier;
  const int editor = world.desktop.launchApplication("com.example.editor", "Editor").processIdentifier;
  for (const int app : {browser, editor}) {
    AccessibleElement absent;
    absent.role = "AXApplication";
    absent.failureOfEveryCall = -25204;  // cannot complete: nobody answers for it
    world.desktop.accessibility().setApplicationElement(app, absent);
  }
  const auto titles = [&] {
    std::vector<std::string> shown;
    for (const auto& alert : world.desktop.alerts().alerts()) shown.push_back(alert.messageText);
    return shown;
  };
  for (const int app : {browser, browser, editor}) {
    world.activate(app);
    world.pressKey(kReturn, kShift);
    world.settle();
  }
  EXPECT_EQ(titles(), (std::vector<std::string>{"Inline cannot read Chromium", "Inline cannot read Editor"}));
  ASSERT_FALSE(world.desktop.alerts().alerts().empty());
  // The advice in the alert's informative text tells the person to start the application again.
  EXPECT_NE(world.desktop.alerts().alerts().front().informativeText.find("start it again"),
            std::string::npos);
  EXPECT_FALSE(world.engine->isWriting());
  EXPECT_TRUE(world.server.requests().empty());
}

// The selection {8, 2} covers exactly the emoji, which takes two UTF-16 units after "+gpt hi ".
// The log line shows the whole emoji, so the slice is made in UTF-16 units and not in bytes.
TEST_F(InlineEngine, TheSelectedTextIsPrintedByUtf16Range) {
  world.replyWith({"."});
  const std::string text = "+gpt hi 😀 café";
  pid = world.launchWithFocused(
      "com.apple.TextEdit", AccessibleElement::text("AXTextField", text, AccessibleRange{8, 2}), &fieldId);
  world.engine->start();
  world.activate(pid);
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());
  EXPECT_EQ(world.linesEqualTo("Selected text:  😀"), 1u);
  // The prompt is taken from the text before the caret only.
  ASSERT_EQ(world.server.requests().size(), 1u);
  // The trailing space of "hi " before the caret is dropped from the prompt.
  EXPECT_EQ(sentMessages(world.server.requests()[0]).back().second, "hi");
}

TEST_F(InlineEngine, AClickWhileTypingStopsAtTheNextPieceAndStartsNothing) {
  // The fixture's field has no trailing line feed, so the answer is appended straight after
  // "count".
  const auto gate = world.replyGatedWith({"one", " two", " three"});
  startWithField("+gpt count");
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.engine->isWriting());
  const auto task = world.engine->task();
  const auto panel = world.engine->loadingWindowController()->panel();
  EXPECT_TRUE(panel->isVisible());

  // release lets the stream go as far as its first piece. The test then waits until "one" is typed
  // before clicking.
  gate->release();
  ASSERT_TRUE(world.mainLoop.loop().runUntil([&] { return field() == "+gpt countone"; }));
  world.click();

  EXPECT_FALSE(world.engine->isWriting());
  EXPECT_FALSE(world.engine->loadingWindowController());
  EXPECT_FALSE(panel->isVisible());
  // The click cancels the running task, hides the panel and drops the controller, all before the
  // rest of the reply arrives.
  EXPECT_TRUE(task.isCancelled());
  EXPECT_EQ(world.linesEqualTo("Stop writing..."), 1u);

  gate->open();
  // value() waits for the cancelled task to finish. Its remaining pieces are then read but never
  // typed, and it logs no second "Stop writing...".
  task.value();
  world.settle();
  EXPECT_EQ(field(), "+gpt countone");
  EXPECT_EQ(world.linesEqualTo("Querying..."), 1u);
  EXPECT_EQ(world.linesEqualTo("Stop writing..."), 1u);
}

// Each case starts a new query on the same field and then acts. The counter mirrors the number of
// requests the server should have.
TEST_F(InlineEngine, AnyClickOrKeyWhileTypingStopsIt) {
  struct Case {
    std::string name;
    std::function<void(EngineWorld&)> act;
  };
  const Case cases[] = {
      {"left click", [](EngineWorld& w) { w.click("leftMouseDown"); }},
      {"right click", [](EngineWorld& w) { w.click("rightMouseDown"); }},
      {"the trigger key again", [](EngineWorld& w) { w.pressKey(kReturn, kShift); }},
      {"a letter", [](EngineWorld& w) { w.pressKey(0, 0); }},
      {"a click in this program's own window",
       [](EngineWorld& w) {
         // A click in this program's own window reaches the engine through the local monitor.
         // handleLocalEvent returning the event means the monitor passes it on rather than
         // consuming it.
         const auto passedOn = appkit::handleLocalEvent(
             appkit::Event::mouseEvent(appkit::EventType::leftMouseDown, {5, 5}, {}, 1));
         // The window still receives the click.
         EXPECT_TRUE(passedOn.has_value());
         w.mainLoop.loop().runUntilIdle();
       }},
  };
  startWithField("+gpt go");
  std::size_t requests = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto gate = world.replyGatedWith({"a", "b"});
    world.pressKey(kReturn, kShift);
    ASSERT_TRUE(world.engine->isWriting());
    // The test waits until the request has reached the server, so the act interrupts a reply that
    // is already under way.
    ASSERT_TRUE(world.server.waitForRequests(++requests));
    c.act(world);
    EXPECT_FALSE(world.engine->isWriting());
    gate->open();
    world.settle();
    // No extra request may appear. Even the trigger key pressed again only stops the current query
    // and starts no new one.
    EXPECT_EQ(world.server.requests().size(), requests);
  }
}

// With no query running, clicks and other keys change nothing. A Shift-Return seen by the local
// monitor is passed on and does not start a query, because only events from the desktop's own
// event stream count.
TEST_F(InlineEngine, ClicksAndOtherKeysWhileIdleDoNothing) {
  startWithField("+gpt q");
  world.click("leftMouseDown");
  world.click("rightMouseDown");
  world.pressKey(0, kShift);
  EXPECT_TRUE(appkit::handleLocalEvent(
                  appkit::Event::keyEvent(appkit::EventType::keyDown, kReturn, appkit::ModifierFlags{kShift}))
                  .has_value());
  world.mainLoop.loop().runUntilIdle();
  EXPECT_FALSE(world.engine->isWriting());
  EXPECT_TRUE(world.server.requests().empty());
}

TEST_F(InlineEngine, EventsThisProgramPostsNeverStopTheTyping) {
  const auto gate = world.replyGatedWith({"a\nb", "c"});
  startWithField("+gpt go");
  world.pressKey(kReturn, kShift);
  gate->release();
  // The first piece "a\nb" is typed as "a", then Shift-Return, then "b". Those posted presses, the
  // Shift-Return included, must not count as the person's keys.
  ASSERT_TRUE(world.mainLoop.loop().runUntil([&] { return field() == "+gpt goa\nb"; }));
  world.mainLoop.loop().runUntilIdle();
  EXPECT_TRUE(world.engine->isWriting());
  gate->open();
  ASSERT_TRUE(world.runUntilWritingStops());
  EXPECT_EQ(field(), "+gpt goa\nbc");
}

// Activating another application stops the running answer, drops the loading window, clears the
// client's history and records the new frontmost process.
TEST_F(InlineEngine, SwitchingApplicationsStopsTheAnswerAndStartsAfresh) {
  answerAFirstPrompt();

  const auto gate = world.replyGatedWith({"first", " second"});
  world.desktop.accessibility().updateElement(pid, fieldId, [](AccessibleElement& element) {
    element.value = "+gpt more";
    // 9 is the length of "+gpt more", which puts the caret at its end.
    element.selectedTextRange = AccessibleRange{9, 0};
  });
  world.pressKey(kReturn, kShift);
  gate->release();
  ASSERT_TRUE(world.mainLoop.loop().runUntil([&] { return field() == "+gpt morefirst"; }));

  int otherField = 0;
  const int other = world.launchWithFocused("com.apple.Notes", textArea("+gpt elsewhere"), &otherField);
  world.activate(other);

  EXPECT_FALSE(world.engine->isWriting());
  EXPECT_FALSE(world.engine->loadingWindowController());
  EXPECT_TRUE(world.engine->api()->historyList().empty());
  EXPECT_EQ(world.engine->frontmostPid(), other);

  // The stopped reply is read to its end, but neither typed anywhere nor remembered.
  gate->open();
  world.settle();
  EXPECT_EQ(field(), "+gpt morefirst");
  EXPECT_EQ(world.textOf(other, otherField), "+gpt elsewhere");
  EXPECT_TRUE(world.engine->api()->historyList().empty());

  world.replyWith({"!"});
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());
  EXPECT_EQ(world.textOf(other, otherField), "+gpt elsewhere!");
  // The new request carries no context from the first application.
  EXPECT_EQ(sentMessages(world.server.requests().back()),
            (std::vector<std::pair<std::string, std::string>>{{"system", "You're a helpful assistant"},
                                                              {"user", "elsewhere"}}));
}

// The engine never saw an activation, so it has no frontmost process. The press still works, and
// the frontmost process is filled in from the desktop when the trigger is handled.
TEST_F(InlineEngine, AnApplicationInFrontBeforeTheEngineStartedGetsItsAnswer) {
  world.replyWith({" done"});
  pid = world.launchWithFocused("com.apple.TextEdit", textArea("+gpt q"), &fieldId);
  world.desktop.setFrontmostApplication(pid);  // in front before the engine watched: no activation seen
  world.engine->start();
  ASSERT_EQ(world.engine->frontmostPid(), std::nullopt);
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());
  EXPECT_EQ(field(), "+gpt q done");
  EXPECT_EQ(world.engine->frontmostPid(), pid);
}

// The frontmost application changes without an activation notice. The press itself notices the
// change, clears the history and types only into the new field, leaving the old one as it was.
TEST_F(InlineEngine, AnApplicationWhoseActivationWentUnannouncedGetsTheAnswerAndAFreshStart) {
  answerAFirstPrompt();

  // The person writes in another application that came forward without the engine hearing of it.
  int otherField = 0;
  const int other = world.launchWithFocused("com.apple.Notes", textArea("+gpt elsewhere"), &otherField);
  world.desktop.setFrontmostApplication(other);
  world.replyWith({"!"});
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());

  EXPECT_EQ(world.textOf(other, otherField), "+gpt elsewhere!");
  EXPECT_EQ(field(), "+gpt 2+2?4");
  EXPECT_EQ(world.engine->frontmostPid(), other);
  EXPECT_EQ(sentMessages(world.server.requests().back()),
            (std::vector<std::pair<std::string, std::string>>{{"system", "You're a helpful assistant"},
                                                              {"user", "elsewhere"}}));
}

// The number of accessibility calls does not grow with the document's size. The calls are: one
// read of the focused element, two grouped attribute reads, and one read of the action names. When
// the trigger is on the line before the caret's line, one bounds read for that line is added.
TEST_F(InlineEngine, ATriggerMakesAFewCallsOnTheFieldAndReadsItsTextOnce) {
  // However large the document: ten thousand lines before the trigger line.
  std::string document;
  for (int line = 0; line < 10000; ++line) document += "line " + std::to_string(line) + "\n";
  for (const std::string& text : {std::string("+gpt q"), document + "+gpt q\n"}) {
    SCOPED_TRACE(text.size());
    world.replyWith({"."});
    int field = 0;
    const int app = world.launchWithFocused("com.example.editor", textArea(text), &field);
    world.engine->start();
    world.activate(app);
    world.desktop.accessibility().clearCalls();
    world.pressKey(kReturn, kShift);
    ASSERT_TRUE(world.runUntilWritingStops());

    using Kind = desktop::AccessibilityCall::Kind;
    std::vector<desktop::AccessibilityCall> expected = {
        {app, 0, Kind::read, "AXFocusedUIElement"},
        {app, field, Kind::readMultiple, "", {"AXRole", "AXPosition", "AXSize", "AXSubrole"}},
        {app, field, Kind::readMultiple, "", {"AXSelectedTextRange", "AXValue"}},
        {app, field, Kind::readActionNames, ""},
    };
    // For the bare "+gpt q" the trigger sits on the caret's own line, so no bounds are read.
    if (text != "+gpt q") {
      // The bounds of the trigger line, the one before the caret's.
      const auto location = static_cast<std::int64_t>(document.size());
      expected.push_back(
          {app, field, Kind::readParameterized, "AXBoundsForRange", {}, AccessibleRange{location, 6}});
    }
    const auto calls = world.desktop.accessibility().calls();
    EXPECT_EQ(calls, expected);
    // Only the calls of the trigger: typing the answer goes by key events, not by accessibility.
    EXPECT_LE(calls.size(), 5u);
    world.settle();
  }
}

// The application stops answering accessibility calls. The field read must then give up after
// fieldReadTimeout and never block the main queue. While the read is pending, a second press must
// not start another read.
TEST_F(InlineEngine, AFieldThatDoesNotAnswerInTimeIsNoFieldAndTheProgramStaysResponsive) {
  world.replyWith({"late"});
  startWithField("+gpt slow");
  world.desktop.accessibility().setAnswering(pid, false);
  world.desktop.injectEvent(desktop::InputEvent::key("keyDown", kReturn, kShift));
  world.mainLoop.loop().runUntilIdle();
  ASSERT_TRUE(world.engine->isReadingField());
  ASSERT_TRUE(
      world.mainLoop.loop().runUntil([&] { return world.desktop.accessibility().waitingCalls() == 1; }));

  // The main queue goes on with its work meanwhile, and another press does not start a second read.
  bool ran = false;
  foundation::RunLoop::main().async([&] { ran = true; });
  world.desktop.injectEvent(desktop::InputEvent::key("keyDown", kReturn, kShift));
  world.mainLoop.loop().runUntilIdle();
  EXPECT_TRUE(ran);
  EXPECT_EQ(world.desktop.accessibility().waitingCalls(), 1u);
  // Advancing to 0.1 s short of the bound leaves the read still waiting. The further 0.1 s that
  // follows reaches the bound exactly and ends it with the same log line as a missing focused
  // element.
  constexpr double bound = Quillo::NativeGPTEngine::fieldReadTimeout;
  world.mainLoop.loop().advanceAndRun(*world.clock, foundation::durationFromSeconds(bound - 0.1));
  EXPECT_TRUE(world.engine->isReadingField());
  EXPECT_EQ(world.linesEqualTo("Unable to fetch focused element."), 0u);

  world.mainLoop.loop().advanceAndRun(*world.clock, foundation::durationFromSeconds(0.1));
  EXPECT_FALSE(world.engine->isReadingField());
  EXPECT_FALSE(world.engine->isWriting());
  EXPECT_FALSE(world.engine->loadingWindowController());
  EXPECT_EQ(world.linesEqualTo("Unable to fetch focused element."), 1u);

  // The late answer changes nothing, and the application is asked nothing more.
  world.desktop.accessibility().clearCalls();
  world.desktop.accessibility().setAnswering(pid, true);
  // value() waits for the abandoned read to return. The single recorded call is that answer, and
  // no further call or request follows it.
  world.engine->fieldReadTask().value();
  world.mainLoop.loop().runUntilIdle();
  EXPECT_FALSE(world.engine->isWriting());
  EXPECT_TRUE(world.server.requests().empty());
  EXPECT_EQ(world.desktop.accessibility().calls().size(), 1u);
  EXPECT_EQ(world.linesEqualTo("Unable to fetch focused element."), 1u);

  // Once it answers again, the next press works.
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());
  EXPECT_EQ(field(), "+gpt slowlate");
}

// A failure reply with status 429 and a JSON error body types known advice followed by the
// service's message. A message with no advice types nothing. Of the three messages, the quota and
// model messages have advice and the rate-limit message does not.
TEST_F(InlineEngine, KnownServiceFailuresAreTypedAfterTheirAdvice) {
  struct Case {
    std::string message;
    bool hasAdvice;
  };
  const Case cases[] = {
      {"You exceeded your current quota, please check your plan.", true},
      {"The model `gpt-4` does not exist or you do not have access to it.", true},
      {"Rate limit reached.", false},
  };
  startWithField("+gpt q");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The field is reset each round, so the expected text is always "+gpt q" plus what this round
    // typed.
    world.desktop.accessibility().updateElement(pid, fieldId, [](AccessibleElement& element) {
      element.value = "+gpt q";
      element.selectedTextRange = AccessibleRange{6, 0};
    });
    const std::size_t pressesBefore = keyDowns();
    const auto gate = std::make_shared<testsupport::PieceGate>();
    auto failure = testsupport::ScriptedReply::inPieces({errorBody(c.message)}, gate);
    failure.status = 429;
    failure.contentType = "application/json";
    world.server.reply("POST", kCompletionsPath, failure);
    world.pressKey(kReturn, kShift);
    ASSERT_TRUE(world.engine->loadingWindowController());
    const auto panel = world.engine->loadingWindowController()->panel();
    gate->open();
    ASSERT_TRUE(world.runUntilWritingStops());
    EXPECT_FALSE(panel->isVisible());
    const auto advice = Quillo::adviceForFailure(c.message);
    ASSERT_EQ(advice.has_value(), c.hasAdvice);
    EXPECT_EQ(field(), "+gpt q" + (advice ? *advice + c.message : std::string()));
    // One key press per character.
    EXPECT_EQ(keyDowns() - pressesBefore,
              advice ? foundation::graphemeClusters(*advice + c.message).size() : 0u);
  }
}

TEST_F(InlineEngine, TransportFailuresTypeNothingAndCloseTheWindow) {
  startWithField("+gpt q");
  // Cut off mid-reply: the piece before the cut is typed, the failure is not.
  testsupport::ScriptedReply cut =
      testsupport::ScriptedReply::text(chunkLine("half"), 200, "text/event-stream");
  // The server sends one streamed chunk and then drops the connection. The chunk is typed, the
  // transport error is not, and the loading window is still released.
  cut.dropsConnection = true;
  world.server.reply("POST", kCompletionsPath, cut);
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());
  EXPECT_EQ(field(), "+gpt qhalf");
  EXPECT_FALSE(world.engine->loadingWindowController());
}

// Changing the stored API key replaces the client. The new one has the new key and an empty
// history, sends that key as a bearer token and sends only the system message and the new prompt.
TEST_F(InlineEngine, AChangedAPIKeyReplacesTheClientAndItsHistory) {
  world.replyWith({"4"});
  startWithField("+gpt 2+2?");
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());
  world.settle();
  // The shared pointer is kept so identity can be compared after the change.
  const auto before = world.engine->api();
  ASSERT_EQ(before->historyList().size(), 2u);

  Defaults::set(Quillo::Keys::apiKey(), std::string(kKey));
  world.mainLoop.loop().runUntilIdle();

  EXPECT_NE(world.engine->api(), before);
  EXPECT_EQ(world.engine->api()->apiKey(), kKey);
  EXPECT_TRUE(world.engine->api()->historyList().empty());

  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());
  const auto request = world.server.requests().back();
  EXPECT_EQ(request.header("Authorization"), "Bearer " + std::string(kKey));
  EXPECT_EQ(sentMessages(request).size(), 2u);
}

TEST_F(InlineEngine, TheClientIsMadeWithTheStoredKeyAndFollowsEveryChange) {
  // The fixture's engine is dropped first so that only the engine built here reacts to the key
  // changes.
  world.engine.reset();
  Defaults::set(Quillo::Keys::apiKey(), std::string("sk-first"));
  // The factory is called with the stored key. Here it points the client at the test server's
  // completions path.
  auto engine = Quillo::NativeGPTEngine::make([&](const std::string& key) {
    return std::make_shared<Quillo::ChatGPTAPI>(key, world.server.url(kCompletionsPath), nullptr);
  });
  EXPECT_EQ(engine->api()->apiKey(), "sk-first");
  Defaults::set(Quillo::Keys::apiKey(), std::string("sk-second"));
  Defaults::set(Quillo::Keys::apiKey(), std::string("sk-third"));
  world.mainLoop.loop().runUntilIdle();
  // After two quick changes and a drained queue, the client holds the last key.
  EXPECT_EQ(engine->api()->apiKey(), "sk-third");
  // The new engine takes the place of the one reset above in the world.
  world.engine = engine;
}

// start() calls stop() first, so starting twice leaves one global monitor, one local monitor and
// one workspace observer for the engine. The accessibility enabler adds a second observer and
// keeps it after stop().
TEST_F(InlineEngine, StartingTwiceLeavesOneObserverAndOnePairOfMonitors) {
  const auto observersBefore = appkit::Workspace::shared().notificationCenter().observerCount();
  world.engine->start();
  world.engine->start();
  EXPECT_EQ(world.log.lines(),
            (std::vector<std::string>{"NativeGPTEngine stop()", "NativeGPTEngine start()",
                                      "NativeGPTEngine stop()", "NativeGPTEngine start()"}));
  EXPECT_EQ(appkit::GlobalEventMonitor::activeCount(), 1u);
  EXPECT_EQ(appkit::localMonitorCount(), 1u);
  // The engine's observer and the enabler's.
  EXPECT_EQ(appkit::Workspace::shared().notificationCenter().observerCount(), observersBefore + 2);
  EXPECT_TRUE(world.engine->axEnablerService().isActive());

  world.engine->stop();
  EXPECT_EQ(appkit::GlobalEventMonitor::activeCount(), 0u);
  EXPECT_EQ(appkit::localMonitorCount(), 0u);
  // The enabler stays active and keeps watching.
  EXPECT_EQ(appkit::Workspace::shared().notificationCenter().observerCount(), observersBefore + 1);
  EXPECT_TRUE(world.engine->axEnablerService().isActive());
}

// After stop() a press does nothing, but the recorded frontmost process survives. Restarting
// without a fresh activation still types into that application.
TEST_F(InlineEngine, AStoppedEngineIgnoresKeysButKeepsTheLastApplication) {
  world.replyWith({"x"});
  startWithField("+gpt q");
  world.engine->stop();
  world.pressKey(kReturn, kShift);
  EXPECT_FALSE(world.engine->isWriting());
  EXPECT_TRUE(world.server.requests().empty());
  EXPECT_EQ(world.engine->frontmostPid(), pid);

  world.engine->start();
  EXPECT_EQ(world.engine->frontmostPid(), pid);
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.runUntilWritingStops());
  EXPECT_EQ(field(), "+gpt qx");
}

TEST_F(InlineEngine, StopEndsTheRunningQuery) {
  const auto gate = world.replyGatedWith({"a", "b"});
  startWithField("+gpt q");
  world.pressKey(kReturn, kShift);
  ASSERT_TRUE(world.engine->isWriting());
  ASSERT_TRUE(world.server.waitForRequests(1));
  foundation::LogCapture lines;
  world.engine->stop();
  // Stopping while an answer streams logs the stop and "Stop writing...". Nothing of the reply is
  // typed after that.
  EXPECT_EQ(lines.lines(), (std::vector<std::string>{"NativeGPTEngine stop()", "Stop writing..."}));
  EXPECT_FALSE(world.engine->isWriting());
  gate->open();
  world.settle();
  EXPECT_EQ(field(), "+gpt q");
}

// The first query is stopped by a click and its task has finished, but its closing step is still
// queued on the main queue. A second query started directly must survive that step when the queue
// runs: it stays writing and keeps its loading window.
TEST_F(InlineEngine, TheEndOfAStoppedQueryNeverEndsANewerOne) {
  const auto gate = world.replyGatedWith({"a", "b"});
  startWithField("+gpt q");
  world.pressKey(kReturn, kShift);
  const auto first = world.engine->task();
  world.click();
  gate->open();
  first.value();  // its closing call now waits on the main queue

  const auto second = world.replyGatedWith({"new"});
  // A UIElement is built straight from the field's accessibility element, bypassing the trigger
  // path. fromElement can fail, so the result is asserted.
  auto element = Quillo::UIElement::fromElement(ax::Element::inApplication(pid, fieldId));
  ASSERT_TRUE(element);
  world.engine->startInlineQuery(element, "again");
  world.mainLoop.loop().runUntilIdle();
  EXPECT_TRUE(world.engine->isWriting());
  EXPECT_TRUE(world.engine->loadingWindowController());
  second->open();

  ASSERT_TRUE(world.runUntilWritingStops());
  EXPECT_EQ(field(), "+gpt qnew");
}

// A second thread reads api() in a loop while the main loop swaps the client twenty times. Every
// read must return a client, and the last of keys 0 to 19 must win.
TEST_F(InlineEngine, TheClientCanBeReadWhileTheKeyChanges) {
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) EXPECT_TRUE(world.engine->api());
  });
  for (int i = 0; i < 20; ++i) {
    Defaults::set(Quillo::Keys::apiKey(), "sk-" + std::to_string(i));
    world.mainLoop.loop().runUntilIdle();
  }
  done = true;
  reader.join();
  EXPECT_EQ(world.engine->api()->apiKey(), "sk-19");
}

// shared() hands out the same engine on every call. That engine starts idle and not started.
TEST(InlineEngineShared, IsOneEngine) {
  EngineWorld world;
  EXPECT_EQ(Quillo::NativeGPTEngine::shared(), Quillo::NativeGPTEngine::shared());
  EXPECT_FALSE(Quillo::NativeGPTEngine::shared()->isWriting());
  EXPECT_FALSE(Quillo::NativeGPTEngine::shared()->isStarted());
}

}  // namespace
}  // namespace inline_engine_test
