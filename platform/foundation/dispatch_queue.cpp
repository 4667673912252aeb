/*
 * Runs background work in four shapes. WorkerPool starts a new detached thread whenever queued
 * items outnumber idle threads, and it never retires them. SerialQueue and ConcurrentQueue keep no
 * threads of their own and hand their work to WorkerPool::shared(). BoundedWorkerPool owns a
 * capped set of joined threads and also limits how many items for one host run at once. Every item
 * runs through runLogged, so an exception is logged and the thread moves on to the next item.
 */
#include "platform/foundation/dispatch_queue.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <exception>
#include <thread>
#include <utility>

#include "platform/foundation/log.h"

namespace foundation {

namespace {

// Catches every exception so that one failing item can neither end a worker thread nor skip the
// rest of a queue. The failure is only logged, never handed back.
void runLogged(const std::function<void()>& work, const char* where) {
  try {
    work();
  } catch (const std::exception& error) {
    log(fmt::format("{}: work failed: {}", where, error.what()));
  } catch (...) {
    log(fmt::format("{}: work failed with an unknown error", where));
  }
}

}  // namespace

// ---- WorkerPool

struct WorkerPool::State {
  std::mutex mutex;  // guards everything below
  std::condition_variable available;
  std::deque<std::function<void()>> queue;
  std::size_t idleThreads = 0;
  std::size_t threads = 0;

  // idleThreads counts the threads blocked in wait, and submit() compares it with the queue size
  // to decide whether to start a thread. Work runs unlocked, so other threads can take items
  // meanwhile.
  void workerLoop() {
    std::unique_lock lock(mutex);
    while (true) {
      ++idleThreads;
      available.wait(lock, [&] { return !queue.empty(); });
      --idleThreads;
      auto work = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      runLogged(work, "Background work");
      // This destroys the objects the work captured now, rather than when the next item arrives.
      work = nullptr;  // released before waiting again, outside the lock
      lock.lock();
    }
  }
};

WorkerPool::WorkerPool() : state_(new State()) {}

WorkerPool& WorkerPool::shared() {
  static WorkerPool* instance = new WorkerPool();  // never destroyed: its threads run until exit
  return *instance;
}

void WorkerPool::submit(std::function<void()> work) {
  if (!work) return;
  bool needsThread = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back(std::move(work));
    // Example: with two idle threads, a third queued item gives 3 > 2, so a new thread starts.
    // With only two queued items, one waiting thread is woken instead.
    needsThread = state_->queue.size() > state_->idleThreads;
    if (needsThread) ++state_->threads;
  }
  if (needsThread) {
    // The thread holds its own copy of state_ and is detached, so it outlives this call and runs
    // until the program exits.
    std::thread([state = state_] { state->workerLoop(); }).detach();
  } else {
    state_->available.notify_one();
  }
}

std::size_t WorkerPool::threadCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads;
}

// ---- BoundedWorkerPool

struct BoundedWorkerPool::State {
  struct Item {
    std::string host;
    std::function<void()> work;
  };

  std::mutex mutex;  // guards everything below
  std::condition_variable changed;
  std::deque<Item> queue;
  std::map<std::string, std::size_t> runningByHost;
  std::size_t running = 0;
  std::size_t mostRunning = 0;
  std::size_t idleThreads = 0;
  bool isEnding = false;
  std::vector<std::thread> threads;

  // The first waiting item whose host has room, taken out of the queue; none when all wait for a host.
  std::optional<Item> takeRunnable(std::size_t perHost) {
    // Scans in submission order, so a busy host's items are passed over without blocking other
    // hosts. Example with perHost 1 while host a already runs: the queue [a, b] yields b and
    // leaves a waiting.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      auto& count = runningByHost[it->host];
      if (count >= perHost) continue;
      ++count;
      Item item = std::move(*it);
      queue.erase(it);
      return item;
    }
    return std::nullopt;
  }

  void workerLoop(std::size_t perHost) {
    std::unique_lock lock(mutex);
    while (true) {
      std::optional<Item> item;
      ++idleThreads;
      // The predicate both tests and claims, so an item is taken while the lock is held. A thread
      // leaves only once the pool is ending and the queue is empty, so queued work still runs
      // during destruction.
      changed.wait(lock, [&] { return (item = takeRunnable(perHost)) || (isEnding && queue.empty()); });
      --idleThreads;
      if (!item) return;
      // mostRunning keeps the highest number of items ever running at once; mostRunningAtOnce()
      // reports it.
      mostRunning = std::max(mostRunning, ++running);
      lock.unlock();
      runLogged(item->work, "Bounded pool");
      item->work = nullptr;  // released outside the lock
      lock.lock();
      --running;
      // A host's entry is erased when it reaches zero, so the map holds only hosts with running
      // work.
      if (--runningByHost[item->host] == 0) runningByHost.erase(item->host);
      // A host's room may let any waiting thread go on.
      changed.notify_all();
    }
  }
};

