/*
 * Tests the publisher library: passthrough and current-value subjects; the map, removeDuplicates,
 * merge, debounce and receiveOn operators; Empty; custom subscriptions; and AnyCancellable. Each
 * sink returns a cancellable that stops delivery when cancelled, or when the last copy is
 * destroyed. Debounce and receiveOn deliver through the ConcurrencyTest fixture's loop and clock,
 * which advance() and loop.runUntilIdle() drive, so timing is checked without real waiting. The
 * last tests send, subscribe and cancel from two threads at once and check the totals.
 */
#include "platform/concurrency/publisher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "concurrency_fixture.h"
#include "platform/concurrency/subject.h"

namespace {

using namespace std::chrono_literals;
using concurrency::AnyCancellable;
using concurrency::AnyPublisher;
using concurrency::Completion;
using concurrency::CurrentValueSubject;
using concurrency::PassthroughSubject;
using concurrency::Subscriber;

using Publishers = ConcurrencyTest;

// b is cancelled when it leaves the block and a by cancel(), so 3 reaches nobody; a subscriber
// count of zero shows both cancelled subscriptions were removed from the subject.
TEST_F(Publishers, ASubjectPassesValuesToItsSubscribersUntilTheyCancel) {
  PassthroughSubject<int> subject;
  std::vector<int> first;
  std::vector<int> second;
  auto a = subject.sink([&](int value) { first.push_back(value); });
  subject.send(1);
  {
    auto b = subject.sink([&](int value) { second.push_back(value); });
    subject.send(2);
  }  // released: cancelled
  a.cancel();
  subject.send(3);
  EXPECT_EQ(first, (std::vector<int>{1, 2}));
  EXPECT_EQ(second, (std::vector<int>{2}));
  EXPECT_EQ(subject.subscriberCount(), 0u);
}

// After finishing, the subject drops 2, and a late subscriber is told at once that it finished,
// which makes two completions in all.
TEST_F(Publishers, ACompletedSubjectIgnoresLaterValuesAndTellsLateSubscribers) {
  PassthroughSubject<int> subject;
  int completions = 0;
  std::vector<int> values;
  // With two callbacks, the first receives the completion and the second receives values.
  auto early = subject.eraseToAnyPublisher().sink([&](Completion) { ++completions; },
                                                  [&](int value) { values.push_back(value); });
  subject.send(1);
  subject.send(Completion::finished());
  subject.send(2);
  auto late = subject.eraseToAnyPublisher().sink([&](Completion c) { completions += c.isFinished() ? 1 : 0; },
                                                 [&](int value) { values.push_back(value); });
  EXPECT_EQ(values, (std::vector<int>{1}));
  EXPECT_EQ(completions, 2);
}

// A subscriber first receives the value the subject holds at subscription, "current" rather than
// the initial "old".
TEST_F(Publishers, ACurrentValueSubjectGivesNewSubscribersItsValueFirst) {
  CurrentValueSubject<std::string> apiKey("old");
  apiKey.send("current");
  std::vector<std::string> seen;
  auto sink = apiKey.sink([&](std::string key) { seen.push_back(key); });
  apiKey.send("new");
  EXPECT_EQ(seen, (std::vector<std::string>{"current", "new"}));
  EXPECT_EQ(apiKey.value(), "new");
}

// modify changes the held value in place and sends the result to each subscriber; after completion
// a modify neither sends nor changes the value.
TEST_F(Publishers, ACurrentValueSubjectChangedInPlaceSendsTheChangedValueUntilItIsCompleted) {
  CurrentValueSubject<std::string> reply("Sorting");
  std::vector<std::string> first, second;
  auto firstSink = reply.sink([&](std::string text) { first.push_back(text); });
  auto secondSink = reply.sink([&](std::string text) { second.push_back(text); });
  reply.modify([](std::string& text) { text += " is stable"; });
  // read hands the lambda a const reference and returns its result: "Sorting is stable" is 17
  // characters.
  EXPECT_EQ(reply.read([](const std::string& text) { return text.size(); }), 17u);
  reply.send(Completion::finished());
  reply.modify([](std::string& text) { text += " (late)"; });
  EXPECT_EQ(first, (std::vector<std::string>{"Sorting", "Sorting is stable"}));
  EXPECT_EQ(second, first);
  EXPECT_EQ(reply.value(), "Sorting is stable");
}

// Dividing by ten gives 1,1,2,2,2,1,1; removeDuplicates drops only repeats of the value just
// before, so 1, 2, 1 pass.
TEST_F(Publishers, MapAndRemoveDuplicatesTransformAndThinTheValues) {
  PassthroughSubject<int> subject;
  std::vector<std::string> seen;
  auto sink = subject.eraseToAnyPublisher()
                  .map([](int value) { return value / 10; })
                  .removeDuplicates()
                  .map([](int tens) { return std::to_string(tens); })
                  .sink([&](std::string text) { seen.push_back(text); });
  for (int value : {10, 11, 25, 29, 21, 12, 13}) subject.send(value);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "1"}));
}

