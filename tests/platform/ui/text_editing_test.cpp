// Text fields and text editors edited as a person does, through the window's events at the places the
// characters are drawn: the caret placed by a click, selections by dragging, double and triple clicks,
// the editing keys, the clipboard and the primary selection, undo, a composing input method, a secure
// field that keeps its text to itself, and fields that keep the caret in sight.
#include "platform/appkit/text_editing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/appkit/controls.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/pasteboard.h"
#include "platform/appkit/responder.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace {

using namespace ui;
using appkit::Event;
using appkit::EventType;
using appkit::ModifierFlags;
using appkit::SpecialKey;
using ui::testing::textField;
using ui::testing::WindowHost;

constexpr auto ctrl = ModifierFlags::command;  // the desktop's Ctrl is the command modifier
constexpr auto shift = ModifierFlags::shift;

// A field, a secure field and an editor, each bound to state the test reads.
class Form final : public View {
 public:
  // Both fields are fixed at 120 wide, so a long line overflows and must scroll. The editor is 200
  // by 65, so a dozen lines overflow it vertically.
  AnyView body() const override {
    return VStack(TextField("Name", name_.binding()).frame(120, std::nullopt),
                  SecureField("Password", password_.binding()).frame(120, std::nullopt),
                  TextEditor(notes_.binding()).frame(200, 65));
  }
  // Each test reads these through form() after the window settles, so a checked value is what the
  // binding delivered, not what the control shows. All three start empty.
  State<std::string> name_{""};
  State<std::string> password_{""};
  State<std::string> notes_{""};
};

class TextEditingTest : public ::testing::Test {
 protected:
  // The Form is hosted in a 400 by 300 window; every test starts from a fresh host with nothing
  // focused.
  TextEditingTest() : host(Form(), {400, 300}) {}

  const Form& form() {
    // The Form is located by type in the hosted tree and its live instance is cast back, so its
    // State members reflect edits made through events.
    return static_cast<const Form&>(*host.find(ui::testing::type<Form>()).node().instance());
  }
  std::shared_ptr<appkit::TextField> field(const std::string& title) {
    // The ui field found by its title is mapped to the platform control drawing it. The cast
    // yields null if that control is not a TextField.
    return std::dynamic_pointer_cast<appkit::TextField>(host.platformView(host.find(textField(title))));
  }
  std::shared_ptr<appkit::TextView> editor() {
    // A TextEditor is hosted as a scroll view whose document view is the text view. This cast
    // chain depends on that nesting.
    auto scroll = std::dynamic_pointer_cast<appkit::ScrollView>(
        host.platformView(host.find(ui::testing::type("TextEditor"))));
    return std::dynamic_pointer_cast<appkit::TextView>(scroll->documentView());
  }

  // Where the caret stands before the character at `position` of a view's text, in the window.
  static Point pointAt(const appkit::View& view, const appkit::TextEditing& editing, std::size_t position) {
    const auto shown = editing.shownText();
    // The caret rectangle is in layout coordinates, so it is offset by the origin of the shown
    // text. That origin moves when a field scrolls, so the point follows the text as drawn.
    const auto caret = editing.layout()->caretRect(position);
    // The y sits at half the caret's height so the point falls inside the line rather than on its
    // edge. For example, origin (4, 2) and a caret at x 30, height 14 give (34, 9) in the view,
    // then converted to window coordinates.
    return view.convertPointToView(
        {shown.origin.x + caret.minX(), shown.origin.y + caret.minY() + caret.height() / 2}, nullptr);
  }
  Point fieldPoint(const std::string& title, std::size_t position) {
    auto shown = field(title);
    return pointAt(*shown, shown->editing(), position);
  }
  Point editorPoint(std::size_t position) { return pointAt(*editor(), editor()->editing(), position); }

