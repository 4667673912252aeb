/*
 * Tests the foundation queues: a ConcurrentQueue runs sync reads in parallel and barrier work
 * alone, a SerialQueue runs items one at a time in submission order, and a BoundedWorkerPool
 * limits both its running threads and the items running for one host. Parallelism is proved with a
 * Rendezvous, which only lets parties through once all are inside at the same time. Exclusion is
 * proved by atomic counters that note any overlap. HeldWork keeps pool items blocked until the
 * test releases them, so it can look at how many run at once.
 */
#include "platform/foundation/dispatch_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A meeting point: each party waits until `parties` have arrived. Returns false if they never did within
// a safety limit (which only a broken queue would reach).
class Rendezvous {
 public:
  explicit Rendezvous(int parties) : parties_(parties) {}
  // Notifying after each arrival lets earlier arrivals re-check the count. wait_for with a
  // predicate returns that predicate's value, false when 30 s pass with fewer than `parties` in.
  bool arriveAndWait() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return arrived_ >= parties_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int parties_;
  // Never reset: a Rendezvous serves one meeting only.
  int arrived_ = 0;
};

TEST(ConcurrentQueue, RunsReadsFromTwoThreadsAtTheSameTime) {
  foundation::ConcurrentQueue queue("reads");
  Rendezvous bothInside(2);
  bool firstMet = false;
  bool secondMet = false;
  // Each read only returns once the other is inside too, which needs them to run in parallel.
  std::thread first([&] { firstMet = queue.sync([&] { return bothInside.arriveAndWait(); }); });
  std::thread second([&] { secondMet = queue.sync([&] { return bothInside.arriveAndWait(); }); });
  first.join();
  second.join();
  // If reads were serialized, the first would time out with false before the second could start,
  // so both being true shows the two ran at once.
  EXPECT_TRUE(firstMet);
  EXPECT_TRUE(secondMet);
}

TEST(ConcurrentQueue, RunsBarrierWritesAlone) {
  foundation::ConcurrentQueue queue("cache");
  std::atomic<int> readers{0};
  std::atomic<int> writers{0};
  std::atomic<int> overlaps{0};
  int value = 0;  // guarded by the queue
  auto worker = [&](int id) {
    for (int n = 0; n < 200; ++n) {
      // n ≡ -id (mod 5) holds for exactly 40 of n = 0..199 whatever the id, so each worker writes
      // 40 times and reads 160 times.
      if ((n + id) % 5 == 0) {
        queue.barrierSync([&] {
          // A reader inside, or another writer already counted, means the barrier did not run
          // alone.
          if (readers != 0 || writers++ != 0) ++overlaps;
          ++value;
          --writers;
        });
      } else {
        queue.sync([&] {
          ++readers;
          if (writers != 0) ++overlaps;
          // A volatile read, so the read really happens inside the sync work.
          [[maybe_unused]] volatile int seen = value;
          --readers;
        });
      }
    }
  };
  std::thread a(worker, 0);
  std::thread b(worker, 1);
  std::thread c(worker, 2);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(overlaps, 0);
  // Three workers times 40 writes each.
  EXPECT_EQ(queue.sync([&] { return value; }), 120);
}

TEST(ConcurrentQueue, AReadAfterAnAsynchronousBarrierWriteSeesTheWrite) {
  foundation::ConcurrentQueue queue("settings");
  std::vector<int> values;  // guarded by the queue
  for (int n = 0; n < 50; ++n) {
    queue.barrierAsync([&values, n] { values.push_back(n); });
    // The sync read is submitted after the barrier write, so it must wait for that write: the size
    // grows by one each round.
    EXPECT_EQ(queue.sync([&] { return values.size(); }), static_cast<std::size_t>(n + 1));
  }
  std::vector<int> expected(50);
  for (int n = 0; n < 50; ++n) expected[n] = n;
  EXPECT_EQ(queue.sync([&] { return values; }), expected);
}

TEST(ConcurrentQueue, ReturnsResultsAndPassesFailuresToTheCaller) {
  foundation::ConcurrentQueue queue;
  EXPECT_EQ(queue.sync([] { return 7; }), 7);
  // The exception thrown inside the barrier work comes out of barrierSync in the calling thread.
  EXPECT_THROW(queue.barrierSync([]() -> int { throw std::runtime_error("bad"); }), std::runtime_error);
  EXPECT_EQ(queue.barrierSync([] { return 8; }), 8);  // the failed write released the queue
}

TEST(ConcurrentQueue, WaitsForAsynchronousWork) {
  foundation::ConcurrentQueue queue;
  std::atomic<int> done{0};
  for (int n = 0; n < 20; ++n) queue.async([&] { ++done; });
  // Blocks until all 20 asynchronous items have run, so `done` can be read without a race.
  queue.waitUntilIdle();
  EXPECT_EQ(done, 20);
}

