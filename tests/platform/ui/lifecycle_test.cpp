// Appear and disappear handlers, change handlers and tasks over the life of a view.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/concurrency/task.h"
#include "platform/ui/inspector.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"

namespace {

using namespace ui;
using ui::testing::Host;

// Shared through a shared_ptr so the test and every handler closure append to one vector, which
// the test reads after the view has been handed to the host.
struct Log {
  std::vector<std::string> lines;
};

class Watcher final : public View {
 public:
  explicit Watcher(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  AnyView body() const override {
    // The handlers capture this copy of the pointer rather than the view, so they reach the log
    // without holding the view itself.
    auto log = log_;
    return VStack(Text::verbatim(std::to_string(*value_)),
                  Button("Next", [value = value_] { value.set(*value + 1); }),
                  Button("Back", [value = value_] { value.set(*value - 1); }))
        .onChange<int>(
            *value_,
            [log](const int& oldValue, const int& newValue) {
              // Tapping Next and then Back from 0 logs "change 0 -> 1" and then "change 1 -> 0";
              // the starting value 0 logs nothing.
              log->lines.push_back("change " + std::to_string(oldValue) + " -> " + std::to_string(newValue));
            })
        .onAppear([log] { log->lines.push_back("appear"); })
        .onDisappear([log] { log->lines.push_back("disappear"); });
  }

 private:
  std::shared_ptr<Log> log_;
  State<int> value_{0};
};

TEST(ViewLifecycle, ChangeHandlersSkipTheFirstValueAndSeeEveryLaterChange) {
  auto log = std::make_shared<Log>();
  Host host{Watcher(log)};
  // Hosting runs only the appear handler; the change handler does not fire for the value it first
  // sees.
  EXPECT_EQ(log->lines, std::vector<std::string>{"appear"});
  host.tap(host.find(ui::testing::button("Next")));
  host.tap(host.find(ui::testing::button("Back")));
  EXPECT_EQ(log->lines, (std::vector<std::string>{"appear", "change 0 -> 1", "change 1 -> 0"}));
}

TEST(ViewLifecycle, HidingAndShowingRunsDisappearAndAppearAndKeepsState) {
  auto log = std::make_shared<Log>();
  Host host{Watcher(log)};
  host.tap(host.find(ui::testing::button("Next")));
  host.hide();
  host.show();
  EXPECT_EQ(log->lines, (std::vector<std::string>{"appear", "change 0 -> 1", "disappear", "appear"}));
  // The text still reads 1 after hiding and showing, so the State value outlives disappear and
  // appear.
  EXPECT_TRUE(host.exists(ui::testing::text("1")));
}

TEST(ViewLifecycle, RemovingAViewRunsItsDisappearHandler) {
  auto log = std::make_shared<Log>();
  {
    Host host{conditional(true, Watcher(log))};
    // The new root holds no Watcher, so the old one is removed and its disappear handler runs.
    host.setRoot(conditional(false, Watcher(log)));
    EXPECT_EQ(log->lines, (std::vector<std::string>{"appear", "disappear"}));
  }
  // Destroying the host adds no entry, because the Watcher was already removed.
  EXPECT_EQ(log->lines.size(), 2u);
}

// Counts task starts and cancellations; each run sleeps on the clock until cancelled.
struct TaskLog {
  // Atomic because the task bodies update these counts while runUntil reads them.
  std::atomic<int> started{0};
  std::atomic<int> cancelled{0};
  // Stays -1 until a task body first runs.
  std::atomic<int> lastId{-1};
};

class Loader final : public View {
 public:
  explicit Loader(std::shared_ptr<TaskLog> log) : log_(std::move(log)) {}
  AnyView body() const override {
    auto log = log_;
    // Read once per body call and captured by value; a tap moves it from 0 to 1, so task<int> sees
    // a new id, cancels the old run (cancelled 1) and starts another (started 2, lastId 1).
    int id = *id_;
    return Button("Reload", [ids = id_] { ids.set(*ids + 1); }).task<int>(id, [log, id] {
      log->lastId = id;
      ++log->started;
      try {
        while (true) concurrency::sleep(std::chrono::seconds(1));
      } catch (const concurrency::CancellationError&) {
        ++log->cancelled;
        // Rethrown so the cancellation still ends the task after it has been counted.
        throw;
      }
    });
  }

