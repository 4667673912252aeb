#include "Quillo/inline/ax_enabler_service.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "Quillo/inline/accessibility_access.h"
#include "platform/accessibility/attributes.h"
#include "platform/accessibility/element_access.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace Quillo {
namespace {

// One program of a family: the bundle identifier it is listed by, and the names a Linux desktop knows it by
// (desktop entries, window class or instance names, executable file names).
struct FamilyMember {
  std::string_view bundleIdentifier;
  std::vector<std::string_view> desktopEntries;
  std::vector<std::string_view> windowClasses;
  std::vector<std::string_view> executables;
};
using Family = std::vector<FamilyMember>;

const Family& chromeFamily() {
  static const Family family = {
      {"com.google.Chrome",
       {"google-chrome.desktop", "com.google.Chrome.desktop"},
       {"Google-chrome", "google-chrome"},
       {"chrome"}},
      {"com.google.Chrome.canary",
       {"google-chrome-canary.desktop"},
       {"Google-chrome-canary", "google-chrome-canary"},
       {}},
      {"com.google.Chrome.beta",
       {"google-chrome-beta.desktop"},
       {"Google-chrome-beta", "google-chrome-beta"},
       {}},
      {"com.google.Chrome.dev",
       {"google-chrome-unstable.desktop"},
       {"Google-chrome-unstable", "google-chrome-unstable"},
       {}},
  };
  return family;
}

// The Chromium family's members beyond the Chrome family.
const Family& otherChromiumApps() {
  static const Family family = {
      {"org.chromium.Chromium",
       {"chromium.desktop", "chromium-browser.desktop", "org.chromium.Chromium.desktop",
        "chromium_chromium.desktop"},
       {"Chromium", "chromium", "Chromium-browser", "chromium-browser"},
       {"chromium", "chromium-browser"}},
      {"com.microsoft.VSCode",
       {"code.desktop", "com.visualstudio.code.desktop", "code_code.desktop"},
       {"Code", "code"},
       {"code"}},
      {"com.microsoft.VSCodeInsiders", {"code-insiders.desktop"}, {"Code - Insiders"}, {"code-insiders"}},
      {"com.brave.Browser",
       {"brave-browser.desktop", "com.brave.Browser.desktop"},
       {"Brave-browser", "brave-browser"},
       {"brave"}},
      {"com.brave.Browser.beta",
       {"brave-browser-beta.desktop"},
       {"Brave-browser-beta", "brave-browser-beta"},
       {}},
      {"com.brave.Browser.nightly",
       {"brave-browser-nightly.desktop"},
       {"Brave-browser-nightly", "brave-browser-nightly"},
       {}},
      {"company.thebrowser.Browser", {}, {}, {}},
      {"com.microsoft.edgemac",
       {"microsoft-edge.desktop", "com.microsoft.Edge.desktop"},
       {"Microsoft-edge", "microsoft-edge"},
       {"msedge"}},
      {"com.microsoft.edgemac.Beta",
       {"microsoft-edge-beta.desktop"},
       {"Microsoft-edge-beta", "microsoft-edge-beta"},
       {}},
      {"com.microsoft.edgemac.Dev",
       {"microsoft-edge-dev.desktop"},
       {"Microsoft-edge-dev", "microsoft-edge-dev"},
       {}},
      {"com.microsoft.edgemac.Canary", {}, {}, {}},
  };
  return family;
}

const Family& electronFamily() {
  static const Family family = {
      {"notion.id", {"notion-app.desktop", "notion-app-enhanced.desktop"}, {"notion-app"}, {"notion-app"}},
      {"md.obsidian", {"obsidian.desktop", "md.obsidian.Obsidian.desktop"}, {"obsidian"}, {"obsidian"}},
      {"com.tinyspeck.slackmacgap",
       {"slack.desktop", "com.slack.Slack.desktop"},
       {"Slack", "slack"},
       {"slack"}},
      {"com.hnc.Discord", {"discord.desktop", "com.discordapp.Discord.desktop"}, {"discord"}, {"Discord"}},
      {"com.1password.1password", {"1password.desktop"}, {"1Password", "1password"}, {"1password"}},
      {"org.whispersystems.signal-desktop",
       {"signal-desktop.desktop", "org.signal.Signal.desktop"},
       {"Signal", "signal"},
       {"signal-desktop"}},
      {"org.whispersystems.signal-desktop-beta",
       {"signal-desktop-beta.desktop"},
       {"Signal Beta"},
       {"signal-desktop-beta"}},
      {"com.microsoft.teams",
       {"teams.desktop", "teams-for-linux.desktop"},
       {"Microsoft Teams - Preview", "teams-for-linux"},
       {"teams", "teams-for-linux"}},
      {"desktop.WhatsApp", {}, {}, {}},
  };
  return family;
}

constexpr int kMaxAttempts = 10;
constexpr double kRetryDelaySeconds = 0.5;

bool contains(const std::vector<std::string_view>& names, const std::string& name) {
  return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

bool isListed(const appkit::RunningApplication& application, const Family& family) {
  const auto& identifier = application.bundleIdentifier();
  const auto& desktop = application.desktopIdentity();
  return std::any_of(family.begin(), family.end(), [&](const FamilyMember& member) {
    return (identifier && *identifier == member.bundleIdentifier) ||
           contains(member.desktopEntries, desktop.desktopEntry) ||
           contains(member.windowClasses, desktop.windowClass) ||
           contains(member.windowClasses, desktop.windowInstance) ||
           contains(member.executables, desktop.executableName);
  });
}

// Whether the application's element answers a read of its role with a string.
bool answersRoleRead(const appkit::RunningApplication& application) {
  const auto role =
      copyStringAttribute(ax::Element::application(application.processIdentifier()), ax::attribute::role);
  return role.succeeded() && role.value.has_value();
}

}  // namespace

void AXEnablerService::activate() {
  if (isActive_) return;
  isActive_ = true;
  // Programs that decide at their start whether to take part read this switch then: the ones started
  // from now on take part. Nothing is said when the desktop has no such switch.
  ax::setAttributeValue(ax::Element::systemWide(), ax::attribute::manualAccessibility, packAXValue(true));
  // The block holds only the set of enabled processes, so it stays safe should a delivery already be
  // queued when the service goes away.
  const auto enable = [enabled = enabledProcesses_](const appkit::RunningApplication& application) {
    const int pid = application.processIdentifier();
    if (enabled->contains(pid)) return;
    enableAccessibilityWithRetry(application, [enabled, pid] { enabled->insert(pid); });
  };
  if (const auto frontmost = appkit::Workspace::shared().frontmostApplication()) enable(*frontmost);
  activationObserver_ = appkit::Workspace::shared().notificationCenter().addObserver(
      appkit::Workspace::didActivateApplicationNotification, nullptr, &foundation::RunLoop::main(),
      [enable](const foundation::Notification& notification) {
        const auto application =
            notification.userInfoValue<appkit::RunningApplication>(appkit::Workspace::applicationUserInfoKey);
        if (application) enable(*application);
      });
}

void AXEnablerService::enableAccessibilityWithRetry(const appkit::RunningApplication& application,
                                                    std::function<void()> onEnabled) {
  auto attempt = [application, onEnabled = std::move(onEnabled)] {
    const bool isEnabled = enableAccessibility(application);
    if (isEnabled && onEnabled) onEnabled();
    return isEnabled;
  };
  if (attempt()) return;
  foundation::RunLoop::main().asyncAfter(
      foundation::durationFromSeconds(kRetryDelaySeconds),
      [attempt = std::move(attempt)] { retry(kMaxAttempts, kRetryDelaySeconds, 1, attempt); });
}

void AXEnablerService::retry(int maxAttempts, double delaySeconds, int attempt,
                             std::function<bool()> action) {
  if (action()) return;
  if (attempt + 1 >= maxAttempts) return;
  foundation::RunLoop::main().asyncAfter(
      foundation::durationFromSeconds(delaySeconds),
      [maxAttempts, delaySeconds, attempt, action = std::move(action)]() mutable {
        retry(maxAttempts, delaySeconds, attempt + 1, std::move(action));
      });
}

bool AXEnablerService::enableAccessibility(const appkit::RunningApplication& application) {
  bool succeeded;
  if (isChromiumApp(application)) {
    succeeded = answersRoleRead(application);
  } else if (isElectronApp(application)) {
    succeeded = setManualAccessibility(application);
  } else {
    return true;
  }
  foundation::log(std::string("AXEnablerService: ") + (succeeded ? "enabled" : "failed to enable") +
                  " AX on " + application.bundleIdentifier().value_or("<nil>"));
  return succeeded;
}

bool AXEnablerService::setManualAccessibility(const appkit::RunningApplication& application) {
  // Whether the write was accepted says nothing: the role read after it is the test.
  ax::setAttributeValue(ax::Element::application(application.processIdentifier()),
                        ax::attribute::manualAccessibility, packAXValue(true));
  return answersRoleRead(application);
}

bool AXEnablerService::isChromeApp(const appkit::RunningApplication& application) {
  return isListed(application, chromeFamily());
}

bool AXEnablerService::isChromiumApp(const appkit::RunningApplication& application) {
  return isChromeApp(application) || isListed(application, otherChromiumApps());
}

bool AXEnablerService::isElectronApp(const appkit::RunningApplication& application) {
  return isListed(application, electronFamily());
}

}  // namespace Quillo
