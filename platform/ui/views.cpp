/*
 * Builds the description objects behind the built-in views and the free functions and classes that
 * make them. Each constructor or factory fills a spec from `detail`, wraps it in an `AnyView` and
 * holds subviews as `Child` entries of spec pointers. Image, shape and spacer modifiers copy the
 * spec and change the copy; `Text` changes its own spec in place when no other view holds it. Text
 * specs join neighbouring runs of characters and build the joined string and selection offsets
 * only when pictures part them. The `describe` methods render each spec as one line for dumps, and
 * localized titles come from the main bundle, with placeholders filled by `formatLocalized`.
 */
#include "platform/ui/views.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/foundation/bundle.h"
#include "platform/ui/image_modifiers.h"
#include "platform/ui/state.h"

namespace ui {

namespace detail {

std::string describeColorValue(const Color& color);
std::string describeShapeValue(const ShapeOutline& shape);

// Children made this way carry no id, unlike those `identifiedViews` makes with `identityHash`, so
// nothing but their position tells them apart.
std::vector<Child> childrenOf(const std::vector<AnyView>& views) {
  std::vector<Child> result;
  result.reserve(views.size());
  for (const auto& view : views) result.push_back(Child{view.spec(), std::nullopt});
  return result;
}

// Runs are joined here rather than by callers, so `concatenation` and `+` can pass every piece's
// segments through unchanged and still end with one run between each pair of pictures.
TextSpec::TextSpec(std::vector<Segment> segments) {
  // Room for the segments that remain once neighbouring runs of characters are joined, and no more.
  std::size_t kept = 0;
  bool isAfterCharacters = false;
  for (const auto& segment : segments) {
    // A segment needs its own slot when it is a picture, or a run that does not follow another
    // run. Example: [run, run, picture, run] keeps 1 + 0 + 1 + 1 = 3 slots.
    if (segment.image || !isAfterCharacters) ++kept;
    isAfterCharacters = !segment.image;
  }
  segments_.reserve(kept);
  bool hasImages = false;
  for (auto& segment : segments) {
    if (segment.image) {
      hasImages = true;
    } else if (!segments_.empty() && !segments_.back().image) {
      // Joined to an empty run, a long text is taken over whole rather than copied run by run.
      if (segments_.back().text.isEmpty()) {
        segments_.back().text = std::move(segment.text);
      } else {
        segments_.back().text.append(segment.text);
      }
      // A joined run counts as localized only if every run joined into it was.
      segments_.back().isLocalized = segments_.back().isLocalized && segment.isLocalized;
      continue;
    }
    segments_.push_back(std::move(segment));
  }
  // Without pictures at most one segment remains, since every later run was joined into the first,
  // and that segment's text already serves as the whole string.
  if (hasImages) {
    auto joined = std::make_shared<AttributedString>();
    auto selectable = std::make_shared<Selectable>();
    selectable->starts.reserve(segments_.size());
    for (const auto& segment : segments_) {
      joined->append(segment.text);
      selectable->starts.push_back(selectable->characters.size());
      selectable->characters += segment.image ? pictureStandIn : std::string_view(segment.text.characters());
    }
    joined_ = std::move(joined);
    selectable_ = std::move(selectable);
  }
}

const std::string& TextSpec::selectableCharacters() const {
  // Without pictures the selectable characters are the text's own, so no second copy is kept.
  return selectable_ ? selectable_->characters : attributedString().characters();
}

const std::vector<std::size_t>& TextSpec::selectableStarts() const {
  // Static so the returned reference stays valid after the call; without pictures there is at most
  // one segment, starting at 0, and an empty text has none.
  static const std::vector<std::size_t> none, one{0};
  if (selectable_) return selectable_->starts;
  return segments_.empty() ? none : one;
}

std::string TextSpec::string() const { return attributedString().characters(); }

const AttributedString& TextSpec::attributedString() const {
  if (joined_) return *joined_;
  // An empty text returns a shared empty string rather than indexing `front()` of an empty vector.
  if (segments_.empty()) {
    static const AttributedString none;
    return none;
  }
  return segments_.front().text;
}

std::string TextSpec::describe() const {
  // The suffix names only what differs from the defaults: NaN spacing means the environment's, so
  // it adds nothing.
  const std::string kept =
      std::string(keepsItsHeight_ ? ", keeping its height" : "") +
      (std::isnan(lineSpacing_) ? "" : ", lines " + describeNumber(lineSpacing_) + " apart");
  if (!hasImages()) return fmt::format("Text \"{}\"{}", string(), kept);
  // Pictures show where they stand in the line: Text "see " + Image("a.png") + " here".
  std::vector<std::string> pieces;
  bool isAfterCharacters = false;  // whether the last piece is a quoted run that goes on
  for (const auto& segment : segments_) {
    if (segment.image) {
      if (isAfterCharacters) pieces.back() += '"';
      pieces.push_back(segment.image->describe());
      isAfterCharacters = false;
    } else if (!segment.text.isEmpty()) {
      if (!isAfterCharacters) pieces.emplace_back("\"");
      pieces.back() += segment.text.characters();
      isAfterCharacters = true;
    }
  }
  if (isAfterCharacters) pieces.back() += '"';
  return fmt::format("Text {}{}", fmt::join(pieces, " + "), kept);
}

std::string ImageSpec::describe() const {
  // Only a system symbol gets a prefix; bundle and bitmap images both describe as `Image("name")`,
  // told apart by the suffixes below.
  const char* kind = source == Source::systemSymbol ? "systemName: " : "";
  std::string text = fmt::format("Image({}\"{}\")", kind, name);
  if (bundleDirectory) text += fmt::format(" bundle \"{}\"", bundleDirectory->filename().string());
  if (size) text += fmt::format(" {}x{}", size->width, size->height);
  if (!label.empty()) text += fmt::format(" label \"{}\"", label);
  if (isResizable) text += " resizable";
  return isTemplate ? text + " template" : text;
}

std::string ShapeSpec::typeName() const {
  auto text = describeShapeValue(outline);
  // Everything before the first '(' of the outline's description; an outline described without
  // parentheses is returned whole, since `find` gives npos and `substr` then keeps all of it.
  return text.substr(0, text.find('('));
}

std::string ShapeSpec::describe() const {
  std::string text = describeShapeValue(outline);
  if (fill) text += " fill(" + describeColorValue(*fill) + ")";
  if (stroke) {
    text += fmt::format(" stroke({}, lineWidth: {}", describeColorValue(*stroke), lineWidth);
    if (!strokeStyle.dash.empty()) {
      text += fmt::format(", dash: [{}], dashPhase: {}", fmt::join(strokeStyle.dash, ", "),
                          strokeStyle.dashPhase);
    }
    text += ")";
  }
  return text;
}

std::string ColorSpec::describe() const { return "Color " + describeColorValue(color); }

std::string SpacerSpec::describe() const {
  return minLength ? fmt::format("Spacer(minLength: {})", *minLength) : "Spacer";
}

std::string StackSpec::typeName() const {
  switch (axis) {
    case Axis::horizontal:
      return "HStack";
    case Axis::vertical:
      return "VStack";
    case Axis::depth:
      return "ZStack";
  }
  return "Stack";
}

std::string StackSpec::describe() const {
  // Names are looked up by the alignment enumerators' numeric values, so each array's order has to
  // follow the order of those enumerators.
  static constexpr const char* horizontal[] = {"leading", "center", "trailing"};
  static constexpr const char* vertical[] = {"top", "center", "bottom", "firstTextBaseline",
                                             "lastTextBaseline"};
  std::string alignmentText;
  switch (axis) {
    case Axis::horizontal:
      // A stack aligns its views across its axis: a horizontal one by their vertical alignment and
      // a vertical one by their horizontal alignment, while a ZStack uses both.
      alignmentText = vertical[static_cast<int>(alignment.vertical)];
      break;
    case Axis::vertical:
      alignmentText = horizontal[static_cast<int>(alignment.horizontal)];
      break;
    case Axis::depth:
      alignmentText = fmt::format("{} {}", horizontal[static_cast<int>(alignment.horizontal)],
                                  vertical[static_cast<int>(alignment.vertical)]);
      break;
  }
  return fmt::format("{}(alignment: {}, spacing: {})", typeName(), alignmentText,
                     spacing ? fmt::format("{}", *spacing) : std::string("default"));
}

std::string ToggleSpec::describe() const { return fmt::format("Toggle({})", isOn.get() ? "on" : "off"); }

std::string TextInputSpec::typeName() const {
  switch (kind) {
    case Kind::textField:
      return "TextField";
    case Kind::secureField:
      return "SecureField";
    case Kind::textEditor:
      return "TextEditor";
  }
  return "TextField";
}

std::string TextInputSpec::describe() const {
  // A secure field never shows what was typed, not even in a dump.
  auto shown = kind == Kind::secureField ? std::string(text.get().size(), '*') : text.get();
  if (kind == Kind::textEditor) return fmt::format("TextEditor \"{}\"", shown);
  return fmt::format("{}(\"{}\") \"{}\"", typeName(), title, shown);
}

std::string PickerSpec::describe() const {
  auto index = selectedIndex();
  // With no selected option, or an index past the titles, the selection shows as an empty quote.
  return fmt::format("Picker(\"{}\") selected \"{}\"", title,
                     index && *index < optionTitles.size() ? optionTitles[*index] : std::string());
}

std::vector<Child> PickerSpec::children() const {
  std::vector<Child> result;
  result.reserve(optionLabels.size());
  for (const auto& label : optionLabels) result.push_back(Child{label, std::nullopt});
  return result;
}

std::string optionTitle(const SpecPointer& label) {
  // Looks through modifier wrappers to the content they wrap, stopping at the first text or image;
  // any other view ends the walk with an empty title.
  for (const ViewSpec* spec = label.get(); spec;) {
    if (auto* text = dynamic_cast<const TextSpec*>(spec)) return text->string();
    if (auto* image = dynamic_cast<const ImageSpec*>(spec)) return image->name;
    auto* modified = dynamic_cast<const ModifiedSpec*>(spec);
    if (!modified) break;
    spec = modified->content().get();
  }
  return {};
}

std::string ColorPickerSpec::describe() const {
  return fmt::format("ColorPicker({}){}", describeColorValue(selection.get()),
                     supportsOpacity ? "" : " opaque");
}

std::string TabViewSpec::describe() const { return fmt::format("TabView selected {}", selectedIndex); }

std::string LinkSpec::describe() const { return fmt::format("Link({})", destination.absoluteString()); }

}  // namespace detail

std::string localizedString(const std::string& key) {
  try {
    // A missing main bundle also falls through to returning the key.
    if (auto bundle = foundation::Bundle::main()) return bundle->localizedString(key);
  } catch (const std::exception&) {
    // An unreadable string table shows the key, as a missing entry does.
  }
  return key;
}

// Example: "%1$@ of %2$@" with {"3", "5"} gives "3 of 5"; "%d%%" with {"7"} gives "7%"; a '%' at
// the very end is copied as it stands.
std::string formatLocalized(const std::string& format, const std::vector<std::string>& arguments) {
  std::string result;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      result += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      result += '%';
      ++i;
      continue;
    }
    // Optional position ("1$"), then length modifiers, then the conversion character.
    std::size_t j = i + 1;
    std::optional<std::size_t> position;
    std::size_t digitsEnd = j;
    while (digitsEnd < format.size() && std::isdigit(static_cast<unsigned char>(format[digitsEnd])))
      ++digitsEnd;
    // A position needs one to three digits followed by '$', which also keeps `stoul` far from
    // overflow; longer digit runs are not a position, and the digit then fails the conversion
    // check below, so the '%' is copied literally.
    if (digitsEnd > j && digitsEnd - j <= 3 && digitsEnd < format.size() && format[digitsEnd] == '$') {
      position = std::stoul(format.substr(j, digitsEnd - j));
      j = digitsEnd + 1;
    }
    while (j < format.size() &&
           (format[j] == 'l' || format[j] == 'h' || format[j] == 'q' || format[j] == 'z'))
      ++j;
    static constexpr std::string_view conversions = "@dDiuUxXfFeEgGsc";
    // An unknown conversion copies only the '%' and scanning resumes at the next character, so
    // "%k" comes out as "%k".
    if (j >= format.size() || conversions.find(format[j]) == std::string_view::npos) {
      result += format[i];
      continue;
    }
    // Positional placeholders do not advance the sequential counter: in "%2$@ %@" the second
    // placeholder still takes argument 1.
    const std::size_t index = position ? *position - 1 : next++;
    // Position 0 has no argument; its placeholder is kept as typed, the same as a placeholder past
    // the last argument, e.g. "%lld" with no arguments stays "%lld".
    if (position && *position == 0) {
      result += format.substr(i, j - i + 1);
    } else if (index < arguments.size()) {
      result += arguments[index];
    } else {
      result += format.substr(i, j - i + 1);
    }
    i = j;
  }
  return result;
}

