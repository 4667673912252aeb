// Quillo started a second time in a session where it runs: the second start hands over to the running
// copy and ends with success, and the running copy shows its main window again, which the person had
// closed. One copy keeps running.
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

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

// Asks a window to close as the window manager's close button does (WM_DELETE_WINDOW).
void closeAsTheWindowManagerDoes(Display* display, ::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

TEST(LiveProgram, ASecondStartHandsOverToTheRunningCopyWhichShowsItsClosedMainWindowAgain) {
  QUILLO_REQUIRE_LIVE_SESSION();
  testsupport::live::storeSettingsFileChoosingTheNativeChat();
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  constexpr auto kStartWait = std::chrono::seconds(60);

  FixtureProgram running(startingQuillo(QUILLO_PROGRAM));
  ASSERT_TRUE(running.waitForOutput("Quillo is ready.", kStartWait)) << running.output();
  std::vector<unsigned long> mainWindows;
  ASSERT_TRUE(
      waitUntil([&] { return !(mainWindows = shownWindowsTitled(display, "Quillo")).empty(); }, kStartWait))
      << running.output();
  closeAsTheWindowManagerDoes(display, mainWindows.front());
  ASSERT_TRUE(waitUntil([&] { return shownWindowsTitled(display, "Quillo").empty(); }, kStartWait));

  FixtureProgram second(startingQuillo(QUILLO_PROGRAM));
  ASSERT_TRUE(second.waitForOutput("Quillo ended with", kStartWait)) << second.output();
  EXPECT_NE(second.output().find("Quillo is already running"), std::string::npos) << second.output();
  EXPECT_NE(second.output().find("Quillo ended with 0"), std::string::npos) << second.output();
  EXPECT_EQ(second.output().find("Quillo is ready."), std::string::npos) << second.output();

  // The running copy shows its main window again, and runs on.
  EXPECT_TRUE(waitUntil([&] { return shownWindowsTitled(display, "Quillo").size() == 1; }, kStartWait))
      << running.output();
  EXPECT_TRUE(running.isRunning());
  ::kill(running.pid(), SIGTERM);
  EXPECT_TRUE(waitUntil([&] { return !running.isRunning(); }, kStartWait));
  XCloseDisplay(display);
}

}  // namespace
