/*
 * Builds the modifier values behind AnyView's chainable methods, and the text that dumps show for
 * them. Each method fills a fresh modifier and wraps the current spec in a ModifiedSpec, leaving
 * the receiver unchanged, so calls chain from the inside out. Styling values go through
 * environmentChange, which makes the value once and writes it into the subtree's environment. The
 * describe helpers turn colours, shapes, fonts and numbers into dump text. A thread-local slot
 * holds the animation of the withAnimation transaction that is running.
 */
#include "platform/ui/view.h"

#include <fmt/format.h>

#include "platform/ui/views.h"

namespace ui {

namespace {

// Uses fmt's default formatting, the shortest text that reads back as the same value: 4.0 gives
// "4" and 0.25 gives "0.25".
std::string number(double value) { return fmt::format("{}", value); }

// Colours read as they were made: system and catalogue colours by name, light/dark pairs as both,
// others as sRGB components; an opacity factor is added when it is not 1.
std::string describeColor(const Color& color) {
  std::string text;
  switch (color.kind()) {
    case Color::Kind::system:
      text = systemColorName(*color.systemColor());
      break;
    case Color::Kind::catalog:
      text = *color.colorName();
      break;
    case Color::Kind::dynamic:
      // Each side of a light/dark pair is described by recursion. A pair of two system colours
      // reads "light <name> dark <name>", and any opacity factor of the pair itself is added after
      // both sides.
      text = "light " + describeColor(*color.lightColor()) + " dark " + describeColor(*color.darkColor());
      break;
    // Any other colour is read through its light-scheme resolution, as components. It returns
    // here, so the suffix below applies only to system, catalogue and paired colours.
    default: {
      auto resolved = color.resolved(ColorScheme::light);
      // Opacity 1 gives the three-component rgb form. Any other value, e.g. 0.5, gives rgba with
      // the opacity as the fourth component.
      text = resolved.opacity == 1
                 ? fmt::format("rgb({}, {}, {})", resolved.red, resolved.green, resolved.blue)
                 : fmt::format("rgba({}, {}, {}, {})", resolved.red, resolved.green, resolved.blue,
                               resolved.opacity);
      return text;
    }
  }
  // Example: a system colour with factor 0.5 gets " opacity 0.5" after its name.
  if (color.opacityFactor() != 1) text += fmt::format(" opacity {}", color.opacityFactor());
  return text;
}

std::string describeShape(const ShapeOutline& shape) {
  switch (shape.kind) {
    case ShapeOutline::Kind::rectangle:
      return "Rectangle";
    case ShapeOutline::Kind::circle:
      return "Circle";
    case ShapeOutline::Kind::ellipse:
      return "Ellipse";
    case ShapeOutline::Kind::capsule:
      return "Capsule";
    case ShapeOutline::Kind::roundedRectangle:
      // Only rounded rectangles carry parameters. Radius 8 with continuous corners reads
      // "RoundedRectangle(8, continuous)"; with any other corner style it reads
      // "RoundedRectangle(8)".
      return fmt::format("RoundedRectangle({}{})", shape.cornerRadius,
                         shape.cornerStyle == CornerStyle::continuous ? ", continuous" : "");
  }
  // Reached only for a kind value outside the listed enumerators.
  return "Shape";
}

std::string describeFont(const Font& font) {
  // These three tables are indexed by the enums' underlying values, so each must list its names in
  // its enum's declaration order.
  static constexpr const char* weights[] = {"ultraLight", "thin", "light", "regular", "medium",
                                            "semibold",   "bold", "heavy", "black"};
  static constexpr const char* designs[] = {"default", "monospaced", "serif", "rounded"};
  static constexpr const char* styles[] = {"largeTitle", "title",       "title2",  "title3",
                                           "headline",   "subheadline", "body",    "callout",
                                           "footnote",   "caption",     "caption2"};
  std::string base;
  // A text style wins over kind and size: a body font reads "body" followed by weight and design,
  // with no size.
  if (auto style = font.textStyleValue()) {
    base = styles[static_cast<int>(*style)];
  } else if (font.kind() == Font::Kind::system) {
    base = fmt::format("system {}", font.size());
  } else {
    base = fmt::format("\"{}\" {}", font.name(), font.size());
  }
  // Example: a 13-point system font of regular weight and default design, not italic, reads
  // "system 13 regular default".
  return fmt::format("{} {} {}{}", base, weights[static_cast<int>(font.weight())],
                     designs[static_cast<int>(font.design())], font.isItalic() ? " italic" : "");
}

// Returns a mutable pointer, so callers can fill fields before it converts to the const Modifier
// pointer that modifier() takes.
template <class M>
std::shared_ptr<M> make() {
  return std::make_shared<M>();
}

}  // namespace

namespace detail {

// Each overload formats with fmt's default for its type. describeValue in the header picks the
// overload, widening other integer types to long long or unsigned long long first.
std::string describeNumber(char value) { return fmt::format("{}", value); }
std::string describeNumber(long long value) { return fmt::format("{}", value); }
std::string describeNumber(unsigned long long value) { return fmt::format("{}", value); }
std::string describeNumber(float value) { return fmt::format("{}", value); }
std::string describeNumber(double value) { return fmt::format("{}", value); }
std::string describeNumber(long double value) { return fmt::format("{}", value); }
// These wrappers let header templates and other files reach the describers that are local to this
// file.
std::string describeColorValue(const Color& color) { return describeColor(color); }
std::string describeShapeValue(const ShapeOutline& shape) { return describeShape(shape); }
std::string describeFontValue(const Font& font) { return describeFont(font); }
}  // namespace detail

namespace {
// Each thread has its own slot, so an animation set by withAnimation on one thread is never seen
// by another. The slot is empty outside any transaction.
thread_local std::optional<Animation> transactionAnimation;
}

void withAnimation(const Animation& animation, const std::function<void()>& change) {
  // Saving and restoring the outer value lets transactions nest. Inside withAnimation(a, ...), a
  // nested withAnimation(b, ...) runs its change with b, and once it returns the rest of the outer
  // change sees a again.
  auto outer = transactionAnimation;
  transactionAnimation = animation;
  try {
    change();
  } catch (...) {
    // Restores before rethrowing, so a change that throws does not leave its animation on later
    // changes made on this thread.
    transactionAnimation = outer;
    throw;
  }
  transactionAnimation = outer;
}

std::optional<Animation> currentTransactionAnimation() { return transactionAnimation; }

// Delegates to the template constructor, so the empty view is held in a CompositeSpec like any
// other view.
AnyView::AnyView() : AnyView(EmptyView()) {}

// A colour gets a ColorSpec directly rather than going through the View template constructor.
AnyView::AnyView(const Color& color) : spec_(std::make_shared<detail::ColorSpec>(color)) {}

AnyView AnyView::modifier(std::shared_ptr<const detail::Modifier> modifier) const {
  // The new ModifiedSpec shares the receiver's spec by pointer. The receiver keeps its own spec,
  // so one view can be modified several ways, and the modifier called last ends up outermost.
  return AnyView(std::make_shared<detail::ModifiedSpec>(std::move(modifier), spec_));
}

// Leaves `length` empty when none is given. padding() and padding(double) both end here with
// Edges::all.
AnyView AnyView::padding(Edges edges, std::optional<double> length) const {
  auto m = make<PaddingModifier>();
  m->edges = edges;
  m->length = length;
  return modifier(std::move(m));
}

// Sets only edgeInsets; edges and length keep the modifier's defaults.
AnyView AnyView::padding(const EdgeInsets& insets) const {
  auto m = make<PaddingModifier>();
  m->edgeInsets = insets;
  return modifier(std::move(m));
}

AnyView AnyView::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
  auto m = make<FrameModifier>();
  m->width = width;
  m->height = height;
  m->alignment = alignment;
  return modifier(std::move(m));
}

