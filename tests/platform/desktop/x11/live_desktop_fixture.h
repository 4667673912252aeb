// The live X11 desktop opened on the test's private display, and turning its loop until something shows.
#pragma once

#include <gtk/gtk.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/appkit/menu_window.h"
#include "platform/appkit/styled_window.h"
#include "platform/desktop/desktop_choice.h"
#include "platform/desktop/x11/gtk_window.h"
#include "platform/desktop/x11/x11_desktop.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/live/live_session.h"

namespace testsupport::live {

// Serves the display's events and the main queue's due work until `condition` holds; false when it did
// not within the deadline. Between looks it sleeps in the main loop, woken by the next event (from the X
// server, the accessibility bus, work posted to the main queue) or after a short while at the latest, for
// what changes without one (a file, another thread's result).
bool serveUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kLongestWait);

// The person, through the X server (XTest): moves the pointer to a point of the display (pixels from its
// top-left corner), clicks there with the first button, presses and releases a key (an X key symbol),
// optionally with Shift or Ctrl held.
void movePointerTo(int x, int y);
void clickAt(int x, int y);
// The same with the secondary (third) button.
void rightClickAt(int x, int y);
// The first button pressed at a point and held, and let go at a point (the pointer moved there first).
void pressPointerAt(int x, int y);
void releasePointerAt(int x, int y);
enum class HeldKey { none, shift, control };
// Turns the scroll wheel over the screen point: `notches` towards the person (down) when positive, away when
// negative; with Shift held, the wheel scrolls sideways.
void turnWheelAt(int x, int y, int notches, HeldKey held = HeldKey::none);
void pressKey(unsigned long keySymbol, HeldKey held = HeldKey::none);

// Where a tray icon is on the display (pixels from its top-left corner) once the tray has placed it: the
// tray may still be placing itself when the icon is embedded, so this waits until the icon's place has
// held still for a few polls. Empty when it never did.
GdkRectangle settledTrayIconArea(GtkStatusIcon* icon);
// Clicks a tray icon as a person would, until `clicked` holds: the tray may still be placing itself when the
// icon is embedded, so this waits until the icon's place has held still for a few polls, and clicks again
// where the icon now is should a busy machine have moved it under the click (at most three clicks). The
// number of clicks made goes to `clicks` when given; false when `clicked` never held. With `isSecondary`,
// the clicks are made with the secondary button.
bool clickTrayIconUntil(GtkStatusIcon* icon, const std::function<bool()>& clicked, int* clicks = nullptr,
                        bool isSecondary = false);

// The top-left corner of a shown window's content on the display.
foundation::Point contentOrigin(const desktop::x11::GtkWindowPresenter& shown);
// The window manager's frame around a shown window (_NET_FRAME_EXTENTS: left, right, top, bottom), once it
// says; all zero for a window it draws nothing around.
std::optional<std::vector<long>> frameExtents(const desktop::x11::GtkWindowPresenter& shown);
// Clicks, as a person does, at a point of a shown window's content (from the content's top-left corner).
void clickIn(const desktop::x11::GtkWindowPresenter& shown, foundation::Point point);
// Waits, as a person looks before clicking, until the shown window is what the pointer would reach at the
// display point (x, y): another window over it (one still settling as it appears) is waited out. Returns
// whether it is.
bool waitUntilOnTopAt(const desktop::x11::GtkWindowPresenter& shown, int x, int y);
// Draws a shown window again and waits until the drawing has reached the X server.
bool drawAgainAndWait(desktop::x11::GtkWindowPresenter& shown);
// Waits until the open menu's window is on the display; the menu and what shows it.
void waitForOpenMenu(desktop::x11::X11Desktop& live, std::shared_ptr<appkit::MenuWindow>& menu,
                     desktop::x11::GtkWindowPresenter*& shown);
// Waits until the open menu's window is on the display and clicks the item with this title there, as a
// person picks from a menu, then until the menu has closed.
void chooseFromOpenMenu(desktop::x11::X11Desktop& live, const std::string& title);
// The pixels of a shown window on the screen more than a few colour levels away from the renderer's
// offscreen image of its window. Soft edges (shadows, anti-aliasing) come out a few levels apart on the
// X server's 24-bit surface; anything drawn in the wrong place or colour differs by far more.
// The first few are reported as test failures unless `reports` is false.
int differingPixels(const desktop::x11::GtkWindowPresenter& shown, bool reports = true);
// Whether the shown window on the screen is, pixel for pixel, what the renderer draws of it once drawn
// again. A window still settling where the window manager moved it, or whose state changed between the
// drawing and the look, is drawn again and looked at again, a few times at most; the last look reports
// what differs.
bool showsWhatItDraws(desktop::x11::GtkWindowPresenter& shown);

// The running processes descending from this one (the helpers a library started, say) whose command name
// starts with `name`; one that has ended and waits to be reaped is not among them.
std::set<pid_t> descendantsNamed(const std::string& name);

// Where the window that the window manager names active shows its content on the display (the top-left
// corner, pixels), when that window belongs to the process; nothing otherwise.
std::optional<foundation::Point> activeWindowOriginOf(pid_t process);

// The application's window with this title, shown or not; null when it has none.
std::shared_ptr<appkit::StyledWindow> applicationWindowTitled(const std::string& title);

// A browser for https links that only writes down each address it is given, made the desktop's default
// one in the session's own settings ($XDG_DATA_HOME and $XDG_CONFIG_HOME); returns the file it writes to.
std::filesystem::path registerLoggingBrowser();
// The contents of a file; empty when it cannot be read.
std::string contentsOf(const std::filesystem::path& file);

class LiveDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLO_REQUIRE_LIVE_SESSION();
    live = desktop::x11::X11Desktop::open(desktop::processEnvironment());
    scope = std::make_unique<desktop::Desktop::Scope>(*live);
    // The person has the caret's blinking switched off: a picture of the screen compared with the
    // renderer's own never catches the caret between its two phases.
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
  }
  void TearDown() override {
    scope.reset();
    live.reset();
  }

  // What shows a window of the application on the display; null while it is not there.
  desktop::x11::GtkWindowPresenter* presenterOf(const appkit::StyledWindow& window) const {
    return live->windowServer().presenter(window.windowNumber());
  }
  // Whether the application's window with this title has the X input focus.
  bool isActive(const std::string& title) const {
    const auto window = applicationWindowTitled(title);
    auto* presenter = window ? presenterOf(*window) : nullptr;
    return presenter != nullptr && gtk_window_is_active(GTK_WINDOW(presenter->widget()));
  }

  foundation::ScopedMainRunLoop mainLoop;
  std::unique_ptr<desktop::x11::X11Desktop> live;
  std::unique_ptr<desktop::Desktop::Scope> scope;
};

}  // namespace testsupport::live
