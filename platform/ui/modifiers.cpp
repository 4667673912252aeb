/*
 * Modifiers of a view are given a readable text (`describe`) and a test of whether they change
 * anything compared with the modifier they replace (`hasSameEffect`). That test goes through
 * `isSameAs`, which matches only modifiers of the same type. Lifecycle hooks (`appeared`,
 * `disappeared`, `evaluated`) put actions on the update context's queue instead of running them
 * during the update. The task and change modifiers keep their state in the node's `modifierState`,
 * a `std::any` that only they read and write. Preference modifiers fill the value asked for a key,
 * and stacked children are ordered for drawing by their z-index.
 */
#include "platform/ui/modifiers.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/ui/view_graph.h"

namespace ui {

namespace detail {
std::string describeColorValue(const Color& color);
std::string describeShapeValue(const ShapeOutline& shape);
}  // namespace detail

namespace {

std::string number(double value) { return fmt::format("{}", value); }

// Gives an empty string when the value is absent, so `joined` leaves it out; infinity is spelled
// out, e.g. an infinite maxWidth gives "maxWidth: infinity".
std::string optionalNumber(const char* label, const std::optional<double>& value) {
  if (!value) return {};
  return fmt::format("{}: {}", label,
                     *value == std::numeric_limits<double>::infinity() ? "infinity" : number(*value));
}

// Skips empty parts and separates the rest with ", ", e.g. {"", "width: 10", "height: 5"} gives
// "width: 10, height: 5"; if every part is empty the result is "".
std::string joined(const std::vector<std::string>& parts) {
  std::string result;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!result.empty()) result += ", ";
    result += part;
  }
  return result;
}

// Sets with a name of their own return it; any other combination lists its edges in the order top,
// leading, bottom, trailing, e.g. top with leading gives "top, leading".
std::string edgesName(Edges edges) {
  switch (edges) {
    case Edges::all:
      return "all";
    case Edges::horizontal:
      return "horizontal";
    case Edges::vertical:
      return "vertical";
    case Edges::top:
      return "top";
    case Edges::bottom:
      return "bottom";
    case Edges::leading:
      return "leading";
    case Edges::trailing:
      return "trailing";
  }
  std::vector<std::string> names;
  if (contains(edges, Edges::top)) names.push_back("top");
  if (contains(edges, Edges::leading)) names.push_back("leading");
  if (contains(edges, Edges::bottom)) names.push_back("bottom");
  if (contains(edges, Edges::trailing)) names.push_back("trailing");
  return joined(names);
}

// The table is indexed by the curve's underlying value, so its order has to follow the
// enumeration's. Spring adds its three parameters, and other curves except the default add their
// duration, e.g. linear 0.3 with a delay of 1 gives "linear(0.3).delay(1)".
std::string animationText(const Animation& animation) {
  static constexpr const char* curves[] = {"default", "linear", "easeIn", "easeOut", "easeInOut", "spring"};
  std::string text = curves[static_cast<int>(animation.curve)];
  if (animation.curve == Animation::Curve::spring) {
    text += fmt::format("(response: {}, dampingFraction: {}, blendDuration: {})", animation.response,
                        animation.dampingFraction, animation.blendDuration);
  } else if (animation.curve != Animation::Curve::defaultCurve) {
    text += fmt::format("({})", animation.duration);
  }
  if (animation.delaySeconds != 0) text += fmt::format(".delay({})", animation.delaySeconds);
  if (animation.repeatsForever)
    text += fmt::format(".repeatForever(autoreverses: {})", animation.autoreverses);
  if (animation.repeatCount) {
    text += fmt::format(".repeatCount({}, autoreverses: {})", *animation.repeatCount, animation.autoreverses);
  }
  return text;
}

// Compares a modifier with the one it replaces when both are of one type.
template <class M, class Same>
bool isSameAs(const M& current, const detail::Modifier& previous, const Same& same) {
  // The cast is null when the replaced modifier is of another type, so modifiers of different
  // types never count as having the same effect.
  const auto* other = dynamic_cast<const M*>(&previous);
  return other && same(current, *other);
}

// Held in the node's modifier state; `id` decides whether a later evaluation restarts the work.
struct TaskRun {
  std::any id;
  concurrency::Task<void> task;
};

// Cancels the task already held before replacing it; without this the old work would go on running
// beside the new one.
void startTask(const TaskModifier& modifier, detail::Node& node) {
  auto& state = node.modifierState();
  if (auto* run = std::any_cast<TaskRun>(&state)) run->task.cancel();
  state = TaskRun{modifier.id, concurrency::Task<void>(modifier.place, modifier.work, modifier.priority)};
}

}  // namespace

