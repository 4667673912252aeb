// The test inspector: hosts a view in a window on a headless desktop with a manual clock, finds views in
// the evaluated tree, reads their resolved properties and frames, and acts on them as a person would,
// through the window's event path.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/appkit/event.h"
#include "platform/appkit/view.h"
#include "platform/appkit/window.h"
#include "platform/desktop/headless_desktop.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/hosting.h"
#include "platform/ui/layout/text_measurer.h"
#include "platform/ui/view.h"
#include "platform/ui/view_graph.h"
#include "platform/ui/views.h"

namespace ui::testing {

// Thrown when a search finds nothing (or a control cannot do what was asked); the text holds a dump of
// the tree, so a failing test shows what was there.
class InspectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A predicate over evaluated views, with a description for failure messages.
class ViewQuery {
 public:
  ViewQuery(std::string description, std::function<bool(const detail::Node&)> matches)
      : description_(std::move(description)), matches_(std::move(matches)) {}
  const std::string& description() const { return description_; }
  bool matches(const detail::Node& node) const { return matches_(node); }

 private:
  std::string description_;
  std::function<bool(const detail::Node&)> matches_;
};

// A text view showing exactly `text`.
ViewQuery text(std::string text);
// A text view whose text contains `part`.
ViewQuery textContaining(std::string part);
// A button whose label shows `label` (as text or accessibility label).
ViewQuery button(std::string label);
// Built-in views by name ("HStack", "Circle", "TextField", ...) or views with a body by type.
ViewQuery type(std::string name);
template <class V>
ViewQuery type() {
  return ViewQuery("view of type " + detail::readableTypeName(typeid(V)),
                   [](const detail::Node& node) { return node.spec()->identityType() == typeid(V); });
}
// The view (the content of the modifier) with this accessibility identifier or label.
ViewQuery identifier(std::string identifier);
ViewQuery accessibilityLabel(std::string label);
// A text field, secure field or text editor with this placeholder.
ViewQuery textField(std::string title);
ViewQuery toggle(std::string label);
ViewQuery picker(std::string title);

// One evaluated view. Properties are resolved the way the view is shown: modifiers around it (in the
// chain of modifiers and bodies that wrap it), environment values as it sees them.
class ViewRef {
 public:
  explicit ViewRef(std::shared_ptr<detail::Node> node) : node_(std::move(node)) {}

  const detail::Node& node() const { return *node_; }
  const std::shared_ptr<detail::Node>& nodePointer() const { return node_; }
  std::string typeName() const { return node_->typeName(); }
  bool isAttached() const { return node_->isAttached(); }

  // The text shown: this text view's, or the first one inside this view.
  std::string text() const;
  // The built-in view itself, or a body's first built-in view.
  template <class P>
  const P* primitive() const {
    return node_->primitiveAs<P>();
  }

  // The modifiers wrapping this view, outermost first, and the first one of a kind (nearest the view).
  std::vector<const detail::Modifier*> modifiers() const;
  template <class M>
  const M* modifier() const {
    auto all = modifiers();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (auto* found = dynamic_cast<const M*>(*it)) return found;
    }
    return nullptr;
  }
  template <class M>
  std::vector<const M*> modifiersOf() const {
    std::vector<const M*> result;
    for (auto* m : modifiers()) {
      if (auto* found = dynamic_cast<const M*>(m)) result.push_back(found);
    }
    return result;
  }

  // All padding around the view, summed per edge.
  EdgeInsets padding() const;
  // The product of the opacities around the view.
  double opacity() const;
  // The sum of the offsets around the view.
  std::pair<double, double> offset() const;
  std::optional<Animation> animation() const;
  std::optional<std::string> help() const;
  std::optional<ShapeOutline> clipShape() const;
  // The view drawn behind this one (nearest background), if any.
  std::optional<ViewRef> background() const;
  // The foreground colour and font as the view sees them (the primary colour and the body style when
  // nothing set them), and the foreground colour resolved for the colour scheme it is shown in.
  Color foregroundStyle() const;
  ResolvedColor resolvedForegroundColor() const;
  Font font() const;
  bool isEnabled() const;
  const EnvironmentValues& environment() const;

  std::vector<ViewRef> children() const;
  std::optional<ViewRef> parent() const;
  ViewRef find(const ViewQuery& query) const;
  std::vector<ViewRef> findAll(const ViewQuery& query) const;
  bool exists(const ViewQuery& query) const;

  bool operator==(const ViewRef& other) const { return node_ == other.node_; }

 private:
  std::shared_ptr<detail::Node> node_;
};

// The tree below `node` as indented text: one line per view or modifier, children two spaces in.
std::string dump(const detail::Node& node);

// Where a frame is read: the window's coordinates (origin at the top-left of its content, y growing
// downwards), or the view's own (origin at its top-left corner).
enum class CoordinateSpace { window, local };

