// The application kit's windows and status items on the live desktop: a window ordered front is shown as
// the renderer draws it, presses reach the window server's records, and the status item sits in the tray
// (trayer) where a click on it runs its action; a shown reply follows the desktop's text size.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "MarkdownRender/views/markdown_view.h"
#include "platform/appkit/application.h"
#include "platform/appkit/styled_window.h"
#include "platform/desktop/x11/x11_desktop.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/hosting.h"
#include "platform/ui/inspector.h"
#include "platform/ui/views.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

// Xlib's macros (None, Bool, Status) clash with names above: they come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using appkit::StyledWindow;
using testsupport::live::FixtureProgram;
using testsupport::live::LiveDesktopTest;
using testsupport::live::serveUntil;

class LiveShell : public LiveDesktopTest {
 protected:
  void TearDown() override {
    for (const auto& window : appkit::Application::shared().windows()) window->orderOut();
    LiveDesktopTest::TearDown();
  }

  // Shows the view in a titled window of that size at (200, 300), made key, through the live window server.
  struct Shown {
    std::shared_ptr<StyledWindow> window;
    std::shared_ptr<ui::HostingView> hosting;
  };
  Shown showTitled(ui::AnyView view, foundation::Size size) {
    auto window = std::make_shared<StyledWindow>(foundation::Rect({200, 300}, size), StyledWindow::StyleMask::titled,
                                                 StyledWindow::BackingStoreType::buffered, false);
    auto hosting = ui::HostingView::make(std::move(view), foundation::Rect({0, 0}, size),
                                         std::make_shared<render::PangoTextMeasurer>());
    window->setContentView(hosting);
    window->makeKeyAndOrderFront();
    return {window, hosting};
  }
};

TEST_F(LiveShell, AWindowOrderedFrontIsShownWithItsChromeAndTakenOffAgain) {
  auto window =
      std::make_shared<StyledWindow>(foundation::Rect(200, 300, 240, 160),
                                     StyledWindow::StyleMask::titled | StyledWindow::StyleMask::closable,
                                     StyledWindow::BackingStoreType::buffered, false);
  window->setTitle("Shell window");
  window->makeKeyAndOrderFront();
  auto& server = live->windowServer();
  ASSERT_NE(window->windowNumber(), 0u);
  auto* shown = server.presenter(window->windowNumber());
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()) && window->isKeyWindow(); }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(shown->widget())), "Shell window");
  EXPECT_TRUE(gtk_window_get_decorated(GTK_WINDOW(shown->widget())));
  ASSERT_EQ(server.windowsOnScreen().size(), 1u);
  EXPECT_EQ(server.windowsOnScreen()[0].title, "Shell window");

  window->setLevel(StyledWindow::Level::floating);
  window->setTitle("Renamed");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(shown->widget())), "Renamed");

  window->orderOut();
  EXPECT_FALSE(gtk_widget_get_mapped(shown->widget()));
  EXPECT_TRUE(server.windowsOnScreen().empty());
  // Its GTK window goes after the event; it no longer holds the application's window.
  EXPECT_TRUE(serveUntil([&] { return server.presenter(window->windowNumber()) == nullptr; }));
  std::weak_ptr<StyledWindow> weak = window;
  appkit::Application::shared().resetForTesting();
  window.reset();
  EXPECT_TRUE(weak.expired());
}

TEST_F(LiveShell, AWindowThatOnlyItsGtkWindowStillHoldsGoesWithItWhenClosed) {
  // As a panel shown for a moment and let go (Inline's loading window): closed, and released by its owner
  // before its GTK window goes.
  auto window =
      std::make_shared<StyledWindow>(foundation::Rect(200, 300, 120, 80), StyledWindow::StyleMask::borderless,
                                     StyledWindow::BackingStoreType::buffered, false);
  window->orderFront();
  const auto number = window->windowNumber();
  ASSERT_NE(live->windowServer().presenter(number), nullptr);
  std::weak_ptr<StyledWindow> weak = window;
  window->close();
  window.reset();
  appkit::Application::shared().resetForTesting();
  EXPECT_TRUE(serveUntil([&] { return weak.expired() && !live->windowServer().presenter(number); }));
}

