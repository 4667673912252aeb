// The debounced change modifier: one run with the last value once the value has been quiet long enough.
#include "Quillo/common/debounced_change.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/ui/inspector.h"
#include "platform/ui/views.h"

namespace {

using namespace std::chrono_literals;
using ui::testing::Host;

// One call of the debounced action: the value it was given and the host clock's time when it
// fired. The tests use `at` to check how long after the last change the run came.
struct DebouncedRun {
  int value;
  foundation::TimePoint at;
};
using Runs = std::shared_ptr<std::vector<DebouncedRun>>;

// Shows a value and reports it, debounced, to `runs`.
class Watched final : public ui::View {
 public:
  // quietTime is in the same unit the tests advance in, so the default of 1.0 matches the
  // one-second waits below.
  Watched(int value, Runs runs, double quietTime = 1.0)
      : value_(value), runs_(std::move(runs)), quietTime_(quietTime) {}
  ui::AnyView body() const override {
    // Copied to a local so the callback holds its own shared pointer to the vector; the test in
    // which the view is removed relies on a pending run still having somewhere to record.
    auto runs = runs_;
    return Quillo::onDebouncedChange<int>(ui::Text::verbatim(std::to_string(value_)), value_, quietTime_,
                                          [runs](const int& value) {
                                            // The time comes from the current clock, which the
                                            // Host moves forward, so `at` is in the test's
                                            // simulated time.
                                            runs->push_back({value, foundation::currentClock()->now()});
                                          });
  }

 private:
  int value_;
  Runs runs_;
  double quietTime_;
};

TEST(DebouncedChange, ABurstOfChangesGivesOneRunWithTheLastValue) {
  auto runs = std::make_shared<std::vector<DebouncedRun>>();
  Host host{Watched(0, runs)};
  for (int value = 1; value <= 5; ++value) {
    host.setRoot(Watched(value, runs));
    // No wait after the last change, so `lastChange` is exactly when value 5 arrived. The earlier
    // 200ms gaps are each shorter than the one-second quiet time, so no run fires in between.
    if (value < 5) host.advance(200ms);
  }
  const auto lastChange = host.clock().now();
  // One millisecond short of the quiet time counted from the last change, not the first: nothing
  // has run yet.
  host.advance(999ms);
  EXPECT_TRUE(runs->empty());
  host.advance(1ms);
  ASSERT_EQ(runs->size(), 1u);
  EXPECT_EQ(runs->front().value, 5);
  EXPECT_EQ(runs->front().at - lastChange, 1s);
  // Once the run has fired, a long quiet stretch brings no second run.
  host.advance(10s);
  EXPECT_EQ(runs->size(), 1u);
}

TEST(DebouncedChange, ChangesFurtherApartThanTheQuietTimeRunEach) {
  auto runs = std::make_shared<std::vector<DebouncedRun>>();
  Host host{Watched(0, runs)};
  host.setRoot(Watched(1, runs));
  // 1500ms is longer than the quiet time, so value 1 runs before value 2 arrives.
  host.advance(1500ms);
  host.setRoot(Watched(2, runs));
  host.advance(1500ms);
  ASSERT_EQ(runs->size(), 2u);
  EXPECT_EQ(runs->at(0).value, 1);
  EXPECT_EQ(runs->at(1).value, 2);
}

TEST(DebouncedChange, TheFirstValueAloneNeverRuns) {
  auto runs = std::make_shared<std::vector<DebouncedRun>>();
  Host host{Watched(7, runs)};
  // Neither the value present when the view first appears nor a re-evaluation with an equal value
  // counts as a change.
  host.setRoot(Watched(7, runs));  // re-evaluated with the same value
  host.advance(5s);
  EXPECT_TRUE(runs->empty());
}

TEST(DebouncedChange, AChangeBackToAnEarlierValueRestartsTheWait) {
  auto runs = std::make_shared<std::vector<DebouncedRun>>();
  Host host{Watched(0, runs)};
  host.setRoot(Watched(1, runs));
  host.advance(500ms);
  // The value returns to where it started, yet this still counts as a change. The wait restarts
  // from here, and the run carries 0.
  host.setRoot(Watched(0, runs));
  host.advance(999ms);
  EXPECT_TRUE(runs->empty());
  host.advance(1ms);
  ASSERT_EQ(runs->size(), 1u);
  EXPECT_EQ(runs->front().value, 0);
}

TEST(DebouncedChange, RemovingTheViewDoesNotStopAPendingRun) {
  auto runs = std::make_shared<std::vector<DebouncedRun>>();
  Host host{ui::conditional(true, Watched(0, runs))};
  host.setRoot(ui::conditional(true, Watched(1, runs)));
  // Dropping the view from the tree leaves the run scheduled for value 1. The `exists` check
  // confirms the view is really gone.
  host.setRoot(ui::conditional(false, Watched(1, runs)));
  EXPECT_FALSE(host.exists(ui::testing::text("1")));
  host.advance(1s);
  ASSERT_EQ(runs->size(), 1u);
  EXPECT_EQ(runs->front().value, 1);
}

// A value that can be long (a streamed reply's text), watched by whether it is still held anywhere.
struct Held {
  std::shared_ptr<const std::string> text;
  // Equal when the texts match, whatever the pointers, so the modifier compares contents.
  bool operator==(const Held& other) const { return *text == *other.text; }
};

class WatchedHeld final : public ui::View {
 public:
  explicit WatchedHeld(Held held) : held_(std::move(held)) {}
  ui::AnyView body() const override {
    // The action ignores its value, so only the modifier and the view hold each version.
    return Quillo::onDebouncedChange<Held>(ui::Text::verbatim(*held_.text), held_, 1.0, [](const Held&) {});
  }

