// Hosting: shows an evaluated view tree in the platform view hierarchy. After every update of the tree
// the hosting view lays it out in its bounds and brings its platform views up to date: controls (text
// fields, text editors, buttons, check boxes, tab views, pop-up and segmented pickers, colour wells,
// search fields) and representable views, each inside a host view of its own, scroll views and lists (a
// scroll view around a table), and the views that give views with a context menu their menu, in the order
// the tree draws them; an overlay's platform views come after those of the
// view it overlays, a background's before. Platform views, and the state they keep (a text view's
// caret), live as long as the view they realise keeps its identity.
//
// What a person does to a platform view reaches the tree: clicks run buttons and turn check boxes over,
// choose tabs, segments, menu items and colours; typing edits the bound text; Return submits a field.
// Keyboard focus is the window's: a field connected to focus state (`focused`) has the state true exactly
// while it is its window's first responder. Clicks, Tab and the window's other focus moves write the state;
// the view setting the state moves the window's focus (once the hosting view is in a window).
//
// The pointer reaches what is drawn where it is: hit testing goes through the tree in the order it is
// drawn, so the view drawn on top at a point takes the click there, and a view that is hidden, fully
// transparent, of no size, clipped away, scrolled out of sight or covered by another takes none. Its
// moves enter and leave the hover regions around the view under it, and it is a pointing hand over a link
// (a Link view, or the linked characters of a text); a click on a link opens it. A
// control's keyboard shortcut works while the control is laid out, hidden or not (not while disabled).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/appkit/responder.h"
#include "platform/appkit/view.h"
#include "platform/foundation/url.h"
#include "platform/ui/animator.h"
#include "platform/ui/layout/layout_pass.h"
#include "platform/ui/layout/text_measurer.h"
#include "platform/ui/view.h"
#include "platform/ui/view_graph.h"

namespace appkit {
class ScrollView;
}  // namespace appkit

namespace ui {

namespace detail {
// The title of the platform control that realises a view (a button, a menu item): the first text shown
// inside it; empty when it shows none.
std::string controlTitle(const Node& node);
}  // namespace detail

// The view a platform view of the tree sits in; its runtime class name contains "ViewHost".
class PlatformViewHost final : public appkit::View {
 public:
  using appkit::View::View;
};

// The view giving a view of the tree its context menu (see contextMenu): it lies over the view's frame and
// holds the platform views inside it. It takes keyboard focus when clicked, so that the keyboard can ask
// for the menu, but stays out of the key-view loop. The left button's presses, drags and releases go on
// to the responder around it (the hosting view, which opens links and selects text as drawn inside it).
// Its runtime class name contains "ContextMenuHost".
class ContextMenuHost final : public appkit::View, public appkit::Responder {
 public:
  using appkit::View::View;
  bool acceptsFirstResponder() const override { return true; }
  bool canBecomeKeyView() const override { return false; }
  void mouseDown(const appkit::Event& event) override;
  void mouseDragged(const appkit::Event& event) override;
  void mouseUp(const appkit::Event& event) override;

 private:
  // The nearest responder among the superviews.
  appkit::Responder* responderAround() const;
};

// The view giving a link of the tree its place in the key-view loop: it lies over the link's frame and
// holds the platform views inside it. A click goes to the link as drawn; from the keyboard, Space and
// Return open it.
class LinkHost final : public appkit::View, public appkit::Responder {
 public:
  using appkit::View::View;
  bool acceptsFirstResponder() const override { return true; }
  bool takesFocusOnClick() const override { return false; }
  bool keyDown(const appkit::Event& event) override;
  // Opens the link.
  std::function<void()> open;
};

// The height of a title bar, which overlaps the top of the content of a titled window with a full-size
// content view.
inline constexpr double titlebarHeight = 28;

// What a selection of read-only text grows by as the pointer is dragged: characters, or whole words after
// a double click and whole paragraphs after a triple click.
enum class SelectionUnit { character, word, paragraph };

// The platform view at the top of a hosted tree; its runtime class name contains "HostingView". Main
// thread only.
//
// The tree is laid out in the safe area: the bounds less what the window's chrome covers (the title bar,
// when the hosting view fills a titled window with a full-size content view) and less the additional
// insets; views that ignore the safe area reach into the rest. Subclasses may report other insets.
// Subclasses are made through the protected constructor and refreshed once made.
//
// Filling a titled window, the hosting view gives the window its toolbar: while the tree contributes
// toolbar items, a strip of toolbarHeight along the top shows them, and the tree is laid out below it.
class HostingView : public appkit::View, public appkit::Responder {
 protected:
  struct Token {};

