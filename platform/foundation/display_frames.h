// Main-queue work paced by the display's frames: changes that come faster than the screen can show them
// are made once a frame.
#pragma once

#include "platform/foundation/clock.h"     // Duration
#include "platform/foundation/run_loop.h"  // RunLoop::Work

namespace foundation {

// The display's frame interval, set by the desktop that draws the windows; zero (the default, and
// headless) when there is none.
void setDisplayFrameInterval(Duration interval);
Duration displayFrameInterval();

// Runs `work` on the main run loop in the next display frame: no sooner than one frame interval after the
// last work posted this way began to run, at once when that is past, so that work asked for again and
// again within one frame runs once in it. Without a frame interval, like RunLoop::async. From any thread.
void asyncNextFrame(RunLoop::Work work);

// For tests and benchmarks: a display frame interval for the scope of one, none again after it.
class ScopedDisplayFrameInterval {
 public:
  explicit ScopedDisplayFrameInterval(Duration interval) { setDisplayFrameInterval(interval); }
  ~ScopedDisplayFrameInterval() { setDisplayFrameInterval(Duration::zero()); }
  ScopedDisplayFrameInterval(const ScopedDisplayFrameInterval&) = delete;
  ScopedDisplayFrameInterval& operator=(const ScopedDisplayFrameInterval&) = delete;
};

}  // namespace foundation
