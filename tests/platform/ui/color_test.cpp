/*
 * Checks the ui::Color value type through its public surface: fixed sRGB components, opacity
 * factors, light/dark dynamic pairs, colours given in a named colour space, catalogue and system
 * names, asset colours read from the application's colour table, hex text parsing, and hashing.
 * Each test builds colours with the static factories and compares what resolved(scheme) returns,
 * so every Kind is checked in both schemes. The asset test points the main bundle at a fixture
 * resource directory first and resets it to nullopt at the end, so later tests see no fixture
 * directory.
 */
#include "platform/ui/color.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/foundation/bundle.h"
#include "platform/ui/asset_colors.h"

namespace ui {
namespace {

TEST(Color, FixedColoursResolveToTheirComponentsInBothSchemes) {
  const Color color(0.2, 0.4, 0.6, 0.8);
  // Every scheme is tried, so a fixed colour is shown not to depend on the scheme.
  for (auto scheme : allColorSchemes) {
    EXPECT_EQ(color.resolved(scheme), (ResolvedColor{0.2, 0.4, 0.6, 0.8}));
  }
  EXPECT_EQ(color.kind(), Color::Kind::sRGB);
  // A fixed colour also reports its components tagged with the sRGB space name, the same form the
  // inColorSpace cases are compared against below.
  EXPECT_EQ(color.colorSpaceComponents(), (ColorSpaceComponents{ColorSpaceName::sRGB, {0.2, 0.4, 0.6, 0.8}}));
}

TEST(Color, OpacityMultipliesWhateverTheKind) {
  // The factor multiplies the alpha: an opaque red at 0.5 resolves with opacity 1 × 0.5 = 0.5.
  EXPECT_EQ(Color(1, 0, 0).opacity(0.5).resolved(ColorScheme::light), (ResolvedColor{1, 0, 0, 0.5}));
  EXPECT_DOUBLE_EQ(Color::gray().opacity(0.1).resolved(ColorScheme::dark).opacity, 0.1);
  // Chained factors multiply, 0.5 × 0.5 = 0.25, and can be read back before any resolution.
  EXPECT_DOUBLE_EQ(Color::primary().opacity(0.5).opacity(0.5).opacityFactor(), 0.25);
  // A factor of 7 on an opaque colour resolves to opacity 1.0, so the resolved alpha is held at 1
  // at most.
  EXPECT_DOUBLE_EQ(Color(1, 1, 1).opacity(7).resolved(ColorScheme::light).opacity, 1.0);
}

TEST(Color, DynamicPairsFollowTheScheme) {
  const Color pair = Color::dynamic(Color(1, 1, 1), Color(0, 0, 0));
  EXPECT_EQ(pair.resolved(ColorScheme::light), (ResolvedColor{1, 1, 1, 1}));
  EXPECT_EQ(pair.resolved(ColorScheme::dark), (ResolvedColor{0, 0, 0, 1}));
  EXPECT_EQ(pair.kind(), Color::Kind::dynamic);
  EXPECT_EQ(pair.lightColor(), Color(1, 1, 1));
  // A dynamic pair has no single colour space, so it reports no components at all.
  EXPECT_FALSE(pair.colorSpaceComponents());
  EXPECT_NE(Color::labelColor().resolved(ColorScheme::light),
            Color::labelColor().resolved(ColorScheme::dark));
}

TEST(Color, ColourSpaceColoursNeedAKnownSpaceAndFittingComponents) {
  struct Case {
    std::string space;
    std::vector<double> components;
    bool isValid;
  };
  // A valid case needs a known space and a count that fits it: four components for the RGB spaces,
  // two (level, alpha) for genericGray. extendedSRGB accepts values outside 0...1; too few or too
  // many components, an unknown name, or an empty list gives nullopt.
  const Case cases[] = {
      {ColorSpaceName::sRGB, {1, 0, 0, 1}, true},
      {ColorSpaceName::extendedSRGB, {1.2, -0.1, 0, 1}, true},
      {ColorSpaceName::displayP3, {0, 1, 0, 1}, true},
      {ColorSpaceName::genericGray, {0.5, 1}, true},
      {ColorSpaceName::deviceRGB, {0, 0, 1, 1}, true},
      {ColorSpaceName::sRGB, {1, 0, 0}, false},
      {ColorSpaceName::genericGray, {0.5, 1, 1, 1}, false},
      {"no such space", {1, 0, 0, 1}, false},
      {ColorSpaceName::sRGB, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space);
    const auto color = Color::inColorSpace(c.space, c.components);
    // ASSERT stops the case when validity differs, before the optional is dereferenced.
    ASSERT_EQ(color.has_value(), c.isValid);
    if (color) {
      EXPECT_EQ(color->colorSpaceComponents(), (ColorSpaceComponents{c.space, c.components}));
    }
  }
  // A gray level of 0.5 resolves to red, green and blue all equal to 0.5.
  EXPECT_EQ(Color::inColorSpace(ColorSpaceName::genericGray, {0.5, 1})->resolved(ColorScheme::light),
            (ResolvedColor{0.5, 0.5, 0.5, 1}));
  // Pure Display P3 green lies outside sRGB, so its resolved sRGB components are not clamped into
  // 0...1.
  const auto p3Green =
      Color::inColorSpace(ColorSpaceName::displayP3, {0, 1, 0, 1})->resolved(ColorScheme::light);
  EXPECT_LT(p3Green.red, 0);  // wider than sRGB
  EXPECT_GT(p3Green.green, 1);
}

TEST(Color, CatalogueAndSystemColoursKeepTheirNames) {
  const Color control = Color::controlBackgroundColor();
  // System colours such as this one are catalogue colours that keep both their catalogue and
  // colour names.
  EXPECT_EQ(control.kind(), Color::Kind::catalog);
  EXPECT_EQ(control.catalogName(), "System");
  EXPECT_EQ(control.colorName(), "controlBackgroundColor");
  EXPECT_EQ(Color::teal().systemColor(), SystemColor::teal);
  // Every system colour survives the round trip from enum to name and back.
  for (auto system : allSystemColors) EXPECT_EQ(systemColorFromName(systemColorName(system)), system);
  // An unknown catalogue name does not fail; it resolves to a fully transparent colour.
  EXPECT_EQ(Color::named("System", "noSuchColor").resolved(ColorScheme::light).opacity, 0);
}

TEST(Color, AssetColoursComeFromTheApplicationsColourTable) {
  // The fixtures' Resources folder holds the colour table that the Color::asset lookups below
  // read.
  foundation::Bundle::setMainResourceDirectory(std::string(QUILLO_TEST_DIR) + "/fixtures/Resources");
  struct Case {
    const char* name;
    ResolvedColor light;
    ResolvedColor dark;
  };
  // Components in the table are 8-bit values, hence the divisions by 255. A name absent from the
  // table ("missing") resolves transparent, like an unreadable entry or one that is not a
  // dictionary.
  const Case cases[] = {
      {"both", {1, 128 / 255.0, 0, 1}, {0, 128 / 255.0, 1, 128 / 255.0}},
      {"lightOnly", {0.2, 0.4, 0.6, 1}, {0.2, 0.4, 0.6, 1}},  // no dark colour: the light one
      {"unreadable", {0, 0, 0, 0}, {0, 0, 0, 0}},             // what cannot be read shows nothing
      {"notADictionary", {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"missing", {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Color asset = Color::asset(c.name);
    // Every asset colour reports the asset catalogue, even one absent from the table.
    EXPECT_EQ(asset.catalogName(), assetColorCatalog);
    EXPECT_EQ(asset.resolved(ColorScheme::light), c.light);
    EXPECT_EQ(asset.resolved(ColorScheme::dark), c.dark);
  }
  foundation::Bundle::setMainResourceDirectory(std::nullopt);
}

TEST(Color, HexTextsGiveColoursAndAnythingElseNothing) {
  // Hex digits are case-insensitive; six digits give an opaque colour and eight digits add an
  // alpha.
  EXPECT_EQ(colorFromHexText("#ffFFff"), (ResolvedColor{1, 1, 1, 1}));
  EXPECT_EQ(colorFromHexText("#00000000"), (ResolvedColor{0, 0, 0, 0}));
  // Rejected: empty text, a bare '#', no '#', five or nine digits, non-hex digits, and a space
  // after the '#'.
  for (const char* text : {"", "#", "ffffff", "#fffff", "#ffffffff0", "#gggggg", "# ffffff"})
    EXPECT_EQ(colorFromHexText(text), std::nullopt) << text;
}

TEST(Color, EqualColoursHashAlike) {
  // Six colours go in but only four stay: the second teal and the second identical dynamic pair
  // collapse, while teal at 0.5 opacity stays distinct.
  std::unordered_set<Color> set{Color::teal(),
                                Color::teal(),
                                Color(0, 0, 0),
                                Color::dynamic(Color::red(), Color::blue()),
                                Color::dynamic(Color::red(), Color::blue()),
                                Color::teal().opacity(0.5)};
  EXPECT_EQ(set.size(), 4u);
  EXPECT_NE(Color::teal(), Color::teal().opacity(0.5));
  // Catalogue colours compare by name, so two names in one catalogue differ.
  EXPECT_NE(Color::named("System", "a"), Color::named("System", "b"));
}

}  // namespace
}  // namespace ui
