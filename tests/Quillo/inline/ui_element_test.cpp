/*
 * Tests, against a headless desktop, how accessibility reads become UIElement snapshots and typed
 * attribute results. Each fixture test launches a frontmost application whose focused element is a
 * scripted text area, then reads it through an ax::Element handle. Failures are injected per
 * attribute or for every call, and permission or the application itself is taken away.
 * Free-standing tests cover packing values into accessibility objects, flipping rects into
 * top-measured screen coordinates across several screens, and naming event types.
 */
#include "Quillo/inline/ui_element.h"

#include <gtest/gtest.h>

#include <regex>

#include "Quillo/inline/accessibility_access.h"
#include "Quillo/inline/event_type_description.h"
#include "headless_world.h"
#include "platform/accessibility/attributes.h"
#include "platform/accessibility/element_access.h"
#include "platform/foundation/uuid.h"

namespace Quillo {
namespace {
namespace QUILLO_UNITY_ID {

using desktop::AccessibleElement;
using desktop::AccessibleRange;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

class UIElementTest : public ::testing::Test {
 protected:
  // A frontmost application whose focused element is a text area.
  ax::Element focusedTextArea(AccessibleElement element) {
    // launchWithFocused writes the new element's id into elementId, which later updateElement
    // calls need in order to change that same element after launch.
    const int pid = world.launchWithFocused("com.example.Editor", std::move(element), &elementId);
    // Making the application frontmost is what lets the system-wide focused-element read resolve
    // to this element.
    world.desktop.setFrontmostApplication(pid);
    return ax::Element::inApplication(pid, elementId);
  }

  inline_test::HeadlessWorld world;
  int elementId = 0;
};

// The defaults put a caret after "hello" (location 5, length 0) in a 400 by 200 area whose origin
// is 120, 80; the bounds test measures from that origin.
AccessibleElement textArea(std::string text = "hello", AccessibleRange selection = {5, 0}) {
  return AccessibleElement::text("AXTextArea", std::move(text), selection, {120, 80}, {400, 200});
}

TEST_F(UIElementTest, SnapshotReadsRoleFrameAndSubrole) {
  AccessibleElement element = textArea();
  element.subrole = "AXSearchField";
  const ax::Element handle = focusedTextArea(element);

  const auto snapshot = UIElement::fromElement(handle);
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->role, "AXTextArea");
  EXPECT_EQ(snapshot->subrole, "AXSearchField");
  EXPECT_EQ(snapshot->position, (Point{120, 80}));
  EXPECT_EQ(snapshot->size, (Size{400, 200}));
  EXPECT_EQ(snapshot->ref, handle);
  // The id is a fresh UUID string; the second fromElement call below gets a different one, so ids
  // tell snapshots apart, not elements.
  EXPECT_TRUE(foundation::UUID::parse(snapshot->id).has_value());
  // A snapshot from fromElement leaves value, actions and selected-text bounds empty even though
  // the area holds text and a selection.
  EXPECT_EQ(snapshot->value, std::nullopt);
  EXPECT_EQ(snapshot->actions, std::nullopt);
  EXPECT_EQ(snapshot->selectedTextBounds, std::nullopt);
  EXPECT_NE(UIElement::fromElement(handle)->id, snapshot->id);
}

TEST_F(UIElementTest, SnapshotWithoutSubroleDescribesItAsNil) {
  const auto snapshot = UIElement::fromElement(focusedTextArea(textArea()));
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->subrole, std::nullopt);
  // debugDescription prints an absent field as <nil>, in its place between the commas.
  EXPECT_NE(snapshot->debugDescription().find(", subrole=<nil>,"), std::string::npos);
}

TEST_F(UIElementTest, SnapshotFailsWhenAReadFailsOrHasTheWrongType) {
  struct Case {
    std::string name;
    std::function<void(AccessibleElement&)> change;
  };
  // A snapshot needs a position, a size and a string role; each case takes one away or breaks its
  // read, and each must give nullptr rather than a partial snapshot.
  const Case cases[] = {
      {"no position (some menu items)", [](AccessibleElement& e) { e.position.reset(); }},
      {"no size", [](AccessibleElement& e) { e.size.reset(); }},
      {"no role", [](AccessibleElement& e) { e.role.clear(); }},
      {"role read fails", [](AccessibleElement& e) { e.failingAttributes["AXRole"] = -25204; }},
      {"role is a number",
       [](AccessibleElement& e) {
         e.role.clear();
         e.otherAttributes["AXRole"] = 3.0;
       }},
      {"the application does not answer", [](AccessibleElement& e) { e.failureOfEveryCall = -25204; }},
  };
  // Each case starts from a fresh text area and launches its own application in the shared world,
  // so one case's change does not reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AccessibleElement element = textArea();
    c.change(element);
    EXPECT_EQ(UIElement::fromElement(focusedTextArea(element)), nullptr);
  }
}

