/*
 * Tests for a manager that fetches a JSON configuration and compares its latestVersion with the
 * app bundle's CFBundleVersion. Each check starts the manager over a temporary bundle and points
 * it at a loopback server or an unusable address. It then runs the main loop until the manager
 * publishes, and inspects the recorded values, the manager's getters and the captured log lines.
 * The static fetch helper is tested on its own: it delivers the body whatever the status, and
 * reports failure otherwise. A strict parser for whole decimal numbers and the remote address are
 * covered as well.
 */
#include "Quillo/config/config_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/url.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temporary_folder.h"

namespace {

using Quillo::ConfigManager;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testsupport::LoopbackServer;
using testsupport::ScriptedReply;
using testsupport::TemporaryFolder;

// A bundle whose Info.plist holds the given "CFBundleVersion" entry (written as is), or none.
class BundleWithBuild {
 public:
  // The entry is written verbatim after the key, so a case can supply a non-string element such as
  // `<integer>`.
  explicit BundleWithBuild(std::optional<std::string> versionEntry) {
    std::ofstream info(folder_.path() / "Info.plist");
    info << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         << "<key>CFBundleIdentifier</key><string>com.quillo.test</string>\n";
    // When there is no entry, the key is left out altogether rather than written empty.
    if (versionEntry) info << "<key>CFBundleVersion</key>" << *versionEntry << "\n";
    info << "</dict>\n</plist>\n";
  }
  std::shared_ptr<foundation::Bundle> bundle() const {
    return std::make_shared<foundation::Bundle>(folder_.path());
  }

 private:
  TemporaryFolder folder_;
};

// Wraps a build number in a plist string element: "34" becomes `<string>34</string>`.
std::string build(const std::string& number) { return "<string>" + number + "</string>"; }

// Records what the manager publishes, and on which thread.
class VersionGateTest : public testing::Test {
 protected:
  // Starts a manager over a bundle whose "CFBundleVersion" entry is `versionEntry` (none when nothing).
  std::shared_ptr<ConfigManager> start(const std::string& url, std::optional<std::string> versionEntry) {
    // Each call makes a new bundle. Every bundle is kept in `bundles` so its folder outlives the
    // manager that may read it later.
    bundles.push_back(std::make_unique<BundleWithBuild>(std::move(versionEntry)));
    manager = ConfigManager::make(url, bundles.back()->bundle());
    // Subscribing delivers the current value at once: the first test expects {0} straight after
    // `start`. Any delivery that is not on the main thread is counted, across every case.
    allowedSubscription = manager->allowedVersionPublisher().sink([this](std::int64_t value) {
      allowedVersions.push_back(value);
      if (!foundation::isMainThread()) ++deliveriesOffMain;
    });
    updateSubscription = manager->shouldUpdatePublisher().sink([this](bool value) {
      shouldUpdates.push_back(value);
      if (!foundation::isMainThread()) ++deliveriesOffMain;
    });
    return manager;
  }

  // Runs the main queue until the fetched configuration was applied (or the fetch failed), then until
  // everything queued after that has run too.
  void runUntilSettled() {
    // The first value in each vector is the one delivered on subscription, so a second entry in
    // either means the fetch has been handled. ASSERT fails if the loop gives up first.
    ASSERT_TRUE(
        mainLoop.loop().runUntil([this] { return allowedVersions.size() > 1 || shouldUpdates.size() > 1; }));
    // Drains the remaining queued work, so the other publisher's value and all log lines are in
    // place before checking.
    mainLoop.loop().runUntilIdle();
  }

