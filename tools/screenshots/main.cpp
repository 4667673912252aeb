// Draws the README's screenshots of the application on the headless desktop with the renderer the
// application uses, in the fonts the drawing tests pin: the popover with a short conversation, the main
// window with its toolbar, the native chat with a Markdown reply and a two-line draft in its input, the
// settings window, the settings window with a picker's menu open, the API-key page, the empty native chat,
// and the Global bar with a long reply streamed from a stand-in chat service on 127.0.0.1. Usage:
// quillo-screenshots [output folder, default docs/screenshots]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Quillo/app/app_state.h"
#include "Quillo/app/corvane.h"
#include "Quillo/chat_model/conversation.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/api_key_onboarding.h"
#include "Quillo/chat_views/main_chat.h"
#include "Quillo/config/config_manager.h"
#include "Quillo/global/spotlight_view.h"
#include "Quillo/popover/menu_container_view.h"
#include "Quillo/settings_panes/general_settings_pane.h"
#include "Quillo/settings_panes/settings_view.h"
#include "platform/appkit/controls.h"
#include "platform/appkit/menu_window.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/inspector.h"
#include "platform/ui/layout/layout_pass.h"
#include "platform/ui/views.h"
#include "platform/ui/application_scenes.h"
#include "platform/ui/window_host.h"
#include "platform/updater/standard_updater_controller.h"
#include "settings_store/key.h"

namespace {

const char* const reply = R"(Keep the records sorted by date and take the first ones:

```swift
var records = try load(from: url)
records.sort { $0.date > $1.date }
try save(records.prefix(10), to: url)
```

- `sort(by:)` sorts **in place** and is stable
- `prefix(_:)` gives at most that many elements

| Method | Mutates | Returns |
|:--|:-:|--:|
| `sort()` | yes | nothing |
| `sorted()` | no | a copy |
)";

