/*
 * Shared fixture for the Global window tests. Two global environments give a temporary standard
 * settings suite and a loopback chat server; SetUp clears the settings, points the application's
 * custom API at that server and scripts a default "Hello there" reply. launch installs and
 * finishes launching a StatusBarDelegate, and pressHotKey stores a fixed shortcut for a name
 * before pressing and releasing it on the headless desktop. The remaining helpers script chat
 * replies, read the prompt a request sent, and inspect or count Global windows.
 */
#include "tests/Quillo/global/global_world.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "KeyboardShortcuts/registry.h"
#include "Quillo/chat_model/settings_keys.h"
#include "platform/appkit/application.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/key_codes.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/hosting.h"
#include "settings_store/key.h"
#include "tests/support/chat_stream.h"
#include "tests/support/remote_services_environment.h"
#include "tests/support/temporary_settings_suite.h"

namespace globaltest {
namespace {

// Registered during static initialisation; gtest takes ownership of each environment.
[[maybe_unused]] auto* const kSuite =
    ::testing::AddGlobalTestEnvironment(new testsupport::TemporaryStandardSuite("quillo-global-"));
// Kept, cast to its real type, so the helpers below can reach its server.
auto* const kServices =
    static_cast<testsupport::RemoteServicesEnvironment*>(::testing::AddGlobalTestEnvironment(
        new testsupport::RemoteServicesEnvironment({{"/config.json", R"({"latestVersion": 1})"}})));

// Shortcuts no test presses by accident: Control-Option-Command with a letter.
KeyboardShortcuts::Shortcut shortcutFor(const KeyboardShortcuts::Name& name) {
  constexpr std::int64_t kModifiers = 0x1000 | 0x800 | 0x100;
  if (name.rawValue == "openChat") return KeyboardShortcuts::Shortcut(31, kModifiers);      // O
  if (name.rawValue == "showSpotlight") return KeyboardShortcuts::Shortcut(5, kModifiers);  // G
  // Any other name, showSidebar among them, gets S.
  return KeyboardShortcuts::Shortcut(1, kModifiers);                                        // S
}

}  // namespace

testsupport::LoopbackServer& chatService() { return kServices->server(); }

// Scripts the chat path's POST to answer with the pieces as one streamed event-stream body, status
// 200.
void replyWith(const std::vector<std::string>& pieces) {
  chatService().reply(
      "POST", kChatPath,
      testsupport::ScriptedReply::text(testsupport::streamedBody(pieces), 200, "text/event-stream"));
}

void failWith(int status, const std::string& message) {
  chatService().reply("POST", kChatPath,
                      testsupport::ScriptedReply::json(testsupport::errorBody(message), status));
}

// Each piece becomes one chunk line, then a closing [DONE] line, so {"Hello", " there"} gives 3
// lines; the gate holds them back until the caller releases or opens it.
std::shared_ptr<testsupport::PieceGate> replyGated(const std::vector<std::string>& pieces) {
  auto gate = std::make_shared<testsupport::PieceGate>();
  std::vector<std::string> lines;
  for (const auto& piece : pieces) lines.push_back(testsupport::chunkLine(piece));
  lines.push_back("data: [DONE]\n\n");
  auto reply = testsupport::ScriptedReply::inPieces(lines, gate);
  reply.contentType = "text/event-stream";
  chatService().reply("POST", kChatPath, reply);
  return gate;
}

std::string promptOf(const testsupport::RecordedRequest& request) {
  const auto body = nlohmann::json::parse(request.body);
  // The last message is the user's prompt; at throws if the body has no messages or content.
  return body.at("messages").back().at("content").get<std::string>();
}

void GlobalTest::SetUp() {
  // Clears any delegate and hot key left by an earlier test before the settings are reset.
  appkit::Application::shared().resetForTesting();
  KeyboardShortcuts::detail::resetRegistryForTesting();
  Defaults::removeAllStoredValues(*foundation::UserDefaults::standard());
  Defaults::set(Quillo::Keys::apiKey(), std::string(kAPIKey));
  Defaults::set(Quillo::Keys::useCustomAPI(), true);
  // Sends chat requests to the loopback server instead of a remote service.
  Defaults::set(Quillo::Keys::azureKey(), chatService().baseURL());
  // Granted so that conversation mode can start recognising speech.
  desktop.setPermissionGranted("speechRecognition", true);
  desktop.setPermissionGranted("microphone", true);
  replyWith({"Hello", " there"});
}

void GlobalTest::TearDown() {
  appkit::Application::shared().resetForTesting();
  KeyboardShortcuts::detail::resetRegistryForTesting();
  // Runs any work left queued by the resets before the next test begins.
  loop.runUntilIdle();
}

std::shared_ptr<Quillo::StatusBarDelegate> GlobalTest::launch() {
  auto delegate = std::make_shared<Quillo::StatusBarDelegate>();
  appkit::Application::shared().setDelegate(delegate);
  appkit::Application::shared().finishLaunching();
  // Lets the delegate's launch work, such as registering its hot keys, run before the test presses
  // any.
  settle();
  return delegate;
}

void GlobalTest::pressHotKey(const KeyboardShortcuts::Name& name) {
  const auto shortcut = shortcutFor(name);
  // Stores only when the name has a different or no shortcut, so repeated presses do not store
  // again; the settle after it lets the registration take effect before the press.
  if (KeyboardShortcuts::readStoredShortcut(name) != shortcut) KeyboardShortcuts::storeShortcut(shortcut, name);
  settle();
  const auto keyCode = static_cast<std::uint32_t>(shortcut.carbonKeyCode);
  const auto modifiers = static_cast<std::uint32_t>(shortcut.carbonModifiers);
  // A press followed by a release, as one keystroke.
  desktop.hotKeys().press(keyCode, modifiers);
  desktop.hotKeys().release(keyCode, modifiers);
  settle();
}

std::unique_ptr<ui::testing::Inspector> GlobalTest::inspect(const Quillo::SpotlightWindowController& controller) {
  auto hosting = controller.hostingView();
  if (!hosting) throw ui::testing::InspectionError("the Global window hosts no views");
  return std::make_unique<ui::testing::Inspector>(hosting);
}

std::unique_ptr<ui::testing::Inspector> GlobalTest::inspect(
    const std::shared_ptr<appkit::WindowController>& controller) {
  // The delegate's controller may be null or of another type; either way there is no Global window
  // to inspect.
  auto spotlight = std::dynamic_pointer_cast<Quillo::SpotlightWindowController>(controller);
  if (!spotlight) throw ui::testing::InspectionError("no Global window is open");
  return inspect(*spotlight);
}

void GlobalTest::pressEscape() {
  appkit::dispatchEvent(appkit::Event::keyEvent(appkit::EventType::keyDown, appkit::KeyCode::escape,
                                                appkit::ModifierFlags(), "\x1b"));
}

std::size_t GlobalTest::windowsTitled(const std::string& title) {
  std::size_t count = 0;
  // The comparison adds 1 for each window with the title and 0 otherwise.
  for (const auto& window : appkit::Application::shared().windows()) count += window->title() == title;
  return count;
}

}  // namespace globaltest
