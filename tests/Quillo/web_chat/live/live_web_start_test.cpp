// The web chat of the whole application on the live desktop, as a person meets it: a first start in the web
// chat with the chat service out of reach shows the application's own page with the reason, "Try Again"
// loads the page once it answers and "Use the Native Chat" switches to the native chat; a start in the
// native chat runs no web engine (no WebKit process, its library not even loaded) until the web chat is
// shown, and the engine's processes end once no web page has been shown for the engine's bound.
//
// This program links no WebKitGTK of its own: the web engine module the desktop loads is what brings it.
#include <gtk/gtk.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/web_chat/chat_page_address.h"
#include "Quillo/web_chat/web_page_failure.h"
#include "platform/appkit/application.h"
#include "platform/desktop/x11/web_engine_loader.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/hosting.h"
#include "platform/ui/inspector.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/live/application_suppressions.h"

// JavaScriptCore's calls into the shared-pointer code of this (sanitized) program: see the file.
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:suppressions=" QUILLO_SOURCE_DIR
         "/tests/platform/desktop/x11/web/fixtures/ubsan_suppressions.txt";
}

namespace {

using testsupport::live::descendantsNamed;
using testsupport::live::LiveDesktopTest;
using testsupport::live::serveUntil;
namespace q = ui::testing;

// A port on 127.0.0.1 that nothing listens on (taken from the system, then let go).
int closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A chat page served on a given port of 127.0.0.1 while the object lives.
class ChatPageServer {
 public:
  explicit ChatPageServer(int port) {
    server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<!doctype html><title>Chat</title><body><h1>The chat page</h1></body>",
                           "text/html; charset=utf-8");
    });
    // One request a connection: a connection the engine keeps open would hold up stop() until it times out.
    server_.set_keep_alive_max_count(1);
    isBound_ = server_.bind_to_port("127.0.0.1", port);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ChatPageServer() {
    server_.stop();
    thread_.join();
  }
  bool isBound() const { return isBound_; }

 private:
  httplib::Server server_;
  bool isBound_ = false;
  std::thread thread_;
};

// Whether WebKitGTK's library is mapped into this process.
bool isWebKitMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libwebkit2gtk") != std::string::npos) return true;
  return false;
}

class LiveWebStart : public LiveDesktopTest {
 protected:
  void SetUp() override {
    LiveDesktopTest::SetUp();
    if (IsSkipped()) return;
    render::installPangoTextMeasurer();
    apptest::freshApplicationPointedAtServices();
  }
  void TearDown() override {
    appkit::Application::shared().resetForTesting();
    foundation::RunLoop::main().runUntilIdle();
    LiveDesktopTest::TearDown();
  }

  static std::shared_ptr<appkit::StyledWindow> mainWindow() {
    for (const auto& window : appkit::Application::shared().windows())
      if (window->title() == "Quillo" && window->isVisible()) return window;
    return nullptr;
  }
  static std::shared_ptr<ui::HostingView> hostingOf(const std::shared_ptr<appkit::StyledWindow>& window) {
    return window ? std::dynamic_pointer_cast<ui::HostingView>(window->contentView()) : nullptr;
  }
  // Whether the main window shows a text (or a button of that title).
  static bool mainWindowShows(const q::ViewQuery& query) {
    auto hosting = hostingOf(mainWindow());
    return hosting && q::Inspector(hosting).exists(query);
  }
  // Clicks a view of the main window where it is drawn on the screen, as a person does.
  void clickInMainWindow(const q::ViewQuery& query) {
    auto window = mainWindow();
    auto hosting = hostingOf(window);
    ASSERT_TRUE(hosting);
    q::Inspector views(hosting);
    const auto frame = hosting->layout().frame(views.find(query).node());
    ASSERT_TRUE(frame);
    auto* shown = presenterOf(*window);
    ASSERT_NE(shown, nullptr);
    testsupport::live::clickIn(*shown, {frame->midX(), frame->midY()});
  }
};

