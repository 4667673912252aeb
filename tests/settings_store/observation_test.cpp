// Observing settings: change streams, publishers, callbacks, suppression and lifetime ties.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/concurrency/task.h"
#include "platform/foundation/run_loop.h"
#include "sample_types.h"
#include "settings_store/change_stream.h"
#include "test_suite.h"

namespace {
namespace QUILLO_UNITY_ID {

using Defaults::Key;
using Defaults::KeyChange;
using Defaults::ObservationOption;
using Defaults::testing::TemporarySuite;
using foundation::PlistValue;

// Everything a stream delivers on the main queue until the test ends.
template <class T>
struct Collected {
  // Appended to on the main queue only, so it changes only while afterMainQueue runs the main run
  // loop.
  std::vector<T> values;
  // The closure below captures this, so a Collected must stay where it was built while this
  // delivery can still run.
  concurrency::AnyCancellable delivery;

  explicit Collected(const concurrency::AsyncStream<T>& stream)
      : delivery(stream.forEachOnMain([this](T value) { values.push_back(std::move(value)); })) {}

  // Runs the main run loop until it is idle, so every delivery queued before the call is in the
  // vector on return: after set(key, 4) it holds {4}.
  const std::vector<T>& afterMainQueue() {
    foundation::RunLoop::main().runUntilIdle();
    return values;
  }
};

TEST(ChangeStream, WithInitialValueStartsWithTheDefault) {
  TemporarySuite suite;
  Key<int> key("count", 7, suite.suite());
  // true asks the stream to yield the key's current value before any write.
  auto stream = Defaults::changeStream(key, true);
  EXPECT_EQ(stream.next(), 7);
  Defaults::set(key, 3);
  EXPECT_EQ(stream.next(), 3);
}

TEST(ChangeStream, WithoutInitialValueWaitsForTheFirstWrite) {
  TemporarySuite suite;
  Key<int> key("count", 7, suite.suite());
  auto stream = Defaults::changeStream(key, false);
  Collected<int> collected(stream);
  // Draining the main queue before any write proves that no initial value was queued.
  EXPECT_TRUE(collected.afterMainQueue().empty());
  Defaults::set(key, 4);
  EXPECT_EQ(collected.afterMainQueue(), (std::vector<int>{4}));
}

// The six values trace the writes: 1, 2 and 3 as written, the removal as the default 7, the
// unreadable string as the default 7 again, and 3 once more.
TEST(ChangeStream, DeliversEveryWriteInOrderWithRemovalsAndUnreadableValuesAsTheDefault) {
  TemporarySuite suite;
  Key<int> key("count", 7, suite.suite());
  auto stream = Defaults::changeStream(key, false);
  Defaults::set(key, 1);
  Defaults::set(key, 2);
  Defaults::set(key, 3);
  key.removeStoredValue();
  suite->setObject(PlistValue("junk"), "count");
  Defaults::set(key, 3);  // an unchanged value is a change all the same
  // The collector attaches only after all six writes, so the stream must have buffered them.
  Collected<int> collected(stream);
  EXPECT_EQ(collected.afterMainQueue(), (std::vector<int>{1, 2, 3, 7, 7, 3}));
}

TEST(ChangeStream, CancellingTheConsumingTaskStopsTheObservation) {
  TemporarySuite suite;
  std::atomic<int> defaultCalls{0};
  // The default comes from a closure here, so each fallback to it is counted.
  Key<int> key("count", suite.suite(), [&defaultCalls] {
    ++defaultCalls;
    return 0;
  });
  auto stream = Defaults::changeStream(key, false);
  std::atomic<int> received{0};
  // The task holds a copy of the stream and counts values until next() yields an empty result.
  concurrency::Task<int> consumer([stream, &received] {
    int count = 0;
    while (stream.next()) received = ++count;
    return count;
  });
  Defaults::set(key, 1);
  while (received.load() < 1) std::this_thread::yield();
  // Cancelling makes next() end, so the loop exits and the task's value is the one value it saw.
  consumer.cancel();
  EXPECT_EQ(consumer.value(), 1);
  const int callsBefore = defaultCalls;
  // Only a live observation reads the junk value and falls back to the default, so an unchanged
  // count shows the observation ended with the task.
  suite->setObject(PlistValue("junk"), "count");  // would need the default if anyone still listened
  EXPECT_EQ(defaultCalls, callsBefore);
}

TEST(ChangeStream, ReleasingTheStreamStopsTheObservation) {
  TemporarySuite suite;
  int defaultCalls = 0;
  // The closure returns a rising number, so every fallback to the default changes defaultCalls.
  Key<int> key("count", suite.suite(), [&defaultCalls] { return ++defaultCalls; });
  {
    auto stream = Defaults::changeStream(key, false);
    suite->setObject(PlistValue("junk"), "count");
    EXPECT_EQ(defaultCalls, 2);  // new and old value both fall back
  }
  // The stream's scope has ended, so this junk write reaches no reader of the default.
  suite->setObject(PlistValue("junk"), "count");
  EXPECT_EQ(defaultCalls, 2);
}

TEST(ChangeStream, SeveralKeysGiveOneInitialValueAndOnePerChange) {
  TemporarySuite suite;
  Key<int> a("a", 1, suite.suite());
  Key<int> b("b", 2, suite.suite());
  Key<std::string> c("c", "x", suite.suite());
  // The stream yields untyped Changed events for all three keys; the initial value counts once for
  // the whole set, not once per key.
  auto stream = Defaults::changeStream({a, b, c}, true);
  Collected<Defaults::Changed> collected(stream);
  EXPECT_EQ(collected.afterMainQueue().size(), 1u);
  Defaults::set(b, 5);
  Defaults::set(c, std::string("y"));
  // One initial event plus one per write to b and c gives 3.
  EXPECT_EQ(collected.afterMainQueue().size(), 3u);
}

TEST(ChangePublisher, InitialValueArrivesAtOnceThenEveryChange) {
  TemporarySuite suite;
  Key<std::string> key("name", "none", suite.suite());
  std::vector<std::string> values;
  auto cancellable =
      Defaults::changePublisher(key, {ObservationOption::initial}).sink([&](const auto& change) {
        values.push_back(change.newValue);
      });
  EXPECT_EQ(values, (std::vector<std::string>{"none"}));
  Defaults::set(key, std::string("a"));
  EXPECT_EQ(values, (std::vector<std::string>{"none", "a"}));
  // After cancel the write of "b" reaches no handler, so the size stays 2.
  cancellable.cancel();
  Defaults::set(key, std::string("b"));
  EXPECT_EQ(values.size(), 2u);
}

TEST(ChangePublisher, PriorNotificationsComeBeforeEachChange) {
  TemporarySuite suite;
  Key<int> key("count", 7, suite.suite());
  // Written before subscribing, so this write produces nothing and 1 becomes the old value of the
  // next change.
  Defaults::set(key, 1);
  std::vector<KeyChange<int>> changes;
  auto cancellable = Defaults::changePublisher(key, {ObservationOption::prior}).sink([&](const auto& change) {
    changes.push_back(change);
  });
  // This one write produces two notifications, the prior one first.
  Defaults::set(key, 2);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(changes[0].isPrior);
  EXPECT_EQ(changes[0].newValue, 7);  // a prior notification carries no new value
  EXPECT_EQ(changes[0].oldValue, 1);
  EXPECT_FALSE(changes[1].isPrior);
  EXPECT_EQ(changes[1].newValue, 2);
  EXPECT_EQ(changes[1].oldValue, 1);
}

TEST(ChangePublisher, InitialWinsOverPrior) {
  TemporarySuite suite;
  Key<int> key("count", 7, suite.suite());
  std::vector<KeyChange<int>> changes;
  // With both options only the initial value and the real change come; no prior notification is
  // delivered.
  auto cancellable = Defaults::changePublisher(key, {ObservationOption::initial, ObservationOption::prior})
                         .sink([&](const auto& change) { changes.push_back(change); });
  Defaults::set(key, 2);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_FALSE(changes[0].isPrior);
  EXPECT_EQ(changes[0].newValue, 7);
  EXPECT_FALSE(changes[1].isPrior);
  EXPECT_EQ(changes[1].newValue, 2);
}

TEST(ChangePublisher, SeveralKeysGiveOneInitialValuePerKeyAndNothingWithoutKeys) {
  TemporarySuite suite;
  Key<int> a("a", 1, suite.suite());
  Key<int> b("b", 2, suite.suite());
  int count = 0;
  bool completed = false;
  // One initial value per key, so two keys give 2 before any write.
  auto both = Defaults::changePublisher({a, b}, {ObservationOption::initial}).sink([&](auto) { ++count; });
  EXPECT_EQ(count, 2);
  Defaults::set(a, 3);
  EXPECT_EQ(count, 3);
  // An empty key list gives neither an initial value nor a completion, and later writes add
  // nothing through it.
  auto none = Defaults::changePublisher({}, {ObservationOption::initial})
                  .sink([&](concurrency::Completion) { completed = true; }, [&](auto) { ++count; });
  Defaults::set(a, 4);
  EXPECT_EQ(count, 4);
  EXPECT_FALSE(completed);
}

TEST(ObserveChanges, HandlerGetsTypedChangesUntilTheObservationIsReleased) {
  TemporarySuite suite;
  Key<sample::Engine> key("engine", sample::Engine::turbo, suite.suite());
  std::vector<KeyChange<sample::Engine>> changes;
  auto observation =
      Defaults::observeChanges(key, {}, [&](const auto& change) { changes.push_back(change); });
  Defaults::set(key, sample::Engine::large);
  ASSERT_EQ(changes.size(), 1u);
  // Setting a value is reported as the setting kind, with both old and new value decoded to the
  // enum.
  EXPECT_EQ(changes[0].kind, foundation::KeyValueChangeKind::setting);
  EXPECT_EQ(changes[0].oldValue, sample::Engine::turbo);
  EXPECT_EQ(changes[0].newValue, sample::Engine::large);
  // Removing the stored value is reported as a change whose new value is the key's default.
  key.removeStoredValue();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].newValue, sample::Engine::turbo);
  // Dropping the last reference to the observation stops delivery.
  observation.reset();
  Defaults::set(key, sample::Engine::large);
  EXPECT_EQ(changes.size(), 2u);
}

