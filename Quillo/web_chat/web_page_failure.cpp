/*
 * Turns a failed load of the chat page into words and a view. isLoadFailureShown drops cancelled
 * loads. loadFailureReason picks a sentence by the error's URL error code and names the host of
 * the page. WebPageFailureView lays out an icon, the title, that reason and its buttons.
 */
#include "Quillo/web_chat/web_page_failure.h"

#include <limits>
#include <vector>

#include "platform/desktop/web_engine_service.h"
#include "platform/foundation/url.h"
#include "platform/ui/views.h"

namespace Quillo {

// Only cancelled loads are hidden; every other code is shown.
bool isLoadFailureShown(const webkit::WebError& error) { return error.code != desktop::urlError::cancelled; }

std::string loadFailureReason(const webkit::WebError& error, const std::string& urlString) {
  const auto url = foundation::URL::parse(urlString);
  // Falls back to the whole string when it does not parse or has no host, so a value like "not a
  // url" appears as given.
  const std::string host = url && url->host() ? *url->host() : urlString;
  namespace codes = desktop::urlError;
  // Codes without their own sentence fall to the default, which appends the error's localised
  // description.
  switch (error.code) {
    case codes::cannotFindHost:
      return "The address of the chat service (" + host +
             ") could not be found. Check that this computer is connected to the internet.";
    case codes::notConnectedToInternet:
      return "This computer is not connected to the internet. The web chat needs a network connection.";
    case codes::cannotConnectToHost:
      return "The chat service (" + host + ") could not be reached. It may be down, or a firewall blocks it.";
    case codes::networkConnectionLost:
      return "The connection to the chat service (" + host + ") was lost while the page was loading.";
    case codes::timedOut:
      return "The chat service (" + host + ") did not answer in time.";
    case codes::secureConnectionFailed:
      return "No secure connection to the chat service (" + host + ") could be made.";
    default:
      return "The page of the chat service (" + host + ") could not be loaded: " + error.localizedDescription;
  }
}

ui::AnyView WebPageFailureView::body() const {
  using namespace ui;
  // The reason is capped at 420 points so long text wraps. The outer frame has no maximum size, so
  // the view with its window background fills all the space it is offered.
  FrameModifier readable;
  readable.maxWidth = 420;
  FrameModifier filling;
  filling.maxWidth = std::numeric_limits<double>::infinity();
  filling.maxHeight = std::numeric_limits<double>::infinity();
  std::vector<AnyView> buttons{Button(kTryAgain, tryAgain_)};
  // The second button appears only when a callback was given.
  if (useNativeChat_) buttons.push_back(Button(kUseNativeChat, useNativeChat_));
  return VStack(HorizontalAlignment::center, 12.0,
                Image::systemName("wifi.exclamationmark")
                    .font(Font::system(40))
                    .foregroundStyle(Color::secondary()),
                Text(kTitle).font(Font::title2().bold()),
                Text::verbatim(reason_)
                    .foregroundStyle(Color::secondary())
                    .multilineTextAlignment(TextAlignment::center)
                    .frame(readable),
                HStack(VerticalAlignment::center, 12.0, buttons).padding(Edges::top, 8))
      .padding(24)
      .frame(filling)
      .background(Color::windowBackgroundColor());
}

}  // namespace Quillo
