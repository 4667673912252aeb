// Another GTK program's elements read and written through AT-SPI: the focused element's role in the
// platform's names, its text, its caret and selection in UTF-16 units and its bounds; a password field
// is never read.
#include "platform/desktop/atspi/atspi_accessibility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/live/live_session.h"

namespace {

using desktop::AccessibleElement;
using desktop::AccessibleRange;
using desktop::atspi::AtspiAccessibility;
using testsupport::live::FixtureProgram;
using testsupport::live::waitUntil;

// The text editor fixture with one field focused, and the accessibility service that reads it.
class TextEditor {
 public:
  explicit TextEditor(std::vector<std::string> arguments) : program_(withProgram(std::move(arguments))) {}

  // Waits until the editor shows and its focused field is reachable; false when it is not in time.
  bool waitUntilFocused() {
    // Waits for the fixture's "ready" line before asking the bus, so focusedElementId is polled
    // only once the fixture has shown its window. waitUntil then keeps asking until some element
    // id is focused, and the last answer is stored in focused_.
    if (!program_.waitForOutput("ready")) return false;
    return waitUntil([&] {
      focused_ = accessibility.focusedElementId(program_.pid());
      return focused_.has_value();
    });
  }
  // Reads the element again on each call, so after setValue or setSelectedTextRange it shows the
  // fixture's new state. It is nullopt when waitUntilFocused never found a focused id.
  std::optional<AccessibleElement> focusedElement() const {
    return focused_ ? accessibility.element(program_.pid(), *focused_) : std::nullopt;
  }
  int pid() const { return program_.pid(); }
  // Gives -1 when nothing was found; each test asserts waitUntilFocused before it uses this.
  int focusedId() const { return focused_.value_or(-1); }
  FixtureProgram& program() { return program_; }

  // Public, so the tests call the service directly with pid() and focusedId().
  AtspiAccessibility accessibility;

 private:
  // Static because it runs in the member initializer, before program_ exists.
  static std::vector<std::string> withProgram(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QUILLO_FIXTURE_TEXT_EDITOR);
    return arguments;
  }
  FixtureProgram program_;
  // Empty until waitUntilFocused succeeds.
  std::optional<int> focused_;
};

TEST(AtspiAccessibility, IsTrustedWhenTheAccessibilityBusAnswers) {
  QUILLO_REQUIRE_LIVE_SESSION();
  // A fresh service, with no element reached yet, must already answer isTrusted from the bus
  // alone.
  EXPECT_TRUE(AtspiAccessibility().isTrusted());
}

TEST(AtspiAccessibility, ReadsTheFocusedTextViewsRoleTextAndCaretInUtf16Units) {
  QUILLO_REQUIRE_LIVE_SESSION();
  // The caret after the emoji and the space: 8 characters, 9 UTF-16 units.
  TextEditor editor({"--focus", "view", "--text", "héllo 😀 wörld\nline two", "--caret", "8"});
  ASSERT_TRUE(editor.waitUntilFocused()) << editor.program().output();
  const auto element = editor.focusedElement();
  ASSERT_TRUE(element);
  // The AT-SPI role comes back under the platform's AX-prefixed name, so callers can compare it
  // with the same strings on every platform.
  EXPECT_EQ(element->role, "AXTextArea");
  EXPECT_TRUE(element->isText());
  EXPECT_EQ(element->value, "héllo 😀 wörld\nline two");
  // Location 9 with length 0 is a bare caret. The emoji counts as two units, so the caret sits
  // after unit 8, the space, and not at character index 8.
  EXPECT_EQ(element->selectedTextRange, (AccessibleRange{9, 0}));
  ASSERT_TRUE(element->position && element->size);
  EXPECT_GT(element->size->width, 0);

  // Units 0–4 are "héllo". Each of its letters is one UTF-16 unit, é included.
  const auto firstLine = editor.accessibility.boundsForRange(editor.pid(), editor.focusedId(), {0, 5});
  // Units run h0 é1 l2 l3 o4 space5 emoji6–7 space8 w9…d13 newline14, so "line two" starts at 15.
  // Units 16–19 therefore lie on the second line, and its origin.y must be greater than the first
  // line's.
  const auto secondLine = editor.accessibility.boundsForRange(editor.pid(), editor.focusedId(), {16, 4});
  ASSERT_TRUE(firstLine && secondLine);
  EXPECT_GT(firstLine->size.width, 0);
  EXPECT_GT(secondLine->origin.y, firstLine->origin.y);
  // Half an emoji, or beyond the text, is no range.
  EXPECT_FALSE(editor.accessibility.boundsForRange(editor.pid(), editor.focusedId(), {7, 1}));
  // The text is 23 units long, so 20 + 10 runs past its end.
  EXPECT_FALSE(editor.accessibility.boundsForRange(editor.pid(), editor.focusedId(), {20, 10}));
}

