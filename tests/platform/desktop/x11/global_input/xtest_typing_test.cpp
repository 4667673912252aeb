// Typing into another application with XTest: what arrives in a GTK program's text view, read back
// through AT-SPI, is exactly the text sent, non-ASCII characters the layout lacks included, with line
// breaks as Shift-Return, whichever of the keyboard's layouts is in use; nothing is typed into a process
// whose window is not the focused one; a key code borrowed by a program that died while typing is given
// back when the next one starts.
#include "platform/desktop/x11/global_input/xtest_typing.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/desktop/atspi/atspi_accessibility.h"
#include "tests/support/live/live_session.h"
#include "tests/support/live/x_person.h"
#include "tests/support/program_run.h"

// Xlib's macros (None, Bool, Status) clash with GoogleTest's names: it comes last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using desktop::InputEvent;
using testsupport::live::FixtureProgram;
using testsupport::live::waitUntil;

constexpr std::uint16_t kReturnKey = 36;
constexpr std::uint64_t kShiftFlag = 0x20000;

// Presses and releases as the Inline engine's answer typer does: one key event pair carrying the text.
void type(desktop::SyntheticInputService& typing, int pid, const std::string& text) {
  ASSERT_TRUE(typing.postKeyboardEvent(pid, InputEvent::key("keyDown", 0, 0, text)));
  ASSERT_TRUE(typing.postKeyboardEvent(pid, InputEvent::key("keyUp", 0, 0, text)));
}

void pressShiftReturn(desktop::SyntheticInputService& typing, int pid) {
  ASSERT_TRUE(typing.postKeyboardEvent(pid, InputEvent::key("keyDown", kReturnKey, kShiftFlag)));
  ASSERT_TRUE(typing.postKeyboardEvent(pid, InputEvent::key("keyUp", kReturnKey, kShiftFlag)));
}

// The text editor fixture with its text view focused, and that view's text as accessibility reads it.
class FocusedTextView {
 public:
  FocusedTextView() : program_({QUILLO_FIXTURE_TEXT_EDITOR, "--focus", "view"}) {}

  // Waits until the editor shows and accessibility finds its focused text view.
  bool waitUntilFocused() {
    return program_.waitForOutput("ready") &&
           waitUntil([&] { return (focused_ = accessibility_.focusedElementId(pid())).has_value(); });
  }
  int pid() const { return program_.pid(); }
  std::string text() const {
    const auto element = focused_ ? accessibility_.element(pid(), *focused_) : std::nullopt;
    return element ? element->value.value_or("") : "";
  }
  bool waitForText(const std::string& expected) const {
    return waitUntil([&] { return text() == expected; });
  }
  std::string output() const { return program_.output(); }

 private:
  FixtureProgram program_;
  desktop::atspi::AtspiAccessibility accessibility_;
  std::optional<int> focused_;
};

TEST(XTestTyping, WhatIsTypedIntoAGtkTextViewReadsBackThroughAccessibility) {
  QUILLO_REQUIRE_LIVE_SESSION();
  FocusedTextView editor;
  ASSERT_TRUE(editor.waitUntilFocused()) << editor.output();

  desktop::x11::XTestTyping typing;
  type(typing, editor.pid(), "+gpt what is 2+2?");
  pressShiftReturn(typing, editor.pid());
  type(typing, editor.pid(), "Four: é, ü, 日本 😀\nÉnd ~!@#$%^&*()_{}|:\"<>?");

  const std::string expected = "+gpt what is 2+2?\nFour: é, ü, 日本 😀\nÉnd ~!@#$%^&*()_{}|:\"<>?";
  EXPECT_TRUE(editor.waitForText(expected)) << editor.text() << "\n" << editor.output();
}

TEST(XTestTyping, TypesNothingIntoAProcessThatIsNotRunningOrWhoseWindowIsNotFocused) {
  QUILLO_REQUIRE_LIVE_SESSION();
  FixtureProgram editor({QUILLO_FIXTURE_TEXT_EDITOR, "--focus", "view"});
  ASSERT_TRUE(editor.waitForOutput("ready")) << editor.output();
  // The editor's window is active: this test program is not the process it belongs to.
  ASSERT_TRUE(waitUntil([&] {
    desktop::x11::XTestTyping probe;
    return !probe.postKeyboardEvent(::getpid(), InputEvent::key("keyDown", 0, 0, "x"));
  }));
  desktop::x11::XTestTyping typing;
  EXPECT_FALSE(typing.postKeyboardEvent(::getpid(), InputEvent::key("keyDown", 0, 0, "stray")));
  EXPECT_FALSE(typing.postKeyboardEvent(999999, InputEvent::key("keyDown", 0, 0, "stray")));
  // The window can be active a moment before its text view holds the keyboard focus.
  desktop::atspi::AtspiAccessibility accessibility;
  ASSERT_TRUE(waitUntil([&] { return accessibility.focusedElementId(editor.pid()).has_value(); }));
  type(typing, editor.pid(), "mine");
  EXPECT_TRUE(editor.waitForOutput("text: mine")) << editor.output();
  EXPECT_EQ(editor.output().find("stray"), std::string::npos);
}

