// Quillo on the live desktop, used as a person would through the X server: its status item in the tray,
// a click there opening the popover, a prompt typed and sent with Return to the scripted chat service,
// the streamed reply drawn on the screen as the renderer draws it, and Ctrl-Q quitting; and the program
// as built, started beside a tray and quit, saying nothing of GTK's warnings.
#include <gtk/gtk.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "Quillo/chat_model/settings_keys.h"
#include "platform/appkit/application.h"
#include "platform/appkit/controls.h"
#include "platform/appkit/popover.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/hosting_controller.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/live/application_suppressions.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using testsupport::live::FixtureProgram;
using testsupport::live::HeldKey;
using testsupport::live::LiveDesktopTest;
using testsupport::live::pressKey;
using testsupport::live::serveUntil;

namespace q = ui::testing;

// The first editable text of a hierarchy (the popover's prompt field).
std::shared_ptr<appkit::View> firstEditableView(const std::shared_ptr<appkit::View>& view) {
  if (!view || view->isHidden()) return nullptr;
  auto* text = dynamic_cast<appkit::TextView*>(view.get());
  auto* field = dynamic_cast<appkit::TextField*>(view.get());
  if ((text != nullptr && text->acceptsFirstResponder()) ||
      (field != nullptr && field->acceptsFirstResponder()))
    return view;
  for (const auto& subview : view->subviews())
    if (auto found = firstEditableView(subview)) return found;
  return nullptr;
}

class LiveApplication : public LiveDesktopTest {
 protected:
  void SetUp() override {
    LiveDesktopTest::SetUp();
    if (IsSkipped()) return;
    render::installPangoTextMeasurer();
    apptest::freshApplicationPointedAtServices();
    // The native chat, not the chat service's web page.
    Defaults::set(Quillo::Keys::showNative(), true);
  }
  void TearDown() override {
    appkit::Application::shared().resetForTesting();
    foundation::RunLoop::main().runUntilIdle();
    LiveDesktopTest::TearDown();
  }
};

TEST_F(LiveApplication, StatusItemPopoverPromptStreamedReplyAndCtrlQ) {
  apptest::replyWith({"Hello", " from", " the", " service"});
  FixtureProgram tray(
      {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
  ASSERT_TRUE(tray.isStarted());
  apptest::LaunchedApplication launched;
  auto delegate = launched.delegate();
  ASSERT_NE(delegate, nullptr);

  // The status item in the tray.
  const auto itemNumber = delegate->statusBarItem()->itemNumber();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStatusIcon* icon = live->statusBar().trayIcon(itemNumber);
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_status_icon_is_embedded(icon); })) << tray.output();
  G_GNUC_END_IGNORE_DEPRECATIONS

  // A click on it opens the popover, an undecorated window by the icon.
  ASSERT_TRUE(testsupport::live::clickTrayIconUntil(icon, [&] { return delegate->popover->isShown(); }));
  auto popoverWindow = delegate->popover->window();
  auto* shown = live->windowServer().presenter(popoverWindow->windowNumber());
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(shown->widget())));

  // A prompt typed into its field and sent with Return.
  std::shared_ptr<appkit::View> field;
  ASSERT_TRUE(
      serveUntil([&] { return (field = firstEditableView(popoverWindow->contentView())) != nullptr; }));
  const auto fieldFrame = field->convertRectToView(field->bounds(), nullptr);
  ASSERT_TRUE(serveUntil([&] { return popoverWindow->isKeyWindow(); }));
  const auto origin = testsupport::live::contentOrigin(*shown);
  testsupport::live::clickAt(static_cast<int>(origin.x + fieldFrame.midX()),
                             static_cast<int>(origin.y + fieldFrame.midY()));
  for (unsigned long key : {XK_h, XK_i}) pressKey(key);
  pressKey(XK_Return);

  // The streamed reply arrives and is drawn.
  auto controller =
      std::dynamic_pointer_cast<ui::HostingController>(delegate->popover->contentViewController());
  ASSERT_NE(controller, nullptr);
  ui::testing::Inspector popover(std::dynamic_pointer_cast<ui::HostingView>(controller->view()));
  ASSERT_TRUE(serveUntil([&] {
    popover.settle();
    return popover.exists(q::text("Hello from the service"));
  })) << popover.dump();
  // Compared clear of the tray's panel, which stands above the popover's top edge.
  popoverWindow->setFrameOrigin({popoverWindow->frame().minX(), popoverWindow->frame().minY() - 40});
  ASSERT_TRUE(serveUntil([&] { return testsupport::live::contentOrigin(*shown).y >= 40; }));
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
  EXPECT_EQ(testsupport::live::differingPixels(*shown), 0);

  // Ctrl-Q quits.
  pressKey(XK_q, HeldKey::control);
  EXPECT_TRUE(serveUntil([] { return appkit::Application::shared().isTerminating(); }));
}