Text Text::localized(const std::string& key, const std::vector<std::string>& arguments) {
  // Marked localized, like the key constructor below; `verbatim` and attributed texts are not.
  return Text(std::vector<detail::TextSpec::Segment>{
      {AttributedString(formatLocalized(localizedString(key), arguments)), true, nullptr}});
}

Text::Text(std::string key)
    : Text(std::vector<detail::TextSpec::Segment>{{AttributedString(localizedString(key)), true, nullptr}}) {}

Text::Text(AttributedString attributed)
    : Text([&] {
        // Moved into place, not copied from a list of segments: a reply's paragraph may be hundreds of KB.
        std::vector<detail::TextSpec::Segment> segments;
        segments.push_back({std::move(attributed), false, nullptr});
        return segments;
      }()) {}

// A picture segment carries an empty text, so it adds nothing to `string()` and stands as the
// object replacement character in the selectable characters.
Text::Text(const Image& image)
    : Text(std::vector<detail::TextSpec::Segment>{
          {AttributedString(), false, std::make_shared<const detail::ImageSpec>(image.imageSpec())}}) {}

Text::Text(std::vector<detail::TextSpec::Segment> segments)
    : AnyView(std::make_shared<detail::TextSpec>(std::move(segments))) {}

Text Text::verbatim(std::string text) {
  return Text(std::vector<detail::TextSpec::Segment>{{AttributedString(std::move(text)), false, nullptr}});
}

