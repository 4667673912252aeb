// The popover opened by a click on the status item's icon, as people have it: the tray along each edge of
// the screen, and the keyboard with the main window, with another program, or in the popover just after a
// message's menu was used there. Every single click opens the popover, beside the icon and inside the
// screen; the figures (clicks that opened it out of clicks made) are printed for each arrangement.
#include <gtk/gtk.h>

#include <iostream>
#include <string>
#include <tuple>

#include "Quillo/chat_model/conversation.h"
#include "Quillo/chat_model/message.h"
#include "Quillo/chat_model/settings_keys.h"
#include "platform/appkit/popover.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/hosting.h"
#include "platform/ui/hosting_controller.h"
#include "platform/ui/inspector.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/application/live_application_fixture.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/live/live_session.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using testsupport::live::FixtureProgram;
using testsupport::live::serveUntil;

namespace q = ui::testing;

enum class Edge { top, bottom, left, right };
enum class Focus { mainWindow, otherProgram, afterMessageMenu };

const char* edgeName(Edge edge) {
  switch (edge) {
    case Edge::top:
      return "top";
    case Edge::bottom:
      return "bottom";
    case Edge::left:
      return "left";
    case Edge::right:
      break;
  }
  return "right";
}

const char* focusName(Focus focus) {
  switch (focus) {
    case Focus::mainWindow:
      return "MainWindow";
    case Focus::otherProgram:
      return "OtherProgram";
    case Focus::afterMessageMenu:
      break;
  }
  return "AfterMessageMenu";
}

// How ctest names each arrangement.
void PrintTo(Edge edge, std::ostream* out) { *out << edgeName(edge); }
void PrintTo(Focus focus, std::ostream* out) { *out << focusName(focus); }

constexpr int kClicks = 10;
// A popover beside the icon touches the icon's side, or the tray's edge a few pixels beyond it.
constexpr int kNearness = 4;

// The title of the window the window manager names active; empty when none.
std::string activeWindowTitle(Display* display) {
  auto property = [&](::Window window, const char* name, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        data != nullptr) {
      // Xlib hands out 32-bit items as longs.
      const unsigned long itemSize = format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8);
      value.assign(reinterpret_cast<const char*>(data), count * itemSize);
    }
    if (data != nullptr) XFree(data);
    return value;
  };
  const std::string active = property(DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (active.size() < sizeof(::Window)) return "";
  const ::Window window = *reinterpret_cast<const ::Window*>(active.data());
  if (window == 0) return "";
  const testsupport::live::XErrorsLetPass letPass(display);
  return property(window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
}

// Asks the window manager to bring the window of that title forward with the keyboard, as a task switcher
// (a pager) does for a person's choice.
void activateWindowTitled(Display* display, const std::string& title) {
  const testsupport::live::XErrorsLetPass letPass(display);
  const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 1024, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) != Success ||
      data == nullptr)
    return;
  const auto* windows = reinterpret_cast<const ::Window*>(data);
  for (unsigned long index = 0; index < count; ++index) {
    XTextProperty text{};
    const bool matches = XGetWMName(display, windows[index], &text) != 0 && text.value != nullptr &&
                         title == reinterpret_cast<const char*>(text.value);
    if (text.value != nullptr) XFree(text.value);
    if (!matches) continue;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = windows[index];
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the person's choice
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
  }
  XFree(data);
  XFlush(display);
}