// Values from either side pass through; the merge finishes only once both sides have finished, and
// values sent after one side finishes still arrive.
TEST_F(Publishers, MergePassesOnValuesFromEitherAndFinishesWhenBothHave) {
  PassthroughSubject<int> left;
  PassthroughSubject<int> right;
  std::vector<int> seen;
  int completions = 0;
  auto sink = left.eraseToAnyPublisher().merge(right).sink([&](Completion) { ++completions; },
                                                           [&](int value) { seen.push_back(value); });
  left.send(1);
  right.send(2);
  left.send(Completion::finished());
  right.send(3);
  EXPECT_EQ(completions, 0);
  right.send(Completion::finished());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(completions, 1);
}

// Empty() finishes during sink; Empty(false) never finishes.
TEST_F(Publishers, EmptyFinishesAtOnceOrNeverAsAsked) {
  int finishedNow = 0;
  int finishedNever = 0;
  auto a = concurrency::Empty<int>().sink([&](Completion) { ++finishedNow; }, [](int) {});
  auto b = concurrency::Empty<int>(false).sink([&](Completion) { ++finishedNever; }, [](int) {});
  // Merging nothing into a never-ending empty publisher still never ends.
  auto c = AnyPublisher<int>::mergeAll({concurrency::Empty<int>(false)})
               .sink([&](Completion) { ++finishedNever; }, [](int) {});
  EXPECT_EQ(finishedNow, 1);
  EXPECT_EQ(finishedNever, 0);
}

// The closure runs once per subscription, not at creation; it may send during subscription, and
// the function it returns runs once however often the sink is cancelled.
TEST_F(Publishers, ACustomSubscriptionStartsOnSubscribeAndStopsOnCancel) {
  int starts = 0;
  int stops = 0;
  Subscriber<int> captured;
  auto publisher = AnyPublisher<int>::fromSubscription([&](Subscriber<int> subscriber) {
    ++starts;
    subscriber.send(0);  // an initial value, during subscription
    captured = subscriber;
    return [&] { ++stops; };
  });
  EXPECT_EQ(starts, 0);
  std::vector<int> seen;
  auto sink = publisher.sink([&](int value) { seen.push_back(value); });
  EXPECT_EQ(starts, 1);
  captured.send(1);
  sink.cancel();
  sink.cancel();
  captured.send(2);  // after cancelling: not delivered
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  EXPECT_EQ(stops, 1);
}

// Sends land at 0, 200, 400, 600 and 800 ms; each restarts the 500 ms wait, so only "abcde"
// arrives, at 800 + 500 = 1300 ms, on the main thread.
TEST_F(Publishers, DebounceDeliversOnlyTheLastValueOfABurstAfterTheQuietTime) {
  PassthroughSubject<std::string> subject;
  std::vector<std::pair<std::string, foundation::TimePoint>> delivered;
  bool onMain = true;
  auto sink = subject.eraseToAnyPublisher().debounce(500ms).sink([&](std::string value) {
    onMain = onMain && foundation::isMainThread();
    delivered.emplace_back(value, clock->now());
  });
  const auto start = clock->now();
  for (const char* value : {"a", "ab", "abc", "abcd", "abcde"}) {
    subject.send(value);
    advance(200ms);  // each change comes before the quiet time is over
  }
  // At 1000 ms only 200 ms have passed since the last send, so nothing has arrived yet.
  EXPECT_TRUE(delivered.empty());
  advance(1s);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].first, "abcde");
  EXPECT_EQ(delivered[0].second, start + 800ms + 500ms);  // half a second after the last change
  EXPECT_TRUE(onMain);
}

// Sends a second apart each outlast the 500 ms wait and arrive; 3 is cancelled before its wait
// ends.
TEST_F(Publishers, DebounceDeliversSeparatedChangesEachAndNothingAfterCancel) {
  PassthroughSubject<int> subject;
  std::vector<int> delivered;
  auto sink =
      subject.eraseToAnyPublisher().debounce(500ms).sink([&](int value) { delivered.push_back(value); });
  subject.send(1);
  advance(1s);
  subject.send(2);
  advance(1s);
  subject.send(3);
  sink.cancel();
  advance(1s);
  EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
}

