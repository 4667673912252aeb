/*
 * Tests the main RunLoop, mostly under the ManualTimeTest fixture, which provides loop, clock and
 * advance(). Posted work runs later, in posting order; delayed work runs in deadline order and
 * then posting order; work from any thread runs on the main thread. The clock tests have a helper
 * thread wait until the loop is waiting on the clock before it advances time or posts. A Driver
 * can take over run(), be woken by posts and stops, and handle modal sessions through runNested.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime_fixture.h"

namespace {

using namespace std::chrono_literals;

using MainQueue = ManualTimeTest;

// runUntilIdle returns how many items it ran; posting alone runs nothing.
TEST_F(MainQueue, RunsPostedWorkInPostingOrderAfterTheCurrentTurn) {
  std::vector<int> order;
  loop.async([&] { order.push_back(1); });
  loop.async([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(loop.runUntilIdle(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Work posted from inside an item goes behind "second", which was already queued, yet it still
// runs before runUntilIdle returns.
TEST_F(MainQueue, RunsWorkPostedWhileRunningInTheSameIdleRun) {
  std::vector<std::string> order;
  loop.async([&] {
    order.push_back("outer");
    loop.async([&] { order.push_back("posted while running"); });
    order.push_back("outer end");
  });
  loop.async([&] { order.push_back("second"); });
  loop.runUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "outer end", "second", "posted while running"}));
}

TEST_F(MainQueue, RunsDelayedWorkInDeadlineOrderThenPostingOrder) {
  std::vector<std::string> order;
  loop.asyncAfter(2s, [&] { order.push_back("2s first"); });
  loop.asyncAfter(1s, [&] { order.push_back("1s"); });
  loop.asyncAfter(2s, [&] { order.push_back("2s second"); });
  loop.asyncAfter(3s, [&] { order.push_back("3s"); });
  loop.async([&] { order.push_back("now"); });
  // Advancing 2 s runs everything due by then. The two 2 s items keep the order they were posted
  // in, and only the 3 s item stays pending.
  advance(2s);
  EXPECT_EQ(order, (std::vector<std::string>{"now", "1s", "2s first", "2s second"}));
  EXPECT_EQ(loop.pendingCount(), 1u);
  advance(1s);
  EXPECT_EQ(order.back(), "3s");
}

// Delayed work is due when its deadline is reached exactly: nothing is due at 499 ms, and the item
// runs at 500 ms.
TEST_F(MainQueue, DoesNotRunDelayedWorkBeforeItsDeadline) {
  int runs = 0;
  loop.asyncAfter(500ms, [&] { ++runs; });
  EXPECT_EQ(loop.runUntilIdle(), 0u);
  clock->advance(499ms);
  EXPECT_FALSE(loop.hasDueWork());
  EXPECT_EQ(loop.runUntilIdle(), 0u);
  clock->advance(1ms);
  EXPECT_TRUE(loop.hasDueWork());
  EXPECT_EQ(loop.runUntilIdle(), 1u);
  EXPECT_EQ(runs, 1);
}

TEST_F(MainQueue, AdvancingRunsDelayedWorkScheduledByDelayedWorkOnTheWay) {
  std::vector<foundation::TimePoint> firedAt;
  const auto start = clock->now();
  loop.asyncAfter(1s, [&] {
    firedAt.push_back(clock->now());
    loop.asyncAfter(1s, [&] { firedAt.push_back(clock->now()); });
  });
  // Work scheduled by work that fires during the advance runs at its own deadline, start + 2s, so
  // advance steps through deadlines rather than jumping straight to the end.
  advance(5s);
  EXPECT_EQ(firedAt, (std::vector<foundation::TimePoint>{start + 1s, start + 2s}));
  EXPECT_EQ(clock->now(), start + 5s);
}

TEST_F(MainQueue, AcceptsWorkFromOtherThreadsAndRunsItOnTheMainThread) {
  std::atomic<int> onMain{0};
  std::atomic<int> elsewhere{0};
  std::vector<std::thread> posters;
  for (int i = 0; i < 2; ++i) {
    posters.emplace_back([&] {
      for (int n = 0; n < 100; ++n) {
        // isMainThread is checked when the item runs, not when it is posted, so onMain counts
        // items that ran on the main thread; 2 posters × 100 posts make 200.
        loop.async([&] { (foundation::isMainThread() ? onMain : elsewhere)++; });
      }
    });
  }
  for (auto& poster : posters) poster.join();
  // runUntil returns true once its predicate holds; here that means all 200 items have run.
  EXPECT_TRUE(loop.runUntil([&] { return onMain + elsewhere == 200; }));
  EXPECT_EQ(onMain, 200);
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(MainQueue, RunUntilWaitsForWorkPostedLaterByAnotherThread) {
  bool ran = false;
  std::thread poster([&] { loop.async([&] { ran = true; }); });
  EXPECT_TRUE(loop.runUntil([&] { return ran; }));
  poster.join();
}

TEST_F(MainQueue, KnowsWhichThreadIsTheMainThread) {
  EXPECT_TRUE(foundation::isMainThread());
  bool otherIsMain = true;
  std::thread([&] { otherIsMain = foundation::isMainThread(); }).join();
  EXPECT_FALSE(otherIsMain);
}

TEST_F(MainQueue, ARunningLoopWaitsOnTheClockAndStops) {
  std::vector<std::string> order;
  loop.async([&] { order.push_back("first"); });
  loop.asyncAfter(1s, [&] {
    order.push_back("after a second");
    loop.stop();
  });
  std::thread advancer([&] {
    // The loop waits on the clock once the first item has run.
    ASSERT_TRUE(clock->awaitWaiters(1));
    clock->advance(1s);
  });
  loop.run();
  advancer.join();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "after a second"}));
}

TEST_F(MainQueue, ARunningLoopWakesForWorkPostedFromAnotherThread) {
  std::thread poster([&] {
    // The post comes only once the loop is blocked on the clock with nothing due, so it checks
    // that a post wakes a waiting loop.
    ASSERT_TRUE(clock->awaitWaiters(1));
    loop.async([&] { loop.stop(); });
  });
  loop.run();
  poster.join();
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(MainQueueOnTheRealClock, ARunningLoopWakesForWorkPostedFromAnotherThread) {
  // This test uses the real clock; nothing advances time, so only the post can end the wait.
  foundation::ScopedClock realTime(std::make_shared<foundation::RealClock>());
  foundation::ScopedMainRunLoop mainScope;
  auto& loop = foundation::RunLoop::main();
  bool ran = false;
  std::thread poster([&] {
    loop.async([&] {
      ran = true;
      loop.stop();
    });
  });
  loop.run();
  poster.join();
  EXPECT_TRUE(ran);
}

TEST_F(MainQueue, AFailingItemDoesNotStopTheQueue) {
  bool laterRan = false;
  // The exception from the first item does not end the run, and the item after it still runs.
  loop.async([] { throw std::runtime_error("broken"); });
  loop.async([&] { laterRan = true; });
  loop.runUntilIdle();
  EXPECT_TRUE(laterRan);
}

TEST_F(MainQueue, ResetDropsWaitingWork) {
  bool ran = false;
  loop.async([&] { ran = true; });
  loop.asyncAfter(1s, [&] { ran = true; });
  // Reset drops both posted and delayed work, so even after advancing past 1 s nothing runs.
  loop.resetForTesting();
  EXPECT_EQ(loop.pendingCount(), 0u);
  advance(2s);
  EXPECT_FALSE(ran);
}

TEST_F(MainQueue, IdleRunsAreBoundedForWorkThatRepostsItself) {
  // Each run posts itself again, so the queue never goes idle, and the 50 cap decides how many
  // items run.
  std::function<void()> repost = [&] { loop.async(repost); };
  loop.async(repost);
  EXPECT_EQ(loop.runUntilIdle(50), 50u);
  // Clears the copy of repost still queued after the capped run.
  loop.resetForTesting();
}

// A driver that runs the due work of the loop as a toolkit's loop would, counting its wake-ups.
class CountingDriver final : public foundation::RunLoop::Driver {
 public:
  // Runs due work until runDueWork returns false, counting one run per call.
  void run(foundation::RunLoop& loop) override {
    ++runs;
    while (loop.runDueWork()) {
    }
  }
  void wake() override { ++wakeUps; }

  std::atomic<int> runs = 0;
  std::atomic<int> wakeUps = 0;
};

TEST_F(MainQueue, AnInstalledDriverRunsTheLoopAndIsWokenByPostsAndStops) {
  CountingDriver driver;
  loop.setDriver(&driver);
  std::vector<int> order;
  loop.async([&] { order.push_back(1); });
  loop.async([&] {
    order.push_back(2);
    loop.stop();
  });
  loop.async([&] { order.push_back(3); });
  // Each of the three posts woke the driver.
  EXPECT_EQ(driver.wakeUps, 3);
  loop.run();
  EXPECT_EQ(driver.runs, 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));  // the stop ends the run after the item asking for it
  // stop() wakes the driver once more; item 3 is never run by the driver, and it stays queued.
  EXPECT_EQ(driver.wakeUps, 4);
  loop.setDriver(nullptr);
  loop.async([] {});
  EXPECT_EQ(driver.wakeUps, 4);
  // With the driver removed, the post does not wake it, and runUntilIdle runs the leftover item 3
  // and the empty item, 2 in all.
  EXPECT_EQ(loop.runUntilIdle(), 2u);
}

// A driver whose own events (a toolkit's) answer a modal session.
class ModalDriver final : public foundation::RunLoop::Driver {
 public:
  void run(foundation::RunLoop&) override {}
  void wake() override {}
  // Runs due work until isDone holds. The answer flag is set after the first pass, so queued work
  // runs once before the modal session ends.
  bool runNested(foundation::RunLoop& loop, const std::function<bool()>& isDone) override {
    ++nestedRuns;
    while (!isDone()) {
      loop.runDueWork();
      isAnsweredByToolkit = true;  // the person answered in the toolkit's window
    }
    return true;
  }

  int nestedRuns = 0;
  bool isAnsweredByToolkit = false;
};

TEST_F(MainQueue, AModalSessionServesTheDriversEventsOrWithoutOneTheQueue) {
  ModalDriver driver;
  loop.setDriver(&driver);
  bool ranInside = false;
  loop.async([&] { ranInside = true; });
  // With a driver installed, runModal hands the wait to runNested, which runs the queued item too.
  EXPECT_TRUE(loop.runModal([&] { return driver.isAnsweredByToolkit; }));
  EXPECT_EQ(driver.nestedRuns, 1);
  EXPECT_TRUE(ranInside);

  loop.setDriver(nullptr);
  bool answered = false;
  loop.async([&] { answered = true; });
  // Without a driver, runModal runs the queue itself until the posted item sets answered, and
  // runNested is not called again.
  EXPECT_TRUE(loop.runModal([&] { return answered; }));
  EXPECT_EQ(driver.nestedRuns, 1);
}

TEST_F(MainQueue, ADriverIsToldTheNextDeadline) {
  EXPECT_EQ(loop.nextDeadline(), std::nullopt);
  const auto start = clock->now();
  loop.asyncAfter(5s, [] {});
  loop.asyncAfter(2s, [] {});
  EXPECT_EQ(loop.nextDeadline(), start + 2s);
  // runDueWork returns true here although neither item is due, as pendingCount still being 2
  // shows.
  EXPECT_TRUE(loop.runDueWork());
  EXPECT_EQ(loop.pendingCount(), 2u);
  advance(3s);
  // After 3 s the 2 s item has run, so the next deadline is the 5 s one.
  EXPECT_EQ(loop.nextDeadline(), start + 5s);
}

}  // namespace
