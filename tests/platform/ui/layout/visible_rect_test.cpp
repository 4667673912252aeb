// Layouts that make views only for what can be seen: they learn the part of the space in sight through
// the scroll views around them, again whenever one scrolls, and the views they measure on their own
// measure as they would in the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/controls.h"
#include "platform/ui/layout/detached_measurer.h"
#include "platform/ui/layout/layout.h"
#include "platform/ui/layout/text_measurer.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace ui {
namespace {

using testing::type;
using testing::WindowHost;

// Its subviews one above the other; notes what it was told can be seen each time it is placed.
class NotingStack final : public Layout {
 public:
  NotingStack(std::shared_ptr<std::vector<Rect>> seen, bool followsSeen)
      : seen_(std::move(seen)), followsSeen_(followsSeen) {}
  Size sizeThatFits(const ProposedViewSize&, const LayoutSubviews& subviews) const override {
    Size size;
    for (const auto& subview : subviews) {
      const Size each = subview.sizeThatFits(ProposedViewSize::unspecified());
      size = {std::max(size.width, each.width), size.height + each.height};
    }
    return size;
  }
  void placeSubviews(const Rect& bounds, const ProposedViewSize&, const LayoutSubviews& subviews) const override {
    double y = bounds.minY();
    for (const auto& subview : subviews) {
      subview.place({bounds.minX(), y});
      y += subview.sizeThatFits(ProposedViewSize::unspecified()).height;
    }
    seen_->push_back(subviews.context().visibleRect.value_or(Rect()));
  }
  bool followsVisibleRect() const override { return followsSeen_; }

 private:
  std::shared_ptr<std::vector<Rect>> seen_;
  bool followsSeen_;
};

AnyView blocks(std::shared_ptr<std::vector<Rect>> seen, bool followsSeen) {
  return LayoutView(NotingStack(std::move(seen), followsSeen),
                    {AnyView(Color::red()).frame(100, 600), AnyView(Color::blue()).frame(100, 600)});
}

std::shared_ptr<appkit::ScrollView> scrollViewOf(WindowHost& host) {
  return std::dynamic_pointer_cast<appkit::ScrollView>(host.platformView(host.find(type("ScrollView"))));
}

TEST(VisibleRect, ALayoutFollowingWhatIsSeenLearnsThePartOfItsScrollViewInSightAsItScrolls) {
  auto seen = std::make_shared<std::vector<Rect>>();
  // The scroll view sits 50 points below the top of the window, under a bar.
  WindowHost host(VStack(HorizontalAlignment::center, 0.0, AnyView(Color::green()).frame(100, 50),
                         ScrollView(blocks(seen, true))),
                  {100, 250});
  ASSERT_FALSE(seen->empty());
  EXPECT_EQ(seen->back(), Rect(0, 50, 100, 200));
  auto scroll = scrollViewOf(host);
  ASSERT_NE(scroll, nullptr);
  seen->clear();
  scroll->contentView()->setBoundsOrigin({0, 700});
  ASSERT_FALSE(seen->empty());
  EXPECT_EQ(seen->back(), Rect(0, 750, 100, 200));
  // Scrolled to where it already was: nothing to lay out again.
  seen->clear();
  scroll->contentView()->setBoundsOrigin({0, 700});
  EXPECT_TRUE(seen->empty());
}

TEST(VisibleRect, OutsideAScrollViewTheWholeSpaceIsSeenAndOtherLayoutsAreNotPlacedAgainOnScrolling) {
  auto seen = std::make_shared<std::vector<Rect>>();
  WindowHost plain(blocks(seen, true), {100, 300});
  ASSERT_FALSE(seen->empty());
  EXPECT_EQ(seen->back(), Rect(0, 0, 100, 300));

  auto kept = std::make_shared<std::vector<Rect>>();
  WindowHost host(ScrollView(blocks(kept, false)), {100, 200});
  ASSERT_EQ(kept->size(), 1u);
  scrollViewOf(host)->contentView()->setBoundsOrigin({0, 300});
  EXPECT_EQ(kept->size(), 1u);
}

TEST(DetachedMeasurer, MeasuresAsTheTreeDoesWithoutShowingTheView) {
  const auto measurer = std::make_shared<FixedMetricTextMeasurer>();
  EnvironmentValues environment;
  environment.set<FontKey>(Font::system(20));
  DetachedMeasurer detached(environment, measurer);
  bool appeared = false;
  auto view = [&](const std::string& shown) {
    return Text::verbatim(shown).padding(4).onAppear([&appeared] { appeared = true; });
  };
  // Three characters of 10 points, a line of 25, and the padding round them; narrower, they wrap.
  detached.setView(view("abc"));
  EXPECT_EQ(detached.sizeThatFits(ProposedViewSize::unspecified()), Size(38, 33));
  detached.setView(view("abc abc"));
  EXPECT_EQ(detached.sizeThatFits(ProposedViewSize::unspecified()), Size(78, 33));
  EXPECT_EQ(detached.sizeThatFits({48.0, std::nullopt}), Size(38, 58));
  EXPECT_FALSE(appeared);
}

}  // namespace
}  // namespace ui
