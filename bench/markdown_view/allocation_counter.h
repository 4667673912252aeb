// The memory this benchmark program's own allocations hold: every allocation through operator new counts
// (the views, the tree and its layout all allocate that way).
#pragma once

#include <cstddef>

namespace benchmemory {

// The bytes held now.
std::size_t liveBytes();
// The most held since the last reset.
std::size_t peakBytes();
// Starts a new peak from what is held now.
void resetPeak();

}  // namespace benchmemory