// Explicit edge insets take precedence; otherwise e.g. top with length 8 gives "padding(top: 8)",
// and all edges with no length gives "padding(default)".
std::string PaddingModifier::describe() const {
  if (edgeInsets) {
    return "padding(top: " + number(edgeInsets->top) + ", leading: " + number(edgeInsets->leading) +
           ", bottom: " + number(edgeInsets->bottom) + ", trailing: " + number(edgeInsets->trailing) + ")";
  }
  auto value = length ? number(*length) : std::string("default");
  if (edges == Edges::all) return "padding(" + value + ")";
  return "padding(" + edgesName(edges) + ": " + value + ")";
}

// Explicit insets win; otherwise the one length (or `defaultPadding` when none is set) goes to
// each edge in `edges`, and the edges outside the set keep EdgeInsets' own value.
EdgeInsets PaddingModifier::insets() const {
  if (edgeInsets) return *edgeInsets;
  double value = length.value_or(defaultPadding);
  EdgeInsets result;
  if (contains(edges, Edges::top)) result.top = value;
  if (contains(edges, Edges::leading)) result.leading = value;
  if (contains(edges, Edges::bottom)) result.bottom = value;
  if (contains(edges, Edges::trailing)) result.trailing = value;
  return result;
}

// Only the bounds that are set appear, in this order; alignment is not part of the text although
// `hasSameEffect` compares it.
std::string FrameModifier::describe() const {
  return "frame(" +
         joined({optionalNumber("width", width), optionalNumber("height", height),
                 optionalNumber("minWidth", minWidth), optionalNumber("idealWidth", idealWidth),
                 optionalNumber("maxWidth", maxWidth), optionalNumber("minHeight", minHeight),
                 optionalNumber("idealHeight", idealHeight), optionalNumber("maxHeight", maxHeight)}) +
         ")";
}

std::string FixedSizeModifier::describe() const {
  return fmt::format("fixedSize(horizontal: {}, vertical: {})", horizontal, vertical);
}

std::string ClipShapeModifier::describe() const {
  return "clipShape(" + detail::describeShapeValue(shape) + ")";
}

std::string OpacityModifier::describe() const { return "opacity(" + number(opacity) + ")"; }

std::string OffsetModifier::describe() const { return fmt::format("offset(x: {}, y: {})", x, y); }

std::string ZIndexModifier::describe() const { return "zIndex(" + number(value) + ")"; }

std::string ShadowModifier::describe() const {
  return fmt::format("shadow({}, radius: {}, x: {}, y: {})", detail::describeColorValue(color), radius, x, y);
}

std::string AnimationModifier::describe() const {
  return fmt::format("animation({}, value: {})", animation ? animationText(*animation) : "none", value);
}

std::string HelpModifier::describe() const { return fmt::format("help(\"{}\")", text); }

// The modifier keys appear as the integer of their flag set, not as names.
std::string KeyboardShortcutModifier::describe() const {
  return fmt::format("keyboardShortcut(\"{}\", modifiers: {})", shortcut.key,
                     static_cast<int>(shortcut.modifiers));
}

std::string AccessibilityLabelModifier::describe() const {
  return fmt::format("accessibilityLabel(\"{}\")", label);
}

std::string AccessibilityIdentifierModifier::describe() const {
  return fmt::format("accessibilityIdentifier(\"{}\")", identifier);
}

std::string FocusedModifier::describe() const {
  return fmt::format("focused({})", isFocused() ? "yes" : "no");
}

// Reads the binding's current value at the moment of describing.
std::string SearchableModifier::describe() const { return fmt::format("searchable(\"{}\")", text.get()); }

std::string IdModifier::describe() const { return "id(" + text + ")"; }

// The action is queued on the context, so it runs after the update rather than in the middle of
// it.
void AppearModifier::appeared(detail::Node&, detail::UpdateContext& context) const {
  if (action) context.enqueue(action);
}

void DisappearModifier::disappeared(detail::Node&, detail::UpdateContext& context) const {
  if (action) context.enqueue(action);
}

// The first evaluation, or one with no state stored, only records the value. Later, a different
// value is stored before the action is queued with copies of the old and new values. For example,
// 1 then 2 queues action(1, 2), and 2 again queues nothing.
void ChangeModifier::evaluated(detail::Node& node, detail::UpdateContext& context, bool isNew) const {
  auto& previous = node.modifierState();
  if (isNew || !previous.has_value()) {
    previous = value;
    return;
  }
  if (isEqual(previous, value)) return;
  auto oldValue = previous;
  previous = value;
  auto newValue = value;
  auto run = action;
  context.enqueue([run, oldValue, newValue] { run(oldValue, newValue); });
}