class LiveTrayClicks : public testsupport::live::LiveApplicationTest,
                       public ::testing::WithParamInterface<std::tuple<Edge, Focus>> {
 protected:
  // The tray along the edge, its icons at the end the person expects: a short bar at the right end of the
  // top or bottom, a bar the whole height of a side with the icons at its top.
  std::vector<std::string> trayCommand() const {
    const Edge edge = std::get<0>(GetParam());
    if (edge == Edge::left || edge == Edge::right) {
      return {"trayer",  "--edge",  edgeName(edge), "--align",  "left", "--widthtype",
              "percent", "--width", "100",          "--height", "24"};
    }
    return {"trayer",      "--edge",  edgeName(edge), "--align", "right",
            "--widthtype", "request", "--height",     "24"};
  }

  desktop::x11::GtkWindowPresenter* popoverPresenter() const {
    const auto& window = delegate->popover->window();
    return window ? presenterOf(*window) : nullptr;
  }
  bool isPopoverOnScreen() const {
    auto* shown = popoverPresenter();
    return delegate->popover->isShown() && shown != nullptr && gtk_widget_get_mapped(shown->widget()) &&
           delegate->popover->window()->isKeyWindow();
  }
  bool isPopoverGone() const {
    auto* shown = popoverPresenter();
    return !delegate->popover->isShown() && (shown == nullptr || !gtk_widget_get_mapped(shown->widget()));
  }

  // One click on the icon where the tray shows it; whether the popover came and stayed, drawn.
  bool clickOpensPopover() {
    const GdkRectangle area = testsupport::live::settledTrayIconArea(icon);
    if (area.width <= 0) return false;
    testsupport::live::clickAt(area.x + area.width / 2, area.y + area.height / 2);
    if (!serveUntil([&] { return isPopoverOnScreen(); }, std::chrono::seconds(4))) return false;
    // A popover that goes as soon as it came is no popover to the person: it must still be there once
    // its picture has reached the screen.
    if (!testsupport::live::drawAgainAndWait(*popoverPresenter())) return false;
    if (!isPopoverOnScreen()) return false;
    expectBesideIconInsideScreen(area);
    return true;
  }

  void expectBesideIconInsideScreen(const GdkRectangle& icon) {
    auto* shown = popoverPresenter();
    const auto origin = testsupport::live::contentOrigin(*shown);
    const auto size = delegate->popover->window()->frame().size;
    const int left = static_cast<int>(origin.x), top = static_cast<int>(origin.y);
    const int right = left + static_cast<int>(size.width), bottom = top + static_cast<int>(size.height);
    SCOPED_TRACE("popover at " + std::to_string(left) + "," + std::to_string(top) + " to " +
                 std::to_string(right) + "," + std::to_string(bottom) + "; icon at " +
                 std::to_string(icon.x) + "," + std::to_string(icon.y) + " size " +
                 std::to_string(icon.width) + "x" + std::to_string(icon.height));
    GdkRectangle screen{};
    gdk_monitor_get_geometry(gdk_display_get_monitor_at_point(gdk_display_get_default(), icon.x, icon.y),
                             &screen);
    EXPECT_GE(left, screen.x);
    EXPECT_GE(top, screen.y);
    EXPECT_LE(right, screen.x + screen.width);
    EXPECT_LE(bottom, screen.y + screen.height);
    const bool acrossIcon = left < icon.x + icon.width && right > icon.x;
    const bool alongIcon = top < icon.y + icon.height && bottom > icon.y;
    switch (std::get<0>(GetParam())) {
      case Edge::top:
        EXPECT_TRUE(acrossIcon);
        EXPECT_NEAR(top, icon.y + icon.height, kNearness);
        break;
      case Edge::bottom:
        EXPECT_TRUE(acrossIcon);
        EXPECT_NEAR(bottom, icon.y, kNearness);
        break;
      case Edge::left:
        EXPECT_TRUE(alongIcon);
        EXPECT_NEAR(left, icon.x + icon.width, kNearness);
        break;
      case Edge::right:
        EXPECT_TRUE(alongIcon);
        EXPECT_NEAR(right, icon.x, kNearness);
        break;
    }
  }

  void closePopoverWithEscape() {
    testsupport::live::pressKey(XK_Escape);
    ASSERT_TRUE(serveUntil([&] { return isPopoverGone(); }));
  }

  // The person deletes the reply `text` through its menu in the open popover.
  void deleteThroughMessageMenu(const std::string& text) {
    auto controller =
        std::dynamic_pointer_cast<ui::HostingController>(delegate->popover->contentViewController());
    ASSERT_NE(controller, nullptr);
    auto hosting = std::dynamic_pointer_cast<ui::HostingView>(controller->view());
    ASSERT_NE(hosting, nullptr);
    q::Inspector content(hosting);
    std::shared_ptr<appkit::View> row;
    ASSERT_TRUE(serveUntil([&] {
      content.settle();
      if (!content.exists(q::text(text))) return false;
      for (auto node = content.find(q::text(text)).parent(); node && !row; node = node->parent())
        row = std::dynamic_pointer_cast<ui::ContextMenuHost>(hosting->platformView(node->node()));
      return row != nullptr;
    })) << content.dump();
    auto* shown = popoverPresenter();
    const auto frame = row->convertRectToView(row->bounds(), nullptr);
    const auto origin = testsupport::live::contentOrigin(*shown);
    const int x = static_cast<int>(origin.x + frame.midX()), y = static_cast<int>(origin.y + frame.midY());
    ASSERT_TRUE(testsupport::live::waitUntilOnTopAt(*shown, x, y));
    testsupport::live::rightClickAt(x, y);
    testsupport::live::chooseFromOpenMenu(*live, "Delete");
    ASSERT_TRUE(serveUntil([&] {
      content.settle();
      return !content.exists(q::text(text));
    }));
  }

  std::shared_ptr<Quillo::StatusBarDelegate> delegate;
  GtkStatusIcon* icon = nullptr;
};

