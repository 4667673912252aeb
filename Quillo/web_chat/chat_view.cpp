/*
 * Shows the popover's web chat: a web view wrapper for the stored address, as wide as the stored
 * size setting gives.
 */
#include "Quillo/web_chat/chat_view.h"

#include "Quillo/web_chat/web_view_wrapper.h"
#include "platform/ui/views.h"

namespace Quillo {

// Size 0 gives 400 points and 1 gives 500. Any other value, negative or large, gives 600.
double ChatView::width(std::int64_t size) {
  switch (size) {
    case 0:
      return 400;
    case 1:
      return 500;
    default:
      return 600;
  }
}

ui::AnyView ChatView::body() const {
  using namespace ui;
  // No load-status callback and a constant empty sign-in link are passed, and a failed load offers
  // the native chat.
  return VStack(
             HorizontalAlignment::center, 0.0,
             WebViewWrapper(*urlString_, resetThread_.binding(), nullptr, Binding<std::string>::constant(""),
                            /*offersNativeChat=*/true))
      .frame(width(*size_), std::nullopt);
}

}  // namespace Quillo
