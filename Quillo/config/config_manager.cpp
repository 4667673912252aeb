/*
 * Fetches the remote configuration on a worker task, parses its latestVersion and passes the
 * result to the main queue, where allowedVersion is published and the bundle's build number is
 * compared with it. Control runs startFetch, then fetchConfig on a worker, then handleConfigResult
 * on that worker, then a queued block on main that calls checkVersion, which queues
 * setShouldUpdate. A failure at any stage is logged and queues shouldUpdate = false. The
 * completions capture shared_from_this, so a manager must already be owned by a shared_ptr when
 * its fetch starts, which shared and make both ensure.
 */
#include "Quillo/config/config_manager.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>

#include "platform/concurrency/task.h"
#include "platform/foundation/http/url_session.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/text_error.h"
#include "platform/foundation/url.h"

namespace Quillo {

void from_json(const foundation::Json& json, AppConfig& config) {
  config.latestVersion = foundation::requiredInteger(json, "latestVersion");
}

// Strips at most one sign, then requires every remaining character to be an ASCII digit, so
// spaces, a second sign or an empty text give nothing. Only then is the magnitude parsed as
// unsigned. Example: "-9223372036854775808" has magnitude largest + 1 and maps to the minimum,
// while the same digits without the minus are rejected.
std::optional<std::int64_t> wholeDecimalNumber(std::string_view text) {
  bool isNegative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    isNegative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char character : text) {
    if (character < '0' || character > '9') return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // from_chars reports an error for digits beyond 64 unsigned bits, which ends here with nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!isNegative) {
    if (magnitude > largest) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
  }
  // The most negative number has no positive counterpart.
  if (magnitude > largest + 1) return std::nullopt;
  if (magnitude == largest + 1) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(magnitude);
}

ConfigManager::ConfigManager(std::shared_ptr<foundation::Bundle> bundle) : bundle_(std::move(bundle)) {}

std::shared_ptr<ConfigManager> ConfigManager::shared() {
  // Made with new because the constructor is private, which make_shared could not reach; the null
  // bundle means checkVersion uses the main bundle.
  static const std::shared_ptr<ConfigManager> instance(new ConfigManager(nullptr));
  return instance;
}

void ConfigManager::startSharedFetch() {
  static std::once_flag started;
  std::call_once(started, [] { shared()->startFetch(Roadmap::remoteConfigurationURLString()); });
}

std::shared_ptr<ConfigManager> ConfigManager::make(const std::string& configURLString,
                                                   std::shared_ptr<foundation::Bundle> bundle) {
  std::shared_ptr<ConfigManager> manager(new ConfigManager(std::move(bundle)));
  manager->startFetch(configURLString);
  return manager;
}

void ConfigManager::startFetch(std::string_view configURLString) {
  // The completion holds the manager, so a manager nobody keeps still finishes its one check.
  fetchConfig(configURLString,
              [manager = shared_from_this()](ConfigFetchResult result) { manager->handleConfigResult(result); });
}

void ConfigManager::fetchConfig(std::string_view urlString, Completion completion) {
  auto url = foundation::URL::parse(urlString);
  if (!url) return;
  concurrency::Task<void>([url = std::move(*url), completion = std::move(completion)] {
    // Held in an optional because ConfigFetchResult has no default constructor; both branches fill
    // it before the completion runs.
    std::optional<ConfigFetchResult> result;
    try {
      const foundation::URLSession session;
      result = ConfigFetchResult::body(session.data(url, concurrency::currentStopToken()).data);
    } catch (const std::exception& error) {
      result = ConfigFetchResult::failure(error.what());
    }
    completion(std::move(*result));
  });
}

void ConfigManager::handleConfigResult(const ConfigFetchResult& result) {
  std::string failure;
  if (const auto& body = result.bodyBytes()) {
    try {
      const auto config = foundation::parseJson(*body).get<AppConfig>();
      // Only the integer is captured. allowedVersion is sent before checkVersion reads it, so the
      // comparison uses the fresh value.
      foundation::RunLoop::main().async([self = shared_from_this(), latestVersion = config.latestVersion] {
        self->objectWillChange.send();
        self->allowedVersion_.send(latestVersion);
        self->checkVersion();
      });
      return;
    } catch (const std::exception& error) {
      failure = error.what();
    }
  } else {
    failure = result.failureDescription();
  }
  foundation::log("error: " + failure);
  foundation::RunLoop::main().async([self = shared_from_this()] { self->setShouldUpdate(false); });
}

void ConfigManager::setShouldUpdate(bool shouldUpdate) {
  objectWillChange.send();
  shouldUpdate_.send(shouldUpdate);
}

void ConfigManager::checkVersion() {
  foundation::assertMainThread();
  const auto bundle = bundle_ ? bundle_ : foundation::Bundle::main();
  const auto buildText = bundle->buildNumber();
  if (!buildText) return;
  const auto buildNumber = wholeDecimalNumber(*buildText);
  if (!buildNumber) return;
  foundation::log(fmt::format("{}", *buildNumber));
  // Example: a build of "34" against allowedVersion 35 goes on to queue shouldUpdate = true, while
  // a build of 35 or 36 stops here.
  if (*buildNumber >= allowedVersion_.value()) {
    foundation::log("User is up to date");
    return;
  }
  foundation::log("User is using an older version of the app");
  // Queued rather than set directly, so the change reaches observers on a later turn of the main
  // queue, after the allowedVersion change.
  foundation::RunLoop::main().async([self = shared_from_this()] { self->setShouldUpdate(true); });
}

}  // namespace Quillo
