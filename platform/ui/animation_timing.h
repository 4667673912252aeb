// How far an animation has come at a moment: the curve of each kind of animation, with its delay and
// repetitions, as the fraction of the way from the old value to the new one.
#pragma once

#include "platform/ui/view_values.h"  // Animation

namespace ui {

struct AnimationSample {
  // 0 at the old value, 1 at the new; a spring passes beyond 1 before it settles.
  double fraction = 1;
  bool isFinished = true;
};

// The animation `elapsed` seconds after it started. Timing curves run for their duration; a spring runs
// until it has come to rest (within a thousandth of the way, barely moving), which for an undamped one is
// never. A delay holds the old value; each repetition runs the whole curve again, backwards every other
// time when it autoreverses. A finished animation shows the new value.
AnimationSample sampleAnimation(const Animation& animation, double elapsed);

// How long one run of the animation's curve takes, in seconds (without delay or repetitions); infinite
// for a spring that never comes to rest.
double curveDuration(const Animation& animation);

}  // namespace ui
