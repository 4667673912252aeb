#include "platform/foundation/display_frames.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace foundation {
namespace {

// The frame interval and when paced work last began, guarded by the mutex: work is posted from any
// thread and runs on the main thread.
struct Pacing {
  std::mutex mutex;
  Duration interval{0};
  std::optional<TimePoint> lastBegun;
};

Pacing& pacing() {
  static Pacing* instance = new Pacing();  // never destroyed: other threads may post during exit
  return *instance;
}

}  // namespace

void setDisplayFrameInterval(Duration interval) {
  auto& state = pacing();
  std::lock_guard lock(state.mutex);
  state.interval = std::max(interval, Duration::zero());
  state.lastBegun.reset();
}

Duration displayFrameInterval() {
  auto& state = pacing();
  std::lock_guard lock(state.mutex);
  return state.interval;
}

void asyncNextFrame(RunLoop::Work work) {
  if (!work) return;
  auto& state = pacing();
  const TimePoint now = currentClock()->now();
  TimePoint due = now;
  {
    std::lock_guard lock(state.mutex);
    if (state.interval > Duration::zero() && state.lastBegun)
      due = std::max(now, *state.lastBegun + state.interval);
  }
  auto paced = [work = std::move(work)] {
    {
      auto& state = pacing();
      std::lock_guard lock(state.mutex);
      state.lastBegun = currentClock()->now();
    }
    work();
  };
  if (due > now) {
    RunLoop::main().asyncAt(due, std::move(paced));
  } else {
    RunLoop::main().async(std::move(paced));
  }
}

}  // namespace foundation