  void mouse(EventType type, Point at, int clicks = 1, ModifierFlags modifiers = {}) {
    // Settling after each event lets bindings and layout catch up before the next event is
    // hit-tested or a value is read.
    appkit::dispatchEvent(Event::mouseEvent(type, at, modifiers, 0, clicks), host.windowPointer());
    host.settle();
  }
  void click(Point at, int clicks = 1, ModifierFlags modifiers = {}) {
    // Each press of a multi-click carries its running count, so a triple click is three down/up
    // pairs numbered 1, 2, 3, as the desktop reports them.
    for (int count = 1; count <= clicks; ++count) {
      mouse(EventType::leftMouseDown, at, count, modifiers);
      mouse(EventType::leftMouseUp, at, count, modifiers);
    }
  }
  void drag(Point from, Point to) {
    mouse(EventType::leftMouseDown, from);
    // One drag event at the midpoint precedes the end point; from (10, 5) to (50, 5) it passes
    // (30, 5).
    mouse(EventType::leftMouseDragged, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    mouse(EventType::leftMouseDragged, to);
    mouse(EventType::leftMouseUp, to);
  }
  void key(SpecialKey special, std::uint16_t code, ModifierFlags modifiers = {}) {
    // The special key's characters travel with the key code, so handlers that match either one see
    // the key.
    host.press(code, modifiers, special.characters());
  }
  void shortcut(char letter, ModifierFlags modifiers = ctrl) {
    // Shortcuts are sent with key code 0 and only the letter as characters, so they are recognised
    // by their characters. Ctrl is the default modifier.
    host.press(0, modifiers, std::string(1, letter));
  }

  static std::string selected(const appkit::TextEditing& editing) { return editing.text().selectedText(); }

  WindowHost host;
};

TEST_F(TextEditingTest, AClickPlacesTheCaretWhereItIsDrawnAndTypingGoesThere) {
  host.click(textField("Name"));
  host.typeText("helo world");
  // "helo world" with the caret placed before index 3 (the "o") puts the typed "l" between "hel"
  // and "o".
  click(fieldPoint("Name", 3));
  host.typeText("l");
  EXPECT_EQ(*form().name_, "hello world");
  // Beyond the text's end the caret goes to the end.
  const auto end = fieldPoint("Name", 11);
  // Index 11 is the end of "hello world". A point 40 further right lies past the text.
  click({end.x + 40, end.y});
  host.typeText("!");
  EXPECT_EQ(*form().name_, "hello world!");
}

TEST_F(TextEditingTest, DraggingSelectsAndTypingOrPastingReplacesTheSelection) {
  host.click(textField("Name"));
  host.typeText("one two three");
  // Indexes 4 to 7 of "one two three" cover exactly "two".
  drag(fieldPoint("Name", 4), fieldPoint("Name", 7));
  EXPECT_EQ(selected(field("Name")->editing()), "two");
  host.typeText("2");
  EXPECT_EQ(*form().name_, "one 2 three");

  // Types are declared before the string is set, as the pasteboard expects.
  host.desktop().pasteboard().declareTypes({appkit::pasteboardTypeString});
  host.desktop().pasteboard().setString("3", appkit::pasteboardTypeString);
  // In "one 2 three", indexes 6 to 11 are "three". The drag starts at 11 and runs backwards to the
  // same range.
  drag(fieldPoint("Name", 11), fieldPoint("Name", 6));  // backwards
  EXPECT_EQ(selected(field("Name")->editing()), "three");
  shortcut('v');
  EXPECT_EQ(*form().name_, "one 2 3");
}

TEST_F(TextEditingTest, DoubleClickSelectsAWordTripleClickALineAndDraggingGoesOnByThem) {
  click(editorPoint(0));
  host.typeText("first line\nsecond line here\nthird");
  // "first line\n" is 11 characters, so index 13 falls on the "c" of "second".
  click(editorPoint(13), 2);  // inside "second"
  EXPECT_EQ(selected(editor()->editing()), "second");
  click(editorPoint(13), 3);
  // A triple click takes the line together with its trailing newline.
  EXPECT_EQ(selected(editor()->editing()), "second line here\n");

  // A double click held and dragged selects whole words.
  mouse(EventType::leftMouseDown, editorPoint(2), 1);
  mouse(EventType::leftMouseUp, editorPoint(2), 1);
  mouse(EventType::leftMouseDown, editorPoint(2), 2);
  mouse(EventType::leftMouseDragged, editorPoint(8));
  mouse(EventType::leftMouseUp, editorPoint(8));
  EXPECT_EQ(selected(editor()->editing()), "first line");

  // In a field a triple click selects its one line, all of it.
  host.click(textField("Name"));
  host.typeText("a b c");
  // A field has only one line, so a triple click anywhere selects its whole text.
  click(fieldPoint("Name", 2), 3);
  EXPECT_EQ(selected(field("Name")->editing()), "a b c");
}

TEST_F(TextEditingTest, ShiftClickExtendsTheSelectionFromTheCaret) {
  host.click(textField("Name"));
  host.typeText("abcdef");
  click(fieldPoint("Name", 1));
  // The caret at index 1 is the anchor; shift-clicking before index 4 selects indexes 1 to 4.
  click(fieldPoint("Name", 4), 1, shift);
  EXPECT_EQ(selected(field("Name")->editing()), "bcd");
}

TEST_F(TextEditingTest, CtrlASelectsAllAndTypingReplacesIt) {
  host.click(textField("Name"));
  host.typeText("https://old.example");
  shortcut('a');
  host.typeText("http://127.0.0.1:8080");
  EXPECT_EQ(*form().name_, "http://127.0.0.1:8080");
}

TEST_F(TextEditingTest, TabTypesATabInTheEditorAndCtrlTabOrCtrlShiftTabLeavesIt) {
  host.click(ui::testing::type("TextEditor"));
  host.typeText("a");
  // In the editor Tab inserts a tab character instead of moving focus.
  host.pressTab();
  host.typeText("b");
  EXPECT_EQ(*form().notes_, "a\tb");
  EXPECT_TRUE(host.hasFocus(ui::testing::type("TextEditor")));
  // Ctrl-Shift-Tab goes back to the field before the editor, and Ctrl-Tab on from there.
  host.press(appkit::KeyCode::tab, ctrl | shift, "\t");
  EXPECT_TRUE(host.hasFocus(textField("Password")));
  host.press(appkit::KeyCode::tab, ctrl, "\t");
  EXPECT_TRUE(host.hasFocus(ui::testing::type("TextEditor")));
  host.press(appkit::KeyCode::tab, ctrl, "\t");
  EXPECT_FALSE(host.hasFocus(ui::testing::type("TextEditor")));
  // Neither text gained a tab, so the Ctrl-Tab presses moved focus without typing.
  EXPECT_EQ(*form().notes_, "a\tb");
  EXPECT_EQ(*form().password_, "");
}

TEST_F(TextEditingTest, TheEditingKeysMoveAndExtendInTheEditor) {
  namespace code = appkit::KeyCode;
  click(editorPoint(0));
  host.typeText("alpha beta\ngamma");
  // Each move, then a digit typed where it left the caret (digits keep words whole).
  struct Step {
    SpecialKey key;
    std::uint16_t code;
    ModifierFlags modifiers;
    std::string after;
  };
  const Step steps[] = {
      {SpecialKey::home, code::home, {}, "alpha beta\n1gamma"},
      {SpecialKey::upArrow, code::upArrow, {}, "a2lpha beta\n1gamma"},
      {SpecialKey::end, code::end, {}, "a2lpha beta3\n1gamma"},
      {SpecialKey::home, code::home, ctrl, "4a2lpha beta3\n1gamma"},
      {SpecialKey::rightArrow, code::rightArrow, ctrl, "4a2lpha5 beta3\n1gamma"},
      {SpecialKey::downArrow, code::downArrow, {}, "4a2lpha5 beta3\n1gamma6"},
      {SpecialKey::leftArrow, code::leftArrow, ctrl, "4a2lpha5 beta3\n71gamma6"},
      {SpecialKey::end, code::end, ctrl, "4a2lpha5 beta3\n71gamma68"},
  };
  // The step with index n types the digit n + 1, so each expected string shows where each move
  // landed.
  int digit = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.after);
    key(step.key, step.code, step.modifiers);
    host.typeText(std::to_string(digit++));
    EXPECT_EQ(*form().notes_, step.after);
  }
  // Shift extends whatever a move covers.
  key(SpecialKey::leftArrow, code::leftArrow, ctrl | shift);
  EXPECT_EQ(selected(editor()->editing()), "71gamma68");
  key(SpecialKey::upArrow, code::upArrow, shift);
  EXPECT_EQ(selected(editor()->editing()), "4a2lpha5 beta3\n71gamma68");
}