// The whole core keyboard map as the server has it now.
std::vector<unsigned long> keyboardMap(_XDisplay* display) {
  int first = 0;
  int last = 0;
  int perKeycode = 0;
  XDisplayKeycodes(display, &first, &last);
  KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode);
  std::vector<unsigned long> map(keysyms, keysyms + (last - first + 1) * perKeycode);
  XFree(keysyms);
  return map;
}

TEST(XTestTyping, CharactersTypedThroughLentKeysKeepArrivingAndTheMapIsGivenBackAtTheEnd) {
  QUILLO_REQUIRE_LIVE_SESSION();
  testsupport::live::XPerson person;
  ASSERT_TRUE(person.isConnected());
  const auto before = keyboardMap(person.display());
  FixtureProgram editor({QUILLO_FIXTURE_TEXT_EDITOR, "--focus", "view"});
  ASSERT_TRUE(editor.waitForOutput("ready")) << editor.output();
  {
    desktop::x11::XTestTyping typing;
    // More characters the layout lacks than there are lent keys, some of them twice: each key is lent
    // again only after all the others.
    const std::string text = "αβγδεζηθικλμνξοπρστυφχψω αω 日本語 😀";
    type(typing, editor.pid(), text);
    EXPECT_TRUE(editor.waitForOutput("text: " + text)) << editor.output();
  }
  EXPECT_EQ(keyboardMap(person.display()), before);
}

// The layout (XKB group) in use.
unsigned int layoutInUse(_XDisplay* display) {
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  return state.group;
}

TEST(XTestTyping, TypesOnWhicheverLayoutIsInUseAndLeavesItInUse) {
  QUILLO_REQUIRE_LIVE_SESSION();
  ASSERT_EQ(testsupport::runProgram({"setxkbmap", "-layout", "us,de,ru"}).exitStatus, 0);
  testsupport::live::XPerson person;
  ASSERT_TRUE(person.isConnected());
  FocusedTextView editor;
  ASSERT_TRUE(editor.waitUntilFocused()) << editor.output();

  desktop::x11::XTestTyping typing;
  // Latin letters, a German one, Russian ones and a character none of the three layouts has.
  const std::string line = "hello Yz ü жизнь €α";
  std::string expected;
  for (unsigned int layout = 0; layout < 3; ++layout) {
    SCOPED_TRACE(layout);
    XkbLockGroup(person.display(), XkbUseCoreKbd, layout);
    XSync(person.display(), False);
    ASSERT_TRUE(waitUntil([&] { return layoutInUse(person.display()) == layout; }));
    type(typing, editor.pid(), line + "\n");
    expected += line + "\n";
    EXPECT_TRUE(editor.waitForText(expected)) << editor.text();
    EXPECT_EQ(layoutInUse(person.display()), layout);
  }
}

TEST(XTestTyping, AKeyBorrowedByAProgramThatDiedWhileTypingIsGivenBackWhenTheNextStarts) {
  QUILLO_REQUIRE_LIVE_SESSION();
  testsupport::live::XPerson person;
  ASSERT_TRUE(person.isConnected());
  Display* display = person.display();
  // A keyboard map without an unused key code: typing must borrow one.
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  const auto empty = keyboardMap(display);
  const int perKeycode = int(empty.size()) / (last - first + 1);
  for (int keycode = first; keycode <= last; ++keycode) {
    bool isUnused = true;
    for (int c = 0; c < perKeycode; ++c)
      isUnused = isUnused && empty[std::size_t((keycode - first) * perKeycode + c)] == NoSymbol;
    if (!isUnused) continue;
    KeySym placeholder = XK_VoidSymbol;
    XChangeKeyboardMapping(display, keycode, 1, &placeholder, 1);
  }
  XSync(display, False);
  const auto full = keyboardMap(display);
  const auto lastKey = [&](const std::vector<unsigned long>& map) {
    return std::vector<unsigned long>(map.end() - perKeycode, map.end());
  };

  FocusedTextView editor;
  ASSERT_TRUE(editor.waitUntilFocused()) << editor.output();

  // Another program types characters no layout has, and dies in the middle of it.
  const pid_t typist = ::fork();
  ASSERT_GE(typist, 0);
  if (typist == 0) {
    desktop::x11::XTestTyping typing;
    typing.postKeyboardEvent(
        editor.pid(), InputEvent::key("keyDown", 0, 0, "αβγδεζηθικλμνξοπρστυφχψωαβγδεζηθικλμνξοπρστυφχψω"));
    ::_exit(0);
  }
  const bool hasBorrowed = waitUntil([&] { return lastKey(keyboardMap(display)) != lastKey(full); });
  ::kill(typist, SIGKILL);
  ::waitpid(typist, nullptr, 0);
  ASSERT_TRUE(hasBorrowed) << editor.output();
  ASSERT_NE(keyboardMap(display), full);

  // The next program to type gives the key back as it was.
  { desktop::x11::XTestTyping next; }
  EXPECT_EQ(keyboardMap(display), full);
}

}  // namespace
