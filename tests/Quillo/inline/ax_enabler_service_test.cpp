/*
 * Tests AXEnablerService in two parts. The first part covers its static family predicates, which
 * sort an application into Chrome, Chromium and Electron by exact bundle identifier or, on Linux,
 * by desktop identity. The second part covers the service once activate() has run. It watches
 * application activations and enables accessibility on applications in those families. For
 * Electron applications it writes AXManualAccessibility and then reads AXRole; for Chromium
 * applications it only reads the role. A failure is retried up to ten times, half a second apart.
 * The fixture drives all of this through a headless world whose manual clock and main loop decide
 * when retries run.
 */
#include "Quillo/inline/ax_enabler_service.h"

#include <gtest/gtest.h>

#include "headless_world.h"
#include "platform/appkit/workspace.h"

namespace Quillo {
namespace {

using desktop::AccessibilityCall;
using desktop::AccessibleElement;
using foundation::durationFromSeconds;

// Only the bundle identifier varies; process identifier 1 and name "App" are fixed, and the
// predicates are static, so no world is needed.
appkit::RunningApplication app(std::optional<std::string> bundleIdentifier) {
  return appkit::RunningApplication(1, std::move(bundleIdentifier), "App");
}

// Every Chrome row is also Chromium. Matching is exact and case-sensitive: "com.google.chrome" and
// "Notion.id" match nothing, and neither do an empty or absent identifier.
TEST(AXEnablerFamilies, RecognisesApplicationsByExactBundleIdentifier) {
  struct Case {
    std::optional<std::string> bundleIdentifier;
    bool chrome, chromium, electron;
  };
  const Case cases[] = {
      {"com.google.Chrome", true, true, false},
      {"com.google.Chrome.canary", true, true, false},
      {"com.google.Chrome.beta", true, true, false},
      {"com.google.Chrome.dev", true, true, false},
      {"com.microsoft.VSCode", false, true, false},
      {"com.microsoft.VSCodeInsiders", false, true, false},
      {"com.brave.Browser", false, true, false},
      {"com.brave.Browser.beta", false, true, false},
      {"com.brave.Browser.nightly", false, true, false},
      {"company.thebrowser.Browser", false, true, false},
      {"com.microsoft.edgemac", false, true, false},
      {"com.microsoft.edgemac.Beta", false, true, false},
      {"com.microsoft.edgemac.Dev", false, true, false},
      {"com.microsoft.edgemac.Canary", false, true, false},
      {"notion.id", false, false, true},
      {"md.obsidian", false, false, true},
      {"com.tinyspeck.slackmacgap", false, false, true},
      {"com.hnc.Discord", false, false, true},
      {"com.1password.1password", false, false, true},
      {"org.whispersystems.signal-desktop", false, false, true},
      {"org.whispersystems.signal-desktop-beta", false, false, true},
      {"com.microsoft.teams", false, false, true},
      {"desktop.WhatsApp", false, false, true},
      {"com.google.chrome", false, false, false},
      {"Notion.id", false, false, false},
      {"com.apple.TextEdit", false, false, false},
      {"", false, false, false},
      {std::nullopt, false, false, false},
  };
  for (const auto& c : cases) {
    // Labels each failure with the identifier under test, or "<nil>" when it is absent.
    SCOPED_TRACE(c.bundleIdentifier.value_or("<nil>"));
    EXPECT_EQ(AXEnablerService::isChromeApp(app(c.bundleIdentifier)), c.chrome);
    EXPECT_EQ(AXEnablerService::isChromiumApp(app(c.bundleIdentifier)), c.chromium);
    EXPECT_EQ(AXEnablerService::isElectronApp(app(c.bundleIdentifier)), c.electron);
  }
}

// Any one of the desktop entry, window class or executable can place a program, as the
// single-field rows show. Class and executable comparisons are case-sensitive, so "CHROMIUM" and
// "Slack" fail.
TEST(AXEnablerFamilies, RecognisesLinuxProgramsByTheirDesktopEntryWindowClassOrExecutable) {
  using Identity = appkit::RunningApplication::DesktopIdentity;
  struct Case {
    std::string name;
    Identity identity;
    bool chrome, chromium, electron;
  };
  const Case cases[] = {
      {"Chrome by its desktop entry", {"google-chrome.desktop", "", "", ""}, true, true, false},
      {"Chrome by its window class", {"", "Google-chrome", "google-chrome", ""}, true, true, false},
      {"Chrome beta by its window class", {"", "Google-chrome-beta", "", ""}, true, true, false},
      {"Chrome by its executable", {"", "", "", "chrome"}, true, true, false},
      {"Chromium (Debian)",
       {"chromium.desktop", "Chromium", "chromium (/tmp/profile)", "chromium"},
       false,
       true,
       false},
      {"Chromium (Flatpak)", {"org.chromium.Chromium.desktop", "", "", ""}, false, true, false},
      {"Brave", {"brave-browser.desktop", "Brave-browser", "brave-browser", "brave"}, false, true, false},
      {"Edge", {"microsoft-edge.desktop", "Microsoft-edge", "microsoft-edge", "msedge"}, false, true, false},
      {"VS Code", {"code.desktop", "Code", "code", "code"}, false, true, false},
      {"VS Code (Flatpak)", {"com.visualstudio.code.desktop", "", "", ""}, false, true, false},
      {"Obsidian", {"obsidian.desktop", "obsidian", "obsidian", "obsidian"}, false, false, true},
      {"Obsidian (Flatpak)", {"md.obsidian.Obsidian.desktop", "", "", ""}, false, false, true},
      {"Slack", {"slack.desktop", "Slack", "slack", "slack"}, false, false, true},
      {"Discord", {"discord.desktop", "discord", "discord", "Discord"}, false, false, true},
      {"Signal", {"signal-desktop.desktop", "Signal", "signal", "signal-desktop"}, false, false, true},
      {"Signal (Flatpak)", {"org.signal.Signal.desktop", "", "", ""}, false, false, true},
      {"1Password", {"1password.desktop", "1Password", "1password", "1password"}, false, false, true},
      {"Notion", {"notion-app.desktop", "", "", "notion-app"}, false, false, true},
      {"mousepad", {"org.xfce.mousepad.desktop", "Mousepad", "mousepad", "mousepad"}, false, false, false},
      {"a class differing in case", {"", "CHROMIUM", "", ""}, false, false, false},
      {"an executable differing in case", {"", "", "", "Slack"}, false, false, false},
      {"nothing known", {}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With no bundle identifier and no name, only the desktop identity can decide the family.
    const appkit::RunningApplication application(1, std::nullopt, std::nullopt, c.identity);
    EXPECT_EQ(AXEnablerService::isChromeApp(application), c.chrome);
    EXPECT_EQ(AXEnablerService::isChromiumApp(application), c.chromium);
    EXPECT_EQ(AXEnablerService::isElectronApp(application), c.electron);
  }
}

// Declares world before service, so the service is built after the world's scopes exist and
// destroyed before they end.
class AXEnablerServiceTest : public ::testing::Test {
 protected:
  // Launches an application whose own element answers role reads, or never does.
  appkit::RunningApplication launch(const std::string& bundleIdentifier, bool answers) {
    const int pid = world.desktop.launchApplication(bundleIdentifier, "App").processIdentifier;
    // A non-answering application gets an element whose AXRole read fails with that error code.
    // Every role read then fails until a test clears failingAttributes.
    if (!answers) {
      AccessibleElement element;
      element.role = "AXApplication";
      element.failingAttributes["AXRole"] = -25204;
      world.accessibility().setApplicationElement(pid, element);
    }
    // Dereferences without a check; the workspace is expected to know the process just launched.
    return *appkit::Workspace::shared().runningApplication(pid);
  }

  // Keeps only the recorded accessibility calls for one process; process 0 receives the
  // desktop-wide call.
  std::vector<AccessibilityCall> callsTo(int pid) {
    std::vector<AccessibilityCall> calls;
    for (const auto& call : world.desktop.accessibility().calls()) {
      if (call.processIdentifier == pid) calls.push_back(call);
    }
    return calls;
  }

  // Moves the manual clock forward and runs whatever timers fell due.
  void advance(double seconds) {
    world.mainLoop.loop().advanceAndRun(*world.clock, durationFromSeconds(seconds));
  }

  inline_test::HeadlessWorld world;
  AXEnablerService service;
};

// TextEdit is in no family, so even an element that fails role reads is never touched and nothing
// is logged.
TEST_F(AXEnablerServiceTest, ActivatingAnApplicationOutsideTheFamiliesDoesNothing) {
  service.activate();
  const auto other = launch("com.apple.TextEdit", false);
  ASSERT_TRUE(other.activate());
  advance(10);
  EXPECT_TRUE(world.log.lines().empty());
  EXPECT_TRUE(callsTo(other.processIdentifier()).empty());
}

// For Electron, the write must precede the role read, the success is logged once, and the element
// keeps AXManualAccessibility set to true.
TEST_F(AXEnablerServiceTest, ElectronApplicationThatAnswersIsEnabledOnce) {
  service.activate();
  const auto slack = launch("com.tinyspeck.slackmacgap", true);
  slack.activate();
  advance(10);
  EXPECT_EQ(world.log.lines(),
            std::vector<std::string>{"AXEnablerService: enabled AX on com.tinyspeck.slackmacgap"});
  EXPECT_EQ(callsTo(slack.processIdentifier()),
            (std::vector<AccessibilityCall>{
                {slack.processIdentifier(), 0, AccessibilityCall::Kind::write, "AXManualAccessibility"},
                {slack.processIdentifier(), 0, AccessibilityCall::Kind::read, "AXRole"}}));
  const auto element = world.accessibility().applicationElement(slack.processIdentifier());
  EXPECT_EQ(element.otherAttributes.at("AXManualAccessibility"), desktop::AccessibleValue(true));
}

// The first try runs as soon as the queue is idle, and every later try runs exactly 0.5 s after
// the previous one. The 0.49 then 0.01 steps pin that spacing for tries 2 to 10.
TEST_F(AXEnablerServiceTest, ElectronApplicationThatNeverAnswersIsTriedTenTimesHalfASecondApart) {
  service.activate();
  const auto notion = launch("notion.id", false);
  notion.activate();
  const std::string failure = "AXEnablerService: failed to enable AX on notion.id";

  world.mainLoop.loop().runUntilIdle();
  EXPECT_EQ(world.log.lines().size(), 1u);  // the first try, at once
  for (int attempt = 2; attempt <= 10; ++attempt) {
    advance(0.49);
    EXPECT_EQ(world.log.lines().size(), static_cast<std::size_t>(attempt - 1));
    advance(0.01);
    EXPECT_EQ(world.log.lines().size(), static_cast<std::size_t>(attempt));
  }
  advance(60);
  EXPECT_EQ(world.log.lines(), std::vector<std::string>(10, failure));
  // After the tenth failure no timer remains queued, so the chain has ended.
  EXPECT_EQ(world.mainLoop.loop().pendingCount(), 0u);
}

// Tries at 0, 0.5 and 1.0 fail. Clearing the failure lets the try at 1.5 succeed, and no try
// follows it.
TEST_F(AXEnablerServiceTest, RetriesStopAtTheFirstSuccess) {
  service.activate();
  const auto obsidian = launch("md.obsidian", false);
  obsidian.activate();
  world.mainLoop.loop().runUntilIdle();
  advance(1.0);  // tries at 0.5 and 1.0 fail
  world.accessibility().updateElement(obsidian.processIdentifier(), 0,
                                      [](AccessibleElement& e) { e.failingAttributes.clear(); });
  advance(10);
  EXPECT_EQ(world.log.lines(),
            (std::vector<std::string>{"AXEnablerService: failed to enable AX on md.obsidian",
                                      "AXEnablerService: failed to enable AX on md.obsidian",
                                      "AXEnablerService: failed to enable AX on md.obsidian",
                                      "AXEnablerService: enabled AX on md.obsidian"}));
}

// A Chromium browser gets no write, only the single role read.
TEST_F(AXEnablerServiceTest, ChromiumBrowserIsOnlyAskedForItsRole) {
  service.activate();
  const auto brave = launch("com.brave.Browser", true);
  brave.activate();
  advance(10);
  EXPECT_EQ(callsTo(brave.processIdentifier()),
            (std::vector<AccessibilityCall>{
                {brave.processIdentifier(), 0, AccessibilityCall::Kind::read, "AXRole"}}));
  EXPECT_EQ(world.log.lines(), std::vector<std::string>{"AXEnablerService: enabled AX on com.brave.Browser"});
}

// activate() handles the frontmost application at once, without running the loop. A second call
// neither logs nor calls again.
TEST_F(AXEnablerServiceTest, FirstActivationEnablesTheFrontmostApplicationAndASecondDoesNothing) {
  const auto chrome = launch("com.google.Chrome", true);
  world.desktop.setFrontmostApplication(chrome.processIdentifier());
  EXPECT_FALSE(service.isActive());
  service.activate();
  EXPECT_TRUE(service.isActive());
  EXPECT_EQ(world.log.lines(), std::vector<std::string>{"AXEnablerService: enabled AX on com.google.Chrome"});
  service.activate();
  advance(10);
  EXPECT_EQ(world.log.lines().size(), 1u);
  EXPECT_EQ(callsTo(chrome.processIdentifier()).size(), 1u);
}

// Both activations together produce exactly one write to process 0's element, and that write is
// not logged.
TEST_F(AXEnablerServiceTest, TurnsTheDesktopsSwitchOnOnceWhenActivated) {
  using Kind = desktop::AccessibilityCall::Kind;
  const desktop::AccessibilityCall switchOn{0, 0, Kind::write, "AXManualAccessibility"};
  service.activate();
  service.activate();
  EXPECT_EQ(callsTo(0), std::vector<desktop::AccessibilityCall>{switchOn});
  EXPECT_EQ(world.accessibility().applicationElement(0).otherAttributes.at("AXManualAccessibility"),
            desktop::AccessibleValue(true));
  EXPECT_TRUE(world.log.lines().empty());
}

// "Chromium" is not a known bundle identifier, so the program is recognised by its desktop entry.
// The log names it by that bundle identifier, and returning to it after one success makes no
// second read.
TEST_F(AXEnablerServiceTest, AProgramThatAnsweredIsNotAskedAgainWhenItComesBack) {
  service.activate();
  desktop::RunningApplication description;
  description.desktopEntry = "chromium.desktop";
  description.windowClass = "Chromium";
  description.localizedName = "Chromium";
  description.bundleIdentifier = "Chromium";
  const int pid = world.desktop.launchApplication(description).processIdentifier;
  const auto chromium = *appkit::Workspace::shared().runningApplication(pid);
  const auto other = launch("com.apple.TextEdit", true);
  chromium.activate();
  other.activate();
  chromium.activate();
  advance(10);
  EXPECT_EQ(world.log.lines(), std::vector<std::string>{"AXEnablerService: enabled AX on Chromium"});
  EXPECT_EQ(callsTo(pid),
            (std::vector<AccessibilityCall>{{pid, 0, AccessibilityCall::Kind::read, "AXRole"}}));
}

// Without activate() no activation is observed.
TEST_F(AXEnablerServiceTest, InactiveServiceIgnoresActivations) {
  const auto slack = launch("com.tinyspeck.slackmacgap", true);
  slack.activate();
  advance(10);
  EXPECT_TRUE(world.log.lines().empty());
}

// The first chain logs tries at 0, 0.5 and 1.0, and reactivating adds an immediate fourth. Both
// chains then run to ten tries each, giving 20 lines, so a new activation does not cancel the old
// chain.
TEST_F(AXEnablerServiceTest, EachActivationStartsItsOwnChainOfTries) {
  service.activate();
  const auto teams = launch("com.microsoft.teams", false);
  const auto other = launch("com.apple.TextEdit", true);
  teams.activate();
  world.mainLoop.loop().runUntilIdle();
  advance(1.0);  // three tries so far
  other.activate();
  teams.activate();
  world.mainLoop.loop().runUntilIdle();  // a fourth try, the new chain's first
  EXPECT_EQ(world.log.lines().size(), 4u);
  advance(10);
  EXPECT_EQ(world.log.lines().size(), 20u);
}

// The first post has no user info. The second carries 42 under the application key instead of an
// application. Neither is acted on.
TEST_F(AXEnablerServiceTest, NotificationWithoutAnApplicationDoesNothing) {
  service.activate();
  appkit::Workspace::shared().notificationCenter().post(
      appkit::Workspace::didActivateApplicationNotification);
  appkit::Workspace::shared().notificationCenter().post(appkit::Workspace::didActivateApplicationNotification,
                                                        nullptr, {{"NSWorkspaceApplicationKey", 42}});
  advance(10);
  EXPECT_TRUE(world.log.lines().empty());
}

// The action runs once synchronously, then once per 2-second interval until it has run the maximum
// of 3 times; advancing 100 s adds only the third run.
TEST(AXEnablerRetry, RunsTheActionUpToTheMaximumOnTheClock) {
  // Supplies the main loop and clock that retry schedules against.
  inline_test::HeadlessWorld world;
  int runs = 0;
  AXEnablerService::retry(3, 2.0, 0, [&] {
    ++runs;
    return false;
  });
  EXPECT_EQ(runs, 1);
  world.mainLoop.loop().advanceAndRun(*world.clock, durationFromSeconds(1.99));
  EXPECT_EQ(runs, 1);
  world.mainLoop.loop().advanceAndRun(*world.clock, durationFromSeconds(0.01));
  EXPECT_EQ(runs, 2);
  world.mainLoop.loop().advanceAndRun(*world.clock, durationFromSeconds(100));
  EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace Quillo
