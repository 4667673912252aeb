/*
 * Tests asyncNextFrame pacing on ManualTimeTest's manual clock and loop. With no frame interval
 * set, work runs in the next loop pass. Under ScopedDisplayFrameInterval, work asked for within a
 * frame waits until one interval after the last frame's work began.
 */
#include "platform/foundation/display_frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "runtime_fixture.h"

namespace {

using namespace std::chrono_literals;

using FramePacedWork = ManualTimeTest;

// No frame interval is set here, so both items run in one pass of the loop.
TEST_F(FramePacedWork, RunsAtOnceWhenNoDisplayDrawsFrames) {
  int runs = 0;
  foundation::asyncNextFrame([&] { ++runs; });
  foundation::asyncNextFrame([&] { ++runs; });
  loop.runUntilIdle();
  EXPECT_EQ(runs, 2);
}

TEST_F(FramePacedWork, RunsNoSoonerThanAFrameAfterTheLastBegan) {
  foundation::ScopedDisplayFrameInterval frames(16ms);
  std::vector<std::string> ran;
  const auto start = clock->now();
  std::vector<std::chrono::milliseconds> at;
  auto record = [&](std::string name) {
    return [&, name] {
      ran.push_back(name);
      at.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(clock->now() - start));
    };
  };
  // The first runs at once; what is asked for within its frame waits for the next one, in order.
  foundation::asyncNextFrame(record("first"));
  loop.runUntilIdle();
  clock->advance(5ms);
  foundation::asyncNextFrame(record("second"));
  loop.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
  // "second" was asked for at 5 ms. At 15 ms it still waits; at 16 ms, one frame after "first"
  // began at 0, it runs.
  loop.advanceAndRun(*clock, 10ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
  loop.advanceAndRun(*clock, 1ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  // Asked for well after the last frame's work: at once.
  loop.advanceAndRun(*clock, 40ms);
  foundation::asyncNextFrame(record("third"));
  loop.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
  // "third" is asked for at 16 + 40 = 56 ms, more than a frame after "second" began at 16, so it
  // runs at once.
  EXPECT_EQ(at, (std::vector<std::chrono::milliseconds>{0ms, 16ms, 56ms}));
}

}  // namespace
