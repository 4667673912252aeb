// A scroll view keeping one of its rows in view: scrolled the least that shows the row whenever it comes,
// grows or moves, and left where a person scrolled it while the row stays as it is.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/controls.h"
#include "platform/ui/scroll_target.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace ui {
namespace {

using testing::type;
using testing::WindowHost;

struct Row {
  std::string id;
  double height;
};

// The rows one above the other in a scroll view 200 points high, keeping the row `target` in view.
AnyView rows(const std::vector<Row>& all, const std::optional<std::string>& target) {
  auto list = ScrollView(VStack(HorizontalAlignment::leading, 0.0,
                                ForEach(
                                    all, [](const Row& row) { return row.id; },
                                    [](const Row& row) { return AnyView(Color::blue()).frame(100, row.height); })));
  if (!target) return scrollTarget(list, std::nullopt, "");
  return scrollTarget(list, detail::identityHash(*target), *target);
}

class ScrollTarget : public ::testing::Test {
 protected:
  double scrolledTo() const { return scroll()->contentView()->bounds().minY(); }
  std::shared_ptr<appkit::ScrollView> scroll() const {
    return std::dynamic_pointer_cast<appkit::ScrollView>(host->platformView(host->find(type("ScrollView"))));
  }
  void show(const std::vector<Row>& all, const std::optional<std::string>& target) {
    if (host) {
      host->setRoot(rows(all, target));
    } else {
      host = std::make_unique<WindowHost>(rows(all, target), Size{100, 200});
    }
    ASSERT_NE(scroll(), nullptr);
  }

  std::unique_ptr<WindowHost> host;
};

TEST_F(ScrollTarget, TheTargetRowIsScrolledIntoViewWhenItComesAndWhenItGrows) {
  std::vector<Row> all{{"a", 100}, {"b", 100}, {"c", 100}};
  show(all, std::nullopt);
  EXPECT_EQ(scrolledTo(), 0);

  // A row comes at the end and becomes the target: its bottom edge is brought to the bottom of the view.
  all.push_back({"d", 100});
  show(all, "d");
  EXPECT_EQ(scrolledTo(), 200);

  // It grows, as a reply streamed into it does.
  all.back().height = 180;
  show(all, "d");
  EXPECT_EQ(scrolledTo(), 280);
}

TEST_F(ScrollTarget, APersonMayScrollAwayUntilTheTargetChanges) {
  std::vector<Row> all{{"a", 100}, {"b", 100}, {"c", 100}, {"d", 100}};
  show(all, "d");
  EXPECT_EQ(scrolledTo(), 200);

  scroll()->scrollBy(0, 150);
  EXPECT_EQ(scrolledTo(), 50);
  // Shown again with the target as it was (another view changed): left where the person put it.
  show(all, "d");
  EXPECT_EQ(scrolledTo(), 50);

  all.back().height = 120;
  show(all, "d");
  EXPECT_EQ(scrolledTo(), 220);
}

TEST_F(ScrollTarget, ATargetAboveWhatIsSeenIsScrolledUpToAndOneInSightStaysPut) {
  std::vector<Row> all{{"a", 100}, {"b", 100}, {"c", 100}, {"d", 100}};
  show(all, "d");
  EXPECT_EQ(scrolledTo(), 200);

  // Its top edge is brought to the top of the view.
  show(all, "b");
  EXPECT_EQ(scrolledTo(), 100);
  // Already whole in sight: nothing moves.
  show(all, "c");
  EXPECT_EQ(scrolledTo(), 100);
  // None, or a row that is not there: nothing moves either.
  show(all, std::nullopt);
  EXPECT_EQ(scrolledTo(), 100);
  show(all, "z");
  EXPECT_EQ(scrolledTo(), 100);
}

TEST_F(ScrollTarget, TheDumpNamesTheTarget) {
  show({{"a", 100}}, "a");
  EXPECT_NE(host->dump().find("scrollTarget(a)"), std::string::npos) << host->dump();
  show({{"a", 100}}, std::nullopt);
  EXPECT_NE(host->dump().find("scrollTarget(none)"), std::string::npos) << host->dump();
}

}  // namespace
}  // namespace ui
