/*
 * Tests the shared desktop application object through a delegate that records, as strings, each
 * call it receives. They check that launch is announced once, that run stops after the loop item
 * that terminates, that actions go to registered handlers before the delegate, that shown windows
 * stay listed and alive until closed, that reopen reports window visibility, and that activation
 * policy values match the platform's numbers.
 */
#include "platform/appkit/application.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/appkit/desktop_fixture.h"

namespace appkittest {
namespace {

// Records what the application asks of its delegate.
class RecordingDelegate : public appkit::ApplicationDelegate {
 public:
  void applicationDidFinishLaunching(const foundation::Notification&) override {
    calls.push_back("launched");
  }
  // The return value decides whether the application's own reopen handler runs afterwards.
  bool applicationShouldHandleReopen(appkit::Application&, bool hasVisibleWindows) override {
    calls.push_back(hasVisibleWindows ? "reopen with windows" : "reopen without windows");
    return handlesReopen;
  }
  void applicationWillTerminate(const foundation::Notification&) override { calls.push_back("terminating"); }
  // Only togglePopover is handled; any other action returns false, so sendAction reports it as
  // unhandled.
  bool performAction(std::string_view action) override {
    if (action != "togglePopover") return false;
    calls.push_back("togglePopover");
    return true;
  }

  std::vector<std::string> calls;
  bool handlesReopen = true;
};

using Application = DesktopTest;

// Calling finishLaunching twice must reach the delegate once and post the notification once.
TEST_F(Application, FinishingLaunchTellsTheDelegateOnce) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto& application = appkit::Application::shared();
  application.setDelegate(delegate);
  int posted = 0;
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      appkit::Application::didFinishLaunchingNotification, nullptr, nullptr,
      [&](const foundation::Notification&) { ++posted; });
  application.finishLaunching();
  application.finishLaunching();
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"launched"});
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(application.isLaunched());
}

// run launches first, so "launched" comes before "terminating".
TEST_F(Application, RunEndsWhenTerminateIsCalledAndTheDelegateFinishesItsWorkFirst) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto& application = appkit::Application::shared();
  application.setDelegate(delegate);
  // The item after the terminating one stays queued past this test, so it keeps its flag alive itself.
  auto ranAfterTerminate = std::make_shared<bool>(false);
  // The terminate call is queued ahead of the flag setter, so the loop stops before the setter
  // runs.
  loop.async([&] { application.terminate(); });
  loop.async([ranAfterTerminate] { *ranAfterTerminate = true; });
  application.run();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launched", "terminating"}));
  EXPECT_TRUE(application.isTerminating());
  EXPECT_FALSE(*ranAfterTerminate);  // the loop stopped after the item that terminated
  application.terminate();           // a second request changes nothing
  EXPECT_EQ(delegate->calls.size(), 2u);
}

TEST_F(Application, ActionsWithoutTargetReachTheApplicationFirstThenTheDelegate) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto& application = appkit::Application::shared();
  application.setDelegate(delegate);
  int settingsShown = 0;
  // A handler registered on the application takes the action before the delegate does. Clearing it
  // with nullptr leaves the action unhandled, because the delegate knows only togglePopover.
  application.setActionHandler("showSettingsWindow:", [&] { ++settingsShown; });
  EXPECT_TRUE(application.sendAction("showSettingsWindow:"));
  EXPECT_TRUE(application.sendAction("togglePopover"));
  EXPECT_FALSE(application.sendAction("noSuchAction:"));
  EXPECT_EQ(settingsShown, 1);
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"togglePopover"});
  application.setActionHandler("showSettingsWindow:", nullptr);
  EXPECT_FALSE(application.sendAction("showSettingsWindow:"));
}

// A window is listed only once it is shown, and only once however often it is ordered front. The
// list keeps it alive after the local pointer goes out of scope; hiding keeps it listed, and only
// close removes it.
TEST_F(Application, AShownWindowStaysInTheListAndAliveUntilItIsClosed) {
  auto& application = appkit::Application::shared();
  std::weak_ptr<appkit::StyledWindow> weak;
  {
    auto window = titledWindow("Notes");
    weak = window;
    EXPECT_TRUE(application.windows().empty());  // made, not shown
    window->makeKeyAndOrderFront();
    window->orderFront();  // listed once
  }
  ASSERT_EQ(application.windows().size(), 1u);
  auto window = weak.lock();
  ASSERT_NE(window, nullptr);
  window->orderOut();  // hidden windows stay listed
  EXPECT_EQ(application.windows().size(), 1u);
  window->close();
  window.reset();
  EXPECT_TRUE(application.windows().empty());
  EXPECT_TRUE(weak.expired());
}

// Three reopens: with no window, with a visible window, then with the delegate declining. The
// handler runs only for the first two, receiving false and then true.
TEST_F(Application, ReopenTellsTheDelegateWhetherAWindowIsVisibleAndThenRunsTheReopenHandler) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto& application = appkit::Application::shared();
  application.setDelegate(delegate);
  std::vector<bool> handled;
  application.setReopenHandler([&](bool hasVisibleWindows) { handled.push_back(hasVisibleWindows); });
  application.reopen();
  auto window = titledWindow("Quillo");
  window->orderFront();
  application.reopen();
  delegate->handlesReopen = false;
  application.reopen();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"reopen without windows", "reopen with windows",
                                                       "reopen with windows"}));
  EXPECT_EQ(handled, (std::vector<bool>{false, true}));
}

// The policy defaults to regular; accessory and prohibited convert to 1 and 2. activate(true)
// marks the application as active.
TEST_F(Application, ActivationPolicyKeepsThePlatformsNumbers) {
  auto& application = appkit::Application::shared();
  EXPECT_EQ(application.activationPolicy(), appkit::ActivationPolicy::regular);
  application.setActivationPolicy(appkit::ActivationPolicy::accessory);
  EXPECT_EQ(static_cast<int>(application.activationPolicy()), 1);
  EXPECT_EQ(static_cast<int>(appkit::ActivationPolicy::prohibited), 2);
  EXPECT_FALSE(application.isActive());
  application.activate(true);
  EXPECT_TRUE(application.isActive());
}

}  // namespace
}  // namespace appkittest