TEST_F(UIElementTest, SnapshotOfAGoneApplicationOrWithoutPermissionFails) {
  const ax::Element handle = focusedTextArea(textArea());
  // Permission is checked on each call: the same handle fails while it is off, succeeds again once
  // it is restored, and fails once its application is removed.
  world.desktop.setPermissionGranted("accessibility", false);
  EXPECT_EQ(UIElement::fromElement(handle), nullptr);
  world.desktop.setPermissionGranted("accessibility", true);
  ASSERT_NE(UIElement::fromElement(handle), nullptr);
  world.desktop.removeApplication(handle.processIdentifier());
  EXPECT_EQ(UIElement::fromElement(handle), nullptr);
}

TEST_F(UIElementTest, SubroleOfAnotherTypeIsNone) {
  AccessibleElement element = textArea();
  // Unlike a role of the wrong type, a non-string subrole does not sink the snapshot; it reads as
  // absent.
  element.otherAttributes["AXSubrole"] = true;
  const auto snapshot = UIElement::fromElement(focusedTextArea(element));
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->subrole, std::nullopt);
}

TEST_F(UIElementTest, DebugDescriptionListsTheFieldsInOrder) {
  UIElement element("ID-1", std::nullopt, "AXTextField", "AXSecureTextField", {100, 2.5}, {300, 20}, "Name",
                    "typed", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
                    std::vector<std::string>{"AXPress", "AXShowMenu"}, std::nullopt);
  EXPECT_EQ(element.debugDescription(),
            "id=ID-1, role=AXTextField, subrole=AXSecureTextField, frame=(100.0, 2.5, 300.0, 20.0), "
            "title=Name, description=<nil>, value=typed, attributes=<nil>, actions=[\"AXPress\", "
            "\"AXShowMenu\"]");
  EXPECT_EQ(element.parameterizedAttributes, std::nullopt);
  EXPECT_EQ(element.selectedTextRange, std::nullopt);
  EXPECT_EQ(element.selectedText, std::nullopt);
  EXPECT_EQ(element.selectedTextBounds, std::nullopt);
}

TEST_F(UIElementTest, FocusedElementIsReadThroughTheSystemWideElement) {
  const ax::Element handle = focusedTextArea(textArea());
  // The focused element is asked of the system-wide element, not of the application, and comes
  // back equal to the launch handle.
  const auto focused = copyElementAttribute(ax::Element::systemWide(), ax::attribute::focusedUIElement);
  EXPECT_TRUE(focused.succeeded());
  EXPECT_EQ(focused.value, handle);

  world.accessibility().setFocusedElement(handle.processIdentifier(), std::nullopt);
  const auto none = copyElementAttribute(ax::Element::systemWide(), ax::attribute::focusedUIElement);
  EXPECT_EQ(none.error, ax::Error::noValue);
  EXPECT_EQ(none.value, std::nullopt);
}

TEST_F(UIElementTest, StringReaderGivesNoneForANumberAndTheErrorForAFailure) {
  AccessibleElement element = textArea();
  element.otherAttributes["AXInsertionPointLineNumber"] = 4.0;
  element.failingAttributes["AXTitle"] = -25204;
  const ax::Element handle = focusedTextArea(element);

  // A value of another type is not an error: the string reader succeeds with no value, and so does
  // the range reader on a string attribute below. A failing read passes its error on, and an
  // unknown name gives attributeUnsupported.
  EXPECT_EQ(copyStringAttribute(handle, "AXInsertionPointLineNumber"),
            (AttributeRead<std::string>{ax::Error::success, std::nullopt}));
  EXPECT_EQ(copyStringAttribute(handle, ax::attribute::value),
            (AttributeRead<std::string>{ax::Error::success, "hello"}));
  EXPECT_EQ(copyStringAttribute(handle, ax::attribute::title).error, ax::Error::cannotComplete);
  EXPECT_EQ(copyStringAttribute(handle, "AXNoSuchThing").error, ax::Error::attributeUnsupported);
  EXPECT_EQ(copyRangeAttribute(handle, ax::attribute::value),
            (AttributeRead<ax::Range>{ax::Error::success, std::nullopt}));
}