const detail::TextSpec& Text::textSpec() const { return static_cast<const detail::TextSpec&>(*spec()); }

// The const_cast is sound here: after the copy above, this text is the spec's only holder.
detail::TextSpec& Text::ownTextSpec() {
  // The description is changed in place unless other views hold it too: then this text takes a copy.
  if (spec().use_count() != 1) {
    // Replaces this text's spec with a fresh copy, leaving the shared original untouched for the
    // other views.
    static_cast<AnyView&>(*this) = AnyView(std::make_shared<detail::TextSpec>(textSpec()));
  }
  return const_cast<detail::TextSpec&>(textSpec());
}

// Callable only on a temporary, e.g. `Text("x").keepingItsHeight()`, so a text already placed
// elsewhere cannot be changed through it.
Text Text::keepingItsHeight() && {
  ownTextSpec().keepsItsHeight_ = true;
  return std::move(*this);
}

Text Text::withLineSpacing(double spacing) && {
  ownTextSpec().lineSpacing_ = spacing;
  return std::move(*this);
}

Text operator+(const Text& a, const Text& b) { return Text::concatenation({a, b}); }

// The segment count is summed first so the vector allocates once. Neighbouring runs from different
// pieces are joined by `TextSpec`'s constructor: Text "a" + Text "b" yields one run "ab".
Text Text::concatenation(const std::vector<Text>& pieces) {
  std::size_t count = 0;
  for (const auto& piece : pieces) count += piece.textSpec().segments().size();
  std::vector<detail::TextSpec::Segment> segments;
  segments.reserve(count);
  for (const auto& piece : pieces) {
    const auto& more = piece.textSpec().segments();
    segments.insert(segments.end(), more.begin(), more.end());
  }
  return Text(std::move(segments));
}

