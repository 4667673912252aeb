// The sidebar on the live desktop as a person meets it: its hot key slides the panel in whatever the
// "Show Sidebar Button" setting was at start; the width menu and the handle standing over the page's edge
// take clicks where they are drawn (a width chosen, the panel closed); the button shown while the panel is
// hidden is cut to its round shape and stays below the popover that opens over it.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "KeyboardShortcuts/registry.h"
#include "Quillo/app/shortcut_names.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/web_chat/chat_page_address.h"
#include "platform/appkit/application.h"
#include "platform/ui/hosting.h"
#include "platform/ui/inspector.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/application/live_application_fixture.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/live/x_person.h"

// Xlib's macros (None, Bool, Status) clash with names above: they come last.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

// JavaScriptCore's calls into the shared-pointer code of this (sanitized) program, once the sidebar's page
// has started the web engine: see the file.
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:suppressions=" QUILLO_SOURCE_DIR
         "/tests/platform/desktop/x11/web/fixtures/ubsan_suppressions.txt";
}

namespace {
namespace QUILLO_UNITY_ID {

using testsupport::live::serveUntil;
namespace q = ui::testing;

const KeyboardShortcuts::Shortcut kControlOptionG(5, 0x1800);

class LiveSidebar : public testsupport::live::LiveApplicationTest {
 protected:
  void SetUp() override {
    LiveApplicationTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(person.isConnected());
    // The panel's page: a plain white page of the test's own server.
    apptest::remoteServices().reply(
        "GET", "/",
        testsupport::ScriptedReply::text("<!doctype html><body style='background:#fff'>Chat</body>", 200,
                                         "text/html"));
    origin = std::make_unique<Quillo::ScopedChatPageOrigin>(apptest::remoteServices().baseURL());
  }
  void TearDown() override {
    application.reset();
    origin.reset();
    LiveApplicationTest::TearDown();
  }

  // Launches the application and waits until its main window has the focus, as a person waits before
  // pressing a hot key.
  void launch() {
    application = std::make_unique<apptest::LaunchedApplication>();
    ASSERT_TRUE(serveUntil([&] { return isActive("Quillo"); }));
    sidebar = application->delegate()->sidebarWindow;
    ASSERT_NE(sidebar, nullptr);
  }
  desktop::x11::GtkWindowPresenter* shownSidebar() const { return presenterOf(*sidebar); }
  std::unique_ptr<q::Inspector> views() const {
    return std::make_unique<q::Inspector>(std::dynamic_pointer_cast<ui::HostingView>(sidebar->contentView()));
  }
  // Where the sidebar draws a view now (in its window), when it does.
  std::optional<foundation::Rect> drawnFrame(const q::ViewQuery& query) const {
    auto inspector = views();
    if (!inspector->exists(query)) return std::nullopt;
    auto hosting = std::dynamic_pointer_cast<ui::HostingView>(sidebar->contentView());
    return hosting->visibleFrame(inspector->find(query).node());
  }
  // Whether the panel's page is on the display: the web page's own widget, mapped in the sidebar's window.
  bool isPageShown() const {
    auto* shown = shownSidebar();
    if (shown == nullptr || !gtk_widget_get_mapped(shown->widget())) return false;
    GList* children = gtk_container_get_children(GTK_CONTAINER(shown->childLayer()));
    bool isMapped = false;
    for (GList* item = children; item != nullptr; item = item->next)
      isMapped = isMapped || gtk_widget_get_mapped(GTK_WIDGET(item->data));
    g_list_free(children);
    return isMapped;
  }
  // Whether a point of the display lies in the sidebar window's shape, as the X server has it.
  bool isInSidebarShape(int x, int y) const {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const auto xWindow = static_cast<::Window>(shownSidebar()->xWindow());
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, xWindow, ShapeBounding, &count, &ordering);
    const auto origin = testsupport::live::contentOrigin(*shownSidebar());
    const int atX = x - static_cast<int>(origin.x), atY = y - static_cast<int>(origin.y);
    bool isInside = false;
    for (int i = 0; i < count; ++i) {
      isInside = isInside || (atX >= rects[i].x && atX < rects[i].x + rects[i].width && atY >= rects[i].y &&
                              atY < rects[i].y + rects[i].height);
    }
    if (rects != nullptr) XFree(rects);
    return isInside;
  }