TEST(AtspiAccessibility, SelectsAndWritesTheTextOfAOneLineField) {
  QUILLO_REQUIRE_LIVE_SESSION();
  TextEditor editor({"--focus", "entry", "--text", "日本 😀 ok"});
  ASSERT_TRUE(editor.waitUntilFocused()) << editor.program().output();
  // A one-line GTK entry maps to AXTextField, and a multi-line view maps to AXTextArea.
  ASSERT_EQ(editor.focusedElement()->role, "AXTextField");

  // In "日本 😀 ok", 日0 本1 space2 emoji3–4, so {3, 2} selects the whole emoji and the write must be
  // accepted.
  ASSERT_TRUE(editor.accessibility.setSelectedTextRange(editor.pid(), editor.focusedId(), {3, 2}));
  EXPECT_EQ(editor.focusedElement()->selectedTextRange, (AccessibleRange{3, 2}));
  // Starting at unit 4 would split the emoji, so the write is refused.
  EXPECT_FALSE(editor.accessibility.setSelectedTextRange(editor.pid(), editor.focusedId(), {4, 1}));

  ASSERT_TRUE(editor.accessibility.setValue(editor.pid(), editor.focusedId(), "é ü"));
  // Waits until the fixture itself reports the new text, so the reread below does not race the
  // fixture's own update.
  EXPECT_TRUE(editor.program().waitForOutput("text: é ü"));
  EXPECT_EQ(editor.focusedElement()->value, "é ü");
}

TEST(AtspiAccessibility, ReadsTheActionNamesOfAnElement) {
  QUILLO_REQUIRE_LIVE_SESSION();
  TextEditor editor({"--focus", "entry", "--text", "x"});
  ASSERT_TRUE(editor.waitUntilFocused()) << editor.program().output();
  const auto element = editor.focusedElement();
  ASSERT_TRUE(element);
  // A GTK entry is activated (Return in it).
  EXPECT_NE(std::find(element->actionNames.begin(), element->actionNames.end(), "activate"),
            element->actionNames.end())
      << ::testing::PrintToString(element->actionNames);
  // A text view has no actions at all.
  TextEditor view({"--focus", "view"});
  ASSERT_TRUE(view.waitUntilFocused()) << view.program().output();
  // An empty list, not a missing one: the element was read, it just offers no actions.
  EXPECT_TRUE(view.focusedElement()->actionNames.empty());
}

TEST(AtspiAccessibility, EachReadMakesAFewBusCallsAndNamesOnlyWhatItAsks) {
  QUILLO_REQUIRE_LIVE_SESSION();
  std::string text;
  // 2000 lines make a large text, so a read whose bus calls grew with the text or the element
  // count would go past the bounds below.
  for (int line = 0; line < 2000; ++line) text += "line " + std::to_string(line) + "\n";
  TextEditor editor({"--focus", "view", "--text", text});
  ASSERT_TRUE(editor.waitUntilFocused()) << editor.program().output();
  using Kind = desktop::AccessibilityCall::Kind;
  // Counts the bus calls one reach makes, as the difference of busCallCount around it. It returns
  // that count with the answer, or with an empty element when reach failed, which also fails the
  // test.
  const auto callsOf = [&](const desktop::AccessibilityCall& call) {
    const auto before = editor.accessibility.busCallCount();
    const auto answer = editor.accessibility.reach(call);
    EXPECT_TRUE(answer);
    return std::pair(editor.accessibility.busCallCount() - before, answer.value_or(AccessibleElement{}));
  };
  const int pid = editor.pid();
  const int id = editor.focusedId();
  // The focused element, found by the application itself: the same few calls however many elements.
  const auto [focusCalls, application] = callsOf({pid, 0, Kind::read, "AXFocusedUIElement"});
  EXPECT_EQ(application.focusedElementId, id);
  EXPECT_LE(focusCalls, 4u);
  const auto [frameCalls, frame] =
      callsOf({pid, id, Kind::readMultiple, "", {"AXRole", "AXPosition", "AXSize"}});
  EXPECT_EQ(frame.role, "AXTextArea");
  EXPECT_TRUE(frame.position && frame.size);
  // readMultiple fills only the attributes named in the call, so value stays empty here.
  EXPECT_FALSE(frame.value);  // not asked for
  EXPECT_LE(frameCalls, 3u);
  const auto [textCalls, read] =
      callsOf({pid, id, Kind::readMultiple, "", {"AXSelectedTextRange", "AXValue"}});
  EXPECT_EQ(read.value, text);
  EXPECT_TRUE(read.selectedTextRange);
  EXPECT_LE(textCalls, 6u);
  // The bounds of a range go by the text read last, not by reading it again.
  const auto [boundsCalls, bounds] =
      callsOf({pid, id, Kind::readParameterized, "AXBoundsForRange", {}, AccessibleRange{0, 4}});
  EXPECT_TRUE(bounds.rangeBounds);
  EXPECT_LE(boundsCalls, 4u);
}