Image::Image(std::shared_ptr<detail::ImageSpec> spec) : AnyView(std::move(spec)) {}

Image::Image(std::string name)
    : AnyView([&] {
        auto spec = std::make_shared<detail::ImageSpec>();
        spec->name = std::move(name);
        return spec;
      }()) {}

Image Image::systemName(std::string name) {
  auto spec = std::make_shared<detail::ImageSpec>();
  spec->source = detail::ImageSpec::Source::systemSymbol;
  spec->name = std::move(name);
  return Image(std::move(spec));
}

Image Image::named(std::string name, const foundation::Bundle& bundle, std::string label) {
  auto spec = std::make_shared<detail::ImageSpec>();
  spec->name = std::move(name);
  spec->bundleDirectory = bundle.resourceDirectory();
  spec->label = std::move(label);
  return Image(std::move(spec));
}

Image Image::picture(std::string name, foundation::Size size, std::shared_ptr<const Bitmap> bitmap,
                     std::string label) {
  auto spec = std::make_shared<detail::ImageSpec>();
  spec->bitmap = std::move(bitmap);
  spec->source = detail::ImageSpec::Source::bitmap;
  spec->name = std::move(name);
  spec->size = size;
  spec->label = std::move(label);
  return Image(std::move(spec));
}

const detail::ImageSpec& Image::imageSpec() const { return static_cast<const detail::ImageSpec&>(*spec()); }