TEST_F(TextEditingTest, CtrlBackSpaceAndCtrlDeleteDeleteAWord) {
  host.click(textField("Name"));
  host.typeText("keep this word");
  // With the caret after "word", Ctrl-Backspace removes that word but not the space before it.
  key(SpecialKey::delete_, appkit::KeyCode::deleteBackward, ctrl);
  EXPECT_EQ(*form().name_, "keep this ");
  key(SpecialKey::home, appkit::KeyCode::home);
  // From the start, Ctrl-Delete removes "keep" and leaves the following space.
  key(SpecialKey::deleteForward, appkit::KeyCode::forwardDelete, ctrl);
  EXPECT_EQ(*form().name_, " this ");
}

TEST_F(TextEditingTest, CopyCutAndPasteGoThroughTheDesktopsPasteboard) {
  auto& pasteboard = host.desktop().pasteboard();
  host.click(textField("Name"));
  host.typeText("copy me");
  shortcut('a');
  shortcut('c');
  EXPECT_EQ(pasteboard.string(appkit::pasteboardTypeString), "copy me");
  key(SpecialKey::end, appkit::KeyCode::end);
  // From the end, Ctrl-Shift-Left selects "me", so the cut leaves "copy " with the caret after it.
  key(SpecialKey::leftArrow, appkit::KeyCode::leftArrow, ctrl | shift);
  shortcut('x');
  EXPECT_EQ(pasteboard.string(appkit::pasteboardTypeString), "me");
  EXPECT_EQ(*form().name_, "copy ");

  // Pasted into the editor its line breaks stay; pasted into a field they become spaces.
  pasteboard.declareTypes({appkit::pasteboardTypeString});
  pasteboard.setString("two\r\nlines", appkit::pasteboardTypeString);
  shortcut('v');
  // The CRLF pair becomes a single space in the field, not two.
  EXPECT_EQ(*form().name_, "copy two lines");
  click(editorPoint(0));
  shortcut('v');
  // In the editor the same CRLF becomes one "\n".
  EXPECT_EQ(*form().notes_, "two\nlines");
}

