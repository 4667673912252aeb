#include "Quillo/inline/native_gpt_engine.h"

#include <exception>
#include <utility>

#include "Quillo/chat_model/clearer_error.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/inline/accessibility_access.h"
#include "Quillo/inline/loading_window_controller.h"
#include "platform/accessibility/attributes.h"
#include "platform/appkit/alert.h"
#include "platform/appkit/event_monitor.h"
#include "platform/appkit/global_event_monitor.h"
#include "platform/appkit/workspace.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/text_error.h"
#include "platform/foundation/unicode.h"
#include "settings_store/change_stream.h"
#include "settings_store/key.h"

namespace Quillo {
namespace {

constexpr std::uint16_t kReturnKeyCode = 36;

}  // namespace

std::shared_ptr<NativeGPTEngine> NativeGPTEngine::shared() {
  // Never destroyed: its observers and monitors stay with the program to its end.
  static const auto* const engine = new std::shared_ptr<NativeGPTEngine>(make());
  return *engine;
}

NativeGPTEngine::ClientFactory NativeGPTEngine::defaultClientFactory() {
  return [](const std::string& apiKey) {
    // Clients are made at every application activation: they share one token counter (safe across
    // threads) instead of reading its data files each time.
    static const std::shared_ptr<GPTTokenizer::GPTEncoder> encoder =
        GPTTokenizer::GPTEncoder::loadFromResources();
    return std::make_shared<ChatGPTAPI>(apiKey, std::string(ChatGPTAPI::defaultURLString), encoder);
  };
}

std::shared_ptr<NativeGPTEngine> NativeGPTEngine::make(ClientFactory makeClient) {
  std::shared_ptr<NativeGPTEngine> engine(new NativeGPTEngine(std::move(makeClient)));
  engine->observeAPIKey();
  return engine;
}

NativeGPTEngine::NativeGPTEngine(ClientFactory makeClient)
    : makeClient_(std::move(makeClient)), api_(makeClient_(Defaults::get(Keys::apiKey()))) {}

NativeGPTEngine::~NativeGPTEngine() {
  apiKeyObservation_.cancel();
  if (cancelOnAppActivated_) cancelOnAppActivated_();
  if (cancelEventMonitor_) cancelEventMonitor_();
  task_.cancel();
  if (loadingWindowController_) loadingWindowController_->close();
}

void NativeGPTEngine::observeAPIKey() {
  std::weak_ptr<NativeGPTEngine> weak = weak_from_this();
  apiKeyObservation_ =
      Defaults::changeStream(Keys::apiKey(), false).forEachOnMain([weak](const std::string& apiKey) {
        const auto engine = weak.lock();
        if (!engine) return;
        auto client = engine->makeClient_(apiKey);
        std::lock_guard lock(engine->apiMutex_);
        engine->api_ = std::move(client);
      });
}

std::shared_ptr<ChatGPTAPI> NativeGPTEngine::api() const {
  std::lock_guard lock(apiMutex_);
  return api_;
}

void NativeGPTEngine::start() {
  foundation::assertMainThread();
  stop();
  foundation::log("NativeGPTEngine start()");
  std::weak_ptr<NativeGPTEngine> weak = weak_from_this();

  auto& center = appkit::Workspace::shared().notificationCenter();
  auto observer = std::make_shared<foundation::ObserverToken>(center.addObserver(
      appkit::Workspace::didActivateApplicationNotification, nullptr, &foundation::RunLoop::main(),
      [weak](const foundation::Notification& notification) {
        const auto application =
            notification.userInfoValue<appkit::RunningApplication>(appkit::Workspace::applicationUserInfoKey);
        const auto engine = weak.lock();
        if (application && engine) engine->handleActivation(application->processIdentifier());
      }));
  cancelOnAppActivated_ = [observer] { observer->remove(); };

  auto handler = [weak](const appkit::Event& event) {
    if (const auto engine = weak.lock()) engine->handleMonitoredEvent(event);
  };
  auto globalMonitor = appkit::GlobalEventMonitor::add(appkit::EventTypeMask{globalMonitorMask}, handler);
  // The program's own windows still receive the event.
  auto localMonitor = appkit::addLocalMonitorForEvents(appkit::EventTypeMask{localMonitorMask},
                                                       [handler](const appkit::Event& event) {
                                                         handler(event);
                                                         return std::optional<appkit::Event>(event);
                                                       });
  cancelEventMonitor_ = [globalMonitor, localMonitor]() mutable {
    if (globalMonitor) globalMonitor->remove();
    appkit::removeMonitor(localMonitor);
  };

  axEnablerService_.activate();
}

void NativeGPTEngine::stop() {
  foundation::assertMainThread();
  foundation::log("NativeGPTEngine stop()");
  if (cancelOnAppActivated_) std::exchange(cancelOnAppActivated_, nullptr)();
  if (cancelEventMonitor_) std::exchange(cancelEventMonitor_, nullptr)();
  abandonFieldRead(fieldRead_, false);
  stopWriting();
}

void NativeGPTEngine::handleActivation(std::int32_t processIdentifier) {
  ++activationsSeen_;
  stopWriting();
  adoptFrontmostApplication(processIdentifier);
}

void NativeGPTEngine::adoptFrontmostApplication(std::int32_t processIdentifier) {
  // A fresh client for the same key: its history is empty, and the reply of a query stopped here, which
  // its producer still reads to the end, can only record itself into the old client, never into the
  // context of the application now in front.
  {
    std::lock_guard lock(apiMutex_);
    api_->setHistoryList({});
    api_ = makeClient_(api_->apiKey());
  }
  typer_.setFrontmostPid(processIdentifier);
}

void NativeGPTEngine::handleMonitoredEvent(const appkit::Event& event) {
  if (isWriting_) {
    stopWriting();
  } else if (isTriggerEvent(event)) {
    runInlineAction();
  }
}

bool NativeGPTEngine::isTriggerEvent(const appkit::Event& event) {
  const auto flags = event.modifierFlags() & appkit::ModifierFlags::deviceIndependentFlagsMask;
  if (event.type() != appkit::EventType::keyDown || event.keyCode() != kReturnKeyCode) return false;
  // Where the desktop shows only the field's own changes (a Wayland session), Return and Shift-Return both
  // reach us as the line feed the field inserted, and either is the trigger.
  if (event.characters() == "\n") return true;
  switch (Defaults::get(Keys::inlineTrigger())) {
    case InlineTrigger::normalReturn:
      return flags.isEmpty();
    case InlineTrigger::shiftReturn:
      return flags == appkit::ModifierFlags::shift;
  }
  return false;
}

void NativeGPTEngine::runInlineAction() {
  foundation::assertMainThread();
  if (isWriting_ || fieldRead_) return;
  auto read = std::make_shared<FieldRead>();
  read->activationsSeen = activationsSeen_;
  read->frontmostPid = typer_.frontmostPid();
  fieldRead_ = read;
  std::weak_ptr<NativeGPTEngine> weak = weak_from_this();
  fieldReadTask_ = concurrency::Task<>([weak, read, triggerWord = Defaults::get(Keys::globalGPTKey())] {
    auto field = readTriggerField(triggerWord, read->isAbandoned);
    // A program that never joined the accessibility bus (one that started before accessibility was
    // switched on) does not even have an application element there.
    if (!field && !read->isAbandoned.load() && read->frontmostPid) {
      read->isFrontmostUnreadable =
          !copyElementAttribute(ax::Element::application(*read->frontmostPid), ax::attribute::role)
               .succeeded();
    }
    foundation::RunLoop::main().async([weak, read, field = std::move(field)]() mutable {
      if (const auto engine = weak.lock()) engine->finishFieldRead(read, std::move(field));
    });
  });
  foundation::RunLoop::main().asyncAfter(foundation::durationFromSeconds(fieldReadTimeout), [weak, read] {
    if (const auto engine = weak.lock()) engine->abandonFieldRead(read, true);
  });
}

void NativeGPTEngine::abandonFieldRead(const std::shared_ptr<FieldRead>& read, bool isTimedOut) {
  if (!read || fieldRead_ != read) return;
  read->isAbandoned = true;
  fieldRead_.reset();
  if (isTimedOut) foundation::log("Unable to fetch focused element.");
}

void NativeGPTEngine::finishFieldRead(const std::shared_ptr<FieldRead>& read,
                                      std::optional<TriggerField> field) {
  if (fieldRead_ != read) return;
  fieldRead_.reset();
  if (!field && read->isFrontmostUnreadable) tellOnceUnreadable(*read->frontmostPid);
  if (!field || isWriting_) return;
  if (typer_.frontmostPid() != field->processIdentifier) {
    // Another application came forward while the field was read: the answer has nowhere to go.
    if (activationsSeen_ != read->activationsSeen) return;
    // The person writes in an application whose activation the engine never saw: it is the frontmost
    // one, and answers go there, starting afresh as after any switch.
    adoptFrontmostApplication(field->processIdentifier);
  }
  startInlineQuery(field->element, field->prompt);
}

void NativeGPTEngine::tellOnceUnreadable(std::int32_t processIdentifier) {
  const auto application = appkit::Workspace::shared().runningApplication(processIdentifier);
  const std::string name = application && application->localizedName() ? *application->localizedName()
                                                                       : std::string("This program");
  if (!toldUnreadable_.insert(name).second) return;
  foundation::log("Inline cannot read " + name + ": it is not on the accessibility bus.");
  appkit::Alert alert;
  alert.setMessageText("Inline cannot read " + name);
  alert.setInformativeText(name +
                           " was already running when the desktop's accessibility was switched on, and a "
                           "program looks at that switch only when it starts. Quit " +
                           name + " and start it again once; Inline then answers there.");
  alert.setAlertStyle(appkit::AlertStyle::informational);
  // Shown from a turn of its own: the person keeps working while it waits for its answer.
  foundation::RunLoop::main().async([alert] { alert.runModal(); });
}

void NativeGPTEngine::startInlineQuery(const std::shared_ptr<UIElement>& element, const std::string& prompt) {
  foundation::assertMainThread();
  isWriting_ = true;
  if (element) showLoadingWindow(*element);
  task_.cancel();
  const std::uint64_t query = ++currentQuery_;
  // The answer goes whole to the application known when the query starts: an activation seen while it is
  // typed stops it, and must not send its remaining pieces elsewhere.
  auto target = std::make_shared<AnswerTyper>();
  target->setFrontmostPid(typer_.frontmostPid());
  task_ = concurrency::Task<>([weak = weak_from_this(), api = api(), target, prompt, query] {
    runAnswer(weak, api, target, prompt, query);
  });
}

void NativeGPTEngine::runAnswer(const std::weak_ptr<NativeGPTEngine>& weakEngine,
                                std::shared_ptr<ChatGPTAPI> api, std::shared_ptr<AnswerTyper> target,
                                std::string prompt, std::uint64_t query) {
  foundation::log("Querying...");
  try {
    const auto stream =
        api->streamReply(prompt, Defaults::get(Keys::inlineApiModel()), std::string(systemText), 0.5);
    while (auto piece = stream.next()) {
      concurrency::checkCancellation();
      target->typeText(*piece);
    }
    // A cancelled consumer's stream ends early without a failure.
    concurrency::checkCancellation();
  } catch (const foundation::TextError& failure) {
    if (const auto advice = adviceForFailure(failure.text())) {
      // Typed one character at a time, and not at all once the user has stopped the query.
      for (const auto& character : foundation::graphemeClusters(*advice + failure.text())) {
        if (concurrency::isCancelled()) break;
        target->typeText(character);
      }
    }
  } catch (...) {
    // Cancellations and other failures reach the user only as the closing loading window.
  }
  foundation::RunLoop::main().async([weakEngine, query] {
    if (const auto engine = weakEngine.lock()) engine->finishQuery(query);
  });
}

void NativeGPTEngine::finishQuery(std::uint64_t query) {
  if (query == currentQuery_) stopWriting();
}

void NativeGPTEngine::stopWriting() {
  foundation::assertMainThread();
  if (!isWriting_) return;
  foundation::log("Stop writing...");
  task_.cancel();
  task_ = {};
  if (loadingWindowController_) std::exchange(loadingWindowController_, nullptr)->close();
  isWriting_ = false;
}

void NativeGPTEngine::typeText(std::string_view text) { typer_.typeText(text); }

void NativeGPTEngine::showLoadingWindow(const UIElement& element) {
  foundation::assertMainThread();
  // A window left over from an earlier query would otherwise stay on the screen with nothing to close it.
  if (loadingWindowController_) loadingWindowController_->close();
  loadingWindowController_ = std::make_shared<LoadingWindowController>();
  const auto panel = loadingWindowController_->panel();
  panel->orderFront();
  if (const auto origin = loadingWindowOrigin(panel->frame().size, element.selectedTextBounds)) {
    panel->setFrameOrigin(*origin);
  }
}

}  // namespace Quillo
