#include "platform/ui/animation_timing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ui {

namespace {

// Closer than this to the new value, a spring counts as come to rest.
constexpr double kRestingDistance = 1e-3;
// A spring still moving after this long is treated as one that never rests.
constexpr double kLongestSettling = 600;

struct TimingBezier {
  double x1, y1, x2, y2;

  static double at(double t, double p1, double p2) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
  }
  // The curve's height where it has come `x` of the way across; found by bisection, as the curve's x
  // grows monotonically with its parameter.
  double operator()(double x) const {
    double low = 0, high = 1, t = x;
    for (int i = 0; i < 48; ++i) {
      t = (low + high) / 2;
      if (at(t, x1, x2) < x) {
        low = t;
      } else {
        high = t;
      }
    }
    return at(t, y1, y2);
  }
};

// A spring pulling from 0 towards 1, at rest at the start: its period without damping is the response,
// its damping the fraction of critical damping.
struct SpringMotion {
  double omega;  // natural angular frequency
  double zeta;   // damping fraction

  explicit SpringMotion(const Animation& animation)
      : omega(2 * std::numbers::pi / animation.response), zeta(animation.dampingFraction) {}

  double position(double t) const {
    if (zeta < 1) {
      const double damped = omega * std::sqrt(1 - zeta * zeta);
      return 1 - std::exp(-zeta * omega * t) *
                     (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
    }
    if (zeta == 1) return 1 - std::exp(-omega * t) * (1 + omega * t);
    const auto [c1, r1, c2, r2] = overdamped();
    return 1 - (c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t));
  }

  // A bound on how far from the new value the spring can be from `t` on; it only ever shrinks.
  double reach(double t) const {
    if (zeta < 1) {
      const double damped = omega * std::sqrt(1 - zeta * zeta);
      return std::exp(-zeta * omega * t) * std::hypot(1.0, zeta * omega / damped);
    }
    if (zeta == 1) return std::exp(-omega * t) * (1 + omega * t);
    const auto [c1, r1, c2, r2] = overdamped();
    return std::abs(c1) * std::exp(r1 * t) + std::abs(c2) * std::exp(r2 * t);
  }

  double settlingTime() const {
    if (!(zeta > 0) || !std::isfinite(omega)) return std::numeric_limits<double>::infinity();
    double high = 1.0 / 64;
    while (reach(high) >= kRestingDistance) {
      high *= 2;
      if (high > kLongestSettling) return std::numeric_limits<double>::infinity();
    }
    double low = 0;
    for (int i = 0; i < 40; ++i) {
      const double middle = (low + high) / 2;
      if (reach(middle) >= kRestingDistance) {
        low = middle;
      } else {
        high = middle;
      }
    }
    return high;
  }

 private:
  struct Terms {
    double c1, r1, c2, r2;
  };
  Terms overdamped() const {
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
    return {r2 / (r2 - r1), r1, -r1 / (r2 - r1), r2};
  }
};

// The curve's value `t` seconds into one run of it.
double curveValue(const Animation& animation, double t) {
  const double duration = curveDuration(animation);
  if (animation.curve == Animation::Curve::spring)
    return t >= duration ? 1 : SpringMotion(animation).position(t);
  if (!(duration > 0) || t >= duration) return 1;
  const double x = std::clamp(t / duration, 0.0, 1.0);
  switch (animation.curve) {
    case Animation::Curve::linear:
      return x;
    case Animation::Curve::easeIn:
      return TimingBezier{0.42, 0, 1, 1}(x);
    case Animation::Curve::easeOut:
      return TimingBezier{0, 0, 0.58, 1}(x);
    case Animation::Curve::defaultCurve:
    case Animation::Curve::easeInOut:
    case Animation::Curve::spring:
      break;
  }
  return TimingBezier{0.42, 0, 0.58, 1}(x);
}

}  // namespace

double curveDuration(const Animation& animation) {
  if (animation.curve != Animation::Curve::spring) return std::max(0.0, animation.duration);
  if (!(animation.response > 0)) return 0;
  return SpringMotion(animation).settlingTime();
}

AnimationSample sampleAnimation(const Animation& animation, double elapsed) {
  const double t = elapsed - std::max(0.0, animation.delaySeconds);
  if (!(t > 0)) return {0, false};
  const double duration = curveDuration(animation);
  if (!(duration > 0)) return {1, true};
  const double runs = animation.repeatsForever ? std::numeric_limits<double>::infinity()
                                               : std::max(1, animation.repeatCount.value_or(1));
  if (t >= duration * runs) return {1, true};
  if (!std::isfinite(duration)) return {curveValue(animation, t), false};
  const double run = std::floor(t / duration);
  const double value = curveValue(animation, t - run * duration);
  const bool isBackwards = animation.autoreverses && static_cast<long long>(run) % 2 == 1;
  return {isBackwards ? 1 - value : value, false};
}

}  // namespace ui