TEST(SerialQueue, RunsWorkOneAtATimeInSubmissionOrder) {
  foundation::SerialQueue queue("serial");
  std::vector<int> order;  // guarded by the queue
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  // Items from this thread interleave with the main thread's. Only the main thread's items write
  // `order`, so it checks submission order from one thread, while `overlaps` checks exclusion
  // across both.
  std::thread other([&] {
    for (int n = 0; n < 100; ++n)
      queue.async([&] {
        if (inside++ != 0) ++overlaps;
        --inside;
      });
  });
  for (int n = 0; n < 100; ++n) queue.async([&order, n] { order.push_back(n); });
  other.join();
  auto seen = queue.sync([&] { return order; });
  ASSERT_EQ(seen.size(), 100u);
  for (int n = 0; n < 100; ++n) EXPECT_EQ(seen[n], n);
  EXPECT_EQ(overlaps, 0);
}

TEST(SerialQueue, SyncFromItsOwnWorkRunsInline) {
  foundation::SerialQueue queue;
  // The inner sync is on the same queue from inside its own work. Queued behind the outer item, it
  // would wait for that item forever; running inline, it gives 5, and the outer result is 6.
  int result = queue.sync([&] { return queue.sync([] { return 5; }) + 1; });
  EXPECT_EQ(result, 6);
  // An exception thrown in the work passes out of sync.
  EXPECT_THROW(queue.sync([] { throw std::runtime_error("bad"); }), std::runtime_error);
}

}  // namespace

namespace {

// Work items that stay running until the test lets them go, and count how many run at once, in all and
// for each host. Thread-safe: `mutex` guards everything.
struct HeldWork {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int mostRunning = 0;
  std::map<std::string, int> runningByHost;
  std::map<std::string, int> mostByHost;
  int released = 0;
  int finished = 0;

  // Each item counts itself running, overall and for its host, and keeps the highest counts seen.
  // It then blocks until a release is available, takes one release, and counts itself finished.
  std::function<void()> item(const std::string& host) {
    return [this, host] {
      std::unique_lock lock(mutex);
      mostRunning = std::max(mostRunning, ++running);
      mostByHost[host] = std::max(mostByHost[host], ++runningByHost[host]);
      changed.notify_all();
      changed.wait_for(lock, std::chrono::seconds(30), [&] { return released > 0; });
      --released;
      --running;
      --runningByHost[host];
      ++finished;
      changed.notify_all();
    };
  }
  // False if `condition` still fails after 30 s.
  bool waitUntil(const std::function<bool()>& condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), condition);
  }
  void release(int count) {
    std::lock_guard lock(mutex);
    released += count;
    changed.notify_all();
  }
};

}  // namespace

TEST(BoundedWorkerPool, RunsNoMoreThanItsThreadsAndItsConnectionsPerHostAtOnce) {
  // Eight items (six for pictures.example, two for votes.example) meet three threads and at most
  // two items per host.
  foundation::BoundedWorkerPool pool({.threads = 3, .perHost = 2});
  HeldWork work;
  // Submitted from two threads at once: six items for one host, two for another.
  std::thread other([&] {
    for (int i = 0; i < 3; ++i) pool.submit("pictures.example", work.item("pictures.example"));
    pool.submit("votes.example", work.item("votes.example"));
  });
  for (int i = 0; i < 3; ++i) pool.submit("pictures.example", work.item("pictures.example"));
  pool.submit("votes.example", work.item("votes.example"));
  other.join();
  // A host with room passes the work waiting for a busy one: every thread finds work.
  ASSERT_TRUE(work.waitUntil([&] { return work.running == 3; }));
  {
    std::lock_guard lock(work.mutex);
    EXPECT_GE(work.runningByHost["votes.example"], 1);
  }
  // One release for each of the eight items, so all can finish.
  work.release(8);
  ASSERT_TRUE(work.waitUntil([&] { return work.finished == 8; }));
  std::lock_guard lock(work.mutex);
  EXPECT_EQ(work.mostRunning, 3);
  EXPECT_LE(work.mostByHost["pictures.example"], 2);
  EXPECT_LE(work.mostByHost["votes.example"], 2);
  EXPECT_EQ(pool.mostRunningAtOnce(), 3u);
}

TEST(BoundedWorkerPool, ByDefaultHasAboutOneThreadPerCoreAndAFewConnectionsPerHost) {
  const auto& pool = foundation::BoundedWorkerPool::shared();
  EXPECT_GE(pool.threadLimit(), 2u);
  // hardware_concurrency may report 0, hence the floor of 2.
  EXPECT_EQ(pool.threadLimit(), std::max(2u, std::thread::hardware_concurrency()));
  EXPECT_EQ(pool.perHostLimit(), 4u);
}