TEST(AtspiAccessibility, ReadsFromTwoThreadsAtOnce) {
  QUILLO_REQUIRE_LIVE_SESSION();
  TextEditor editor({"--focus", "view", "--text", "shared"});
  ASSERT_TRUE(editor.waitUntilFocused()) << editor.program().output();
  std::atomic<int> reads{0};
  // Each pass counts only when both the focus lookup and the element read succeed and agree with
  // what the fixture shows.
  const auto readRepeatedly = [&] {
    for (int i = 0; i < 20; ++i) {
      if (editor.accessibility.focusedElementId(editor.pid()) == editor.focusedId() &&
          editor.accessibility.element(editor.pid(), editor.focusedId())->value == "shared")
        ++reads;
    }
  };
  std::thread other(readRepeatedly);
  readRepeatedly();
  other.join();
  // Two threads each make 20 passes, so 40 means that no read failed or came back wrong while the
  // other thread was using the same service.
  EXPECT_EQ(reads.load(), 40);
}

TEST(AtspiAccessibility, APasswordFieldIsNeverRead) {
  QUILLO_REQUIRE_LIVE_SESSION();
  TextEditor editor({"--focus", "password", "--text", "hunter2"});
  ASSERT_TRUE(editor.waitUntilFocused()) << editor.program().output();
  const auto element = editor.focusedElement();
  ASSERT_TRUE(element);
  EXPECT_EQ(element->role, "AXSecureTextField");
  EXPECT_FALSE(element->isText());
  // The value, the selection and the bounds stay empty for AXSecureTextField, even though the
  // fixture holds "hunter2".
  EXPECT_FALSE(element->value);
  EXPECT_FALSE(element->selectedTextRange);
  EXPECT_FALSE(editor.accessibility.boundsForRange(editor.pid(), editor.focusedId(), {0, 1}));
  // Writing to a password field is refused as well as reading it.
  EXPECT_FALSE(editor.accessibility.setValue(editor.pid(), editor.focusedId(), "x"));
  // The fixture's output must never show the password text.
  EXPECT_EQ(editor.program().output().find("hunter2"), std::string::npos);
}

TEST(AtspiAccessibility, AProcessThatIsGoneOrHasNoElementsReachesNothing) {
  QUILLO_REQUIRE_LIVE_SESSION();
  AtspiAccessibility accessibility;
  int pid = 0;
  {
    TextEditor editor({"--focus", "view"});
    ASSERT_TRUE(editor.waitUntilFocused());
    pid = editor.pid();
    // While the fixture runs, its application element (id 0) is reachable.
    ASSERT_TRUE(accessibility.element(pid, 0));
  }
  // The fixture is gone after the block, so both the element read and the focus lookup for its old
  // pid give nothing.
  EXPECT_FALSE(accessibility.element(pid, 0));
  EXPECT_FALSE(accessibility.focusedElementId(pid));
  // A process that shows no window has no application element on the bus.
  EXPECT_FALSE(accessibility.element(::getpid(), 0));  // this test program shows no elements
}

TEST(AtspiAccessibility, WithoutAnAccessibilityBusIsNotTrustedAndReachesNothing) {
  QUILLO_REQUIRE_LIVE_SESSION();
  // A session without a bus at all: nothing may be started to make one up.
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
  AtspiAccessibility accessibility;
  EXPECT_FALSE(accessibility.isTrusted());
  EXPECT_FALSE(accessibility.element(::getpid(), 0));
  // setAttribute fails too, because without a bus there is nothing to switch on.
  EXPECT_FALSE(accessibility.setAttribute(::getpid(), 0, "AXManualAccessibility", true));
}

TEST(AtspiAccessibility, SwitchingChromiumAccessibilityOnSetsTheBussSwitch) {
  QUILLO_REQUIRE_LIVE_SESSION();
  AtspiAccessibility accessibility;
  // Only these two attribute names with true succeed here, whatever pid is given.
  EXPECT_TRUE(accessibility.setAttribute(::getpid(), 0, "AXManualAccessibility", true));
  EXPECT_TRUE(accessibility.setAttribute(::getpid(), 0, "AXEnhancedUserInterface", true));
  // Setting them to false, or setting any other name, is refused.
  EXPECT_FALSE(accessibility.setAttribute(::getpid(), 0, "AXManualAccessibility", false));
  EXPECT_FALSE(accessibility.setAttribute(::getpid(), 0, "AXSomethingElse", true));
}

}  // namespace
