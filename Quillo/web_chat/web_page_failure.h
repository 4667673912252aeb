// What the web chat shows in place of the chat service's page when that page cannot be loaded: the reason
// in words, a way to try again and, where the native chat can stand in, a way to it.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/view.h"
#include "platform/webkit/navigation.h"

namespace Quillo {

// Whether a failed load is worth telling the person about: a load stopped because another one began
// (cancelled) is not.
bool isLoadFailureShown(const webkit::WebError& error);

// Why the page at `urlString` could not be loaded, in words a person can act on.
std::string loadFailureReason(const webkit::WebError& error, const std::string& urlString);

class WebPageFailureView final : public ui::View {
 public:
  // `useNativeChat` is absent where the native chat cannot take the page's place (the sidebar).
  WebPageFailureView(std::string reason, std::function<void()> tryAgain,
                     std::function<void()> useNativeChat = nullptr)
      : reason_(std::move(reason)),
        tryAgain_(std::move(tryAgain)),
        useNativeChat_(std::move(useNativeChat)) {}
  ui::AnyView body() const override;

  static constexpr const char* kTitle = "The chat page could not be loaded";
  static constexpr const char* kTryAgain = "Try Again";
  static constexpr const char* kUseNativeChat = "Use the Native Chat";

 private:
  std::string reason_;
  std::function<void()> tryAgain_;
  std::function<void()> useNativeChat_;
};

}  // namespace Quillo
