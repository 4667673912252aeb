/*
 * Converts a font record to and from a canonical text kept as a custom attribute of an attribute
 * container, and builds the ui::Font the record describes. encode writes nine ';'-separated fields
 * and then the custom family's name; decode splits them back and rejects any unknown word, any
 * non-finite or partly read number, and any name left on a system family. fontProperties and
 * setFontProperties read and write that attribute, and convertingFontProperties replaces a
 * readable record with the font from makeFont. Equality and hashing cover the same fields, and the
 * hash maps -0 to 0.
 */
#include "MarkdownRender/styles/font_properties.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/foundation/hash_combine.h"

namespace MarkdownRender {
namespace {

// The words the record's text uses for each enumeration, in declaration order; the position is the value.
constexpr std::string_view familyKindWords[] = {"system", "custom"};
constexpr std::string_view designWords[] = {"standard", "monospaced", "serif", "rounded"};
constexpr std::string_view familyVariantWords[] = {"normal", "monospaced"};
constexpr std::string_view capsVariantWords[] = {"normal", "smallCaps", "lowercaseSmallCaps",
                                                 "uppercaseSmallCaps"};
constexpr std::string_view digitVariantWords[] = {"normal", "monospaced"};
constexpr std::string_view styleWords[] = {"normal", "italic"};
constexpr std::string_view weightWords[] = {"ultraLight", "thin", "light", "regular", "medium",
                                            "semibold",   "bold", "heavy", "black"};

// A value outside the list, such as one cast from a larger integer, gives "?". valueOf matches no
// "?", so a record holding such a value encodes to text that decode rejects.
template <class E, std::size_t N>
std::string_view wordOf(E value, const std::string_view (&words)[N]) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? words[index] : std::string_view("?");
}

// The match is exact and case-sensitive. An empty field matches nothing, because no list holds an
// empty word.
template <class E, std::size_t N>
std::optional<E> valueOf(std::string_view word, const std::string_view (&words)[N]) {
  for (std::size_t index = 0; index < N; ++index) {
    if (words[index] == word) return static_cast<E>(index);
  }
  return std::nullopt;
}

// The whole field must be read: "13" passes, but "13pt" fails because end stops short, and an
// empty field fails with an error. "inf" and "nan" parse but fail the isfinite test, and a value
// out of range fails with result_out_of_range.
std::optional<double> finiteNumber(std::string_view text) {
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) return std::nullopt;
  return number;
}

// Negative zero prints as "-0" but equals zero; equal records must give equal texts.
double withoutNegativeZero(double number) { return number == 0 ? 0.0 : number; }

// The record's text: nine fields separated by ';', then the custom family's name, which comes last so
// that it may hold any character.
constexpr std::size_t fieldCount = 9;

}  // namespace

// std::round takes halves away from zero, so 13 × 1.5 = 19.5 gives 20.
double FontProperties::effectiveSize() const { return std::round(size * scale); }

void FontProperties::applyAttributes(ui::AttributeContainer& attributes) const {
  setFontProperties(attributes, *this);
}

// Doubles compare with ==, so a size of -0 equals a size of 0. hashValue relies on this when it
// maps both to the same hash.
bool FontProperties::operator==(const FontProperties& other) const {
  return family == other.family && familyVariant == other.familyVariant && capsVariant == other.capsVariant &&
         digitVariant == other.digitVariant && style == other.style && weight == other.weight &&
         size == other.size && scale == other.scale;
}

// Folds in every field that operator== compares, including the family's kind, design and name, so
// equal records give equal hashes.
std::size_t FontProperties::hashValue() const {
  std::size_t seed = static_cast<std::size_t>(family.kind());
  seed = foundation::combineHash(seed, static_cast<std::size_t>(family.design()));
  seed = foundation::combineHash(seed, std::hash<std::string>{}(family.name()));
  seed = foundation::combineHash(seed, static_cast<std::size_t>(familyVariant));
  seed = foundation::combineHash(seed, static_cast<std::size_t>(capsVariant));
  seed = foundation::combineHash(seed, static_cast<std::size_t>(digitVariant));
  seed = foundation::combineHash(seed, static_cast<std::size_t>(style));
  seed = foundation::combineHash(seed, static_cast<std::size_t>(weight));
  seed = foundation::combineHash(seed, std::hash<double>{}(withoutNegativeZero(size)));
  return foundation::combineHash(seed, std::hash<double>{}(withoutNegativeZero(scale)));
}

// The default record encodes as "system;standard;normal;normal;normal;normal;regular;13;1;",
// ending with an empty name. A custom name may contain ';' because decode takes everything after
// the ninth separator as the name.
ui::AttributeValue FontPropertiesAttribute::encode(const FontProperties& p) {
  // fmt writes the shortest text that reads back as the same double, whatever the user's locale.
  return fmt::format("{};{};{};{};{};{};{};{};{};{}", wordOf(p.family.kind(), familyKindWords),
                     wordOf(p.family.design(), designWords), wordOf(p.familyVariant, familyVariantWords),
                     wordOf(p.capsVariant, capsVariantWords), wordOf(p.digitVariant, digitVariantWords),
                     wordOf(p.style, styleWords), wordOf(p.weight, weightWords), withoutNegativeZero(p.size),
                     withoutNegativeZero(p.scale), p.family.name());
}