TEST_F(TextEditingTest, SelectingFillsThePrimarySelectionAndAMiddleClickPastesIt) {
  auto& primary = host.desktop().selectionPasteboard();
  click(editorPoint(0));
  // The editor is filled first so the middle click later has text to land in.
  host.typeText("paste here: ");
  host.click(textField("Name"));
  host.typeText("picked words");
  drag(fieldPoint("Name", 0), fieldPoint("Name", 6));
  EXPECT_EQ(primary.string(appkit::pasteboardTypeString), "picked");
  // Selecting only fills the primary selection; the clipboard stays empty.
  EXPECT_EQ(host.desktop().pasteboard().string(appkit::pasteboardTypeString), std::nullopt);

  // Another program's selection, pasted where the middle button is pressed.
  primary.declareTypes({appkit::pasteboardTypeString});
  primary.setString("elsewhere", appkit::pasteboardTypeString);
  mouse(EventType::otherMouseDown, editorPoint(6));
  mouse(EventType::otherMouseUp, editorPoint(6));
  // Index 6 of "paste here: " is after "paste ", and the text lands there even though the Name
  // field holds the focus.
  EXPECT_EQ(*form().notes_, "paste elsewherehere: ");
  // The focused field is untouched by the middle click.
  EXPECT_EQ(*form().name_, "picked words");
}

