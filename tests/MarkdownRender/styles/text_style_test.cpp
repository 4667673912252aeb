// Text styles contribute attributes to one container in a fixed order; later styles win, font styles
// change single fields of the record already there, and compositions apply their parts in order.
#include "MarkdownRender/styles/text_style.h"

#include <gtest/gtest.h>

#include <string>

#include "MarkdownRender/styles/font_properties.h"
#include "MarkdownRender/styles/text_style_builder.h"
#include "MarkdownRender/styles/text_style_environment.h"
#include "MarkdownRender/styles/text_styles.h"
#include "platform/ui/inspector.h"
#include "platform/ui/views.h"

namespace {

using namespace MarkdownRender;
namespace B = MarkdownRender::TextStyleBuilder;

// The container a style leaves when applied after the root style (the default font record).
template <TextStyleValue S>
ui::AttributeContainer appliedToRoot(const S& style) {
  // Starts empty, so the only attributes present are those the root record and the style leave;
  // several tests compare whole containers built this way.
  ui::AttributeContainer attributes;
  // Puts a default font record in the container first, because font styles only edit a record that
  // is already there; FontStylesWithoutARecordChangeNothing shows they add nothing without one.
  FontProperties().applyAttributes(attributes);
  // The style applies after the root, so any attribute both set ends with the style's value, the
  // same order nested styles follow in the view tree.
  style.applyAttributes(attributes);
  return attributes;
}

// Reads the font record back out of the container; value() throws std::bad_optional_access if no
// record is left, so this suits only styles that keep one.
template <TextStyleValue S>
FontProperties recordAfter(const S& style) {
  return fontProperties(appliedToRoot(style)).value();
}

// Each platform attribute style sets its field when it holds a value and clears it when built from
// std::nullopt, so one style type both sets and removes.
TEST(TextStyles, PlatformAttributesAreSetAndRemoved) {
  ui::AttributeContainer attributes;
  ForegroundColor(ui::Color::red()).applyAttributes(attributes);
  BackgroundColor(ui::Color::blue()).applyAttributes(attributes);
  StrikethroughStyle(ui::LineStyle::single()).applyAttributes(attributes);
  UnderlineStyle(ui::LineStyle{ui::LineStyle::Pattern::dash, ui::Color::green()}).applyAttributes(attributes);
  TextKerning(1.5).applyAttributes(attributes);
  TextTracking(-0.5).applyAttributes(attributes);
  EXPECT_EQ(attributes.foregroundColor, ui::Color::red());
  EXPECT_EQ(attributes.backgroundColor, ui::Color::blue());
  // Setting a strikethrough line style also turns on the boolean flag; underline behaves the same
  // way.
  EXPECT_EQ(attributes.strikethrough, true);
  EXPECT_EQ(attributes.strikethroughStyle, ui::LineStyle::single());
  EXPECT_EQ(attributes.underline, true);
  EXPECT_EQ(attributes.underlineStyle, (ui::LineStyle{ui::LineStyle::Pattern::dash, ui::Color::green()}));
  EXPECT_EQ(attributes.kern, 1.5);
  EXPECT_EQ(attributes.tracking, -0.5);
  // Colour, line and spacing styles never create a font record, so fontProperties finds none here.
  EXPECT_FALSE(fontProperties(attributes).has_value());

  // Each style built from std::nullopt removes what its counterpart set above; the container must
  // end empty, which shows the flags are cleared as well as the line styles.
  ForegroundColor(std::nullopt).applyAttributes(attributes);
  BackgroundColor(std::nullopt).applyAttributes(attributes);
  StrikethroughStyle(std::nullopt).applyAttributes(attributes);
  UnderlineStyle(std::nullopt).applyAttributes(attributes);
  TextKerning(std::nullopt).applyAttributes(attributes);
  TextTracking(std::nullopt).applyAttributes(attributes);
  EXPECT_TRUE(attributes.isEmpty());
}

// The container already holds one attribute, so a style that reset the container would fail here,
// not only one that added something.
TEST(TextStyles, EmptyStyleAndEmptyCompositionChangeNothing) {
  ui::AttributeContainer attributes;
  attributes.kern = 2;
  const auto before = attributes;
  EmptyTextStyle().applyAttributes(attributes);
  // build with no arguments yields EmptyTextStyle itself, as the static_asserts below check, so an
  // empty composition applies no step at all.
  B::build().applyAttributes(attributes);
  // A default-constructed AnyTextStyle also applies nothing.
  AnyTextStyle().applyAttributes(attributes);
  EXPECT_EQ(attributes, before);
  static_assert(std::is_same_v<decltype(B::build()), EmptyTextStyle>);
  static_assert(std::is_same_v<decltype(B::empty()), EmptyTextStyle>);
}

// Each font style changes only its own field of the root record; the weight case compares the
// whole record, so a change to any other field would fail.
TEST(TextStyles, FontStylesChangeOneFieldOfTheRecord) {
  using P = FontProperties;
  EXPECT_EQ(recordAfter(FontFamily(P::Family::custom("Menlo"))).family, P::Family::custom("Menlo"));
  EXPECT_EQ(recordAfter(FontFamilyVariant(P::FamilyVariant::monospaced)).familyVariant,
            P::FamilyVariant::monospaced);
  EXPECT_EQ(recordAfter(FontCapsVariant(P::CapsVariant::lowercaseSmallCaps)).capsVariant,
            P::CapsVariant::lowercaseSmallCaps);
  EXPECT_EQ(recordAfter(FontDigitVariant(P::DigitVariant::monospaced)).digitVariant,
            P::DigitVariant::monospaced);
  EXPECT_EQ(recordAfter(FontStyle(P::Style::italic)).style, P::Style::italic);
  P expected;
  expected.weight = ui::FontWeight::semibold;
  EXPECT_EQ(recordAfter(FontWeight(ui::FontWeight::semibold)), expected);
}

// With no record in the container, none of these styles, sizes included, create one, so every
// container stays empty.
TEST(TextStyles, FontStylesWithoutARecordChangeNothing) {
  const AnyTextStyle styles[] = {
      FontWeight(ui::FontWeight::bold),
      FontFamily(FontProperties::Family::custom("Menlo")),
      FontFamilyVariant(FontProperties::FamilyVariant::monospaced),
      FontCapsVariant(FontProperties::CapsVariant::smallCaps),
      FontDigitVariant(FontProperties::DigitVariant::monospaced),
      FontStyle(FontProperties::Style::italic),
      FontSize::points(20),
      FontSize::relative(RelativeSize::em(2)),
  };
  for (const auto& style : styles) {
    ui::AttributeContainer attributes;
    style.applyAttributes(attributes);
    EXPECT_TRUE(attributes.isEmpty());
  }
}

// size is the last absolute size in points, and scale is the product of the em factors applied
// since then; effectiveSize combines them into a whole number.
TEST(TextStyles, FontSizesInPointsEmAndRem) {
  struct Case {
    const char* name;
    AnyTextStyle style;
    double size, scale, effective;
  };
  // Traced: 20 points then 1.5 em gives 20 × 1.5 = 30; points after em reset scale to 1, giving
  // 20; rem(2) replaces scale 3 with 2 against the root size 13, giving 26; 0.5 em inside 2 em
  // multiplies back to 1, giving 13; 2 em then 0.94 em gives scale 1.88, and 13 × 1.88 = 24.44 is
  // expected as 24.
  const Case cases[] = {
      {"20 points, then 1.5 em", B::build(FontSize::points(20), FontSize::relative(RelativeSize::em(1.5))),
       20, 1.5, 30},
      {"1.5 em, then 20 points", B::build(FontSize::relative(RelativeSize::em(1.5)), FontSize::points(20)),
       20, 1, 20},
      {"3 em, then 2 rem",
       B::build(FontSize::relative(RelativeSize::em(3)), FontSize::relative(RelativeSize::rem(2))), 13, 2,
       26},
      {"0.5 em inside 2 em",
       B::build(FontSize::relative(RelativeSize::em(2)), FontSize::relative(RelativeSize::em(0.5))), 13, 1,
       13},
      {"heading, then inline code",
       B::build(FontWeight(ui::FontWeight::semibold), FontSize::relative(RelativeSize::em(2)),
                FontSize::relative(RelativeSize::em(0.94))),
       13, 1.88, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto record = recordAfter(c.style);
    EXPECT_EQ(record.size, c.size);
    // Compared with EXPECT_DOUBLE_EQ because 2 × 0.94 is not exactly 1.88 in binary floating
    // point.
    EXPECT_DOUBLE_EQ(record.scale, c.scale);
    EXPECT_EQ(record.effectiveSize(), c.effective);
  }
}

// A FontProperties value used as a style replaces the whole record, so the bold applied before it
// is lost and the weight is back to regular.
TEST(TextStyles, AFontRecordReplacesEarlierChanges) {
  const auto record = recordAfter(B::build(FontWeight(ui::FontWeight::bold), FontProperties()));
  EXPECT_EQ(record.weight, ui::FontWeight::regular);
}

// combine applies its first part, then its second, so the later colour wins, and a later nullopt
// removes an earlier colour.
TEST(TextStyleBuilder, PairsApplyInTheOrderWritten) {
  const auto pair = B::combine(ForegroundColor(ui::Color::red()), ForegroundColor(ui::Color::blue()));
  EXPECT_EQ(appliedToRoot(pair).foregroundColor, ui::Color::blue());
  EXPECT_FALSE(appliedToRoot(B::combine(ForegroundColor(ui::Color::red()), ForegroundColor(std::nullopt)))
                   .foregroundColor);

  // build nests its parts left to right, so the first two form the inner pair; s0 and s1 give back
  // each part with its own value.
  const auto three =
      B::build(ForegroundColor(ui::Color::red()), TextKerning(1), ForegroundColor(ui::Color::green()));
  using Three = B::Pair<B::Pair<ForegroundColor, TextKerning>, ForegroundColor>;
  static_assert(std::is_same_v<decltype(three), const Three>);
  EXPECT_EQ(three.s0.s0.foregroundColor, ui::Color::red());
  EXPECT_EQ(three.s0.s1.kern, 1);
  EXPECT_EQ(three.s1.foregroundColor, ui::Color::green());
  EXPECT_EQ(appliedToRoot(three).foregroundColor, ui::Color::green());
  EXPECT_EQ(appliedToRoot(three).kern, 1);
}

// A Conditional holds one value of either type and applies only that one; isFirst reports which
// branch was chosen.
TEST(TextStyleBuilder, ChoicesAndOptionalsApplyOnlyWhatTheyHold) {
  using Choice = B::Conditional<ForegroundColor, TextKerning>;
  const Choice first = B::chooseFirst<ForegroundColor, TextKerning>(ForegroundColor(ui::Color::red()));
  const Choice second = B::chooseSecond<ForegroundColor, TextKerning>(TextKerning(3));
  EXPECT_TRUE(first.isFirst());
  EXPECT_FALSE(second.isFirst());
  EXPECT_EQ(appliedToRoot(first).foregroundColor, ui::Color::red());
  EXPECT_FALSE(appliedToRoot(first).kern);
  EXPECT_EQ(appliedToRoot(second).kern, 3);
  EXPECT_FALSE(appliedToRoot(second).foregroundColor);

  // Both branches of one type still apply only the one taken.
  const auto same = B::chooseSecond<TextKerning, TextKerning>(TextKerning(5));
  EXPECT_EQ(appliedToRoot(same).kern, 5);

  // An optional without a value leaves the same container as EmptyTextStyle; the comparison covers
  // every attribute, not just kern.
  EXPECT_EQ(appliedToRoot(B::optional<TextKerning>(std::nullopt)), appliedToRoot(EmptyTextStyle()));
  EXPECT_EQ(appliedToRoot(B::optional<TextKerning>(TextKerning(2))).kern, 2);
}

// erase wraps a concrete style in AnyTextStyle; as<T> returns a pointer to the held value when T
// matches its type and nullptr otherwise.
TEST(TextStyleBuilder, ErasedStylesKeepTheirConcreteValue) {
  const AnyTextStyle erased = B::erase(FontFamilyVariant(FontProperties::FamilyVariant::monospaced));
  ASSERT_NE(erased.as<FontFamilyVariant>(), nullptr);
  EXPECT_EQ(erased.as<FontFamilyVariant>()->familyVariant, FontProperties::FamilyVariant::monospaced);
  EXPECT_EQ(erased.as<FontWeight>(), nullptr);
  // A copied AnyTextStyle still reports its concrete type.
  const AnyTextStyle copy = erased;
  EXPECT_NE(copy.as<FontFamilyVariant>(), nullptr);
  // The two pointers compare equal, so single on an already erased style gives back the same held
  // value rather than wrapping it a second time.
  EXPECT_EQ(B::single(erased).as<FontFamilyVariant>(), erased.as<FontFamilyVariant>());
}

// Shows the attributes that the text style in force gives an empty container.
ui::AnyView sizeWeightAndColorProbe(const std::string& id) {
  // The reader calls this closure with the attributes the style in force gives an empty container;
  // id is captured by value so the closure holds its own copy after this function returns.
  return TextStyleAttributesReader([id](const ui::AttributeContainer& attributes) -> ui::AnyView {
    const auto record = fontProperties(attributes);
    // "none" when there is no record, otherwise the effective size cut to an int, such as "13" for
    // the root record.
    std::string description = record ? std::to_string(static_cast<int>(record->effectiveSize())) : "none";
    if (record && record->weight == ui::FontWeight::semibold) description += " semibold";
    // Only red and blue are named; any other colour adds nothing to the text.
    if (attributes.foregroundColor == ui::Color::red()) description += " red";
    if (attributes.foregroundColor == ui::Color::blue()) description += " blue";
    return ui::Text::verbatim(description).accessibilityIdentifier(id);
  });
}

// The environment's default style is a FontProperties record itself, so a probe with no textStyle
// around it shows the root size 13.
TEST(TextStyleEnvironment, TheDefaultStyleIsTheDefaultFontRecord) {
  ui::AttributeContainer attributes;
  TextStyleKey::defaultValue().applyAttributes(attributes);
  EXPECT_EQ(fontProperties(attributes), FontProperties());
  ASSERT_NE(TextStyleKey::defaultValue().as<FontProperties>(), nullptr);

  ui::testing::Host host{sizeWeightAndColorProbe("probe")};
  EXPECT_EQ(host.find(ui::testing::identifier("probe")).text(), "13");
}

// Nested textStyle calls apply the outer style first, then the inner one, and each reaches only
// its own subtree. Traced: heading em(2) on 13 gives 26 semibold; code em(0.94) inside it makes
// scale 1.88, giving 24, keeps semibold and adds blue.
TEST(TextStyleEnvironment, AddedStylesBuildOnTheInheritedOneForTheSubtreeOnly) {
  using ui::testing::identifier;
  int builderCalls = 0;
  const auto heading = [&builderCalls] {
    ++builderCalls;
    return B::build(FontWeight(ui::FontWeight::semibold), FontSize::relative(RelativeSize::em(2)));
  };
  const auto code = B::build(FontSize::relative(RelativeSize::em(0.94)), ForegroundColor(ui::Color::blue()));
  ui::testing::Host host{ui::VStack(sizeWeightAndColorProbe("outside"),
                                    textStyle(ui::VStack(sizeWeightAndColorProbe("heading"),
                                                         textStyle(sizeWeightAndColorProbe("code"), code)),
                                              heading))};
  // The builder lambda passed as a style runs exactly once while the host builds the tree.
  EXPECT_EQ(builderCalls, 1);
  EXPECT_EQ(host.find(identifier("outside")).text(), "13");
  EXPECT_EQ(host.find(identifier("heading")).text(), "26 semibold");
  EXPECT_EQ(host.find(identifier("code")).text(), "24 semibold blue");
}

// The outer red applies first and the inner blue then replaces it, so the style nearest the view
// wins.
TEST(TextStyleEnvironment, TheAddedStyleWinsWhereBothSetAnAttribute) {
  using ui::testing::identifier;
  ui::testing::Host host{
      textStyle(textStyle(sizeWeightAndColorProbe("inner"), ForegroundColor(ui::Color::blue())),
                ForegroundColor(ui::Color::red()))};
  EXPECT_EQ(host.find(identifier("inner")).text(), "13 blue");
}

}  // namespace

// When the style in force sets nothing, textStyle returns the very view it got, which equal specs
// show; a Conditional or optional counts as empty only when what it holds is empty.
TEST(TextStyleEnvironment, AStyleThatSetsNothingAddsNoViewAndTheInheritedStyleHolds) {
  using ui::testing::identifier;
  const ui::AnyView probe = sizeWeightAndColorProbe("probe");
  const auto bold = FontWeight(ui::FontWeight::bold);
  // Empty styles, and compositions whose parts in force are empty, leave the very view they were given.
  EXPECT_EQ(textStyle(probe, EmptyTextStyle()).spec(), probe.spec());
  EXPECT_EQ(textStyle(probe, B::chooseSecond<FontWeight, EmptyTextStyle>(EmptyTextStyle())).spec(),
            probe.spec());
  EXPECT_EQ(textStyle(probe, B::optional<FontWeight>(std::nullopt)).spec(), probe.spec());
  EXPECT_EQ(textStyle(probe, B::build(EmptyTextStyle(), EmptyTextStyle())).spec(), probe.spec());
  // Choosing the bold branch, or pairing bold with an empty style, makes textStyle wrap the view.
  EXPECT_NE(textStyle(probe, B::chooseFirst<FontWeight, EmptyTextStyle>(bold)).spec(), probe.spec());
  EXPECT_NE(textStyle(probe, B::build(EmptyTextStyle(), bold)).spec(), probe.spec());

  // The inner empty choice adds no view, so the outer red reaches the probe with nothing in
  // between.
  ui::testing::Host host{
      textStyle(textStyle(probe, B::chooseSecond<FontWeight, EmptyTextStyle>(EmptyTextStyle())),
                ForegroundColor(ui::Color::red()))};
  EXPECT_EQ(host.find(identifier("probe")).text(), "13 red");
}
