/*
 * Links each status item to the desktop's status bar service when there is one.
 * StatusBar::statusItem makes the item and attaches it, which registers it with the desktop and
 * stores the item number the desktop returns. After that, each change to the length, image or
 * tooltip goes through update: it works out the width, hands the desktop what the button shows,
 * and moves the button's window to where the desktop placed the item. The button and the window
 * point back at their item, and the item's destructor clears those pointers.
 */
#include "platform/appkit/status_bar.h"

#include <algorithm>

#include "platform/appkit/application.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/status_bar_service.h"

namespace appkit {
namespace {

// Null when no desktop is current; every caller then falls back to local behaviour.
desktop::StatusBarService* desktopStatusBar() {
  desktop::Desktop* desktop = desktop::Desktop::current();
  return desktop ? &desktop->statusBar() : nullptr;
}

// The menu bar's height when no desktop gives one.
constexpr double kStandardThickness = 22;

double barThickness() {
  auto* bar = desktopStatusBar();
  return bar ? bar->thickness() : kStandardThickness;
}

// Room on each side of a variable-length button's image.
constexpr double kImageMargin = 4;

}  // namespace

void StatusBarButton::setImage(std::optional<Image> image) {
  image_ = std::move(image);
  if (item_) item_->update();
}

void StatusBarButton::setToolTip(std::optional<std::string> toolTip) {
  toolTip_ = std::move(toolTip);
  if (item_) item_->update();
}

// A disabled button, or one with an empty action, sends nothing.
void StatusBarButton::performClick() {
  if (!isEnabled() || action_.empty()) return;
  Application::shared().sendAction(action_);
}

StatusBarWindow::StatusBarWindow(foundation::Rect frame)
    : StyledWindow(frame, StyleMask::borderless, BackingStoreType::buffered, false) {
  setLevel(Level::statusBar);
}

std::optional<RectEdge> StatusBarWindow::followItem() { return item_ ? item_->followPlace() : std::nullopt; }

StatusItem::StatusItem(Token, double length)
    : length_(length),
      button_(std::make_shared<StatusBarButton>()),
      window_(std::make_shared<StatusBarWindow>(foundation::Rect())) {
  // These back pointers let setImage and setToolTip call update on the item; the destructor clears
  // them.
  button_->item_ = this;
  window_->item_ = this;
  window_->setContentView(button_);
}

StatusItem::~StatusItem() {
  button_->item_ = nullptr;
  window_->item_ = nullptr;
  // An item number of 0 means the item was never added to a desktop, so there is nothing to
  // remove.
  if (auto* bar = desktopStatusBar(); bar && itemNumber_ != 0) bar->removeItem(itemNumber_);
}

// Needs the item to be owned by a shared_ptr already, because weak_from_this depends on it;
// statusItem calls this right after make_shared. The bar's thickness is only the first width;
// update then sets the real one.
void StatusItem::attach() {
  auto* bar = desktopStatusBar();
  if (!bar) return;
  // The handler holds the item weakly: the menu bar must not keep the item alive.
  std::weak_ptr<StatusItem> weak = weak_from_this();
  itemNumber_ = bar->addItem(bar->thickness(), [weak] {
    if (auto item = weak.lock()) item->button_->performClick();
  });
  update();
}

void StatusItem::setLength(double length) {
  length_ = length;
  update();
}

void StatusItem::update() {
  const double thickness = barThickness();
  double width = length_;
  // With thickness 22: squareLength gives 22. Any other negative length gives max(22, image width
  // + 8), so a 30-wide image gives 38, and no image gives 22. A positive length is used as given.
  if (length_ == squareLength) {
    width = thickness;
  } else if (length_ < 0) {
    width =
        button_->image() ? std::max(thickness, button_->image()->size().width + 2 * kImageMargin) : thickness;
  }
  auto* bar = desktopStatusBar();
  if (!bar || itemNumber_ == 0) {
    // Without a desktop item, only the window's size changes, and its origin is kept.
    window_->setFrame(foundation::Rect(window_->frame().origin, {width, thickness}));
    return;
  }
  bar->setWidth(itemNumber_, width);
  const auto& image = button_->image();
  bar->setImage(itemNumber_, image ? std::optional(desktop::StatusItemImage{image->name(), image->path(),
                                                                            image->isTemplate()})
                                   : std::nullopt);
  bar->setToolTip(itemNumber_, button_->toolTip());
  followPlace();
}

std::optional<RectEdge> StatusItem::followPlace() {
  auto* bar = desktopStatusBar();
  const auto record = bar && itemNumber_ != 0 ? bar->item(itemNumber_) : std::nullopt;
  if (!record) return std::nullopt;
  window_->setFrame(record->frame);
  // The returned edge is the item's side facing inward: minY for a bar at the top, maxY at the
  // bottom, maxX on the left, and minX on the right.
  switch (record->barEdge) {
    case desktop::ScreenEdge::top:
      return RectEdge::minY;
    case desktop::ScreenEdge::bottom:
      return RectEdge::maxY;
    case desktop::ScreenEdge::left:
      return RectEdge::maxX;
    case desktop::ScreenEdge::right:
      break;
  }
  return RectEdge::minX;
}

StatusBar& StatusBar::system() {
  static StatusBar bar;
  return bar;
}

double StatusBar::thickness() const { return barThickness(); }

std::shared_ptr<StatusItem> StatusBar::statusItem(double length) {
  auto item = std::make_shared<StatusItem>(StatusItem::Token{}, length);
  item->attach();
  return item;
}

}  // namespace appkit
