// The sidebar as a view: the panel sliding in and out, the button column, the width menu and the page.
#include "Quillo/sidebar/overlay_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/web_chat/chat_page_address.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/material.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/transition.h"
#include "platform/ui/window_host.h"
#include "settings_store/change_stream.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"

namespace {

namespace q = ui::testing;
using ui::testing::WindowHost;

// The screen every test hosts the view on. The panel counts as on screen only while the page's
// left edge is left of its 1440-point width.
constexpr ui::Size kScreen{1440, 900};
// The page is found by this view type name wherever a test measures the panel's frame.
const auto kWebView = q::type("WebViewWrapperRepresentable");

// Each test starts and ends with an emptied standard defaults suite. A width or button setting
// written by one test therefore never reaches the next, and the panel always begins hidden.
class Sidebar : public ::testing::Test {
 protected:
  Sidebar() { apptest::emptyStandardSuite(); }
  ~Sidebar() override { apptest::emptyStandardSuite(); }

  // The view listens for this notification on the default center. Posting it here shows or hides
  // the panel without touching any button.
  static void toggle() {
    foundation::NotificationCenter::defaultCenter().post(Quillo::kToggleSidebarNotification);
  }
  // The toggle button, in either state.
  static q::ViewRef toggleButton(WindowHost& host) { return host.find(q::type("Button")); }
  // The column of buttons: the stack around the toggle button.
  static q::ViewRef buttonColumn(WindowHost& host) {
    // Climbs from the toggle button's parent to the first enclosing VStack. It throws rather than
    // return some other view when no VStack encloses the button.
    auto column = toggleButton(host).parent();
    while (column && column->typeName() != "VStack") column = column->parent();
    if (!column) throw q::InspectionError("no button column");
    return *column;
  }
  static bool isMenuShown(WindowHost& host) { return host.exists(q::type("Menu")); }
  static q::ViewRef widthMenu(WindowHost& host) { return host.find(q::type("Menu")); }
  // When hidden, the row is pushed 500 points to the right (400 of width plus 100), so the page's
  // left edge sits at or beyond 1440 and this is false.
  static bool isPanelOnScreen(WindowHost& host) { return host.frame(kWebView).minX() < kScreen.width; }
};

TEST_F(Sidebar, TwoToggleNotificationsSlideThePanelInAndOutWithASpring) {
  WindowHost host(Quillo::OverlayView(), kScreen);
  host.settle();
  // Before any toggle the sidebar is hidden, and the width menu is absent from the hierarchy.
  EXPECT_FALSE(isPanelOnScreen(host));
  EXPECT_FALSE(isMenuShown(host));

  toggle();
  host.settle();
  EXPECT_TRUE(isPanelOnScreen(host));
  EXPECT_TRUE(isMenuShown(host));
  // The panel stands at the right edge, 8 points in, 45 below the top and 8 above the bottom.
  const ui::Rect page = host.frame(kWebView);
  // The default width is 400. The 8-point inset comes off the page, leaving 400 - 8 = 392, and its
  // right edge lands at 1440 - 8 = 1432.
  EXPECT_EQ(page.maxX(), kScreen.width - 8);
  EXPECT_EQ(page.width(), 400 - 8);
  EXPECT_EQ(page.minY(), 45);
  EXPECT_EQ(page.maxY(), kScreen.height - 8);
  // Showing the panel must be committed inside a transaction carrying exactly this spring. No
  // animation or any other animation fails here.
  EXPECT_EQ(host.lastTransactionAnimation(), ui::Animation::spring(0.5, 0.85, 0));

  toggle();
  host.settle();
  EXPECT_FALSE(isPanelOnScreen(host));
  EXPECT_FALSE(isMenuShown(host));
  // Hidden, the whole panel lies beyond the right edge.
  EXPECT_GE(host.frame(kWebView).minX(), kScreen.width);
}

TEST_F(Sidebar, ThePanelIsSeenSlidingInOnItsSpring) {
  WindowHost host(Quillo::OverlayView(), kScreen);
  // With animations on, the model frame jumps to its end value at once, while the presented frame
  // moves over time. The rest of the test samples that presented frame.
  host.desktop().setMotionSettings({.animates = true});
  host.settle();
  const double hidden = host.frame(kWebView).minX();
  toggle();
  host.settle();
  const double shown = host.frame(kWebView).minX();
  ASSERT_LT(shown, hidden);
  const auto drawnX = [&host] {
    return host.hostingView().presentedFrame(host.find(kWebView).node())->minX();
  };
  // The page itself, shown by a platform view, goes along with the panel drawn around it.
  const auto pageX = [&host] {
    const auto page = host.platformView(host.find(kWebView));
    return page->convertRectToView(page->bounds(), nullptr).minX();
  };
  // This is the offset between the platform page and the drawn panel, taken before any time
  // passes. It must hold during and after the slide, so the page never lags the panel.
  const double pageOffset = pageX() - drawnX();
  EXPECT_DOUBLE_EQ(drawnX(), hidden);
  // A tenth of a second in, the panel is more than 10 points from each end. It is still moving:
  // neither stuck at the start nor already finished.
  host.advance(0.1);
  EXPECT_LT(drawnX(), hidden - 10);
  EXPECT_GT(drawnX(), shown + 10);
  EXPECT_NEAR(pageX() - drawnX(), pageOffset, 1e-3);
  // Two more seconds let the spring come to rest exactly on the shown position.
  host.advance(2.0);
  EXPECT_DOUBLE_EQ(drawnX(), shown);
  EXPECT_NEAR(pageX() - drawnX(), pageOffset, 1e-3);
}

TEST_F(Sidebar, TheToggleButtonSlidesThePanelToo) {
  // The button stays on screen while the panel is hidden only with this setting.
  Defaults::set(Quillo::Keys::sidebarAlwaysShowButtons(), true);
  WindowHost host(Quillo::OverlayView(), kScreen);
  host.settle();
  // The button is looked up afresh before each tap. The first tap must leave the panel shown and
  // the second must leave it hidden.
  host.tap(toggleButton(host));
  EXPECT_TRUE(isPanelOnScreen(host));
  host.tap(toggleButton(host));
  EXPECT_FALSE(isPanelOnScreen(host));
}

TEST_F(Sidebar, TheButtonColumnStaysOnScreenWhileHiddenOnlyWithAlwaysShowButtons) {
  struct Case {
    bool isShowing;
    bool alwaysShowButtons;
    double columnOffset;  // the offset of the column itself
    bool isButtonOnScreen;
  };
  // Only the hidden-with-button case moves the column, to -108, so the button stays on screen. In
  // every other case the column stays at 30 and the button comes and goes with the panel.
  const Case cases[] = {
      {true, false, 30, true},
      {true, true, 30, true},
      {false, false, 30, false},
      {false, true, -108, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "showing " << c.isShowing << ", always " << c.alwaysShowButtons);
    // Each case empties the suite itself, because the fixture empties it only around the whole
    // loop and a setting from an earlier case would otherwise carry over.
    apptest::emptyStandardSuite();
    Defaults::set(Quillo::Keys::sidebarAlwaysShowButtons(), c.alwaysShowButtons);
    WindowHost host(Quillo::OverlayView(), kScreen);
    host.settle();
    if (c.isShowing) {
      toggle();
      host.settle();
    }
    const auto button = toggleButton(host);
    const auto column = buttonColumn(host);
    ASSERT_NE(column.modifier<ui::OffsetModifier>(), nullptr);
    EXPECT_EQ(column.modifier<ui::OffsetModifier>()->x, c.columnOffset);
    // The panel row (the column beside the page) is pushed beyond the edge by the width and 100 more.
    auto row = column.parent();
    while (row && row->typeName() != "HStack") row = row->parent();
    ASSERT_TRUE(row.has_value());
    ASSERT_NE(row->modifier<ui::OffsetModifier>(), nullptr);
    // The row is offset by 500 points when hidden and by 0 when shown. It also uses a move
    // transition from the trailing edge.
    EXPECT_EQ(row->modifier<ui::OffsetModifier>()->x, c.isShowing ? 0 : 400 + 100);
    EXPECT_EQ(row->modifier<ui::TransitionModifier>()->transition, ui::Transition::move(ui::Edges::trailing));
    const ui::Rect frame = host.frame(button);
    // The button's on-screen state follows the table. In the hidden-with-button case its frame is
    // pinned to 44 by 44, with its right edge at 1432.
    EXPECT_EQ(frame.minX() < kScreen.width, c.isButtonOnScreen);
    if (!c.isShowing && c.alwaysShowButtons) {
      // The talk button in its 44-point frame, 8 points from the right edge, on the accent colour at 0.8.
      EXPECT_EQ(frame.size, (ui::Size{44, 44}));
      EXPECT_EQ(frame.maxX(), kScreen.width - 8);
      EXPECT_TRUE(host.exists(q::type("Image")));
    }
  }
}

TEST_F(Sidebar, TheColumnIsRoundedOnTheAccentColourOverAThinMaterialAboveThePanel) {
  WindowHost host(Quillo::OverlayView(), kScreen);
  host.settle();
  const std::optional<q::ViewRef> column = buttonColumn(host);
  const auto backgrounds = column->modifiersOf<ui::BackgroundModifier>();
  // The column carries exactly two backgrounds: the accent colour and the thin material.
  ASSERT_EQ(backgrounds.size(), 2u);
  EXPECT_EQ(column->clipShape(),
            (ui::ShapeOutline{ui::ShapeOutline::Kind::roundedRectangle, 40, ui::CornerStyle::continuous}));
  // A z-index of 10 keeps the column drawn above the panel row.
  EXPECT_EQ(column->modifier<ui::ZIndexModifier>()->value, 10);
  EXPECT_TRUE(host.exists(q::type("Material")));
  // The column's background view must carry the IgnoresSafeAreaModifier.
  const auto accent = column->background();
  ASSERT_TRUE(accent.has_value());
  EXPECT_NE(accent->modifier<ui::IgnoresSafeAreaModifier>(), nullptr);

  // While hidden the column has no padding. Once shown it gains insets of 8, 6, 8 and 6.
  EXPECT_EQ(column->padding(), (ui::EdgeInsets{}));

  toggle();
  host.settle();
  EXPECT_EQ(buttonColumn(host).padding(), (ui::EdgeInsets{8, 6, 8, 6}));
}

TEST_F(Sidebar, LargeStoresSixHundredAtOnceAndForTheNextStart) {
  WindowHost host(Quillo::OverlayView(), kScreen);
  host.settle();
  toggle();
  host.settle();
  // The width is stored inside a transaction animated with the default animation.
  std::optional<ui::Animation> animation;
  // The sink records the transaction's animation at the moment the width key changes. This shows
  // whether the store happened inside an animated transaction.
  auto watch =
      Defaults::changePublisher(Quillo::Keys::sidebarWidth()).sink([&](const Defaults::KeyChange<double>&) {
        animation = ui::currentTransactionAnimation();
      });
  // Choosing Large writes 600 at once, and the page follows to 600 - 8 = 592.
  host.choose(widthMenu(host), "Large");
  EXPECT_EQ(Defaults::get(Quillo::Keys::sidebarWidth()), 600);
  EXPECT_EQ(animation, ui::Animation::defaultAnimation());
  EXPECT_EQ(host.frame(kWebView).width(), 600 - 8);

  // A second suite over a copy of the settings file reads what the next start of the program would.
  const auto& standard = *foundation::UserDefaults::standard();
  // The directory name includes the process id, so parallel runs never share files.
  const auto directory =
      std::filesystem::temp_directory_path() / ("quillo-sidebar-restart-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory / "Quillo");
  // The standard suite's file is copied under a suite named restarted. Reading the key there shows
  // the value reached the file, not just memory.
  std::filesystem::copy_file(standard.filePath(), directory / "Quillo" / "restarted.plist",
                             std::filesystem::copy_options::overwrite_existing);
  {
    auto restarted = foundation::UserDefaults::suite("restarted", directory);
    // This key has the same name and a default of 400. Reading 600 rather than 400 proves the
    // stored value came from the copied file.
    const Defaults::Key<double> width("sidebarWidth", 400.0, restarted);
    EXPECT_EQ(Defaults::get(width), 600);
  }
  std::filesystem::remove_all(directory);
}

TEST_F(Sidebar, EveryWidthOfTheMenuIsStored) {
  const std::pair<const char*, double> widths[] = {
      {"Small", 300}, {"Medium", 400}, {"Large", 600}, {"Huge", 800}};
  WindowHost host(Quillo::OverlayView(), kScreen);
  host.settle();
  toggle();
  host.settle();
  // The menu titles map to 300, 400, 600 and 800. Each choice is stored, and the page width
  // becomes that value less 8; for example, Huge gives 792.
  for (const auto& [title, width] : widths) {
    SCOPED_TRACE(title);
    host.choose(widthMenu(host), title);
    EXPECT_EQ(Defaults::get(Quillo::Keys::sidebarWidth()), width);
    EXPECT_EQ(host.frame(kWebView).width(), width - 8);
  }
}

TEST_F(Sidebar, AWidthChangedElsewhereAppliesAtOnce) {
  WindowHost host(Quillo::OverlayView(), kScreen);
  host.settle();
  toggle();
  host.settle();
  // The width is written straight into defaults, as another part of the program would write it.
  // One settle must bring the page to 800 - 8 = 792 with no menu involved.
  Defaults::set(Quillo::Keys::sidebarWidth(), 800.0);
  host.settle();
  EXPECT_EQ(host.frame(kWebView).width(), 800 - 8);
}

TEST_F(Sidebar, TheGPT4SettingAtConstructionChoosesThePageALaterChangeDoesNot) {
  Defaults::set(Quillo::Keys::webDefaultToGPT4(), true);
  WindowHost host(Quillo::OverlayView(), kScreen);
  host.settle();
  // The setting is flipped off before the panel is ever shown. The address was fixed at
  // construction, so the single load must still carry the GPT4 query.
  Defaults::set(Quillo::Keys::webDefaultToGPT4(), false);
  toggle();
  host.settle();
  toggle();
  host.settle();
  // Showing and hiding the panel must create no second page.
  ASSERT_EQ(host.desktop().web().pages().size(), 1u);
  const auto loads = host.desktop().web().lastPage()->loads();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads.front().url, "https://chat.openai.com/chat?model=gpt-4");
}

TEST_F(Sidebar, TheRootPageWithoutTheGPT4Setting) {
  WindowHost host(Quillo::OverlayView(), kScreen);
  host.settle();
  // Without the setting, the page sits at the chat origin itself.
  EXPECT_EQ(host.desktop().web().lastPage()->currentURL(), std::string(Quillo::kChatPageOrigin));
}

TEST_F(Sidebar, OneWebViewAndOneLoadAcrossHidingAndShowing) {
  Defaults::set(Quillo::Keys::sidebarAlwaysShowButtons(), true);
  WindowHost host(Quillo::OverlayView(), kScreen);
  host.settle();
  // Four toggles and then a tap give five transitions. The web view must still be created once and
  // loaded once, so hiding never tears the page down.
  for (int i = 0; i < 4; ++i) {
    toggle();
    host.settle();
  }
  host.tap(toggleButton(host));
  ASSERT_EQ(host.desktop().web().pages().size(), 1u);
  EXPECT_EQ(host.desktop().web().lastPage()->loads().size(), 1u);
}

TEST_F(Sidebar, NoNotificationReachesAViewThatIsGone) {
  {
    // The host is destroyed at the end of this block. The observer the view registered must be
    // gone before the post below.
    WindowHost host(Quillo::OverlayView(), kScreen);
    host.settle();
  }
  toggle();  // nothing receives it, nothing breaks
  SUCCEED();
}

}  // namespace