// A new node or one not yet shown is skipped, because `appeared` starts its task. A running task
// with an equal id keeps going; any other id cancels it and starts the work again.
void TaskModifier::evaluated(detail::Node& node, detail::UpdateContext&, bool isNew) const {
  if (isNew || !node.hasAppeared()) return;
  auto* run = std::any_cast<TaskRun>(&node.modifierState());
  if (run && isEqual(run->id, id)) return;
  startTask(*this, node);
}

void TaskModifier::appeared(detail::Node& node, detail::UpdateContext&) const { startTask(*this, node); }

// Clearing the state after cancelling means the next appearance starts the work afresh instead of
// comparing with a stale id.
void TaskModifier::disappeared(detail::Node& node, detail::UpdateContext&) const {
  if (auto* run = std::any_cast<TaskRun>(&node.modifierState())) run->task.cancel();
  node.modifierState().reset();
}

// Replaces whatever value was already gathered for the key asked.
void PreferenceModifier::preference(const detail::PreferenceKeyOps& asked,
                                    std::optional<std::any>& result) const {
  if (asked.key == key.key) result = value;
}

// Starts from the key's default when nothing was gathered yet, then changes the value in place.
void TransformPreferenceModifier::preference(const detail::PreferenceKeyOps& asked,
                                             std::optional<std::any>& result) const {
  if (asked.key != key.key) return;
  if (!result) result = key.defaultValue();
  transform(*result);
}

bool PaddingModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) {
    // Compares all three fields, since `insets` reads the edge insets first and falls back to
    // edges and length.
    return a.edges == b.edges && a.length == b.length && a.edgeInsets == b.edgeInsets;
  });
}

bool FrameModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) {
    return a.width == b.width && a.height == b.height && a.minWidth == b.minWidth &&
           a.idealWidth == b.idealWidth && a.maxWidth == b.maxWidth && a.minHeight == b.minHeight &&
           a.idealHeight == b.idealHeight && a.maxHeight == b.maxHeight && a.alignment == b.alignment;
  });
}

bool FixedSizeModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) {
    return a.horizontal == b.horizontal && a.vertical == b.vertical;
  });
}

// The attached view is a child of the modified view, which answers for its own changes.
bool BackgroundModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) { return a.alignment == b.alignment; });
}

bool OverlayModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) { return a.alignment == b.alignment; });
}

bool ClipShapeModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) { return a.shape == b.shape; });
}

bool OpacityModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) { return a.opacity == b.opacity; });
}

bool OffsetModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) { return a.x == b.x && a.y == b.y; });
}

bool ZIndexModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) { return a.value == b.value; });
}

bool ShadowModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) {
    return a.color == b.color && a.radius == b.radius && a.x == b.x && a.y == b.y;
  });
}

bool HelpModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) { return a.text == b.text; });
}

bool AccessibilityLabelModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) { return a.label == b.label; });
}

bool AccessibilityIdentifierModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) { return a.identifier == b.identifier; });
}

bool IdModifier::hasSameEffect(const detail::Modifier& previous) const {
  // Both the identity and its text must match.
  return isSameAs(*this, previous,
                  [](const auto& a, const auto& b) { return a.identity == b.identity && a.text == b.text; });
}

// Values are compared with the key's own `isEqual`, which is only used once the keys are known to
// be the same.
bool PreferenceModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) {
    return a.key.key == b.key.key && a.key.isEqual(a.value, b.value);
  });
}

// The handler changes nothing that is shown; the graph calls the one in place when the value changes.
bool PreferenceChangeModifier::hasSameEffect(const detail::Modifier& previous) const {
  return isSameAs(*this, previous, [](const auto& a, const auto& b) { return a.key.key == b.key.key; });
}

// Children without a z-index count as 0. The stable sort keeps equal indices in their source
// order, and when no child has an index the sort is skipped. For example, A, B (1) and C (-1) draw
// as C, A, B.
std::vector<const detail::Node*> detail::childrenInDrawingOrder(const Node& stack) {
  std::vector<std::pair<double, const Node*>> order;
  bool hasIndex = false;
  for (const auto& child : stack.children()) {
    double index = 0;
    if (auto* m = child->modifierAs<ZIndexModifier>()) {
      index = m->value;
      hasIndex = true;
    }
    order.emplace_back(index, child.get());
  }
  if (hasIndex) {
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  std::vector<const Node*> children;
  children.reserve(order.size());
  for (const auto& [index, child] : order) children.push_back(child);
  return children;
}

}  // namespace ui
