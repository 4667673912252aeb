// The application delegate's hot keys and the Global window they open and close.
#include <gtest/gtest.h>

#include "Quillo/app/shortcut_names.h"
#include "Quillo/global/spotlight_window_controller.h"
#include "tests/Quillo/global/global_world.h"

namespace globaltest {
namespace {

using Quillo::ShortcutNames::openChat;
using Quillo::ShortcutNames::showSidebar;
using Quillo::ShortcutNames::showSpotlight;
using ui::testing::text;
using ui::testing::textField;

using DelegateHotKeys = GlobalTest;

// openChat toggles the chat popover, so the second press hides what the first showed;
// showSpotlight is only pressed once here, so exactly one Global window is left open.
TEST_F(DelegateHotKeys, EachOfTheThreeHotKeysRunsItsAction) {
  auto delegate = launch();

  pressHotKey(openChat);
  EXPECT_TRUE(delegate->popover->isShown());
  pressHotKey(openChat);
  EXPECT_FALSE(delegate->popover->isShown());

  pressHotKey(showSpotlight);
  EXPECT_TRUE(delegate->spotlightWindowController);
  EXPECT_EQ(windowsTitled("Quillo Global"), 1u);

  // The sidebar's handler holds a hot key of its own with the system (what it does is the sidebar's).
  const auto before = desktop.hotKeys().registrations().size();
  // The count is read before this press, so the one added registration comes from the press itself
  // and not from an earlier test or press.
  pressHotKey(showSidebar);
  EXPECT_EQ(desktop.hotKeys().registrations().size(), before + 1);
}

TEST_F(DelegateHotKeys, TheHandlersHoldTheDelegateWeaklyAndDoNothingOnceItIsGone) {
  std::weak_ptr<Quillo::StatusBarDelegate> weak;
  {
    auto delegate = launch();
    weak = delegate;
    // Stored now, while the handlers exist; pressed once the delegate is gone.
    for (const auto* name : {&openChat, &showSpotlight, &showSidebar}) pressHotKey(*name);
    // These second presses toggle the popover and the Global window shut again, so neither is left
    // open when the delegate goes.
    pressHotKey(openChat);
    pressHotKey(showSpotlight);
    delegate->state.reset();
    // launch gave the delegate to the application with setDelegate; resetting here, before the
    // block ends, leaves the hot-key handlers as the only holders that the expiry check below can
    // catch.
    appkit::Application::shared().resetForTesting();
  }
  // Lets any work still queued from the destruction run before the check.
  settle();
  ASSERT_TRUE(weak.expired()) << "the hot-key handlers keep the delegate alive";
  // The handlers were registered while the delegate lived; pressed now, they must find it gone and
  // open no window.
  for (const auto* name : {&openChat, &showSpotlight, &showSidebar}) pressHotKey(*name);
  EXPECT_EQ(windowsTitled("Quillo Global"), 0u);
}

TEST_F(DelegateHotKeys, TheGlobalHotKeyOpensTheWindowThenClosesIt) {
  // Another application is made frontmost first, so the test can check that showing the Global
  // window leaves it in front and does not activate this application.
  auto editor = desktop.launchApplication("com.example.editor", "Editor");
  desktop.setFrontmostApplication(editor.processIdentifier);
  auto delegate = launch();

  pressHotKey(showSpotlight);
  auto controller = delegate->spotlightWindowController;
  ASSERT_TRUE(controller);
  auto window = controller->window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
  // The delegate is the window's delegate, which is how Escape and loss of key status reach it
  // (see the later tests).
  EXPECT_EQ(window->delegate(), delegate);
  // Centred on the main screen's visible frame, and the application the person came from stays in front.
  const auto visible = appkit::Screen::mainScreen()->visibleFrame();
  EXPECT_DOUBLE_EQ(window->frame().midX(), visible.midX());
  EXPECT_DOUBLE_EQ(window->frame().midY(), visible.midY());
  EXPECT_EQ(desktop.frontmostApplication()->processIdentifier, editor.processIdentifier);
  EXPECT_FALSE(appkit::Application::shared().isActive());

  // The same hot key toggles: a second press closes the window and clears the controller.
  pressHotKey(showSpotlight);
  EXPECT_FALSE(delegate->spotlightWindowController);
  EXPECT_TRUE(window->isClosed());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(windowsTitled("Quillo Global"), 0u);
}

TEST_F(DelegateHotKeys, TheGlobalWindowOpensInTheMiddleOfTheScreenHoldingThePointer) {
  // The main screen, a second one to its right and a third above it, each without a menu bar or dock.
  const desktop::Screen main(foundation::Rect(0, 0, 1440, 900));
  // Starts at x 1440, where the main screen ends, and spans y from -200 to 1000.
  const desktop::Screen right(foundation::Rect(1440, -200, 1920, 1200));
  // Its visible frame is 30 points shorter than its frame, so the centres differ: frame midY is
  // 1300, visible midY 1285, and the window must use the visible one.
  const desktop::Screen above(foundation::Rect(0, 900, 1280, 800), foundation::Rect(0, 900, 1280, 770));
  desktop.setScreens({main, right, above});
  auto delegate = launch();
  struct Case {
    const char* where;
    foundation::Point pointer;
    foundation::Rect visibleFrame;
  };
  // (2000, 300) lies in the right screen's x range 1440–3360; (10, 1650) in the upper screen's y
  // range 900–1700; (700, -50) is on no screen and falls back to the main one.
  const Case cases[] = {
      {"on the second screen", {2000, 300}, right.visibleFrame},
      {"on the screen above the main one", {10, 1650}, above.visibleFrame},
      {"on the main screen", {700, 10}, main.visibleFrame},
      {"on no screen (below the main one)", {700, -50}, main.visibleFrame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    desktop.movePointer(c.pointer);
    pressHotKey(showSpotlight);
    ASSERT_TRUE(delegate->spotlightWindowController);
    const auto frame = delegate->spotlightWindowController->window()->frame();
    EXPECT_EQ(frame.size, foundation::Size(650, 60));
    EXPECT_DOUBLE_EQ(frame.midX(), c.visibleFrame.midX());
    EXPECT_DOUBLE_EQ(frame.midY(), c.visibleFrame.midY());
    // Closes the window so the next case opens a fresh one placed for the new pointer.
    pressHotKey(showSpotlight);
    ASSERT_FALSE(delegate->spotlightWindowController);
  }
}

TEST_F(DelegateHotKeys, AClickElsewhereClosesTheWindowAndTheNextPressShowsAFreshOne) {
  auto delegate = launch();
  pressHotKey(showSpotlight);
  {
    auto views = inspect(delegate->spotlightWindowController);
    auto field = views->find(textField("Type your prompt"));
    views->setText(field, "Say hello");
    views->submit(field);
    // Fills the window with an answer so the test can later show that the next window starts
    // without it.
    ASSERT_TRUE(runUntil([&] { return views->exists(text("Hello there")); })) << views->dump();
  }
  auto window = delegate->spotlightWindowController->window();
  const auto frame = window->frame();
  // 100 points left of and below the window's bottom-left corner, so outside it.
  desktop.click({frame.minX() - 100, frame.minY() - 100});  // another application's window
  settle();
  EXPECT_FALSE(delegate->spotlightWindowController);
  EXPECT_TRUE(window->isClosed());

  pressHotKey(showSpotlight);
  ASSERT_TRUE(delegate->spotlightWindowController);
  auto views = inspect(delegate->spotlightWindowController);
  // A fresh window has an empty field, no answer and the bare 650 by 60 bar.
  EXPECT_EQ(views->find(textField("Type your prompt")).primitive<ui::detail::TextInputSpec>()->text.get(), "");
  EXPECT_FALSE(views->exists(text("Hello there")));
  EXPECT_EQ(delegate->spotlightWindowController->window()->frame().size, foundation::Size(650, 60));
}

TEST_F(DelegateHotKeys, AClickInsideTheWindowKeepsItOpen) {
  auto delegate = launch();
  pressHotKey(showSpotlight);
  auto window = delegate->spotlightWindowController->window();
  const auto frame = window->frame();
  desktop.click({frame.midX(), frame.midY()});
  settle();
  EXPECT_TRUE(delegate->spotlightWindowController);
  EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(DelegateHotKeys, EscapeInTheFieldClosesTheWindowThroughTheDelegate) {
  auto delegate = launch();
  pressHotKey(showSpotlight);
  auto window = delegate->spotlightWindowController->window();
  // The key event goes to the key window, the Global window's field.
  pressEscape();
  settle();
  EXPECT_FALSE(delegate->spotlightWindowController);
  EXPECT_TRUE(window->isClosed());
  // The next press opens a new window.
  pressHotKey(showSpotlight);
  EXPECT_TRUE(delegate->spotlightWindowController);
}

TEST_F(DelegateHotKeys, OtherWindowsLosingKeyStatusLeaveTheGlobalWindowAlone) {
  auto delegate = launch();
  pressHotKey(showSpotlight);
  auto controller = delegate->spotlightWindowController;
  // The notification's object is the delegate, not the Global window, so the delegate must not
  // close its window for it.
  const foundation::Notification other{appkit::Window::didResignKeyNotification, delegate.get(), {}};
  delegate->windowDidResignKey(other);
  EXPECT_EQ(delegate->spotlightWindowController, controller);
  // Closing it twice does no harm.
  delegate->closeSpotlightWindow();
  // With no controller left, this second call must do nothing.
  delegate->closeSpotlightWindow();
  EXPECT_FALSE(delegate->spotlightWindowController);
}

}  // namespace
}  // namespace globaltest
