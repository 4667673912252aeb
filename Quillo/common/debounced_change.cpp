#include "Quillo/common/debounced_change.h"

#include <utility>

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"

namespace Quillo {

std::shared_ptr<PendingDebouncedRun> PendingDebouncedRun::schedule(double seconds,
                                                                   std::function<void()> run) {
  auto pending = std::make_shared<PendingDebouncedRun>();
  // durationFromSeconds maps negative and NaN times to zero and caps huge ones; the deadline is capped
  // again so that adding the delay to the current time cannot overflow.
  const auto delay = foundation::durationFromSeconds(seconds);
  const auto now = foundation::currentClock()->now();
  const auto room = foundation::TimePoint::max() - now;
  const auto deadline = delay > room ? foundation::TimePoint::max() : now + delay;
  pending->run_ = std::move(run);
  foundation::RunLoop::main().asyncAt(deadline, [pending] {
    if (auto run = std::exchange(pending->run_, nullptr)) run();
  });
  return pending;
}

}  // namespace Quillo