  foundation::ScopedMainRunLoop mainLoop;
  LoopbackServer server;
  foundation::LogCapture log;
  std::vector<std::unique_ptr<BundleWithBuild>> bundles;  // kept until the end: bundles read Info lazily
  std::shared_ptr<ConfigManager> manager;
  concurrency::AnyCancellable allowedSubscription;
  concurrency::AnyCancellable updateSubscription;
  std::vector<std::int64_t> allowedVersions;
  std::vector<bool> shouldUpdates;
  int deliveriesOffMain = 0;
};

TEST_F(VersionGateTest, StartsWithNoAllowedVersionAndNoUpdate) {
  server.reply("GET", "/config.json", ScriptedReply::json(R"({"latestVersion": 35})"));
  start(server.url("/config.json"), build("34"));
  EXPECT_EQ(allowedVersions, std::vector<std::int64_t>{0});
  EXPECT_EQ(shouldUpdates, std::vector<bool>{false});
  // The result is not checked; settling just lets the fetch finish while the test still owns the
  // server.
  runUntilSettled();
}

TEST_F(VersionGateTest, RaisesShouldUpdateOnlyWhenTheLatestVersionIsAboveTheBuildNumber) {
  struct Case {
    std::string buildNumber;
    std::string document;
    std::int64_t allowedVersion;
    bool shouldUpdate;
    std::vector<std::string> lines;
  };
  // Only a latestVersion above the build gives shouldUpdate; equal or higher builds are "up to
  // date". The first log line is the build as a number, so "+12" is printed as "12". Other keys
  // are ignored, and a latestVersion of 0 is still published again as the allowed version.
  const Case cases[] = {
      {"34", R"({"latestVersion": 35})", 35, true, {"34", "User is using an older version of the app"}},
      {"35", R"({"latestVersion": 35})", 35, false, {"35", "User is up to date"}},
      {"36", R"({"latestVersion": 35})", 35, false, {"36", "User is up to date"}},
      {"1",
       R"({"latestVersion": 40, "message": "ignored", "nested": {"latestVersion": "x"}})",
       40,
       true,
       {"1", "User is using an older version of the app"}},
      {"7", R"({"latestVersion": 0})", 0, false, {"7", "User is up to date"}},
      {"+12", R"({"latestVersion": 13})", 13, true, {"12", "User is using an older version of the app"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buildNumber + " against " + c.document);
    // A capture per case, so each case checks only its own lines.
    foundation::LogCapture caseLog;
    allowedVersions.clear();
    shouldUpdates.clear();
    server.reply("GET", "/config.json", ScriptedReply::json(c.document));
    start(server.url("/config.json"), build(c.buildNumber));
    // Waits on the allowed version, since shouldUpdate gets a second value only when it becomes
    // true.
    ASSERT_TRUE(mainLoop.loop().runUntil([this] { return allowedVersions.size() > 1; }));
    mainLoop.loop().runUntilIdle();
    EXPECT_EQ(manager->allowedVersion(), c.allowedVersion);
    EXPECT_EQ(manager->shouldUpdate(), c.shouldUpdate);
    // A successful fetch that leaves shouldUpdate false publishes nothing more on that publisher;
    // only a true is added.
    EXPECT_EQ(shouldUpdates, (c.shouldUpdate ? std::vector<bool>{false, true} : std::vector<bool>{false}));
    EXPECT_EQ(caseLog.lines(), c.lines);
  }
  EXPECT_EQ(deliveriesOffMain, 0);
}

TEST_F(VersionGateTest, AnyFailureKeepsShouldUpdateFalseAndPrintsOneErrorLine) {
  struct Case {
    std::string name;
    std::optional<ScriptedReply> reply;  // nothing: the connection is refused
    std::string description;
  };
  // Covers a server error page, a latestVersion of the wrong type, a missing latestVersion, a
  // non-object document, an empty body and a refused connection. An empty description matches any
  // error text.
  const Case cases[] = {
      {"an HTML error page with status 500",
       ScriptedReply::text("<html><body>Internal Server Error</body></html>", 500, "text/html"),
       "not valid JSON"},
      {"a string version", ScriptedReply::json(R"({"latestVersion": "35"})"), "latestVersion"},
      {"a fractional version", ScriptedReply::json(R"({"latestVersion": 35.5})"), "latestVersion"},
      {"a null version", ScriptedReply::json(R"({"latestVersion": null})"), "latestVersion"},
      {"no version", ScriptedReply::json(R"({"version": 35})"), "latestVersion"},
      {"an array", ScriptedReply::json(R"([35])"), "Expected an object"},
      {"an empty body", ScriptedReply::text(""), "not valid JSON"},
      {"a refused connection", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    foundation::LogCapture caseLog;
    allowedVersions.clear();
    shouldUpdates.clear();
    // By default, an unused loopback port, so the connection is refused. It is swapped for the
    // server's address when the case scripts a reply.
    std::string url =
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/config.json";
    if (c.reply) {
      server.reply("GET", "/config.json", *c.reply);
      url = server.url("/config.json");
    }
    start(url, build("1"));
    ASSERT_TRUE(mainLoop.loop().runUntil([this] { return shouldUpdates.size() > 1; }));
    mainLoop.loop().runUntilIdle();
    // On failure shouldUpdate is published again as false, unlike the successful case where the
    // build is up to date. The allowed version keeps only its initial 0.
    EXPECT_EQ(shouldUpdates, (std::vector<bool>{false, false}));
    EXPECT_FALSE(manager->shouldUpdate());
    EXPECT_EQ(manager->allowedVersion(), 0);
    EXPECT_EQ(allowedVersions, std::vector<std::int64_t>{0});
    ASSERT_EQ(caseLog.lines().size(), 1u);
    EXPECT_THAT(caseLog.lines()[0], StartsWith("error: "));
    EXPECT_GT(caseLog.lines()[0].size(), std::string("error: ").size());
    EXPECT_THAT(caseLog.lines()[0], HasSubstr(c.description));
  }
  EXPECT_EQ(deliveriesOffMain, 0);
}

TEST_F(VersionGateTest, WithoutAWholeBuildNumberNothingIsComparedOrPrinted) {
  // These entries are not whole decimal strings: missing, empty, fractional, non-digit, padded
  // with spaces, a lone sign, an integer element, or too large for 64 bits. The configuration is
  // still applied (allowed version 35), but nothing is compared or logged.
  const std::optional<std::string> entries[] = {std::nullopt,
                                                build(""),
                                                build("1.2"),
                                                build("abc"),
                                                build(" 5"),
                                                build("5 "),
                                                build("-"),
                                                "<integer>5</integer>",
                                                build("99999999999999999999")};
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.value_or("(no entry)"));
    foundation::LogCapture caseLog;
    allowedVersions.clear();
    server.reply("GET", "/config.json", ScriptedReply::json(R"({"latestVersion": 35})"));
    start(server.url("/config.json"), entry);
    ASSERT_TRUE(mainLoop.loop().runUntil([this] { return allowedVersions.size() > 1; }));
    mainLoop.loop().runUntilIdle();
    EXPECT_EQ(manager->allowedVersion(), 35);
    EXPECT_FALSE(manager->shouldUpdate());
    EXPECT_TRUE(caseLog.lines().empty());
  }
}

TEST_F(VersionGateTest, AnInvalidAddressSendsNothingAndChangesNothing) {
  // The space makes the address invalid. Only the idle run is used, since no value ever arrives to
  // wait for.
  start("https://example invalid/config.json", build("1"));
  mainLoop.loop().runUntilIdle();
  EXPECT_EQ(manager->allowedVersion(), 0);
  EXPECT_FALSE(manager->shouldUpdate());
  EXPECT_TRUE(log.lines().empty());
}

TEST(ConfigFetch, DeliversTheBodyWhateverTheStatusAndTheFailureOtherwise) {
  LoopbackServer server;
  // The 404 reply must still deliver its body: the status does not make a fetch fail.
  server.reply("GET", "/config.json", ScriptedReply::json(R"({"latestVersion": 3})", 404));
  std::promise<Quillo::ConfigFetchResult> delivered;
  ConfigManager::fetchConfig(server.url("/config.json"),
                             [&delivered](Quillo::ConfigFetchResult result) { delivered.set_value(result); });
  auto future = delivered.get_future();
  // The completion is fulfilled through a promise and waited on with a 30-second limit.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(future.get().bodyBytes(), R"({"latestVersion": 3})");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");

  std::promise<Quillo::ConfigFetchResult> failed;
  ConfigManager::fetchConfig("http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/c",
                             [&failed](Quillo::ConfigFetchResult result) { failed.set_value(result); });
  auto failure = failed.get_future();
  ASSERT_EQ(failure.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const auto result = failure.get();
  // With a refused connection there are no body bytes, and there is a non-empty description.
  EXPECT_FALSE(result.bodyBytes());
  EXPECT_FALSE(result.failureDescription().empty());
}

TEST(ConfigFetch, AnInvalidAddressNeverCallsTheCompletion) {
  bool called = false;
  ConfigManager::fetchConfig("", [&called](Quillo::ConfigFetchResult) { called = true; });
  ConfigManager::fetchConfig("http://a b/config.json",
                             [&called](Quillo::ConfigFetchResult) { called = true; });
  // Checked right after both calls return; an empty or space-containing address gives no
  // completion.
  EXPECT_FALSE(called);
}

// Accepts an optional sign, leading zeros and the full signed 64-bit range. Rejects an empty
// string, a lone or doubled sign, fractions, exponents, surrounding spaces, hexadecimal, one past
// either bound, and digits outside ASCII.
TEST(WholeDecimalNumber, ReadsSignedDigitsWithin64Bits) {
  EXPECT_EQ(Quillo::wholeDecimalNumber("35"), 35);
  EXPECT_EQ(Quillo::wholeDecimalNumber("007"), 7);
  EXPECT_EQ(Quillo::wholeDecimalNumber("-3"), -3);
  EXPECT_EQ(Quillo::wholeDecimalNumber("+3"), 3);
  EXPECT_EQ(Quillo::wholeDecimalNumber("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(Quillo::wholeDecimalNumber("-9223372036854775808"), INT64_MIN);
  for (const char* text : {"", "+", "-", "1.0", "1e3", " 1", "1 ", "0x10", "9223372036854775808",
                           "-9223372036854775809", "18446744073709551616", "--1", "+-1", "١٢"}) {
    EXPECT_EQ(Quillo::wholeDecimalNumber(text), std::nullopt) << text;
  }
}

TEST(RemoteConfiguration, IsTheConfigDocumentOnTheProductHost) {
  // The address is the product host followed by "/config.json", and it must parse as a URL.
  EXPECT_EQ(Roadmap::remoteConfigurationURLString(), std::string(Roadmap::kProductWebHost) + "/config.json");
  EXPECT_TRUE(foundation::URL::parse(Roadmap::remoteConfigurationURLString()));
}

}  // namespace
