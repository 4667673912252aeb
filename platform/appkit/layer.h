// Layers behind views: the shadow a view casts and the animations running on it.
#pragma once

#include <cfloat>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/geometry.h"

namespace appkit {

// An animation of one property through a list of values at relative key times (0 to 1 of the duration),
// repeated `repeatCount` times (FLT_MAX: for as long as the layer lives).
struct KeyframeAnimation {
  std::string keyPath;
  std::vector<double> values;
  std::vector<double> keyTimes;
  double duration = 0;
  float repeatCount = 0;

  // The property's value `elapsed` seconds after the animation began, straight lines between the key
  // frames; nothing once it has ended (or for an animation without values or duration).
  std::optional<double> valueAt(double elapsed) const;

  bool operator==(const KeyframeAnimation&) const = default;
};

// Main thread only, like the view that owns it.
class Layer {
 public:
  Layer() = default;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  ~Layer() { animatedLayers().erase(this); }

  float shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(float opacity) { shadowOpacity_ = opacity; }
  // Points right and up; the platform's default is (0, -3).
  foundation::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(foundation::Size offset) { shadowOffset_ = offset; }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius) { shadowRadius_ = radius; }

  // Adds an animation under a key, replacing one already there; it begins now (the process's clock).
  void addAnimation(KeyframeAnimation animation, const std::string& key) {
    animations_.insert_or_assign(key, Running{std::move(animation), foundation::currentClock()->now()});
    animatedLayers().insert(this);
  }
  std::optional<KeyframeAnimation> animation(const std::string& key) const {
    const auto found = animations_.find(key);
    if (found == animations_.end()) return std::nullopt;
    return found->second.animation;
  }
  std::vector<std::string> animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, animation] : animations_) keys.push_back(key);
    return keys;
  }
  void removeAllAnimations() {
    animations_.clear();
    animatedLayers().erase(this);
  }

  // What an animation running on `keyPath` makes of the property at `now`: nothing while none runs.
  std::optional<double> presentationValue(const std::string& keyPath, foundation::TimePoint now) const {
    for (const auto& [key, running] : animations_) {
      if (running.animation.keyPath != keyPath) continue;
      if (auto value = running.animation.valueAt(foundation::secondsOf(now - running.begin))) return value;
    }
    return std::nullopt;
  }
  // Whether an animation is running at `now`.
  bool isAnimating(foundation::TimePoint now) const {
    for (const auto& [key, running] : animations_)
      if (running.animation.valueAt(foundation::secondsOf(now - running.begin))) return true;
    return false;
  }
  // Whether an animation is running at `now` on any layer of the process: told from the layers that were
  // given one, without a walk through the views.
  static bool isAnyAnimating(foundation::TimePoint now) {
    for (const Layer* layer : animatedLayers())
      if (layer->isAnimating(now)) return true;
    return false;
  }

 private:
  struct Running {
    KeyframeAnimation animation;
    foundation::TimePoint begin;
  };

  float shadowOpacity_ = 0;
  foundation::Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::map<std::string, Running> animations_;

  // The layers that hold an animation, running or ended. Main thread only, like the layers.
  static std::set<const Layer*>& animatedLayers() {
    static std::set<const Layer*> layers;
    return layers;
  }
};

inline std::optional<double> KeyframeAnimation::valueAt(double elapsed) const {
  if (values.empty() || !(duration > 0) || elapsed < 0) return std::nullopt;
  const bool isForever = repeatCount >= FLT_MAX;
  const double repeats = repeatCount > 0 ? repeatCount : 1;
  if (!isForever && elapsed >= duration * repeats) return std::nullopt;
  const double phase = std::fmod(elapsed, duration) / duration;
  // Key times default to evenly spaced ones.
  auto keyTime = [&](std::size_t index) {
    if (keyTimes.size() == values.size()) return keyTimes[index];
    return values.size() == 1 ? 0.0 : static_cast<double>(index) / static_cast<double>(values.size() - 1);
  };
  if (phase <= keyTime(0)) return values.front();
  for (std::size_t index = 1; index < values.size(); ++index) {
    const double from = keyTime(index - 1), to = keyTime(index);
    if (phase > to) continue;
    const double share = to > from ? (phase - from) / (to - from) : 1;
    return values[index - 1] + (values[index] - values[index - 1]) * share;
  }
  return values.back();
}

}  // namespace appkit