 public:
  // Shows a tree of its own, evaluated from `root`.
  static std::shared_ptr<HostingView> make(AnyView root, Rect frame,
                                           std::shared_ptr<const TextMeasurer> measurer = nullptr);
  // Shows the tree of `graph`, which must outlive the hosting view.
  static std::shared_ptr<HostingView> make(detail::ViewGraph& graph, Rect frame,
                                           std::shared_ptr<const TextMeasurer> measurer = nullptr);

  HostingView(Token, Rect frame, std::unique_ptr<detail::ViewGraph> ownGraph, detail::ViewGraph& graph,
              std::shared_ptr<const TextMeasurer> measurer);
  ~HostingView() override;

  // A new size lays the tree out again.
  void setFrame(Rect frame) override;
  // Lays the tree out in the bounds and brings the platform views up to date; runs after every update
  // of the tree. Representable views are made here and updated once the hierarchy is in place. When
  // called outside an update (a new size), geometry readers given another geometry are evaluated again
  // first, through an update of the tree.
  void refresh();

  // In a window the fields' focus states take effect, and the tree is laid out in the window's safe area.
  void viewDidMoveToWindow() override;

  // The insets from each edge of the bounds that the window's chrome covers, plus the additional ones.
  virtual EdgeInsets safeAreaInsets() const;
  // Insets added to the chrome's; zero until set. A new value lays the tree out again.
  virtual EdgeInsets additionalSafeAreaInsets() const { return additionalSafeAreaInsets_; }
  virtual void setAdditionalSafeAreaInsets(EdgeInsets insets);
  // The bounds less the safe-area insets.
  virtual Rect safeAreaRect() const;

  // Where the tree draws something (a colour that is not clear, a material, a shape, a text, an image)
  // and where its platform views lie: the places that take a press of the pointer when the window lets
  // clicks through elsewhere.
  std::vector<Rect> clickableRects() const override;

  // The strip showing the window's toolbar items, while there is one; and those items, in order.
  std::optional<Rect> toolbarArea() const { return toolbarArea_; }
  std::vector<const detail::Node*> toolbarItems() const { return pass_.toolbarItems(); }

  // What a press of the pointer at a point of the bounds reaches: the view drawn on top there (null when
  // nothing is drawn there) and the platform view that takes the press (the control, or the hosting view
  // or scroll view whose drawn content it is).
  struct Hit {
    const detail::Node* node = nullptr;
    std::shared_ptr<appkit::View> view;
    // Where the press lies in the view's own drawing: in the coordinates its frame is laid out in (inside
    // a scroll view, those of its content, unscrolled).
    Point point;
  };
  Hit hitAt(Point point) const;
  std::shared_ptr<appkit::View> hitTest(Point point) override;
  // A view's frame as it is drawn (its layout frame moved by how far the scroll views around it have
  // scrolled), and the part of that which can be seen: inside the scroll views and clip shapes around it
  // and the bounds. Nothing for a view that was not laid out or is not drawn (hidden, fully transparent),
  // and no visible part for one entirely out of sight.
  std::optional<Rect> drawnFrame(const detail::Node& node) const;
  std::optional<Rect> visibleFrame(const detail::Node& node) const;

  // Told after the platform views have been brought up to date with the tree, like hostedViewsDidChange,
  // for the one who shows the hosting view (its controller); empty by default.
  void setHostedViewsObserver(std::function<void()> observer) { hostedViewsObserver_ = std::move(observer); }

  // The keyboard shortcuts of the controls laid out (hidden ones too), the first enabled match in tree
  // order; then the platform views inside.
  bool performKeyEquivalent(const appkit::Event& event) override;
  // The pointer entering and leaving hover regions; clicks on links; selecting text.
  bool tracksPointer() const override { return true; }
  void mouseMoved(const appkit::Event& event) override;
  void mouseExited(const appkit::Event& event) override;
  void mouseDown(const appkit::Event& event) override;
  void mouseDragged(const appkit::Event& event) override;
  void mouseUp(const appkit::Event& event) override;

  // Read-only text that allows it (textSelection) is selected as in any desktop program: a drag selects
  // from the press to the pointer, a double click the word under it, a triple click its paragraph, and a
  // Shift-click extends the selection. All the texts of the view that allows selection take part (the
  // paragraphs, list items and code blocks of a reply, in the order they are laid out). Clicked into, the
  // text takes the keyboard focus (it stays out of the key-view loop): Ctrl-A selects all of it and Ctrl-C
  // (or Ctrl-Insert) copies the selection. A selection made with the pointer or Ctrl-A is also the
  // desktop's primary selection. A press elsewhere in the view ends the selection.
  bool acceptsFirstResponder() const override;
  bool canBecomeKeyView() const override { return false; }
  bool keyDown(const appkit::Event& event) override;
  // The part of a text that is selected, as a byte range [first, second) of its characters; nothing when
  // none of it is.
  std::optional<std::pair<std::size_t, std::size_t>> selectedRange(const detail::Node& text) const;
  // What is selected, as it is shown: the selected characters of each text, texts side by side (a list's
  // marker and its item) joined by a space and texts below one another by a line break.
  std::string selectedText() const;

