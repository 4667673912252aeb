// Turns of the scroll wheel scroll the innermost scroll view under the pointer that can move that way, as
// far as its document goes.
#include <gtest/gtest.h>

#include <memory>

#include "platform/appkit/controls.h"
#include "platform/appkit/event.h"
#include "tests/platform/appkit/desktop_fixture.h"

namespace appkittest {
namespace {

using foundation::Point;
using foundation::Rect;

using ScrollWheel = DesktopTest;

// A scroll view showing a document of `documentSize` through `frame`.
std::shared_ptr<appkit::ScrollView> scrollView(Rect frame, foundation::Size documentSize) {
  auto scroll = std::make_shared<appkit::ScrollView>(frame);
  scroll->setDocumentView(std::make_shared<appkit::View>(Rect({0, 0}, documentSize)));
  return scroll;
}

void turn(appkit::Window& window, Point at, double dx, double dy) {
  window.sendEvent(appkit::Event::scrollWheelEvent(at, dx, dy));
}

TEST_F(ScrollWheel, ScrollsTheViewUnderThePointerAsFarAsItsDocumentGoes) {
  auto window = titledWindow("Reader", Rect(0, 0, 300, 300));
  auto content = std::make_shared<appkit::View>(Rect(0, 0, 300, 300));
  auto scroll = scrollView(Rect(0, 50, 100, 200), {100, 1000});
  content->addSubview(scroll);
  window->setContentView(content);
  auto origin = [&] { return scroll->contentView()->bounds().origin; };
  struct Step {
    const char* name;
    Point at;
    double dy;
    Point origin;
  };
  const Step steps[] = {
      {"down a little", {50, 100}, -30, {0, 30}},
      {"far down, stopping at the document's end", {50, 100}, -5000, {0, 800}},
      {"up again", {50, 100}, 100, {0, 700}},
      {"beside the scroll view", {200, 100}, 100, {0, 700}},
      {"far up, stopping at the top", {50, 240}, 5000, {0, 0}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    turn(*window, step.at, 0, step.dy);
    EXPECT_EQ(origin(), step.origin);
  }
  // A document narrower than the view does not move sideways, nor one shorter than it at all.
  turn(*window, {50, 100}, -40, 0);
  EXPECT_EQ(origin(), (Point{0, 0}));
  scroll->documentView()->setFrame(Rect(0, 0, 100, 150));
  turn(*window, {50, 100}, 0, -40);
  EXPECT_EQ(origin(), (Point{0, 0}));
}

TEST_F(ScrollWheel, ATurnTheInnerScrollViewCannotFollowScrollsTheOneAroundIt) {
  auto window = titledWindow("Reader", Rect(0, 0, 300, 300));
  auto outer = scrollView(Rect(0, 0, 100, 200), {100, 1000});
  // A sideways scroller (a code block) at the top of the outer document.
  auto inner = scrollView(Rect(0, 0, 100, 50), {400, 50});
  outer->documentView()->addSubview(inner);
  window->setContentView(outer);
  turn(*window, {50, 20}, 0, -60);
  EXPECT_EQ(outer->contentView()->bounds().origin, (Point{0, 60}));
  EXPECT_EQ(inner->contentView()->bounds().origin, (Point{0, 0}));
  // Scrolled up by 60, the inner scroller is back under the pointer; sideways, it moves itself.
  turn(*window, {50, 20}, 0, 60);
  turn(*window, {50, 20}, -70, 0);
  EXPECT_EQ(inner->contentView()->bounds().origin, (Point{70, 0}));
  EXPECT_EQ(outer->contentView()->bounds().origin, (Point{0, 0}));
}

TEST_F(ScrollWheel, ADocumentThatBecameShorterIsScrolledBackOnto) {
  auto scroll = scrollView(Rect(0, 0, 100, 200), {100, 1000});
  scroll->scrollBy(0, -700);
  scroll->documentView()->setFrame(Rect(0, 0, 100, 500));
  scroll->keepDocumentInView();
  EXPECT_EQ(scroll->contentView()->bounds().origin, (Point{0, 300}));
}

}  // namespace
}  // namespace appkittest