TEST_P(LiveTrayClicks, EveryClickOnTheIconOpensThePopoverBesideItInsideTheScreen) {
  const auto [edge, focus] = GetParam();
  // Replies to delete through their menus, one a click.
  std::vector<Quillo::Message> messages;
  for (int reply = 0; reply < kClicks; ++reply) {
    messages.emplace_back(Quillo::Role::user, "Question " + std::to_string(reply));
    messages.emplace_back(Quillo::Role::assistant, "Reply " + std::to_string(reply));
  }
  Defaults::set(Quillo::Keys::mainConversations(),
                Quillo::Conversation(foundation::UUID(), messages, "ChatGPT", ""));
  FixtureProgram tray(trayCommand());
  ASSERT_TRUE(tray.isStarted());
  apptest::LaunchedApplication launched;
  delegate = launched.delegate();
  ASSERT_NE(delegate, nullptr);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  icon = live->statusBar().trayIcon(delegate->statusBarItem()->itemNumber());
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_status_icon_is_embedded(icon); })) << tray.output();
  G_GNUC_END_IGNORE_DEPRECATIONS
  // The main window opens at launch and takes the keyboard.
  ASSERT_TRUE(serveUntil([&] { return isActive("Quillo"); }));

  std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), &XCloseDisplay);
  ASSERT_NE(display, nullptr);
  std::unique_ptr<FixtureProgram> other;
  if (focus == Focus::otherProgram) {
    other = std::make_unique<FixtureProgram>(
        std::vector<std::string>{QUILLO_FIXTURE_CLIPBOARD_TOOL, "window", "Another Program"});
    ASSERT_TRUE(other->waitForOutput("ready"));
    // The person chooses it in the task switcher.
    ASSERT_TRUE(serveUntil([&] {
      if (activeWindowTitle(display.get()) == "Another Program") return true;
      activateWindowTitled(display.get(), "Another Program");
      return false;
    })) << "the active window is \""
        << activeWindowTitle(display.get()) << "\"";
  }

  int opened = 0;
  int stayedOpen = 0;  // after a message's menu did its work
  for (int click = 0; click < kClicks; ++click) {
    SCOPED_TRACE("click " + std::to_string(click + 1));
    if (focus == Focus::afterMessageMenu) {
      ASSERT_TRUE(testsupport::live::clickTrayIconUntil(icon, [&] { return isPopoverOnScreen(); }));
      // The newest reply, in view at the foot of the chat.
      ASSERT_NO_FATAL_FAILURE(deleteThroughMessageMenu("Reply " + std::to_string(kClicks - 1 - click)));
      // The person closes the popover, when the menu's work left it open.
      if (isPopoverOnScreen()) ++stayedOpen;
      if (!isPopoverGone()) {
        ASSERT_NO_FATAL_FAILURE(closePopoverWithEscape());
      }
    } else if (focus == Focus::mainWindow) {
      ASSERT_TRUE(serveUntil([&] { return isActive("Quillo"); }));
    } else {
      ASSERT_TRUE(serveUntil([&] { return activeWindowTitle(display.get()) == "Another Program"; }));
    }
    if (clickOpensPopover()) {
      ++opened;
      ASSERT_NO_FATAL_FAILURE(closePopoverWithEscape());
    } else {
      ADD_FAILURE() << "the click did not open the popover";
      ASSERT_TRUE(serveUntil([&] { return isPopoverGone(); }));
    }
  }
  std::cout << "tray clicks, tray at the " << edgeName(edge) << ", focus " << focusName(focus) << ": opened "
            << opened << " of " << kClicks << std::endl;
  EXPECT_EQ(opened, kClicks);
  if (focus == Focus::afterMessageMenu) {
    std::cout << "the popover stayed open after its message menu " << stayedOpen << " of " << kClicks
              << " times" << std::endl;
    EXPECT_EQ(stayedOpen, kClicks);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, LiveTrayClicks,
    ::testing::Combine(::testing::Values(Edge::top, Edge::bottom, Edge::left, Edge::right),
                       ::testing::Values(Focus::mainWindow, Focus::otherProgram, Focus::afterMessageMenu)),
    [](const ::testing::TestParamInfo<std::tuple<Edge, Focus>>& info) {
      return std::string(edgeName(std::get<0>(info.param))) + focusName(std::get<1>(info.param));
    });

}  // namespace
