// The settings window as the application opens it: it fits the tab shown, so every pane's controls lie
// inside the window and inside the tab view's box, and its height changes with the tab.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Quillo/settings_panes/general_settings_pane.h"
#include "platform/appkit/application.h"
#include "platform/ui/hosting.h"
#include "platform/ui/layout/layout_pass.h"
#include "tests/Quillo/app/app_world.h"

namespace apptest {
namespace {

namespace q = ui::testing;
using SettingsWindowSize = AppTest;

// Whether `node` lies inside `ancestor`'s subtree.
bool isInside(const ui::detail::Node& node, const ui::detail::Node& ancestor) {
  for (const ui::detail::Node* n = &node; n; n = n->parent()) {
    if (n == &ancestor) return true;
  }
  return false;
}

TEST_F(SettingsWindowSize, FitsEachTabSoThatEveryControlLiesInsideTheTabBox) {
  LaunchedApplication launched;
  appkit::Application::shared().sendAction(ui::kShowSettingsWindowAction);
  auto settings = windowTitled("Quillo Settings");
  ASSERT_NE(settings, nullptr);
  auto content = inspect(settings);
  auto keyProbesDone = [] { return Quillo::GeneralSettings::keyProbesInFlight() == 0; };
  std::set<double> heights;
  for (const char* tab : {"Inline", "Web", "Menu Bar", "Global", "Sidebar", "Prompts", "About", "Advanced",
                          "Donate", "General"}) {
    SCOPED_TRACE(tab);
    content->tap(q::text(tab));
    ASSERT_TRUE(runUntil(keyProbesDone));
    content->settle();
    const auto window = settings->frame();
    heights.insert(window.height());
    auto& hosting = content->hostingView();
    EXPECT_EQ(hosting.frame().size, window.size);
    // The tab view keeps its width and its margin of 50 points on every side: the window's height is
    // the tab's.
    const auto tabView = content->find(q::type("TabView"));
    const auto box = content->frame(tabView);
    EXPECT_EQ(box, ui::Rect(50, 50, 460, window.height() - 100));
    // Everything drawn in the tab view, the pane's last control too, lies inside its box.
    std::size_t drawn = 0;
    for (const auto& [node, frame] : hosting.layout().frames()) {
      if (!isInside(*node, tabView.node()) || frame.isEmpty()) continue;
      const auto shown = hosting.drawnFrame(*node);
      if (!shown || shown->isEmpty()) continue;
      ++drawn;
      EXPECT_GE(shown->minX(), box.minX() - 1e-6) << node->typeName();
      EXPECT_LE(shown->maxX(), box.maxX() + 1e-6) << node->typeName();
      EXPECT_GE(shown->minY(), box.minY() - 1e-6) << node->typeName();
      EXPECT_LE(shown->maxY(), box.maxY() + 1e-6) << node->typeName();
    }
    EXPECT_GT(drawn, 10u);
  }
  EXPECT_GT(heights.size(), 5u);
}

}  // namespace
}  // namespace apptest