 private:
  Held held_;
};

TEST(DebouncedChange, AChangeSupersededByANewerOneLetsGoOfItsValueAtOnce) {
  // Each piece of a streaming reply changes the text; the runs they replace must not keep every
  // version of it until their quiet time is over.
  std::vector<std::weak_ptr<const std::string>> versions;
  // Each version is a new string, and a weak pointer to it is recorded; `expired` later means
  // nothing holds that string any more.
  auto version = [&](int n) {
    auto text = std::make_shared<const std::string>("reply " + std::to_string(n));
    versions.push_back(text);
    return Held{std::move(text)};
  };
  Host host{WatchedHeld(version(0))};
  for (int n = 1; n <= 5; ++n) host.setRoot(WatchedHeld(version(n)));
  // Versions 1 to 4 were each replaced by a newer change before their quiet time ended; they must
  // already be released. Version 5 is still the pending one.
  for (int n = 1; n < 5; ++n) EXPECT_TRUE(versions[n].expired()) << "version " << n << " is still held";
  EXPECT_FALSE(versions[5].expired());
  host.advance(1s);
  host.setRoot(WatchedHeld(version(6)));
  host.advance(1s);
  // Version 5 ran a second ago and has since been replaced by version 6, so it must be released.
  EXPECT_TRUE(versions[5].expired());
}

TEST(DebouncedChange, OutOfRangeQuietTimesAreMadeSafe) {
  struct Case {
    double quietTime;
    bool runsAtOnce;
  };
  // A negative value, NaN and zero all run at the moment of the change. A huge value and infinity
  // never run, even after a simulated year.
  const Case cases[] = {
      {-1.0, true},
      {std::nan(""), true},
      {0.0, true},
      {1e300, false},
      {std::numeric_limits<double>::infinity(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quietTime);
    auto runs = std::make_shared<std::vector<DebouncedRun>>();
    Host host{Watched(0, runs, c.quietTime)};
    host.setRoot(Watched(1, runs, c.quietTime));
    EXPECT_EQ(runs->size(), c.runsAtOnce ? 1u : 0u);
    host.advance(std::chrono::hours(24 * 365));
    EXPECT_EQ(runs->size(), c.runsAtOnce ? 1u : 0u);
  }
}

}  // namespace
