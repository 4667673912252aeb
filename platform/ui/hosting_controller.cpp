/*
 * Builds a controller around a hosting view and, while the preferredContentSize option is set,
 * keeps the window showing that view sized to the tree's ideal size. setSizingOptions installs or
 * clears an observer on the hosting view. Each notification runs fitWindowToContent, which
 * measures the tree with a fresh layout pass and resizes the window only when that measurement
 * changed.
 */
#include "platform/ui/hosting_controller.h"

#include <utility>

#include "platform/appkit/popover.h"
#include "platform/appkit/styled_window.h"
#include "platform/ui/layout/layout_pass.h"

namespace ui {

std::shared_ptr<HostingController> HostingController::make(AnyView rootView, Size size,
                                                           std::shared_ptr<const TextMeasurer> measurer) {
  // A null measurer is replaced by the default one before the view and the controller share it.
  if (!measurer) measurer = defaultTextMeasurer();
  auto view = HostingView::make(std::move(rootView), Rect({0, 0}, size), measurer);
  return std::make_shared<HostingController>(Token{}, std::move(view), std::move(measurer));
}

HostingController::HostingController(Token, std::shared_ptr<HostingView> view,
                                     std::shared_ptr<const TextMeasurer> measurer)
    : appkit::ViewController(view), hostingView_(std::move(view)), measurer_(std::move(measurer)) {}

void HostingController::setSizingOptions(std::uint64_t options) {
  sizingOptions_ = options;
  // Clearing the option removes the observer, so the window stops following the tree.
  if ((options & SizingOptions::preferredContentSize) == 0) {
    hostingView_->setHostedViewsObserver(nullptr);
    return;
  }
  // The window holds the hosting view as well, so the view may outlive its controller.
  std::weak_ptr<appkit::ViewController> weak = weak_from_this();
  hostingView_->setHostedViewsObserver([weak] {
    if (auto self = std::static_pointer_cast<HostingController>(weak.lock())) self->fitWindowToContent();
  });
}

std::optional<foundation::Size> HostingController::preferredContentSize() {
  if ((sizingOptions_ & SizingOptions::preferredContentSize) == 0) return std::nullopt;
  return idealSize();
}

Size HostingController::idealSize() const {
  LayoutPass pass(measurer_);
  return pass.sizeThatFits(*graph().root(), ProposedViewSize::unspecified());
}

void HostingController::fitWindowToContent() {
  auto window = std::dynamic_pointer_cast<appkit::StyledWindow>(hostingView_->window());
  // A popover sizes and places its window itself, each time it is shown.
  if (!window || window->contentView() != hostingView_ ||
      std::dynamic_pointer_cast<appkit::PopoverWindow>(window))
    return;
  const Size ideal = idealSize();
  if (ideal.width <= 0 || ideal.height <= 0) return;
  // The check is against the last ideal size, not the window frame, so a window resized by hand is
  // not pulled back until the ideal size itself changes.
  if (fittedSize_ && *fittedSize_ == ideal) return;
  fittedSize_ = ideal;
  // The toolbar strip sits above the content: an ideal size of 300×200 with a 28-high strip asks
  // for a 300×228 frame.
  const double strip = hostingView_->toolbarArea() ? hostingView_->toolbarArea()->height() : 0;
  const Size size{ideal.width, ideal.height + strip};
  if (window->frame().size == size) return;
  // The window keeps its top-left corner, as a person who moved it expects.
  const foundation::Point topLeft{window->frame().minX(), window->frame().maxY()};
  // The origin is the top minus the new height: a frame at y 100 of height 200 (top 300) given
  // height 250 moves to y 50.
  window->setFrame(Rect({topLeft.x, topLeft.y - size.height}, size));
}

}  // namespace ui
