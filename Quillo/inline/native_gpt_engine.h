// The Inline assistant: watches the user's key presses and clicks in other applications, turns a trigger
// line in the focused text field into a prompt, and types the streamed answer back into that field.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Quillo/chat_client/chat_gpt_api.h"
#include "Quillo/inline/answer_typer.h"
#include "Quillo/inline/ax_enabler_service.h"
#include "Quillo/inline/trigger_field.h"
#include "Quillo/inline/ui_element.h"
#include "platform/appkit/event.h"
#include "platform/concurrency/cancellable.h"
#include "platform/concurrency/task.h"

namespace Quillo {

class LoadingWindowController;

// One shared engine (shared()); tests make their own with make().
//
// Threads: the event monitors, the activation observer, runInlineAction, startInlineQuery, stopWriting and
// showLoadingWindow run on the main thread, and isWriting, the task, the loading window, the query number
// and the field read under way are touched only there. The focused field is read on a worker, so that an
// application that answers slowly (a large document, a busy web page) never holds up this program's
// windows; a field that has not answered within fieldReadTimeout counts as no field, and its late answer
// is dropped. The answer task runs on a worker too: it reads the client through `apiMutex_` (the main
// queue replaces the client when the API key changes) and types into the process fixed for its query.
// frontmostPid lives in an atomic (AnswerTyper).
class NativeGPTEngine : public std::enable_shared_from_this<NativeGPTEngine> {
 public:
  // Makes the client for an API key (the service's own endpoint unless the settings name another).
  using ClientFactory = std::function<std::shared_ptr<ChatGPTAPI>(const std::string& apiKey)>;

  // The system text of every Inline request.
  static constexpr std::string_view systemText = "You're a helpful assistant";
  // Key down, left mouse down and right mouse down.
  static constexpr std::uint64_t globalMonitorMask = 1034;
  // Left and right mouse down in this program's own windows.
  static constexpr std::uint64_t localMonitorMask = 10;
  // How long the focused field may take to answer the trigger's reads, in seconds: a few bus calls, each
  // answered within milliseconds by an application that is not stuck.
  static constexpr double fieldReadTimeout = 1.5;

  // The one engine, made on first use (on the main thread).
  static std::shared_ptr<NativeGPTEngine> shared();
  // A new engine with a client for the stored API key; it follows later changes of the key.
  static std::shared_ptr<NativeGPTEngine> make(ClientFactory makeClient = defaultClientFactory());
  static ClientFactory defaultClientFactory();

  virtual ~NativeGPTEngine();
  NativeGPTEngine(const NativeGPTEngine&) = delete;
  NativeGPTEngine& operator=(const NativeGPTEngine&) = delete;

  // Stops whatever runs, then watches application activations and the user's events, and activates the
  // accessibility enabler. Calling it again leaves exactly one observer and one pair of monitors.
  virtual void start();
  // Removes the observer and the monitors and stops writing.
  virtual void stop();
  // Shows a fresh loading window placed above the trigger line, or in the main screen's corner.
  virtual void showLoadingWindow(const UIElement& element);
  // Reads the focused field of the frontmost application (off the main thread) and, when it holds a trigger
  // line, starts a query. Each failure prints its line and ends the action. A press while a read is under
  // way does nothing. The field's application is the one the answer is typed into, also when the engine
  // never saw it become active (it was in front before the engine started, or its activation was not
  // announced).
  virtual void runInlineAction();
  // Starts the answer task for the prompt.
  virtual void startInlineQuery(const std::shared_ptr<UIElement>& element, const std::string& prompt);
  // Ends the running query, if any: cancels the task and closes the loading window.
  virtual void stopWriting();
  // Types text into the application whose activation was seen last (nothing while none was).
  virtual void typeText(std::string_view text);

  // Whether the event is the send key of the setting inlineTrigger: Return (key code 36) going down with
  // no device-independent modifier (normalReturn) or exactly Shift (shiftReturn). A Return that carries
  // a line feed is the line feed a field inserted for either key, and is the trigger for both.
  static bool isTriggerEvent(const appkit::Event& event);

  // Main thread.
  bool isWriting() const { return isWriting_; }
  bool isStarted() const { return static_cast<bool>(cancelEventMonitor_); }
  // Whether the focused field is being read for a trigger.
  bool isReadingField() const { return fieldRead_ != nullptr; }
  const std::shared_ptr<LoadingWindowController>& loadingWindowController() const {
    return loadingWindowController_;
  }
  const AXEnablerService& axEnablerService() const { return axEnablerService_; }
  // The running answer task (an empty handle when none runs).
  const concurrency::Task<>& task() const { return task_; }
  // The task that read the focused field for the last trigger (it may still be waiting for an application
  // that does not answer, after the engine gave up on it).
  const concurrency::Task<>& fieldReadTask() const { return fieldReadTask_; }

  // Any thread.
  std::shared_ptr<ChatGPTAPI> api() const;
  std::optional<std::int32_t> frontmostPid() const { return typer_.frontmostPid(); }

 protected:
  explicit NativeGPTEngine(ClientFactory makeClient);

 private:
  // Follows the API key: every new value replaces the client (and with it the history).
  void observeAPIKey();
  // What both event monitors do with an event.
  void handleMonitoredEvent(const appkit::Event& event);
  void handleActivation(std::int32_t processIdentifier);
  // Answers go to the application from now on, and its prompts start without history.
  void adoptFrontmostApplication(std::int32_t processIdentifier);
  // One read of the focused field; `isAbandoned` is set once the engine stops waiting for it.
  struct FieldRead {
    std::atomic<bool> isAbandoned{false};
    std::uint64_t activationsSeen = 0;
    // The application in front when the read began, and whether the read found it off the accessibility
    // bus altogether (set by the reading task before it hands its result over).
    std::optional<std::int32_t> frontmostPid;
    bool isFrontmostUnreadable = false;
  };
  void finishFieldRead(const std::shared_ptr<FieldRead>& read, std::optional<TriggerField> field);
  void abandonFieldRead(const std::shared_ptr<FieldRead>& read, bool isTimedOut);
  // Tells the person, once per program, that the program cannot be read and what to do about it.
  void tellOnceUnreadable(std::int32_t processIdentifier);
  // The answer of one query, on the task's thread.
  static void runAnswer(const std::weak_ptr<NativeGPTEngine>& weakEngine, std::shared_ptr<ChatGPTAPI> api,
                        std::shared_ptr<AnswerTyper> target, std::string prompt, std::uint64_t query);
  // Ends query `query` from its own task, unless a newer query has started meanwhile.
  void finishQuery(std::uint64_t query);

  ClientFactory makeClient_;
  bool isWriting_ = false;
  // The programs the person was told cannot be read, by name.
  std::set<std::string> toldUnreadable_;
  mutable std::mutex apiMutex_;  // guards api_
  std::shared_ptr<ChatGPTAPI> api_;
  AnswerTyper typer_;
  AXEnablerService axEnablerService_;
  concurrency::Task<> task_;
  // Numbers the queries, so that the end of a cancelled older task never ends a newer query.
  std::uint64_t currentQuery_ = 0;
  std::shared_ptr<LoadingWindowController> loadingWindowController_;
  std::shared_ptr<FieldRead> fieldRead_;
  concurrency::Task<> fieldReadTask_;
  std::uint64_t activationsSeen_ = 0;
  std::function<void()> cancelOnAppActivated_;
  std::function<void()> cancelEventMonitor_;
  concurrency::AnyCancellable apiKeyObservation_;
};

}  // namespace Quillo
