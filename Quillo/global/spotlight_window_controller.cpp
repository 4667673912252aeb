#include "Quillo/global/spotlight_window_controller.h"

#include <algorithm>
#include <optional>

#include "Quillo/global/spotlight_view.h"
#include "platform/appkit/screen.h"

namespace Quillo {
namespace {

std::shared_ptr<FloatingPanel> makePanel() {
  auto panel = std::make_shared<FloatingPanel>(std::string(kSpotlightWindowTitle));
  panel->setCanBecomeKeyWindow(true);
  panel->setTitleVisibility(appkit::StyledWindow::TitleVisibility::hidden);
  return panel;
}

// The frame of a panel standing at `frame` whose content asks for `size`: its top-left corner stays where
// it is and it grows downwards, as far as its screen's bottom edge (the bar itself is always whole); the
// answer's area scrolls what is left below.
foundation::Rect grownInPlace(const foundation::Rect& frame, foundation::Size size,
                              const std::optional<appkit::Screen>& screen) {
  if (screen) {
    const double room = frame.maxY() - screen->visibleFrame().minY();
    size.height = std::min(size.height, std::max(room, kSpotlightBarHeight));
  }
  return {{frame.minX(), frame.maxY() - size.height}, size};
}

}  // namespace

SpotlightWindowController::SpotlightWindowController() : appkit::WindowController(makePanel()) {
  auto effectView = std::make_shared<appkit::VisualEffectView>();
  effectView->setBlendingMode(appkit::VisualEffectView::BlendingMode::behindWindow);
  effectView->setState(appkit::VisualEffectView::State::active);
  effectView->setMaterial(appkit::VisualEffectView::Material::popover);

  auto hostingView =
      NSHostingViewSuppressingSafeArea::make(ui::AnyView(SpotlightView()).fixedSize(true, false));
  effectView->addSubview(hostingView);

  // The backdrop is always exactly the size of the hosted view, and the panel's content is the backdrop:
  // when the view asks for another size (the answer appears or grows), the panel follows, keeping its
  // top-left corner where it is. The view keeps its ideal width; in height it is laid out in what the
  // screen leaves the panel, so that an answer reaching the screen's bottom scrolls in a shorter area.
  std::weak_ptr<appkit::StyledWindow> weakPanel = window();
  std::weak_ptr<NSHostingViewSuppressingSafeArea> weakHosting = hostingView;
  hostingView->intrinsicContentSizeDidChange = [weakPanel, weakHosting](foundation::Size size) {
    auto panel = weakPanel.lock();
    auto hosting = weakHosting.lock();
    if (!panel || !hosting) return;
    const foundation::Rect frame = grownInPlace(panel->frame(), size, panel->screen());
    panel->setFrame(frame);
    hosting->setFrame({{0, 0}, frame.size});
  };

  window()->setContentView(effectView);
  const foundation::Size size = hostingView->intrinsicContentSize();
  window()->setFrame({{0, 0}, size});
  hostingView->setFrame({{0, 0}, size});
}

std::shared_ptr<FloatingPanel> SpotlightWindowController::panel() const {
  return std::static_pointer_cast<FloatingPanel>(window());
}

std::shared_ptr<appkit::VisualEffectView> SpotlightWindowController::effectView() const {
  return std::static_pointer_cast<appkit::VisualEffectView>(window()->contentView());
}

std::shared_ptr<NSHostingViewSuppressingSafeArea> SpotlightWindowController::hostingView() const {
  auto content = window()->contentView();
  if (!content || content->subviews().empty()) return nullptr;
  return std::static_pointer_cast<NSHostingViewSuppressingSafeArea>(content->subviews().front());
}

}  // namespace Quillo
