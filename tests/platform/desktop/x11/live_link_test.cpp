// Links in running text on the X display as a person uses them: the pointer turns into a hand over the
// link's characters and back into the arrow beside them, and a click on them hands the link to the
// desktop's browser (a logging one, registered for https in the session's own settings). An address goes
// the desktop's usual ways in turn (GIO's default handler, xdg-open, $BROWSER), and when none opens it the
// person is told, with the address.
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "MarkdownRender/views/markdown_view.h"
#include "platform/appkit/styled_window.h"
#include "platform/desktop/x11/gtk_window.h"
#include "platform/desktop/x11/url_opener.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/hosting.h"
#include "platform/ui/inspector.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

using appkit::StyledWindow;
using testsupport::live::contentsOf;
using testsupport::live::LiveDesktopTest;
using testsupport::live::serveUntil;

// The pointer's picture as the X server shows it.
struct PointerPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned long> pixels;
  bool operator==(const PointerPicture&) const = default;
};

PointerPicture pointerPicture() {
  PointerPicture picture;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return picture;
  if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
    picture.width = image->width;
    picture.height = image->height;
    picture.pixels.assign(image->pixels,
                          image->pixels + static_cast<std::size_t>(image->width) * image->height);
    XFree(image);
  }
  XCloseDisplay(display);
  return picture;
}

class LiveLinks : public LiveDesktopTest {};

TEST_F(LiveLinks, ThePointerIsAHandOverALinkInTextAndAClickOpensItInTheBrowser) {
  const auto opened = testsupport::live::registerLoggingBrowser();
  const foundation::Size size{360, 120};
  auto window =
      std::make_shared<StyledWindow>(foundation::Rect({100, 400}, size), StyledWindow::StyleMask::titled,
                                     StyledWindow::BackingStoreType::buffered, false);
  window->setTitle("Live link");
  auto hosting = ui::HostingView::make(
      ui::AnyView(MarkdownRender::Markdown(
                      "Please read this part first, then [the guide](https://example.com/guide).\n"))
          .padding(12),
      foundation::Rect({0, 0}, size), std::make_shared<render::PangoTextMeasurer>());
  window->setContentView(hosting);
  window->makeKeyAndOrderFront();
  auto* shown = presenterOf(*window);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()) && window->isKeyWindow(); }));
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));

  ui::testing::Inspector inspector(hosting);
  const auto text = inspector.find(ui::testing::text("Please read this part first, then the guide."));
  const auto link = inspector.linkPoint(text, "the guide");
  const auto beside = inspector.pointOf(text);  // the middle of the text: "part"
  const auto origin = testsupport::live::contentOrigin(*shown);
  auto onScreen = [&](foundation::Point point) {
    return std::pair(static_cast<int>(origin.x + point.x), static_cast<int>(origin.y + point.y));
  };
  const auto [linkX, linkY] = onScreen(link);
  const auto [besideX, besideY] = onScreen(beside);
  ASSERT_TRUE(testsupport::live::waitUntilOnTopAt(*shown, linkX, linkY));

  // Beside the link the pointer is the arrow; over it, a hand; beside it again, the arrow.
  testsupport::live::movePointerTo(besideX, besideY);
  ASSERT_TRUE(serveUntil([&] { return window->pointerShape() == desktop::PointerShape::arrow; }));
  const auto arrow = pointerPicture();
  ASSERT_GT(arrow.width, 0);
  testsupport::live::movePointerTo(linkX, linkY);
  EXPECT_TRUE(serveUntil([&] { return pointerPicture() != arrow; }));
  EXPECT_EQ(window->pointerShape(), desktop::PointerShape::pointingHand);
  testsupport::live::movePointerTo(besideX, besideY);
  EXPECT_TRUE(serveUntil([&] { return pointerPicture() == arrow; }));

  // A click beside the link opens nothing; one on it gives the browser the link's address.
  testsupport::live::clickAt(besideX, besideY);
  testsupport::live::clickAt(linkX, linkY);
  EXPECT_TRUE(serveUntil([&] { return !contentsOf(opened).empty(); }));
  EXPECT_TRUE(serveUntil([&] { return contentsOf(opened) == "https://example.com/guide\n"; }))
      << contentsOf(opened);

  window->close();
  EXPECT_TRUE(serveUntil([&] { return !presenterOf(*window); }));
}

