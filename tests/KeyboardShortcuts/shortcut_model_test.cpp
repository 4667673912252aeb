// The shortcut value: key codes, modifier conversions, the stored JSON form, texts and key equivalents.
#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>

#include "KeyboardShortcuts/key.h"
#include "KeyboardShortcuts/shortcut.h"
#include "platform/carbon/keyboard_layout.h"
#include "platform/foundation/json_text.h"

namespace {

using appkit::ModifierFlags;
using KeyboardShortcuts::Key;
using KeyboardShortcuts::Shortcut;

// Carbon modifier bits used as plain numbers below. Combinations read as sums: 0x300 is Command
// plus Shift, 0x1800 Control plus Option, and 0x1b00 all four.
constexpr std::int64_t kControl = 0x1000, kOption = 0x800, kShift = 0x200, kCommand = 0x100;

// allNamed holds 113 keys, from a to keypadPlus. Key itself wraps any integer, named or not.
TEST(ShortcutKey, NamedKeysCarryTheirVirtualKeyCodes) {
  struct Case {
    Key key;
    std::int64_t code;
  };
  const Case cases[] = {
      {Key::a, 0},           {Key::z, 6},
      {Key::zero, 29},       {Key::nine, 25},
      {Key::capsLock, 57},   {Key::rightShift, 60},
      {Key::return_, 36},    {Key::space, 49},
      {Key::tab, 48},        {Key::pageUp, 116},
      {Key::leftArrow, 123}, {Key::escape, 53},
      {Key::delete_, 51},    {Key::deleteForward, 117},
      {Key::help, 114},      {Key::volumeDown, 73},
      {Key::f1, 122},        {Key::f17, 64},
      {Key::f20, 90},        {Key::keypad0, 82},
      {Key::keypadPlus, 69},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key.rawValue, c.code);
  EXPECT_EQ(Key::allNamed.size(), 113u);
  EXPECT_EQ(Key::allNamed.front(), Key::a);
  EXPECT_EQ(Key::allNamed.back(), Key::keypadPlus);
  EXPECT_EQ(Key(12345).rawValue, 12345);  // any integer can be wrapped
  // Building a set from allNamed finds repeats: a size still equal to 113 means no two named keys
  // share a code.
  std::unordered_set<Key> distinct(Key::allNamed.begin(), Key::allNamed.end());
  EXPECT_EQ(distinct.size(), 113u);  // no two named keys share a code
}

// Only the four flags survive conversion. Caps Lock, function, numeric pad, help and unrelated
// device bits all map to 0.
TEST(ModifierConversion, KeepsOnlyControlOptionShiftAndCommand) {
  struct Case {
    ModifierFlags flags;
    std::int64_t carbon;
  };
  const Case cases[] = {
      {ModifierFlags::control, kControl},
      {ModifierFlags::option, kOption},
      {ModifierFlags::shift, kShift},
      {ModifierFlags::command, kCommand},
      {ModifierFlags::control | ModifierFlags::option | ModifierFlags::shift | ModifierFlags::command,
       0x1b00},
      {ModifierFlags::capsLock | ModifierFlags::function | ModifierFlags::numericPad | ModifierFlags::help,
       0},
      {ModifierFlags{0x1234} | ModifierFlags::command, kCommand},  // device-dependent bits dropped
  };
  for (const auto& c : cases) {
    // Traces the raw flags, so a failing row can be told apart from the others.
    SCOPED_TRACE(c.flags.rawValue);
    EXPECT_EQ(KeyboardShortcuts::toCarbonModifiers(c.flags), c.carbon);
  }
  // The reverse conversion also drops carbon bits outside the four known ones, here 0x400 and
  // 0x2000.
  EXPECT_EQ(KeyboardShortcuts::toModifierFlags(kControl | kShift | 0x400 | 0x2000),
            ModifierFlags::control | ModifierFlags::shift);
  EXPECT_EQ(KeyboardShortcuts::toModifierFlags(0x1b00),
            ModifierFlags::control | ModifierFlags::option | ModifierFlags::shift | ModifierFlags::command);
}

// The constructor masks the modifiers to the four known bits. For example, 0x1300 | 0x2000 | 0x400
// is 0x3700, which masks back to 0x1300 (Control, Shift, Command). The key code is kept even when
// negative.
TEST(Shortcut, ConstructorsDropUnknownModifierBits) {
  EXPECT_EQ(Shortcut(0, 0x1300).carbonModifiers, 0x1300);
  EXPECT_EQ(Shortcut(0, 0x1300 | 0x2000 | 0x400).carbonModifiers, 0x1300);  // right Shift, Caps Lock
  EXPECT_EQ(Shortcut(-5, 0).carbonKeyCode, -5);                             // the key code is kept as it is
  // Flags given with a Key pass through the same conversion, so Caps Lock falls away and the
  // result is code 40 with 0x300.
  const Shortcut fromKey(Key::k, ModifierFlags::command | ModifierFlags::shift | ModifierFlags::capsLock);
  EXPECT_EQ(fromKey, Shortcut(40, kCommand | kShift));
  EXPECT_EQ(fromKey.key(), Key::k);
  EXPECT_EQ(fromKey.modifiers(), ModifierFlags::command | ModifierFlags::shift);
}

// Key-down and key-up events both give a shortcut. Flags-changed and mouse events give none. Caps
// Lock and function are ignored, so the third event equals the first.
TEST(Shortcut, ComesOnlyFromKeyEvents) {
  using appkit::Event;
  using appkit::EventType;
  const auto down =
      Event::keyEvent(EventType::keyDown, 40, ModifierFlags::command | ModifierFlags::shift, "K");
  EXPECT_EQ(Shortcut::fromEvent(down), Shortcut(40, kCommand | kShift));
  const auto up = Event::keyEvent(EventType::keyUp, 40, ModifierFlags::command);
  EXPECT_EQ(Shortcut::fromEvent(up), Shortcut(40, kCommand));
  const auto withCapsLock = Event::keyEvent(
      EventType::keyDown, 40,
      ModifierFlags::command | ModifierFlags::shift | ModifierFlags::capsLock | ModifierFlags::function);
  EXPECT_EQ(Shortcut::fromEvent(withCapsLock), Shortcut::fromEvent(down));
  EXPECT_FALSE(Shortcut::fromEvent(Event::keyEvent(EventType::flagsChanged, 56, ModifierFlags::shift)));
  EXPECT_FALSE(Shortcut::fromEvent(Event::mouseEvent(EventType::leftMouseDown, {3, 4})));
}

TEST(Shortcut, IsMadeOfTheModifierKeysHeldAsHotKeysNameThem) {
  using appkit::Event;
  using appkit::EventType;
  // On X11 the application reads Ctrl as command and Super as control; a hot key reads the keys held.
  auto x11KeyDown = [](std::uint16_t keyCode, ModifierFlags application, ModifierFlags held) {
    // Attaches a second set of modifiers, the keys held as hot keys name them, beside the flags
    // the application sees.
    return Event::keyEvent(EventType::keyDown, keyCode, application).withHotKeyModifierFlags(held);
  };
  struct Case {
    std::string what;
    Event event;
    Shortcut expected;
  };
  // In the first three rows the hot-key flags win over the application's flags. The last row
  // carries none, so the event's own flags are used.
  const Case cases[] = {
      {"Ctrl and Alt are control and option",
       x11KeyDown(5, ModifierFlags::command | ModifierFlags::option,
                  ModifierFlags::control | ModifierFlags::option),
       Shortcut(5, kControl | kOption)},
      {"Super and Shift are command and shift",
       x11KeyDown(40, ModifierFlags::control | ModifierFlags::shift,
                  ModifierFlags::command | ModifierFlags::shift),
       Shortcut(40, kCommand | kShift)},
      {"the lock keys are no part of it",
       x11KeyDown(5, ModifierFlags::command | ModifierFlags::capsLock,
                  ModifierFlags::control | ModifierFlags::capsLock | ModifierFlags::numericPad),
       Shortcut(5, kControl)},
      {"where both name the keys alike, the event's flags",
       Event::keyEvent(EventType::keyDown, 5, ModifierFlags::command), Shortcut(5, kCommand)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Shortcut::fromEvent(c.event), c.expected);
  }
}

// Equality and hashing use both fields. A set built from three shortcuts, two of them equal, keeps
// 2.
TEST(Shortcut, EqualityAndHashUseBothFields) {
  const Shortcut a(0, kCommand);
  const Shortcut b(0, kCommand | kShift);
  EXPECT_NE(a, b);
  EXPECT_NE(a, Shortcut(1, kCommand));
  std::unordered_set<Shortcut> set{a, b, Shortcut(0, kCommand)};
  EXPECT_EQ(set.size(), 2u);
}

// The exact text matters because the registry tests compare the stored value as a string. Key code
// comes first, there is no whitespace, and 768 is 0x300.
TEST(ShortcutJson, WritesKeyCodeFirstWithoutSpaces) {
  EXPECT_EQ(KeyboardShortcuts::jsonText(Shortcut(0, kCommand | kShift)),
            R"({"carbonKeyCode":0,"carbonModifiers":768})");
}

// The reader accepts any member order and extra members, but it needs both fields as integers. A
// missing field, string, fraction, null, array, non-JSON text or empty text gives nullopt.
TEST(ShortcutJson, ReadsTheStoredForm) {
  struct Case {
    std::string text;
    std::optional<Shortcut> shortcut;
  };
  const Case cases[] = {
      {R"({"carbonKeyCode":0,"carbonModifiers":768})", Shortcut(0, 768)},
      {R"({"carbonModifiers":256,"carbonKeyCode":40})", Shortcut(40, 256)},              // any order
      {R"({"carbonKeyCode":40,"carbonModifiers":256,"extra":"x"})", Shortcut(40, 256)},  // third member
      {R"({"carbonKeyCode":40,"carbonModifiers":9216})",
       Shortcut::withStoredValues(40, 9216)},  // not normalised
      {R"({"carbonKeyCode":40})", std::nullopt},
      {R"({"carbonKeyCode":40,"carbonModifiers":"256"})", std::nullopt},
      {R"({"carbonKeyCode":40.5,"carbonModifiers":256})", std::nullopt},
      {R"({"carbonKeyCode":null,"carbonModifiers":256})", std::nullopt},
      {R"([40,256])", std::nullopt},
      {"not json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KeyboardShortcuts::shortcutFromJsonText(c.text), c.shortcut);
  }
  // Checks the field directly, confirming 9216 itself survives and not merely a value that
  // compares equal.
  EXPECT_EQ(KeyboardShortcuts::shortcutFromJsonText(R"({"carbonKeyCode":40,"carbonModifiers":9216})")
                ->carbonModifiers,
            9216);
}

TEST(ShortcutJson, RoundTrips) {
  // Includes a negative key code and an unmasked modifier value, so neither the writer nor the
  // reader may alter stored values.
  for (const auto& shortcut : {Shortcut(0, 0), Shortcut(49, 0x1800), Shortcut(122, 0x1b00),
                               Shortcut::withStoredValues(-1, 0x10000)}) {
    EXPECT_EQ(KeyboardShortcuts::shortcutFromJsonText(KeyboardShortcuts::jsonText(shortcut)), shortcut);
  }
}

// Symbols always come in the order Control, Option, Shift, Command, with the function marker last,
// whatever order the flags are combined in. Caps Lock adds nothing.
TEST(ModifierSymbols, FollowControlOptionShiftCommandFunction) {
  struct Case {
    ModifierFlags flags;
    std::string symbols;
  };
  const Case cases[] = {
      {{}, ""},
      {ModifierFlags::function, "\U0001F310\uFE0E"},
      {ModifierFlags::shift | ModifierFlags::control, "⌃⇧"},
      {ModifierFlags::command | ModifierFlags::option, "⌥⌘"},
      {ModifierFlags::command | ModifierFlags::shift | ModifierFlags::option | ModifierFlags::control,
       "⌃⌥⇧⌘"},
      {ModifierFlags::function | ModifierFlags::command, "⌘\U0001F310\uFE0E"},
      {ModifierFlags::capsLock, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbols);
    EXPECT_EQ(KeyboardShortcuts::modifierSymbols(c.flags), c.symbols);
  }
}

// Special keys come from a fixed table, and F-keys are named by number. Other keys come from the
// current keyboard layout, with letters in lower case. Codes outside 0 to 65535, and keys the
// layout gives no character for, such as 56, yield nullopt.
TEST(KeyGlyph, TableKeysThenTheKeyboardLayout) {
  struct Case {
    std::int64_t keyCode;
    std::optional<std::string> glyph;
  };
  const Case cases[] = {
      {36, "↩"},
      {51, "⌫"},
      {117, "⌦"},
      {119, "↘"},
      {53, "⎋"},
      {114, "?\u20DD"},
      {115, "↖"},
      {49, "⎵"},
      {48, "⇥"},
      {116, "⇞"},
      {121, "⇟"},
      {126, "↑"},
      {124, "→"},
      {125, "↓"},
      {123, "←"},
      {122, "F1"},
      {120, "F2"},
      {111, "F12"},
      {64, "F17"},
      {90, "F20"},
      {0, "a"},
      {40, "k"},
      {18, "1"},
      {27, "-"},
      {50, "`"},
      {82, "0"},
      {67, "*"},
      {56, std::nullopt},  // Shift: the layout has no character for it
      {-1, std::nullopt},  // outside 0 to 65535
      {65536, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyCode);
    EXPECT_EQ(KeyboardShortcuts::keyGlyph(c.keyCode), c.glyph);
  }
}

TEST(KeyGlyph, WithoutLayoutOnlyTheTableKnowsKeys) {
  {
    // With no layout, only table keys keep glyphs. A description then shows U+FFFD for the missing
    // glyph, and the menu key equivalent is empty.
    carbon::ScopedKeyboardLayout noLayout(nullptr);
    EXPECT_EQ(KeyboardShortcuts::keyGlyph(0), std::nullopt);
    EXPECT_EQ(KeyboardShortcuts::keyGlyph(36), "↩");
    EXPECT_EQ(Shortcut(0, kCommand).description(), "⌘\uFFFD");
    EXPECT_EQ(Shortcut(0, kCommand).menuKeyEquivalent(), "");
  }
  {
    // An input source that has no layout data behaves like no layout at all.
    carbon::ScopedKeyboardLayout noData(
        std::make_shared<carbon::InputSource>(carbon::InputSource{"empty", nullptr}));
    EXPECT_EQ(KeyboardShortcuts::keyGlyph(0), std::nullopt);
  }
  // Leaving the scopes restores the previous layout.
  EXPECT_EQ(KeyboardShortcuts::keyGlyph(0), "a");  // the US layout is back
}

// A description is the modifier symbols followed by the glyph in upper case. When there is no
// glyph, as for 70000 (out of range) or 56, U+FFFD takes its place.
TEST(ShortcutDescription, ShowsSymbolsThenTheUpperCaseGlyph) {
  struct Case {
    Shortcut shortcut;
    std::string description;
  };
  const Case cases[] = {
      {Shortcut(36, kCommand), "⌘↩"},
      {Shortcut(122, 0), "F1"},
      {Shortcut(114, 0), "?\u20DD"},
      {Shortcut(0, kCommand | kShift), "⇧⌘A"},
      {Shortcut(49, kControl | kOption), "⌃⌥⎵"},
      {Shortcut(96, 0), "F5"},
      {Shortcut(40, kControl | kOption | kShift | kCommand), "⌃⌥⇧⌘K"},
      {Shortcut(70000, kCommand), "⌘\uFFFD"},
      {Shortcut(56, 0), "\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(c.shortcut.description(), c.description);
  }
}

TEST(MenuKeyEquivalent, IsOneCharacterOrEmpty) {
  struct Case {
    Shortcut shortcut;
    std::string equivalent;
  };
  const Case cases[] = {
      {Shortcut(49, kCommand), " "},
      {Shortcut(122, 0), "\uF704"},           // F1
      {Shortcut(96, 0), "\uF708"},            // F5
      {Shortcut(111, kCommand), "\uF70F"},    // F12
      {Shortcut(90, 0), "\uF717"},            // F20
      {Shortcut(36, kCommand), "↩"},          // Return: its glyph
      {Shortcut(0, kCommand | kShift), "a"},  // the layout's case
      {Shortcut(114, 0), "?\u20DD"},          // one character of two scalars
      {Shortcut(56, 0), ""},                  // no glyph
      {Shortcut(-3, kCommand), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shortcut.carbonKeyCode);
    EXPECT_EQ(c.shortcut.menuKeyEquivalent(), c.equivalent);
  }
}

// The set covers U+F704 to U+F726 inclusive, which is 35 values. The neighbours on either side,
// and Tab, are outside it.
TEST(FunctionKeys, AreF1ThroughF35) {
  const auto& keys = KeyboardShortcuts::functionKeys();
  EXPECT_EQ(keys.size(), 35u);
  EXPECT_TRUE(keys.contains(appkit::SpecialKey{0xF704}));
  EXPECT_TRUE(keys.contains(appkit::SpecialKey{0xF726}));
  EXPECT_FALSE(keys.contains(appkit::SpecialKey{0xF703}));
  EXPECT_FALSE(keys.contains(appkit::SpecialKey{0xF727}));
  EXPECT_FALSE(keys.contains(appkit::SpecialKey::tab));
}

// Both threads may trigger the first construction of the lookup tables at the same moment. Their
// results must match each other and the expected "⌘F1 ".
TEST(ShortcutTables, AreBuiltSafelyFromTwoThreads) {
  std::string fromOther;
  std::thread other(
      [&] { fromOther = Shortcut(122, kCommand).description() + Shortcut(49, 0).menuKeyEquivalent(); });
  const auto here = Shortcut(122, kCommand).description() + Shortcut(49, 0).menuKeyEquivalent();
  other.join();
  EXPECT_EQ(here, fromOther);
  EXPECT_EQ(here, "⌘F1 ");
}

}  // namespace