TEST(ObserveChanges, StoppingTwiceIsHarmlessAndAGoneSuiteDeliversNothing) {
  TemporarySuite suite;
  Key<int> key("count", 0, suite.suite());
  int calls = 0;
  auto observation = Defaults::observeChanges(key, {}, [&](const auto&) { ++calls; });
  // A second stopObserving on an already stopped observation is accepted.
  observation->stopObserving();
  observation->stopObserving();
  Defaults::set(key, 1);
  EXPECT_EQ(calls, 0);

  // Built for a null suite, the observation delivers nothing, not even the initial value it was
  // started with.
  auto gone = Defaults::UserDefaultsKeyObservation::make(nullptr, "count", [&](const auto&) { ++calls; });
  gone->startObserving({ObservationOption::initial});
  Defaults::set(key, 2);
  EXPECT_EQ(calls, 0);
}

TEST(ObserveChanges, SeveralKeysShareOneHandler) {
  TemporarySuite suite;
  Key<int> a("a", 1, suite.suite());
  Key<int> b("b", 2, suite.suite());
  std::vector<Defaults::BaseChange> changes;
  auto observation = Defaults::observeChanges(
      {a, b}, {}, [&](const Defaults::BaseChange& change) { changes.push_back(change); });
  Defaults::set(a, 10);
  Defaults::set(b, 20);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].newValue, PlistValue(10));
  EXPECT_EQ(changes[1].newValue, PlistValue(20));
  observation.reset();
  Defaults::set(a, 11);
  EXPECT_EQ(changes.size(), 2u);
}

