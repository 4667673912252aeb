// A window's views on the desktop's accessibility bus: the drawing area a window is drawn in carries, as
// its accessible children, one ATK object for each element of the window's accessibility tree (see
// ui::accessibilityTree), which GTK's bridge serves to screen readers over AT-SPI.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/appkit/window.h"
#include "platform/ui/accessibility_tree.h"

namespace desktop::x11 {

struct AccessibleNode;

// Main thread only. The elements are made when assistive technology first asks for the drawing area's
// children, and from then on brought up to date after each drawing of the window: an element that keeps
// its view keeps its object, and what changed is reported on it (its name, states, place, and its text as
// the characters inserted and removed, so that a growing text is announced as what was added).
class WindowAccessibility {
 public:
  // A drawing area whose accessible object shows the elements of the window given to a
  // WindowAccessibility made for it.
  static GtkWidget* makeCanvas();

  WindowAccessibility(GtkWidget* canvas, std::shared_ptr<appkit::Window> window);
  ~WindowAccessibility();
  WindowAccessibility(const WindowAccessibility&) = delete;
  WindowAccessibility& operator=(const WindowAccessibility&) = delete;

  // Told after an action or an edit made through the bus changed the views, so that the window is drawn
  // (and the elements brought up to date) again.
  void setViewsChangedObserver(std::function<void()> observer) { viewsChanged_ = std::move(observer); }

  // Brings the elements up to date with the views; nothing before assistive technology asked for them.
  void update();

  // For the ATK objects.
  int childCount() const;
  AtkObject* refChild(int index);
  void startWatching();
  const std::shared_ptr<appkit::Window>& window() const { return window_; }
  GtkWidget* canvas() const { return canvas_; }
  // Runs an action or an edit through the bus after the current call (its reply must not wait for what
  // the action opens), then tells the observer.
  void perform(std::uintptr_t identity, ui::AccessibilityAction action);
  bool setText(std::uintptr_t identity, const std::string& text);
  bool focus(std::uintptr_t identity);

 private:
  struct Link;
  void sync(const std::vector<ui::AccessibilityElement>& elements, AtkObject* parent,
            std::vector<AccessibleNode*>& children, std::map<std::uintptr_t, bool>& alive);
  AccessibleNode* nodeFor(const ui::AccessibilityElement& element);

  GtkWidget* canvas_;
  std::shared_ptr<appkit::Window> window_;
  std::shared_ptr<Link> link_;
  std::function<void()> viewsChanged_;
  bool isWatched_ = false;
  bool isUpdating_ = false;
  std::map<std::uintptr_t, std::unique_ptr<AccessibleNode>> nodes_;
  std::vector<AccessibleNode*> roots_;
  // Nodes whose view became another kind of element during an update, kept until it ends.
  std::vector<std::unique_ptr<AccessibleNode>> retired_;
};

}  // namespace desktop::x11
