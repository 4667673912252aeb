/*
 * Animator runs a view tree's frame, value and drawing-effect animations, plus the effects of
 * views that are leaving. The animate calls store a track per node, keyed by the node's address
 * but holding it weakly, and start a repeating timer at the desktop's frame interval. The
 * presented queries return the in-between value at the current clock time, or nothing once a track
 * has finished, so callers fall back to the model's value. Each timer tick prunes dead, detached
 * or finished tracks, stops the timer when none are left, and then calls the frameDrawn callback.
 */
#include "platform/ui/animator.h"

#include <algorithm>
#include <utility>

#include "platform/desktop/desktop.h"
#include "platform/desktop/motion_settings_service.h"
#include "platform/foundation/timer.h"
#include "platform/ui/animation_timing.h"
#include "platform/ui/view_graph.h"

namespace ui {

namespace {

using foundation::Rect;

double interpolated(double from, double to, double fraction) { return from + (to - from) * fraction; }

// Origin and size are blended separately, so a frame moving and growing at once keeps its size
// changing linearly too.
Rect interpolated(const Rect& from, const Rect& to, double fraction) {
  return {interpolated(from.minX(), to.minX(), fraction), interpolated(from.minY(), to.minY(), fraction),
          interpolated(from.width(), to.width(), fraction),
          interpolated(from.height(), to.height(), fraction)};
}

DrawingEffect interpolated(const DrawingEffect& from, const DrawingEffect& to, double fraction) {
  return {interpolated(from.dx, to.dx, fraction), interpolated(from.dy, to.dy, fraction),
          interpolated(from.opacity, to.opacity, fraction), interpolated(from.scale, to.scale, fraction)};
}

// Whether an animation started at `start` has finished by `now`.
bool hasFinished(const Animation& animation, foundation::TimePoint start, foundation::TimePoint now) {
  return sampleAnimation(animation, foundation::secondsOf(now - start)).isFinished;
}

// Without a current desktop, motion counts as off and the other settings keep their defaults.
desktop::MotionSettings desktopMotion() {
  auto* desktop = desktop::Desktop::current();
  if (desktop == nullptr) return {.animates = false};
  return desktop->motion().motionSettings();
}

}  // namespace

// A paced entrance whose window is no longer drawn ends this long after it would have on the clock, so
// the frame timer does not run on for it.
constexpr auto kLongestStall = std::chrono::seconds(5);

// Clock-paced tracks measure from `start`. Frame-paced ones add the time since the last call,
// capped at longestStep. With 1/60 s frames (a 1/30 s cap), a 0.5 s gap between calls advances the
// track by only 1/30 s. The call therefore changes shownFor and lastShown.
template <class Value>
double Animator::Track<Value>::elapsedAt(foundation::TimePoint now) const {
  if (!isPacedByFrames()) return foundation::secondsOf(now - start);
  shownFor += std::min<foundation::Duration>(now - lastShown, longestStep);
  lastShown = now;
  return foundation::secondsOf(shownFor);
}

// A paced entrance not yet presented never counts as over, so it keeps the timer running. Once
// presented, it is over when its shown time finishes, or when the clock passes its finish by
// kLongestStall.
template <class Value>
bool Animator::Track<Value>::isOver(foundation::TimePoint now) const {
  if (startsWhenPresented) return false;
  if (!isPacedByFrames()) return hasFinished(animation, start, now);
  return sampleAnimation(animation, foundation::secondsOf(shownFor)).isFinished ||
         hasFinished(animation, start + kLongestStall, now);
}

Animator::Animator(std::function<void()> frameDrawn) : frameDrawn_(std::move(frameDrawn)) {}

// Stops the timer so its callback, which captures `this`, cannot run after destruction.
Animator::~Animator() {
  if (timer_) timer_->invalidate();
}

bool Animator::isMotionAllowed() { return desktopMotion().animates; }

template <class Value>
void Animator::start(Tracks<Value>& tracks, const detail::Node& node, Value from, Value to,
                     const Animation& animation) {
  // Replaces any running track of the same kind on this node, so the new animation starts over
  // from `from`.
  tracks.insert_or_assign(&node, Track<Value>{node.weak_from_this(), std::move(from), std::move(to),
                                              animation, foundation::currentClock()->now()});
  run();
}

void Animator::run() {
  // Only one timer runs. Its interval is read when it is scheduled, so a changed frame interval
  // applies only after the timer has stopped and restarted.
  if (timer_ && timer_->isValid()) return;
  const auto settings = desktopMotion();
  timer_ = foundation::Timer::scheduled(settings.frameInterval, true, [this](foundation::Timer&) { tick(); });
}

void Animator::animateFrame(const detail::Node& node, Rect from, Rect to, const Animation& animation) {
  start(frames_, node, from, to, animation);
}

void Animator::animateValue(const detail::Node& node, double from, double to, const Animation& animation) {
  start(values_, node, from, to, animation);
}

void Animator::animateEntrance(const detail::Node& node, DrawingEffect from, const Animation& animation,
                               EntranceStart start) {
  // An entrance always ends at the identity effect, with no offset, full opacity and unit scale.
  this->start(entrances_, node, from, DrawingEffect{}, animation);
  if (start == EntranceStart::whenFirstPresented) {
    // Paced by the frames drawn, at most two frames' time a frame: a desktop too busy to draw for a while
    // still shows the content coming in rather than already in place.
    auto& track = entrances_.at(&node);
    // The start is reset at the first presented query, so time spent before the view was first
    // drawn does not count.
    track.startsWhenPresented = true;
    track.longestStep = 2 * desktopMotion().frameInterval;
  }
}

void Animator::animateEffect(const detail::Node& node, DrawingEffect from, DrawingEffect to,
                             const Animation& animation) {
  start(entrances_, node, from, to, animation);
}

void Animator::animateExit(std::shared_ptr<const detail::Node> node, const detail::Node& parent,
                           DrawingEffect to, std::unordered_map<const detail::Node*, Rect> frames,
                           const Animation& animation) {
  // The leaving node is held strongly so it can still be drawn after it has left the tree. Its
  // parent is held weakly, and `frames` is the snapshot presentedFrame reports while the exit
  // runs.
  Track<DrawingEffect> effect{node, DrawingEffect{}, to, animation, foundation::currentClock()->now()};
  exits_.push_back({std::move(node), parent.weak_from_this(), std::move(frames), std::move(effect)});
  run();
}

template <class Value>
std::optional<Value> Animator::presented(const Tracks<Value>& tracks, const detail::Node& node) const {
  // Skips the clock read when no track of this kind exists.
  if (tracks.empty()) return std::nullopt;
  const auto found = tracks.find(&node);
  // A view made where one that left lay is not the view animated.
  if (found == tracks.end() || found->second.node.lock().get() != &node) return std::nullopt;
  const auto& track = found->second;
  const auto now = foundation::currentClock()->now();
  // The first query of a paced entrance starts its clock, even though this method is const.
  if (track.startsWhenPresented) {
    track.start = now;
    track.lastShown = now;
    track.startsWhenPresented = false;
  }
  const auto sample = sampleAnimation(track.animation, track.elapsedAt(now));
  // A finished track stays stored until the next prune but is no longer reported.
  if (sample.isFinished) return std::nullopt;
  return interpolated(track.from, track.to, sample.fraction);
}

std::optional<Rect> Animator::presentedFrame(const detail::Node& node) const {
  if (auto moving = presented(frames_, node)) return moving;
  // Views inside a leaving subtree keep their snapshot frames. The first unfinished exit whose
  // snapshot holds the node is the one used.
  if (exits_.empty()) return std::nullopt;
  const auto now = foundation::currentClock()->now();
  for (const auto& exit : exits_) {
    if (hasFinished(exit.effect.animation, exit.effect.start, now)) continue;
    if (auto found = exit.frames.find(&node); found != exit.frames.end()) return found->second;
  }
  return std::nullopt;
}

std::optional<double> Animator::presentedValue(const detail::Node& node) const {
  return presented(values_, node);
}

std::optional<DrawingEffect> Animator::presentedEffect(const detail::Node& node) const {
  if (auto entering = presented(entrances_, node)) return entering;
  for (const auto& exit : exits_) {
    if (exit.node.get() != &node) continue;
    const auto& track = exit.effect;
    // Exit effects are timed by the clock alone, never paced by frames.
    const auto sample = sampleAnimation(
        track.animation, foundation::secondsOf(foundation::currentClock()->now() - track.start));
    if (sample.isFinished) return std::nullopt;  // gone
    return interpolated(track.from, track.to, sample.fraction);
  }
  return std::nullopt;
}

// Lets drawing include the children that have left `parent` but are still animating out.
void Animator::forEachLeaving(const detail::Node& parent,
                              const std::function<void(const detail::Node&)>& visit) const {
  if (exits_.empty()) return;
  const auto now = foundation::currentClock()->now();
  for (const auto& exit : exits_) {
    if (exit.parent.lock().get() == &parent && !hasFinished(exit.effect.animation, exit.effect.start, now))
      visit(*exit.node);
  }
}

void Animator::forEachMovingFrame(const std::function<void(const detail::Node&)>& visit) const {
  for (const auto& [key, track] : frames_) {
    // Skips tracks whose node has died or whose address now belongs to another node.
    if (auto node = track.node.lock(); node && node.get() == key) visit(*node);
  }
}

bool Animator::isAnimating() const {
  if (!hasTracks()) return false;
  const auto now = foundation::currentClock()->now();
  auto isMoving = [now](const auto& tracks) {
    return std::any_of(tracks.begin(), tracks.end(),
                       [now](const auto& entry) { return !entry.second.isOver(now); });
  };
  // Exits count as moving until their clock time finishes, whatever their parent's state.
  return isMoving(frames_) || isMoving(values_) || isMoving(entrances_) ||
         std::any_of(exits_.begin(), exits_.end(), [now](const Exit& exit) {
           return !hasFinished(exit.effect.animation, exit.effect.start, now);
         });
}

void Animator::prune(foundation::TimePoint now) {
  auto pruneTracks = [now](auto& tracks) {
    std::erase_if(tracks, [now](const auto& entry) {
      const auto& [key, track] = entry;
      auto node = track.node.lock();
      // A track goes when its node has died, its address was reused, its node was detached, or it
      // is over.
      return !node || node.get() != key || !node->isAttached() || track.isOver(now);
    });
  };
  pruneTracks(frames_);
  pruneTracks(values_);
  pruneTracks(entrances_);
  std::erase_if(exits_, [now](const Exit& exit) {
    auto parent = exit.parent.lock();
    // An exit goes with its parent: once the parent dies or is detached, the leaving view is
    // dropped even mid-animation.
    return !parent || !parent->isAttached() || hasFinished(exit.effect.animation, exit.effect.start, now);
  });
}

void Animator::tick() {
  // Prunes before checking for tracks, so the timer stops on the tick after the last animation
  // ends. The next start then schedules a fresh timer.
  prune(foundation::currentClock()->now());
  if (!hasTracks() && timer_) {
    timer_->invalidate();
    timer_.reset();
  }
  // Called last, so the redraw sees the pruned tracks.
  if (frameDrawn_) frameDrawn_();
}

}  // namespace ui
