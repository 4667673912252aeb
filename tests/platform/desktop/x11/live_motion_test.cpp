// Animated changes move on the screen: a view that a spring moves is seen on its way, frame after frame
// of the display, before it comes to rest where the change put it; a popover that animates is seen fading
// in.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/appkit/popover.h"
#include "platform/appkit/styled_window.h"
#include "platform/desktop/x11/gtk_window.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/hosting.h"
#include "platform/ui/hosting_controller.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <gdk/gdkx.h>

namespace {

using namespace ui;
using desktop::x11::GtkWindowPresenter;
using testsupport::live::LiveDesktopTest;
using testsupport::live::serveUntil;

constexpr double kTravel = 200;
constexpr double kBoxSide = 40;
constexpr double kBoxRow = 60;  // the middle of the box, from the top of the content
// The middle of the button, which stands above the box at the top-left corner of the content.
constexpr foundation::Point kSendButton{40, 20};

// A red box that a button sends 200 points to the right on a soft spring.
class SpringBox final : public View {
 public:
  AnyView body() const override {
    auto isAway = isAway_;
    return VStack(
               HorizontalAlignment::leading, 0,
               Button("Send",
                      [isAway] { withAnimation(Animation::spring(1.2, 0.9), [&] { isAway.set(!*isAway); }); })
                   .frame(80, 40),
               AnyView(Color(1, 0, 0)).frame(kBoxSide, kBoxSide).offset(*isAway_ ? kTravel : 0, 0))
        .frame(320, 120, Alignment::topLeading());
  }
  bool operator==(const SpringBox&) const { return true; }

 private:
  State<bool> isAway_{false};
};

// Where the red box starts along the row through its middle, as the screen shows it: the first pixel
// from the left that is clearly red; nothing when none is.
std::optional<int> redBoxLeftEdge(const GtkWindowPresenter& shown, int width) {
  const auto origin = testsupport::live::contentOrigin(shown);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), static_cast<int>(origin.x),
                static_cast<int>(origin.y + kBoxRow), static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  std::optional<int> edge;
  for (int x = 0; x < width && !edge; ++x) {
    const unsigned long pixel = XGetPixel(image, x, 0);
    const int red = static_cast<int>((pixel >> 16) & 0xFF), green = static_cast<int>((pixel >> 8) & 0xFF),
              blue = static_cast<int>(pixel & 0xFF);
    if (red > 200 && green < 60 && blue < 60) edge = x;
  }
  XDestroyImage(image);
  return edge;
}

class LiveMotion : public LiveDesktopTest {
 protected:
  // A window of the program's own showing `content`, on the live desktop and the real clock as the
  // application makes them, with GTK's animations setting as given; once it is on screen and key.
  std::shared_ptr<appkit::StyledWindow> openWindow(const char* title, AnyView content, foundation::Size size,
                                                   bool doesDesktopAnimate) {
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", doesDesktopAnimate, nullptr);
    using Mask = appkit::StyledWindow::StyleMask;
    auto window = std::make_shared<appkit::StyledWindow>(
        foundation::Rect(foundation::Point{100, 400}, size), Mask::titled | Mask::closable,
        appkit::StyledWindow::BackingStoreType::buffered, false);
    window->setTitle(title);
    window->setContentView(ui::HostingView::make(std::move(content), foundation::Rect({0, 0}, size),
                                                 std::make_shared<render::PangoTextMeasurer>()));
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(serveUntil([&] {
      auto* presenter = presenterOf(*window);
      return presenter != nullptr && gtk_widget_get_mapped(presenter->widget()) && window->isKeyWindow();
    }));
    return window;
  }

  // Where the box was seen, from before the click on Send until it came to rest.
  struct Watched {
    int first = 0, last = 0;
    std::vector<int> seen;
  };

