// Quillo's settings window as a screen reader finds it on the session's accessibility bus: the General
// tab's controls by role and name with their states, "Test API Key" pressed through its action, and the
// key typed through the field's editable text reaching the settings; the same window used from the
// keyboard alone, its focus followed on the bus; a streamed reply read from the popover's message as it
// grows. Quillo's own Inline reader never reads these windows.
#include <atspi/atspi-constants.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quillo/chat_model/settings_keys.h"
#include "platform/appkit/application.h"
#include "platform/appkit/menu_window.h"
#include "platform/desktop/atspi/atspi_accessibility.h"
#include "platform/desktop/atspi/atspi_bus.h"
#include "platform/render/pango_text_measurer.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/accessibility_bus_reader.h"
#include "tests/platform/desktop/x11/application/popover_from_tray.h"
#include "tests/platform/desktop/x11/application/stored_setting.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/chat_stream.h"
#include "tests/support/loopback_server.h"

// Xlib's macros clash with names above: its key symbols come last.
#include <X11/keysym.h>

namespace {

using desktop::atspi::AtspiBus;
using testsupport::live::busConnection;
using testsupport::live::describe;
using testsupport::live::find;
using testsupport::live::FixtureProgram;
using testsupport::live::fromBus;
using testsupport::live::HeldKey;
using testsupport::live::LiveDesktopTest;
using testsupport::live::pressKey;
using testsupport::live::pressThroughBus;
using testsupport::live::Read;
using testsupport::live::serveUntil;
using testsupport::live::storedInSettingsFile;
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

  // The name of the innermost element of the settings window that the bus reads as focused (the drawing
  // area holding the window's elements has the focus too), once the window has been drawn after the last
  // key; empty when none is.
  std::string focusedName() {
    auto* shown = presenterOf(*settings);
    if (shown == nullptr || !testsupport::live::drawAgainAndWait(*shown)) return {};
    const auto name = fromBus<std::string>([&](AtspiBus& bus) {
      const auto focused = testsupport::live::innermostFocused(bus, settings->title());
      return focused ? bus.name(*focused).value_or("") : std::string();
    });
    return name.value_or("");
  }

  // Presses Tab (Shift-Tab) until the bus reads the element of this name as focused; false when a walk
  // around the whole window never reaches it.
  bool tabTo(const std::string& name, HeldKey held = HeldKey::none) {
    for (int presses = 0; presses < 30; ++presses) {
      pressKey(XK_Tab, held);
      if (focusedName() == name) return true;
    }
    return false;
  }

  std::unique_ptr<apptest::LaunchedApplication> launched;
  std::shared_ptr<appkit::StyledWindow> settings;
};

TEST_F(LiveAccessibility, TheSettingsWindowsControlsAreReadPressedAndTypedIntoThroughTheBus) {
  ASSERT_NO_FATAL_FAILURE(launchAndShowSettingsWindow());
  const std::string title = settings->title();

  const auto tree = testsupport::live::shownWindowTree(title);
  ASSERT_FALSE(tree.empty());
  const auto all = describe(tree);
  const Read* general = find(tree, ATSPI_ROLE_PAGE_TAB, "General");
  ASSERT_NE(general, nullptr) << all;
  EXPECT_TRUE(general->has(ATSPI_STATE_SELECTED));
  for (const char* name : {"Show Tokens per message", "Play sound when reply arrives in background",
                           "Show Markdown & Code Syntax", "Always On Top"}) {
    SCOPED_TRACE(name);
    const Read* toggle = find(tree, ATSPI_ROLE_CHECK_BOX, name);
    ASSERT_NE(toggle, nullptr) << all;
    EXPECT_TRUE(toggle->has(ATSPI_STATE_ENABLED));
    EXPECT_TRUE(toggle->has(ATSPI_STATE_SHOWING));
    EXPECT_FALSE(toggle->has(ATSPI_STATE_CHECKED));
  }
  const Read* dockIcon = find(tree, ATSPI_ROLE_CHECK_BOX, "Show Full App & Task Bar Icon");
  ASSERT_NE(dockIcon, nullptr) << all;
  EXPECT_TRUE(dockIcon->has(ATSPI_STATE_CHECKED));
  ASSERT_NE(find(tree, ATSPI_ROLE_COMBO_BOX, "Text Size"), nullptr) << all;
  const Read* key = find(tree, ATSPI_ROLE_ENTRY, "OpenAI API Key:");
  ASSERT_NE(key, nullptr) << all;
  EXPECT_TRUE(key->has(ATSPI_STATE_EDITABLE));
  const Read* test = find(tree, ATSPI_ROLE_PUSH_BUTTON, "Test API Key");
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
  ASSERT_NO_FATAL_FAILURE(pressThroughBus(test->object));
  EXPECT_TRUE(serveUntil([&] { return requestsWithKey(typed) >= tested + 2; }));
}