 private:
  std::shared_ptr<TaskLog> log_;
  State<int> id_{0};
};

TEST(ViewLifecycle, TaskStartsOnAppearRestartsOnIdChangeAndIsCancelledOnDisappear) {
  auto log = std::make_shared<TaskLog>();
  Host host{Loader(log)};
  ASSERT_TRUE(host.runUntil([&] { return log->started == 1; }));
  host.tap(host.find(ui::testing::button("Reload")));
  ASSERT_TRUE(host.runUntil([&] { return log->started == 2 && log->cancelled == 1; }));
  EXPECT_EQ(log->lastId, 1);
  host.hide();
  // Hiding cancels the second run without starting another; showing again starts a third.
  ASSERT_TRUE(host.runUntil([&] { return log->cancelled == 2; }));
  EXPECT_EQ(log->started, 2);
  host.show();
  ASSERT_TRUE(host.runUntil([&] { return log->started == 3; }));
}

TEST(ViewLifecycle, ReevaluationWithTheSameTaskIdDoesNotRestartIt) {
  auto log = std::make_shared<TaskLog>();
  class Wrapper final : public View {
   public:
    explicit Wrapper(std::shared_ptr<TaskLog> log) : log_(std::move(log)) {}
    AnyView body() const override {
      auto log = log_;
      return VStack(Text::verbatim(std::to_string(*taps_)),
                    Button("Tap", [taps = taps_] { taps.set(*taps + 1); }))
          .task<int>(7, [log] {
            ++log->started;
            try {
              while (true) concurrency::sleep(std::chrono::seconds(1));
            } catch (const concurrency::CancellationError&) {
              ++log->cancelled;
              throw;
            }
          });
    }

   private:
    std::shared_ptr<TaskLog> log_;
    State<int> taps_{0};
  };
  {
    Host host{Wrapper(log)};
    ASSERT_TRUE(host.runUntil([&] { return log->started == 1; }));
    host.tap(host.find(ui::testing::button("Tap")));
    EXPECT_TRUE(host.exists(ui::testing::text("1")));
    EXPECT_EQ(log->started, 1);
    EXPECT_EQ(log->cancelled, 0);
  }
  // Taking the view down cancels its task.
  foundation::ScopedMainRunLoop loop;
  // The host is gone by this point, and a new main run loop is spun so the test can wait for the
  // cancellation count to reach 1.
  EXPECT_TRUE(loop.loop().runUntil([&] { return log->cancelled == 1; }));
}

// Counts the values of it that live.
class Counted {
 public:
  explicit Counted(std::shared_ptr<int> living) : living_(std::move(living)) { ++*living_; }
  Counted(const Counted& other) : living_(other.living_) { ++*living_; }
  // The other object's count is raised before this one's is lowered, so assigning an object to
  // itself leaves the count unchanged.
  Counted& operator=(const Counted& other) {
    ++*other.living_;
    --*living_;
    living_ = other.living_;
    return *this;
  }
  ~Counted() { --*living_; }

 private:
  std::shared_ptr<int> living_;
};

// A row whose values are counted while they live.
class TokenRow final : public View {
 public:
  TokenRow(std::shared_ptr<int> living, int index) : counted_(std::move(living)), index_(index) {}
  AnyView body() const override {
    return HStack(Text::verbatim("row " + std::to_string(index_)), Text::verbatim("of many"));
  }

 private:
  Counted counted_;
  int index_;
};

// Many rows that a button takes away at once, as a long conversation is cleared.
class ManyRows final : public View {
 public:
  ManyRows(std::shared_ptr<int> living, int count) : living_(std::move(living)), count_(count) {}
  AnyView body() const override {
    // Holds 0 through count-1; each value is both the row's id and its label, so 4000 rows run
    // from "row 0" to "row 3999".
    std::vector<int> rows(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i) rows[static_cast<std::size_t>(i)] = i;
    auto living = living_;
    return VStack(
        Button("Clear", [shown = shown_] { shown.set(false); }),
        ScrollView(conditional(*shown_, VStack(ForEach(
                                            rows, [](int row) { return row; },
                                            [living](int row) { return TokenRow(living, row); })))));
  }

 private:
  std::shared_ptr<int> living_;
  int count_;
  State<bool> shown_{true};
};

TEST(ViewLifecycle, ManyViewsThatLeaveAreGoneAtOnceAndEveryOneIsLetGoOf) {
  auto living = std::make_shared<int>(0);
  constexpr int kRows = 4000;
  Host host{ManyRows(living, kRows)};
  EXPECT_TRUE(host.exists(ui::testing::text("row 3999")));
  // At least one Counted lives per row; copies held elsewhere may push the count above kRows.
  EXPECT_GE(*living, kRows);
  host.tap(host.find(ui::testing::button("Clear")));
  EXPECT_FALSE(host.exists(ui::testing::text("row 0")));
  EXPECT_FALSE(host.exists(ui::testing::text("row 3999")));
  // Every row's Counted must be destroyed before the count returns to zero, and runUntil allows
  // this to happen after the tap returns.
  EXPECT_TRUE(host.runUntil([&] { return *living == 0; }));
}

}  // namespace