TEST(BrowserVariable, NamesCommandsSeparatedByColonsWithTheAddressForPercentSOrAtTheEnd) {
  using Commands = std::vector<std::vector<std::string>>;
  struct Case {
    const char* browser;
    Commands commands;
  };
  const Case cases[] = {
      {"firefox", {{"firefox", "https://a.example/"}}},
      {"firefox:chromium --new-window",
       {{"firefox", "https://a.example/"}, {"chromium", "--new-window", "https://a.example/"}}},
      {"open-it --url=%s --quiet", {{"open-it", "--url=https://a.example/", "--quiet"}}},
      {"'my browser' %s", {{"my browser", "https://a.example/"}}},
      {"::  :", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.browser);
    EXPECT_EQ(desktop::x11::URLOpener::browserCommands(c.browser, "https://a.example/"), c.commands);
  }
}

class LiveAddressOpening : public LiveDesktopTest {
 protected:
  // A program in the session's data folder that writes down the address it is given and ends with `status`.
  std::string loggingProgram(const std::string& name, int status) {
    const std::filesystem::path data = std::getenv("XDG_DATA_HOME");
    std::filesystem::create_directories(data);
    opened = data / "opened-addresses.txt";
    const auto program = data / name;
    std::ofstream(program) << "#!/bin/sh\necho \"" << name << " $1\" >> '" << opened.string() << "'\nexit "
                           << status << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program.string();
  }

  std::filesystem::path opened;
};

TEST_F(LiveAddressOpening, EachWayIsTriedInTurnAndThePersonIsToldWhenNoneOpensTheAddress) {
  const auto url = *foundation::URL::parse("https://example.com/download");
  struct Case {
    const char* name;
    std::function<desktop::x11::URLOpener::Ways()> ways;
    std::string opened;  // what the programs wrote down, in order
    bool isToldToPerson;
  };
  const Case cases[] = {
      {"xdg-open opens it",
       [&] {
         return desktop::x11::URLOpener::Ways{false, loggingProgram("xdg", 0), std::nullopt};
       },
       "xdg https://example.com/download\n", false},
      {"xdg-open fails, the second browser opens it",
       [&] {
         return desktop::x11::URLOpener::Ways{false, loggingProgram("xdg", 3),
                                              "no-such-browser-here:" + loggingProgram("browser", 0) + " %s"};
       },
       "xdg https://example.com/download\nbrowser https://example.com/download\n", false},
      {"xdg-open fails and there is no browser",
       [&] {
         return desktop::x11::URLOpener::Ways{false, loggingProgram("xdg", 1), std::nullopt};
       },
       "xdg https://example.com/download\n", true},
      {"nothing of the kind is installed",
       [&] {
         return desktop::x11::URLOpener::Ways{false, "no-such-xdg-open-here", "no-such-browser-here"};
       },
       "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<foundation::URL> told;
    desktop::x11::URLOpener opener(c.ways(), [&](const foundation::URL& address) { told = address; });
    std::filesystem::remove(opened);
    const bool isOnItsWay = opener.openURL(url);
    EXPECT_TRUE(serveUntil([&] {
      return contentsOf(opened) == c.opened && (told.has_value() || !c.isToldToPerson);
    })) << contentsOf(opened);
    if (c.isToldToPerson) {
      EXPECT_EQ(told, url);
    } else {
      EXPECT_TRUE(isOnItsWay);
      EXPECT_FALSE(told.has_value());
    }
  }
}

}  // namespace
