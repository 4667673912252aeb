/*
 * Bridges a view to a desktop web page. make builds the view, then connects it to a page from the
 * current desktop. The page's events arrive through client lambdas that hold only a weak
 * reference, so events for a destroyed view are ignored. Each lambda forwards to the navigation or
 * UI delegate under guarded, and answers that must go back to the page pass through once.
 * Placement is the window number, the rect in window coordinates and the covered parts; it is
 * recomputed on the main run loop after frame or occlusion changes and sent only when it differs
 * from the last one sent.
 */
#include "platform/webkit/web_view.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>
#include <vector>

#include "platform/appkit/styled_window.h"
#include "platform/desktop/desktop.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace webkit {
namespace {

// The policy and file-choice answers must reach the page exactly once; a delegate that answers twice is
// a programming error that the page must survive, so later answers are dropped with a diagnostic.
template <class F>
auto once(F answer, const char* what) {
  // The flag is shared by every copy of the returned lambda, so copies made by std::function still
  // count as one answer. Because exchange is atomic, only one of two answers racing on different
  // threads passes.
  auto used = std::make_shared<std::atomic<bool>>(false);
  return [answer = std::move(answer), used, what](auto&&... args) {
    if (used->exchange(true)) {
      foundation::log(std::string("WebView: ") + what +
                      " answered more than once; the later answer is dropped");
      return;
    }
    answer(std::forward<decltype(args)>(args)...);
  };
}

// Delegate callbacks come from the page's events; an exception thrown by one must not unwind into the
// engine that raised the event.
template <class F>
void guarded(const char* what, F&& call) {
  // Standard exceptions are logged with their message, anything else with the name only; nothing
  // is rethrown.
  try {
    call();
  } catch (const std::exception& error) {
    foundation::log(std::string("WebView: ") + what + " failed: " + error.what());
  } catch (...) {
    foundation::log(std::string("WebView: ") + what + " failed");
  }
}

}  // namespace

std::shared_ptr<WebView> WebView::make(foundation::Rect frame,
                                       std::shared_ptr<WebViewConfiguration> configuration) {
  auto view = std::make_shared<WebView>(Token{}, frame, std::move(configuration));
  // connectPage calls shared_from_this, which needs the shared_ptr made here to exist already, so
  // it cannot run inside the constructor.
  view->connectPage();
  return view;
}

WebView::WebView(Token, foundation::Rect frame, std::shared_ptr<WebViewConfiguration> configuration)
    : appkit::View(frame),
      configuration_(configuration ? std::move(configuration) : std::make_shared<WebViewConfiguration>()) {}

WebView::~WebView() {
  // Replaces the page's client with an empty one, so the page keeps none of this view's callbacks
  // after the view is gone.
  if (page_) page_->setClient({});
}