TEST(Suppression, WritesInsideWakeNoObserverOnThisThreadButOthersStillDo) {
  TemporarySuite suite;
  Key<int> key("count", 0, suite.suite());
  std::mutex mutex;
  std::vector<int> seen;
  auto observation = Defaults::observeChanges(key, {}, [&](const KeyChange<int>& change) {
    std::lock_guard lock(mutex);
    seen.push_back(change.newValue);
  });
  // Suppression holds only on the calling thread: writes 1 and 3 reach no observer, the other
  // thread's write 2 does, and 4 comes after the block.
  Defaults::withCallbacksSuppressed([&] {
    Defaults::set(key, 1);
    std::thread other([&] { Defaults::set(key, 2); });
    other.join();
    Defaults::set(key, 3);
  });
  Defaults::set(key, 4);
  EXPECT_EQ(seen, (std::vector<int>{2, 4}));
  // Suppression hides callbacks only; every write is still stored, so the last value is read back.
  EXPECT_EQ(Defaults::get(key), 4);
}

TEST(Suppression, NestedUsesRestoreTheOuterStateAlsoAfterAThrow) {
  EXPECT_FALSE(Defaults::areCallbacksSuppressed());
  // Leaving an inner suppressed block, normally or by an exception, restores the outer block's
  // state rather than turning suppression off.
  Defaults::withCallbacksSuppressed([] {
    Defaults::withCallbacksSuppressed([] { EXPECT_TRUE(Defaults::areCallbacksSuppressed()); });
    EXPECT_TRUE(Defaults::areCallbacksSuppressed());
    EXPECT_THROW(Defaults::withCallbacksSuppressed([] { throw std::runtime_error("inner"); }),
                 std::runtime_error);
    EXPECT_TRUE(Defaults::areCallbacksSuppressed());
  });
  EXPECT_FALSE(Defaults::areCallbacksSuppressed());
}

