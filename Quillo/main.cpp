// Quillo's entry point: the application on the desktop that exists, until it terminates.
#include <pthread.h>

#include <csignal>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "Quillo/app/corvane.h"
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
// for it to do: from then on a person can use it.
void sayWhenReady() {
  // The first turn of the main loop comes after launching; what it posts runs after that turn.
  foundation::RunLoop::main().async(
      [] { foundation::RunLoop::main().async([] { foundation::log("Quillo is ready."); }); });
}

// The kinds of live desktop this program was built with, in the order they are tried. Where none can
// serve the session, the application runs on the headless desktop. Each is loaded from its module only
// when the session has its display, so a start without one loads no desktop's libraries.
std::vector<desktop::DesktopKind> liveDesktopKinds() { return {desktop::x11::x11DesktopFromModule()}; }

}  // namespace

int main() {
  foundation::RunLoop::main();  // this thread is the main thread
  // One copy per user session: a later start asks the running one to reopen (its main window comes back)
  // and ends.
  auto instance = appkit::SingleInstance::claim(appkit::SingleInstance::sessionDirectory(), "quillo",
                                                [] { appkit::Application::shared().reopen(); });
  if (instance.isHandedOver) {
    foundation::log("Quillo is already running: this start asked it to reopen, and ends.");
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
  sayWhenReady();
  return Quillo::applicationMain();
}
