// The sidebar's window on the live desktop covers the whole screen but shows only what it draws: made and
// shown at launch, after the main window, it leaves the keyboard with the main window the person works in.
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/appkit/application.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/application/live_application_fixture.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

namespace {

using testsupport::live::serveUntil;

class LiveSidebarFocus : public testsupport::live::LiveApplicationTest {
 protected:
  void TearDown() override {
    application.reset();
    LiveApplicationTest::TearDown();
  }

  bool isMainWindowInUse() const {
    const auto key = appkit::Window::keyWindow();
    return isActive("Quillo") && !isActive("Quillo Sidebar") && key && key->title() == "Quillo";
  }
  // Serves the display for a second: whether the main window kept the keyboard all along.
  bool mainWindowKeepsTheKeyboard() {
    return !serveUntil([&] { return !isMainWindowInUse(); }, std::chrono::seconds(1));
  }

  std::unique_ptr<apptest::LaunchedApplication> application;
};

TEST_F(LiveSidebarFocus, TheSidebarLeavesTheKeyboardWithTheMainWindowAtLaunch) {
  application = std::make_unique<apptest::LaunchedApplication>();
  ASSERT_TRUE(serveUntil([&] { return isMainWindowInUse(); }));
  EXPECT_TRUE(mainWindowKeepsTheKeyboard());
}

}  // namespace