// Bitmaps compare by pointer, so two images holding equal pixels in different bitmap objects are
// unequal.
bool operator==(const Image& a, const Image& b) {
  const auto &x = a.imageSpec(), &y = b.imageSpec();
  return x.source == y.source && x.name == y.name && x.isResizable == y.isResizable &&
         x.bundleDirectory == y.bundleDirectory && x.size == y.size && x.label == y.label &&
         x.isTemplate == y.isTemplate && x.bitmap == y.bitmap;
}

// Like the modifiers below, returns a new image over a copied spec; the image it is called on and
// any view sharing its spec are unchanged.
Image Image::renderingMode(ImageRenderingMode mode) const {
  auto copy = std::make_shared<detail::ImageSpec>(static_cast<const detail::ImageSpec&>(*spec()));
  copy->isTemplate = mode == ImageRenderingMode::asTemplate;
  return Image(std::move(copy));
}

Image Image::resizable() const {
  auto copy = std::make_shared<detail::ImageSpec>(imageSpec());
  copy->isResizable = true;
  return Image(std::move(copy));
}

Image Image::withSize(foundation::Size size) const {
  auto copy = std::make_shared<detail::ImageSpec>(imageSpec());
  copy->size = size;
  return Image(std::move(copy));
}

Shape::Shape(ShapeOutline outline)
    : AnyView([&] {
        auto spec = std::make_shared<detail::ShapeSpec>();
        spec->outline = outline;
        return spec;
      }()) {}

const ShapeOutline& Shape::outline() const { return static_cast<const detail::ShapeSpec&>(*spec()).outline; }

