#include "platform/foundation/memory_release.h"

#include <malloc.h>

#include <cstddef>
#include <mutex>
#include <thread>

namespace foundation {
namespace {

// The largest block the heap keeps aside for quick reuse without merging it, as the C library sets it.
constexpr int kKeptAsideBytes = static_cast<int>(64 * sizeof(std::size_t) / 4);

struct Freeing {
  std::mutex mutex;
  int count = 0;
};
Freeing& freeing() {
  static auto* state = new Freeing;  // never destroyed: freeing threads may still end at exit
  return *state;
}

}  // namespace

void beginFreeing() {
  auto& state = freeing();
  std::lock_guard lock(state.mutex);
  if (state.count++ == 0) mallopt(M_MXFAST, 0);
}

void endFreeing() {
  auto& state = freeing();
  std::lock_guard lock(state.mutex);
  if (--state.count > 0) return;
  mallopt(M_MXFAST, kKeptAsideBytes);
  std::thread([] { malloc_trim(0); }).detach();
}

}  // namespace foundation
