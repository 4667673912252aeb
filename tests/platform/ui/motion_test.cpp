// Changes made with an animation move on screen: what a view draws passes from the old state to the new
// one along the animation's curve as the clock advances, while the layout (and what a click reaches) has
// the new state at once. Reduced motion shows the new state at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/animation_timing.h"
#include "platform/ui/inspector.h"
#include "platform/ui/state.h"
#include "platform/ui/transition.h"
#include "platform/ui/views.h"

namespace {

using namespace ui;
using ui::testing::Host;
using ui::testing::ViewRef;

TEST(AnimationTiming, EachCurveRunsFromTheOldValueToTheNewOne) {
  struct Case {
    std::string name;
    Animation animation;
    double end;  // seconds by which it has finished
  };
  const Case cases[] = {
      {"linear", Animation::linear(1), 1},
      {"ease in", Animation::easeIn(1), 1},
      {"ease out", Animation::easeOut(1), 1},
      {"ease in and out", Animation::easeInOut(1), 1},
      {"the default animation", Animation::defaultAnimation(), 0.35},
      {"a critically damped spring", Animation::spring(0.5, 1.0), 2},
      {"a bouncy spring", Animation::spring(0.45, 0.4), 3},
      {"an overdamped spring", Animation::spring(0.3, 1.5), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto first = sampleAnimation(c.animation, 0);
    EXPECT_EQ(first.fraction, 0);
    EXPECT_FALSE(first.isFinished);
    const auto middle = sampleAnimation(c.animation, c.end / 50);
    EXPECT_GT(middle.fraction, 0);
    EXPECT_LT(middle.fraction, 1);
    EXPECT_FALSE(middle.isFinished);
    const auto last = sampleAnimation(c.animation, c.end);
    EXPECT_EQ(last.fraction, 1);
    EXPECT_TRUE(last.isFinished);
  }
}

TEST(AnimationTiming, CurvesTakeTheirShape) {
  EXPECT_DOUBLE_EQ(sampleAnimation(Animation::linear(2), 1).fraction, 0.5);
  EXPECT_LT(sampleAnimation(Animation::easeIn(1), 0.5).fraction, 0.4);
  EXPECT_GT(sampleAnimation(Animation::easeOut(1), 0.5).fraction, 0.6);
  EXPECT_NEAR(sampleAnimation(Animation::easeInOut(1), 0.5).fraction, 0.5, 1e-6);
  // A spring with little damping overshoots before it settles; a critically damped one never does.
  double bouncyHighest = 0, dampedHighest = 0;
  for (double t = 0; t < 2; t += 1.0 / 60) {
    bouncyHighest = std::max(bouncyHighest, sampleAnimation(Animation::spring(0.45, 0.4), t).fraction);
    dampedHighest = std::max(dampedHighest, sampleAnimation(Animation::spring(0.5, 1.0), t).fraction);
  }
  EXPECT_GT(bouncyHighest, 1.1);
  EXPECT_LE(dampedHighest, 1.0);
}

TEST(AnimationTiming, DelaysAndRepetitions) {
  const auto delayed = Animation::linear(1).delay(0.5);
  EXPECT_EQ(sampleAnimation(delayed, 0.4).fraction, 0);
  EXPECT_DOUBLE_EQ(sampleAnimation(delayed, 1).fraction, 0.5);
  EXPECT_TRUE(sampleAnimation(delayed, 1.5).isFinished);

  const auto twice = Animation::linear(1).repeatCountTimes(2, true);
  EXPECT_DOUBLE_EQ(sampleAnimation(twice, 0.25).fraction, 0.25);
  EXPECT_DOUBLE_EQ(sampleAnimation(twice, 1.25).fraction, 0.75);  // on its way back
  EXPECT_TRUE(sampleAnimation(twice, 2).isFinished);

  const auto forever = Animation::linear(1).repeatForever(false);
  EXPECT_DOUBLE_EQ(sampleAnimation(forever, 100.25).fraction, 0.25);
  EXPECT_FALSE(sampleAnimation(forever, 1000).isFinished);
  // An undamped spring never comes to rest.
  EXPECT_FALSE(sampleAnimation(Animation::spring(0.5, 0), 1000).isFinished);
}

// A box that a button moves 100 points to the right (and fades, when asked), with the animation given.
class Mover final : public View {
 public:
  explicit Mover(std::optional<Animation> animation, bool fades = false)
      : animation_(animation), fades_(fades) {}
  AnyView body() const override {
    auto isMoved = isMoved_;
    auto animation = animation_;
    auto move = [isMoved, animation] {
      if (animation) {
        withAnimation(*animation, [&] { isMoved.set(!*isMoved); });
      } else {
        isMoved.set(!*isMoved);
      }
    };
    return VStack(Button("Move", move), Text::verbatim("Box")
                                            .frame(40, 20)
                                            .opacity(fades_ && *isMoved ? 0.2 : 1)
                                            .offset(*isMoved ? 100 : 0, 0))
        .frame(400, 200, Alignment::topLeading());
  }
  bool operator==(const Mover&) const { return true; }

 private:
  std::optional<Animation> animation_;
  bool fades_ = false;
  State<bool> isMoved_{false};
};

double drawnX(Host& host, const ViewRef& view) {
  return host.hostingView().presentedFrame(view.node())->minX();
}

// A host on a desktop that lets views animate.
struct AnimatingHost : Host {
  explicit AnimatingHost(AnyView view) : Host(std::move(view)) {
    desktop().setMotionSettings({.animates = true});
  }
};

TEST(Motion, AMoveWithAnAnimationIsDrawnOverTime) {
  AnimatingHost host{Mover(Animation::linear(1))};
  const auto box = host.find(ui::testing::text("Box"));
  const double start = drawnX(host, box);
  host.tap(host.find(ui::testing::button("Move")));
  // The layout has the new place at once; the picture starts where the box was.
  EXPECT_DOUBLE_EQ(host.frame(box).minX(), start + 100);
  EXPECT_DOUBLE_EQ(drawnX(host, box), start);
  host.advance(0.25);
  EXPECT_NEAR(drawnX(host, box), start + 25, 1e-6);
  host.advance(0.5);
  EXPECT_NEAR(drawnX(host, box), start + 75, 1e-6);
  host.advance(0.25);
  EXPECT_DOUBLE_EQ(drawnX(host, box), start + 100);
  EXPECT_FALSE(host.hostingView().animator().isAnimating());
}

TEST(Motion, AChangeInterruptedMidwayTurnsBackFromWhereItIsDrawn) {
  AnimatingHost host{Mover(Animation::linear(1))};
  const auto box = host.find(ui::testing::text("Box"));
  const double start = drawnX(host, box);
  host.tap(host.find(ui::testing::button("Move")));
  host.advance(0.5);
  host.tap(host.find(ui::testing::button("Move")));
  EXPECT_NEAR(drawnX(host, box), start + 50, 1e-6);
  host.advance(0.5);
  EXPECT_NEAR(drawnX(host, box), start + 25, 1e-6);
  host.advance(0.5);
  EXPECT_DOUBLE_EQ(drawnX(host, box), start);
}

TEST(Motion, EachKindOfAnimationPassesThroughIntermediateFrames) {
  const std::pair<std::string, Animation> animations[] = {
      {"spring", Animation::spring(0.5, 0.85)},
      {"ease in and out", Animation::easeInOut(0.35)},
      {"default", Animation::defaultAnimation()},
      {"linear", Animation::linear(0.35)},
  };
  for (const auto& [name, animation] : animations) {
    SCOPED_TRACE(name);
    AnimatingHost host{Mover(animation)};
    const auto box = host.find(ui::testing::text("Box"));
    const double start = drawnX(host, box);
    host.tap(host.find(ui::testing::button("Move")));
    host.advance(0.1);
    EXPECT_GT(drawnX(host, box), start + 1);
    EXPECT_LT(drawnX(host, box), start + 99);
    host.advance(5.0);
    EXPECT_DOUBLE_EQ(drawnX(host, box), start + 100);
  }
}

TEST(Motion, OpacityFadesWithTheChange) {
  AnimatingHost host{Mover(Animation::linear(1), true)};
  const auto box = host.find(ui::testing::text("Box"));
  host.tap(host.find(ui::testing::button("Move")));
  const detail::Node* fading = nullptr;
  for (const detail::Node* node = &box.node(); node; node = node->parent()) {
    if (node->modifierAs<OpacityModifier>()) fading = node;
  }
  ASSERT_NE(fading, nullptr);
  const auto& animator = host.hostingView().animator();
  host.advance(0.5);
  ASSERT_TRUE(animator.presentedValue(*fading));
  EXPECT_NEAR(*animator.presentedValue(*fading), 0.6, 1e-6);
  host.advance(0.5);
  EXPECT_FALSE(animator.presentedValue(*fading));
}

TEST(Motion, ReducedMotionShowsTheNewStateAtOnce) {
  AnimatingHost host{Mover(Animation::spring(0.5, 0.85), true)};
  host.desktop().setMotionSettings({.animates = false});
  const auto box = host.find(ui::testing::text("Box"));
  const double start = drawnX(host, box);
  host.tap(host.find(ui::testing::button("Move")));
  EXPECT_DOUBLE_EQ(drawnX(host, box), start + 100);
  EXPECT_FALSE(host.hostingView().animator().isAnimating());
}

TEST(Motion, AChangeWithoutAnAnimationIsShownAtOnce) {
  AnimatingHost host{Mover(std::nullopt)};
  const auto box = host.find(ui::testing::text("Box"));
  const double start = drawnX(host, box);
  host.tap(host.find(ui::testing::button("Move")));
  EXPECT_DOUBLE_EQ(drawnX(host, box), start + 100);
  EXPECT_FALSE(host.hostingView().animator().isAnimating());
}

// The animation modifier animates the changes of its view when the value it watches changes, and only
// then.
class Pulse final : public View {
 public:
  AnyView body() const override {
    auto isBig = isBig_;
    auto count = count_;
    return VStack(Button("Grow", [isBig] { isBig.set(!*isBig); }),
                  Button("Count", [count] { count.set(*count + 1); }),
                  Text::verbatim("Dot " + std::to_string(*count_))
                      .frame(*isBig_ ? 80 : 20, 20)
                      .animation(Animation::linear(1), *isBig_))
        .frame(400, 200, Alignment::topLeading());
  }
  bool operator==(const Pulse&) const { return true; }

 private:
  State<bool> isBig_{false};
  State<int> count_{0};
};

TEST(Motion, TheAnimationModifierAnimatesChangesOfItsValue) {
  AnimatingHost host{Pulse()};
  auto dot = [&host] { return host.find(ui::testing::textContaining("Dot")); };
  const auto width = [&host](const ViewRef& view) {
    return host.hostingView().presentedFrame(*view.node().parent())->width();
  };
  host.tap(host.find(ui::testing::button("Grow")));
  host.advance(0.5);
  EXPECT_NEAR(width(dot()), 50, 1e-6);
  host.advance(0.5);
  EXPECT_DOUBLE_EQ(width(dot()), 80);
  // Another change inside the view, its watched value unchanged, is not animated.
  host.tap(host.find(ui::testing::button("Count")));
  EXPECT_FALSE(host.hostingView().animator().isAnimating());
}

// A panel coming in from the trailing edge, and a label fading in, when a button shows them.
class Drawer final : public View {
 public:
  AnyView body() const override {
    auto isOpen = isOpen_;
    return VStack(
               Button("Open", [isOpen] { withAnimation(Animation::linear(1), [&] { isOpen.set(true); }); }),
               conditional(*isOpen_, Text::verbatim("Panel").frame(60, 30).transition(
                                         Transition::move(Edges::trailing))),
               conditional(*isOpen_, Text::verbatim("Label").frame(60, 30)))
        .frame(400, 200, Alignment::topLeading());
  }
  bool operator==(const Drawer&) const { return true; }

 private:
  State<bool> isOpen_{false};
};

TEST(Motion, ViewsThatComeEnterWithTheirTransition) {
  AnimatingHost host{Drawer()};
  host.tap(host.find(ui::testing::button("Open")));
  const auto& animator = host.hostingView().animator();
  auto effectOf = [&](const char* title) {
    const auto view = host.find(ui::testing::text(title));
    for (const detail::Node* node = &view.node(); node; node = node->parent()) {
      if (auto effect = animator.presentedEffect(*node)) return effect;
    }
    return std::optional<DrawingEffect>();
  };
  ASSERT_TRUE(effectOf("Panel"));
  EXPECT_DOUBLE_EQ(effectOf("Panel")->dx, 60);  // a width to the right
  EXPECT_DOUBLE_EQ(effectOf("Label")->opacity, 0);
  host.advance(0.5);
  EXPECT_NEAR(effectOf("Panel")->dx, 30, 1e-6);
  EXPECT_NEAR(effectOf("Panel")->opacity, 1, 1e-6);
  EXPECT_NEAR(effectOf("Label")->opacity, 0.5, 1e-6);
  EXPECT_NEAR(effectOf("Label")->dx, 0, 1e-6);
  host.advance(0.5);
  EXPECT_FALSE(effectOf("Panel"));
  EXPECT_FALSE(effectOf("Label"));
}

// A window's content comes in from the moment it is first drawn, however late a busy desktop puts the
// window on the screen.
TEST(Motion, AWindowsContentComesInFromItsFirstDrawnFrame) {
  AnimatingHost host{Text::verbatim("Hello").frame(120, 40)};
  host.hostingView().animateAppearance();
  host.advance(1.0);  // the window is not on the screen yet
  const auto& animator = host.hostingView().animator();
  const auto root = host.root();
  const auto first = animator.presentedEffect(root.node());
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->opacity, 0);
  // Drawn at the desktop's pace, a frame every sixtieth of a second.
  std::optional<DrawingEffect> midway;
  for (int frame = 0; frame < 6; ++frame) {
    host.advance(1.0 / 60);
    midway = animator.presentedEffect(root.node());
  }
  ASSERT_TRUE(midway);
  EXPECT_GT(midway->opacity, 0.2);
  EXPECT_LT(midway->opacity, 1);
  for (int frame = 0; frame < 7; ++frame) {
    host.advance(1.0 / 60);
    animator.presentedEffect(root.node());
  }
  EXPECT_FALSE(animator.presentedEffect(root.node()));
  EXPECT_FALSE(animator.isAnimating());
}

// On a desktop too busy to draw more than a few frames a second, the content is still seen coming in:
// each frame drawn moves it on by no more than two frames' time, and it settles in the end.
TEST(Motion, AWindowDrawnRarelyStillShowsItsContentComingIn) {
  AnimatingHost host{Text::verbatim("Hello").frame(120, 40)};
  host.hostingView().animateAppearance();
  const auto& animator = host.hostingView().animator();
  const auto root = host.root();
  ASSERT_TRUE(animator.presentedEffect(root.node()));
  std::vector<double> opacities;
  for (int frame = 0; frame < 20; ++frame) {
    host.advance(0.5);  // a frame every half second
    const auto effect = animator.presentedEffect(root.node());
    if (!effect) break;
    opacities.push_back(effect->opacity);
  }
  ASSERT_GE(opacities.size(), 3U) << ::testing::PrintToString(opacities);
  EXPECT_GT(opacities.front(), 0);
  EXPECT_LT(opacities.front(), 0.5);
  EXPECT_TRUE(std::is_sorted(opacities.begin(), opacities.end()));
  EXPECT_FALSE(animator.presentedEffect(root.node()));
  EXPECT_FALSE(animator.isAnimating());
}

// A window taken off the screen while its content comes in does not keep the frames running.
TEST(Motion, AnEntranceNoLongerDrawnStopsTheFrames) {
  AnimatingHost host{Text::verbatim("Hello").frame(120, 40)};
  host.hostingView().animateAppearance();
  const auto& animator = host.hostingView().animator();
  ASSERT_TRUE(animator.presentedEffect(host.root().node()));
  EXPECT_TRUE(animator.isAnimating());
  host.advance(10.0);
  EXPECT_FALSE(animator.isAnimating());
}

// A box that a button takes away with an animation, leaving with the transition given (or the default
// one), over a button beneath it.
class Shelf final : public View {
 public:
  explicit Shelf(std::optional<Transition> transition) : transition_(transition) {}
  AnyView body() const override {
    auto isShown = isShown_;
    auto pressesBeneath = pressesBeneath_;
    AnyView box = Button("Box", [] {}).frame(60, 30);
    if (transition_) box = box.transition(*transition_);
    return VStack(Button("Remove",
                         [isShown] { withAnimation(Animation::linear(1), [&] { isShown.set(false); }); }),
                  ZStack(Button("Beneath", [pressesBeneath] { pressesBeneath.set(*pressesBeneath + 1); })
                             .frame(60, 30),
                         conditional(*isShown_, box)),
                  Text::verbatim("Beneath pressed " + std::to_string(*pressesBeneath_)))
        .frame(400, 200, Alignment::topLeading());
  }
  bool operator==(const Shelf& other) const { return transition_ == other.transition_; }

