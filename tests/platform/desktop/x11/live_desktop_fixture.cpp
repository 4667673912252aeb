/*
 * Drives a live X11 session for tests. It fakes a person's pointer, wheel and key input through
 * XTest, reads window places and properties straight from the X server, and turns GTK and the main
 * run loop until a condition holds. Most waiting goes through serveUntil, which drains GTK events,
 * runs the main queue's due work and sleeps at most 20 ms per round. Tray icons, menus and windows
 * are waited for until they hold still or lie on top, then clicked at their centre. Screen pixels
 * are compared with the renderer's offscreen drawing, and further helpers read /proc and write
 * desktop files under the session's XDG directories.
 */
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/appkit/application.h"
#include "platform/appkit/menu_window.h"
#include "platform/render/renderer.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testsupport::live {

namespace {

// The Xlib connection beneath GDK's default display, so XTest input and server queries go over the
// same connection GTK reads its events from.
Display* xDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// Sends what the person did and waits for the server's answer: by then it has sent the events on, so when
// this program's window has them they are in its queue, and whatever is served next has them, as a
// person's key or wheel turn is there before they look at the screen again.
void sendNow(Display* display) { XSync(display, False); }

}  // namespace

bool serveUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  constexpr guint kLongestSleepMilliseconds = 20;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    foundation::RunLoop::main().runUntilIdle();
    if (condition()) return true;
    // The deadline is checked only after the condition, so a condition that comes true in the last
    // round still returns true.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    bool isWoken = false;
    const guint alarm = g_timeout_add(
        kLongestSleepMilliseconds,
        [](gpointer woken) {
          *static_cast<bool*>(woken) = true;
          return G_SOURCE_REMOVE;
        },
        &isWoken);
    // Blocks until some source dispatches: an X event, posted work or the 20 ms alarm, whichever
    // comes first.
    g_main_context_iteration(nullptr, TRUE);
    // When something else woke the loop, the alarm is still pending and would later write through
    // a pointer to this round's flag, so it is removed. When it fired, it returned G_SOURCE_REMOVE
    // and is already gone, so removing it again is skipped.
    if (!isWoken) g_source_remove(alarm);
  }
}

void movePointerTo(int x, int y) {
  // Screen -1 means the pointer's current screen; XFlush only sends the request and does not wait
  // for the server, unlike sendNow.
  XTestFakeMotionEvent(xDisplay(), -1, x, y, CurrentTime);
  XFlush(xDisplay());
}

namespace {

// Press and release go out back to back with no pause, then are flushed without waiting for the
// server's answer.
void clickButtonAt(unsigned int button, int x, int y) {
  movePointerTo(x, y);
  XTestFakeButtonEvent(xDisplay(), button, True, CurrentTime);
  XTestFakeButtonEvent(xDisplay(), button, False, CurrentTime);
  XFlush(xDisplay());
}

}  // namespace

void clickAt(int x, int y) { clickButtonAt(1, x, y); }

void rightClickAt(int x, int y) { clickButtonAt(3, x, y); }

// Left held down until releasePointerAt, so a pair of these calls makes a drag.
void pressPointerAt(int x, int y) {
  movePointerTo(x, y);
  XTestFakeButtonEvent(xDisplay(), 1, True, CurrentTime);
  XFlush(xDisplay());
}

void releasePointerAt(int x, int y) {
  movePointerTo(x, y);
  XTestFakeButtonEvent(xDisplay(), 1, False, CurrentTime);
  XFlush(xDisplay());
}