// Copies the caller's whole modifier as it stands, for frames that use fields the width/height
// overload does not set.
AnyView AnyView::frame(const FrameModifier& flexible) const {
  return modifier(std::make_shared<FrameModifier>(flexible));
}

AnyView AnyView::fixedSize(bool horizontal, bool vertical) const {
  auto m = make<FixedSizeModifier>();
  m->horizontal = horizontal;
  m->vertical = vertical;
  return modifier(std::move(m));
}

AnyView AnyView::background(AnyView view, Alignment alignment) const {
  auto m = make<BackgroundModifier>();
  // Keeps only the spec pointer, so the background's description is shared with the view passed in
  // rather than copied.
  m->view = view.spec();
  m->alignment = alignment;
  return modifier(std::move(m));
}

AnyView AnyView::overlay(AnyView view, Alignment alignment) const {
  auto m = make<OverlayModifier>();
  // Stored the same way as a background: the overlay's spec is shared.
  m->view = view.spec();
  m->alignment = alignment;
  return modifier(std::move(m));
}

AnyView AnyView::offset(double x, double y) const {
  auto m = make<OffsetModifier>();
  m->x = x;
  m->y = y;
  return modifier(std::move(m));
}

AnyView AnyView::zIndex(double value) const {
  auto m = make<ZIndexModifier>();
  m->value = value;
  return modifier(std::move(m));
}

