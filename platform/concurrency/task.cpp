/*
 * Runs task bodies on the worker pools and keeps, per thread, the task whose body is running
 * there, so the free cancellation helpers answer for it. start wraps the body: a scope marks the
 * task current, any exception becomes the failure, and the body is dropped before finish records
 * the outcome under mutex_, wakes waitUntilFinished and runs the whenFinished callbacks outside
 * the lock.
 */
#include "platform/concurrency/task.h"

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/run_loop.h"

namespace concurrency {

namespace {

// The task whose body runs on this thread, if any.
thread_local detail::TaskCore* currentTask = nullptr;

// Makes a task current for the scope of its body.
class CurrentTaskScope {
 public:
  // The previous task is saved and the destructor restores it, so nested scopes unwind in order
  // and a pool thread returns to no task.
  explicit CurrentTaskScope(detail::TaskCore* task) : previous_(std::exchange(currentTask, task)) {}
  ~CurrentTaskScope() { currentTask = previous_; }
  CurrentTaskScope(const CurrentTaskScope&) = delete;
  CurrentTaskScope& operator=(const CurrentTaskScope&) = delete;

 private:
  detail::TaskCore* previous_;
};

}  // namespace

const char* CancellationError::what() const noexcept { return "The task was cancelled"; }

bool isCancelled() { return currentTask != nullptr && currentTask->isCancelled(); }

void checkCancellation() {
  if (isCancelled()) throw CancellationError();
}

void sleep(foundation::Duration duration) {
  checkCancellation();
  // Cancellation is checked before the early return for a zero or negative duration, so even
  // sleep(0) throws in a cancelled task.
  if (duration <= foundation::Duration::zero()) return;
  auto clock = foundation::currentClock();
  // A false return from waitFor is treated as cancellation; outside a task the default stop token
  // can never fire.
  if (!clock->waitFor(duration, currentStopToken())) throw CancellationError();
}

std::stop_token currentStopToken() { return currentTask ? currentTask->stopToken() : std::stop_token(); }

TaskPriority currentPriority() { return currentTask ? currentTask->priority() : TaskPriority::medium; }

namespace detail {

TaskCore::TaskCore(TaskPriority priority) : priority_(priority) {}

bool TaskCore::isFinished() const {
  std::lock_guard lock(mutex_);
  return isFinished_;
}

void TaskCore::waitUntilFinished() const {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return isFinished_; });
}

std::exception_ptr TaskCore::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

// The check and the append share the lock that finish takes to swap the list out, so each callback
// runs exactly once: either queued before the swap or run at once after it.
void TaskCore::whenFinished(std::function<void()> callback) {
  {
    std::lock_guard lock(mutex_);
    if (!isFinished_) {
      callbacks_.push_back(std::move(callback));
      return;
    }
  }
  callback();
}

void TaskCore::start(std::function<void()> body, const std::optional<OnBoundedPool>& place) {
  // The captured shared pointer keeps the core alive while the work waits and runs, even after
  // every handle is released.
  auto run = [self = shared_from_this(), body = std::move(body)]() mutable {
    std::exception_ptr failure;
    {
      CurrentTaskScope scope(self.get());
      try {
        body();
      } catch (...) {
        failure = std::current_exception();
      }
      // What the work captured (stream handles, clients) is released before anyone learns of the end.
      body = nullptr;
    }
    // finish runs after the scope has closed, so callbacks run on this thread with this task no
    // longer current.
    self->finish(failure);
  };
  if (place) {
    foundation::BoundedWorkerPool::shared().submit(place->host, std::move(run));
  } else {
    foundation::WorkerPool::shared().submit(std::move(run));
  }
}

void TaskCore::finish(std::exception_ptr failure) {
  std::vector<std::function<void()>> callbacks;
  {
    std::lock_guard lock(mutex_);
    isFinished_ = true;
    failure_ = std::move(failure);
    callbacks.swap(callbacks_);
  }
  finished_.notify_all();
  for (auto& callback : callbacks) callback();
}

void postToMain(std::function<void()> work) { foundation::RunLoop::main().async(std::move(work)); }

}  // namespace detail

}  // namespace concurrency
