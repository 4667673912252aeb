// A web engine that starts only when one of its pages is first shown and stops again once none has been
// shown for a while, so a program that shows no web content runs none of the engine's processes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/web_engine_service.h"
#include "platform/foundation/clock.h"

namespace desktop {

class LazyWebPage;

// Hands out pages at once, as a web view asks for them, and remembers what the program does with each
// (its client, user agent, handler names, the document it loaded last, where it is shown). The engine
// itself is made, through the factory, when a page is first given a place on screen; each page then gets a
// page of the engine and is brought up to date. Once no page has been shown for `idleBound`, every
// page lets its engine page go and the engine is destroyed, which ends its processes; a page shown again
// later starts the engine anew and loads its document again.
//
// Main thread only, as web views are; the idle countdown runs on the main run loop's clock.
class LazyWebEngine final : public WebEngineService {
 public:
  using Factory = std::function<std::unique_ptr<WebEngineService>()>;

  // How long the engine stays after the last page left the screen: long enough that closing and opening
  // the popover, or hiding and showing the sidebar, keeps the page and its conversation.
  static constexpr foundation::Duration kDefaultIdleBound = std::chrono::minutes(5);

  explicit LazyWebEngine(Factory factory, foundation::Duration idleBound = kDefaultIdleBound);
  ~LazyWebEngine() override;
  LazyWebEngine(const LazyWebEngine&) = delete;
  LazyWebEngine& operator=(const LazyWebEngine&) = delete;

  std::shared_ptr<WebPage> openPage() override;

  // The engine while it runs, else null.
  WebEngineService* engine() const;
  bool isRunning() const { return engine() != nullptr; }
  // How many times the engine was started so far.
  int startCount() const;
  foundation::Duration idleBound() const;
  // Another bound, from the next time no page is shown (live tests shorten it).
  void setIdleBound(foundation::Duration bound);

  // The engine's page behind a page this engine handed out, while it has one; null otherwise (also for a
  // page of another engine).
  static std::shared_ptr<WebPage> enginePage(const std::shared_ptr<WebPage>& page);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace desktop