TEST_F(LiveShell, TheWindowManagersCloseButtonClosesTheWindow) {
  auto window =
      std::make_shared<StyledWindow>(foundation::Rect(200, 300, 120, 80),
                                     StyledWindow::StyleMask::titled | StyledWindow::StyleMask::closable,
                                     StyledWindow::BackingStoreType::buffered, false);
  window->makeKeyAndOrderFront();
  auto* shown = presenterOf(*window);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  gtk_window_close(GTK_WINDOW(shown->widget()));  // as the window manager's close button asks
  EXPECT_TRUE(serveUntil([&] { return window->isClosed() && !presenterOf(*window); }));
  EXPECT_TRUE(live->windowServer().windowsOnScreen().empty());
}

TEST_F(LiveShell, WindowsFollowTheDesktopsAppearanceWhileShown) {
  GtkSettings* settings = gtk_settings_get_default();
  g_object_set(settings, "gtk-theme-name", "Adwaita", "gtk-application-prefer-dark-theme", FALSE, nullptr);
  auto [window, hosting] = showTitled(ui::EmptyView(), {120, 80});
  auto* shown = presenterOf(*window);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  EXPECT_EQ(hosting->graph().environment().colorScheme(), ui::ColorScheme::light);

  g_object_set(settings, "gtk-theme-name", "Adwaita-dark", nullptr);
  EXPECT_EQ(hosting->graph().environment().colorScheme(), ui::ColorScheme::dark);
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
  EXPECT_EQ(testsupport::live::differingPixels(*shown), 0);
  // The window's background on the screen is the dark one.
  EXPECT_EQ(render::Renderer().draw(*window).pixel(60, 40) & 0xFFFFFF, 0x323232u);
}

TEST_F(LiveShell, AShownReplyGrowsWithTheDesktopsTextSize) {
  GtkSettings* settings = gtk_settings_get_default();
  g_object_set(settings, "gtk-xft-dpi", 96 * 1024, nullptr);
  auto [window, hosting] = showTitled(ui::AnyView(MarkdownRender::Markdown("A short reply")).padding(10), {320, 120});
  auto* shown = presenterOf(*window);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  ui::testing::Inspector inspector(hosting);
  const auto reply = ui::testing::text("A short reply");
  const double standard = inspector.frame(reply).width();

  // The person sets text a quarter larger (120 instead of 96 dots per inch): the reply's text grows with it,
  // on the screen too.
  g_object_set(settings, "gtk-xft-dpi", 120 * 1024, nullptr);
  EXPECT_TRUE(serveUntil([&] { return inspector.frame(reply).width() > standard * 1.15; }))
      << inspector.frame(reply).width() << " against " << standard;
  EXPECT_LT(inspector.frame(reply).width(), standard * 1.35);
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
  EXPECT_EQ(testsupport::live::differingPixels(*shown), 0);
  g_object_set(settings, "gtk-xft-dpi", 96 * 1024, nullptr);
}