void WebView::connectPage() {
  auto* desktop = desktop::Desktop::current();
  // Without a desktop or a page, page_ stays null; later methods check page_ and skip every call
  // to the page.
  if (!desktop) return;
  page_ = desktop->web().openPage();
  if (!page_) return;
  // A weak reference keeps the page's callbacks from owning the view, which owns the page through
  // page_.
  std::weak_ptr<WebView> weakSelf = std::static_pointer_cast<WebView>(shared_from_this());
  desktop::WebPageClient client;
  client.didCommitNavigation = [weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    // Each notification passes currentNavigation_, the navigation made by the latest load, which
    // is null if nothing was loaded.
    if (auto delegate = self->navigationDelegate()) {
      guarded("didCommitNavigation",
              [&] { delegate->didCommitNavigation(*self, self->currentNavigation_.get()); });
    }
  };
  client.didFinishNavigation = [weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    if (auto delegate = self->navigationDelegate()) {
      guarded("didFinishNavigation",
              [&] { delegate->didFinishNavigation(*self, self->currentNavigation_.get()); });
    }
  };
  client.didFailNavigation = [weakSelf](int code, const std::string& description) {
    auto self = weakSelf.lock();
    if (!self) return;
    if (auto delegate = self->navigationDelegate()) {
      // The engine's failure code and text are wrapped as a WebError in NSURLErrorDomain.
      const WebError error{"NSURLErrorDomain", code, description};
      guarded("didFailNavigation",
              [&] { delegate->didFailNavigation(*self, self->currentNavigation_.get(), error); });
    }
  };
  client.didFailProvisionalNavigation = [weakSelf](int code, const std::string& description) {
    auto self = weakSelf.lock();
    if (!self) return;
    if (auto delegate = self->navigationDelegate()) {
      const WebError error{"NSURLErrorDomain", code, description};
      guarded("didFailProvisionalNavigation",
              [&] { delegate->didFailProvisionalNavigation(*self, self->currentNavigation_.get(), error); });
    }
  };
  client.didReceiveScriptMessage = [weakSelf](const std::string& name, const std::string& bodyJSON) {
    auto self = weakSelf.lock();
    if (!self) return false;
    // A body that is not JSON cannot come from a script; it is taken as undefined (null).
    ScriptMessage message(name, foundation::parseJsonIfValid(bodyJSON).value_or(foundation::Json()));
    // Stays false when the view is gone or the handler throws, so the page is told the message was
    // not delivered.
    bool delivered = false;
    auto controller = self->configuration_->userContentController;
    guarded("script message handler", [&] { delivered = controller->deliver(message); });
    return delivered;
  };
  client.decidePolicyForNavigation = [weakSelf](const std::string& url, std::function<void(bool)> decide) {
    auto self = weakSelf.lock();
    auto delegate = self ? self->navigationDelegate() : nullptr;
    // With no view or no delegate the navigation is allowed at once, as the delegate's default
    // would answer.
    if (!delegate) {
      decide(true);
      return;
    }
    NavigationAction action{foundation::URL::parse(url)};
    // A second decisionHandler call is dropped by once; the page gets true only for allow.
    auto handler =
        once([decide](NavigationActionPolicy policy) { decide(policy == NavigationActionPolicy::allow); },
             "navigation policy");
    guarded("decidePolicyForNavigationAction",
            [&] { delegate->decidePolicyForNavigationAction(*self, action, handler); });
  };
  client.runOpenPanel = [weakSelf](bool allowsMultipleSelection,
                                   std::function<void(std::optional<std::vector<std::string>>)> choose) {
    auto self = weakSelf.lock();
    auto delegate = self ? self->uiDelegate() : nullptr;
    if (!delegate) {
      choose(std::nullopt);
      return;
    }
    auto handler = once(
        [choose](std::optional<std::vector<foundation::URL>> urls) {
          // A cancelled choice passes through as nullopt, while an empty vector is sent as an
          // empty list.
          if (!urls) return choose(std::nullopt);
          std::vector<std::string> texts;
          // Chosen URLs go to the page as absolute strings, in the order the delegate gave them.
          for (const auto& url : *urls) texts.push_back(url.absoluteString());
          choose(std::move(texts));
        },
        "file choice");
    OpenPanelParameters parameters;
    parameters.allowsMultipleSelection = allowsMultipleSelection;
    guarded("runOpenPanel", [&] { delegate->runOpenPanel(*self, parameters, FrameInfo{}, handler); });
  };
  client.didBecomeDownload = [weakSelf](const std::string& url) {
    auto self = weakSelf.lock();
    if (!self) return;
    auto parsed = foundation::URL::parse(url);
    auto delegate = self->navigationDelegate();
    // A URL that does not parse is dropped without telling the delegate.
    if (!parsed || !delegate) return;
    guarded("navigationResponseDidBecomeDownload",
            [&] { delegate->navigationResponseDidBecomeDownload(*self, NavigationResponse{*parsed}); });
  };
  page_->setClient(std::move(client));
  // No sender filter is given, so an occlusion change of any window requests a new placement;
  // visibility is part of placement().
  windowVisibilityObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
      appkit::StyledWindow::didChangeOcclusionStateNotification, nullptr, nullptr,
      [weakSelf](const foundation::Notification&) {
        if (auto self = weakSelf.lock()) self->setNeedsPlacement();
      });
}

void WebView::setFrame(foundation::Rect frame) {
  appkit::View::setFrame(frame);
  // A new frame changes the page's rect, so a placement update is queued.
  setNeedsPlacement();
}

void WebView::setNeedsPlacement() {
  // The flag coalesces requests: several changes before the main loop runs lead to a single
  // updatePlacement. It is cleared before updatePlacement, so a change made during that call can
  // queue another.
  if (!page_ || isPlacementQueued_) return;
  isPlacementQueued_ = true;
  std::weak_ptr<WebView> weakSelf = std::static_pointer_cast<WebView>(shared_from_this());
  foundation::RunLoop::main().async([weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    self->isPlacementQueued_ = false;
    self->updatePlacement();
  });
}

