// The keys held down and the hot keys each one pressed, so that a key's release goes to the hot keys its
// press went to and the presses a held key repeats go nowhere.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/desktop/hot_key_service.h"  // HotKeyID

namespace desktop {

// A hot key is pressed once per physical press of its key and released when that key comes up, whatever
// modifiers are held by then: a person often lets go of a modifier before the key, and a chord sent all at
// once may let go of the modifiers first. Keys are the desktop's own numbers for them.
//
// Not thread-safe: its owner serialises the calls.
class HeldKeys {
 public:
  // The key went down with a combination registered for `matching`: the hot keys to press. None while the
  // key is held already (the keyboard repeating it). A key that pressed no hot key is not kept: its
  // release concerns none.
  std::vector<HotKeyID> press(std::uint32_t key, std::vector<HotKeyID> matching);
  // The key came up: the hot keys its press pressed, to release; none for a key not known to be held.
  std::vector<HotKeyID> release(std::uint32_t key);

 private:
  std::map<std::uint32_t, std::vector<HotKeyID>> held_;
};

}  // namespace desktop
