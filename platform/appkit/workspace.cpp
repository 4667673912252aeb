/*
 * Connects the appkit workspace to the current desktop's workspace service. Each query turns the
 * desktop's application records into RunningApplication values, and answers nothing, an empty list
 * or false when no desktop is current. Activations are posted on the shared workspace's
 * notification centre along two paths: activate() posts directly after bringing forward an
 * application that was not frontmost, and an ActivationAnnouncer passes the desktop's own reports
 * on to the main run loop. Both paths share lastAnnouncedProcess, so a desktop report for the
 * process announced last is dropped.
 */
#include "platform/appkit/workspace.h"

#include <atomic>

#include "platform/desktop/desktop.h"
#include "platform/desktop/url_opener_service.h"
#include "platform/desktop/workspace_service.h"
#include "platform/foundation/run_loop.h"

namespace appkit {
namespace {

// The process whose activation was announced last, so that the desktop's report of an activation this
// program announced itself is not announced twice. Written and read on the main thread only.
std::atomic<int> lastAnnouncedProcess{0};

// The process is recorded before posting, so a desktop report for it that reaches the main loop
// after this call fails the announcer's check and is not posted again.
void announceActivation(const RunningApplication& application) {
  lastAnnouncedProcess = application.processIdentifier();
  Workspace::shared().notificationCenter().post(Workspace::didActivateApplicationNotification, nullptr,
                                                {{Workspace::applicationUserInfoKey, application}});
}

RunningApplication fromDesktop(const desktop::RunningApplication& application) {
  // The desktop gives empty strings for what it does not know; they become nothing here, so "" as
  // a bundle identifier reads as an application without a bundle.
  auto textOrNothing = [](const std::string& text) -> std::optional<std::string> {
    if (text.empty()) return std::nullopt;
    return text;
  };
  // The desktop identity keeps its strings as given, empty ones included.
  return RunningApplication(application.processIdentifier, textOrNothing(application.bundleIdentifier),
                            textOrNothing(application.localizedName),
                            {application.desktopEntry, application.windowClass, application.windowInstance,
                             application.executableName});
}

}  // namespace

bool RunningApplication::activate() const {
  desktop::Desktop* desktop = desktop::Desktop::current();
  if (desktop == nullptr) return false;
  auto& workspace = desktop->workspace();
  // Looked up first, so an application that is no longer running gives false before any activation
  // is tried.
  const auto current = workspace.application(processIdentifier_);
  if (!current) return false;
  // Read before activating: read afterwards, it would always be the application just activated,
  // and the check below could never tell an application that was already frontmost.
  const auto frontmost = workspace.frontmostApplication();
  if (!workspace.activateApplication(processIdentifier_)) return false;
  // Already frontmost: the activation succeeds but nothing new happened, so nothing is posted.
  if (frontmost && frontmost->processIdentifier == processIdentifier_) return true;
  announceActivation(fromDesktop(*current));
  return true;
}

Workspace::ActivationAnnouncer::ActivationAnnouncer(desktop::WorkspaceService& workspace)
    : workspace_(workspace),
      token_(workspace.addActivationObserver([](const desktop::RunningApplication& activated) {
        // The record is converted when the desktop reports it, while the check and the post run
        // later on the main loop, the only place lastAnnouncedProcess is read or written.
        foundation::RunLoop::main().async([application = fromDesktop(activated)] {
          if (lastAnnouncedProcess != application.processIdentifier()) announceActivation(application);
        });
      })) {
  // What a desktop announced before this one has nothing to do with the activations this one reports.
  lastAnnouncedProcess = 0;
}

// The token names this announcer's observer; the service is held by reference and must still exist
// when the announcer is destroyed.
Workspace::ActivationAnnouncer::~ActivationAnnouncer() { workspace_.removeActivationObserver(token_); }

Workspace& Workspace::shared() {
  static Workspace* const workspace = new Workspace();  // never destroyed: observers may outlive main
  return *workspace;
}

// Empty when no desktop is current.
std::vector<RunningApplication> Workspace::runningApplications() const {
  std::vector<RunningApplication> result;
  if (desktop::Desktop* desktop = desktop::Desktop::current()) {
    for (const auto& application : desktop->workspace().applications()) {
      result.push_back(fromDesktop(application));
    }
  }
  return result;
}

std::optional<RunningApplication> Workspace::frontmostApplication() const {
  desktop::Desktop* desktop = desktop::Desktop::current();
  if (desktop == nullptr) return std::nullopt;
  const auto application = desktop->workspace().frontmostApplication();
  if (!application) return std::nullopt;
  return fromDesktop(*application);
}

std::optional<RunningApplication> Workspace::runningApplication(int processIdentifier) const {
  desktop::Desktop* desktop = desktop::Desktop::current();
  if (desktop == nullptr) return std::nullopt;
  const auto application = desktop->workspace().application(processIdentifier);
  if (!application) return std::nullopt;
  return fromDesktop(*application);
}

// False both without a desktop and when the desktop's opener refuses the URL.
bool Workspace::open(const foundation::URL& url) {
  desktop::Desktop* desktop = desktop::Desktop::current();
  return desktop != nullptr && desktop->urlOpener().openURL(url);
}

}  // namespace appkit