AnyView AnyView::ignoresSafeArea(SafeAreaRegions regions, Edges edges) const {
  auto m = make<IgnoresSafeAreaModifier>();
  m->regions = regions;
  m->edges = edges;
  return modifier(std::move(m));
}

AnyView AnyView::transition(Transition transition) const {
  auto m = make<TransitionModifier>();
  m->transition = transition;
  return modifier(std::move(m));
}

namespace {
// Sets the value of one key for the modified view's subtree. The value is made once, with the modifier,
// and every evaluation of the subtree shares it rather than copying it (a table's cells are thousands).
template <EnvironmentKey K>
struct KeyedEnvironmentModifier final : detail::Modifier {
  // Callers in this file pass string literals, so a pointer is enough; name() builds a string from
  // it on each call.
  const char* label = "";
  std::string description;
  // Made once per modifier. Every environment this modifier transforms shares this one value
  // through setShared.
  std::shared_ptr<const typename K::Value> value;
  std::string name() const override { return label; }
  std::string describe() const override { return description; }
  // One identity with the environment modifiers of every other key, as when they were all of one kind.
  std::type_index identityType() const override { return typeid(EnvironmentModifier); }
  void transformEnvironment(EnvironmentValues& environment) const override {
    environment.setShared<K>(value);
  }
};

template <EnvironmentKey K>
AnyView environmentChange(const AnyView& view, const char* label, std::string description,
                          typename K::Value value) {
  auto m = make<KeyedEnvironmentModifier<K>>();
  m->label = label;
  // The description is formatted when the modifier is made, not when a dump reads it. For example,
  // lineSpacing(4) stores "lineSpacing(4)".
  m->description = std::move(description);
  m->value = std::make_shared<const typename K::Value>(std::move(value));
  return view.modifier(std::move(m));
}
}  // namespace

AnyView AnyView::foregroundStyle(const Color& color) const {
  return environmentChange<ForegroundStyleKey>(*this, "foregroundStyle",
                                               "foregroundStyle(" + describeColor(color) + ")", color);
}

AnyView AnyView::font(const Font& font) const {
  return environmentChange<FontKey>(*this, "font", "font(" + describeFont(font) + ")", font);
}

AnyView AnyView::lineSpacing(double spacing) const {
  return environmentChange<LineSpacingKey>(*this, "lineSpacing", "lineSpacing(" + number(spacing) + ")",
                                           spacing);
}

AnyView AnyView::multilineTextAlignment(TextAlignment alignment) const {
  // Indexed by TextAlignment's value, so the names follow its declaration order; the button and
  // picker style tables below follow the same rule.
  static constexpr const char* names[] = {"leading", "center", "trailing"};
  return environmentChange<MultilineTextAlignmentKey>(
      *this, "multilineTextAlignment",
      fmt::format("multilineTextAlignment({})", names[static_cast<int>(alignment)]), alignment);
}

AnyView AnyView::buttonStyle(ButtonStyle style) const {
  static constexpr const char* names[] = {"automatic", "plain", "bordered", "borderless", "link"};
  return environmentChange<ButtonStyleKey>(
      *this, "buttonStyle", fmt::format("buttonStyle({})", names[static_cast<int>(style)]), style);
}

AnyView AnyView::pickerStyle(PickerStyle style) const {
  static constexpr const char* names[] = {"automatic", "menu", "segmented"};
  return environmentChange<PickerStyleKey>(
      *this, "pickerStyle", fmt::format("pickerStyle({})", names[static_cast<int>(style)]), style);
}