std::filesystem::path registerLoggingBrowser() {
  // Both XDG_DATA_HOME and XDG_CONFIG_HOME must be set in the environment before this is called.
  const std::filesystem::path data = std::getenv("XDG_DATA_HOME"), config = std::getenv("XDG_CONFIG_HOME");
  const auto opened = data / "opened-links.txt";
  std::filesystem::create_directories(data / "applications");
  std::filesystem::create_directories(config);
  const auto browser = data / "link-logger";
  // A shell script that appends its first argument, one line per call, to the log file; the log's
  // path is single-quoted inside the script.
  std::ofstream(browser) << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
  // owner_all replaces the file's permissions and makes the script executable by its owner.
  std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
  // %u hands the link to the script as $1; NoDisplay keeps the entry out of application menus.
  std::ofstream(data / "applications" / "link-logger.desktop")
      << "[Desktop Entry]\nType=Application\nName=Link logger\nNoDisplay=true\nExec=" << browser.string()
      << " %u\nMimeType=x-scheme-handler/https;\n";
  // Truncates any existing mimeapps.list, so this becomes the only default the session's own
  // settings name.
  std::ofstream(config / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=link-logger.desktop\n";
  return opened;
}

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void turnWheelAt(int x, int y, int notches, HeldKey held) {
  movePointerTo(x, y);
  Display* display = xDisplay();
  // Shift and Control are the only held keys mapped; none leaves the keycode 0, which skips both
  // the press and the release.
  const KeyCode modifier = held == HeldKey::shift     ? XKeysymToKeycode(display, XK_Shift_L)
                           : held == HeldKey::control ? XKeysymToKeycode(display, XK_Control_L)
                                                      : 0;
  if (modifier != 0) XTestFakeKeyEvent(display, modifier, True, CurrentTime);
  // The X server's buttons 4 and 5 are the wheel turned away and towards the person.
  const unsigned int button = notches > 0 ? 5 : 4;
  // Each notch is one press and release of the wheel button; for example, notches -2 clicks button
  // 4 twice.
  for (int i = 0; i < std::abs(notches); ++i) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
  }
  if (modifier != 0) XTestFakeKeyEvent(display, modifier, False, CurrentTime);
  // Waits for the server, unlike the clicks, which only flush.
  sendNow(display);
}

GdkRectangle settledTrayIconArea(GtkStatusIcon* icon) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  auto iconArea = [&] {
    GdkRectangle area{};
    gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr);
    return area;
  };
  G_GNUC_END_IGNORE_DEPRECATIONS
  GdkRectangle last = iconArea();
  int stillPolls = 0;
  // Each poll is one serveUntil round. The place counts as settled after 10 polls in a row with
  // the same x, y and width and a nonzero width; any change, or a zero width, starts the count
  // again.
  const bool settled = serveUntil([&] {
    const auto area = iconArea();
    const bool same = area.x == last.x && area.y == last.y && area.width == last.width;
    stillPolls = same && area.width > 0 ? stillPolls + 1 : 0;
    last = area;
    return stillPolls >= 10;
  });
  // A zero-width rectangle on timeout is what tells callers the icon never settled.
  return settled ? last : GdkRectangle{0, 0, 0, 0};
}

bool clickTrayIconUntil(GtkStatusIcon* icon, const std::function<bool()>& clicked, int* clicks,
                        bool isSecondary) {
  int made = 0;
  GdkRectangle area = settledTrayIconArea(icon);
  // Stops on a zero-width area, once `clicked` holds, or after three clicks. The area is read
  // again after each click, so a retry aims at where the icon is now; for example, area {100, 0,
  // 24, 24} is clicked at (112, 12).
  while (area.width > 0 && !clicked() && made < 3) {
    if (isSecondary)
      rightClickAt(area.x + area.width / 2, area.y + area.height / 2);
    else
      clickAt(area.x + area.width / 2, area.y + area.height / 2);
    ++made;
    serveUntil(clicked, std::chrono::seconds(4));
    area = settledTrayIconArea(icon);
  }
  if (clicks != nullptr) *clicks = made;
  return clicked();
}

void pressKey(unsigned long keySymbol, HeldKey held) {
  Display* display = xDisplay();
  // The key symbol is turned into the keycode the current keyboard map gives it.
  const KeyCode code = XKeysymToKeycode(display, keySymbol);
  KeyCode modifier = 0;
  if (held == HeldKey::shift) modifier = XKeysymToKeycode(display, XK_Shift_L);
  if (held == HeldKey::control) modifier = XKeysymToKeycode(display, XK_Control_L);
  if (modifier != 0) XTestFakeKeyEvent(display, modifier, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (modifier != 0) XTestFakeKeyEvent(display, modifier, False, CurrentTime);
  sendNow(display);
}

foundation::Point contentOrigin(const desktop::x11::GtkWindowPresenter& shown) {
  // Asked of the X server, where the window is now: the place GDK knows comes from the window manager's
  // last move that the program has read, which a busy program may not have yet.
  GdkWindow* content = gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(shown.widget())));
  int x = 0, y = 0;
  ::Window child = 0;
  // Translating fails only when the windows lie on different screens; GDK's own origin is then the
  // fallback.
  if (!XTranslateCoordinates(xDisplay(), gdk_x11_window_get_xid(content), DefaultRootWindow(xDisplay()), 0, 0,
                             &x, &y, &child)) {
    gdk_window_get_origin(content, &x, &y);
  }
  return {static_cast<double>(x), static_cast<double>(y)};
}

