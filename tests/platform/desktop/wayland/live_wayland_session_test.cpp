// Quillo in a Wayland session, started as a person starts it there: it runs through XWayland, where the
// compositor manages its main window, and says once what the session gives it.
#include <signal.h>

#include <chrono>
#include <string>

#include "tests/support/live/live_session.h"
#include "tests/support/live/quillo_program.h"
#include "tests/support/live/x_person.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/Xlib.h>

namespace {

using testsupport::live::FixtureProgram;
using testsupport::live::shownWindowsTitled;
using testsupport::live::startingQuillo;
using testsupport::live::waitUntil;

constexpr auto kStartWait = std::chrono::seconds(60);

TEST(LiveWaylandSession, QuilloStartsThroughXWaylandAndShowsItsMainWindow) {
  QUILLO_REQUIRE_LIVE_WAYLAND_SESSION();
  testsupport::live::storeSettingsFileChoosingTheNativeChat();
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);

  FixtureProgram quillo(startingQuillo(QUILLO_PROGRAM));
  ASSERT_TRUE(quillo.waitForOutput("Quillo is ready.", kStartWait)) << quillo.output();
  EXPECT_TRUE(waitUntil([&] { return shownWindowsTitled(display, "Quillo").size() == 1; }, kStartWait))
      << quillo.output();
  EXPECT_NE(quillo.output().find("through XWayland"), std::string::npos) << quillo.output();

  ::kill(quillo.pid(), SIGTERM);
  EXPECT_TRUE(quillo.waitForOutput("Quillo ended with", kStartWait)) << quillo.output();
  XCloseDisplay(display);
}

}  // namespace
