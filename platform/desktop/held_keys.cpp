/*
 * Remembers the hot keys each held key pressed, so repeats press nothing and the release hands
 * back exactly that set once.
 */
#include "platform/desktop/held_keys.h"

#include <utility>

namespace desktop {

std::vector<HotKeyID> HeldKeys::press(std::uint32_t key, std::vector<HotKeyID> matching) {
  // A repeat keeps the first press's set; a key that matched nothing is not stored.
  if (held_.contains(key) || matching.empty()) return {};
  held_.emplace(key, matching);
  return matching;
}

std::vector<HotKeyID> HeldKeys::release(std::uint32_t key) {
  const auto found = held_.find(key);
  if (found == held_.end()) return {};
  std::vector<HotKeyID> pressed = std::move(found->second);
  held_.erase(found);
  return pressed;
}

}  // namespace desktop