std::optional<std::vector<long>> frameExtents(const desktop::x11::GtkWindowPresenter& shown) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::vector<long>> extents;
  // Xlib hands format-32 property data to the client as an array of long, so four of them are read
  // as longs. The result stays empty until the window manager has set all four values.
  if (XGetWindowProperty(xDisplay(), static_cast<::Window>(shown.xWindow()),
                         XInternAtom(xDisplay(), "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count == 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    extents = std::vector<long>(values, values + 4);
  }
  if (data != nullptr) XFree(data);
  return extents;
}

bool waitUntilOnTopAt(const desktop::x11::GtkWindowPresenter& shown, int x, int y) {
  const auto target = static_cast<::Window>(shown.xWindow());
  return serveUntil([&] {
    // The windows the point lies in, from the top level down, as the server finds them for the pointer
    // (their input shapes included).
    Display* display = xDisplay();
    ::Window parent = DefaultRootWindow(display), child = 0;
    int atX = x, atY = y;
    // Each call finds the child of `parent` that holds the point, so the walk descends from the
    // root through any window-manager frame until no window holds the point.
    while (XTranslateCoordinates(display, DefaultRootWindow(display), parent, x, y, &atX, &atY, &child) &&
           child != 0) {
      if (child == target) return true;
      parent = child;
    }
    return false;
  });
}

void clickIn(const desktop::x11::GtkWindowPresenter& shown, foundation::Point point) {
  const auto origin = contentOrigin(shown);
  const int x = static_cast<int>(origin.x + point.x), y = static_cast<int>(origin.y + point.y);
  // The click is made after the wait whether or not the window came on top; the point is truncated
  // to whole pixels, for example origin (100, 50) plus (10.7, 5.2) gives (110, 55).
  waitUntilOnTopAt(shown, x, y);
  clickAt(x, y);
}

void waitForOpenMenu(desktop::x11::X11Desktop& live, std::shared_ptr<appkit::MenuWindow>& menu,
                     desktop::x11::GtkWindowPresenter*& shown) {
  // The menu is looked up again each round, so a menu replaced while opening is followed. A fatal
  // assertion here returns only from this function, which is why the caller wraps it in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(serveUntil([&] {
    menu = appkit::MenuWindow::current();
    shown = menu ? live.windowServer().presenter(menu->windowNumber()) : nullptr;
    return shown != nullptr && gtk_widget_get_mapped(shown->widget());
  }));
}

void chooseFromOpenMenu(desktop::x11::X11Desktop& live, const std::string& title) {
  std::shared_ptr<appkit::MenuWindow> menu;
  desktop::x11::GtkWindowPresenter* shown = nullptr;
  ASSERT_NO_FATAL_FAILURE(waitForOpenMenu(live, menu, shown));
  const auto& items = menu->menu()->items();
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Later matches overwrite earlier ones, so with duplicate titles the last item is chosen.
    if (items[i]->title() == title) index = i;
  }
  ASSERT_TRUE(index.has_value()) << "no item " << title;
  const auto row = menu->menuView().rectOfItem(*index);
  clickIn(*shown, {row.midX(), row.midY()});
  ASSERT_TRUE(serveUntil([] { return appkit::MenuWindow::current() == nullptr; }));
}

std::set<pid_t> descendantsNamed(const std::string& name) {
  std::map<pid_t, pid_t> parents;
  std::map<pid_t, std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto file = entry.path().filename().string();
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command name lies between the first '(' and the last ')', since it may itself contain
    // parentheses; state and parent PID follow after ") ".
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (state == 'Z') continue;  // ended, not yet reaped
    const pid_t pid = std::stoi(file);
    parents[pid] = parent;
    names[pid] = line.substr(open + 1, close - open - 1);
  }
  std::set<pid_t> found;
  for (const auto& [pid, command] : names) {
    // Prefix match. The kernel keeps a command name to at most 15 characters, so a longer `name`
    // never matches.
    if (command.rfind(name, 0) != 0) continue;
    // Walks up through parents until it reaches this process; a parent missing from the map reads
    // as 0, and the walk also stops at 1, which ends it. This process itself is never included.
    for (pid_t up = parents[pid]; up > 1; up = parents[up]) {
      if (up == getpid()) {
        found.insert(pid);
        break;
      }
    }
  }
  return found;
}