AnyView Shape::fill(const Color& color) const {
  auto copy = std::make_shared<detail::ShapeSpec>(static_cast<const detail::ShapeSpec&>(*spec()));
  copy->fill = color;
  return AnyView(std::move(copy));
}

AnyView Shape::stroke(const Color& color, double lineWidth) const {
  StrokeStyle style;
  style.lineWidth = lineWidth;
  return stroke(color, style);
}

AnyView Shape::stroke(const Color& color, const StrokeStyle& style) const {
  auto copy = std::make_shared<detail::ShapeSpec>(static_cast<const detail::ShapeSpec&>(*spec()));
  copy->stroke = color;
  copy->lineWidth = style.lineWidth;
  copy->strokeStyle = style;
  return AnyView(std::move(copy));
}

Spacer::Spacer() : AnyView(std::make_shared<detail::SpacerSpec>()) {}

// A default spacer is made and its spec then replaced, so the copy with the length set is the one
// returned.
Spacer Spacer::minLength(double length) const {
  auto copy = std::make_shared<detail::SpacerSpec>(static_cast<const detail::SpacerSpec&>(*spec()));
  copy->minLength = length;
  Spacer result;
  static_cast<AnyView&>(result) = AnyView(std::move(copy));
  return result;
}

AnyView Divider() {
  // Each call makes a new spec, whereas `EmptyView` hands out the same one.
  return AnyView(std::make_shared<detail::ContainerSpec>("Divider", std::vector<detail::Child>{}));
}

AnyView EmptyView() {
  // Built once and shared, so every `EmptyView()` holds the very same spec pointer.
  static const auto empty =
      std::make_shared<detail::ContainerSpec>("EmptyView", std::vector<detail::Child>{});
  return AnyView(empty);
}

namespace {
AnyView stack(detail::StackSpec::Axis axis, Alignment alignment, std::optional<double> spacing,
              std::vector<detail::Child> children) {
  auto spec = std::make_shared<detail::StackSpec>();
  spec->axis = axis;
  spec->alignment = alignment;
  spec->spacing = spacing;
  spec->items = std::move(children);
  return AnyView(std::move(spec));
}

// `description` follows the name in dumps, as "ScrollView (vertical)"; left empty, only the name
// is shown.
AnyView container(std::string name, const std::vector<AnyView>& views, std::string description = {}) {
  return AnyView(std::make_shared<detail::ContainerSpec>(std::move(name), detail::childrenOf(views),
                                                         std::move(description)));
}
}  // namespace

HStack::HStack(VerticalAlignment alignment, std::optional<double> spacing,
               std::vector<detail::Child> children)
    : AnyView(stack(detail::StackSpec::Axis::horizontal, {HorizontalAlignment::center, alignment}, spacing,
                    std::move(children))) {}

VStack::VStack(HorizontalAlignment alignment, std::optional<double> spacing,
               std::vector<detail::Child> children)
    : AnyView(stack(detail::StackSpec::Axis::vertical, {alignment, VerticalAlignment::center}, spacing,
                    std::move(children))) {}

ZStack::ZStack(Alignment alignment, std::vector<detail::Child> children)
    : AnyView(stack(detail::StackSpec::Axis::depth, alignment, std::nullopt, std::move(children))) {}

AnyView Group(const std::vector<AnyView>& views) { return container("Group", views); }

AnyView conditional(bool condition, AnyView whenTrue, AnyView whenFalse) {
  // Only the chosen branch becomes a child, with id 0 for the true branch and 1 for the false one,
  // so the two never share identity or state.
  std::vector<detail::Child> children{condition ? detail::Child{whenTrue.spec(), 0}
                                                : detail::Child{whenFalse.spec(), 1}};
  return AnyView(std::make_shared<detail::ContainerSpec>("Conditional", std::move(children)));
}