BoundedWorkerPool::BoundedWorkerPool(Limits limits) : limits_(limits), state_(std::make_shared<State>()) {
  // hardware_concurrency() may report 0, so at least two threads are allowed.
  if (limits_.threads == 0) limits_.threads = std::max(2u, std::thread::hardware_concurrency());
  // A per-host limit of 0 would let no item run, so it becomes 1.
  if (limits_.perHost == 0) limits_.perHost = 1;
}

BoundedWorkerPool::~BoundedWorkerPool() {
  {
    std::lock_guard lock(state_->mutex);
    state_->isEnding = true;
  }
  state_->changed.notify_all();
  // Joins every started thread. Each one returns only after the queue has emptied, so the
  // destructor waits for all submitted work.
  for (auto& thread : state_->threads) thread.join();
}

BoundedWorkerPool& BoundedWorkerPool::shared() {
  static BoundedWorkerPool* instance = new BoundedWorkerPool(Limits{});  // never destroyed
  return *instance;
}

void BoundedWorkerPool::submit(std::string host, std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(state_->mutex);
  state_->queue.push_back(State::Item{std::move(host), std::move(work)});
  // Threads are started as work comes, up to the limit, and then kept.
  if (state_->idleThreads == 0 && state_->threads.size() < limits_.threads) {
    // The thread is created while the lock is held. It blocks on the mutex until submit returns,
    // then finds the new item.
    state_->threads.emplace_back([state = state_, perHost = limits_.perHost] { state->workerLoop(perHost); });
  } else {
    // notify_all rather than notify_one: a woken thread may find only items whose host is full, so
    // every waiter gets a chance to look.
    state_->changed.notify_all();
  }
}

std::size_t BoundedWorkerPool::mostRunningAtOnce() const {
  std::lock_guard lock(state_->mutex);
  return state_->mostRunning;
}

// ---- SerialQueue

struct SerialQueue::State {
  std::mutex mutex;  // guards queue and isDraining
  std::deque<std::function<void()>> queue;
  bool isDraining = false;
  // Atomic because isCurrent() reads it from any thread without taking the mutex.
  std::atomic<std::thread::id> runner{};  // the thread running this queue's work, if any

  // Runs on a WorkerPool thread, one item at a time, and holds the mutex only to pop, so async()
  // can add work while an item runs. isDraining is cleared under the same lock that sees the queue
  // empty, so an item added just after starts a new drain instead of being stranded.
  static void drain(const std::shared_ptr<State>& self) {
    while (true) {
      std::function<void()> work;
      {
        std::lock_guard lock(self->mutex);
        if (self->queue.empty()) {
          self->isDraining = false;
          return;
        }
        work = std::move(self->queue.front());
        self->queue.pop_front();
      }
      self->runner = std::this_thread::get_id();
      runLogged(work, "Serial queue");
      self->runner = std::thread::id();
    }
  }
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {}

SerialQueue::~SerialQueue() = default;

void SerialQueue::async(std::function<void()> work) {
  if (!work) return;
  bool startDrain = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back(std::move(work));
    // Only the call that flips isDraining from false to true schedules a drain, so at most one
    // drain runs per queue and items keep their order.
    startDrain = !std::exchange(state_->isDraining, true);
  }
  if (startDrain) WorkerPool::shared().submit([state = state_] { State::drain(state); });
}

bool SerialQueue::isCurrent() const { return state_->runner.load() == std::this_thread::get_id(); }