std::optional<FontProperties> FontPropertiesAttribute::decode(const ui::AttributeValue& value) {
  const auto* text = std::get_if<std::string>(&value);
  // Any value that is not a string, such as a number, is not a record.
  if (!text) return std::nullopt;
  // Read for every run of text shown (a table has thousands): the fields are views into the text, in
  // room made once.
  std::array<std::string_view, fieldCount> fields;
  std::string_view rest = *text;
  // Each of the nine fields needs its own ';', so text with fewer separators fails. Whatever
  // follows the ninth is the name, even if it holds more ';'.
  for (auto& field : fields) {
    const auto separator = rest.find(';');
    if (separator == std::string_view::npos) return std::nullopt;
    field = rest.substr(0, separator);
    rest.remove_prefix(separator + 1);
  }
  const auto kind = valueOf<FontProperties::Family::Kind>(fields[0], familyKindWords);
  const auto design = valueOf<ui::FontDesign>(fields[1], designWords);
  const auto familyVariant = valueOf<FontProperties::FamilyVariant>(fields[2], familyVariantWords);
  const auto capsVariant = valueOf<FontProperties::CapsVariant>(fields[3], capsVariantWords);
  const auto digitVariant = valueOf<FontProperties::DigitVariant>(fields[4], digitVariantWords);
  const auto style = valueOf<FontProperties::Style>(fields[5], styleWords);
  const auto weight = valueOf<ui::FontWeight>(fields[6], weightWords);
  const auto size = finiteNumber(fields[7]);
  const auto scale = finiteNumber(fields[8]);
  // Every field is parsed before this check, and any one failure rejects the whole text.
  if (!kind || !design || !familyVariant || !capsVariant || !digitVariant || !style || !weight || !size ||
      !scale) {
    return std::nullopt;
  }
  // A system family with a name left over is rejected, so a system record has only one text.
  if (*kind == FontProperties::Family::Kind::system && !rest.empty()) return std::nullopt;
  // For a custom family the design field must still be a known word, but its value is not used:
  // Family::custom keeps the standard design.
  const auto family = *kind == FontProperties::Family::Kind::custom
                          ? FontProperties::Family::custom(std::string(rest))
                          : FontProperties::Family::system(*design);
  // Size and scale are only checked to be finite here, so zero or negative values are accepted.
  return FontProperties(family, *familyVariant, *capsVariant, *digitVariant, *style, *weight, *size, *scale);
}

std::optional<FontProperties> fontProperties(const ui::AttributeContainer& attributes) {
  const auto found = attributes.custom.find(FontPropertiesAttribute::name);
  // An absent attribute and an unreadable one both give nothing, so callers cannot tell them
  // apart.
  if (found == attributes.custom.end()) return std::nullopt;
  return FontPropertiesAttribute::decode(found->second);
}

void setFontProperties(ui::AttributeContainer& attributes,
                       const std::optional<FontProperties>& fontProperties) {
  if (fontProperties) {
    // Overwrites any value already stored under the name, whatever its type.
    attributes.custom[FontPropertiesAttribute::name] = FontPropertiesAttribute::encode(*fontProperties);
  } else {
    attributes.custom.erase(FontPropertiesAttribute::name);
  }
}

ui::Font makeFont(const FontProperties& p) {
  const double size = p.effectiveSize();
  // A custom family ignores the design. A system font starts at regular weight, and the record's
  // weight is applied further down.
  ui::Font font = p.family.kind() == FontProperties::Family::Kind::custom
                      ? ui::Font::custom(p.family.name(), size)
                      : ui::Font::system(size, ui::FontWeight::regular, p.family.design());
  if (p.familyVariant == FontProperties::FamilyVariant::monospaced) font = font.monospaced();
  // The four cases cover every declared value. Any other value leaves the font as it is.
  switch (p.capsVariant) {
    case FontProperties::CapsVariant::normal:
      break;
    case FontProperties::CapsVariant::smallCaps:
      font = font.smallCaps();
      break;
    case FontProperties::CapsVariant::lowercaseSmallCaps:
      font = font.lowercaseSmallCaps();
      break;
    case FontProperties::CapsVariant::uppercaseSmallCaps:
      font = font.uppercaseSmallCaps();
      break;
  }
  if (p.digitVariant == FontProperties::DigitVariant::monospaced) font = font.monospacedDigit();
  if (p.weight != ui::FontWeight::regular) font = font.weight(p.weight);
  if (p.style == FontProperties::Style::italic) font = font.italic();
  return font;
}

// The attributes arrive by value, so the caller's container is unchanged.
ui::AttributeContainer convertingFontProperties(ui::AttributeContainer attributes) {
  // A record that cannot be read is not a record: the attributes stay as they are.
  if (const auto properties = fontProperties(attributes)) {
    attributes.font = makeFont(*properties);
    // The font is set before the record is removed, so the converted container keeps the font but
    // not the record.
    setFontProperties(attributes, std::nullopt);
  }
  return attributes;
}

ui::AttributedString convertingFontProperties(ui::AttributedString text) {
  // Returns nothing for a container without a readable record, so its runs keep their attributes.
  // For the others the record is decoded a second time inside convertingFontProperties.
  text.changeAttributes([](const ui::AttributeContainer& kept) -> std::optional<ui::AttributeContainer> {
    if (!fontProperties(kept)) return std::nullopt;
    return convertingFontProperties(kept);
  });
  return text;
}

}  // namespace MarkdownRender