 private:
  std::optional<Transition> transition_;
  State<bool> isShown_{true};
  State<int> pressesBeneath_{0};
};

// A view and the views around it, held while they are taken away.
std::vector<ViewRef> withAncestors(ViewRef view) {
  std::vector<ViewRef> chain{view};
  while (auto parent = chain.back().parent()) chain.push_back(*parent);
  return chain;
}

// The effect a view is drawn with on its way out: that of the view around it that goes.
std::optional<DrawingEffect> effectAround(const Animator& animator, const std::vector<ViewRef>& chain) {
  for (const auto& view : chain) {
    if (auto effect = animator.presentedEffect(view.node())) return effect;
  }
  return std::nullopt;
}

TEST(Motion, ViewsThatLeaveGoOutWithTheirTransition) {
  struct Case {
    std::string name;
    std::optional<Transition> transition;
    DrawingEffect halfway;
  };
  const Case cases[] = {
      {"default", std::nullopt, {.opacity = 0.5}},
      {"opacity", Transition::opacity(), {.opacity = 0.5}},
      {"move to the bottom", Transition::move(Edges::bottom), {.dy = 15}},
      {"move to the leading edge", Transition::move(Edges::leading), {.dx = -30}},
      {"slide, out at the trailing edge", Transition::slide(), {.dx = 30}},
      {"scale", Transition::scale(), {.scale = 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnimatingHost host{Shelf(c.transition)};
    const auto box = host.find(ui::testing::button("Box"));
    const auto chain = withAncestors(box);
    const auto& animator = host.hostingView().animator();
    const Rect frame = *host.hostingView().presentedFrame(box.node());
    host.tap(host.find(ui::testing::button("Remove")));
    // Out of the tree at once, yet drawn where it was, at the start of its way out.
    EXPECT_FALSE(host.exists(ui::testing::button("Box")));
    ASSERT_TRUE(effectAround(animator, chain));
    EXPECT_EQ(*effectAround(animator, chain), DrawingEffect{});
    EXPECT_EQ(host.hostingView().presentedFrame(box.node()), frame);
    host.advance(0.5);
    const auto halfway = effectAround(animator, chain);
    ASSERT_TRUE(halfway);
    EXPECT_NEAR(halfway->dx, c.halfway.dx, 1e-6);
    EXPECT_NEAR(halfway->dy, c.halfway.dy, 1e-6);
    EXPECT_NEAR(halfway->opacity, c.halfway.opacity, 1e-6);
    EXPECT_NEAR(halfway->scale, c.halfway.scale, 1e-6);
    host.advance(0.5);
    EXPECT_FALSE(effectAround(animator, chain));
    EXPECT_FALSE(animator.isAnimating());
  }
}

TEST(Motion, AViewOnItsWayOutTakesNoClicks) {
  AnimatingHost host{Shelf(Transition::opacity())};
  const Point where = host.pointOf(host.find(ui::testing::button("Box")));
  host.tap(host.find(ui::testing::button("Remove")));
  host.advance(0.25);
  ASSERT_TRUE(host.hostingView().animator().isAnimating());
  // A click where the vanishing box is still drawn reaches the button beneath it.
  host.click(where);
  EXPECT_TRUE(host.exists(ui::testing::text("Beneath pressed 1")));
}

TEST(Motion, WithReducedMotionAViewLeavesAtOnce) {
  AnimatingHost host{Shelf(Transition::slide())};
  host.desktop().setMotionSettings({.animates = false});
  const auto chain = withAncestors(host.find(ui::testing::button("Box")));
  host.tap(host.find(ui::testing::button("Remove")));
  EXPECT_FALSE(effectAround(host.hostingView().animator(), chain));
  EXPECT_FALSE(host.hostingView().animator().isAnimating());
}

}  // namespace
