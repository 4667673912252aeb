// The names of the program's hot keys as a desktop that binds names receives them (a Wayland session's
// portal or GNOME's custom shortcuts): each name with actions, what it does and its recorded keys, told again
// when one changes; and a press by name (the desktop ran the program's command line) running the name's
// actions whatever keys are recorded.
#include <optional>
#include <utility>
#include <vector>

#include "KeyboardShortcuts/registry.h"
#include "tests/KeyboardShortcuts/hot_key_fixture.h"

namespace {

using desktop::NamedHotKey;
using KeyboardShortcuts::EventType;
using KeyboardShortcuts::Name;
using KeyboardShortcuts::Shortcut;

using NamedHotKeyTest = HotKeyTest;

TEST_F(NamedHotKeyTest, TheDesktopIsToldEachNameWithActionsWhatItDoesAndItsRecordedKeys) {
  const Name global("showSpotlight");
  const Name sidebar("showSidebar");
  const Name unused("unused");
  KeyboardShortcuts::setDescription(global, "Toggle Global");
  KeyboardShortcuts::addKeyUpHandler(global, [] {});
  KeyboardShortcuts::addKeyUpHandler(sidebar, [] {});
  KeyboardShortcuts::storeShortcut(Shortcut(38, 0x1800), unused);
  EXPECT_EQ(hotKeys().namedHotKeys(),
            (std::vector<NamedHotKey>{{"showSpotlight", "Toggle Global", std::nullopt},
                                      {"showSidebar", "showSidebar", std::nullopt}}));

  KeyboardShortcuts::storeShortcut(Shortcut(5, 0x1800), global);
  KeyboardShortcuts::setDescription(sidebar, "Toggle Sidebar");
  EXPECT_EQ(hotKeys().namedHotKeys(),
            (std::vector<NamedHotKey>{{"showSpotlight", "Toggle Global", std::pair{5u, 0x1800u}},
                                      {"showSidebar", "Toggle Sidebar", std::nullopt}}));

  // Cleared, the name is told without keys, so the desktop gives up exactly its binding.
  KeyboardShortcuts::setOrClearShortcut(std::nullopt, global);
  EXPECT_EQ(hotKeys().namedHotKeys().front(), (NamedHotKey{"showSpotlight", "Toggle Global", std::nullopt}));
  KeyboardShortcuts::removeAllHandlers();
  EXPECT_TRUE(hotKeys().namedHotKeys().empty());
}

TEST_F(NamedHotKeyTest, APressByNameRunsThatNamesActionsWithOrWithoutRecordedKeys) {
  const Name global("showSpotlight");
  const Name sidebar("showSidebar");
  std::vector<std::string> ran;
  KeyboardShortcuts::addKeyDownHandler(global, [&] { ran.push_back("global down"); });
  KeyboardShortcuts::addKeyUpHandler(global, [&] { ran.push_back("global up"); });
  KeyboardShortcuts::addKeyUpHandler(sidebar, [&] { ran.push_back("sidebar up"); });
  KeyboardShortcuts::storeShortcut(Shortcut(5, 0x1800), sidebar);

  KeyboardShortcuts::dispatchName(global, EventType::keyDown);
  KeyboardShortcuts::dispatchName(global, EventType::keyUp);
  KeyboardShortcuts::dispatchName(sidebar, EventType::keyUp);
  KeyboardShortcuts::dispatchName(Name("nothingHere"), EventType::keyUp);
  EXPECT_EQ(ran, (std::vector<std::string>{"global down", "global up", "sidebar up"}));

  // While a recorder records, nothing runs.
  KeyboardShortcuts::setPaused(true);
  KeyboardShortcuts::dispatchName(global, EventType::keyUp);
  KeyboardShortcuts::setPaused(false);
  EXPECT_EQ(ran.size(), 3u);
}

}  // namespace
