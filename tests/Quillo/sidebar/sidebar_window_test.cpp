// The application's sidebar window, the sidebar hot key's action and the Inline switch: what the delegate
// does at start-up and afterwards, on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quillo/app/status_bar_delegate.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/common/borderless_window.h"
#include "Quillo/inline/native_gpt_engine.h"
#include "Quillo/sidebar/overlay_hosting_view.h"
#include "Quillo/sidebar/overlay_view.h"
#include "platform/appkit/application.h"
#include "platform/appkit/screen.h"
#include "platform/desktop/headless_web.h"
#include "platform/desktop/permission_service.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"

namespace apptest {
namespace {
namespace QUILLO_UNITY_ID {

namespace q = ui::testing;
using appkit::StyledWindow;
using foundation::Rect;

// Both the window itself and the window server's record must carry this title.
constexpr const char* kSidebarTitle = "Quillo Sidebar";
const auto kWebView = q::type("WebViewWrapperRepresentable");

// TearDown stops the shared Inline engine before the base teardown. The engine is reached through
// shared() rather than through the launched application, so a start would otherwise carry into the
// next test.
class SidebarWindow : public AppTest {
 protected:
  void TearDown() override {
    Quillo::NativeGPTEngine::shared()->stop();
    AppTest::TearDown();
  }
  static std::shared_ptr<StyledWindow> sidebar(const Quillo::StatusBarDelegate& delegate) {
    return delegate.sidebarWindow;
  }
  // Whether the panel is slid in: its page lies on the screen.
  bool isPanelShown(const std::shared_ptr<StyledWindow>& window) {
    // The content view is downcast to the hosting view to read the page's laid-out frame. The
    // panel counts as shown when that frame exists and its left edge lies inside the window's
    // width.
    auto hosting = std::dynamic_pointer_cast<ui::HostingView>(window->contentView());
    auto views = inspect(window);
    auto frame = hosting->frame(views->find(kWebView).node());
    return frame && frame->minX() < window->frame().width();
  }
  void grantAccessibility(bool isGranted) {
    // This sets the desktop's accessibility permission, which the delegate's timed check reads on
    // its next tick.
    desktop.setPermissionGranted(desktop::permission::accessibility, isGranted);
  }
};

TEST_F(SidebarWindow, CoversTheFirstScreenTransparentlyAtTheScreenSaverLevel) {
  // There are two screens, the first 1512 by 982. The window must take exactly the first screen's
  // frame and ignore the second.
  desktop.setScreens({desktop::Screen(Rect(0, 0, 1512, 982)), desktop::Screen(Rect(1512, 0, 1920, 1080))});
  LaunchedApplication launched;
  const auto window = sidebar(*launched.delegate());
  ASSERT_NE(window, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<Quillo::BorderlessWindow>(window), nullptr);
  EXPECT_EQ(window->title(), kSidebarTitle);
  EXPECT_EQ(window->frame(), Rect(0, 0, 1512, 982));
  // The level, collection behaviour and style mask are pinned to exact raw numbers, so any change
  // to how the window is built shows up here.
  EXPECT_EQ(window->level(), 1000);
  EXPECT_EQ(window->collectionBehavior(), 17u);
  EXPECT_EQ(window->styleMask(), 128u);
  EXPECT_EQ(window->backingType(), StyledWindow::BackingStoreType::buffered);
  EXPECT_FALSE(window->isDeferred());
  // The window is clear, not opaque and has no shadow, so only what the view draws is visible over
  // other windows.
  EXPECT_EQ(window->backgroundColor(), appkit::Color::clear());
  EXPECT_FALSE(window->isOpaque());
  EXPECT_FALSE(window->hasShadow());
  EXPECT_EQ(window->alphaValue(), 1.0);
  EXPECT_EQ(window->titleVisibility(), StyledWindow::TitleVisibility::hidden);
  EXPECT_TRUE(window->titlebarAppearsTransparent());
  EXPECT_FALSE(window->isMovableByWindowBackground());
  EXPECT_FALSE(window->activatesApplication());
  EXPECT_NE(std::dynamic_pointer_cast<Quillo::OverlayHostingView>(window->contentView()), nullptr);
  EXPECT_EQ(window->contentView()->frame().size, (foundation::Size{1512, 982}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(windowsTitled(kSidebarTitle), 1u);
  // Launch leaves the panel slid out, even though the window is visible and key.
  EXPECT_FALSE(isPanelShown(window));
  // The window server knows it, on screen, at its level.
  const auto record = desktop.windowServer().window(window->windowNumber());
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(record->isOnScreen);
  EXPECT_EQ(record->level, 1000);
  EXPECT_EQ(record->title, kSidebarTitle);
}

TEST_F(SidebarWindow, TheSidebarActionTwiceSlidesThePanelInAndOutAndLeavesTheWindowKeyEachTime) {
  LaunchedApplication launched;
  const auto& delegate = launched.delegate();
  const auto window = sidebar(*delegate);
  ASSERT_NE(window, nullptr);
  auto other = windowTitled("Quillo");
  ASSERT_NE(other, nullptr);

  // Another window takes key first, so the action itself must make the sidebar key again.
  other->makeKeyAndOrderFront();
  ASSERT_FALSE(window->isKeyWindow());
  delegate->showSidebarWindow();
  settle();
  EXPECT_TRUE(isPanelShown(window));
  EXPECT_TRUE(window->isKeyWindow());

  other->makeKeyAndOrderFront();
  // The second call slides the panel back out but still makes the sidebar key.
  delegate->showSidebarWindow();
  settle();
  EXPECT_FALSE(isPanelShown(window));
  EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(SidebarWindow, AClickWhereTheSidebarDrawsNothingReachesTheWindowBeneath) {
  LaunchedApplication launched;
  const auto& delegate = launched.delegate();
  const auto window = sidebar(*delegate);
  ASSERT_NE(window, nullptr);
  const Rect screen = window->frame();
  // This titled window covers the same frame and is ordered behind the sidebar, to receive any
  // clicks that fall through.
  auto beneath = std::make_shared<StyledWindow>(screen, StyledWindow::StyleMask::titled,
                                                StyledWindow::BackingStoreType::buffered, false);
  beneath->setTitle("Beneath");
  beneath->orderFront();
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(window->isKeyWindow());

  // The middle of the screen: the sidebar's clear background only.
  const foundation::Point middle{screen.midX(), screen.midY()};
  // The click lands where the sidebar's background is clear. The desktop hands it to the window
  // below, which becomes key.
  desktop.click(middle);
  settle();
  EXPECT_TRUE(beneath->isKeyWindow());
  EXPECT_EQ(desktop.windowServer().windowAt(middle)->title, "Beneath");

  // With the panel shown, a click on its page is the sidebar's.
  delegate->showSidebarWindow();
  settle();
  // Beneath is made key first, so the click must be what moves key back to the sidebar.
  beneath->makeKeyAndOrderFront();
  auto hosting = std::dynamic_pointer_cast<ui::HostingView>(window->contentView());
  const auto page = *hosting->frame(inspect(window)->find(kWebView).node());
  // Window coordinates grow downwards from the top; the screen's grow upwards from the bottom.
  const foundation::Point onPage{screen.minX() + page.midX(), screen.maxY() - page.midY()};
  desktop.click(onPage);
  settle();
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_FALSE(beneath->isKeyWindow());

  // The middle of the screen still lets clicks through.
  desktop.click(middle);
  settle();
  EXPECT_TRUE(beneath->isKeyWindow());
  // Beneath is closed so this extra window does not outlive the test.
  beneath->close();
}

TEST_F(SidebarWindow, TheHandleOverThePagesEdgeIsCutOutOfThePageAndTakesTheClick) {
  LaunchedApplication launched;
  const auto& delegate = launched.delegate();
  const auto window = sidebar(*delegate);
  ASSERT_NE(window, nullptr);
  delegate->showSidebarWindow();
  settle();
  ASSERT_TRUE(isPanelShown(window));

  // The page of the sidebar's window, as the desktop places it.
  std::optional<desktop::PagePlacement> placement;
  // The page placed in the sidebar's window is picked out by window number. Its covered rectangles
  // are the parts cut out of the page.
  for (const auto& page : desktop.web().pages()) {
    if (auto placed = page->placement(); placed && placed->windowNumber == window->windowNumber())
      placement = placed;
  }
  ASSERT_TRUE(placement.has_value());
  auto isCovered = [&](foundation::Point point) {
    return std::any_of(placement->covered.begin(), placement->covered.end(),
                       [&](const Rect& part) { return part.contains(point); });
  };
  auto hosting = std::dynamic_pointer_cast<ui::HostingView>(window->contentView());
  // The handle is found by its symbol name. Its visible frame is the area it is drawn in.
  const Rect handle = *hosting->visibleFrame(inspect(window)->find(symbol("arrow.right.circle.fill")).node());
  const Rect page = placement->frame;
  // The handle stands over the page's left edge: there the page is cut away, and only there.
  ASSERT_TRUE(page.contains({handle.midX(), handle.midY()}));
  EXPECT_TRUE(isCovered({handle.midX(), handle.midY()}));
  // The page's middle and a point 10 past the handle's right edge must stay uncovered. This
  // confines the cut-out to the handle.
  EXPECT_FALSE(isCovered({page.midX(), page.midY()}));
  EXPECT_FALSE(isCovered({handle.maxX() + 10, handle.midY()}));

  // A click where the handle is drawn slides the panel out.
  inspect(window)->tap(symbol("arrow.right.circle.fill"));
  settle();
  EXPECT_FALSE(isPanelShown(window));
}

TEST_F(SidebarWindow, WithNoScreenThereIsNoSidebarWindowAndTheActionOnlyPosts) {
  // With every screen removed, the delegate makes no window and logs the reason.
  desktop.removeAllScreens();
  foundation::LogCapture log;
  LaunchedApplication launched;
  const auto& delegate = launched.delegate();
  EXPECT_EQ(delegate->sidebarWindow, nullptr);
  EXPECT_EQ(windowsTitled(kSidebarTitle), 0u);
  EXPECT_TRUE(log.contains("No screen: the sidebar window is not made"));
  int posted = 0;
  // An observer counts posts. The action must still post the toggle exactly once while
  // sidebarWindow stays null.
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      Quillo::kToggleSidebarNotification, nullptr, nullptr,
      [&](const foundation::Notification&) { ++posted; });
  delegate->showSidebarWindow();
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(delegate->sidebarWindow, nullptr);
}

TEST_F(SidebarWindow, InlineOnWithThePermissionAtLaunchStartsTheEngineAtTheFirstTick) {
  Defaults::set(Quillo::Keys::isNativeGPTEnabled(), true);
  grantAccessibility(true);
  foundation::LogCapture log;
  LaunchedApplication launched;
  const auto& delegate = launched.delegate();
  // After the first settle, the Inline setting's current value has been handled. The permission,
  // however, is marked only by the timed check.
  settle();
  // The current value arrives first and finds the permission not yet marked.
  EXPECT_TRUE(log.contains("Is Inline Enabled:  true"));
  EXPECT_FALSE(delegate->state->isAccessibilityGranted.get());
  EXPECT_FALSE(Quillo::NativeGPTEngine::shared()->isStarted());
  EXPECT_FALSE(log.contains("NativeGPTEngine start()"));

  // At 0.9 seconds the check has not yet run. The extra 0.1 reaches the tick at one second, which
  // marks the permission and starts the engine.
  advanceSeconds(0.9);
  EXPECT_FALSE(Quillo::NativeGPTEngine::shared()->isStarted());
  advanceSeconds(0.1);
  EXPECT_TRUE(delegate->state->isAccessibilityGranted.get());
  EXPECT_TRUE(Quillo::NativeGPTEngine::shared()->isStarted());
  const auto lines = log.lines();
  // Only these four lines are kept from the log, in the order they appear. Among them, the engine
  // is stopped before it is started.
  const std::vector<std::string> expected{"Is Inline Enabled:  true", "Accessibility permission granted!",
                                          "NativeGPTEngine stop()", "NativeGPTEngine start()"};
  std::vector<std::string> seen;
  for (const auto& line : lines) {
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) seen.push_back(line);
  }
  EXPECT_EQ(seen, expected);

  // The timer ran once: later ticks say nothing more.
  advanceSeconds(3);
  const auto later = log.lines();
  EXPECT_EQ(std::count(later.begin(), later.end(), "Accessibility permission granted!"), 1);
}

TEST_F(SidebarWindow, SwitchingInlineOffStopsTheEngineEvenWhenItNeverRan) {
  foundation::LogCapture log;
  LaunchedApplication launched;
  settle();
  // With the setting off at launch, the current value logs false.
  EXPECT_TRUE(log.contains("Is Inline Enabled:  false"));
  Defaults::set(Quillo::Keys::isNativeGPTEnabled(), true);
  settle();
  EXPECT_TRUE(log.contains("Is Inline Enabled:  true"));
  EXPECT_FALSE(Quillo::NativeGPTEngine::shared()->isStarted());
  const auto before = log.lines();
  // Stops are counted before the change. Switching off must then add exactly one stop, logged
  // right after the value line, even though the engine never started.
  const auto stopsBefore = std::count(before.begin(), before.end(), "NativeGPTEngine stop()");
  Defaults::set(Quillo::Keys::isNativeGPTEnabled(), false);
  settle();
  const auto lines = log.lines();
  EXPECT_EQ(lines[lines.size() - 2], "Is Inline Enabled:  false");
  EXPECT_EQ(lines.back(), "NativeGPTEngine stop()");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "NativeGPTEngine stop()"), stopsBefore + 1);
  EXPECT_FALSE(Quillo::NativeGPTEngine::shared()->isStarted());
}

TEST_F(SidebarWindow, WithoutThePermissionTheTimerKeepsTickingAndInlineStartsOnceItArrives) {
  Defaults::set(Quillo::Keys::isNativeGPTEnabled(), true);
  foundation::LogCapture log;
  LaunchedApplication launched;
  const auto& delegate = launched.delegate();
  // For five seconds without the permission, the timer keeps ticking, but nothing is marked and
  // nothing starts.
  advanceSeconds(5);
  EXPECT_FALSE(delegate->state->isAccessibilityGranted.get());
  EXPECT_FALSE(Quillo::NativeGPTEngine::shared()->isStarted());

  // Switched on again while the permission is still missing: nothing starts.
  Defaults::set(Quillo::Keys::isNativeGPTEnabled(), false);
  Defaults::set(Quillo::Keys::isNativeGPTEnabled(), true);
  settle();
  EXPECT_FALSE(Quillo::NativeGPTEngine::shared()->isStarted());

  grantAccessibility(true);
  // Within one second of the grant, the next tick marks the permission and starts the engine,
  // because Inline is on.
  advanceSeconds(1);
  EXPECT_TRUE(log.contains("Accessibility permission granted!"));
  EXPECT_TRUE(Quillo::NativeGPTEngine::shared()->isStarted());

  // Off stops it; on again starts it at once, the permission being marked.
  Defaults::set(Quillo::Keys::isNativeGPTEnabled(), false);
  settle();
  EXPECT_FALSE(Quillo::NativeGPTEngine::shared()->isStarted());
  // With the permission already marked, switching on starts the engine at once, without waiting
  // for a tick.
  Defaults::set(Quillo::Keys::isNativeGPTEnabled(), true);
  settle();
  EXPECT_TRUE(Quillo::NativeGPTEngine::shared()->isStarted());
}

TEST_F(SidebarWindow, ThePermissionWithInlineOffMarksItAndStartsNothing) {
  grantAccessibility(true);
  foundation::LogCapture log;
  LaunchedApplication launched;
  // One tick marks the permission even with Inline off, and the engine stays stopped.
  advanceSeconds(1);
  EXPECT_TRUE(launched.delegate()->state->isAccessibilityGranted.get());
  EXPECT_TRUE(log.contains("Accessibility permission granted!"));
  EXPECT_FALSE(Quillo::NativeGPTEngine::shared()->isStarted());
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
}  // namespace apptest
