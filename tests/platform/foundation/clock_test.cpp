/*
 * Tests the foundation clocks: durationFromSeconds' truncation and clamping, a ManualClock whose
 * time moves only by advance or set and wakes threads waiting on it, a RealClock wait cut short by
 * a stop request, and ScopedClock's nesting of the current clock. Tests with a waiting thread
 * first call awaitWaiters(1), so the thread is already blocked in the clock before time moves or a
 * stop is asked for.
 */
#include "platform/foundation/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stop_token>
#include <thread>

namespace {

using namespace std::chrono_literals;
using foundation::Duration;
using foundation::ManualClock;

TEST(Duration, FromSecondsDropsTheFractionOfANanosecondAndClampsBadValues) {
  struct Case {
    double seconds;
    Duration expected;
  };
  // 1.0000000019 s is 1000000001.9 ns and gives 1000000001: the fraction is cut off, not rounded.
  // Negatives and NaN give zero; infinity and values past the range give max.
  const Case cases[] = {
      {1.0, 1s},
      {0.5, 500ms},
      {1.0000000019, Duration(1000000001)},
      {0.0, Duration::zero()},
      {-2.0, Duration::zero()},
      {std::nan(""), Duration::zero()},
      {std::numeric_limits<double>::infinity(), Duration::max()},
      {1e300, Duration::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(foundation::durationFromSeconds(c.seconds), c.expected);
  }
  EXPECT_DOUBLE_EQ(foundation::secondsOf(1500ms), 1.5);
}

TEST(ManualClock, MovesOnlyForwardAndOnlyWhenTold) {
  ManualClock clock;
  const auto start = clock.now();
  EXPECT_EQ(clock.now(), start);
  clock.advance(2s);
  EXPECT_EQ(clock.now(), start + 2s);
  // A negative step leaves the time as it was, so now() never goes backwards.
  clock.advance(-1s);
  EXPECT_EQ(clock.now(), start + 2s);
  clock.set(start + 1s);  // earlier: ignored
  EXPECT_EQ(clock.now(), start + 2s);
  clock.set(start + 5s);
  EXPECT_EQ(clock.now(), start + 5s);
}

TEST(ManualClock, WakesAWaiterOnlyWhenAdvancedPastItsDeadline) {
  ManualClock clock;
  const auto deadline = clock.now() + 1s;
  bool reached = false;
  std::thread waiter([&] { reached = clock.waitUntil(deadline, {}); });
  ASSERT_TRUE(clock.awaitWaiters(1));
  // Half the way to the deadline: the waiter must stay blocked, which the next awaitWaiters
  // checks.
  clock.advance(500ms);
  ASSERT_TRUE(clock.awaitWaiters(1));  // still waiting: the deadline is not reached
  clock.advance(500ms);
  waiter.join();
  EXPECT_TRUE(reached);
  // A woken waiter no longer counts.
  EXPECT_EQ(clock.waiterCount(), 0u);
}

TEST(ManualClock, AWaitIsInterruptedByAStopRequest) {
  ManualClock clock;
  std::stop_source stop;
  bool reached = true;
  // The deadline is an hour off, so only the stop request can end this wait, and false tells it
  // was not reached.
  std::thread waiter([&] { reached = clock.waitFor(1h, stop.get_token()); });
  ASSERT_TRUE(clock.awaitWaiters(1));
  stop.request_stop();
  waiter.join();
  EXPECT_FALSE(reached);
}

TEST(ManualClock, APassedDeadlineReturnsAtOnceEvenWhenStopped) {
  ManualClock clock;
  std::stop_source stop;
  stop.request_stop();
  // A deadline already passed wins over the stop request, while a future one with a stop already
  // asked for returns false at once.
  EXPECT_TRUE(clock.waitUntil(clock.now(), stop.get_token()));
  EXPECT_FALSE(clock.waitFor(1s, stop.get_token()));
}

TEST(RealClock, AWaitIsInterruptedByAStopRequest) {
  foundation::RealClock clock;
  bool reached = true;
  // request_stop may land before the wait starts or during it, and the test expects false either
  // way.
  std::jthread waiter([&](std::stop_token stop) { reached = clock.waitFor(1h, stop); });
  waiter.request_stop();
  waiter.join();
  EXPECT_FALSE(reached);
  EXPECT_TRUE(clock.waitFor(Duration::zero(), {}));
}

TEST(CurrentClock, AScopedClockIsInstalledAndThePreviousOneRestored) {
  // Whatever clock was current before; each ScopedClock puts back the one it replaced, so nested
  // scopes unwind in reverse.
  auto outer = foundation::currentClock();
  auto manual = std::make_shared<ManualClock>();
  {
    foundation::ScopedClock scope(manual);
    EXPECT_EQ(foundation::currentClock(), manual);
    {
      auto inner = std::make_shared<ManualClock>();
      foundation::ScopedClock nested(inner);
      EXPECT_EQ(foundation::currentClock(), inner);
    }
    EXPECT_EQ(foundation::currentClock(), manual);
  }
  EXPECT_EQ(foundation::currentClock(), outer);
}

}  // namespace