AnyView Button(std::function<void()> action, AnyView label) {
  auto spec = std::make_shared<detail::ButtonSpec>();
  spec->action = std::move(action);
  spec->label = label.spec();
  return AnyView(std::move(spec));
}

AnyView Button(std::string titleKey, std::function<void()> action) {
  return Button(std::move(action), Text(std::move(titleKey)));
}

AnyView Toggle(Binding<bool> isOn, AnyView label) {
  return AnyView(std::make_shared<detail::ToggleSpec>(std::move(isOn), label.spec()));
}

AnyView Toggle(std::string titleKey, Binding<bool> isOn) {
  return Toggle(std::move(isOn), Text(std::move(titleKey)));
}

AnyView TextField(std::string titleKey, Binding<std::string> text) {
  return AnyView(std::make_shared<detail::TextInputSpec>(detail::TextInputSpec::Kind::textField,
                                                         std::move(titleKey), std::move(text)));
}

AnyView TextField(std::string titleKey, Binding<std::int64_t> value, NumberFormatter formatter) {
  // When the typed text does not read as a number the stored value stays as it is; either way the
  // returned text is the stored value formatted. Example: typing "abc" over 42 returns "42".
  auto commit = [value, formatter](const std::string& typed) {
    if (auto number = formatter.number(typed)) value.set(*number);
    return formatter.string(value.get());
  };
  // Reading formats the stored value, and writing goes through `commit`, so whatever the field
  // writes is parsed before it is stored.
  Binding<std::string> text([value, formatter] { return formatter.string(value.get()); },
                            [commit](std::string typed) { commit(typed); });
  auto spec = std::make_shared<detail::TextInputSpec>(detail::TextInputSpec::Kind::textField,
                                                      std::move(titleKey), std::move(text));
  spec->commit = commit;
  return AnyView(std::move(spec));
}

AnyView ColorPicker(std::string titleKey, Binding<Color> selection, bool supportsOpacity) {
  return AnyView(std::make_shared<detail::ColorPickerSpec>(
      std::move(selection), Text(std::move(titleKey)).spec(), supportsOpacity));
}

AnyView SecureField(std::string titleKey, Binding<std::string> text) {
  return AnyView(std::make_shared<detail::TextInputSpec>(detail::TextInputSpec::Kind::secureField,
                                                         std::move(titleKey), std::move(text)));
}

AnyView TextEditor(Binding<std::string> text) {
  return AnyView(
      std::make_shared<detail::TextInputSpec>(detail::TextInputSpec::Kind::textEditor, "", std::move(text)));
}

AnyView Link(foundation::URL destination, AnyView label) {
  return AnyView(std::make_shared<detail::LinkSpec>(std::move(destination), label.spec()));
}

AnyView Link(std::string titleKey, foundation::URL destination) {
  return Link(std::move(destination), Text(std::move(titleKey)));
}

AnyView Label(std::string titleKey, std::string systemImage) {
  // The image comes first and the title second among the children.
  return container("Label", {Image::systemName(std::move(systemImage)), Text(std::move(titleKey))});
}

AnyView LabeledContent(std::string titleKey, AnyView content) {
  return container("LabeledContent", {Text(std::move(titleKey)), std::move(content)});
}

AnyView ScrollView(AnyView content, Axis axis, bool showsIndicators) {
  return container("ScrollView", {std::move(content)},
                   fmt::format("({}{})", axis == Axis::vertical ? "vertical" : "horizontal",
                               showsIndicators ? "" : ", no indicators"));
}

AnyView SidewaysScrollView(AnyView content, bool showsIndicators) {
  return container("ScrollView", {std::move(content)},
                   fmt::format("(horizontal, offering its width{})", showsIndicators ? "" : ", no indicators"));
}

AnyView List(const std::vector<AnyView>& rows) { return container("List", rows); }