// The first window of the display that is shown and `matches` (given the display and the window), if any.
std::optional<::Window> shownWindow(const std::function<bool(Display*, ::Window)>& matches) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  std::optional<::Window> found;
  std::vector<::Window> pending{DefaultRootWindow(display)};
  while (!pending.empty() && !found) {
    const ::Window window = pending.back();
    pending.pop_back();
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable &&
        matches(display, window))
      found = window;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count; ++i) pending.push_back(children[i]);
      if (children != nullptr) XFree(children);
    }
  }
  XCloseDisplay(display);
  return found;
}

// A top-level window of that title (its window manager's frame holds it).
std::optional<::Window> windowTitled(const std::string& title) {
  return shownWindow([&](Display* display, ::Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
    const bool isTitled = title == name;
    XFree(name);
    return isTitled;
  });
}

// An icon embedded in a tray: a window of the XEmbed protocol.
std::optional<::Window> trayIcon() {
  return shownWindow([](Display* display, ::Window window) {
    const Atom embedInfo = XInternAtom(display, "_XEMBED_INFO", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool hasInfo = XGetWindowProperty(display, window, embedInfo, 0, 2, False, AnyPropertyType, &type,
                                            &format, &count, &after, &data) == Success &&
                         data != nullptr && count > 0;
    if (data != nullptr) XFree(data);
    return hasInfo;
  });
}

// Pings a program's window as a window manager does (_NET_WM_PING) and waits for the answer, which the
// program sends once it has handled every event that reached it before the ping.
bool answersPing(::Window window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const ::Window root = DefaultRootWindow(display);
  // The answer goes to the root window, to those who listen there.
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  const long stamp = 0x51ED;  // ours, where a window manager would put a time
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = stamp;
  event.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  bool isAnswered = false;
  testsupport::live::waitUntil(
      [&] {
        while (!isAnswered && XPending(display) > 0) {
          XEvent answer;
          XNextEvent(display, &answer);
          isAnswered = answer.type == ClientMessage && answer.xclient.message_type == protocols &&
                       answer.xclient.data.l[0] == static_cast<long>(ping) &&
                       answer.xclient.data.l[1] == stamp &&
                       answer.xclient.data.l[2] == static_cast<long>(window);
        }
        return isAnswered;
      },
      std::chrono::seconds(30));
  XCloseDisplay(display);
  return isAnswered;
}

TEST(LiveProgram, StartingBesideATrayAndQuittingPrintsNoGtkWarning) {
  QUILLO_REQUIRE_LIVE_SESSION();
  // In the native chat, so that no web page is asked of the network.
  const std::filesystem::path settings =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Quillo" / "com.quillo.Quillo.plist";
  std::filesystem::create_directories(settings.parent_path());
  std::ofstream(settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>showNative</key>\n\t<true/>\n</dict>\n</plist>\n";
  // A desktop with a tray: the status item is a tray icon, which the tray embeds.
  FixtureProgram tray(
      {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
  ASSERT_TRUE(tray.isStarted());
  // Nothing the program asks of the network leaves the machine: its requests go to a proxy on 127.0.0.1
  // that is not there (its version check fails, as offline). The sanitizers' leak report at the end is not
  // what this test reads.
  FixtureProgram program({"env", "https_proxy=http://127.0.0.1:9", "http_proxy=http://127.0.0.1:9",
                          "no_proxy=", "ASAN_OPTIONS=detect_leaks=0", QUILLO_PROGRAM});
  ASSERT_TRUE(program.isStarted());
  ASSERT_TRUE(program.waitForOutput("Quillo is running on the X11 desktop.", std::chrono::seconds(30)))
      << program.output();
  std::optional<::Window> mainWindow;
  ASSERT_TRUE(testsupport::live::waitUntil([&] { return (mainWindow = windowTitled("Quillo")).has_value(); },
                                           std::chrono::seconds(30)))
      << program.output();
  ASSERT_TRUE(testsupport::live::waitUntil([] { return trayIcon().has_value(); }, std::chrono::seconds(30)))
      << tray.output();
  // The program has handled the showing of its window and its icon.
  ASSERT_TRUE(answersPing(*mainWindow)) << program.output();
  // Quit as the desktop asks a program to (the ordinary way: the application terminates).
  ::kill(program.pid(), SIGTERM);
  ASSERT_TRUE(testsupport::live::waitUntil([&] { return !program.isRunning(); }, std::chrono::seconds(30)));
  std::istringstream output(program.output());
  for (std::string line; std::getline(output, line);) {
    const bool isWarning =
        line.find("-CRITICAL **") != std::string::npos || line.find("-WARNING **") != std::string::npos;
    EXPECT_FALSE(isWarning) << line;
  }
}

}  // namespace
