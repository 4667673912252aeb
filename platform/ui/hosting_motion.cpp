// Hosting: animated changes. Before an animated update is laid out, the views drawn in the parts of the
// tree it animates are noted with their frames; once it is shown, each view drawn elsewhere moves there,
// each modifier value that can move moves, each view that came enters with its transition and each view
// that left goes out with it.
#include <unordered_map>
#include <utility>

#include "platform/foundation/timer.h"
#include "platform/ui/animation_timing.h"
#include "platform/ui/hosted_platform_view.h"
#include "platform/ui/hosting.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/scale_effect.h"
#include "platform/ui/transition.h"

namespace ui {

using detail::Node;

namespace {

// The subtrees an update animates: the whole tree for a transaction's animation, else the views whose
// animation modifier saw its value change.
std::vector<std::shared_ptr<const Node>> animatedRoots(const detail::ViewGraph& graph) {
  const auto& motion = graph.motion();
  if (motion.transaction) return {graph.root()};
  std::vector<std::shared_ptr<const Node>> roots;
  for (const auto& scope : motion.scopes) {
    if (auto node = scope.node.lock(); node && node->isAttached()) roots.push_back(std::move(node));
  }
  return roots;
}

template <class Visit>
void visitSubtree(const Node& node, const Visit& visit) {
  visit(node);
  for (const auto& child : node.children()) visitSubtree(*child, visit);
}

// The value of a modifier that can move, if it is one.
std::optional<double> movingValue(const detail::Modifier& modifier) {
  if (const auto* opacity = dynamic_cast<const OpacityModifier*>(&modifier)) return opacity->opacity;
  if (const auto* scale = dynamic_cast<const ScaleEffectModifier*>(&modifier)) return scale->scale;
  return std::nullopt;
}

// The transition of a view that came: the first one among the modifiers, bodies and branches it wraps
// (a view that came as the branch a condition chose carries the transition inside the branch).
std::optional<Transition> transitionOf(const Node& node) {
  for (const Node* current = &node; current;) {
    if (const auto* m = current->modifierAs<TransitionModifier>()) return m->transition;
    const bool wrapsOne = current->kind() != Node::Kind::primitive || current->children().size() == 1;
    if (current->children().empty() || !wrapsOne) break;
    current = current->children().front().get();
  }
  return std::nullopt;
}

// Where a view entering with `transition` starts from, or where one leaving with it goes, given its frame.
// Views without a transition fade in and out; a slide comes in from the leading edge and goes out at the
// trailing one.
std::optional<DrawingEffect> transitionEffect(const std::optional<Transition>& transition, const Rect& frame,
                                              bool isLeaving) {
  DrawingEffect effect;
  const auto kind = transition ? transition->kind : Transition::Kind::opacity;
  switch (kind) {
    case Transition::Kind::identity:
      return std::nullopt;
    case Transition::Kind::opacity:
      effect.opacity = 0;
      break;
    case Transition::Kind::scale:
      effect.scale = 0;
      break;
    case Transition::Kind::slide:
      effect.dx = isLeaving ? frame.width() : -frame.width();
      break;
    case Transition::Kind::move: {
      const auto edge = static_cast<std::uint8_t>(transition->edge);
      if (edge & static_cast<std::uint8_t>(Edges::leading)) effect.dx = -frame.width();
      if (edge & static_cast<std::uint8_t>(Edges::trailing)) effect.dx = frame.width();
      if (edge & static_cast<std::uint8_t>(Edges::top)) effect.dy = -frame.height();
      if (edge & static_cast<std::uint8_t>(Edges::bottom)) effect.dy = frame.height();
      break;
    }
  }
  return effect;
}

}  // namespace

// The views of the animated subtrees as they were drawn: each with its frame, if it had one.
struct HostingView::MotionStart {
  struct Drawn {
    std::weak_ptr<const Node> node;
    std::optional<Rect> frame;
  };
  std::unordered_map<const Node*, Drawn> views;

