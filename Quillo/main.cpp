// Quillo's entry point: the application on the desktop that exists, until it terminates.
#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "GPTEncoder/gpt_encoder_resources.h"
#include "KeyboardShortcuts/registry.h"
#include "Quillo/app/corvane.h"
#include "Quillo/app/shortcut_names.h"
#include "Quillo/config/config_manager.h"
#include "platform/appkit/application.h"
#include "platform/appkit/single_instance.h"
#include "platform/desktop/desktop_choice.h"
#include "platform/desktop/headless_desktop.h"
#include "platform/desktop/x11/loader/x11_desktop_loader.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/render/pango_text_measurer.h"

namespace {

// Interrupting or terminating the process quits the application the ordinary way (its delegate stores what
// is still waiting), on the main queue. The signals are taken by a thread of their own, blocked everywhere
// else, so nothing runs inside a signal handler.
void quitOnInterruption() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    int received = 0;
    sigwait(&signals, &received);
    foundation::RunLoop::main().async([] { appkit::Application::shared().terminate(); });
  }).detach();
}

// Says "Quillo is ready." once the application has launched and its main loop has run what launching left
// for it to do: from then on a person can use it. Then runs `then`.
void sayWhenReady(std::function<void()> then) {
  // The first turn of the main loop comes after launching; what it posts runs after that turn.
  foundation::RunLoop::main().async([then = std::move(then)] {
    foundation::RunLoop::main().async([then] {
      foundation::log("Quillo is ready.");
      then();
    });
  });
}

// The kinds of live desktop this program was built with, in the order they are tried. Where none can
// serve the session, the application runs on the headless desktop. Each is loaded from its module only
// when the session has its display, so a start without one loads no desktop's libraries.
std::vector<desktop::DesktopKind> liveDesktopKinds() { return {desktop::x11::x11DesktopFromModule()}; }

constexpr std::string_view kHotKeyRequest = "hot-key ";

// The hot key a start names with "--hot-key <name>" (a desktop's keyboard shortcut runs that command line
// where the desktop, not the program, owns the keyboard), as a request for the running copy; "reopen"
// without arguments; nothing, after saying why, for arguments this program does not take.
std::optional<std::string> startRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return "reopen";
  const std::vector<KeyboardShortcuts::Name> names{Quillo::ShortcutNames::openChat,
                                                   Quillo::ShortcutNames::showSpotlight,
                                                   Quillo::ShortcutNames::showSidebar};
  const bool isKnownName = arguments.size() == 2 &&
                           std::any_of(names.begin(), names.end(), [&](const KeyboardShortcuts::Name& name) {
                             return name.rawValue == arguments[1];
                           });
  if (arguments[0] == "--hot-key" && isKnownName) return std::string(kHotKeyRequest) + arguments[1];
  std::fprintf(stderr,
               "usage: quillo [--hot-key openChat|showSpotlight|showSidebar]\n"
               "  --hot-key <name>  presses Quillo's global hot key of that name in the running Quillo "
               "(starting it when none runs)\n");
  return std::nullopt;
}

// A request of a later start, on the main thread.
void takeRequest(const std::string& request) {
  if (!request.starts_with(kHotKeyRequest)) {
    appkit::Application::shared().reopen();
    return;
  }
  const KeyboardShortcuts::Name name(request.substr(kHotKeyRequest.size()));
  KeyboardShortcuts::dispatchName(name, KeyboardShortcuts::EventType::keyDown);
  KeyboardShortcuts::dispatchName(name, KeyboardShortcuts::EventType::keyUp);
}

}  // namespace

int main(int argc, char** argv) {
  foundation::RunLoop::main();  // this thread is the main thread
  const auto request = startRequest(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (!request) return 2;
  // One copy per user session: a later start hands its request to the running one (which shows its main
  // window again, or presses the hot key named) and ends.
  auto instance = appkit::SingleInstance::claim(appkit::SingleInstance::sessionDirectory(), "quillo",
                                                *request, takeRequest);
  if (instance.isHandedOver) {
    foundation::log(request->starts_with(kHotKeyRequest)
                        ? "Quillo is already running: this start pressed its hot key " +
                              request->substr(kHotKeyRequest.size()) + " there, and ends."
                        : std::string("Quillo is already running: this start asked it to reopen, and ends."));
    return 0;
  }

  quitOnInterruption();
  // Layout measures text in the fonts the renderer draws it with.
  render::installPangoTextMeasurer();
  auto choice = desktop::chooseDesktop(liveDesktopKinds(), desktop::processEnvironment());
  for (const auto& refusal : choice.refusals) foundation::log("Quillo: no live desktop: " + refusal);
  std::unique_ptr<desktop::Desktop> installed = std::move(choice.desktop);
  if (installed) {
    foundation::log("Quillo is running on the " + choice.name + " desktop.");
  } else {
    installed = std::make_unique<desktop::HeadlessDesktop>();
    foundation::log("Quillo is running on a headless desktop: no window is drawn. Press Ctrl-C to quit.");
  }
  desktop::Desktop::Scope scope(*installed);
  // A first start for a hot key presses it once the program is ready.
  sayWhenReady([request = *request] {
    if (request.starts_with(kHotKeyRequest)) takeRequest(request);
    // The token counts' vocabulary is read on a thread of its own once the program is ready, rather than
    // beside everything it does to start.
    GPTTokenizer::GPTEncoderResources::startVocabulary();
    // The check for a newer version starts then too: its request loads the network and TLS libraries.
    Quillo::ConfigManager::startSharedFetch();
  });
  return Quillo::applicationMain();
}