// Blocks the caller until the work has run on the queue, then rethrows any exception it threw
// there. Called from work already running on this same queue, it would wait forever, because the
// queued closure cannot start until the current item returns.
void SerialQueue::runAndWait(const std::function<void()>& work) {
  std::mutex mutex;
  std::condition_variable done;
  bool isDone = false;
  std::exception_ptr failure;
  async([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // The notify happens while the lock is held, so the waiting caller cannot return and destroy
    // mutex and done before the closure has finished with them.
    std::lock_guard lock(mutex);
    isDone = true;
    done.notify_all();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return isDone; });
  if (failure) std::rethrow_exception(failure);
}

// ---- ConcurrentQueue

// Every item holds a ticket from submission until it has run; barrier tickets are also kept apart.
struct ConcurrentQueue::Shared {
  std::mutex mutex;  // guards the counters and sets
  std::condition_variable changed;
  std::uint64_t nextTicket = 0;
  std::set<std::uint64_t> outstanding;
  std::set<std::uint64_t> barriers;

  // Tickets rise by one per submission, so they keep submission order even when pool threads start
  // the items in another order.
  std::uint64_t reserve(bool isBarrier) {
    std::lock_guard lock(mutex);
    const std::uint64_t ticket = nextTicket++;
    outstanding.insert(ticket);
    if (isBarrier) barriers.insert(ticket);
    return ticket;
  }

  void waitForTurn(std::uint64_t ticket) {
    std::unique_lock lock(mutex);
    // Example: with tickets 0 (read), 1 (barrier) and 2 (read), 0 runs at once, 1 waits until 0
    // leaves, and 2 waits until 1 leaves. A read submitted before a barrier never waits for it.
    changed.wait(lock, [&] {
      if (barriers.count(ticket)) return *outstanding.begin() == ticket;  // everything earlier has run
      return barriers.empty() || *barriers.begin() > ticket;              // no earlier barrier waits or runs
    });
  }

  void leave(std::uint64_t ticket) {
    {
      std::lock_guard lock(mutex);
      outstanding.erase(ticket);
      barriers.erase(ticket);
    }
    // Every waiter checks again, since one departure may release several reads at once.
    changed.notify_all();
  }

  void submit(const std::shared_ptr<Shared>& self, bool isBarrier, std::function<void()> work) {
    const std::uint64_t ticket = reserve(isBarrier);
    // The pool thread blocks in waitForTurn. WorkerPool counts it as busy and starts new threads
    // for later items, so a waiting item does not hold the others back.
    WorkerPool::shared().submit([self, ticket, work = std::move(work)] {
      self->waitForTurn(ticket);
      runLogged(work, "Concurrent queue");
      self->leave(ticket);
    });
  }
};

ConcurrentQueue::ConcurrentQueue(std::string label)
    : label_(std::move(label)), shared_(std::make_shared<Shared>()) {}

// Waits for every item submitted before destruction. The items keep Shared alive through their own
// shared_ptr copies.
ConcurrentQueue::~ConcurrentQueue() { waitUntilIdle(); }

// Blocks the calling thread until its turn. The caller must pass the ticket to leave() afterwards,
// or later barriers and waitUntilIdle() wait forever.
std::uint64_t ConcurrentQueue::enter(bool isBarrier) {
  const std::uint64_t ticket = shared_->reserve(isBarrier);
  shared_->waitForTurn(ticket);
  return ticket;
}

// reserve() and waitForTurn() split enter() in two, so a caller can fix its place in the order now
// and wait later.
std::uint64_t ConcurrentQueue::reserve(bool isBarrier) { return shared_->reserve(isBarrier); }

void ConcurrentQueue::waitForTurn(std::uint64_t ticket) { shared_->waitForTurn(ticket); }

void ConcurrentQueue::leave(std::uint64_t ticket) { shared_->leave(ticket); }

void ConcurrentQueue::async(std::function<void()> work) {
  if (work) shared_->submit(shared_, false, std::move(work));
}

void ConcurrentQueue::barrierAsync(std::function<void()> write) {
  if (write) shared_->submit(shared_, true, std::move(write));
}

// Waits only for items submitted before this call: the ticket count is read once, and the wait
// ends when the lowest outstanding ticket reaches it. Items added later do not lengthen the wait.
void ConcurrentQueue::waitUntilIdle() {
  std::unique_lock lock(shared_->mutex);
  const std::uint64_t submitted = shared_->nextTicket;
  shared_->changed.wait(
      lock, [&] { return shared_->outstanding.empty() || *shared_->outstanding.begin() >= submitted; });
}

}  // namespace foundation
