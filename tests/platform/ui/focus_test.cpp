// Keyboard focus in a hosted window: one first responder per window, moved by clicks, Tab and Shift-Tab
// and the views' focus states, with key presses going to the key window's first responder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/event.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/window.h"
#include "platform/ui/focus_state.h"
#include "platform/ui/hosting.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace {

using namespace ui;
using ui::testing::textField;
using ui::testing::WindowHost;

// Three fields connected to one focus state, with the field the state names shown as text, a button
// that moves focus to the last field and one that takes focus away, and a field that is disabled.
class Fields final : public View {
 public:
  // The cases the focus state can name. The disabled Locked field has no case and is not connected
  // to the focus state.
  enum class Field { name, mail, note };

  // Both buttons capture a copy of the focus state. The tests show that setting that copy moves
  // the window's focus and redraws the status text, so the copy acts on the same state as focus_.
  AnyView body() const override {
    auto focus = focus_;
    // Each field gets its own case. The field takes focus when the state holds that case, and the
    // state takes that case when the field gets focus.
    const auto field = [&](const char* title, Binding<std::string> text, Field which) {
      return TextField(title, std::move(text)).focused(focus_.binding(), which);
    };
    // An empty optional reads as none. Any case other than name or mail falls through to note.
    const char* shown = !*focus_                 ? "focus: none"
                        : *focus_ == Field::name ? "focus: name"
                        : *focus_ == Field::mail ? "focus: mail"
                                                 : "focus: note";
    // The order of the stack is the order Tab follows: Name, Mail, Locked (skipped while
    // disabled), Note, then the two buttons.
    return VStack(Text::verbatim(shown), field("Name", name_.binding(), Field::name),
                  field("Mail", mail_.binding(), Field::mail),
                  TextField("Locked", locked_.binding()).disabled(true),
                  field("Note", note_.binding(), Field::note),
                  Button("Write a note", [focus] { focus.set(Field::note); }),
                  Button("Done", [focus] { focus.set(std::nullopt); }));
  }

  FocusState<std::optional<Field>> focus_;
  State<std::string> name_{""};
  State<std::string> mail_{""};
  // Starts non-empty, so a test can tell that no key reached the disabled field.
  State<std::string> locked_{"fixed"};
  State<std::string> note_{""};
};

// Reads the value the field's text binding holds now, so a test sees what keys actually changed.
std::string fieldText(WindowHost& host, const std::string& title) {
  return host.find(textField(title)).primitive<detail::TextInputSpec>()->text.get();
}

TEST(KeyboardFocus, AClickGivesAFieldFocusAndItsFocusStateFollows) {
  WindowHost host{Fields(), {300, 400}};
  EXPECT_EQ(host.firstResponder(), nullptr);
  EXPECT_TRUE(host.exists(ui::testing::text("focus: none")));

  host.click(textField("Mail"));
  EXPECT_TRUE(host.hasFocus(textField("Mail")));
  EXPECT_TRUE(host.exists(ui::testing::text("focus: mail")));

  host.click(textField("Name"));
  EXPECT_TRUE(host.hasFocus(textField("Name")));
  EXPECT_FALSE(host.hasFocus(textField("Mail")));
  EXPECT_TRUE(host.exists(ui::testing::text("focus: name")));

  // A click on a button leaves focus where it was.
  host.click(ui::testing::button("Write a note"));
  // Note has focus because the button's action sets the focus state to note, not because of the
  // click itself.
  EXPECT_TRUE(host.hasFocus(textField("Note")));
  EXPECT_TRUE(host.exists(ui::testing::text("focus: note")));
}

TEST(KeyboardFocus, TabAndShiftTabWalkEveryControlInReadingOrderAndSkipADisabledOne) {
  WindowHost host{Fields(), {300, 400}};
  // From no focus, the first Tab lands on Name. After Done, Tab wraps round to Name, and Locked
  // never appears in the walk.
  const ui::testing::ViewQuery forward[] = {textField("Name"), textField("Mail"), textField("Note"),
                                            ui::testing::button("Write a note"), ui::testing::button("Done"),
                                            textField("Name")};
  for (const auto& control : forward) {
    SCOPED_TRACE(control.description());
    host.pressTab();
    EXPECT_TRUE(host.hasFocus(control));
  }
  host.pressShiftTab();
  EXPECT_TRUE(host.hasFocus(ui::testing::button("Done")));
  // Two more steps back go from Done through Write a note to Note.
  host.pressShiftTab();
  host.pressShiftTab();
  EXPECT_TRUE(host.hasFocus(textField("Note")));
  // The focus state follows focus moved by the keyboard just as it follows clicks.
  EXPECT_TRUE(host.exists(ui::testing::text("focus: note")));
  EXPECT_FALSE(host.hasFocus(textField("Locked")));
}