  detail::ViewGraph& graph() { return *graph_; }
  const LayoutPass& layout() const { return pass_; }
  using appkit::View::frame;
  // A view's frame in the hosting view's coordinates, when it was placed.
  std::optional<Rect> frame(const detail::Node& node) const { return pass_.frame(node); }
  // A view's frame as it is drawn at this moment: while a change moves it, between where it was and where
  // the layout put it; otherwise its frame. Hit testing and the inspector go by the laid-out frames.
  std::optional<Rect> presentedFrame(const detail::Node& node) const;
  // The animations running in the tree.
  const Animator& animator() const { return animator_; }
  // The whole tree seen coming in as its window is shown, and going out before it is hidden: faded and
  // scaled about its centre. `done` is called once it is out; both happen at once where motion is not
  // allowed.
  void animateAppearance();
  void animateDisappearance(std::function<void()> done);
  // The platform view that realises a view, and the host view around it, if it has them.
  std::shared_ptr<appkit::View> platformView(const detail::Node& node) const;
  std::shared_ptr<appkit::View> host(const detail::Node& node) const;

 protected:
  // For subclasses, which call refresh() once they are owned by a shared pointer.
  HostingView(AnyView root, Rect frame, std::shared_ptr<const TextMeasurer> measurer);
  // Told after the platform views have been brought up to date with the tree (after every update and
  // every new size).
  virtual void hostedViewsDidChange() {}

 private:
  struct Entry;
  struct Place;
  void connectGraph();
  // Told when a scroll view of the tree scrolled.
  void scrolled();
  // Scrolls the scroll views whose target view came, moved or changed size so that it is in view.
  void scrollToTargets();
  void followScrolling(appkit::ScrollView& scroll);
  // Lays the tree out in the bounds and its safe area (below the toolbar strip, when there is one).
  void layoutTree();
  // Whether the hosting view fills a titled window, which shows the tree's toolbar items.
  bool hasWindowToolbar() const;
  struct HitWalk;
  void hitVisit(const detail::Node& node, HitWalk& walk) const;
  void hitVisitModified(const detail::Node& node, const Rect& frame, HitWalk& walk) const;
  void hitVisitPrimitive(const detail::Node& node, const Rect& frame, HitWalk& walk) const;
  void hitVisitPlatformView(const detail::Node& node, const Entry& entry, const Rect& frame,
                            HitWalk& walk) const;
  // The hover regions around the view under the pointer entered, the others left.
  void updateHover();
  void scheduleHoverUpdate();
  // The entry of a platform view showing `node`, noted as shown by the run being realised, if any.
  Entry* entryFor(const detail::Node& node, int kind);
  Entry* madeEntryFor(const detail::Node& node, int kind);
  // Whether a view of the subtree of `node` is shown by a platform view (worked out once per revision).
  static bool hasPlatformViews(const detail::Node& node);
  void realise(const detail::Node& node, Place& place);
  void realisePlatformView(const detail::Node& node, int kind, const Rect& frame, Place& place);
  // `realise` for a run of a ForEach's views, which shows what it showed before while it is unchanged.
  void realiseRun(const detail::Node& run, const Rect& frame, Place& place);
  void configure(Entry& entry, const detail::Node& node);
  void show(bool reportsGeometry);
  bool isFirstResponder(const appkit::View& view) const;
  void resignFocus(appkit::View& view);
  // Moves the window's focus to the field whose focus state says it has it (the first, in tree order),
  // or takes it from a field whose state says it lost it.
  void followFocusStates();
  // Animations: what was drawn before an animated update is laid out, the animations started from it once
  // the update is shown, and the platform views of moving views kept where those are drawn.
  struct MotionStart;
  void noteMotionStart();
  void startMotion();
  void followMotion();

