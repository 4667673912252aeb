/*
 * Hands out LazyWebPage proxies that record every call the program makes and forward it to a real
 * engine page only while one exists. The engine owns a State that the pages hold weakly. Giving a
 * page a placement starts the engine through the factory and replays the page's recorded setup
 * into a new engine page. Every placement change, and every page's destruction, runs
 * placementsChanged: while any page is shown, it cancels any countdown; otherwise it starts one
 * timer on the main run loop. If that timer fires still current, stop detaches every engine page
 * and destroys the engine.
 */
#include "platform/desktop/lazy_web_engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace desktop {

// What the engine and its pages share: the pages hold it weakly, so a page outliving the engine (its web
// view let go later) finds no engine and shows nothing.
struct LazyWebEngine::State : std::enable_shared_from_this<State> {
  Factory factory;
  foundation::Duration idleBound;
  std::unique_ptr<WebEngineService> engine;
  std::vector<std::weak_ptr<LazyWebPage>> pages;
  // Counts only starts where the factory returned an engine.
  int startCount = 0;
  // Bumped whenever a page is shown or the engine stops, so that a countdown begun earlier ends unheard.
  std::uint64_t countdown = 0;
  // Set while a timer is pending, so that further changes with no page shown do not restart the
  // countdown.
  bool isCountingDown = false;

  WebEngineService* start();
  void stop();
  bool isAnyPageShown();
  // Called whenever a page is shown, hidden or let go.
  void placementsChanged();
};

class LazyWebPage final : public WebPage, public std::enable_shared_from_this<LazyWebPage> {
 public:
  // Weak, so pages never keep the State alive after the engine is destroyed.
  explicit LazyWebPage(std::weak_ptr<LazyWebEngine::State> engine) : engine_(std::move(engine)) {}
  ~LazyWebPage() override {
    letEnginePageGo();
    if (engine_.expired()) return;
    // Posted: the engine may be deciding what to do about its pages right now.
    foundation::RunLoop::main().async([engine = engine_] {
      if (auto state = engine.lock()) state->placementsChanged();
    });
  }

  void setClient(WebPageClient client) override {
    client_ = std::move(client);
    // Without an engine page, the value is only kept, and openEnginePage replays it later.
    if (enginePage_) enginePage_->setClient(client_);
  }
  void setCustomUserAgent(std::optional<std::string> userAgent) override {
    userAgent_ = std::move(userAgent);
    if (enginePage_) enginePage_->setCustomUserAgent(userAgent_);
  }
  void setScriptMessageHandlerNames(std::vector<std::string> names) override {
    handlerNames_ = std::move(names);
    if (enginePage_) enginePage_->setScriptMessageHandlerNames(handlerNames_);
  }
  void load(PageLoad load, std::vector<InjectedScript> scripts) override {
    // Only the last load is kept, so a restarted engine reloads just the most recent document,
    // with its scripts.
    lastLoad_ = Load{std::move(load), std::move(scripts)};
    if (enginePage_) enginePage_->load(lastLoad_->load, lastLoad_->scripts);
  }
  void setPlacement(std::optional<PagePlacement> placement) override {
    placement_ = std::move(placement);
    // The engine page is opened and brought up to date before it gets the placement, and
    // placementsChanged runs last so that it sees this page's new state. Hiding a page (nullopt)
    // keeps its engine page until the engine stops.
    if (placement_ && !enginePage_) openEnginePage();
    if (enginePage_) enginePage_->setPlacement(placement_);
    if (auto state = engine_.lock()) state->placementsChanged();
  }
  void evaluateScript(const std::string& script, std::function<void(ScriptEvaluation)> completion) override {
    if (enginePage_) return enginePage_->evaluateScript(script, std::move(completion));
    ScriptEvaluation nothing;
    nothing.errorDescription = "The page is not shown, so it holds no document to run the script in";
    // Posted to the main run loop, so that on this path the completion never runs before
    // evaluateScript returns.
    foundation::RunLoop::main().async([completion = std::move(completion), nothing] {
      if (completion) completion(nothing);
    });
  }

  bool isShown() const { return placement_.has_value(); }
  const std::shared_ptr<WebPage>& enginePage() const { return enginePage_; }

  // The engine is stopping: its page goes, the page's record stays for the next time it is shown.
  void letEnginePageGo() {
    if (!enginePage_) return;
    // The engine page is detached from the program's client before this reference to it is
    // dropped.
    enginePage_->setClient({});
    enginePage_.reset();
  }

 private:
  struct Load {
    PageLoad load;
    std::vector<InjectedScript> scripts;
  };

