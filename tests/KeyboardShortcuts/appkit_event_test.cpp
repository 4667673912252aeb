// The application kit's events and menus as the hot-key code reads them.
#include <gtest/gtest.h>

#include "platform/appkit/event.h"
#include "platform/appkit/menu_item.h"

namespace {
namespace QUILLO_UNITY_ID {

using appkit::Event;
using appkit::EventType;
using appkit::ModifierFlags;
using appkit::SpecialKey;

// Each event gets a plain "x" as its characters, so only the characters ignoring modifiers decide
// the special key. A single mapped character gives a function, arrow or editing key. A letter, an
// empty string or two characters give none.
TEST(AppKitEvent, SpecialKeysComeFromTheCharactersIgnoringModifiers) {
  struct Case {
    std::string characters;
    std::optional<SpecialKey> key;
  };
  const Case cases[] = {
      {"\uF704", SpecialKey::functionKey(1)},
      {"\uF708", SpecialKey::functionKey(5)},
      {"\uF726", SpecialKey::functionKey(35)},
      {"\t", SpecialKey::tab},
      {"\x7F", SpecialKey::delete_},
      {"\b", SpecialKey::backspace},
      {"\uF728", SpecialKey::deleteForward},
      {"\uF700", SpecialKey::upArrow},
      {"k", std::nullopt},
      {"", std::nullopt},
      {"\uF704\uF704", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.characters);
    EXPECT_EQ(Event::keyEvent(EventType::keyDown, 0, {}, "x", c.characters).specialKey(), c.key);
  }
  // The raw value of a function key and its characters are the same single character, checked here
  // for function keys 1, 35 and 5.
  EXPECT_EQ(SpecialKey::functionKey(1).rawValue, 0xF704u);
  EXPECT_EQ(SpecialKey::functionKey(35).rawValue, 0xF726u);
  EXPECT_EQ(SpecialKey::functionKey(5).characters(), "\uF708");
  // A mouse event has no characters, so it has no special key either.
  EXPECT_EQ(Event::mouseEvent(EventType::leftMouseUp, {1, 2}).specialKey(), std::nullopt);
}

// These raw values are compared with the platform's own numbering, so they must keep it exactly.
TEST(AppKitEvent, KeepsThePlatformsNumbers) {
  EXPECT_EQ(appkit::rawValue(EventType::keyDown), 10u);
  EXPECT_EQ(appkit::rawValue(EventType::keyUp), 11u);
  EXPECT_EQ(appkit::rawValue(EventType::flagsChanged), 12u);
  // The or-ed mask is checked as one raw number, and the recorder's kRecordedEvents is expected to
  // equal the same 1044.
  EXPECT_EQ(
      (appkit::EventTypeMask::of(EventType::keyDown) | appkit::EventTypeMask::of(EventType::leftMouseUp) |
       appkit::EventTypeMask::of(EventType::rightMouseUp))
          .rawValue,
      1044u);
  // These appkit flags differ from the hot-key modifiers used with Shortcut, where ⌘ is 0x100, so
  // the two numberings must not be mixed.
  EXPECT_EQ(ModifierFlags::shift.rawValue, 0x20000u);
  EXPECT_EQ(ModifierFlags::command.rawValue, 0x100000u);
  EXPECT_EQ(ModifierFlags::function.rawValue, 1u << 23);
}

TEST(AppKitEvent, ComesFromTheDesktopsInputEvents) {
  // The desktop's input event carries appkit numbering: 0x100000 comes back as
  // ModifierFlags::command.
  const auto key = Event::fromInputEvent(desktop::InputEvent::key("keyDown", 40, 0x100000, "k"));
  ASSERT_TRUE(key);
  EXPECT_EQ(key->type(), EventType::keyDown);
  EXPECT_EQ(key->keyCode(), 40);
  EXPECT_EQ(key->modifierFlags(), ModifierFlags::command);
  EXPECT_EQ(key->characters(), "k");
  const auto click = Event::fromInputEvent(desktop::InputEvent::pointer("mouseUp", {5, 6}));
  ASSERT_TRUE(click);
  EXPECT_EQ(click->type(), EventType::leftMouseUp);
  EXPECT_EQ(click->locationInWindow(), (foundation::Point{5, 6}));
  // A type name the mapping does not know yields no event.
  EXPECT_FALSE(Event::fromInputEvent(desktop::InputEvent::key("somethingElse", 1)));
}

TEST(AppKitMenu, ItemsStartWithCommandAndAutomaticLocalization) {
  auto menu = std::make_shared<appkit::Menu>("Main");
  auto file = menu->addItem("File");
  file->setSubmenu(std::make_shared<appkit::Menu>("File"));
  auto quit = file->submenu()->addItem("Quit", "q");
  EXPECT_EQ(menu->items().size(), 1u);
  EXPECT_TRUE(file->hasSubmenu());
  EXPECT_EQ(quit->keyEquivalent(), "q");
  // Without a mask set, an item's key equivalent wants command alone.
  EXPECT_EQ(quit->keyEquivalentModifierMask(), ModifierFlags::command);
  EXPECT_TRUE(quit->allowsAutomaticKeyEquivalentLocalization());
  // A null item is refused with nullptr and leaves the menu's items as they were.
  EXPECT_EQ(menu->addItem(std::shared_ptr<appkit::MenuItem>()), nullptr);
  EXPECT_EQ(menu->items().size(), 1u);
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
