// The web engine started when a page is first shown and stopped once none has been shown for a while, with
// the headless desktop's pages standing in for the engine's.
#include "platform/desktop/lazy_web_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/desktop/headless_web.h"
#include "platform/foundation/log.h"
#include "tests/support/manual_time_test.h"

namespace desktop {
namespace {

using namespace std::chrono_literals;

// A headless engine made by the factory, recording how many were made and are alive.
class CountingEngine final : public WebEngineService {
 public:
  explicit CountingEngine(int& alive) : alive_(alive) { ++alive_; }
  ~CountingEngine() override { --alive_; }
  std::shared_ptr<WebPage> openPage() override { return web.openPage(); }
  HeadlessWeb web;

 private:
  int& alive_;
};

class LazyWebEngineTest : public testsupport::ManualTimeTest {
 protected:
  LazyWebEngine engine{[this]() -> std::unique_ptr<WebEngineService> {
                         auto made = std::make_unique<CountingEngine>(alive);
                         latest = made.get();
                         return made;
                       },
                       5min};
  int alive = 0;
  CountingEngine* latest = nullptr;

  std::shared_ptr<HeadlessWebPage> enginePage(const std::shared_ptr<WebPage>& page) {
    return std::dynamic_pointer_cast<HeadlessWebPage>(LazyWebEngine::enginePage(page));
  }
};

const PagePlacement kShown{7, {0, 0, 400, 300}, {}};

TEST_F(LazyWebEngineTest, NothingStartsUntilAPageIsShownThenItGetsEverythingItWasTold) {
  auto page = engine.openPage();
  std::vector<std::string> events;
  WebPageClient client;
  client.didCommitNavigation = [&] { events.push_back("commit"); };
  page->setClient(client);
  page->setCustomUserAgent("Agent/1");
  page->setScriptMessageHandlerNames({"userHitSend"});
  page->load({"https://chat.example/", 60.0}, {{"hello()", true, false}});
  page->setPlacement(std::nullopt);
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(engine.isRunning());

  page->setPlacement(kShown);
  ASSERT_EQ(alive, 1);
  auto shown = enginePage(page);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->customUserAgent(), "Agent/1");
  EXPECT_EQ(shown->scriptMessageHandlerNames(), std::vector<std::string>{"userHitSend"});
  EXPECT_EQ(shown->loads(), (std::vector<PageLoad>{{"https://chat.example/", 60.0}}));
  EXPECT_EQ(shown->injectedScripts(), (std::vector<InjectedScript>{{"hello()", true, false}}));
  EXPECT_EQ(shown->placement(), kShown);
  shown->commitNavigation();
  EXPECT_EQ(events, std::vector<std::string>{"commit"});

  // Told more once it runs, the engine's page hears it at once.
  page->load({"https://chat.example/chat?model=gpt-4", 60.0}, {});
  EXPECT_EQ(shown->currentURL(), "https://chat.example/chat?model=gpt-4");
}

TEST_F(LazyWebEngineTest, ScriptsOfAPageNeverShownFailWithoutStartingTheEngine) {
  auto page = engine.openPage();
  std::optional<ScriptEvaluation> outcome;
  page->evaluateScript("document.title", [&](ScriptEvaluation evaluation) { outcome = evaluation; });
  loop.runUntilIdle();
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->resultJSON);
  EXPECT_TRUE(outcome->errorDescription);
  EXPECT_EQ(alive, 0);
}

TEST_F(LazyWebEngineTest, TheEngineStopsOnceNoPageWasShownForTheBoundAndStartsAgainWithTheLastDocument) {
  foundation::LogCapture log;
  auto popover = engine.openPage();
  auto sidebar = engine.openPage();
  popover->load({"https://chat.example/", 60.0}, {});
  popover->setPlacement(kShown);
  sidebar->setPlacement(PagePlacement{8, {0, 0, 400, 900}, {}});
  ASSERT_EQ(alive, 1);
  EXPECT_EQ(latest->web.pages().size(), 2u);  // one engine for both

  // Hidden for less than the bound, and shown again: the same engine and page.
  popover->setPlacement(std::nullopt);
  sidebar->setPlacement(std::nullopt);
  advance(4min);
  const auto before = enginePage(popover);
  popover->setPlacement(kShown);
  advance(10min);
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(enginePage(popover), before);

  // Hidden for the whole bound: the engine goes, and with it its pages.
  popover->setPlacement(std::nullopt);
  advance(5min - 1s);
  EXPECT_EQ(alive, 1);
  advance(1s);
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(enginePage(popover));
  EXPECT_TRUE(log.contains("The web engine stops: no web page was shown for 300 seconds."));

  // Shown again, a new engine loads the page's document anew.
  popover->setPlacement(kShown);
  ASSERT_EQ(alive, 1);
  EXPECT_EQ(engine.startCount(), 2);
  EXPECT_EQ(enginePage(popover)->loads(), (std::vector<PageLoad>{{"https://chat.example/", 60.0}}));
  EXPECT_FALSE(enginePage(sidebar));  // it stays without a page until it is shown
}

TEST_F(LazyWebEngineTest, PagesLetGoCountAsNotShown) {
  auto page = engine.openPage();
  page->setPlacement(kShown);
  ASSERT_EQ(alive, 1);
  page.reset();
  advance(5min);
  EXPECT_EQ(alive, 0);
}

TEST_F(LazyWebEngineTest, AnEngineThatCannotStartLeavesThePagesEmptyAndSaysSo) {
  foundation::LogCapture log;
  LazyWebEngine broken([] { return std::unique_ptr<WebEngineService>(); });
  auto page = broken.openPage();
  page->setPlacement(kShown);
  EXPECT_FALSE(broken.isRunning());
  EXPECT_FALSE(LazyWebEngine::enginePage(page));
  EXPECT_TRUE(log.contains("Web pages cannot be shown: the web engine could not be started."));
}

}  // namespace
}  // namespace desktop
