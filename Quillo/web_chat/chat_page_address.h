// The address of the chat service's web page that the web chats open.
#pragma once

#include <optional>
#include <string>

namespace Quillo {

// The chat service's page, without a trailing slash.
inline constexpr const char* kChatPageOrigin = "https://chat.openai.com";
// Its GPT-4 page, opened instead of the root page while `webDefaultToGPT4` is on.
inline constexpr const char* kChatPageGPT4Path = "/chat?model=gpt-4";

// The root page, or the GPT-4 page while the setting `webDefaultToGPT4` is on (read now), of the chat
// page's origin in use.
std::string chatPageAddress();

// Points the web chats at another origin for the guard's lifetime (tests show pages of servers of their
// own on 127.0.0.1, so that the application never reaches the real service), and restores the previous one
// after. Guards nest; made and destroyed on one thread. Reading the origin is thread-safe.
class ScopedChatPageOrigin {
 public:
  explicit ScopedChatPageOrigin(std::string origin);
  ~ScopedChatPageOrigin();
  ScopedChatPageOrigin(const ScopedChatPageOrigin&) = delete;
  ScopedChatPageOrigin& operator=(const ScopedChatPageOrigin&) = delete;

 private:
  std::string previous_;
};

}  // namespace Quillo