AnyView AnyView::searchable(const Binding<std::string>& text) const {
  auto m = make<SearchableModifier>();
  m->text = text;
  return modifier(std::move(m));
}

AnyView AnyView::textSelection(bool isEnabled) const {
  return environmentChange<IsTextSelectionEnabledKey>(
      *this, "textSelection", fmt::format("textSelection({})", isEnabled ? "enabled" : "disabled"),
      isEnabled);
}

AnyView AnyView::disabled(bool isDisabled) const {
  // Uses the plain EnvironmentModifier with a closure rather than the keyed form. fmt writes the
  // flag as true or false, so the dump reads "disabled(true)".
  auto m = make<EnvironmentModifier>();
  m->label = "disabled";
  m->description = fmt::format("disabled({})", isDisabled);
  // A disabled ancestor disables the whole subtree; enabling below it does not re-enable.
  m->transform = [isDisabled](EnvironmentValues& environment) {
    if (isDisabled) environment.set<IsEnabledKey>(false);
  };
  return modifier(std::move(m));
}

AnyView AnyView::clipShape(const ShapeOutline& shape) const {
  auto m = make<ClipShapeModifier>();
  m->shape = shape;
  return modifier(std::move(m));
}

// A Shape is clipped by its outline, so both overloads build the same kind of modifier.
AnyView AnyView::clipShape(const Shape& shape) const { return clipShape(shape.outline()); }

AnyView AnyView::opacity(double value) const {
  auto m = make<OpacityModifier>();
  m->opacity = value;
  return modifier(std::move(m));
}

AnyView AnyView::shadow(const Color& color, double radius, double x, double y) const {
  auto m = make<ShadowModifier>();
  m->color = color;
  m->radius = radius;
  m->x = x;
  m->y = y;
  return modifier(std::move(m));
}

AnyView AnyView::onHover(std::function<void(bool)> action) const {
  // These action modifiers store their callbacks unchanged. Calling them is left to whatever reads
  // the modifier.
  auto m = make<HoverModifier>();
  m->action = std::move(action);
  return modifier(std::move(m));
}

AnyView AnyView::onAppear(std::function<void()> action) const {
  auto m = make<AppearModifier>();
  m->action = std::move(action);
  return modifier(std::move(m));
}

AnyView AnyView::onDisappear(std::function<void()> action) const {
  auto m = make<DisappearModifier>();
  m->action = std::move(action);
  return modifier(std::move(m));
}

AnyView AnyView::onSubmit(std::function<void()> action) const {
  auto m = make<SubmitModifier>();
  m->action = std::move(action);
  return modifier(std::move(m));
}

AnyView AnyView::help(std::string text) const {
  auto m = make<HelpModifier>();
  m->text = std::move(text);
  return modifier(std::move(m));
}

AnyView AnyView::focused(const Binding<bool>& isFocused) const {
  auto m = make<FocusedModifier>();
  // Both closures hold a copy of the binding. Focus is read and written through it on every call
  // and is never cached in the modifier.
  m->isFocused = [isFocused] { return isFocused.get(); };
  m->setFocused = [isFocused](bool value) { isFocused.set(value); };
  return modifier(std::move(m));
}

AnyView AnyView::keyboardShortcut(std::string key, EventModifiers modifiers) const {
  // Bundles the key and its modifiers into a KeyboardShortcut, so both overloads store the same
  // shape of value.
  return keyboardShortcut(KeyboardShortcut{std::move(key), modifiers});
}

AnyView AnyView::keyboardShortcut(KeyboardShortcut shortcut) const {
  auto m = make<KeyboardShortcutModifier>();
  m->shortcut = std::move(shortcut);
  return modifier(std::move(m));
}

AnyView AnyView::accessibilityLabel(std::string label) const {
  // Label and identifier are stored as given, each in its own modifier type, so a view can carry
  // both.
  auto m = make<AccessibilityLabelModifier>();
  m->label = std::move(label);
  return modifier(std::move(m));
}

AnyView AnyView::accessibilityIdentifier(std::string identifier) const {
  auto m = make<AccessibilityIdentifierModifier>();
  m->identifier = std::move(identifier);
  return modifier(std::move(m));
}

}  // namespace ui