AnyView Section(AnyView header, const std::vector<AnyView>& content) {
  // The header is the first child, followed by the content in order; `Menu` below puts its label
  // first the same way.
  std::vector<AnyView> all{std::move(header)};
  all.insert(all.end(), content.begin(), content.end());
  return container("Section", all);
}

AnyView Form(const std::vector<AnyView>& content) { return container("Form", content); }

AnyView Menu(std::string titleKey, const std::vector<AnyView>& items) {
  return Menu(Text(std::move(titleKey)), items);
}

AnyView Menu(AnyView label, const std::vector<AnyView>& items) {
  std::vector<AnyView> all{std::move(label)};
  all.insert(all.end(), items.begin(), items.end());
  return container("Menu", all);
}

namespace {
constexpr const char* kMainMenuDescription = "of the main menu";
}  // namespace

// A main menu button is an ordinary "Menu" container told apart only by this description, which
// `isMainMenuButton` checks together with the name.
AnyView MainMenuButton(AnyView label) { return container("Menu", {std::move(label)}, kMainMenuDescription); }

bool detail::isMainMenuButton(const ContainerSpec* container) {
  return container && container->typeName() == "Menu" && container->description() == kMainMenuDescription;
}

namespace {

// The font of the titles in a tab view's row of tabs.
Font tabLabelFont() { return Font::system(11); }

AnyView tabView(const std::vector<Tab>& tabs, const Binding<std::size_t>& selection) {
  auto spec = std::make_shared<detail::TabViewSpec>();
  const std::size_t count = tabs.size();
  const std::size_t selected = selection.get();
  // A selection past the last tab shows the first. Example: 3 tabs with selection 5 give index 0;
  // with no tabs the index is 0 and no tab item is made.
  spec->selectedIndex = selected < count ? selected : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto& tab = tabs[i];
    // The row of tabs sets its titles small, with their icons large above them, so that many fit.
    auto label = imageScale(tab.label.font(tabLabelFont()), ImageScale::large);
    auto item =
        i == spec->selectedIndex ? container("TabItem", {label, tab.content}) : container("TabItem", {label});
    spec->tabs.push_back(detail::Child{item.spec(), std::nullopt});
  }
  // Captures the tab count so an index past the tabs is ignored instead of being stored.
  spec->select = [selection, count](std::size_t index) {
    if (index < count) selection.set(index);
  };
  return AnyView(std::move(spec));
}

// A tab view keeping its selection as view state at its place.
class TabViewWithOwnSelection final : public View {
 public:
  explicit TabViewWithOwnSelection(std::vector<Tab> tabs) : tabs_(std::move(tabs)) {}
  // The body is rebuilt from the tabs with a binding to this view's own state, so choosing a tab
  // updates `selection_` and the next body shows the new content.
  AnyView body() const override { return tabView(tabs_, selection_.binding()); }
  static std::string viewTypeName() { return "TabViewSelection"; }

 private:
  std::vector<Tab> tabs_;
  // Starts at the first tab.
  State<std::size_t> selection_{0};
};

}  // namespace

// The tabs are copied into the view, which keeps them for every rebuild of its body.
AnyView TabView(const std::vector<Tab>& tabs) { return AnyView(TabViewWithOwnSelection(tabs)); }

AnyView TabView(Binding<std::size_t> selection, const std::vector<Tab>& tabs) {
  return tabView(tabs, selection);
}

AnyView Grid(const std::vector<AnyView>& rows, std::optional<double> horizontalSpacing,
             std::optional<double> verticalSpacing) {
  // Spacing left unset is shown as "default" in the description.
  auto text = [](const std::optional<double>& value) {
    return value ? fmt::format("{}", *value) : std::string("default");
  };
  return container("Grid", rows,
                   fmt::format("(horizontalSpacing: {}, verticalSpacing: {})", text(horizontalSpacing),
                               text(verticalSpacing)));
}

AnyView GridRow(const std::vector<AnyView>& cells) { return container("GridRow", cells); }

}  // namespace ui
