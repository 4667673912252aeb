// Replies on the X display as a person reads them: a table too wide for its window scrolled sideways with
// the wheel held sideways, its last column's header then on the screen.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "MarkdownRender/views/markdown_view.h"
#include "platform/appkit/controls.h"
#include "platform/desktop/x11/gtk_window.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

namespace {

using desktop::x11::GtkWindowPresenter;
using testsupport::live::differingPixels;
using testsupport::live::drawAgainAndWait;
using testsupport::live::HeldKey;
using testsupport::live::LiveDesktopTest;
using testsupport::live::serveUntil;
using ui::testing::text;
using ui::testing::WindowHost;

class LiveReplies : public LiveDesktopTest {
 protected:
  // Shows the view in a titled window and waits until it is on the screen and drawn.
  void show(ui::AnyView view, foundation::Size size) {
    host = std::make_unique<WindowHost>(std::move(view), size, std::make_shared<render::PangoTextMeasurer>());
    host->window().setTitle("Live reply");
    host->window().setFrame(foundation::Rect(foundation::Point{100, 400}, size));
    presenter = std::make_unique<GtkWindowPresenter>(host->windowPointer());
    presenter->show();
    ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(presenter->widget()) && host->window().isKeyWindow(); }));
    ASSERT_TRUE(drawAgainAndWait(*presenter));
  }

  std::unique_ptr<WindowHost> host;
  std::unique_ptr<GtkWindowPresenter> presenter;
};

TEST_F(LiveReplies, AWideTableScrolledSidewaysShowsItsLastColumnOnTheScreen) {
  std::string table = "|";
  std::string rule = "|", values = "|";
  for (int column = 1; column <= 7; ++column) {
    table += " Heading_" + std::to_string(column) + " |";
    rule += "---|";
    values += " unbreakable_value_" + std::to_string(column) + " |";
  }
  show(ui::AnyView(MarkdownRender::Markdown(table + "\n" + rule + "\n" + values + "\n")).padding(10), {320, 160});
  auto scroll = std::dynamic_pointer_cast<appkit::ScrollView>(
      host->platformView(host->find(ui::testing::type("ScrollView"))));
  ASSERT_NE(scroll, nullptr);
  auto isSeen = [&](const std::string& shown) {
    const auto frame = host->frame(text(shown));
    const double left = frame.minX() - scroll->contentView()->bounds().origin.x;
    return left >= 0 && left + frame.width() <= host->frame(ui::testing::type("ScrollView")).maxX();
  };
  ASSERT_FALSE(isSeen("Heading_7"));

  // The wheel turned towards the person with Shift held moves the table sideways, a few lines a notch.
  const auto origin = testsupport::live::contentOrigin(*presenter);
  const auto over = host->frame(text("Heading_1"));
  auto offset = [&] { return scroll->contentView()->bounds().origin.x; };
  for (int notch = 0; notch < 40 && !isSeen("Heading_7"); ++notch) {
    const double before = offset();
    testsupport::live::turnWheelAt(static_cast<int>(origin.x + over.midX()), static_cast<int>(origin.y + over.midY()),
                                   1, HeldKey::shift);
    ASSERT_TRUE(serveUntil([&] {
      host->settle();
      return offset() > before;
    })) << "the notch did not scroll sideways from " << before;
  }
  EXPECT_TRUE(isSeen("Heading_7"));
  EXPECT_FALSE(isSeen("Heading_1"));
  ASSERT_TRUE(serveUntil([&] { return !gtk_events_pending(); }));
  host->settle();
  ASSERT_TRUE(drawAgainAndWait(*presenter));
  EXPECT_EQ(differingPixels(*presenter), 0);
}

}  // namespace