TEST_F(LiveAccessibility, TheTextSizeIsChosenWithTheKeyboardAloneAndStored) {
  ASSERT_NO_FATAL_FAILURE(launchAndShowSettingsWindow());
  ASSERT_TRUE(serveUntil([&] { return settings->isKeyWindow(); }));

  // Tab walks to the picker; past it and back with Shift-Tab.
  ASSERT_TRUE(tabTo("Text Size")) << "focused: " << focusedName();
  pressKey(XK_Tab);
  EXPECT_NE(focusedName(), "Text Size");
  ASSERT_TRUE(tabTo("Text Size", HeldKey::shift)) << "focused: " << focusedName();

  // Space opens its menu, Down moves to the next size, Return chooses it.
  pressKey(XK_space);
  ASSERT_TRUE(serveUntil([] { return appkit::MenuWindow::current() != nullptr; }));
  pressKey(XK_Down);
  pressKey(XK_Return);
  ASSERT_TRUE(serveUntil([] { return appkit::MenuWindow::current() == nullptr; }));
  EXPECT_TRUE(serveUntil([] {
    const auto stored = storedInSettingsFile(Quillo::Keys::fontSize().name());
    return stored && stored->stringValue() && *stored->stringValue() == "medium";
  }));

  // Down opens the menu as well; Escape closes it choosing nothing, and the picker keeps the focus.
  pressKey(XK_Down);
  ASSERT_TRUE(serveUntil([] { return appkit::MenuWindow::current() != nullptr; }));
  pressKey(XK_Down);
  pressKey(XK_Escape);
  ASSERT_TRUE(serveUntil([] { return appkit::MenuWindow::current() == nullptr; }));
  EXPECT_EQ(focusedName(), "Text Size");
  EXPECT_EQ(Defaults::get(Quillo::Keys::fontSize()), Quillo::FontSize::medium);
}

TEST_F(LiveAccessibility, AStreamedReplyIsReadFromThePopoversMessageAsItGrowsUntilItIsComplete) {
  // The chat service answers piece by piece, each piece let out by the test, the end marker last.
  const std::vector<std::string> pieces = {"Hello", " from", " the service"};
  std::vector<std::string> body;
  for (const auto& piece : pieces) body.push_back(testsupport::chunkLine(piece));
  body.push_back("data: [DONE]\n\n");
  auto gate = std::make_shared<testsupport::PieceGate>();
  auto reply = testsupport::ScriptedReply::inPieces(body, gate);
  reply.contentType = "text/event-stream";
  apptest::remoteServices().reply("POST", "/v1/chat/completions", reply);

  FixtureProgram tray(testsupport::live::trayCommand());
  ASSERT_TRUE(tray.isStarted());
  launched = std::make_unique<apptest::LaunchedApplication>();
  auto delegate = launched->delegate();
  ASSERT_NE(delegate, nullptr);
  desktop::x11::GtkWindowPresenter* shown = nullptr;
  ASSERT_NO_FATAL_FAILURE(testsupport::live::openPopoverFromTray(*live, tray, *delegate, shown));
  auto popoverWindow = delegate->popover->window();
  ASSERT_NO_FATAL_FAILURE(testsupport::live::sendPrompt(*shown, *popoverWindow, {XK_h, XK_i}));

  // What the bus reads of the reply's message once the popover has been drawn: found by its text the
  // first time, then read from the same object.
  std::optional<desktop::atspi::ObjectRef> message;
  auto readMessage = [&](const std::string& expected) {
    if (!testsupport::live::drawAgainAndWait(*shown)) return std::string();
    if (!message) {
      const auto tree =
          fromBus<std::vector<Read>>([&](AtspiBus& bus) { return windowTree(bus, popoverWindow->title()); });
      const Read* found = tree ? find(*tree, ATSPI_ROLE_LABEL, expected) : nullptr;
      if (found == nullptr) return std::string();
      message = found->object;
    }
    const auto object = *message;
    return fromBus<std::string>([&](AtspiBus& bus) { return bus.text(object).value_or(""); }).value_or("");
  };
  auto readsAtLast = [&](const std::string& expected) {
    std::string read;
    for (int attempt = 0; attempt < 40 && read != expected; ++attempt) read = readMessage(expected);
    return read;
  };

  std::string arrived;
  for (const auto& piece : pieces) {
    SCOPED_TRACE(piece);
    gate->release();
    arrived += piece;
    ASSERT_EQ(readsAtLast(arrived), arrived);
  }
  // The end marker: the reply is complete and reads so, nothing added.
  gate->release();
  ASSERT_TRUE(gate->waitUntilWritten(body.size()));
  ASSERT_TRUE(serveUntil([&] { return delegate->popover->isShown(); }));
  EXPECT_EQ(readsAtLast(arrived), "Hello from the service");
}

TEST_F(LiveAccessibility, TheInlineReaderNeverReadsThisProgramsOwnWindows) {
  ASSERT_NO_FATAL_FAILURE(launchAndShowSettingsWindow());
  // The window's elements are on the bus for screen readers...
  const auto tree = testsupport::live::shownWindowTree(settings->title());
  ASSERT_FALSE(tree.empty());
  ASSERT_NE(find(tree, ATSPI_ROLE_PUSH_BUTTON, "Test API Key"), nullptr) << describe(tree);
  // ...and the reader Inline uses reaches none of them, focused or not.
  desktop::atspi::AtspiAccessibility reader;
  ASSERT_TRUE(reader.isTrusted());
  EXPECT_FALSE(reader.focusedElementId(::getpid()).has_value());
  EXPECT_FALSE(reader.element(::getpid(), 0).has_value());
}

}  // namespace
