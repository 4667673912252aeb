/*
 * Shows the main window's web chat: the same wrapper as the popover's, with no fixed width, at
 * least 600 points tall and centered.
 */
#include "Quillo/web_chat/main_chat_view.h"

#include "Quillo/web_chat/web_view_wrapper.h"
#include "platform/ui/views.h"

namespace Quillo {

ui::AnyView MainChatView::body() const {
  using namespace ui;
  FrameModifier frame;
  frame.minHeight = 600;
  frame.alignment = Alignment::center();
  // Like the popover's, it passes no load-status callback and a constant empty sign-in link.
  return AnyView(WebViewWrapper(*urlString_, resetThread_.binding(), nullptr,
                                Binding<std::string>::constant(""),
                                /*offersNativeChat=*/true))
      .frame(frame);
}

}  // namespace Quillo