TEST_F(UIElementTest, SelectedRangeCountsUtf16Units) {
  // The emoji is one code point but two UTF-16 units, so the selection at location 1 with length 2
  // covers exactly it; counted in its four UTF-8 bytes, the same numbers would cut it in half.
  const std::string text = "a\U0001F9E0b";
  const ax::Element handle = focusedTextArea(textArea(text, {1, 2}));
  EXPECT_EQ(copyRangeAttribute(handle, ax::attribute::selectedTextRange).value, (ax::Range{1, 2}));
  EXPECT_EQ(copyStringAttribute(handle, ax::attribute::selectedText).value, "\U0001F9E0");
}

TEST_F(UIElementTest, BoundsForARangeOfText) {
  // In this text location 3 is the first unit after the first newline, so {3, 7} spans "+gpt hi":
  // x = 120, y = 80 + 1 × 20 = 100, width 7 × 8 = 56, height 20.
  const ax::Element handle = focusedTextArea(textArea("ab\n+gpt hi\n", {11, 0}));
  // Line 1, columns 0 to 7, in the headless layout of 20-point lines and 8-point characters.
  EXPECT_EQ(copyBoundsForRange(handle, {3, 7}), Rect(120, 100, 56, 20));
  // The text has 11 units, so a range running to 73 falls outside it; a negative location is
  // refused too, and both give no rect.
  EXPECT_EQ(copyBoundsForRange(handle, {3, 70}), std::nullopt);
  EXPECT_EQ(copyBoundsForRange(handle, {-1, 0}), std::nullopt);

  // updateElement edits the live element, so the same handle's next bounds read fails and gives no
  // rect rather than an error.
  world.accessibility().updateElement(handle.processIdentifier(), elementId, [](AccessibleElement& e) {
    e.failingAttributes["AXBoundsForRange"] = -25213;
  });
  EXPECT_EQ(copyBoundsForRange(handle, {3, 7}), std::nullopt);
}

TEST_F(UIElementTest, SeveralAttributesInOneCallBoxFailuresPerSlot) {
  AccessibleElement element = textArea();
  element.failingAttributes["AXTitle"] = -25204;
  const ax::Element handle = focusedTextArea(element);
  // Each slot holds either a value (an object, point, size or range) or the error for that
  // attribute alone; the failing title does not spoil the others, and the unset subrole reports
  // noValue.
  const auto values = copyMultipleAttributeValues(
      handle, {"AXRole", "AXTitle", "AXPosition", "AXSize", "AXSelectedTextRange", "AXSubrole"});
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->size(), 6u);
  EXPECT_EQ(std::get<ax::Object>((*values)[0]), ax::Object("AXTextArea"));
  EXPECT_EQ(std::get<ax::Error>((*values)[1]), ax::Error::cannotComplete);
  EXPECT_EQ(std::get<Point>((*values)[2]), (Point{120, 80}));
  EXPECT_EQ(std::get<Size>((*values)[3]), (Size{400, 200}));
  EXPECT_EQ(std::get<ax::Range>((*values)[4]), (ax::Range{5, 0}));
  EXPECT_EQ(std::get<ax::Error>((*values)[5]), ax::Error::noValue);

  // Only a failure of the whole call, here a removed application, makes the result empty.
  world.desktop.removeApplication(handle.processIdentifier());
  EXPECT_EQ(copyMultipleAttributeValues(handle, {"AXRole"}), std::nullopt);
}

TEST_F(UIElementTest, ActionNames) {
  AccessibleElement element = textArea();
  element.actionNames = {"AXShowMenu", "AXConfirm"};
  const ax::Element handle = focusedTextArea(element);
  EXPECT_EQ(Quillo::copyActionNames(handle), (std::vector<std::string>{"AXShowMenu", "AXConfirm"}));
  world.accessibility().updateElement(handle.processIdentifier(), elementId,
                                      [](AccessibleElement& e) { e.failureOfEveryCall = -25204; });
  EXPECT_EQ(Quillo::copyActionNames(handle), std::nullopt);
}

