// The application delegate's start-up, its status item and popover, and the rule that keeps the popover
// on its screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quillo/app/status_bar_delegate.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/main_chat.h"
#include "Quillo/popover/menu_container_view.h"
#include "Quillo/settings_panes/menu_bar_settings_pane.h"
#include "platform/appkit/application.h"
#include "platform/foundation/notification_center.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"

namespace apptest {
namespace {

namespace q = ui::testing;
using appkit::StyledWindow;
using foundation::Rect;

using StatusItem = AppTest;
using KeepWindowOnScreen = AppTest;

TEST_F(StatusItem, StartUpShowsTheChosenIconAsATemplateWithItsTooltipAndTheToggleAction) {
  // Start-up reads the icon name stored in defaults, so the name is set before LaunchedApplication
  // is built and the test then expects that same name on the button and on the desktop's status
  // bar.
  Defaults::set(Quillo::Keys::menubarIconName(), std::string("menubar2"));
  LaunchedApplication launched;
  const auto& delegate = launched.delegate();
  // The delegate handed back by the launch must be the very object shared() returns, so code that
  // reaches the delegate through shared() works on this instance.
  EXPECT_EQ(Quillo::StatusBarDelegate::shared(), delegate);
  const auto& button = delegate->statusBarItem()->button();
  ASSERT_TRUE(button->image().has_value());
  EXPECT_EQ(button->image()->name(), "menubar2");
  EXPECT_TRUE(button->image()->isTemplate());
  EXPECT_EQ(button->image()->symbolConfiguration(),
            (appkit::SymbolConfiguration{appkit::SymbolConfiguration::TextStyle::title2,
                                         appkit::SymbolConfiguration::Scale::small}));
  EXPECT_EQ(button->toolTip(), "Open Quillo");
  EXPECT_EQ(button->imagePosition(), appkit::StatusBarButton::ImagePosition::imageLeading);
  EXPECT_EQ(button->action(), "togglePopover");
  // The desktop's own status bar is checked apart from the button: it must show exactly one item
  // with the same name and tooltip, so the button's state is seen to reach the bar.
  auto shown = desktop.statusBar().items();
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_TRUE(shown[0].image.has_value());
  EXPECT_EQ(shown[0].image->name, "menubar2");
  EXPECT_EQ(shown[0].toolTip, "Open Quillo");
  // The content size set at start-up is 400 by 650, while the toggle test below measures the shown
  // window at 500 by 700, so the two are checked against different numbers.
  EXPECT_EQ(delegate->popover->contentSize(), (foundation::Size{400, 650}));
  EXPECT_EQ(delegate->popover->behavior(), appkit::Popover::Behavior::transient);
  EXPECT_TRUE(delegate->popover->animates());
}

TEST_F(StatusItem, AMissingIconLeavesImageAndTooltipUnsetUntilAValidNameIsChosen) {
  Defaults::set(Quillo::Keys::menubarIconName(), std::string("no-such-icon"));
  LaunchedApplication launched;
  const auto& button = launched.delegate()->statusBarItem()->button();
  // With a name that names no image, image and tooltip both stay unset, on the button and on the
  // desktop's item alike.
  EXPECT_FALSE(button->image().has_value());
  EXPECT_FALSE(button->toolTip().has_value());
  EXPECT_FALSE(desktop.statusBar().items()[0].image.has_value());
  // Posting the update notification while the stored name is still bad must not bring in an image
  // of some other name.
  foundation::NotificationCenter::defaultCenter().post(Quillo::kUpdateMenuNotification);
  EXPECT_FALSE(button->image().has_value());
  // Once a valid name is stored, the next update notification sets image, tooltip and the
  // desktop's item together.
  Defaults::set(Quillo::Keys::menubarIconName(), std::string("menubar3"));
  foundation::NotificationCenter::defaultCenter().post(Quillo::kUpdateMenuNotification);
  ASSERT_TRUE(button->image().has_value());
  EXPECT_EQ(button->image()->name(), "menubar3");
  EXPECT_EQ(button->toolTip(), "Open Quillo");
  const auto shown = desktop.statusBar().items()[0].image;
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->name, "menubar3");
}

TEST_F(StatusItem, AClickAtTheCentreOfThePopoversNativeChatClearsNothing) {
  Defaults::set(Quillo::Keys::showNative(), true);
  LaunchedApplication launched;
  const auto& state = launched.delegate()->state;
  auto conversation = state->mainConversations.get();
  // The same two messages go into the state's conversation and the API client's history, so a
  // clear reaching either one would show in the checks after the click.
  conversation.messages = {Quillo::Message(Quillo::Role::user, "Hi"),
                           Quillo::Message(Quillo::Role::assistant, "Hello")};
  state->mainConversations.set(conversation);
  state->api.get()->setHistoryList(conversation.messages);
  clickStatusItem();
  auto popover = inspectPopover(*launched.delegate());
  // The toolbar's items of the chat show nowhere in the popover: its header has its own.
  const auto chatView = popover->find(q::type<Quillo::MainChat>());
  // Each lookup throws InspectionError because the copy symbol and the Clear button are not found
  // inside the popover's chat view.
  EXPECT_THROW(popover->frame(chatView.find(symbol("doc.on.doc.fill"))), q::InspectionError);
  EXPECT_THROW(popover->tap(chatView.find(q::button("Clear"))), q::InspectionError);
  const auto chat = popover->frame(chatView);
  // The click lands on the exact centre of the chat's frame, and one second is let pass so that
  // any delayed action the click set off has run before the state is compared.
  popover->click(foundation::Point{chat.midX(), chat.midY()});
  advanceSeconds(1);
  EXPECT_EQ(state->mainConversations.get(), conversation);
  EXPECT_EQ(state->api.get()->historyList().size(), 2u);
  // pressKey returns false when nothing handles the key, so command-K is not taken up in the
  // popover and the conversation stays as it was.
  EXPECT_FALSE(popover->pressKey("k", ui::EventModifiers::command));
  EXPECT_EQ(state->mainConversations.get(), conversation);
}

TEST_F(StatusItem, TheButtonOpensAndClosesThePopoverWithoutRebuildingItsContent) {
  LaunchedApplication launched;
  const auto& popover = launched.delegate()->popover;
  // The controller is taken before the first click, so the check after the third click proves the
  // popover shows the same controller instead of building a new one.
  auto content = popover->contentViewController();
  ASSERT_NE(content, nullptr);
  clickStatusItem();
  ASSERT_TRUE(popover->isShown());
  EXPECT_EQ(popover->window()->level(), 2);
  EXPECT_TRUE(popover->window()->isKeyWindow());
  // Below the button, centred on it, as wide as the "size" preset asks (500 by default) and 700 high.
  const Rect button = launched.delegate()->statusBarItem()->button()->window()->frame();
  const Rect frame = popover->window()->frame();
  EXPECT_EQ(frame.size, (foundation::Size{500, 700}));
  // With y growing upward, as the later check of a top edge at 900 - 22 shows, the popover's top
  // edge meets the bottom of the status button's window.
  EXPECT_EQ(frame.maxY(), button.minY());
  clickStatusItem();
  EXPECT_FALSE(popover->isShown());
  clickStatusItem();
  EXPECT_TRUE(popover->isShown());
  EXPECT_EQ(popover->contentViewController(), content);
  EXPECT_TRUE(inspectPopover(*launched.delegate())->exists(q::type<Quillo::MenuContainerView>()));
}

TEST_F(StatusItem, APopoverThatLostItsContentGetsANewOne) {
  LaunchedApplication launched;
  const auto& popover = launched.delegate()->popover;
  // Dropping the controller before the first click makes that click supply a fresh one before the
  // popover is shown.
  popover->setContentViewController(nullptr);
  clickStatusItem();
  ASSERT_TRUE(popover->isShown());
  EXPECT_NE(popover->contentViewController(), nullptr);
}

TEST_F(StatusItem, AClickOutsideClosesThePopover) {
  LaunchedApplication launched;
  clickStatusItem();
  const auto& popover = launched.delegate()->popover;
  const Rect frame = popover->window()->frame();
  // A click at the centre of the popover's own frame leaves it open; only the click at (20, 20),
  // away from it, closes it.
  desktop.click({frame.midX(), frame.midY()});
  EXPECT_TRUE(popover->isShown());
  desktop.click({20, 20});
  EXPECT_FALSE(popover->isShown());
}

TEST_F(StatusItem, ThePopoverNeverSpillsOffItsScreensRightEdge) {
  desktop.statusBar().setTrailingInset(0);  // the item at the very right of the menu bar
  LaunchedApplication launched;
  clickStatusItem();
  // settle() lets the work left after the click finish, so the frame read next is the final one.
  settle();
  const Rect frame = launched.delegate()->popover->window()->frame();
  // Centred under the rightmost item, a 500-wide popover would reach past x = 1440; the frame is
  // expected to end exactly at that edge instead.
  EXPECT_EQ(frame.maxX(), 1440);
  EXPECT_EQ(frame.maxY(), 900 - 22);  // the top edge stays below the menu bar
}

// A window of the application with this frame and title, shown (or not) and announced as changed.
std::shared_ptr<StyledWindow> changedWindow(Rect frame, const std::string& title, bool isShown = true) {
  auto window = std::make_shared<StyledWindow>(frame, StyledWindow::StyleMask::borderless,
                                               StyledWindow::BackingStoreType::buffered, false);
  window->setTitle(title);
  // The window is ordered front before it is ordered out, so a case that is not shown is a window
  // that was on screen and then hidden.
  window->orderFront();
  if (!isShown) window->orderOut();
  return window;
}

TEST_F(KeepWindowOnScreen, MovesOnlyAVisibleUntitledWindowPastItsScreensRightEdge) {
  desktop.setScreens({desktop::Screen(Rect(0, 0, 1440, 900)), desktop::Screen(Rect(1440, 0, 1920, 1080))});
  struct Case {
    const char* name;
    Rect frame;
    std::string title;
    bool isShown;
    Rect expected;
  };
  const Case cases[] = {
      {"inside", Rect(900, 178, 500, 700), "", true, Rect(900, 178, 500, 700)},
      {"overflowing", Rect(1100, 178, 500, 700), "", true, Rect(940, 178, 500, 700)},
      {"second screen, inside", Rect(2000, 300, 500, 700), "", true, Rect(2000, 300, 500, 700)},
      {"second screen, overflowing", Rect(2900, 300, 500, 700), "", true, Rect(2860, 300, 500, 700)},
      {"titled", Rect(1200, 178, 500, 700), "Quillo", true, Rect(1200, 178, 500, 700)},
      {"not visible", Rect(1200, 178, 500, 700), "", false, Rect(1200, 178, 500, 700)},
      {"no screen", Rect(5000, 178, 500, 700), "", true, Rect(5000, 178, 500, 700)},
  };
  // Worked cases: the first screen is 1440 wide, so x = 1100 plus width 500 ends at 1600 and the
  // window moves left by 160 to 940; the second screen spans 1440 to 3360, so x = 2900 ends at
  // 3400 and moves to 2860. Titled, hidden and screenless (x = 5000, past both screens) windows
  // keep their frames, and y never changes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = changedWindow(c.frame, c.title, c.isShown);
    // The occlusion-change notification is built here with the window as its object and no user
    // info, so keepWindowOnScreen is called directly as an observer of that notification would be.
    Quillo::keepWindowOnScreen({StyledWindow::didChangeOcclusionStateNotification, window.get(), {}});
    EXPECT_EQ(window->frame(), c.expected);
    // Each window is closed before the next case makes its own.
    window->close();
  }
}

TEST_F(KeepWindowOnScreen, IgnoresNotificationsAboutAnythingButTheApplicationsWindows) {
  int notAWindow = 0;
  // One object is an int and the other is null; neither is a StyledWindow, and the test passes as
  // long as both calls return without crashing or throwing.
  Quillo::keepWindowOnScreen({StyledWindow::didChangeOcclusionStateNotification, &notAWindow, {}});
  Quillo::keepWindowOnScreen({StyledWindow::didChangeOcclusionStateNotification, nullptr, {}});
  SUCCEED();
}

}  // namespace
}  // namespace apptest
