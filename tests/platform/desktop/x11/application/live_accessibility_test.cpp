// Quillo's settings window as a screen reader finds it on the session's accessibility bus: the General
// tab's controls by role and name with their states, "Test API Key" pressed through its action, and the
// key typed through the field's editable text reaching the settings. Quillo's own Inline reader never
// reads these windows.
#include <atspi/atspi-constants.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Quillo/chat_model/settings_keys.h"
#include "platform/appkit/application.h"
#include "platform/desktop/atspi/atspi_accessibility.h"
#include "platform/desktop/atspi/atspi_bus.h"
#include "platform/render/pango_text_measurer.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

namespace {

using desktop::atspi::AtspiBus;
using desktop::atspi::ObjectRef;
using testsupport::live::LiveDesktopTest;
using testsupport::live::serveUntil;

// An object of the tree as read from the bus.
struct Read {
  ObjectRef object;
  std::uint32_t role = 0;
  std::string name;
  std::uint64_t states = 0;
  bool has(AtspiStateType state) const { return (states >> state) & 1; }
};

// Runs `read` on a thread of its own while this thread serves the display and the main queue: the
// program answers the bus from its main loop. The connection is made here, on the main thread, once.
std::unique_ptr<AtspiBus>& busConnection() {
  static std::unique_ptr<AtspiBus> bus;
  return bus;
}

template <class Result>
std::optional<Result> fromBus(const std::function<Result(AtspiBus&)>& read) {
  auto& bus = busConnection();
  if (!bus) return std::nullopt;
  std::optional<Result> result;
  std::atomic<bool> isDone{false};
  std::thread reader([&] {
    result = read(*bus);
    isDone = true;
  });
  serveUntil([&] { return isDone.load(); }, std::chrono::seconds(30));
  reader.join();
  return result;
}

// This program's application on the bus.
std::optional<ObjectRef> ownApplication(AtspiBus& bus) {
  const auto applications = bus.applications();
  if (!applications) return std::nullopt;
  for (const auto& application : *applications) {
    if (bus.processOf(application.busName) == ::getpid()) return application;
  }
  return std::nullopt;
}

void collect(AtspiBus& bus, const ObjectRef& object, int depth, std::vector<Read>& out) {
  Read read;
  read.object = object;
  read.role = bus.role(object).value_or(0);
  read.name = bus.name(object).value_or("");
  read.states = bus.states(object).value_or(0);
  out.push_back(read);
  if (depth > 40) return;
  for (const auto& child : bus.children(object).value_or(std::vector<ObjectRef>{})) {
    if (!child.isNull()) collect(bus, child, depth + 1, out);
  }
}

// Everything inside this program's window of the given title, as a screen reader walks it.
std::vector<Read> windowTree(AtspiBus& bus, const std::string& title) {
  std::vector<Read> tree;
  const auto application = ownApplication(bus);
  if (!application) return tree;
  for (const auto& window : bus.children(*application).value_or(std::vector<ObjectRef>{})) {
    if (bus.name(window) == title) collect(bus, window, 0, tree);
  }
  return tree;
}

const Read* find(const std::vector<Read>& tree, AtspiRole role, const std::string& name) {
  for (const auto& read : tree) {
    if (read.role == std::uint32_t(role) && read.name == name) return &read;
  }
  return nullptr;
}

std::string describe(const std::vector<Read>& tree) {
  std::string text;
  for (const auto& read : tree) text += std::to_string(read.role) + " \"" + read.name + "\"\n";
  return text;
}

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
    appkit::Application::shared().resetForTesting();
    foundation::RunLoop::main().runUntilIdle();
    LiveDesktopTest::TearDown();
  }
};

TEST_F(LiveAccessibility, TheSettingsWindowsControlsAreReadPressedAndTypedIntoThroughTheBus) {
  apptest::LaunchedApplication launched;
  auto settings = launched.scenes.showSettingsWindow();
  ASSERT_NE(settings, nullptr);
  auto* shown = live->windowServer().presenter(settings->windowNumber());
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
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
  apptest::LaunchedApplication launched;
  auto settings = launched.scenes.showSettingsWindow();
  ASSERT_NE(settings, nullptr);
  auto* shown = live->windowServer().presenter(settings->windowNumber());
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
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