// Finds the views a hosting view shows and acts on them as a person does, through the window the hosting
// view is in: every action is an event of the window's own event path. Every action runs the main queue
// until idle and brings the views up to date before returning. Main thread only.
//
// The pointer acts where a view is drawn: at the centre of the part of its frame that can be seen (its
// layout frame moved by how far the scroll views around it have scrolled, within them, their clip shapes
// and the window). Hit testing there must reach the view itself (or a view inside it, or the control it
// belongs to); a view that is hidden, fully transparent, of no size, clipped away, scrolled out of sight
// or covered by another cannot be acted on, and the InspectionError names what the point reaches
// instead.
class Inspector {
 public:
  explicit Inspector(std::shared_ptr<HostingView> hosting);
  virtual ~Inspector();
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  detail::ViewGraph& graph() { return hosting_->graph(); }
  HostingView& hostingView() { return *hosting_; }
  ViewRef root() const { return ViewRef(hosting_->graph().root()); }

  ViewRef find(const ViewQuery& query) const;
  std::vector<ViewRef> findAll(const ViewQuery& query) const;
  bool exists(const ViewQuery& query) const;
  ViewRef find(const ViewQuery& query, std::size_t index) const;

  // The layout frame of a view, in the window's coordinates (the content of a scroll view unscrolled) or
  // its own; fails with a dump of the tree when it was not laid out.
  Rect frame(const ViewRef& view, CoordinateSpace space = CoordinateSpace::window) const;
  Rect frame(const ViewQuery& query, CoordinateSpace space = CoordinateSpace::window) const {
    return frame(find(query), space);
  }
  // The frames of the pictures standing in a text's lines, in order.
  std::vector<Rect> imageFrames(const ViewRef& text, CoordinateSpace space = CoordinateSpace::window) const;
  // The size of a scroll view's or list's content.
  std::optional<Size> contentSize(const ViewRef& scrollView) const;
  // The platform view realising a view (a text field, a text editor's scroll view, a representable's
  // view), if it has one.
  std::shared_ptr<appkit::View> platformView(const ViewRef& view) const;
  // Where a person would point at the view, in the window's coordinates: the centre of the part of it
  // that can be seen, once hit testing there reaches it (see above).
  Point pointOf(const ViewRef& view) const;

  // A click (press and release of the left button) at the view: at the view itself when it is a control
  // (a button, toggle, link, field, picker or colour well) or part of one, else at the first control
  // inside it, else at the view. A disabled control takes the click and does nothing.
  void tap(const ViewRef& view);
  void tap(const ViewQuery& query) { tap(find(query)); }
  // Two clicks in a row there, the second counted as the second of a double click.
  void doubleTap(const ViewRef& view);
  // A click of the secondary (right) button at the view itself.
  void rightTap(const ViewRef& view);
  // The pointer moved onto the view itself: the hover regions around what it is over are entered, the
  // others left. unhover moves it out of the window.
  void hover(const ViewRef& view);
  // The pointer moved to a point of the window, whatever is there.
  void hover(Point pointInWindow);
  void unhover();
  // A press at the view, the pointer moved by (dx, dy) with the button held, and the release there.
  void drag(const ViewRef& view, double dx, double dy);
  // A turn of the scroll wheel over the view: the content is to move `dx` points right and `dy` points
  // down (negative `dy` shows what lies further down).
  void scroll(const ViewRef& view, double dx, double dy);
  // Presses and releases the pointer's button at a point of the window, whatever is there.
  void click(Point pointInWindow);
  void click(const ViewRef& view) { tap(view); }
  void click(const ViewQuery& query) { tap(find(query)); }

  // Where a person would point at the link of a text whose linked characters include `linkText`, in the
  // window's coordinates: the middle of its first characters that can be seen and reached. Fails when the
  // text cannot be reached, has no such link, its link makes no URL, or no part of it is drawn where the
  // pointer reaches it.
  Point linkPoint(const ViewRef& text, const std::string& linkText) const;
  // A click there, through the window's event path: the text opens the link through the open-URL action
  // it sees.
  void tapLink(const ViewRef& text, const std::string& linkText);
  // Chooses the option titled `option` of a picker: segments are clicked where the option's segment is
  // drawn; a pop-up button is clicked where it is drawn, and the option clicked in the menu it opens.
  void select(const ViewRef& picker, const std::string& option);

  // Chooses the item titled `item` of a menu (a Menu view): clicks its label where it is drawn, then the
  // item in the menu that opens. Fails when the menu has no such item; a disabled item does nothing.
  void choose(const ViewRef& menu, const std::string& item);

  // Presses a key with modifiers, as the keyboard reports it to the application's key window: the
  // keyboard shortcuts of the controls in that window come first (with Command or Control held), then the
  // focused view and those around it. A key is a character ("k", "1", ",") or a named key ("return",
  // "escape", "tab", "space", "delete", "up", "down", "left", "right"). Returns whether anything took the
  // press.
  bool pressKey(const std::string& key, EventModifiers modifiers = EventModifiers::none);
  // Presses one key by its code with modifiers; the characters it types default to those of the key (a
  // line break for Return, a tab for Tab, ...).
  void press(std::uint16_t keyCode, appkit::ModifierFlags modifiers = {},
             std::optional<std::string> characters = std::nullopt);
  void pressReturn(appkit::ModifierFlags modifiers = {});
  void pressTab();
  void pressShiftTab();
  // Types each character of `text` as a key press of its own.
  void typeText(const std::string& text);

