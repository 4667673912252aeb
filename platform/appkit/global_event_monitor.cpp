/*
 * Lets the application watch events injected into the desktop's input stream and handles them on
 * the main queue. A monitor holds its Registration strongly, while the desktop's observer holds
 * only a weak pointer, so once the monitor is gone neither the observer nor an already queued task
 * reaches the handler. The observer filters each event on the thread that posted it and queues
 * only matching ones. remove, also run by the destructor, turns the registration inactive once and
 * unregisters from the desktop only if that desktop is still current.
 */
#include "platform/appkit/global_event_monitor.h"

#include <atomic>
#include <utility>

#include "platform/desktop/desktop.h"
#include "platform/desktop/input_event_service.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace appkit {
namespace {

// Raised by each successful add and lowered by the first remove of that monitor, so it counts
// monitors still active.
std::atomic<std::size_t> activeGlobalMonitors{0};

}  // namespace

struct GlobalEventMonitor::Registration {
  EventTypeMask mask;
  Handler handler;
  // Cleared once by remove; the observer and the queued task both check it, so a task queued
  // before remove skips the handler.
  std::atomic<bool> isActive{true};
  desktop::Desktop* desktop = nullptr;
  std::size_t observerToken = 0;
};

GlobalEventMonitor::GlobalEventMonitor(std::shared_ptr<Registration> registration)
    : registration_(std::move(registration)) {}

std::shared_ptr<GlobalEventMonitor> GlobalEventMonitor::add(EventTypeMask mask, Handler handler) {
  desktop::Desktop* desktop = desktop::Desktop::current();
  // Without a desktop nothing is registered and the active count is unchanged.
  if (desktop == nullptr) return nullptr;
  auto registration = std::make_shared<Registration>();
  registration->mask = mask;
  registration->handler = std::move(handler);
  registration->desktop = desktop;
  std::weak_ptr<Registration> weak = registration;
  // The desktop calls observers on the thread that put the event into the stream; the handler belongs to
  // the main queue.
  registration->observerToken =
      desktop->inputEvents().addEventObserver([weak](const desktop::InputEvent& input) {
        // Events from any other origin return here, before they are converted.
        if (input.origin != desktop::InputEvent::Origin::injected) return;
        const auto event = Event::fromInputEvent(input);
        if (!event) return;
        const auto registration = weak.lock();
        // Checked on the posting thread, so events outside the mask are never queued.
        if (!registration || !registration->isActive || !registration->mask.contains(event->type())) return;
        // The event is copied into the task, and only the weak pointer goes with it, so a pending
        // task never keeps the registration alive.
        foundation::RunLoop::main().async([weak, event = *event] {
          const auto registration = weak.lock();
          if (!registration || !registration->isActive) return;
          // A throwing handler is logged here instead of letting the exception leave the run
          // loop's task.
          try {
            registration->handler(event);
          } catch (const std::exception& error) {
            foundation::log(std::string("Global event monitor handler failed: ") + error.what());
          } catch (...) {
            foundation::log("Global event monitor handler failed.");
          }
        });
      });
  ++activeGlobalMonitors;
  return std::shared_ptr<GlobalEventMonitor>(new GlobalEventMonitor(std::move(registration)));
}

GlobalEventMonitor::~GlobalEventMonitor() { remove(); }

void GlobalEventMonitor::remove() {
  // exchange makes a second call, such as the destructor after an explicit remove, return here
  // without lowering the count again.
  if (!registration_->isActive.exchange(false)) return;
  --activeGlobalMonitors;
  // A desktop that is no longer installed may be gone; its observers went with it.
  if (desktop::Desktop::current() == registration_->desktop) {
    registration_->desktop->inputEvents().removeEventObserver(registration_->observerToken);
  }
}

bool GlobalEventMonitor::isActive() const { return registration_->isActive; }

EventTypeMask GlobalEventMonitor::mask() const { return registration_->mask; }

std::size_t GlobalEventMonitor::activeCount() { return activeGlobalMonitors; }

}  // namespace appkit
