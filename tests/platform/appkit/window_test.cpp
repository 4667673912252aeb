/*
 * Tests windows against the fixture's headless window server. Covered: what the server lists as on
 * screen with title, frame and level, occlusion state and its notifications, main and key changes,
 * the delegate's callbacks, which screen holds a window, clicks that make a window key, and
 * centring. NotificationCounter and RecordingWindowDelegate capture what a window posts so each
 * test can count or order it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/screen.h"
#include "platform/appkit/styled_window.h"
#include "tests/platform/appkit/desktop_fixture.h"

namespace appkittest {
namespace {

using Windows = DesktopTest;
using foundation::Rect;

// Counts the notifications of one name about one window.
class NotificationCounter {
 public:
  // Registers at construction for one notification name, filtered to one object; the test below
  // shows that a null object counts the name from any window. The callback captures this, so the
  // counter is used where it is declared and not copied or moved.
  NotificationCounter(const char* name, const void* object)
      : token_(foundation::NotificationCenter::defaultCenter().addObserver(
            name, object, nullptr, [this](const foundation::Notification&) { ++count; })) {}
  int count = 0;

 private:
  // Holds the observer registration made in the constructor for as long as the counter lives.
  foundation::ObserverToken token_;
};

class RecordingWindowDelegate : public appkit::WindowDelegate {
 public:
  void windowDidBecomeKey(const foundation::Notification& n) override { record("key", n); }
  void windowDidResignKey(const foundation::Notification& n) override { record("resign", n); }
  void windowWillClose(const foundation::Notification& n) override { record("close", n); }
  // Appends the callback's name and the notification's object in step, so index i of each vector
  // describes the same call.
  void record(const std::string& what, const foundation::Notification& notification) {
    calls.push_back(what);
    objects.push_back(notification.object);
  }
  std::vector<std::string> calls;
  std::vector<const void*> objects;
};

// The window server sees only ordered-front windows; after close its on-screen list is empty.
TEST_F(Windows, TheWindowServerKnowsWhatIsShownWithTitleFrameAndLevel) {
  auto window = titledWindow("Quillo", Rect(100, 100, 400, 300));
  window->setLevel(appkit::StyledWindow::Level::floating);
  window->makeKeyAndOrderFront();
  auto shown = desktop.windowServer().windowsOnScreen();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Quillo");
  EXPECT_EQ(shown[0].frame, Rect(100, 100, 400, 300));
  EXPECT_EQ(shown[0].level, 3);
  window->setTitle("Quillo Settings");
  // Moving the top-left point keeps the size: top 800 minus height 300 gives origin y 500, and the
  // server's record follows at once.
  window->setFrameTopLeftPoint({50, 800});
  EXPECT_EQ(window->frame(), Rect(50, 500, 400, 300));
  EXPECT_EQ(desktop.windowServer().window(window->windowNumber())->frame, Rect(50, 500, 400, 300));
  EXPECT_EQ(desktop.windowServer().window(window->windowNumber())->title, "Quillo Settings");
  window->close();
  EXPECT_TRUE(desktop.windowServer().windowsOnScreen().empty());
}

// Four posts: ordering front, covering, uncovering and ordering out each change the state, while
// moving the visible window does not.
TEST_F(Windows, OcclusionStateFollowsWhatTheUserCanSeeAndEachChangeIsPosted) {
  auto window = titledWindow("Notes");
  NotificationCounter changes(appkit::StyledWindow::didChangeOcclusionStateNotification, window.get());
  EXPECT_EQ(window->occlusionState(), 0u);  // not known to the window server yet
  window->orderFront();
  EXPECT_EQ(window->occlusionState(), 8194u);
  desktop.windowServer().setCovered(window->windowNumber(), true);
  EXPECT_EQ(window->occlusionState(), 8192u);
  desktop.windowServer().setCovered(window->windowNumber(), false);
  window->setFrameOrigin({10, 10});  // moving a visible window changes nothing the user can see
  window->orderOut();
  EXPECT_EQ(window->occlusionState(), 8192u);
  EXPECT_EQ(changes.count, 4);
}

// Only one window is main at a time; the null-object counter sees both first and second become
// main, the first-only counter sees one.
TEST_F(Windows, OneMainWindowAtATimeAndBecomingMainIsPosted) {
  auto first = titledWindow("First");
  auto second = titledWindow("Second");
  NotificationCounter firstBecameMain(appkit::Window::didBecomeMainNotification, first.get());
  NotificationCounter anyBecameMain(appkit::Window::didBecomeMainNotification, nullptr);
  first->makeKeyAndOrderFront();
  EXPECT_TRUE(first->isMainWindow());
  second->makeKeyAndOrderFront();
  EXPECT_FALSE(first->isMainWindow());
  EXPECT_TRUE(second->isMainWindow());
  EXPECT_EQ(appkit::Window::mainWindow(), second);
  second->close();
  // Closing the main window leaves no main window; the first window, still open, does not become
  // main again.
  EXPECT_EQ(appkit::Window::mainWindow(), nullptr);
  EXPECT_EQ(firstBecameMain.count, 1);
  EXPECT_EQ(anyBecameMain.count, 2);
}

// Only the window with the delegate reports: key when it comes front, resign when the other window
// becomes key, close on close; every notification carries that window as its object.
TEST_F(Windows, TheDelegateHearsOfKeyChangesAndClosing) {
  auto window = titledWindow("Global");
  auto other = titledWindow("Other");
  auto delegate = std::make_shared<RecordingWindowDelegate>();
  window->setDelegate(delegate);
  window->makeKeyAndOrderFront();
  other->makeKeyAndOrderFront();
  window->close();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"key", "resign", "close"}));
  for (const void* object : delegate->objects) EXPECT_EQ(object, window.get());
}

// The screen is the one holding most of the frame: 1340..1740 has 100 wide on the first screen and
// 300 on the second, so the second wins. A frame on no screen gives nothing.
TEST_F(Windows, TheScreenOfAWindowIsTheOneHoldingMostOfItAlsoAwayFromTheOrigin) {
  desktop.setScreens({desktop::Screen(Rect(0, 0, 1440, 900)), desktop::Screen(Rect(1440, 0, 1920, 1080))});
  struct Case {
    const char* name;
    Rect frame;
    std::optional<Rect> screen;
  };
  const Case cases[] = {
      {"on the first screen", Rect(100, 100, 400, 300), Rect(0, 0, 1440, 900)},
      {"on the second screen", Rect(1600, 100, 400, 300), Rect(1440, 0, 1920, 1080)},
      {"mostly on the second", Rect(1340, 100, 400, 300), Rect(1440, 0, 1920, 1080)},
      {"on no screen", Rect(4000, 100, 400, 300), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = titledWindow("W", c.frame);
    auto screen = window->screen();
    ASSERT_EQ(screen.has_value(), c.screen.has_value());
    if (screen) {
      EXPECT_EQ(screen->frame(), *c.screen);
    }
  }
}

// Back spans x 0..400 and front x 200..600; (100, 100) hits only back, and (300, 100) hits both.
TEST_F(Windows, APressOnAWindowMakesItKey) {
  auto back = titledWindow("Back", Rect(0, 0, 400, 300));
  auto front = titledWindow("Front", Rect(200, 0, 400, 300));
  back->makeKeyAndOrderFront();
  front->makeKeyAndOrderFront();
  desktop.click({100, 100});
  EXPECT_TRUE(back->isKeyWindow());
  desktop.click({300, 100});  // where both lie, the one in front takes it
  EXPECT_TRUE(front->isKeyWindow());
}

// On the 1440 by 900 main screen, (1440 - 400) / 2 = 520 and (900 - 300) / 2 = 300.
TEST_F(Windows, CenteringPutsTheWindowInTheMiddleOfTheMainScreen) {
  auto window = titledWindow("W", Rect(0, 0, 400, 300));
  window->center();
  EXPECT_EQ(window->frame(), Rect(520, 300, 400, 300));
}

}  // namespace
}  // namespace appkittest
