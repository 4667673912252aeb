// Quillo started a second time in a session where it runs: the second start hands over to the running
// copy and ends with success, and the running copy shows its main window again, which the person had
// closed. One copy keeps running.
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/desktop/x11/application/program_settings_file.h"
#include "tests/support/live/live_session.h"
#include "tests/support/live/x_person.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using testsupport::live::FixtureProgram;
using testsupport::live::waitUntil;

// The program as the person starts it; nothing it asks of the network leaves the machine (its requests go
// to a proxy on 127.0.0.1 that is not there), and the sanitizers' leak report at its end is not read here.
std::vector<std::string> startQuillo() {
  return {"env",       "https_proxy=http://127.0.0.1:9",        "http_proxy=http://127.0.0.1:9",
          "no_proxy=", "ASAN_OPTIONS=detect_leaks=0",           "sh",
          "-c",        "\"$0\"; echo \"Quillo ended with $?\"", QUILLO_PROGRAM};
}

// The windows the window manager manages (_NET_CLIENT_LIST) with this title, shown on the screen.
std::vector<::Window> managedWindowsTitled(Display* display, const std::string& title) {
  std::vector<::Window> found;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False),
                         0, 1024, False, XA_WINDOW, &type, &format, &count, &after, &data) != Success ||
      data == nullptr)
    return found;
  const auto* windows = reinterpret_cast<const ::Window*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, windows[i], &name) != 0 && name != nullptr) {
      if (title == name && XGetWindowAttributes(display, windows[i], &attributes) != 0 &&
          attributes.map_state == IsViewable)
        found.push_back(windows[i]);
      XFree(name);
    }
  }
  XFree(data);
  return found;
}

// The same, read so that a window gone in the meantime (a loading window, a menu) is only left out.
std::vector<::Window> shownWindowsTitled(Display* display, const std::string& title) {
  const testsupport::live::XErrorsLetPass letPass(display);
  return managedWindowsTitled(display, title);
}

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

  FixtureProgram running(startQuillo());
  ASSERT_TRUE(running.waitForOutput("Quillo is ready.", kStartWait)) << running.output();
  std::vector<::Window> mainWindows;
  ASSERT_TRUE(
      waitUntil([&] { return !(mainWindows = shownWindowsTitled(display, "Quillo")).empty(); }, kStartWait))
      << running.output();
  closeAsTheWindowManagerDoes(display, mainWindows.front());
  ASSERT_TRUE(waitUntil([&] { return shownWindowsTitled(display, "Quillo").empty(); }, kStartWait));

  FixtureProgram second(startQuillo());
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