  std::unique_ptr<detail::ViewGraph> ownGraph_;
  detail::ViewGraph* graph_;
  LayoutPass pass_;
  std::unordered_map<const detail::Node*, std::unique_ptr<Entry>> entries_;
  std::unordered_map<const detail::Node*, std::unique_ptr<Entry>> rowEntries_;
  struct RealisedRun;
  std::unordered_map<const detail::Node*, std::unique_ptr<RealisedRun>> realisedRuns_;
  // The views keeping a scroll target found by the last refresh, and the targets they last scrolled to.
  std::vector<const detail::Node*> scrollTargets_;
  struct ShownTarget {
    std::size_t target = 0;
    Rect frame;
    bool operator==(const ShownTarget&) const = default;
  };
  std::unordered_map<const detail::Node*, ShownTarget> shownTargets_;
  std::vector<Entry*>* realisedEntries_ = nullptr;  // where the entries a run shows are noted
  std::vector<Entry*> toUpdate_;
  std::vector<Entry*> focusables_;  // the fields shown, in tree order
  std::vector<Entry*> shortcuts_;   // the controls shown that carry a keyboard shortcut, in tree order
  int hiddenDepth_ = 0;             // while realising: how many hidden views the current one lies in
  bool showsToolbarStrip_ = false;  // the last layout made room for toolbar items
  bool laidOutWithToolbar_ = false;  // the last layout was in a window with a toolbar
  std::optional<Rect> toolbarArea_;
  std::optional<Point> pointer_;  // where the pointer is over the bounds, while it is
  std::vector<std::weak_ptr<const detail::Node>> hovered_;  // the hover regions entered
  bool isHoverUpdateScheduled_ = false;
  // A link under the pointer: a Link view, or the linked characters of a text, and where it leads.
  struct LinkHit {
    std::shared_ptr<const detail::Node> node;
    foundation::URL destination;
  };
  std::optional<LinkHit> linkAt(const Hit& hit) const;
  // Shows the pointer as a pointing hand while it is over a link.
  void updatePointerShape(bool isOverLink);
  std::weak_ptr<const detail::Node> pressedLink_;  // the link a press went to, until its release
  std::optional<foundation::URL> pressedDestination_;
  bool showsPointingHand_ = false;  // this view made the window's pointer a hand
  // A place between two characters of a text (a byte offset of its characters).
  struct TextPlace {
    std::weak_ptr<const detail::Node> text;
    std::size_t offset = 0;
  };
  // The selection: from where it was begun (the anchor) to where it was taken (the head), within the view
  // that allowed it. The word or paragraph first clicked stays selected whichever way it grows.
  struct TextSelection {
    std::weak_ptr<const detail::Node> region;
    TextPlace anchor;
    TextPlace head;
    SelectionUnit unit = SelectionUnit::character;
    TextPlace firstStart;
    TextPlace firstEnd;
  };
  std::optional<TextSelection> textSelection_;
  bool isSelectingText_ = false;  // the pointer's button is held after a press that began a selection
  // The view allowing selection that `node` lies in (the outermost of those around it), if any.
  const detail::Node* selectableRegion(const detail::Node& node) const;
  // The texts of a view allowing selection, in tree order.
  std::vector<const detail::Node*> selectableTexts(const detail::Node& region) const;
  // The place in the texts of `region` nearest a point of the bounds.
  std::optional<TextPlace> textPlaceAt(const detail::Node& region, Point point) const;
  // Begins a selection at a place of `region`'s texts pressed `clickCount` times: from that place, or
  // of the word or paragraph around it.
  void beginSelection(const detail::Node& region, const TextPlace& place, int clickCount);
  // Takes the selection's head to a place, by whole words or paragraphs when it grows by those.
  void extendSelection(const detail::Node& region, const TextPlace& place);
  // The selection's ends in order, as indexes into `texts` and offsets; nothing when it is empty or its
  // texts have gone.
  struct OrderedSelection {
    std::size_t firstText = 0, firstOffset = 0, lastText = 0, lastOffset = 0;
  };
  std::optional<OrderedSelection> orderedSelection(const std::vector<const detail::Node*>& texts) const;
  // Makes the selection the desktop's primary selection.
  void claimPrimarySelection() const;
  std::uint64_t generation_ = 0;
  bool isRefreshing_ = false;
  // Whether the layout made when the update settled is still that of the tree.
  bool isLayoutCurrent_ = false;
  EdgeInsets additionalSafeAreaInsets_;
  EdgeInsets laidOutInsets_;  // the safe-area insets of the last layout
  std::function<void()> hostedViewsObserver_;
  std::unique_ptr<MotionStart> motionStart_;
  // The platform views moved away from their laid-out frames to follow a moving view.
  std::vector<std::weak_ptr<const detail::Node>> displaced_;
  Animator animator_{[this] { followMotion(); }};
  std::shared_ptr<foundation::Timer> disappearance_;  // ends the tree's way out, while it goes
};

}  // namespace ui
