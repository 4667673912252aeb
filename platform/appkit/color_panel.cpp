/*
 * Drives the shared colour panel through the desktop's colour chooser. orderFront hands the
 * chooser the panel's colour and two callbacks, and picks then flow through pickColor into the
 * active well. Both close and the chooser's own closing end in closedByPerson, which hides the
 * panel and deactivates its well.
 */
#include "platform/appkit/color_panel.h"

#include "platform/desktop/color_chooser_service.h"
#include "platform/desktop/desktop.h"

namespace appkit {

namespace {

desktop::ChooserColor chooserColor(ColorWell::Components color) {
  return {color.red, color.green, color.blue, color.alpha};
}

}  // namespace

std::shared_ptr<ColorPanel> ColorPanel::shared() {
  static const auto panel = std::make_shared<ColorPanel>(Token{});
  return panel;
}

void ColorPanel::orderFront() {
  isVisible_ = true;
  auto* desktop = desktop::Desktop::current();
  if (!desktop) return;
  // The callbacks hold the panel weakly: once it is gone they do nothing.
  std::weak_ptr<ColorPanel> weak = weak_from_this();
  desktop->colorChooser().show(
      {kTitle, chooserColor(color_), showsAlpha_},
      [weak](desktop::ChooserColor color) {
        if (auto panel = weak.lock()) panel->pickColor({color.red, color.green, color.blue, color.alpha});
      },
      [weak] {
        if (auto panel = weak.lock()) panel->closedByPerson();
      });
}

bool ColorPanel::pickColor(Components color) {
  if (!isVisible_) return false;
  if (!showsAlpha_) color.alpha = 1;
  color_ = color;
  if (auto well = activeWell()) well->takeColorFromPanel(color);
  return true;
}

void ColorPanel::close() {
  if (isVisible_) {
    if (auto* desktop = desktop::Desktop::current()) desktop->colorChooser().close();
  }
  // Runs even when the panel was not visible, so the active well is deactivated either way.
  closedByPerson();
}

void ColorPanel::closedByPerson() {
  isVisible_ = false;
  if (auto well = activeWell()) well->deactivate();
  activeWell_.reset();
}

}  // namespace appkit
