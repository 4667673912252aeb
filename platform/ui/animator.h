// The animations running in one hosting view: what its views show between the old state and the new one
// while a change moves, sampled on the current clock, and the frames that keep the picture moving.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/geometry.h"
#include "platform/ui/view_values.h"  // Animation

namespace foundation {
class Timer;
}  // namespace foundation

namespace ui {

namespace detail {
class Node;
}  // namespace detail

// How a view entering or leaving the tree is drawn apart from its frame: moved, faded and scaled about its
// centre. An entrance runs from its transition's effect to the identity, an exit from the identity to it.
struct DrawingEffect {
  double dx = 0, dy = 0;
  double opacity = 1;
  double scale = 1;
  bool operator==(const DrawingEffect&) const = default;
};

// Each animated view moves from where it was drawn to where the layout put it (its frame), from one value
// of a modifier to another (opacity, scale), or in from its transition, along its animation's curve from
// the moment the animation was started. While anything moves, a timer on the main run loop fires once per
// frame of the display and `frameDrawn` is told, until everything has settled: the live desktop draws its
// windows after every turn of the main loop, and a manual clock gives a test each frame it advances to.
// Views that leave the tree end their animations; one that leaves inside an animated change is kept, with
// the frames its subtree was drawn at, and drawn over the view it left while it goes out with its
// transition. Being out of the tree, it takes no clicks and no query finds it. Main thread only.
class Animator {
 public:
  explicit Animator(std::function<void()> frameDrawn);
  ~Animator();
  Animator(const Animator&) = delete;
  Animator& operator=(const Animator&) = delete;

  // Whether views animate on the installed desktop: not when the person asked for reduced motion, nor
  // without a desktop.
  static bool isMotionAllowed();

  // Starts (or restarts, from wherever it is) the animation of a view's frame, value or entrance.
  void animateFrame(const detail::Node& node, foundation::Rect from, foundation::Rect to,
                    const Animation& animation);
  void animateValue(const detail::Node& node, double from, double to, const Animation& animation);
  // An entrance's clock starts now, or, for a window's content coming in with its window, when the entrance
  // is first presented: a window a busy desktop puts on the screen late is still seen coming in.
  enum class EntranceStart { now, whenFirstPresented };
  void animateEntrance(const detail::Node& node, DrawingEffect from, const Animation& animation,
                       EntranceStart start = EntranceStart::now);
  // Draws a view that stays in the tree with an effect passing from `from` to `to` (a window's content going
  // out), until the animation ends.
  void animateEffect(const detail::Node& node, DrawingEffect from, DrawingEffect to,
                     const Animation& animation);
  // Keeps a view that left `parent` drawn, each view of its subtree at the frame in `frames`, while it
  // goes out to `to`.
  void animateExit(std::shared_ptr<const detail::Node> node, const detail::Node& parent, DrawingEffect to,
                   std::unordered_map<const detail::Node*, foundation::Rect> frames,
                   const Animation& animation);

  // Whether anything is still moving.
  bool isAnimating() const;
  // What a view shows now, while it moves; nothing once it settled (it then shows what the layout and its
  // modifiers say).
  std::optional<foundation::Rect> presentedFrame(const detail::Node& node) const;
  std::optional<double> presentedValue(const detail::Node& node) const;
  std::optional<DrawingEffect> presentedEffect(const detail::Node& node) const;
  // Calls `visit` with each view still drawn on its way out of `parent`.
  void forEachLeaving(const detail::Node& parent,
                      const std::function<void(const detail::Node&)>& visit) const;
  // Calls `visit` with each view whose frame is moving.
  void forEachMovingFrame(const std::function<void(const detail::Node&)>& visit) const;

 private:
  template <class Value>
  struct Track {
    std::weak_ptr<const detail::Node> node;
    Value from, to;
    Animation animation;
    // Set when the track is first presented, for one that waits for that.
    mutable foundation::TimePoint start;
    mutable bool startsWhenPresented = false;
    // For a track paced by the frames drawn: how long it has been shown, moved on at each presentation
    // by the time since the last one but never by more than `longestStep`, and when it was last shown.
    foundation::Duration longestStep{};
    mutable foundation::Duration shownFor{};
    mutable foundation::TimePoint lastShown{};
    bool isPacedByFrames() const { return longestStep > foundation::Duration::zero(); }
    // How far into the animation it is at `now`, moving a paced track on.
    double elapsedAt(foundation::TimePoint now) const;
    // Whether it has run to its end by `now`; one still waiting to be presented has not.
    bool isOver(foundation::TimePoint now) const;
  };
  template <class Value>
  using Tracks = std::unordered_map<const detail::Node*, Track<Value>>;
  struct Exit {
    std::shared_ptr<const detail::Node> node;
    std::weak_ptr<const detail::Node> parent;
    std::unordered_map<const detail::Node*, foundation::Rect> frames;
    Track<DrawingEffect> effect;
  };

  template <class Value>
  void start(Tracks<Value>& tracks, const detail::Node& node, Value from, Value to,
             const Animation& animation);
  template <class Value>
  std::optional<Value> presented(const Tracks<Value>& tracks, const detail::Node& node) const;
  // Once per frame: drops what settled or left, tells the frame, and stops when nothing moves.
  void tick();
  // Drops the animations that settled by `now` or whose views left.
  void prune(foundation::TimePoint now);
  bool hasTracks() const {
    return !frames_.empty() || !values_.empty() || !entrances_.empty() || !exits_.empty();
  }
  // Starts the frame timer unless it runs.
  void run();

  std::function<void()> frameDrawn_;
  Tracks<foundation::Rect> frames_;
  Tracks<double> values_;
  Tracks<DrawingEffect> entrances_;
  std::vector<Exit> exits_;
  std::shared_ptr<foundation::Timer> timer_;
};

}  // namespace ui