// Deriving from AssociatedStorage is what lets an observation bind its lifetime to an Owner.
struct Owner : foundation::AssociatedStorage {};

TEST(LifetimeTie, TheOwnersDestructionStopsTheObservation) {
  TemporarySuite suite;
  Key<int> key("count", 0, suite.suite());
  int calls = 0;
  auto owner = std::make_unique<Owner>();
  std::weak_ptr<Defaults::Observation> weak =
      Defaults::observeChanges(key, {}, [&](const auto&) { ++calls; })->bindLifetime(*owner);
  Defaults::set(key, 1);  // the owner keeps it alive
  EXPECT_EQ(calls, 1);
  // Destroying the owner releases its hold, and with no other holder the observation is gone.
  owner.reset();
  EXPECT_TRUE(weak.expired());
  Defaults::set(key, 2);
  EXPECT_EQ(calls, 1);
}

TEST(LifetimeTie, UnbindingLeavesTheObservationToWhoeverHoldsIt) {
  TemporarySuite suite;
  Key<int> key("count", 0, suite.suite());
  int calls = 0;
  auto owner = std::make_unique<Owner>();
  auto observation = Defaults::observeChanges(key, {}, [&](const auto&) { ++calls; });
  observation->bindLifetime(*owner);
  // Unbinding releases the owner's hold, so destroying the owner afterwards leaves the local
  // pointer as the observation's only holder.
  observation->unbindLifetime();
  owner.reset();
  Defaults::set(key, 1);
  EXPECT_EQ(calls, 1);

  // Unbound with nobody else holding it, it goes away.
  auto other = std::make_unique<Owner>();
  std::weak_ptr<Defaults::Observation> weak =
      Defaults::observeChanges(key, {}, [&](const auto&) { ++calls; })->bindLifetime(*other);
  // The owner held the only reference; the temporary from lock() dies at the end of this
  // statement, and with it the observation.
  weak.lock()->unbindLifetime();
  EXPECT_TRUE(weak.expired());
}

TEST(LifetimeTie, StoppingTakesTheTrackerOffTheOwnerAndRebindingMovesIt) {
  TemporarySuite suite;
  Key<int> key("count", 0, suite.suite());
  int calls = 0;
  Owner first;
  Owner second;
  auto observation = Defaults::observeChanges(key, {}, [&](const auto&) { ++calls; });
  std::weak_ptr<Defaults::Observation> weak = observation;
  observation->bindLifetime(first);
  observation->bindLifetime(second);  // replaces the tie to the first owner
  // After dropping the local pointer the second owner is the only holder, which the following
  // write proves.
  observation.reset();
  Defaults::set(key, 1);
  EXPECT_EQ(calls, 1);
  // Stopping removes the tracker from the second owner, which still exists, so no reference is
  // left.
  weak.lock()->stopObserving();
  EXPECT_TRUE(weak.expired());
}

TEST(LifetimeTie, OwnersOnTwoThreads) {
  TemporarySuite suite;
  Key<int> key("count", 0, suite.suite());
  std::atomic<int> calls{0};
  auto bindAndRelease = [&] {
    for (int round = 0; round < 50; ++round) {
      Owner owner;
      // Each owner is destroyed at the end of its round, so none of the 100 observations survives
      // to see the write below.
      Defaults::observeChanges(key, {}, [&](const auto&) { ++calls; })->bindLifetime(owner);
    }
  };
  std::thread a(bindAndRelease);
  std::thread b(bindAndRelease);
  a.join();
  b.join();
  Defaults::set(key, 1);
  EXPECT_EQ(calls, 0);
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