TEST_F(TextEditingTest, UndoTakesBackATypedRunAtOnceAndRedoPutsItBack) {
  host.click(textField("Name"));
  host.typeText("first");
  key(SpecialKey::home, appkit::KeyCode::home);
  // Moving the caret ends the first typed run, so "the " becomes a separate undo step.
  host.typeText("the ");
  shortcut('z');
  EXPECT_EQ(*form().name_, "first");
  shortcut('z');
  EXPECT_EQ(*form().name_, "");
  // Ctrl-Shift-Z and Ctrl-Y both redo, one step each, in the order the steps were undone.
  shortcut('z', ctrl | shift);
  EXPECT_EQ(*form().name_, "first");
  shortcut('y');
  EXPECT_EQ(*form().name_, "the first");
}

TEST_F(TextEditingTest, ASecureFieldShowsBulletsAndNeverLetsItsTextOut) {
  auto& pasteboard = host.desktop().pasteboard();
  pasteboard.declareTypes({appkit::pasteboardTypeString});
  pasteboard.setString("before", appkit::pasteboardTypeString);
  host.click(textField("Password"));
  // Seven bytes but six characters, since the é takes two bytes in UTF-8.
  host.typeText("s3cr\xc3\xa9t");
  // One bullet is shown per character, not per byte.
  EXPECT_EQ(field("Password")->editing().shownText().text, "\u2022\u2022\u2022\u2022\u2022\u2022");
  shortcut('a');
  shortcut('c');
  shortcut('x');
  drag(fieldPoint("Password", 0), fieldPoint("Password", 3));
  // Copy, cut and dragging left both pasteboards as they were, and the cut removed nothing from
  // the bound text.
  EXPECT_EQ(pasteboard.string(appkit::pasteboardTypeString), "before");
  EXPECT_EQ(host.desktop().selectionPasteboard().string(appkit::pasteboardTypeString), std::nullopt);
  EXPECT_EQ(*form().password_, "s3cr\xc3\xa9t");
  // Pasting into it works as anywhere.
  shortcut('a');
  shortcut('v');
  EXPECT_EQ(*form().password_, "before");
}

TEST_F(TextEditingTest, AFieldScrollsToKeepTheCaretInSight) {
  host.click(textField("Name"));
  host.typeText("a sentence far longer than the field is wide");
  // The field's bounds in window coordinates, against which the caret is checked.
  const auto frame = field("Name")->convertRectToView(field("Name")->bounds(), nullptr);
  auto caret = field("Name")->caretRectInWindow();
  ASSERT_TRUE(caret);
  EXPECT_LE(caret->maxX(), frame.maxX());
  EXPECT_GE(caret->minX(), frame.minX());
  key(SpecialKey::home, appkit::KeyCode::home);
  caret = field("Name")->caretRectInWindow();
  // After Home the text scrolls back, so the caret sits one inset from the field's left edge.
  EXPECT_NEAR(caret->minX(), frame.minX() + appkit::TextEditing::kInset, 0.01);
  // A click where the last character is drawn now lands before it.
  key(SpecialKey::end, appkit::KeyCode::end);
  // Index 43 is the final "e" of the 44-character sentence. The point is taken from the scrolled
  // drawing, so the caret goes before that "e".
  click(fieldPoint("Name", 43));
  host.typeText("|");
  EXPECT_EQ(*form().name_, "a sentence far longer than the field is wid|e");
}

