#include "platform/desktop/x11/global_input/own_synthetic_input.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

namespace desktop::x11 {
namespace {

// The event monitors read their connection on a thread of their own, so the last keys typed may reach
// them a moment after typing ends: they still count as this program's for a short while.
constexpr auto kLateArrival = std::chrono::milliseconds(250);
// A noted key the server has not reported in this time never will be.
constexpr auto kNoteLapse = std::chrono::seconds(5);

std::atomic<int> typingDepth{0};
std::atomic<std::chrono::steady_clock::rep> lastTypingEnd{0};

struct NotedKey {
  unsigned int keycode = 0;
  bool isPress = false;
  std::chrono::steady_clock::time_point noted;
};

std::mutex notedMutex;           // guards notedKeys
std::deque<NotedKey> notedKeys;  // oldest first

void dropLapsedNotes(std::chrono::steady_clock::time_point now) {
  while (!notedKeys.empty() && now - notedKeys.front().noted > kNoteLapse) notedKeys.pop_front();
}

}  // namespace

bool isTypingSyntheticInput() {
  if (typingDepth.load() > 0) return true;
  const auto end =
      std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastTypingEnd.load()));
  return end.time_since_epoch().count() != 0 && std::chrono::steady_clock::now() - end < kLateArrival;
}

SyntheticInputScope::SyntheticInputScope() { ++typingDepth; }

SyntheticInputScope::~SyntheticInputScope() {
  lastTypingEnd = std::chrono::steady_clock::now().time_since_epoch().count();
  --typingDepth;
}

void noteOwnKey(unsigned int keycode, bool isPress) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(notedMutex);
  dropLapsedNotes(now);
  notedKeys.push_back({keycode, isPress, now});
}

bool isOwnKey(unsigned int keycode, bool isPress) {
  std::lock_guard lock(notedMutex);
  dropLapsedNotes(std::chrono::steady_clock::now());
  for (auto it = notedKeys.begin(); it != notedKeys.end(); ++it) {
    if (it->keycode == keycode && it->isPress == isPress) {
      notedKeys.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace desktop::x11