// A stand-in for the chat service on 127.0.0.1: every request gets the same streamed reply, one "data: "
// line per piece and the end marker, and the connection closes. It serves until it is destroyed.
class ScriptedChatService {
 public:
  explicit ScriptedChatService(const std::vector<std::string>& pieces) {
    for (const auto& piece : pieces) {
      const foundation::Json chunk = {{"choices", {{{"index", 0}, {"delta", {{"content", piece}}}}}}};
      body_ += "data: " + chunk.dump() + "\n\n";
    }
    body_ += "data: [DONE]\n\n";
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("the stand-in chat service cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedChatService() {
    isStopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void serve() {
    while (!isStopping_) {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      // The request is read to its end (its head, then as many bytes as its Content-Length says) before
      // the reply goes out.
      std::string request;
      char buffer[4096];
      std::size_t expected = std::string::npos;
      while (request.size() < expected) {
        const ssize_t read = ::recv(connection, buffer, sizeof buffer, 0);
        if (read <= 0) break;
        request.append(buffer, static_cast<std::size_t>(read));
        const auto headEnd = request.find("\r\n\r\n");
        if (headEnd == std::string::npos) continue;
        std::size_t contentLength = 0;
        if (auto at = request.find("Content-Length:"); at != std::string::npos && at < headEnd)
          contentLength = std::stoul(request.substr(at + 15));
        expected = headEnd + 4 + contentLength;
      }
      const std::string reply =
          "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n" + body_;
      for (std::size_t sent = 0; sent < reply.size();) {
        const ssize_t written = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (written <= 0) break;
        sent += static_cast<std::size_t>(written);
      }
      ::close(connection);
    }
  }

  std::string body_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> isStopping_{false};
  std::thread thread_;
};

// In a titled window, whose toolbar shows the view's toolbar items; or in a plain one, which has none.
std::unique_ptr<ui::testing::WindowHost> hosted(ui::AnyView view, ui::Size size,
                                                ui::testing::HostWindow window = ui::testing::HostWindow::titled) {
  return std::make_unique<ui::testing::WindowHost>(std::move(view), size,
                                                   std::make_shared<render::PangoTextMeasurer>(),
                                                   ui::ColorScheme::light, window);
}

void write(const render::Canvas& drawing, const std::filesystem::path& file) {
  drawing.writePNG(file);
  std::cout << "wrote " << file.string() << "\n";
}

void write(ui::testing::WindowHost& host, const std::filesystem::path& file) {
  write(render::Renderer().draw(host.window(), 2), file);
}

// The window at the size of its content, as the application's settings window takes it.
void fitToContent(ui::testing::WindowHost& host) {
  ui::LayoutPass pass(std::make_shared<render::PangoTextMeasurer>());
  host.resize(pass.sizeThatFits(*host.graph().root(), ui::ProposedViewSize::unspecified()));
}

// The application's state holding a short conversation in the native chat.
std::shared_ptr<Quillo::AppState> stateWithConversation() {
  auto appState = Quillo::AppState::make();
  auto conversation = appState->mainConversations.get();
  conversation.messages = {
      Quillo::Message(Quillo::Role::user, "How do I sort an array in Swift?"),
      Quillo::Message(Quillo::Role::assistant,
                      "Call `sort()` to sort it **in place**, or `sorted()` for a sorted copy:\n\n"
                      "```swift\nvar names = [\"Zo\u00eb\", \"Ada\", \"Linus\"]\nnames.sort()\n```"),
      Quillo::Message(Quillo::Role::user, "And newest first?"),
      Quillo::Message(Quillo::Role::assistant, "Pass a comparison: `records.sort { $0.date > $1.date }`."),
  };
  appState->mainConversations.set(conversation);
  return appState;
}

// A version gate that fetches nothing and an updater that never checks: no update notice.
std::shared_ptr<Quillo::ConfigManager> quietConfig() { return Quillo::ConfigManager::make("not a URL"); }
std::shared_ptr<updater::StandardUpdaterController> quietUpdater() {
  return std::make_shared<updater::StandardUpdaterController>(
      false, *foundation::URL::parse("https://quillo.app/download"));
}

void nativeChat(const std::filesystem::path& folder) {
  auto conversation = std::make_shared<Quillo::Conversation>();
  conversation->messages = {Quillo::Message(Quillo::Role::user, "How do I keep only the ten newest records?"),
                            Quillo::Message(Quillo::Role::assistant, reply)};
  ui::Binding<std::shared_ptr<Quillo::ChatGPTAPI>> api([] { return std::shared_ptr<Quillo::ChatGPTAPI>(); },
                                                       [](const std::shared_ptr<Quillo::ChatGPTAPI>&) {});
  ui::Binding<Quillo::Conversation> shown(
      [conversation] { return *conversation; },
      [conversation](const Quillo::Conversation& changed) { *conversation = changed; });
  auto host = hosted(Quillo::MainChat(api, shown), {400, 650});
  // A draft in the input, long enough for two lines, with one word selected.
  const std::string draft = "Could the sort keep records of one date in the order they were saved in?";
  host->typeText(draft);
  if (auto editor = std::dynamic_pointer_cast<appkit::TextView>(host->firstResponder())) {
    editor->setSelectedRange({draft.find("records"), std::string("records").size()});
  }
  host->settle();
  write(*host, folder / "native-chat.png");
}

// The page that asks for the API key, as a new user first sees it.
void onboarding(const std::filesystem::path& folder) {
  auto host = hosted(Quillo::APIKeyOnboard(), {500, 560});
  write(*host, folder / "onboarding.png");
}

// The native chat before the first message.
void emptyChat(const std::filesystem::path& folder) {
  auto conversation = std::make_shared<Quillo::Conversation>();
  ui::Binding<std::shared_ptr<Quillo::ChatGPTAPI>> api([] { return std::shared_ptr<Quillo::ChatGPTAPI>(); },
                                                       [](const std::shared_ptr<Quillo::ChatGPTAPI>&) {});
  ui::Binding<Quillo::Conversation> shown(
      [conversation] { return *conversation; },
      [conversation](const Quillo::Conversation& changed) { *conversation = changed; });
  auto host = hosted(Quillo::MainChat(api, shown), {400, 560});
  write(*host, folder / "empty-chat.png");
}

void popover(const std::filesystem::path& folder) {
  Defaults::set(Quillo::Keys::showNative(), true);
  auto view = Quillo::MenuContainerView(quietConfig(), quietUpdater());
  // The popover's window has no toolbar: its header holds the chat's items.
  auto host = hosted(ui::AnyView(view).environmentObject(stateWithConversation()),
                     {500, Quillo::kPopoverHeight}, ui::testing::HostWindow::plain);
  host->settle();
  write(*host, folder / "popover.png");
}

// The main window as the application opens it, in the native chat: its toolbar holds the mode picker,
// the settings button and the chat's copy and clear buttons.
void mainWindow(const std::filesystem::path& folder) {
  Defaults::set(Quillo::Keys::showNative(), true);
  auto host = hosted(Quillo::MainWindowContent(stateWithConversation(), quietConfig(), quietUpdater()),
                     ui::ApplicationScenes::kMainWindowContentSize);
  host->settle();
  write(*host, folder / "main-window.png");
}

void settingsWindow(const std::filesystem::path& folder) {
  auto appState = Quillo::AppState::make();
  auto host = hosted(ui::AnyView(Quillo::SettingsView()).environmentObject(appState), {560, 600});
  // The pane tests the key when it appears; the test ends at once against a port nobody listens on.
  host->runUntil([] { return Quillo::GeneralSettings::keyProbesInFlight() == 0; });
  fitToContent(*host);
  host->settle();
  write(*host, folder / "settings.png");
}

// The settings window on its Inline tab, the model picker's menu open over it.
void settingsPickerMenu(const std::filesystem::path& folder) {
  // The open menu measures its titles as the window does.
  ui::setDefaultTextMeasurer(std::make_shared<render::PangoTextMeasurer>());
  auto appState = Quillo::AppState::make();
  auto host = hosted(ui::AnyView(Quillo::SettingsView()).environmentObject(appState), {560, 600});
  host->runUntil([] { return Quillo::GeneralSettings::keyProbesInFlight() == 0; });
  host->click(ui::testing::text("Inline"));
  fitToContent(*host);
  host->settle();
  host->click(host->find(ui::testing::picker("Inline API Model:")));
  if (auto menu = appkit::MenuWindow::current()) {
    const auto area = host->window().frame().united(menu->frame());
    write(render::Renderer().draw({&host->window(), menu.get()}, area, 2), folder / "settings-picker-menu.png");
  }
  ui::setDefaultTextMeasurer(nullptr);
}

// The Global bar with a long reply: the answer area below the bar at its greatest height, scrolling.
void globalBar(const std::filesystem::path& folder) {
  std::vector<std::string> pieces = {
      "A good commit message has a short summary line, a blank line, and then a body that explains why "
      "the change was made.\n\n"};
  for (const char* point :
       {"Keep the summary under about fifty characters and write it in the imperative: \"Fix the crash "
        "when the list is empty\", not \"Fixed\" or \"Fixes\".",
        "Wrap the body at seventy-two characters so that it reads well in a terminal and in review tools.",
        "Say what was wrong and why this change is the right fix; the diff already shows how.",
        "Mention what you tried and rejected when a reviewer is likely to ask about it.",
        "Reference the issue or ticket at the end, on a line of its own, so that tools can link it.",
        "Keep unrelated changes in commits of their own: each commit should do one thing and build.",
        "Before you push, read the log once more: \"git log --oneline\" should tell the story of the "
        "branch to someone who was not there."}) {
    pieces.push_back(std::string("- ") + point + "\n");
  }
  pieces.push_back("\nA message written this way pays off every time someone runs blame on the line.");
  ScriptedChatService service(pieces);
  Defaults::set(Quillo::Keys::azureKey(), service.baseURL());
  auto host = hosted(ui::AnyView(Quillo::SpotlightView()),
                     {Quillo::kSpotlightWidth, Quillo::kSpotlightBarHeight + 500 + 5},
                     ui::testing::HostWindow::plain);
  const auto field = host->find(ui::testing::type("TextField"));
  host->setText(field, "How do I write a good commit message?");
  host->submit(field);
  if (!host->runUntil([&] {
        return host->exists(ui::testing::type("ScrollView")) &&
               host->find(ui::testing::type("ScrollView")).text().find("runs blame") != std::string::npos;
      }))
    throw std::runtime_error("the Global bar's reply never arrived");
  host->settle();
  write(*host, folder / "global.png");
  Defaults::set(Quillo::Keys::azureKey(), std::string("http://127.0.0.1:9"));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "docs/screenshots";
    std::filesystem::create_directories(folder);
    // The application's resources as the source tree holds them, wherever the tool was built.
    foundation::Bundle::setMainResourceDirectory(std::filesystem::path(QUILLO_SOURCE_DIR) / "resources");
    render::TextEngine::shared().pinFonts(std::filesystem::path(QUILLO_SOURCE_DIR) /
                                          "tests/platform/render/fixtures/fonts.conf");
    // The screenshots' settings live in a folder of their own, never in the user's.
    const auto settings =
        std::filesystem::temp_directory_path() / ("quillo-screenshots-" + std::to_string(::getpid()));
    foundation::UserDefaults::setStandard(foundation::UserDefaults::suite("standard", settings));
    Defaults::set(Quillo::Keys::apiKey(), std::string("sk-screenshot"));
    Defaults::set(Quillo::Keys::enableMarkdown(), true);
    Defaults::set(Quillo::Keys::useCustomAPI(), true);
    Defaults::set(Quillo::Keys::azureKey(), std::string("http://127.0.0.1:9"));
    popover(folder);
    mainWindow(folder);
    nativeChat(folder);
    settingsWindow(folder);
    settingsPickerMenu(folder);
    emptyChat(folder);
    globalBar(folder);
    Defaults::set(Quillo::Keys::apiKey(), std::string());
    onboarding(folder);
    foundation::UserDefaults::setStandard(nullptr);
    std::filesystem::remove_all(settings);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "quillo-screenshots: " << error.what() << "\n";
    return 1;
  }
}
