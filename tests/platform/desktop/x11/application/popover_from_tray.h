// The application's popover opened as a person opens it, by a click on its status item in a tray, and a
// prompt typed into it and sent.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "Quillo/app/status_bar_delegate.h"
#include "platform/appkit/controls.h"
#include "platform/appkit/popover.h"
#include "platform/desktop/x11/x11_desktop.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/live/live_session.h"

// Key symbols only (macros named XK_...), none of Xlib's clashing names.
#include <X11/keysym.h>

namespace testsupport::live {

// The panel along the top of the display that holds tray icons.
inline std::vector<std::string> trayCommand() {
  return {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"};
}

// The first editable text of a hierarchy (the popover's prompt field).
inline std::shared_ptr<appkit::View> firstEditableView(const std::shared_ptr<appkit::View>& view) {
  if (!view || view->isHidden()) return nullptr;
  auto* text = dynamic_cast<appkit::TextView*>(view.get());
  auto* field = dynamic_cast<appkit::TextField*>(view.get());
  if ((text != nullptr && text->acceptsFirstResponder()) ||
      (field != nullptr && field->acceptsFirstResponder()))
    return view;
  for (const auto& subview : view->subviews())
    if (auto found = firstEditableView(subview)) return found;
  return nullptr;
}

// Clicks the status item's icon in the tray (started by the test) until the delegate's popover shows, and
// waits until the popover is on the display with the keyboard; `shown` is what shows it. Fails the test
// when a step does not happen.
inline void openPopoverFromTray(desktop::x11::X11Desktop& live, const FixtureProgram& tray,
                                Quillo::StatusBarDelegate& delegate,
                                desktop::x11::GtkWindowPresenter*& shown) {
  const auto itemNumber = delegate.statusBarItem()->itemNumber();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStatusIcon* icon = live.statusBar().trayIcon(itemNumber);
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_status_icon_is_embedded(icon); })) << tray.output();
  G_GNUC_END_IGNORE_DEPRECATIONS
  ASSERT_TRUE(clickTrayIconUntil(icon, [&] { return delegate.popover->isShown(); }));
  auto popoverWindow = delegate.popover->window();
  shown = live.windowServer().presenter(popoverWindow->windowNumber());
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  ASSERT_TRUE(serveUntil([&] { return popoverWindow->isKeyWindow(); }));
}

// Clicks into the popover's prompt field, types the keys (X key symbols) and sends them with Return.
inline void sendPrompt(const desktop::x11::GtkWindowPresenter& shown, appkit::Window& popoverWindow,
                       const std::vector<unsigned long>& keys) {
  std::shared_ptr<appkit::View> field;
  ASSERT_TRUE(
      serveUntil([&] { return (field = firstEditableView(popoverWindow.contentView())) != nullptr; }));
  const auto fieldFrame = field->convertRectToView(field->bounds(), nullptr);
  clickIn(shown, {fieldFrame.midX(), fieldFrame.midY()});
  for (unsigned long key : keys) pressKey(key);
  pressKey(XK_Return);
}

}  // namespace testsupport::live