  // The platform view with the window's keyboard focus, if any, and whether it is the one realising
  // `view` (or lies inside it, as a text editor's text view does).
  std::shared_ptr<appkit::View> firstResponder() const;
  bool hasFocus(const ViewRef& view) const;
  bool hasFocus(const ViewQuery& query) const { return hasFocus(find(query)); }

  // Types `text` at the end of a text field's or editor's text.
  void type(const ViewRef& field, const std::string& text);
  // Replaces a field's text.
  void setText(const ViewRef& field, const std::string& text);
  // Gives keyboard focus to the field (the nearest `focused` connection around it); every other
  // connected field loses it.
  void focus(const ViewRef& field);
  // Presses return in a text field: runs the submit handlers around it.
  void submit(const ViewRef& field);

  // Runs the main queue until idle and brings the views up to date.
  void settle();

  std::string dump() const { return testing::dump(*hosting_->graph().root()); }

 protected:
  // For hosts that make their hosting view after this base.
  Inspector() = default;
  void setHostingView(std::shared_ptr<HostingView> hosting) { hosting_ = std::move(hosting); }

 private:
  // Where a pointer event aimed at `node` goes, in the window's coordinates; fails naming what is there
  // instead when the node cannot be reached.
  Point reachablePoint(const detail::Node& node, const char* action) const;
  // The window the hosting view is in; fails when it is in none.
  std::shared_ptr<appkit::Window> eventWindow() const;
  // Sends a pointer event to the window and settles.
  void sendPointerEvent(const appkit::Event& event);
  // Clicks the item titled `item` of the menu open now; fails (closing the menu) when it has no such item.
  void chooseInOpenMenu(const std::string& item);

  std::shared_ptr<HostingView> hosting_;
};

// How a host shows its view: in a titled window, as a main window does (with a toolbar strip for the
// toolbar items the view contributes), or in a plain window without a title or a toolbar, as a popover or
// a borderless panel does.
enum class HostWindow { titled, plain };

// Hosts a view for a test, as a person sees it: in a window (800 × 600 points unless given) that is the
// application's key window from the start, laid out with the fixed-metric text measurer unless told
// otherwise. A manual clock is installed as the current clock and a headless desktop as the current
// desktop, for the host's lifetime; the calling thread is the main thread. Work the view posted while it
// was made is kept (it runs once the view is in place); whatever is left on the main queue when the host
// ends is dropped, and so are the windows the test showed.
class Host : public Inspector {
 public:
  static constexpr Size kDefaultWindowSize{800, 600};

  Host(AnyView root, ColorScheme colorScheme);
  explicit Host(AnyView root, Size windowSize = kDefaultWindowSize,
                std::shared_ptr<const TextMeasurer> measurer = std::make_shared<FixedMetricTextMeasurer>(),
                ColorScheme colorScheme = ColorScheme::light, HostWindow window = HostWindow::titled);
  ~Host() override;

  desktop::HeadlessDesktop& desktop() { return desktop_; }
  foundation::ManualClock& clock() { return *clock_; }
  appkit::Window& window() { return *window_; }
  const std::shared_ptr<appkit::Window>& windowPointer() const { return window_; }

  // Shows or hides the hosted view: appear and disappear handlers run, view state is kept.
  void show();
  void hide();
  void setColorScheme(ColorScheme scheme);
  void setRoot(AnyView root);
  // Resizes the window (and the hosting view filling it), laying the views out again.
  void resize(Size size);

  // Advances the manual clock, running delayed work as it falls due, then settles.
  void advance(foundation::Duration duration);
  void advance(double seconds) { advance(foundation::durationFromSeconds(seconds)); }
  // Runs the main queue (also work posted by other threads) until `isDone` holds; false on time-out.
  bool runUntil(const std::function<bool()>& isDone);

  // The animation of the last change of view state (see withAnimation).
  std::optional<Animation> lastTransactionAnimation() const { return ownGraph_->lastTransactionAnimation(); }

 private:
  // Takes over the main queue on construction and empties it on destruction (after the graph is gone).
  struct MainQueue {
    MainQueue();
    ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;
    foundation::RunLoop& loop() const { return foundation::RunLoop::main(); }
  };
  MainQueue loop_;
  std::shared_ptr<foundation::ManualClock> clock_;
  foundation::ScopedClock clockScope_;
  desktop::HeadlessDesktop desktop_;
  desktop::HeadlessDesktop::Scope desktopScope_;
  std::unique_ptr<detail::ViewGraph> ownGraph_;
  std::shared_ptr<appkit::Window> window_;
};

}  // namespace ui::testing
