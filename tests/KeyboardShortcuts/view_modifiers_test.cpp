// Views that follow a name's hot key while they are shown.
#include "KeyboardShortcuts/view_modifiers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "KeyboardShortcuts/registry.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/inspector.h"
#include "platform/ui/views.h"

namespace {
namespace QUILLO_UNITY_ID {

using KeyboardShortcuts::EventType;
using KeyboardShortcuts::Name;
using KeyboardShortcuts::Shortcut;

// Key code 40 with modifiers 0x300, the combination stored for name_ in each test.
const Shortcut kCommandShiftK(40, 0x300);

// The host brings its own desktop and main queue; this fixture gives the settings and the registry.
class ViewModifiers : public ::testing::Test {
 protected:
  // Builds a fresh folder per test; mkdtemp replaces the trailing XXXXXX in place, which is why
  // the pattern is a mutable string.
  ViewModifiers() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-hotkey-views-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    // Points the standard defaults at a suite kept in that folder, then clears any registry state
    // left by an earlier test.
    foundation::UserDefaults::setStandard(foundation::UserDefaults::suite("standard", folder_));
    KeyboardShortcuts::detail::resetRegistryForTesting();
  }
  // Undoes the constructor in reverse order; a failure to delete the folder is ignored rather than
  // thrown from a destructor.
  ~ViewModifiers() override {
    KeyboardShortcuts::detail::resetRegistryForTesting();
    foundation::UserDefaults::setStandard(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Presses and releases the combination once the view's stream is listening, and waits for the actions.
  void pressAndRelease(ui::testing::Host& host) {
    // The same key code and modifiers as kCommandShiftK.
    host.desktop().hotKeys().press(40, 0x300);
    host.desktop().hotKeys().release(40, 0x300);
  }
  static bool isListening(const Name& name) {
    // Listening means exactly one key-down stream handler for the name.
    return KeyboardShortcuts::streamHandlerCount(EventType::keyDown, name) == 1;
  }

  std::filesystem::path folder_;
  const Name name_{"openChat"};
};

// Actions run on the main thread; the vector is read there too.
struct Seen {
  // Shared through a shared_ptr, so it outlives the action's copy of the lambda.
  std::vector<EventType> events;
};

TEST_F(ViewModifiers, RunTheActionForEveryEventWhileShown) {
  auto seen = std::make_shared<Seen>();
  ui::testing::Host host(KeyboardShortcuts::onKeyboardShortcut(
      ui::Text::verbatim("Chat"), name_, [seen](EventType type) { seen->events.push_back(type); }));
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name_);
  // The shortcut is stored after the view is built, so the test waits until the view's stream has
  // picked it up.
  ASSERT_TRUE(host.runUntil([&] { return isListening(name_); }));
  pressAndRelease(host);
  ASSERT_TRUE(host.runUntil([&] { return seen->events.size() == 2; }));
  EXPECT_EQ(seen->events, (std::vector<EventType>{EventType::keyDown, EventType::keyUp}));

  // Hiding ends the stream: the key-up handler count falls to 0, no shortcut stays registered, and
  // a press reaches no handler.
  host.hide();
  ASSERT_TRUE(
      host.runUntil([&] { return KeyboardShortcuts::streamHandlerCount(EventType::keyUp, name_) == 0; }));
  EXPECT_TRUE(KeyboardShortcuts::registeredShortcuts().empty());
  EXPECT_TRUE(host.desktop().hotKeys().press(40, 0x300).empty());
  // settle() lets pending work run, so a count still at 2 shows no late action.
  host.settle();
  EXPECT_EQ(seen->events.size(), 2u);

  host.show();
  // Showing again starts a new stream, and two more events bring the count to 4.
  ASSERT_TRUE(host.runUntil([&] { return isListening(name_); }));
  pressAndRelease(host);
  ASSERT_TRUE(host.runUntil([&] { return seen->events.size() == 4; }));
}

TEST_F(ViewModifiers, TheTypedVariantRunsForItsTypeOnly) {
  auto releases = std::make_shared<int>(0);
  ui::testing::Host host(KeyboardShortcuts::onKeyboardShortcut(
      ui::Text::verbatim("Chat"), name_, EventType::keyUp, [releases] { ++*releases; }));
  KeyboardShortcuts::storeShortcut(kCommandShiftK, name_);
  ASSERT_TRUE(host.runUntil([&] { return isListening(name_); }));
  pressAndRelease(host);
  pressAndRelease(host);
  ASSERT_TRUE(host.runUntil([&] { return *releases == 2; }));
  // After settling the count is still 2, so no key-down ran it.
  host.settle();
  EXPECT_EQ(*releases, 2);
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