TEST(KeyboardFocus, SpaceAndReturnPressTheFocusedButton) {
  WindowHost host{Fields(), {300, 400}};
  // Four Tabs from no focus reach Name, Mail, Note and then Write a note.
  for (int i = 0; i < 4; ++i) host.pressTab();
  ASSERT_TRUE(host.hasFocus(ui::testing::button("Write a note")));
  // Space runs the button's action, which sends focus to Note.
  host.pressKey("space");
  EXPECT_TRUE(host.exists(ui::testing::text("focus: note")));
  EXPECT_TRUE(host.hasFocus(textField("Note")));
  // From Note, two Tabs pass Write a note and stop on Done, whose action empties the focus state.
  host.pressTab();
  host.pressTab();
  ASSERT_TRUE(host.hasFocus(ui::testing::button("Done")));
  host.pressKey("return");
  EXPECT_TRUE(host.exists(ui::testing::text("focus: none")));
}

TEST(KeyboardFocus, ALinkIsReachedInReadingOrderAndSpaceOrReturnOpensIt) {
  const auto url = *foundation::URL::parse("https://example.com/roadmap");
  WindowHost host{VStack(TextField("Name", Binding<std::string>::constant("")), Link("Roadmap", url),
                         Button("Done", [] {})),
                  {300, 200}};
  host.pressTab();
  host.pressTab();
  ASSERT_TRUE(host.hasFocus(ui::testing::type("Link")));
  host.pressKey("space");
  host.pressKey("return");
  // Space and Return each open the link once, so two URLs are recorded.
  ASSERT_EQ(host.desktop().openedURLs().size(), 2u);
  EXPECT_EQ(host.desktop().openedURLs().back().absoluteString(), "https://example.com/roadmap");
  host.pressTab();
  EXPECT_TRUE(host.hasFocus(ui::testing::button("Done")));
  host.pressShiftTab();
  EXPECT_TRUE(host.hasFocus(ui::testing::type("Link")));

  // A click opens it as before, leaving the focus where it was.
  host.tap(host.find(ui::testing::text("Roadmap")));
  // The tap adds a third opening to the two from the keys.
  EXPECT_EQ(host.desktop().openedURLs().size(), 3u);
}

// Setting the focus state from a button's action makes the named field first responder. Emptying
// it leaves the window with none.
TEST(KeyboardFocus, TheFocusStateMovesAndTakesTheWindowsFocus) {
  WindowHost host{Fields(), {300, 400}};
  host.tap(ui::testing::button("Write a note"));
  EXPECT_TRUE(host.hasFocus(textField("Note")));

  host.tap(ui::testing::button("Done"));
  EXPECT_EQ(host.firstResponder(), nullptr);
  EXPECT_TRUE(host.exists(ui::testing::text("focus: none")));
}

TEST(KeyboardFocus, KeysGoToTheFocusedFieldOnly) {
  WindowHost host{Fields(), {300, 400}};
  // With no first responder the typed text goes nowhere; the checks below show that no field got
  // it.
  host.typeText("lost");  // nothing has focus yet
  host.click(textField("Mail"));
  host.typeText("ann@example.com");
  host.press(appkit::KeyCode::deleteBackward);
  // Delete-backward removed the last character typed, the final m.
  EXPECT_EQ(fieldText(host, "Mail"), "ann@example.co");
  EXPECT_EQ(fieldText(host, "Name"), "");
  EXPECT_EQ(fieldText(host, "Note"), "");
}

// A click on the disabled field is ignored, so Name keeps focus and takes the typed key.
TEST(KeyboardFocus, ADisabledFieldTakesNeitherFocusNorKeys) {
  WindowHost host{Fields(), {300, 400}};
  host.click(textField("Name"));
  host.click(textField("Locked"));
  EXPECT_TRUE(host.hasFocus(textField("Name")));
  host.typeText("x");
  EXPECT_EQ(fieldText(host, "Locked"), "fixed");
  EXPECT_EQ(fieldText(host, "Name"), "x");
}