TEST_F(TextEditingTest, AnEditorScrollsToKeepTheCaretInSight) {
  click(editorPoint(0));
  // Twelve lines overflow the 65-high editor, so the clip view's bounds are scrolled down.
  for (int i = 1; i <= 12; ++i) host.typeText("line " + std::to_string(i) + "\n");
  // The text view sits inside the clip view, which sits inside the scroll view.
  auto scroll = std::dynamic_pointer_cast<appkit::ScrollView>(editor()->superview()->superview());
  const auto visible = scroll->contentView()->bounds();
  EXPECT_GT(visible.minY(), 0);
  const auto caret = editor()->caretRectInWindow();
  const auto frame = scroll->convertRectToView(scroll->bounds(), nullptr);
  EXPECT_GE(caret->minY(), frame.minY());
  EXPECT_LE(caret->maxY(), frame.maxY());
  key(SpecialKey::home, appkit::KeyCode::home, ctrl);
  EXPECT_EQ(scroll->contentView()->bounds().minY(), 0);
  // With the text gone the text view is as high as its box again.
  shortcut('a');
  key(SpecialKey::delete_, appkit::KeyCode::deleteBackward);
  // Deleting everything shrinks the text view back to the scroll view's height rather than leaving
  // it at its grown size.
  EXPECT_EQ(editor()->frame().height(), scroll->frame().height());
}

TEST_F(TextEditingTest, TheCaretBlinksAsTheDesktopSays) {
  host.click(textField("Name"));
  const auto& editing = field("Name")->editing();
  EXPECT_TRUE(editing.isCaretShown());
  // The reference stays valid across the advances because the field is not rebuilt here.
  host.advance(1.3);  // a period shown, then a third of one hidden
  EXPECT_FALSE(editing.isCaretShown());
  host.advance(0.35);
  EXPECT_TRUE(editing.isCaretShown());
  // A keystroke restarts the blink cycle, so 1.1 seconds later the caret is still in its shown
  // period.
  host.typeText("x");  // each keystroke shows it again
  host.advance(1.1);
  EXPECT_TRUE(editing.isCaretShown());
  host.advance(20);  // blinking stops after the timeout, the caret shown
  EXPECT_TRUE(editing.isCaretShown());

  // With blinking turned off, the caret stays shown however long the host advances.
  host.desktop().setCaretBlinking({.blinks = false});
  host.typeText("y");
  host.advance(1.3);
  EXPECT_TRUE(editing.isCaretShown());
  // Without the focus there is no caret.
  click(editorPoint(0));
  // Moving focus to the editor hides the field's caret.
  EXPECT_FALSE(editing.isCaretShown());
}

TEST_F(TextEditingTest, AnInputMethodsCompositionShowsAtTheCaretUntilItIsCommitted) {
  host.click(textField("Name"));
  host.typeText("caf");
  auto shown = field("Name");
  // The first responder is the focused field's input client; the cast throws if it is not one.
  auto& client = dynamic_cast<appkit::TextInputClient&>(*host.firstResponder());
  client.setMarkedText("\xc2\xb4", 2);
  host.settle();
  EXPECT_EQ(shown->editing().shownText().text, "caf\xc2\xb4");
  // The marked text begins at byte 3, right after "caf", but stays out of the bound value.
  EXPECT_EQ(shown->editing().shownText().markedStart, 3u);
  EXPECT_EQ(*form().name_, "caf");  // not yet part of the text
  const auto caret = client.caretRectInWindow();
  ASSERT_TRUE(caret);
  // The caret reported to the input method lies after the marked text, right of the point before
  // index 3.
  EXPECT_GT(caret->minX(), fieldPoint("Name", 3).x);
  // The method commits "é" as a keystroke.
  client.unmarkText();
  // After unmarking, the committed character arrives as ordinary typing and joins the bound text.
  host.typeText("\xc3\xa9");
  EXPECT_EQ(*form().name_, "caf\xc3\xa9");
  EXPECT_FALSE(client.hasMarkedText());
}

}  // namespace