std::optional<foundation::Point> activeWindowOriginOf(pid_t process) {
  Display* display = xDisplay();
  // Reads a single 32-bit property value, which Xlib returns as an unsigned long; 0 when the
  // property is absent or holds something else.
  const auto numberProperty = [&](::Window window, const char* name, Atom type) -> unsigned long {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long number = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && count == 1)
      number = *reinterpret_cast<const unsigned long*>(data);
    if (data != nullptr) XFree(data);
    return number;
  };
  const ::Window active = numberProperty(DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (active == 0 || static_cast<pid_t>(numberProperty(active, "_NET_WM_PID", XA_CARDINAL)) != process)
    return std::nullopt;
  int x = 0, y = 0;
  ::Window child = 0;
  // The active window's own (0, 0) is translated to root coordinates, so the result is the corner
  // of its content and not of any frame.
  if (!XTranslateCoordinates(display, active, DefaultRootWindow(display), 0, 0, &x, &y, &child))
    return std::nullopt;
  return foundation::Point{double(x), double(y)};
}

std::shared_ptr<appkit::StyledWindow> applicationWindowTitled(const std::string& title) {
  for (const auto& window : appkit::Application::shared().windows())
    if (window->title() == title) return window;
  return nullptr;
}

bool drawAgainAndWait(desktop::x11::GtkWindowPresenter& shown) {
  int draws = 0;
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(shown.widget()));
  const gulong handler =
      g_signal_connect_after(content, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) {
                               ++*static_cast<int*>(count);
                               return FALSE;
                             }),
                             &draws);
  shown.setNeedsDisplay();
  const bool isDrawn = serveUntil([&] { return draws > 0; });
  // Disconnected before returning because the handler writes into `draws`, a local of this call.
  g_signal_handler_disconnect(content, handler);
  // Waits until the server has handled the drawing requests, so a screen grab that follows sees
  // them.
  XSync(xDisplay(), False);
  return isDrawn;
}

int differingPixels(const desktop::x11::GtkWindowPresenter& shown, bool reports) {
  constexpr int kColourStep = 8;
  const auto canvas = render::Renderer().draw(*shown.window());
  const auto origin = contentOrigin(shown);
  // Grabbed from the root window, so any window overlapping the content shows up as differing
  // pixels.
  XImage* image = XGetImage(xDisplay(), DefaultRootWindow(xDisplay()), static_cast<int>(origin.x),
                            static_cast<int>(origin.y), static_cast<unsigned>(canvas.pixelsWide()),
                            static_cast<unsigned>(canvas.pixelsHigh()), AllPlanes, ZPixmap);
  // -1 when no image came back, which callers checking for 0 count as not matching.
  if (image == nullptr) return -1;
  int differing = 0;
  for (int y = 0; y < canvas.pixelsHigh(); ++y) {
    for (int x = 0; x < canvas.pixelsWide(); ++x) {
      const unsigned long onScreen = XGetPixel(image, x, y);
      const std::uint32_t drawn = canvas.pixel(x, y);
      // Compares red, green and blue in turn. A pixel counts once, at its first channel more than
      // 8 levels apart: for example, 0x102030 against 0x10203A differs by 10 in blue and counts,
      // while 0x10202A (6 apart) does not.
      for (int shift : {16, 8, 0}) {
        const int difference = std::abs(static_cast<int>((onScreen >> shift) & 0xFF) -
                                        static_cast<int>((drawn >> shift) & 0xFF));
        if (difference > kColourStep) {
          if (reports && differing < 5)
            ADD_FAILURE() << "at " << x << "," << y << std::hex << " the screen shows " << onScreen
                          << ", the renderer drew " << drawn;
          ++differing;
          break;
        }
      }
    }
  }
  XDestroyImage(image);
  return differing;
}

bool showsWhatItDraws(desktop::x11::GtkWindowPresenter& shown) {
  constexpr int kLooks = 3;
  // With three looks, the first two are silent and retried; only the third reports what differs.
  for (int look = 1; look < kLooks; ++look) {
    if (drawAgainAndWait(shown) && differingPixels(shown, false) == 0) return true;
  }
  return drawAgainAndWait(shown) && differingPixels(shown) == 0;
}

}  // namespace testsupport::live