// A field that can be switched off while it has focus.
class Switchable final : public View {
 public:
  // The field's focus is a plain bool, true while it has focus. The field is disabled whenever the
  // toggle is on.
  AnyView body() const override {
    auto isOff = isOff_;
    return VStack(TextField("Field", text_.binding()).focused(focus_.binding()).disabled(*isOff_),
                  Toggle("Off", isOff_.binding()), Text::verbatim(*focus_ ? "focused" : "not focused"));
  }
  FocusState<bool> focus_;
  State<bool> isOff_{false};
  State<std::string> text_{""};
};

// Turning the toggle on disables the field while it is first responder. The window is then left
// with none, and the focus state drops back to false.
TEST(KeyboardFocus, DisablingTheFocusedFieldTakesItsFocus) {
  WindowHost host{Switchable(), {300, 200}};
  host.click(textField("Field"));
  EXPECT_TRUE(host.exists(ui::testing::text("focused")));
  host.click(ui::testing::toggle("Off"));
  EXPECT_EQ(host.firstResponder(), nullptr);
  EXPECT_TRUE(host.exists(ui::testing::text("not focused")));
}

// A view whose field takes focus as soon as it is shown, as pages asking for one value do.
class FocusedWhenShown final : public View {
 public:
  AnyView body() const override {
    return TextField("Key", text_.binding()).focused(focus_.binding()).onAppear([focus = focus_] {
      focus.set(true);
    });
  }
  FocusState<bool> focus_;
  State<std::string> text_{""};
};

TEST(KeyboardFocus, FocusSetBeforeTheViewIsInAWindowTakesEffectInTheWindow) {
  WindowHost host{FocusedWhenShown(), {300, 100}};
  EXPECT_TRUE(host.hasFocus(textField("Key")));
  host.typeText("sk-1");
  EXPECT_EQ(fieldText(host, "Key"), "sk-1");
}

// The host's window gets its Key field focused by the appear handler. A second window hosts a
// field bound to a local string.
TEST(KeyboardFocus, EachWindowHasItsOwnFirstResponderAndKeysGoToTheKeyWindow) {
  WindowHost host{FocusedWhenShown(), {300, 100}};
  auto other = std::make_shared<appkit::Window>(Rect(0, 0, 300, 100));
  State<std::string> otherText{""};
  // The binding's closures hold a reference to the local otherText, which has to outlive the
  // hosting view.
  auto otherView = HostingView::make(
      TextField("Other", Binding<std::string>([&otherText] { return otherText.get(); },
                                              [&otherText](std::string text) { otherText.set(text); })),
      Rect(0, 0, 300, 100));
  other->setContentView(otherView);
  host.settle();

  // A click into the other window makes it key and gives its field focus; the first window keeps its own.
  const auto field = otherView->subviews().front()->subviews().front();
  // A press and a release at the centre of the 300 by 100 window, sent straight to the other
  // window, act as a click there.
  appkit::dispatchEvent(appkit::Event::mouseEvent(appkit::EventType::leftMouseDown, {150, 50}), other);
  appkit::dispatchEvent(appkit::Event::mouseEvent(appkit::EventType::leftMouseUp, {150, 50}), other);
  host.settle();
  EXPECT_TRUE(other->isKeyWindow());
  EXPECT_EQ(appkit::firstResponder(*other), field);
  EXPECT_TRUE(host.hasFocus(textField("Key")));

  // Typing goes to the key window's first responder, which is now the other window's field, not
  // the host's focused Key field.
  host.typeText("b");
  EXPECT_EQ(otherText.get(), "b");
  EXPECT_EQ(fieldText(host, "Key"), "");

  // Making the host's window key again routes the next keys to its own first responder.
  host.window().makeKeyWindow();
  host.typeText("a");
  EXPECT_EQ(fieldText(host, "Key"), "a");
  EXPECT_EQ(otherText.get(), "b");
  // Detaching the hosting view before the test returns ends its use of otherText while that string
  // still exists.
  other->setContentView(nullptr);
}

}  // namespace
