/*
 * Holds the process-wide origin that the web chats open and builds the page address from it.
 * ScopedChatPageOrigin swaps in another origin under the mutex and restores the previous one when
 * destroyed, so nested guards unwind in reverse order.
 */
#include "Quillo/web_chat/chat_page_address.h"

#include <mutex>
#include <utility>

#include "Quillo/chat_model/settings_keys.h"

namespace Quillo {
namespace {

struct Origin {
  std::mutex mutex;  // guards the address
  std::string address{kChatPageOrigin};
};

Origin& origin() {
  static Origin* instance = new Origin();  // never destroyed: read until the program ends
  return *instance;
}

// Returns a copy taken under the lock, so a caller never reads the string while a guard is
// replacing it.
std::string originInUse() {
  std::lock_guard lock(origin().mutex);
  return origin().address;
}

}  // namespace

// The setting is read on every call. With it on, the result is the origin followed by
// kChatPageGPT4Path; with it off, it is the bare origin.
std::string chatPageAddress() {
  std::string address = originInUse();
  if (Defaults::get(Keys::webDefaultToGPT4())) address += kChatPageGPT4Path;
  return address;
}

ScopedChatPageOrigin::ScopedChatPageOrigin(std::string address) {
  std::lock_guard lock(origin().mutex);
  // The old origin is saved in previous_ in the same locked step that installs the new one.
  previous_ = std::exchange(origin().address, std::move(address));
}

ScopedChatPageOrigin::~ScopedChatPageOrigin() {
  std::lock_guard lock(origin().mutex);
  origin().address = std::move(previous_);
}

}  // namespace Quillo
