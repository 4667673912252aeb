/*
 * Shared setup for the application tests. It registers two gtest global environments: one is a
 * standard settings suite named with the prefix "quillo-app-", and the other is a loopback server
 * that serves fixed config and roadmap bodies. Each AppTest first resets the shared application
 * and empties the defaults. It then points the settings at that server and scripts a two-piece
 * streamed chat reply. A LaunchedApplication then installs the scenes and finishes launching, and
 * both its destructor and TearDown reset the shared application for the next test.
 */
#include "tests/Quillo/app/app_world.h"

#include <utility>

#include "Quillo/chat_model/settings_keys.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/hosting.h"
#include "settings_store/key.h"
#include "tests/support/chat_stream.h"
#include "tests/support/remote_services_environment.h"
#include "tests/support/temporary_settings_suite.h"

namespace apptest {
namespace {

// Registering at static initialisation makes gtest set the environment up before any test runs,
// and gtest owns it afterwards. The pointer is kept only to force the call, hence maybe_unused.
[[maybe_unused]] auto* const kSuite =
    ::testing::AddGlobalTestEnvironment(new testsupport::TemporaryStandardSuite("quillo-app-"));
// AddGlobalTestEnvironment returns the pointer it was given, so the cast back is sound and gives
// remoteServices a way to reach the server. The two paths are answered with these fixed bodies.
auto* const kServices = static_cast<testsupport::RemoteServicesEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::RemoteServicesEnvironment(
        {{"/config.json", R"({"latestVersion": 1})"}, {"/roadmap.json", kRoadmapFeed}})));

}  // namespace

// Every helper below goes through this, so all tests in the binary share one base URL and one set
// of scripted replies.
testsupport::LoopbackServer& remoteServices() { return kServices->server(); }

void emptyStandardSuite() { Defaults::removeAllStoredValues(*foundation::UserDefaults::standard()); }

// The chat completions endpoint streams the pieces as an event-stream body with status 200. For
// example, {"Hello", " there"} is sent as two chunks, and that is the default SetUp scripts.
void replyWith(const std::vector<std::string>& pieces) {
  remoteServices().reply(
      "POST", "/v1/chat/completions",
      testsupport::ScriptedReply::text(testsupport::streamedBody(pieces), 200, "text/event-stream"));
}

// The scenes are built from the app's body in the initialiser and installed before finishLaunching
// is called.
LaunchedApplication::LaunchedApplication() : scenes(app.body()) {
  scenes.install();
  appkit::Application::shared().finishLaunching();
}

// Windows opened by this launch must not reach the next test.
LaunchedApplication::~LaunchedApplication() { appkit::Application::shared().resetForTesting(); }

// The application is reset before the defaults are emptied. The API key, the custom-API switch and
// the loopback base URL are then stored, so the application launched next talks to the test
// server.
void freshApplicationPointedAtServices() {
  appkit::Application::shared().resetForTesting();
  emptyStandardSuite();
  Defaults::set(Quillo::Keys::apiKey(), std::string(kAPIKey));
  Defaults::set(Quillo::Keys::useCustomAPI(), true);
  Defaults::set(Quillo::Keys::azureKey(), remoteServices().baseURL());
}

void AppTest::SetUp() {
  freshApplicationPointedAtServices();
  replyWith({"Hello", " there"});
}

void AppTest::TearDown() {
  appkit::Application::shared().resetForTesting();
  // The reset comes first, and draining the loop afterwards lets work queued by the closed windows
  // finish before the next test.
  loop.runUntilIdle();
}

void AppTest::advanceSeconds(double seconds) { advance(foundation::durationFromSeconds(seconds)); }

bool AppTest::runUntil(const std::function<bool()>& isDone) { return loop.runUntil(isDone); }

// This returns the first match in the application's window order, or nullptr when no window has
// this title. Tests rely on the nullptr to check that a window has closed.
std::shared_ptr<appkit::StyledWindow> AppTest::windowTitled(const std::string& title) {
  for (const auto& window : appkit::Application::shared().windows()) {
    if (window->title() == title) return window;
  }
  return nullptr;
}

std::size_t AppTest::windowsTitled(const std::string& title) {
  std::size_t count = 0;
  // Each matching title adds true, which counts as 1.
  for (const auto& window : appkit::Application::shared().windows()) count += window->title() == title;
  return count;
}

std::unique_ptr<ui::testing::Inspector> AppTest::inspect(
    const std::shared_ptr<appkit::StyledWindow>& window) {
  // A null window gives a null hosting view, so both cases end in InspectionError rather than a
  // dereference.
  auto hosting = window ? std::dynamic_pointer_cast<ui::HostingView>(window->contentView()) : nullptr;
  if (!hosting) throw ui::testing::InspectionError("no hosted views in the window");
  return std::make_unique<ui::testing::Inspector>(hosting);
}

std::unique_ptr<ui::testing::Inspector> AppTest::inspectPopover(const Quillo::StatusBarDelegate& delegate) {
  auto controller =
      std::dynamic_pointer_cast<ui::HostingController>(delegate.popover->contentViewController());
  if (!controller) throw ui::testing::InspectionError("the popover hosts no views");
  return std::make_unique<ui::testing::Inspector>(std::dynamic_pointer_cast<ui::HostingView>(controller->view()));
}

void AppTest::clickStatusItem() {
  auto items = desktop.statusBar().items();
  // Exactly one status item is required; when the ASSERT fails it returns from this function
  // before the click.
  ASSERT_EQ(items.size(), 1u);
  desktop.statusBar().click(items.front().number);
  settle();
}

ui::testing::ViewQuery symbol(std::string name) {
  // This matches image nodes drawn from a system symbol with exactly this name. The name is
  // captured by value because the query outlives the argument.
  return ui::testing::ViewQuery("symbol " + name, [name](const ui::detail::Node& node) {
    auto* image = node.primitiveAs<ui::detail::ImageSpec>();
    return image && image->source == ui::detail::ImageSpec::Source::systemSymbol && image->name == name;
  });
}

}  // namespace apptest