  const Drawn* find(const Node& node) const {
    const auto found = views.find(&node);
    return found != views.end() && found->second.node.lock().get() == &node ? &found->second : nullptr;
  }
};

std::optional<Rect> HostingView::presentedFrame(const Node& node) const {
  if (auto moving = animator_.presentedFrame(node)) return moving;
  return pass_.frame(node);
}

void HostingView::noteMotionStart() {
  if (motionStart_ || !graph_->motion().isAnimated() || !Animator::isMotionAllowed()) return;
  motionStart_ = std::make_unique<MotionStart>();
  for (const auto& root : animatedRoots(*graph_)) {
    visitSubtree(*root, [&](const Node& node) {
      // Views evaluated again since keep the frames they were drawn at until they are laid out.
      auto drawn = animator_.presentedFrame(node);
      if (!drawn) drawn = pass_.lastFrame(node);
      motionStart_->views.insert_or_assign(&node, MotionStart::Drawn{node.weak_from_this(), drawn});
    });
  }
}

void HostingView::startMotion() {
  if (!motionStart_) return;
  const auto start = std::move(motionStart_);
  const auto& motion = graph_->motion();
  std::unordered_map<const Node*, std::optional<Animation>> scopes;
  for (const auto& scope : motion.scopes) {
    if (auto node = scope.node.lock()) scopes.insert_or_assign(node.get(), scope.animation);
  }
  // The innermost animation modifier whose value changed decides; outside them, the transaction.
  auto animationFor = [&](const Node& node) -> std::optional<Animation> {
    for (const Node* current = &node; current; current = current->parent()) {
      if (auto found = scopes.find(current); found != scopes.end()) return found->second;
    }
    return motion.transaction;
  };
  for (const auto& root : animatedRoots(*graph_)) {
    visitSubtree(*root, [&](const Node& node) {
      const auto to = pass_.frame(node);
      if (!to) return;
      const auto* before = start->find(node);
      if (before && before->frame) {
        if (*before->frame == *to) return;
        if (auto animation = animationFor(node))
          animator_.animateFrame(node, *before->frame, *to, *animation);
        return;
      }
      // A view that came: only the outermost one enters, the views inside it come with it. (Views that
      // only gather others have no frames; the nearest view around it with one decides.)
      const Node* around = node.parent();
      while (around && !pass_.frame(*around)) around = around->parent();
      const auto* aroundBefore = around ? start->find(*around) : nullptr;
      if (!aroundBefore || !aroundBefore->frame) return;
      auto animation = animationFor(node);
      if (!animation) return;
      if (auto effect = transitionEffect(transitionOf(node), *to, false))
        animator_.animateEntrance(node, *effect, *animation);
    });
  }
  // A view that left a view still shown goes out, the views inside it with it, each at the frame it was
  // drawn at.
  for (const auto& removed : motion.removed) {
    auto parent = removed.parent.lock();
    if (!parent || !parent->isAttached()) continue;
    auto animation = animationFor(*parent);
    if (!animation) continue;
    std::unordered_map<const Node*, Rect> frames;
    // Views that only gather others have no frame; the outermost view inside with one decides.
    std::optional<Rect> outermost;
    visitSubtree(*removed.node, [&](const Node& node) {
      auto drawn = animator_.presentedFrame(node);
      if (!drawn) drawn = pass_.lastFrame(node);
      if (!drawn) return;
      frames.emplace(&node, *drawn);
      if (!outermost) outermost = drawn;
    });
    if (!outermost) continue;
    auto effect = transitionEffect(transitionOf(*removed.node), *outermost, true);
    if (!effect) continue;
    animator_.animateExit(removed.node, *parent, *effect, std::move(frames), *animation);
  }
  for (const auto& replaced : motion.replacedModifiers) {
    auto node = replaced.node.lock();
    if (!node || !node->isAttached() || !node->modifier()) continue;
    const auto from = movingValue(static_cast<const detail::ModifiedSpec&>(*replaced.previous).modifier());
    const auto to = movingValue(*node->modifier());
    if (!from || !to || *from == *to) continue;
    if (auto animation = animationFor(*node)) {
      animator_.animateValue(*node, animator_.presentedValue(*node).value_or(*from), *to, *animation);
    }
  }
}

namespace {

// How a tree comes in as its window is shown and goes out as it is hidden.
const Animation kAppearance = Animation::easeOut(0.2);
const DrawingEffect kOutOfSight{.opacity = 0, .scale = 0.9};

}  // namespace

void HostingView::animateAppearance() {
  if (disappearance_) {
    disappearance_->invalidate();
    disappearance_.reset();
  }
  if (!Animator::isMotionAllowed()) return;
  const auto drawn = animator_.presentedEffect(*graph_->root()).value_or(kOutOfSight);
  animator_.animateEntrance(*graph_->root(), drawn, kAppearance, Animator::EntranceStart::whenFirstPresented);
}

void HostingView::animateDisappearance(std::function<void()> done) {
  if (disappearance_) disappearance_->invalidate();
  disappearance_.reset();
  if (!Animator::isMotionAllowed()) {
    done();
    return;
  }
  const auto drawn = animator_.presentedEffect(*graph_->root()).value_or(DrawingEffect{});
  animator_.animateEffect(*graph_->root(), drawn, kOutOfSight, kAppearance);
  disappearance_ = foundation::Timer::scheduled(foundation::durationFromSeconds(curveDuration(kAppearance)),
                                                false, [this, done = std::move(done)](foundation::Timer&) {
                                                  disappearance_.reset();
                                                  done();
                                                });
}

void HostingView::followMotion() {
  std::vector<std::weak_ptr<const Node>> displaced;
  std::unordered_map<const Node*, Rect> moved;  // the moving views with platform views, and their frames
  animator_.forEachMovingFrame([&](const Node& node) {
    auto found = entries_.find(&node);
    const auto laidOut = pass_.frame(node);
    const auto drawn = animator_.presentedFrame(node);
    if (found == entries_.end() || !laidOut || !drawn) return;
    const Rect& frame = found->second->outerFrame;
    moved.emplace(&node,
                  Rect(frame.minX() + drawn->minX() - laidOut->minX(),
                       frame.minY() + drawn->minY() - laidOut->minY(), drawn->width(), drawn->height()));
    displaced.push_back(node.weak_from_this());
  });
  auto place = [&](const Node& node, const Rect& frame) {
    auto found = entries_.find(&node);
    if (found == entries_.end() || found->second->node.lock().get() != &node) return;
    Entry& entry = *found->second;
    if (entry.outer->frame() == frame) return;
    entry.outer->setFrame(frame);
    if (entry.outer != entry.platformView)
      entry.platformView->setFrame(Rect(0, 0, frame.width(), frame.height()));
  };
  // Those that stopped moving go back to their laid-out frames.
  for (const auto& weak : displaced_) {
    auto node = weak.lock();
    if (!node || moved.contains(node.get())) continue;
    if (auto found = entries_.find(node.get()); found != entries_.end())
      place(*node, found->second->outerFrame);
  }
  for (const auto& [node, frame] : moved) place(*node, frame);
  displaced_ = std::move(displaced);
}

}  // namespace ui