TEST_F(LiveShell, TheStatusItemSitsInTheTrayAndAClickRunsItsAction) {
  auto& statusBar = live->statusBar();
  ASSERT_EQ(statusBar.kind(), desktop::x11::X11StatusBar::Kind::trayIcon);  // no StatusNotifier host here
  FixtureProgram tray(
      {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
  ASSERT_TRUE(tray.isStarted());
  int clicks = 0;
  const auto number = statusBar.addItem(24, [&] { ++clicks; });
  statusBar.setImage(number, desktop::StatusItemImage{"menubar", QUILLO_TEST_STATUS_IMAGE, true});
  statusBar.setToolTip(number, "Quillo");
  GtkStatusIcon* icon = statusBar.trayIcon(number);
  ASSERT_NE(icon, nullptr);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  ASSERT_TRUE(serveUntil([&] { return gtk_status_icon_is_embedded(icon); })) << tray.output();
  // Where the tray put the icon is the item's frame, near the top right of the 1280 x 1024 screen.
  const auto frame = statusBar.item(number)->frame;
  EXPECT_GT(frame.minX(), 640);
  EXPECT_GT(frame.minY(), 900);
  G_GNUC_END_IGNORE_DEPRECATIONS
  int attempts = 0;
  EXPECT_TRUE(testsupport::live::clickTrayIconUntil(
      icon, [&] { return clicks > 0; }, &attempts));
  EXPECT_GE(clicks, 1);
  EXPECT_LE(clicks, attempts);
  statusBar.removeItem(number);
  EXPECT_EQ(statusBar.item(number), std::nullopt);
}

// The tray's manager window announces the colours it draws its icons in (_NET_SYSTEM_TRAY_COLORS), as a
// dark panel announces a light foreground.
void announceTrayForeground(double red, double green, double blue) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const ::Window manager = XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False));
  ASSERT_NE(manager, 0u);
  auto level = [](double value) { return static_cast<long>(value * 65535); };
  // Foreground, error, warning, success.
  const long colours[12] = {level(red), level(green), level(blue), 65535, 0, 0, 65535, 32768, 0, 0, 65535, 0};
  XChangeProperty(display, manager, XInternAtom(display, "_NET_SYSTEM_TRAY_COLORS", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(colours), 12);
  XSync(display, False);
}

TEST_F(LiveShell, ATemplateStatusIconIsDrawnLightOnADarkTray) {
  FixtureProgram tray({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                       "24", "--transparent", "true", "--alpha", "0", "--tint", "0x202020"});
  ASSERT_TRUE(tray.isStarted());
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  ASSERT_TRUE(serveUntil([&] { return XGetSelectionOwner(display, selection) != 0; })) << tray.output();
  announceTrayForeground(1, 1, 1);

  auto& statusBar = live->statusBar();
  const auto number = statusBar.addItem(24, [] {});
  // The picture is black lines on nothing; as a template it takes the tray's colour.
  statusBar.setImage(number, desktop::StatusItemImage{"menubar", QUILLO_TEST_STATUS_IMAGE, true});
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStatusIcon* icon = statusBar.trayIcon(number);
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_status_icon_is_embedded(icon); })) << tray.output();
  GdkRectangle area{};
  ASSERT_TRUE(serveUntil([&] {
    return gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr) && area.width > 0 && area.height > 0;
  }));
  G_GNUC_END_IGNORE_DEPRECATIONS

  // What the screen shows there: the dark tray, and the icon's lines light on it.
  struct Seen {
    int light = 0;  // pixels near white
    int dark = 0;   // pixels of the tray's dark colour
  };
  // The tray gives the icon its size in steps (a first 1 x 1, then its own height): where the icon stands
  // is asked again at each look.
  auto look = [&] {
    Seen seen;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width, area.height);
    if (shot == nullptr) return seen;
    const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
      for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
        const guchar* pixel = pixels + y * stride + x * channels;
        const int least = std::min({pixel[0], pixel[1], pixel[2]}),
                  most = std::max({pixel[0], pixel[1], pixel[2]});
        seen.light += least > 200;
        seen.dark += most < 80;
      }
    }
    g_object_unref(shot);
    return seen;
  };
  Seen seen;
  EXPECT_TRUE(serveUntil([&] {
    seen = look();
    return seen.light >= 10 && seen.dark >= area.width * area.height / 2;
  })) << seen.light
      << " light and " << seen.dark << " dark pixels of " << area.width * area.height;
  statusBar.removeItem(number);
}

}  // namespace