std::optional<desktop::PagePlacement> WebView::placement() const {
  auto window = std::dynamic_pointer_cast<appkit::StyledWindow>(this->window());
  // A window that is missing, hidden or has window number 0, a hidden view, or a zero or negative
  // size all yield nullopt, meaning the page is not shown.
  if (!window || !window->isVisible() || window->windowNumber() == 0) return std::nullopt;
  if (isHiddenOrHasHiddenAncestor() || frame().size.width <= 0 || frame().size.height <= 0)
    return std::nullopt;
  // The null target converts the bounds to window coordinates, the space placement reports in.
  const auto inWindow = convertRectToView(bounds(), nullptr);
  // A view moved wholly out of its window's content (a panel slid off the screen's edge) shows nothing.
  if (const auto& content = window->contentView()) {
    const auto visible = content->bounds();
    // Touching edges count as outside: a view spanning x 100–200 against content spanning x 0–100
    // has minX 100 >= maxX 100 and is dropped.
    if (inWindow.maxX() <= visible.minX() || inWindow.minX() >= visible.maxX() ||
        inWindow.maxY() <= visible.minY() || inWindow.minY() >= visible.maxY())
      return std::nullopt;
  }
  desktop::PagePlacement placement{window->windowNumber(), inWindow, {}};
  // What the window draws over the page: each drawn part overlapping it where a click would reach
  // something other than the page.
  if (const auto& content = window->contentView()) {
    for (const auto& drawn : content->clickableRects()) {
      const auto part = content->convertRectToView(drawn, nullptr);
      // A part equal to the page's own rect, or one not overlapping it, is skipped.
      if (part == inWindow || !part.intersects(inWindow)) continue;
      // The overlap is the intersection: part (0, 0, 150, 50) against inWindow (100, 20, 200, 100)
      // gives over = (100, 20, 50, 30).
      const double minX = std::max(part.minX(), inWindow.minX()),
                   minY = std::max(part.minY(), inWindow.minY());
      const foundation::Rect over(minX, minY, std::min(part.maxX(), inWindow.maxX()) - minX,
                                  std::min(part.maxY(), inWindow.maxY()) - minY);
      // Only the centre of the overlap is hit-tested; if it lands on this view or one of its
      // subviews, the part does not count as covering the page.
      const auto hit = content->hitTest({over.midX(), over.midY()});
      if (hit && hit.get() != this && !hit->isDescendantOf(*this)) placement.covered.push_back(over);
    }
  }
  return placement;
}

void WebView::updatePlacement() {
  if (!page_) return;
  auto now = placement();
  // An unchanged placement, including nullopt staying nullopt, is not sent again.
  if (now == toldPlacement_) return;
  toldPlacement_ = now;
  page_->setPlacement(std::move(now));
}

void WebView::setCustomUserAgent(std::optional<std::string> userAgent) {
  // Kept even without a page, so customUserAgent_ always holds the last value set.
  customUserAgent_ = std::move(userAgent);
  if (page_) page_->setCustomUserAgent(customUserAgent_);
}

std::shared_ptr<Navigation> WebView::load(const foundation::URLRequest& request) {
  url_ = request.url;
  // Each load makes a new Navigation with the next identifier, even without a page; later delegate
  // callbacks receive it.
  currentNavigation_ = std::make_shared<Navigation>(nextNavigationIdentifier_++);
  if (page_) {
    // Handler names and user scripts are read from the controller at each load, so changes to them
    // take effect at the next load.
    page_->setScriptMessageHandlerNames(configuration_->userContentController->scriptMessageHandlerNames());
    std::vector<desktop::InjectedScript> scripts;
    for (const auto& script : configuration_->userContentController->userScripts()) {
      // The flag marks scripts injected at document end; every other injection time maps to false.
      scripts.push_back({script.source(), script.injectionTime() == UserScriptInjectionTime::atDocumentEnd,
                         script.isForMainFrameOnly()});
    }
    // The request's timeout is passed to the page in seconds.
    page_->load({request.url.absoluteString(), foundation::secondsOf(request.timeoutInterval)},
                std::move(scripts));
  }
  return currentNavigation_;
}

void WebView::evaluateJavaScript(
    const std::string& script,
    std::function<void(const std::optional<foundation::Json>&, const std::optional<WebError>&)>
        completionHandler) {
  // The outcome reaches the handler through the main queue, never within this call.
  auto finish = [completionHandler = std::move(completionHandler)](std::optional<foundation::Json> result,
                                                                   std::optional<WebError> error) {
    // With no handler, nothing is queued and the outcome is discarded.
    if (!completionHandler) return;
    foundation::RunLoop::main().async([completionHandler, result = std::move(result),
                                       error = std::move(error)] { completionHandler(result, error); });
  };
  if (!page_) {
    // Even with no page, the handler is still answered through the main queue, with an error of
    // code 1.
    finish(std::nullopt, WebError{"WKErrorDomain", 1, "No web content to evaluate the script in"});
    return;
  }
  page_->evaluateScript(script, [finish](desktop::ScriptEvaluation evaluation) {
    std::optional<foundation::Json> result;
    // A result that is missing or not valid JSON leaves result empty. Any empty result is reported
    // as error code 4, using the engine's description or a generic one.
    if (evaluation.resultJSON) result = foundation::parseJsonIfValid(*evaluation.resultJSON);
    std::optional<WebError> error;
    if (!result) {
      error = WebError{"WKErrorDomain", 4,
                       evaluation.errorDescription.value_or("A JavaScript exception occurred")};
    }
    finish(std::move(result), std::move(error));
  });
}

}  // namespace webkit
