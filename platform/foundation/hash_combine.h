// Folding hash values into one, for the hashes of value types made of several fields.
#pragma once

#include <cstddef>

namespace foundation {

// A running hash with one more value folded in (order-sensitive: [a, b] and [b, a] differ).
constexpr std::size_t combineHash(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace foundation
