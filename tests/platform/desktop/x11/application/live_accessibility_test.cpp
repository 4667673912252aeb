// Quillo's settings window as a screen reader finds it on the session's accessibility bus: the General
// tab's controls by role and name with their states, "Test API Key" pressed through its action, and the
// key typed through the field's editable text reaching the settings. Quillo's own Inline reader never
// reads these windows.
#include <atspi/atspi-constants.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Quillo/chat_model/settings_keys.h"
#include "platform/appkit/application.h"
#include "platform/desktop/atspi/atspi_accessibility.h"
#include "platform/desktop/atspi/atspi_bus.h"
#include "platform/render/pango_text_measurer.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/accessibility_bus_reader.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

namespace {

using desktop::atspi::AtspiBus;
using testsupport::live::busConnection;
using testsupport::live::describe;
using testsupport::live::find;
using testsupport::live::fromBus;
using testsupport::live::LiveDesktopTest;
using testsupport::live::Read;
using testsupport::live::serveUntil;
using testsupport::live::windowTree;

// The requests the chat service received carrying the key.
std::size_t requestsWithKey(const std::string& key) {
  std::size_t count = 0;
  for (const auto& request : apptest::remoteServices().requests()) {
    if (request.header("api-key") == key) ++count;
  }
  return count;
}

class LiveAccessibility : public LiveDesktopTest {
 protected:
  void SetUp() override {
    LiveDesktopTest::SetUp();
    if (IsSkipped()) return;
    // Connected before the application starts, so that the connection's thread is there before the
    // application loads its modules.
    if (!busConnection()) busConnection() = AtspiBus::connect();
    render::installPangoTextMeasurer();
    apptest::freshApplicationPointedAtServices();
    // The native chat, not the chat service's web page.
    Defaults::set(Quillo::Keys::showNative(), true);
  }
  void TearDown() override {
    settings.reset();
    launched.reset();
    appkit::Application::shared().resetForTesting();
    foundation::RunLoop::main().runUntilIdle();
    LiveDesktopTest::TearDown();
  }

  // Launches the application and shows its settings window, drawn on the display.
  void launchAndShowSettingsWindow() {
    launched = std::make_unique<apptest::LaunchedApplication>();
    settings = launched->scenes.showSettingsWindow();
    ASSERT_NE(settings, nullptr);
    auto* shown = presenterOf(*settings);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
    ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
  }

  std::unique_ptr<apptest::LaunchedApplication> launched;
  std::shared_ptr<appkit::StyledWindow> settings;
};

TEST_F(LiveAccessibility, TheSettingsWindowsControlsAreReadPressedAndTypedIntoThroughTheBus) {
  ASSERT_NO_FATAL_FAILURE(launchAndShowSettingsWindow());
  const std::string title = settings->title();

  auto tree = fromBus<std::vector<Read>>([&](AtspiBus& bus) { return windowTree(bus, title); });
  ASSERT_TRUE(tree);
  const auto all = describe(*tree);
  const Read* general = find(*tree, ATSPI_ROLE_PAGE_TAB, "General");
  ASSERT_NE(general, nullptr) << all;
  EXPECT_TRUE(general->has(ATSPI_STATE_SELECTED));
  for (const char* name : {"Show Tokens per message", "Play sound when reply arrives in background",
                           "Show Markdown & Code Syntax", "Always On Top"}) {
    SCOPED_TRACE(name);
    const Read* toggle = find(*tree, ATSPI_ROLE_CHECK_BOX, name);
    ASSERT_NE(toggle, nullptr) << all;
    EXPECT_TRUE(toggle->has(ATSPI_STATE_ENABLED));
    EXPECT_TRUE(toggle->has(ATSPI_STATE_SHOWING));
    EXPECT_FALSE(toggle->has(ATSPI_STATE_CHECKED));
  }
  const Read* dockIcon = find(*tree, ATSPI_ROLE_CHECK_BOX, "Show Full App & Dock Icon");
  ASSERT_NE(dockIcon, nullptr) << all;
  EXPECT_TRUE(dockIcon->has(ATSPI_STATE_CHECKED));
  ASSERT_NE(find(*tree, ATSPI_ROLE_COMBO_BOX, "Text Size"), nullptr) << all;
  const Read* key = find(*tree, ATSPI_ROLE_ENTRY, "OpenAI API Key:");
  ASSERT_NE(key, nullptr) << all;
  EXPECT_TRUE(key->has(ATSPI_STATE_EDITABLE));
  const Read* test = find(*tree, ATSPI_ROLE_PUSH_BUTTON, "Test API Key");
  ASSERT_NE(test, nullptr) << all;
  EXPECT_TRUE(test->has(ATSPI_STATE_SHOWING));

  // The key typed through the editable text is stored, and its change tests it.
  const std::string typed = "sk-typed-through-the-bus";
  const auto keyObject = key->object;
  auto wasSet = fromBus<bool>([&](AtspiBus& bus) { return bus.setTextContents(keyObject, typed); });
  ASSERT_TRUE(wasSet && *wasSet);
  EXPECT_TRUE(serveUntil([&] { return Defaults::get(Quillo::Keys::apiKey()) == typed; }));
  ASSERT_TRUE(serveUntil([&] { return requestsWithKey(typed) >= 2; }));
  const auto tested = requestsWithKey(typed);

  // "Test API Key" pressed through its action probes the service with the key again.
  const auto testObject = test->object;
  auto actions = fromBus<std::vector<std::string>>(
      [&](AtspiBus& bus) { return bus.actionNames(testObject).value_or(std::vector<std::string>{}); });
  ASSERT_TRUE(actions);
  EXPECT_EQ(*actions, std::vector<std::string>{"click"});
  auto wasPressed = fromBus<bool>([&](AtspiBus& bus) { return bus.doAction(testObject, 0); });
  ASSERT_TRUE(wasPressed && *wasPressed);
  EXPECT_TRUE(serveUntil([&] { return requestsWithKey(typed) >= tested + 2; }));
}

TEST_F(LiveAccessibility, TheInlineReaderNeverReadsThisProgramsOwnWindows) {
  ASSERT_NO_FATAL_FAILURE(launchAndShowSettingsWindow());
  // The window's elements are on the bus for screen readers...
  auto tree = fromBus<std::vector<Read>>([&](AtspiBus& bus) { return windowTree(bus, settings->title()); });
  ASSERT_TRUE(tree);
  ASSERT_NE(find(*tree, ATSPI_ROLE_PUSH_BUTTON, "Test API Key"), nullptr) << describe(*tree);
  // ...and the reader Inline uses reaches none of them, focused or not.
  desktop::atspi::AtspiAccessibility reader;
  ASSERT_TRUE(reader.isTrusted());
  EXPECT_FALSE(reader.focusedElementId(::getpid()).has_value());
  EXPECT_FALSE(reader.element(::getpid(), 0).has_value());
}

}  // namespace