// Three sends from another thread form one burst, so after the wait only 3 arrives.
TEST_F(Publishers, DebounceTakesValuesFromAnotherThread) {
  PassthroughSubject<int> subject;
  std::vector<int> delivered;
  auto sink = subject.eraseToAnyPublisher().debounce(1s).sink([&](int value) { delivered.push_back(value); });
  std::thread([&] {
    for (int n = 1; n <= 3; ++n) subject.send(n);
  }).join();
  advance(1s);
  EXPECT_EQ(delivered, (std::vector<int>{3}));
}

// receiveOn queues the value on the loop, so it arrives only when the loop runs, and then on the
// main thread.
TEST_F(Publishers, ReceiveOnMovesDeliveryToTheMainQueue) {
  PassthroughSubject<int> subject;
  std::vector<int> delivered;
  auto sink = subject.eraseToAnyPublisher().receiveOn(loop).sink([&](int value) {
    EXPECT_TRUE(foundation::isMainThread());
    delivered.push_back(value);
  });
  std::thread([&] { subject.send(4); }).join();
  EXPECT_TRUE(delivered.empty());
  loop.runUntilIdle();
  EXPECT_EQ(delivered, (std::vector<int>{4}));
}

// Two threads of 300 sends give 600; the current-value sink also saw the initial 0, giving 601.
// Each transient sink is cancelled when its iteration ends, leaving only a.
TEST_F(Publishers, SubjectsTakeValuesAndSubscribersFromTwoThreads) {
  PassthroughSubject<int> passthrough;
  CurrentValueSubject<int> current(0);
  std::atomic<int> passthroughSum{0};
  std::atomic<int> currentCount{0};
  auto a = passthrough.sink([&](int value) { passthroughSum += value; });
  auto b = current.sink([&](int) { ++currentCount; });
  auto work = [&] {
    for (int n = 0; n < 300; ++n) {
      passthrough.send(1);
      current.send(n);
      auto transient = passthrough.sink([](int) {});
    }
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  EXPECT_EQ(passthroughSum, 600);
  // Counts the one initial value plus all 600 sends.
  EXPECT_EQ(currentCount, 601);  // the initial value and every send
  EXPECT_EQ(passthrough.subscriberCount(), 1u);
}

// Each thread gets its own copy of a subject, which still reaches the merged sink. Interleaving
// decides how many repeats removeDuplicates drops, so only bounds are checked. Completion arrives
// once, after both sides finish.
TEST_F(Publishers, OperatorsTakeValuesAndCompletionsFromTwoThreads) {
  PassthroughSubject<int> left;
  PassthroughSubject<int> right;
  std::atomic<int> seen{0};
  std::atomic<int> completions{0};
  auto sink = left.eraseToAnyPublisher()
                  .merge(right)
                  .removeDuplicates()
                  .map([](int value) { return value * 2; })
                  .sink([&](Completion) { ++completions; }, [&](int) { ++seen; });
  auto send = [](PassthroughSubject<int> subject) {
    for (int n = 0; n < 300; ++n) subject.send(n % 3);
    subject.send(Completion::finished());
  };
  std::thread a(send, left);
  std::thread b(send, right);
  a.join();
  b.join();
  EXPECT_GT(seen, 0);
  EXPECT_LE(seen, 600);
  EXPECT_EQ(completions, 1);
}

TEST_F(Publishers, ACancellableCancelledFromTwoThreadsCancelsOnce) {
  std::atomic<int> cancels{0};
  // Copies share one cancel action; two threads race to cancel, and it runs only once.
  AnyCancellable shared([&] { ++cancels; });
  std::thread a([copy = shared] { copy.cancel(); });
  std::thread b([copy = shared] { copy.cancel(); });
  a.join();
  b.join();
  EXPECT_EQ(cancels, 1);
}

// store puts a copy in the bag and leaves the original active; the action runs once, when both the
// original and its copy are gone. An explicit cancel makes it inactive, and cancelling again does
// nothing.
TEST_F(Publishers, CancellablesCancelOnceWhenTheLastCopyGoes) {
  int cancels = 0;
  {
    AnyCancellable original([&] { ++cancels; });
    std::vector<AnyCancellable> bag;
    original.store(bag);
    EXPECT_TRUE(original.isActive());
  }
  EXPECT_EQ(cancels, 1);
  AnyCancellable explicitOne([&] { ++cancels; });
  explicitOne.cancel();
  EXPECT_FALSE(explicitOne.isActive());
  explicitOne.cancel();
  EXPECT_EQ(cancels, 2);
}

}  // namespace