TEST_F(LiveWebStart, AnOfflineFirstStartShowsOurPageWhoseButtonsTryAgainAndSwitchToTheNativeChat) {
  const int port = closedPort();
  Quillo::ScopedChatPageOrigin origin("http://127.0.0.1:" + std::to_string(port));
  foundation::LogCapture log;
  apptest::LaunchedApplication launched;  // the stored default: the web chat

  // The page of ours, with the reason in words, stands where the chat page would.
  ASSERT_TRUE(serveUntil([&] { return mainWindowShows(q::text(Quillo::WebPageFailureView::kTitle)); },
                         std::chrono::seconds(30)));
  EXPECT_TRUE(
      mainWindowShows(q::text("The chat service (127.0.0.1) could not be reached. It may be down, or "
                              "a firewall blocks it.")));
  bool isLogged = false;
  for (const auto& line : log.lines())
    isLogged = isLogged || line.find("could not be loaded") != std::string::npos;
  EXPECT_TRUE(isLogged);  // and the failure on standard output

  // The service answers again: "Try Again" loads its page, and ours goes.
  {
    ChatPageServer server(port);
    ASSERT_TRUE(server.isBound());
    clickInMainWindow(q::button(Quillo::WebPageFailureView::kTryAgain));
    EXPECT_TRUE(serveUntil([&] { return !mainWindowShows(q::text(Quillo::WebPageFailureView::kTitle)); },
                           std::chrono::seconds(30)));
  }

  // Out of reach once more, the web chat opened anew shows our page again, and "Use the Native Chat" switches
  // the windows to the native chat. (The mode is switched here through its setting, which the picker and
  // the "Show Native"/"Show Web" keys write; their tests are the windows'.)
  Defaults::set(Quillo::Keys::showNative(), true);
  ASSERT_TRUE(
      serveUntil([&] { return mainWindowShows(q::text("Type something to start talking to ChatGPT")); }));
  Defaults::set(Quillo::Keys::showNative(), false);
  ASSERT_TRUE(serveUntil([&] { return mainWindowShows(q::text(Quillo::WebPageFailureView::kTitle)); },
                         std::chrono::seconds(30)));
  clickInMainWindow(q::button(Quillo::WebPageFailureView::kUseNativeChat));
  EXPECT_TRUE(serveUntil([&] { return Defaults::get(Quillo::Keys::showNative()); }));
  EXPECT_TRUE(serveUntil([&] { return !mainWindowShows(q::text(Quillo::WebPageFailureView::kTitle)); }));
  EXPECT_TRUE(mainWindowShows(q::text("Type something to start talking to ChatGPT")));
}

TEST_F(LiveWebStart, TheNativeChatRunsNoWebEngineUntilTheWebChatIsShownAndItsProcessesEndWhenNoPageIsShown) {
  ChatPageServer server(closedPort());
  ASSERT_TRUE(server.isBound());
  Defaults::set(Quillo::Keys::showNative(), true);
  live->web().setIdleBound(std::chrono::seconds(1));
  apptest::LaunchedApplication launched;
  ASSERT_TRUE(serveUntil([&] {
    auto window = mainWindow();
    auto* shown = window ? presenterOf(*window) : nullptr;
    return shown != nullptr && gtk_widget_get_mapped(shown->widget());
  }));
  // At rest after the start: the program alone, without WebKitGTK.
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(descendantsNamed("WebKit").empty());
  EXPECT_FALSE(desktop::x11::isWebEngineModuleLoaded());
  EXPECT_FALSE(isWebKitMapped());
  EXPECT_FALSE(live->web().isRunning());

  // The main window switches to the web chat (through the setting the picker and the "Show Web" key write).
  Defaults::set(Quillo::Keys::showNative(), false);
  EXPECT_TRUE(
      serveUntil([&] { return !descendantsNamed("WebKitWebProces").empty(); }, std::chrono::seconds(30)));
  EXPECT_TRUE(desktop::x11::isWebEngineModuleLoaded());
  EXPECT_TRUE(isWebKitMapped());

  // Back to the native chat: once no page has been shown for the bound, the engine's processes end.
  Defaults::set(Quillo::Keys::showNative(), true);
  EXPECT_TRUE(serveUntil([&] { return !live->web().isRunning(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(serveUntil([&] { return descendantsNamed("WebKit").empty(); }, std::chrono::seconds(20)));
}

}  // namespace
