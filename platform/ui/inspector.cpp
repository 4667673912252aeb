/*
 * Test support that builds a view graph in a window and then finds, reads and drives its views as
 * a person would. Host owns the graph, its window, a manual clock and the main run loop, and each
 * change it makes ends by settling. Queries are predicates over nodes, tried in preorder, and
 * ViewRef reads a found node's text, modifiers and environment. Inspector first checks that a view
 * is drawn and reachable at the centre of its visible frame, then sends pointer, key and menu
 * events through the platform's dispatch. Every action ends with settle, and every failure throws
 * InspectionError carrying a dump of the tree.
 */
#include "platform/ui/inspector.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/appkit/application.h"
#include "platform/appkit/controls.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/styled_window.h"
#include "platform/foundation/utf16.h"
#include "platform/ui/key_equivalents.h"

namespace ui::testing {

using detail::Node;

namespace {

// A parent is visited before its children, and children in their order, so every findAll result is
// in this order.
void preorder(const std::shared_ptr<Node>& node,
              const std::function<void(const std::shared_ptr<Node>&)>& visit) {
  visit(node);
  for (const auto& child : node->children()) preorder(child, visit);
}

// The root itself is tested too, so a query can match the view it is run on.
std::vector<ViewRef> collect(const std::shared_ptr<Node>& root, const ViewQuery& query) {
  std::vector<ViewRef> result;
  preorder(root, [&](const std::shared_ptr<Node>& node) {
    if (query.matches(*node)) result.emplace_back(node);
  });
  return result;
}

const detail::TextSpec* textOf(const Node& node) { return node.primitiveAs<detail::TextSpec>(); }

bool subtreeShowsText(const Node& node, const std::string& text) {
  // A match may be the node's own text or accessibility label, or any node below it; the
  // comparison is exact.
  if (auto* spec = textOf(node); spec && spec->string() == text) return true;
  if (auto* label = node.modifierAs<AccessibilityLabelModifier>(); label && label->label == text) return true;
  return std::any_of(node.children().begin(), node.children().end(),
                     [&](const auto& child) { return subtreeShowsText(*child, text); });
}

// What a person taps to use it: a button, toggle, link, text field or editor, picker or colour well.
bool isMenu(const Node& node) {
  // A menu is recognised by a container spec whose type name is "Menu".
  auto* container = node.primitiveAs<detail::ContainerSpec>();
  return container && container->typeName() == "Menu";
}

bool isControl(const Node& node) {
  // Six primitive kinds, plus menus, count as controls; tapTarget and reaches both rely on this
  // list.
  return node.primitiveAs<detail::ButtonSpec>() || node.primitiveAs<detail::ToggleSpec>() ||
         node.primitiveAs<detail::LinkSpec>() || node.primitiveAs<detail::TextInputSpec>() ||
         node.primitiveAs<detail::PickerSpec>() || node.primitiveAs<detail::ColorPickerSpec>() ||
         isMenu(node);
}

// Where a tap aimed at `node` goes: the view itself when it is (or lies inside) a control, as a person
// taps a segment's label or a button's title where it is drawn; otherwise the first control inside it;
// otherwise the view.
const Node& tapTarget(const std::shared_ptr<Node>& node) {
  // The walk starts at the node itself: a text inside a button is tapped where the text is drawn,
  // not at the button's centre.
  for (Node* current = node.get(); current; current = current->parent()) {
    if (isControl(*current)) return *node;
  }
  std::shared_ptr<Node> found;
  // The first control in preorder wins, however deep it lies.
  preorder(node, [&](const std::shared_ptr<Node>& candidate) {
    if (!found && isControl(*candidate)) found = candidate;
  });
  return found ? *found : *node;
}

void dumpInto(const Node& node, int depth, std::string& out) {
  // A run of a ForEach's views is dumped as those views, standing in the ForEach itself.
  if (auto* container = node.primitiveAs<detail::ContainerSpec>();
      container && container->isRunOfForEach()) {
    // The run's children are written at the run's own depth, so the dump shows no extra level.
    for (const auto& child : node.children()) dumpInto(*child, depth, out);
    return;
  }
  std::string line;
  switch (node.kind()) {
    case Node::Kind::primitive:
      // Primitives describe themselves, composites give their type name, and modifier nodes give
      // the modifier's description.
      line = static_cast<const detail::PrimitiveSpec&>(*node.spec()).describe();
      break;
    case Node::Kind::composite:
      line = node.typeName();
      break;
    case Node::Kind::modified:
      line = node.modifier()->describe();
      break;
  }
  // Each level indents by two spaces.
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + line + "\n";
  for (const auto& child : node.children()) dumpInto(*child, depth + 1, out);
}

// What a key types by itself, as the keyboard reports it.
std::string charactersOf(std::uint16_t keyCode, appkit::ModifierFlags modifiers) {
  namespace key = appkit::KeyCode;
  // Shift turns Tab into back-tab; any key code not listed gives an empty string, which press
  // sends as the characters unless others are given.
  switch (keyCode) {
    case key::returnKey:
      return "\r";
    case key::keypadEnter:
      return appkit::SpecialKey::enter.characters();
    case key::tab:
      return modifiers.contains(appkit::ModifierFlags::shift) ? appkit::SpecialKey::backTab.characters()
                                                              : "\t";
    case key::deleteBackward:
      return appkit::SpecialKey::delete_.characters();
    case key::escape:
      return "\x1b";
    case key::leftArrow:
      return appkit::SpecialKey::leftArrow.characters();
    case key::rightArrow:
      return appkit::SpecialKey::rightArrow.characters();
    case key::upArrow:
      return appkit::SpecialKey::upArrow.characters();
    case key::downArrow:
      return appkit::SpecialKey::downArrow.characters();
    case key::space:
      return " ";
    default:
      return {};
  }
}

}  // namespace

ViewQuery text(std::string text) {
  // The description is what find puts into its failure message; the text must match exactly, while
  // textContaining matches a substring.
  return ViewQuery("text \"" + text + "\"", [text](const Node& node) {
    auto* spec = textOf(node);
    return spec && spec->string() == text;
  });
}

ViewQuery textContaining(std::string part) {
  return ViewQuery("text containing \"" + part + "\"", [part](const Node& node) {
    auto* spec = textOf(node);
    return spec && spec->string().find(part) != std::string::npos;
  });
}

ViewQuery button(std::string label) {
  return ViewQuery("button \"" + label + "\"", [label](const Node& node) {
    // The label may be the button's title text or an accessibility label anywhere inside it.
    return node.primitiveAs<detail::ButtonSpec>() && subtreeShowsText(node, label);
  });
}

ViewQuery type(std::string name) {
  return ViewQuery("view of type " + name, [name](const Node& node) {
    // Modifier nodes are skipped, so a view's wrappers do not match alongside the view itself.
    return node.kind() != Node::Kind::modified && node.typeName() == name;
  });
}

ViewQuery identifier(std::string identifier) {
  return ViewQuery("view with identifier \"" + identifier + "\"", [identifier](const Node& node) {
    // Only the node that carries the identifier modifier matches, not the view it wraps.
    auto* m = node.modifierAs<AccessibilityIdentifierModifier>();
    return m && m->identifier == identifier;
  });
}

ViewQuery accessibilityLabel(std::string label) {
  return ViewQuery("view with accessibility label \"" + label + "\"", [label](const Node& node) {
    auto* m = node.modifierAs<AccessibilityLabelModifier>();
    return m && m->label == label;
  });
}

ViewQuery textField(std::string title) {
  // Text fields and pickers match on their title, not on text shown inside them.
  return ViewQuery("text field \"" + title + "\"", [title](const Node& node) {
    auto* spec = node.primitiveAs<detail::TextInputSpec>();
    return spec && spec->title == title;
  });
}

ViewQuery toggle(std::string label) {
  return ViewQuery("toggle \"" + label + "\"", [label](const Node& node) {
    return node.primitiveAs<detail::ToggleSpec>() && subtreeShowsText(node, label);
  });
}

ViewQuery picker(std::string title) {
  return ViewQuery("picker \"" + title + "\"", [title](const Node& node) {
    auto* spec = node.primitiveAs<detail::PickerSpec>();
    return spec && spec->title == title;
  });
}

std::string dump(const Node& node) {
  std::string out;
  dumpInto(node, 0, out);
  return out;
}

// ViewRef

std::string ViewRef::text() const {
  // The first text in preorder is returned; a view with no text gives an empty string, the same as
  // an empty text.
  std::string found;
  bool isFound = false;
  preorder(node_, [&](const std::shared_ptr<Node>& node) {
    // preorder cannot stop early, so the flag ignores every later text.
    if (isFound) return;
    if (auto* spec = textOf(*node)) {
      found = spec->string();
      isFound = true;
    }
  });
  return found;
}

std::vector<const detail::Modifier*> ViewRef::modifiers() const {
  std::vector<const detail::Modifier*> outer;
  const Node* current = node_.get();
  // The first loop climbs the wrappers above the node and collects their modifiers innermost
  // first; the reversal puts the outermost first.
  while (current->parent() && detail::isWrappedBy(*current, *current->parent())) {
    current = current->parent();
    if (auto* m = current->modifier()) outer.push_back(m);
  }
  std::vector<const detail::Modifier*> result(outer.rbegin(), outer.rend());
  current = node_.get();
  // The second loop follows only first children down to a primitive or a leaf, so the whole result
  // runs from the outermost modifier to the innermost.
  while (true) {
    if (auto* m = current->modifier()) result.push_back(m);
    if (current->kind() == Node::Kind::primitive || current->children().empty()) break;
    current = current->children().front().get();
  }
  return result;
}

EdgeInsets ViewRef::padding() const {
  EdgeInsets total;
  // Paddings add up; opacities multiply, so 0.5 and 0.5 give 0.25; offsets add per axis.
  for (auto* m : modifiersOf<PaddingModifier>()) total += m->insets();
  return total;
}

double ViewRef::opacity() const {
  double total = 1;
  for (auto* m : modifiersOf<OpacityModifier>()) total *= m->opacity;
  return total;
}

std::pair<double, double> ViewRef::offset() const {
  std::pair<double, double> total{0, 0};
  for (auto* m : modifiersOf<OffsetModifier>()) {
    total.first += m->x;
    total.second += m->y;
  }
  return total;
}

std::optional<Animation> ViewRef::animation() const {
  auto* m = modifier<AnimationModifier>();
  return m ? m->animation : std::nullopt;
}

std::optional<std::string> ViewRef::help() const {
  auto* m = modifier<HelpModifier>();
  return m ? std::optional<std::string>(m->text) : std::nullopt;
}

std::optional<ShapeOutline> ViewRef::clipShape() const {
  auto* m = modifier<ClipShapeModifier>();
  return m ? std::optional<ShapeOutline>(m->shape) : std::nullopt;
}

std::optional<ViewRef> ViewRef::background() const {
  // The background modifier's node holds the content first and the background view second.
  const Node* current = node_.get();
  std::vector<const Node*> chain;
  while (current->parent() && detail::isWrappedBy(*current, *current->parent())) current = current->parent();
  for (const Node* n = current;; n = n->children().front().get()) {
    // The first background modifier going inward that has two children wins.
    if (n->modifierAs<BackgroundModifier>() && n->children().size() > 1) return ViewRef(n->children()[1]);
    if (n->kind() == Node::Kind::primitive || n->children().empty()) break;
  }
  return std::nullopt;
}

const EnvironmentValues& ViewRef::environment() const {
  // What the view itself sees: below all of its own modifiers.
  const Node* current = node_.get();
  while (current->kind() == Node::Kind::modified && !current->children().empty()) {
    current = current->children().front().get();
  }
  // The returned environment has every one of the view's modifiers applied.
  return current->environment();
}

// The defaults, primary colour and body font, stand for an environment that sets neither.
Color ViewRef::foregroundStyle() const { return environment().foregroundStyle().value_or(Color::primary()); }

ResolvedColor ViewRef::resolvedForegroundColor() const {
  return foregroundStyle().resolved(environment().colorScheme());
}

Font ViewRef::font() const { return environment().font().value_or(Font::body()); }

bool ViewRef::isEnabled() const { return environment().isEnabled(); }

std::vector<ViewRef> ViewRef::children() const {
  std::vector<ViewRef> result;
  for (const auto& child : node_->children()) result.emplace_back(child);
  return result;
}

std::optional<ViewRef> ViewRef::parent() const {
  if (!node_->parent()) return std::nullopt;
  return ViewRef(node_->parent()->shared_from_this());
}

ViewRef ViewRef::find(const ViewQuery& query) const {
  auto all = findAll(query);
  // The first match in preorder is returned; no match throws with the query's description and a
  // dump of this subtree only.
  if (all.empty()) throw InspectionError("no " + query.description() + " in:\n" + testing::dump(*node_));
  return all.front();
}

std::vector<ViewRef> ViewRef::findAll(const ViewQuery& query) const { return collect(node_, query); }

bool ViewRef::exists(const ViewQuery& query) const { return !findAll(query).empty(); }

// Host

// Claims the main thread without running anything yet: work the view posted while it was made (such as
// the first signal of an observation) must find the view graph in place.
Host::MainQueue::MainQueue() { foundation::RunLoop::main().runUntilIdle(0); }

// Resets the main run loop so that the next test starts with none of this test's posted work.
Host::MainQueue::~MainQueue() { foundation::RunLoop::main().resetForTesting(); }

// Uses the default window size and a fixed-metric text measurer.
Host::Host(AnyView root, ColorScheme colorScheme)
    : Host(std::move(root), kDefaultWindowSize, std::make_shared<FixedMetricTextMeasurer>(), colorScheme) {}

// The manual clock starts at the time of the clock it replaces, so work the view posted while it was
// made (due at that time) is due on the manual clock too.
Host::Host(AnyView root, Size windowSize, std::shared_ptr<const TextMeasurer> measurer, ColorScheme colorScheme,
           HostWindow window)
    : clock_(std::make_shared<foundation::ManualClock>(foundation::currentClock()->now())),
      clockScope_(clock_),
      desktopScope_(desktop_) {
  EnvironmentValues environment;
  // The colour scheme is the only value set in the root environment.
  environment.set<ColorSchemeKey>(colorScheme);
  ownGraph_ = std::make_unique<detail::ViewGraph>(std::move(root), std::move(environment));
  const Rect frame({0, 0}, windowSize);
  // A titled window gets the title, close, minimise and resize flags; any other choice gets a
  // plain window.
  if (window == HostWindow::titled) {
    using Mask = appkit::StyledWindow::StyleMask;
    window_ = std::make_shared<appkit::StyledWindow>(
        frame, Mask::titled | Mask::closable | Mask::miniaturizable | Mask::resizable,
        appkit::StyledWindow::BackingStoreType::buffered, false);
  } else {
    window_ = std::make_shared<appkit::Window>(frame);
  }
  auto hosting = HostingView::make(*ownGraph_, frame, std::move(measurer));
  window_->setContentView(hosting);
  // The window is made key before the hosting view is registered with setHostingView.
  window_->makeKeyWindow();
  setHostingView(std::move(hosting));
  // Work the first update posted (representables' deferred work) runs before the test looks.
  settle();
}

Host::~Host() {
  // The hosting view goes before the graph it shows.
  window_->setContentView(nullptr);
  setHostingView(nullptr);
  ownGraph_.reset();
  // Posted work runs after the graph is gone; it runs again after the application reset below.
  loop_.loop().runUntilIdle();
  // Windows the test showed stay in the application's list until closed; the next test starts without
  // them.
  appkit::Application::shared().resetForTesting();
  loop_.loop().runUntilIdle();
}

void Host::show() {
  ownGraph_->setVisible(true);
  settle();
}

void Host::hide() {
  ownGraph_->setVisible(false);
  settle();
}

void Host::setColorScheme(ColorScheme scheme) {
  // The environment is copied, changed and written back, so values other than the scheme are kept.
  auto environment = ownGraph_->environment();
  environment.set<ColorSchemeKey>(scheme);
  ownGraph_->setEnvironment(std::move(environment));
  settle();
}

void Host::setRoot(AnyView root) {
  ownGraph_->setRoot(std::move(root));
  settle();
}

void Host::resize(Size size) {
  window_->setFrame(Rect(window_->frame().origin, size));
  settle();
}

void Host::advance(foundation::Duration duration) {
  // Moves the manual clock forward, runs the work that has come due, and then settles the graph.
  loop_.loop().advanceAndRun(*clock_, duration);
  settle();
}

bool Host::runUntil(const std::function<bool()>& isDone) {
  // Returns whether isDone became true; settle runs either way.
  bool done = loop_.loop().runUntil(isDone);
  settle();
  return done;
}

// Inspector

Inspector::Inspector(std::shared_ptr<HostingView> hosting) : hosting_(std::move(hosting)) {
  if (!hosting_) throw InspectionError("no hosting view to inspect");
}

Inspector::~Inspector() = default;

std::shared_ptr<appkit::Window> Inspector::eventWindow() const {
  auto window = hosting_->window();
  // Each event dispatch needs the window, so views not in a window fail with a dump.
  if (!window) throw InspectionError("the views are in no window:\n" + dump());
  return window;
}

ViewRef Inspector::find(const ViewQuery& query) const { return root().find(query); }

ViewRef Inspector::find(const ViewQuery& query, std::size_t index) const {
  auto all = findAll(query);
  if (index >= all.size()) {
    // The index is zero-based, so index 2 with two matches reports fewer than 3.
    throw InspectionError(fmt::format("fewer than {} of {} in:\n{}", index + 1, query.description(), dump()));
  }
  return all[index];
}

std::vector<ViewRef> Inspector::findAll(const ViewQuery& query) const { return root().findAll(query); }

bool Inspector::exists(const ViewQuery& query) const { return root().exists(query); }

Rect Inspector::frame(const ViewRef& view, CoordinateSpace space) const {
  auto found = hosting_->frame(view.node());
  if (!found) throw InspectionError("not laid out: " + view.typeName() + " in:\n" + dump());
  // A local frame keeps only the size; any other space is converted from the hosting view to
  // window coordinates.
  if (space == CoordinateSpace::local) return Rect({0, 0}, found->size);
  return hosting_->convertRectToView(*found, nullptr);
}

std::vector<Rect> Inspector::imageFrames(const ViewRef& text, CoordinateSpace space) const {
  const Rect target = frame(text, space);
  // frame above has already thrown for a text that is not laid out, so this dereference only runs
  // when a frame exists.
  const Rect laidOut = *hosting_->frame(text.node());
  std::vector<Rect> frames;
  for (const auto& picture : hosting_->layout().imageFrames(text.node())) {
    // From the hosting view's coordinates to the text's, then into the space asked for.
    frames.emplace_back(target.minX() + picture.minX() - laidOut.minX(),
                        target.minY() + picture.minY() - laidOut.minY(), picture.width(), picture.height());
  }
  return frames;
}

std::optional<Size> Inspector::contentSize(const ViewRef& scrollView) const {
  return hosting_->layout().contentSize(scrollView.node());
}

std::shared_ptr<appkit::View> Inspector::platformView(const ViewRef& view) const {
  return hosting_->platformView(view.node());
}

namespace {

// A view as a failure names it: its line of the dump, and its text when it shows one.
std::string describe(const Node& node) {
  std::string line;
  // Only the first line of the dump names the node; its children's lines are cut off.
  dumpInto(node, 0, line);
  line = line.substr(0, line.find('\n'));
  if (!textOf(node)) {
    // ViewRef holds a non-const pointer, hence the cast.
    const auto shown = ViewRef(std::const_pointer_cast<Node>(node.shared_from_this())).text();
    if (!shown.empty()) line += " showing \"" + shown + "\"";
  }
  return line;
}

// Whether a press that reaches `hit` reaches `target`: the target itself, a view inside it, or the control
// it belongs to.
bool reaches(const Node* hit, const Node& target) {
  if (!hit) return false;
  // The hit view is the target or lies inside it.
  for (const Node* current = hit; current; current = current->parent()) {
    if (current == &target) return true;
  }
  // Otherwise the hit must be a control that contains the target, as when a button reports the hit
  // for its own label.
  if (!isControl(*hit)) return false;
  for (const Node* current = &target; current; current = current->parent()) {
    if (current == hit) return true;
  }
  return false;
}

}  // namespace

Point Inspector::reachablePoint(const Node& node, const char* action) const {
  // There are three failures, tried in order: nothing drawn, nothing visible, and something else
  // receiving the centre point.
  const auto visible = hosting_->visibleFrame(node);
  if (!visible) {
    throw InspectionError(fmt::format("cannot {} {}: it is not drawn (not laid out, hidden or transparent) in:\n{}",
                                      action, describe(node), dump()));
  }
  if (!(visible->width() > 0 && visible->height() > 0)) {
    throw InspectionError(fmt::format(
        "cannot {} {}: no part of it can be seen (of no size, clipped away or scrolled out of sight) in:\n{}",
        action, describe(node), dump()));
  }
  // The centre of the visible part is hit-tested in hosting coordinates and returned in window
  // coordinates.
  const Point point{visible->midX(), visible->midY()};
  const auto hit = hosting_->hitAt(point);
  if (!reaches(hit.node, node)) {
    throw InspectionError(fmt::format("cannot {} {} at ({}, {}): {} is there in:\n{}", action, describe(node),
                                      point.x, point.y,
                                      hit.node ? describe(*hit.node) : std::string("nothing that is drawn"),
                                      dump()));
  }
  return hosting_->convertPointToView(point, nullptr);
}

Point Inspector::pointOf(const ViewRef& view) const { return reachablePoint(view.node(), "point at"); }

void Inspector::sendPointerEvent(const appkit::Event& event) {
  // Settling after every event applies its effects before the next event is sent.
  appkit::dispatchEvent(event, eventWindow());
  settle();
}

// The tap is aimed through tapTarget, but reachability is checked against the retargeted node.
void Inspector::tap(const ViewRef& view) { click(reachablePoint(tapTarget(view.nodePointer()), "tap")); }

void Inspector::click(Point pointInWindow) {
  using appkit::Event;
  sendPointerEvent(Event::mouseEvent(appkit::EventType::leftMouseDown, pointInWindow));
  sendPointerEvent(Event::mouseEvent(appkit::EventType::leftMouseUp, pointInWindow));
}

void Inspector::doubleTap(const ViewRef& view) {
  using appkit::Event;
  const Point point = reachablePoint(tapTarget(view.nodePointer()), "double-tap");
  // The two press-and-release pairs carry click counts 1 and then 2, as a double click arrives.
  for (int count : {1, 2}) {
    sendPointerEvent(Event::mouseEvent(appkit::EventType::leftMouseDown, point, {}, 0, count));
    sendPointerEvent(Event::mouseEvent(appkit::EventType::leftMouseUp, point, {}, 0, count));
  }
}

void Inspector::rightTap(const ViewRef& view) {
  using appkit::Event;
  const Point point = reachablePoint(view.node(), "right-tap");
  sendPointerEvent(Event::mouseEvent(appkit::EventType::rightMouseDown, point));
  sendPointerEvent(Event::mouseEvent(appkit::EventType::rightMouseUp, point));
}

void Inspector::hover(const ViewRef& view) {
  const Point point = reachablePoint(view.node(), "hover over");
  sendPointerEvent(appkit::Event::mouseEvent(appkit::EventType::mouseMoved, point));
}

void Inspector::hover(Point pointInWindow) {
  sendPointerEvent(appkit::Event::mouseEvent(appkit::EventType::mouseMoved, pointInWindow));
}

void Inspector::unhover() {
  // Uses a point outside the window.
  sendPointerEvent(appkit::Event::mouseEvent(appkit::EventType::mouseExited, Point{-1, -1}));
}

void Inspector::drag(const ViewRef& view, double dx, double dy) {
  using appkit::Event;
  const Point start = reachablePoint(view.node(), "drag");
  sendPointerEvent(Event::mouseEvent(appkit::EventType::leftMouseDown, start));
  // A person's drag is a run of moves, not a jump.
  constexpr int steps = 4;
  Point point = start;
  for (int step = 1; step <= steps; ++step) {
    // With 4 steps and dx 40 the moves go to +10, +20, +30 and +40; the release is at the last
    // point.
    point = {start.x + dx * step / steps, start.y + dy * step / steps};
    sendPointerEvent(Event::mouseEvent(appkit::EventType::leftMouseDragged, point));
  }
  sendPointerEvent(Event::mouseEvent(appkit::EventType::leftMouseUp, point));
}

void Inspector::scroll(const ViewRef& view, double dx, double dy) {
  const Point point = reachablePoint(view.node(), "scroll");
  sendPointerEvent(appkit::Event::scrollWheelEvent(point, dx, dy));
}

Point Inspector::linkPoint(const ViewRef& text, const std::string& linkText) const {
  const auto* spec = text.primitive<detail::TextSpec>();
  if (!spec) throw InspectionError("not a text: " + text.typeName() + " in:\n" + dump());
  // Called only for its checks; the point it returns is not used.
  reachablePoint(text.node(), "point at a link in");
  // Neighbouring runs with one link (styled differently) are one link: the first whose characters
  // include `linkText`, as a byte range of the text.
  const auto& shown = spec->attributedString();
  struct Stretch {
    std::optional<std::string> link;
    std::size_t start = 0, end = 0;
  };
  std::optional<Stretch> found;
  Stretch current;
  // A stretch is recorded when it carries a link, contains linkText, and no stretch was found
  // before it.
  auto close = [&] {
    const std::string_view characters(shown.characters());
    if (!found && current.link &&
        characters.substr(current.start, current.end - current.start).find(linkText) !=
            std::string_view::npos)
      found = current;
  };
  for (const auto& run : shown.runs()) {
    const auto& link = shown.attributes(run).link;
    // Runs that share a link merge into one stretch; for example, runs [0,3) and [3,7) with link A
    // and then [7,9) with no link give one stretch from 0 to 7.
    if (link != current.link) {
      close();
      current = Stretch{link, run.start, run.start};
    }
    current.end = run.start + run.length;
  }
  close();
  if (!found) throw InspectionError("no link showing \"" + linkText + "\" in:\n" + dump());
  // A link whose target does not parse as a URL fails here rather than at the click.
  if (!foundation::URL::parse(*found->link))
    throw InspectionError("the link \"" + *found->link + "\" makes no URL");
  // A person clicks the link's characters where they are drawn and can be seen.
  const Rect laidOut = *hosting_->frame(text.node());
  const Rect drawn = *hosting_->drawnFrame(text.node());
  const Rect visible = *hosting_->visibleFrame(text.node());
  for (const auto& box : hosting_->layout().characterBoxes(text.node())) {
    // Boxes starting outside the stretch, and empty ones, are skipped.
    if (box.start < found->start || box.start >= found->end || box.frame.width() <= 0) continue;
    const Point point{box.frame.midX() + drawn.minX() - laidOut.minX(),
                      box.frame.midY() + drawn.minY() - laidOut.minY()};
    // The first box that can be seen and reaches the text by hit test is used; the others are
    // tried in order.
    if (!visible.contains(point) || !reaches(hosting_->hitAt(point).node, text.node())) continue;
    return hosting_->convertPointToView(point, nullptr);
  }
  throw InspectionError("the link \"" + *found->link + "\" is not drawn where it can be reached in:\n" +
                        dump());
}

void Inspector::tapLink(const ViewRef& text, const std::string& linkText) {
  click(linkPoint(text, linkText));
}

namespace {
// The field may be a text input itself or contain one, and the first in preorder is used; the dump
// is passed in and built before the check.
const detail::TextInputSpec& inputOf(const ViewRef& field, const std::string& dumped) {
  auto* spec = field.primitive<detail::TextInputSpec>();
  if (!spec) {
    auto inner = field.findAll(ViewQuery(
        "text input", [](const Node& node) { return node.primitiveAs<detail::TextInputSpec>() != nullptr; }));
    if (!inner.empty()) spec = inner.front().primitive<detail::TextInputSpec>();
  }
  if (!spec) throw InspectionError("not a text field: " + field.typeName() + " in:\n" + dumped);
  return *spec;
}
}  // namespace

void Inspector::type(const ViewRef& field, const std::string& text) {
  const auto& input = inputOf(field, dump());
  // A disabled field is left alone without an error, but a view that is not a field still throws
  // above.
  if (!field.isEnabled()) return;
  // Appends to the field's bound text directly rather than sending key events; setText replaces
  // it.
  input.text.set(input.text.get() + text);
  settle();
}

void Inspector::setText(const ViewRef& field, const std::string& text) {
  const auto& input = inputOf(field, dump());
  if (!field.isEnabled()) return;
  input.text.set(text);
  settle();
}

void Inspector::select(const ViewRef& picker, const std::string& option) {
  auto* spec = picker.primitive<detail::PickerSpec>();
  if (!spec) throw InspectionError("not a picker: " + picker.typeName() + " in:\n" + dump());
  auto it = std::find(spec->optionTitles.begin(), spec->optionTitles.end(), option);
  if (it == spec->optionTitles.end()) throw InspectionError("no option \"" + option + "\" in:\n" + dump());
  const auto index = static_cast<std::size_t>(it - spec->optionTitles.begin());
  // Checks that the picker can be reached and supplies the height to click at.
  const Point centre = reachablePoint(picker.node(), "choose from");
  const auto control = hosting_->platformView(picker.node());
  if (auto segments = std::dynamic_pointer_cast<appkit::SegmentedControl>(control)) {
    // The segment's centre, where the segments are drawn.
    const Rect drawn = segments->convertRectToView(segments->bounds(), nullptr);
    const double width =
        drawn.width() / static_cast<double>(std::max<std::size_t>(1, segments->segmentCount()));
    click(Point{drawn.minX() + width * (static_cast<double>(index) + 0.5), centre.y});
    return;
  }
  if (!control) throw InspectionError("the picker has no control to click: " + describe(picker.node()));
  // The pop-up button is drawn after the title: a click at its centre opens the menu.
  const Rect drawn = control->convertRectToView(control->bounds(), nullptr);
  click(Point{drawn.midX(), drawn.midY()});
  if (!appkit::MenuWindow::current()) {
    // A disabled picker returns quietly; an enabled one that opens no menu throws.
    if (!picker.isEnabled()) return;  // a disabled picker opens no menu
    throw InspectionError("no menu opened at " + describe(picker.node()) + " in:\n" + dump());
  }
  chooseInOpenMenu(option);
}

void Inspector::choose(const ViewRef& menu, const std::string& item) {
  // A menu with no children is rejected together with non-menus.
  if (!isMenu(menu.node()) || menu.node().children().empty()) {
    throw InspectionError("not a menu: " + menu.typeName() + " in:\n" + dump());
  }
  click(reachablePoint(menu.node(), "open"));
  if (!appkit::MenuWindow::current()) {
    if (!menu.isEnabled()) return;  // a disabled menu does not open
    throw InspectionError("no menu opened at " + describe(menu.node()) + " in:\n" + dump());
  }
  chooseInOpenMenu(item);
}

void Inspector::chooseInOpenMenu(const std::string& item) {
  auto menu = appkit::MenuWindow::current();
  const auto& items = menu->menu()->items();
  const auto found = std::find_if(items.begin(), items.end(), [&](const auto& candidate) {
    // Separators are skipped, and the first item whose title matches exactly is chosen.
    return !candidate->isSeparatorItem() && candidate->title() == item;
  });
  if (found == items.end()) {
    // The menu is closed and the graph settled before throwing, so no open menu outlives the
    // failure.
    menu->close();
    settle();
    throw InspectionError("no item \"" + item + "\" in the menu in:\n" + dump());
  }
  // Pressed and released over the item's row, where the open menu draws it.
  const auto row = menu->menuView().rectOfItem(static_cast<std::size_t>(found - items.begin()));
  const Point point = menu->menuView().convertPointToView({row.midX(), row.midY()}, nullptr);
  using appkit::Event;
  // The press goes to the menu's window, not to the hosting view's window.
  appkit::dispatchEvent(Event::mouseEvent(appkit::EventType::leftMouseDown, point), menu);
  appkit::dispatchEvent(Event::mouseEvent(appkit::EventType::leftMouseUp, point), menu);
  settle();
  // A disabled item leaves the menu open; a person closes it with Escape.
  if (appkit::MenuWindow::current() == menu) {
    appkit::dispatchEvent(keyPress("escape", appkit::ModifierFlags{}));
    settle();
  }
}

void Inspector::focus(const ViewRef& field) {
  const FocusedModifier* target = nullptr;
  for (auto* m : field.modifiers()) {
    // Modifiers run from outermost to innermost, so the innermost focus modifier wins.
    if (auto* focused = dynamic_cast<const FocusedModifier*>(m)) target = focused;
  }
  if (!target) throw InspectionError("no focus connection at " + field.typeName() + " in:\n" + dump());
  for (const auto& other : findAll(ViewQuery(
           "focused", [](const Node& node) { return node.modifierAs<FocusedModifier>() != nullptr; }))) {
    auto* m = other.node().modifierAs<FocusedModifier>();
    // Every other focused view is cleared before the target is focused, so at most one holds focus
    // afterwards.
    if (m != target && m->isFocused()) m->setFocused(false);
  }
  target->setFocused(true);
  settle();
}

void Inspector::submit(const ViewRef& field) {
  // Only checks that the view is a text field; the result is discarded.
  inputOf(field, dump());
  for (const Node* current = &field.node(); current; current = current->parent()) {
    // Every submit action from the field up to the root runs, the nearest first.
    if (auto* m = current->modifierAs<SubmitModifier>(); m && m->action) m->action();
  }
  settle();
}

bool Inspector::pressKey(const std::string& key, EventModifiers modifiers) {
  // Returns whether some responder took the key.
  const bool isTaken = appkit::dispatchEvent(keyPress(key, modifierFlags(modifiers)));
  settle();
  return isTaken;
}

void Inspector::press(std::uint16_t keyCode, appkit::ModifierFlags modifiers,
                      std::optional<std::string> characters) {
  // Characters not given come from charactersOf, which may be empty.
  appkit::dispatchEvent(appkit::Event::keyEvent(appkit::EventType::keyDown, keyCode, modifiers,
                                                characters.value_or(charactersOf(keyCode, modifiers))));
  settle();
}

void Inspector::pressReturn(appkit::ModifierFlags modifiers) { press(appkit::KeyCode::returnKey, modifiers); }

void Inspector::pressTab() { press(appkit::KeyCode::tab); }

void Inspector::pressShiftTab() { press(appkit::KeyCode::tab, appkit::ModifierFlags::shift); }

void Inspector::typeText(const std::string& text) {
  // Each Unicode scalar is sent as its own key press; a newline becomes Return.
  for (char32_t scalar : foundation::unicodeScalars(text)) {
    const auto character = foundation::utf8(scalar);
    if (scalar == U'\n') {
      pressReturn();
    } else {
      // Letters and the like have key codes of their own; the controls read the characters.
      press(0, {}, character);
    }
  }
}

std::shared_ptr<appkit::View> Inspector::firstResponder() const { return appkit::firstResponder(*eventWindow()); }

bool Inspector::hasFocus(const ViewRef& view) const {
  const auto focused = firstResponder();
  const auto realised = platformView(view);
  // The view has focus when the first responder is its platform view or lies inside it.
  return focused && realised && focused->isDescendantOf(*realised);
}

void Inspector::settle() {
  // Drains the run loop and updates the graph, up to 100 rounds; it stops once no update is needed
  // and otherwise returns quietly after the last round.
  for (int round = 0; round < 100; ++round) {
    foundation::RunLoop::main().runUntilIdle();
    if (!hosting_->graph().needsUpdate()) return;
    hosting_->graph().update();
  }
}

}  // namespace ui::testing