  // Makes the engine's page and tells it everything the program told this page so far, in the order the
  // program told it.
  void openEnginePage() {
    auto state = engine_.lock();
    // If the engine cannot start, the page stays marked shown without an engine page; a later
    // setPlacement with a value tries again.
    WebEngineService* engine = state ? state->start() : nullptr;
    if (!engine) return;
    enginePage_ = engine->openPage();
    if (!enginePage_) return;
    enginePage_->setClient(client_);
    // A user agent is forwarded only when one was set, while handler names are always forwarded,
    // even when the list is empty.
    if (userAgent_) enginePage_->setCustomUserAgent(userAgent_);
    enginePage_->setScriptMessageHandlerNames(handlerNames_);
    if (lastLoad_) enginePage_->load(lastLoad_->load, lastLoad_->scripts);
  }

  std::weak_ptr<LazyWebEngine::State> engine_;
  std::shared_ptr<WebPage> enginePage_;
  WebPageClient client_;
  std::optional<std::string> userAgent_;
  std::vector<std::string> handlerNames_;
  std::optional<Load> lastLoad_;
  std::optional<PagePlacement> placement_;
};

WebEngineService* LazyWebEngine::State::start() {
  if (engine) return engine.get();
  // A null factory counts as a failed start, and every failed attempt is logged again.
  engine = factory ? factory() : nullptr;
  if (!engine) {
    foundation::log("Web pages cannot be shown: the web engine could not be started.");
    return nullptr;
  }
  ++startCount;
  return engine.get();
}

void LazyWebEngine::State::stop() {
  // Expired pages are skipped. Live ones keep their records, so they can reopen later.
  for (const auto& weak : pages)
    if (auto page = weak.lock()) page->letEnginePageGo();
  engine.reset();
}

bool LazyWebEngine::State::isAnyPageShown() {
  // Prunes the weak entries of destroyed pages as a side effect, so the list shrinks only when
  // this runs.
  std::erase_if(pages, [](const auto& page) { return page.expired(); });
  return std::any_of(pages.begin(), pages.end(), [](const auto& weak) {
    auto page = weak.lock();
    return page && page->isShown();
  });
}

void LazyWebEngine::State::placementsChanged() {
  if (isAnyPageShown()) {
    // Invalidates any pending timer, whose value no longer matches.
    ++countdown;
    isCountingDown = false;
    return;
  }
  // With no engine there is nothing to stop. While counting, the earlier timer is kept, so the
  // bound runs from when the last page left the screen.
  if (!engine || isCountingDown) return;
  isCountingDown = true;
  const auto started = ++countdown;
  // Holds the State weakly, so a pending timer neither keeps it alive nor touches it after the
  // engine is gone. The bound is read now, so setIdleBound affects only later countdowns.
  foundation::RunLoop::main().asyncAfter(idleBound, [weakSelf = weak_from_this(), started] {
    auto self = weakSelf.lock();
    if (!self || self->countdown != started) return;
    self->isCountingDown = false;
    // Checked again at firing time, since pages may have changed without a placement call reaching
    // here.
    if (self->isAnyPageShown() || !self->engine) return;
    foundation::log(fmt::format("The web engine stops: no web page was shown for {} seconds.",
                                std::chrono::duration_cast<std::chrono::seconds>(self->idleBound).count()));
    self->stop();
  });
}

LazyWebEngine::LazyWebEngine(Factory factory, foundation::Duration idleBound)
    : state_(std::make_shared<State>()) {
  state_->factory = std::move(factory);
  state_->idleBound = idleBound;
}

// Pages that outlive the engine lose their engine pages here and, with the State freed, find no
// engine.
LazyWebEngine::~LazyWebEngine() { state_->stop(); }

std::shared_ptr<WebPage> LazyWebEngine::openPage() {
  auto page = std::make_shared<LazyWebPage>(state_);
  state_->pages.push_back(page);
  return page;
}

WebEngineService* LazyWebEngine::engine() const { return state_->engine.get(); }

int LazyWebEngine::startCount() const { return state_->startCount; }

foundation::Duration LazyWebEngine::idleBound() const { return state_->idleBound; }

void LazyWebEngine::setIdleBound(foundation::Duration bound) { state_->idleBound = bound; }

std::shared_ptr<WebPage> LazyWebEngine::enginePage(const std::shared_ptr<WebPage>& page) {
  // Gives null for a page from another engine, because the cast then fails.
  auto lazy = std::dynamic_pointer_cast<LazyWebPage>(page);
  return lazy ? lazy->enginePage() : nullptr;
}

}  // namespace desktop