TEST(AXValues, PackAndUnpack) {
  // Ranges, points, sizes and rects are wrapped in an ax::Value tagged with their type; booleans
  // and strings become plain objects.
  EXPECT_EQ(packAXValue(ax::Range{3, 4}), ax::Object(ax::Value(ax::Range{3, 4})));
  EXPECT_EQ(packAXValue(Point{1, 2}).value()->type(), ax::ValueType::point);
  EXPECT_EQ(packAXValue(Size{1, 2}).value()->type(), ax::ValueType::size);
  EXPECT_EQ(packAXValue(Rect(1, 2, 3, 4)).value()->type(), ax::ValueType::rect);
  EXPECT_EQ(packAXValue(true), ax::Object(true));
  EXPECT_EQ(packAXValue(std::string("text")), ax::Object("text"));

  // Unpacking reverses that: a wrapped rect or error comes back as itself, an element passes
  // through, and other objects stay objects.
  EXPECT_EQ(std::get<Rect>(unpackAXValue(ax::Value(Rect(1, 2, 3, 4)))), Rect(1, 2, 3, 4));
  EXPECT_EQ(std::get<ax::Error>(unpackAXValue(ax::Value(ax::Error::noValue))), ax::Error::noValue);
  EXPECT_EQ(std::get<ax::Element>(unpackAXValue(ax::Element::application(7))), ax::Element::application(7));
  EXPECT_EQ(std::get<ax::Object>(unpackAXValue(ax::Object("text"))), ax::Object("text"));
  EXPECT_EQ(std::get<ax::Object>(unpackAXValue(ax::Object(ax::Object::Number{2}))),
            ax::Object(ax::Object::Number{2}));
  EXPECT_EQ(static_cast<int>(ax::ValueType::range), 4);
  EXPECT_EQ(static_cast<int>(ax::ValueType::error), 5);
}

TEST(FlipToScreenCoordinates, MeasuresFromTheTopOfTheWholeDesktop) {
  desktop::HeadlessDesktop desktop;
  desktop::HeadlessDesktop::Scope scope(desktop);
  desktop.setScreens({desktop::Screen(Rect(0, 0, 1440, 900)), desktop::Screen(Rect(1440, 0, 800, 600))});
  // The desktop's top is the highest maxY of any screen, 900 here, and the flipped y is top − (y +
  // height): 900 − 120 = 780, and for the second rect 900 − (−50 + 10) = 940.
  EXPECT_EQ(flipToScreenCoordinates(Rect(10, 100, 50, 20)), Rect(10, 780, 50, 20));
  EXPECT_EQ(flipToScreenCoordinates(Rect(1500, -50, 10, 10)), Rect(1500, 940, 10, 10));
  // A screen reaching higher than the main one moves the desktop's top up.
  desktop.setScreens({desktop::Screen(Rect(0, 0, 1440, 900)), desktop::Screen(Rect(1440, 0, 1920, 1080))});
  // The second screen now reaches 1080, so 1080 − 120 = 960.
  EXPECT_EQ(flipToScreenCoordinates(Rect(10, 100, 50, 20)), Rect(10, 960, 50, 20));
  // One above the main screen, too.
  desktop.setScreens({desktop::Screen(Rect(0, 0, 1440, 900)), desktop::Screen(Rect(0, 900, 1440, 900))});
  // The stacked screen tops out at 900 + 900 = 1800, giving 1800 − 120 = 1680.
  EXPECT_EQ(flipToScreenCoordinates(Rect(10, 100, 50, 20)), Rect(10, 1680, 50, 20));
}

TEST(FlipToScreenCoordinates, NoScreenGivesNone) {
  // With no screens configured there is no top to measure from, so the result is empty.
  EXPECT_EQ(flipToScreenCoordinates(Rect(10, 100, 50, 20)), std::nullopt);
}

TEST(EventTypeDescription, NamesTheWatchedKinds) {
  EXPECT_EQ(eventTypeDescription(appkit::EventType::leftMouseDown), "leftMouseDown");
  EXPECT_EQ(eventTypeDescription(appkit::EventType::rightMouseDown), "rightMouseDown");
  EXPECT_EQ(eventTypeDescription(appkit::EventType::keyDown), "keyDown");
  // Event types outside the three watched kinds print as their raw number.
  EXPECT_EQ(eventTypeDescription(appkit::EventType::leftMouseUp), "rawValue=2");
  EXPECT_EQ(eventTypeDescription(appkit::EventType::scrollWheel), "rawValue=22");
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
}  // namespace Quillo
