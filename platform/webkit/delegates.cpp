/*
 * Default bodies for the delegate callbacks: every notification does nothing, a navigation policy
 * question is allowed at once, and a file choice is answered with no files, so a subclass
 * overrides only the callbacks it needs.
 */
#include <utility>

#include "platform/webkit/navigation_delegate.h"
#include "platform/webkit/ui_delegate.h"

namespace webkit {

void NavigationDelegate::didCommitNavigation(WebView&, const Navigation*) {}
void NavigationDelegate::didFinishNavigation(WebView&, const Navigation*) {}
void NavigationDelegate::didFailNavigation(WebView&, const Navigation*, const WebError&) {}
void NavigationDelegate::didFailProvisionalNavigation(WebView&, const Navigation*, const WebError&) {}
void NavigationDelegate::decidePolicyForNavigationAction(
    WebView&, const NavigationAction&, std::function<void(NavigationActionPolicy)> decisionHandler) {
  // Answered right away, so a delegate that does not override this never holds up the navigation.
  decisionHandler(NavigationActionPolicy::allow);
}
void NavigationDelegate::navigationResponseDidBecomeDownload(WebView&, const NavigationResponse&) {}

void UIDelegate::runOpenPanel(
    WebView&, const OpenPanelParameters&, const FrameInfo&,
    std::function<void(std::optional<std::vector<foundation::URL>>)> completionHandler) {
  // nullopt reports the panel as cancelled rather than as an empty choice.
  completionHandler(std::nullopt);
}

}  // namespace webkit