  testsupport::live::XPerson person;
  std::unique_ptr<Quillo::ScopedChatPageOrigin> origin;
  std::unique_ptr<apptest::LaunchedApplication> application;
  std::shared_ptr<appkit::StyledWindow> sidebar;
};

const auto kCloseHandle = apptest::symbol("arrow.right.circle.fill");
const auto kTalkButton = q::type("Image");

TEST_F(LiveSidebar, ItsHotKeyShowsThePanelWithTheButtonOffAtStartAndTheWidthMenuAndHandleOverThePageTakeClicks) {
  Defaults::set(Quillo::Keys::sidebarAlwaysShowButtons(), false);
  launch();
  KeyboardShortcuts::storeShortcut(kControlOptionG, Quillo::ShortcutNames::showSidebar);
  ASSERT_FALSE(isPageShown());

  person.pressCombination({"Control_L", "Alt_L"}, "g");
  ASSERT_TRUE(serveUntil([&] { return isPageShown() && drawnFrame(kCloseHandle).has_value(); }));
  // On the screen: the sidebar's window is what the display shows in the middle of the page.
  const auto page = *drawnFrame(q::type("WebViewWrapperRepresentable"));
  const auto origin = testsupport::live::contentOrigin(*shownSidebar());
  const int pageX = static_cast<int>(origin.x + page.midX()),
            pageY = static_cast<int>(origin.y + page.midY());
  EXPECT_TRUE(serveUntil([&] { return isInSidebarShape(pageX, pageY); }));
  EXPECT_TRUE(testsupport::live::waitUntilOnTopAt(*shownSidebar(), pageX, pageY));

  // The width menu stands over the page's edge too: clicked where it is drawn, it opens, and the width
  // chosen is stored.
  const auto widthMenu = *drawnFrame(q::type("Menu"));
  testsupport::live::clickIn(*shownSidebar(), {widthMenu.midX(), widthMenu.midY()});
  testsupport::live::chooseFromOpenMenu(*live, "Large");
  EXPECT_TRUE(serveUntil([] { return Defaults::get(Quillo::Keys::sidebarWidth()) == 600; }));

  // The handle stands over the page's left edge; a click at its middle, which lies over the page, is the
  // handle's and slides the panel out.
  ASSERT_TRUE(serveUntil([&] { return drawnFrame(kCloseHandle).has_value(); }));
  const auto handle = *drawnFrame(kCloseHandle);
  auto* shown = shownSidebar();
  ASSERT_NE(shown, nullptr);
  testsupport::live::clickIn(*shown, {handle.midX(), handle.midY()});
  EXPECT_TRUE(serveUntil([&] { return !isPageShown(); }));
  EXPECT_FALSE(views()->exists(q::type("Menu")));
}

TEST_F(LiveSidebar, TheButtonShownWhileHiddenIsRoundAndStaysBelowThePopover) {
  Defaults::set(Quillo::Keys::sidebarAlwaysShowButtons(), true);
  launch();
  ASSERT_TRUE(serveUntil([&] { return shownSidebar() != nullptr && drawnFrame(kTalkButton).has_value(); }));
  const auto button = *drawnFrame(kTalkButton);
  const auto origin = testsupport::live::contentOrigin(*shownSidebar());
  auto onDisplay = [&](double x, double y) {
    return std::pair{static_cast<int>(origin.x + x), static_cast<int>(origin.y + y)};
  };

  // The window is shaped to the round button: its middle is in, its square's corners are not.
  const auto [midX, midY] = onDisplay(button.midX(), button.midY());
  ASSERT_TRUE(serveUntil([&] { return isInSidebarShape(midX, midY); }));
  for (const auto& [x, y] :
       {onDisplay(button.minX(), button.minY()), onDisplay(button.maxX() - 1, button.minY()),
        onDisplay(button.minX(), button.maxY() - 1), onDisplay(button.maxX() - 1, button.maxY() - 1)}) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    EXPECT_FALSE(isInSidebarShape(x, y));
  }

  // The popover, opened from the status item at the screen's top right, covers the button: the first time
  // it opens and every time after.
  const auto delegate = application->delegate();
  delegate->togglePopover();
  ASSERT_TRUE(serveUntil([&] { return delegate->popover->isShown(); }));
  delegate->togglePopover();
  ASSERT_TRUE(serveUntil(
      [&] { return !delegate->popover->isShown() && !presenterOf(*delegate->popover->window()); }));
  delegate->togglePopover();
  ASSERT_TRUE(serveUntil([&] { return delegate->popover->isShown(); }));
  auto* popover = presenterOf(*delegate->popover->window());
  ASSERT_NE(popover, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(popover->widget()); }));
  GdkRectangle covered;
  gdk_window_get_frame_extents(gtk_widget_get_window(popover->widget()), &covered);
  ASSERT_TRUE(covered.x <= midX && midX < covered.x + covered.width && covered.y <= midY &&
              midY < covered.y + covered.height)
      << "the popover does not reach the button: it stands at " << covered.x << ", " << covered.y << " ("
      << covered.width << " x " << covered.height << ")";
  EXPECT_TRUE(testsupport::live::waitUntilOnTopAt(*popover, midX, midY));
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