  // Shows the box in a window of the program's own, on the live desktop and the real clock as the
  // application makes them, with GTK's animations setting as given; clicks Send and watches the box.
  Watched sendTheBox(bool doesDesktopAnimate) {
    const foundation::Size size{320, 120};
    auto window = openWindow("Live motion", SpringBox(), size, doesDesktopAnimate);
    Watched watched;
    auto* shown = presenterOf(*window);
    if (shown == nullptr || !testsupport::live::drawAgainAndWait(*shown)) return watched;
    const int width = static_cast<int>(size.width);
    const auto first = redBoxLeftEdge(*shown, width);
    EXPECT_TRUE(first);
    if (!first) return watched;
    watched.first = *first;
    watched.last = *first + static_cast<int>(kTravel);

    testsupport::live::clickIn(*shown, kSendButton);
    // Watched as a person watches: the program runs as it does on its own (its main loop draws each frame
    // of the animation), and the screen is looked at again and again until the box is at rest where it
    // went.
    auto& seen = watched.seen;
    EXPECT_TRUE(testsupport::live::waitUntil([&] {
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
      XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
      if (auto edge = redBoxLeftEdge(*shown, width)) seen.push_back(*edge);
      return seen.size() > 1 && seen.back() == watched.last && seen[seen.size() - 2] == watched.last;
    })) << "the box was last seen at "
        << (seen.empty() ? -1 : seen.back()) << ", not at " << watched.last;
    window->orderOut();
    return watched;
  }

  // Whether the box was seen somewhere clearly between where it started and where it came to rest.
  static bool isSeenOnItsWay(const Watched& watched) {
    return std::any_of(watched.seen.begin(), watched.seen.end(),
                       [&](int edge) { return edge > watched.first + 10 && edge < watched.last - 10; });
  }
};

TEST_F(LiveMotion, ASpringAnimationIsSeenOnItsWayBetweenTheFirstAndTheLastFrame) {
  const auto watched = sendTheBox(true);
  EXPECT_TRUE(isSeenOnItsWay(watched)) << "seen at " << ::testing::PrintToString(watched.seen);
}

TEST_F(LiveMotion, WithReducedMotionTheBoxIsAtItsEndAtOnce) {
  const auto watched = sendTheBox(false);
  EXPECT_FALSE(isSeenOnItsWay(watched)) << "seen at " << ::testing::PrintToString(watched.seen);
}

// The green of the screen's pixel at a point of a window's content: 0 where the popover's red is drawn
// in full, the window's grey where nothing of it is.
std::optional<int> greenAt(const GtkWindowPresenter& shown, foundation::Point point) {
  const auto origin = testsupport::live::contentOrigin(shown);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XImage* image = XGetImage(display, DefaultRootWindow(display), static_cast<int>(origin.x + point.x),
                            static_cast<int>(origin.y + point.y), 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const int green = static_cast<int>((XGetPixel(image, 0, 0) >> 8) & 0xFF);
  XDestroyImage(image);
  return green;
}

class LivePopoverMotion : public LiveMotion {
 protected:
  // Opens a red popover that animates from a window of the program's own, with GTK's animations setting
  // as given, and watches the middle of its content until it is red in full: the greens seen there.
  std::vector<int> watchThePopoverComeIn(bool doesDesktopAnimate) {
    auto window = openWindow("Live popover motion", EmptyView(), {320, 120}, doesDesktopAnimate);
    std::vector<int> seen;
    auto popover = appkit::Popover::make();
    popover->setContentSize({160, 100});
    popover->setAnimates(true);
    popover->setContentViewController(ui::HostingController::make(AnyView(Color(1, 0, 0))));
    popover->show(foundation::Rect(150, 60, 20, 20), *window->contentView(), appkit::RectEdge::minY);
    EXPECT_TRUE(testsupport::live::waitUntil([&] {
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
      XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
      auto* shown = presenterOf(*popover->window());
      if (shown == nullptr || !gtk_widget_get_mapped(shown->widget())) return false;
      if (auto green = greenAt(*shown, {80, 50})) seen.push_back(*green);
      return seen.size() > 1 && seen.back() < 20 && seen[seen.size() - 2] < 20;
    })) << "last seen with green "
        << (seen.empty() ? -1 : seen.back());
    popover->close();
    window->orderOut();
    return seen;
  }

  // Whether the popover's red was seen clearly paler than in full, yet drawn.
  static bool isSeenFadingIn(const std::vector<int>& seen) {
    return std::any_of(seen.begin(), seen.end(), [](int green) { return green > 30 && green < 200; });
  }
};

TEST_F(LivePopoverMotion, APopoverThatAnimatesIsSeenFadingIn) {
  const auto seen = watchThePopoverComeIn(true);
  EXPECT_TRUE(isSeenFadingIn(seen)) << "greens seen " << ::testing::PrintToString(seen);
}

TEST_F(LivePopoverMotion, WithReducedMotionThePopoverIsShownAtOnce) {
  const auto seen = watchThePopoverComeIn(false);
  EXPECT_FALSE(isSeenFadingIn(seen)) << "greens seen " << ::testing::PrintToString(seen);
}

}  // namespace
