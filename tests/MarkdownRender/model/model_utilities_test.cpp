/*
 * Checks the model's small helpers through tables of cases: numbers written as Roman numerals,
 * inline text without styling, heading identifiers, pictures found in an inline, and pictures
 * hidden by color scheme. Each test walks its array under SCOPED_TRACE, so a failure names the
 * case that broke. The color scheme tests go from a single URL to nested blocks: isShown decides
 * one picture, filteredForColorScheme applies that decision through paragraphs, quotes, lists and
 * tables, and holdsPictures tells which blocks have any picture to filter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MarkdownRender/model/block.h"
#include "MarkdownRender/model/color_scheme_filter.h"
#include "MarkdownRender/model/heading_identifier.h"
#include "MarkdownRender/model/inline.h"
#include "MarkdownRender/model/roman_numeral.h"
#include "model_printer.h"

namespace MarkdownRender {
namespace {

using I = Inline;
using B = Block;
using ui::ColorScheme;

// Only 1 through 3999 come out in Roman numerals; 0, negatives and 4000 or more are written in
// decimal digits.
TEST(RomanNumeral, WritesOneToThreeThousandNineHundredNinetyNineInRomanAndOthersInDecimal) {
  struct Case {
    std::int64_t number;
    std::string_view numeral;
  };
  // For example 1990 is M for 1000, CM for 900 and XC for 90, giving MCMXC.
  const Case cases[] = {
      {1, "I"},         {2, "II"},           {3, "III"}, {4, "IV"},      {5, "V"},    {9, "IX"},
      {14, "XIV"},      {40, "XL"},          {90, "XC"}, {400, "CD"},    {900, "CM"}, {1990, "MCMXC"},
      {2024, "MMXXIV"}, {3999, "MMMCMXCIX"}, {0, "0"},   {4000, "4000"}, {-5, "-5"},  {123456, "123456"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(romanNumeral(c.number), c.numeral);
  }
}

// A soft break becomes a space and a line break a newline; link destinations and image sources are
// dropped, while the text inside emphasis, links and image descriptions is kept in order.
TEST(PlainText, GivesTheTextAnInlineShowsWithoutStyling) {
  struct Case {
    const char* name;
    std::vector<Inline> inlines;
    std::string_view text;
  };
  const Case cases[] = {
      {"text", {I::text("plain")}, "plain"},
      {"code", {I::code("x()")}, "x()"},
      {"html", {I::html("<b>")}, "<b>"},
      {"breaks", {I::text("a"), I::softBreak(), I::text("b"), I::lineBreak(), I::text("c")}, "a b\nc"},
      {"emphasis around text, soft break and code",
       {I::emphasis({I::text("see"), I::softBreak(), I::code("f")})},
       "see f"},
      {"strong and strikethrough", {I::strong({I::text("a")}), I::strikethrough({I::text("b")})}, "ab"},
      {"link without its destination", {I::link("https://x.org", {I::text("site")})}, "site"},
      {"image without its source",
       {I::image("a.png", {I::text("alt "), I::emphasis({I::text("text")})})},
       "alt text"},
      {"nothing", {}, ""},
  };
  // An empty list of inlines gives an empty string.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plainText(c.inlines), c.text);
  }
}

// Each character that is not a letter, mark or number becomes one dash, with no merging and no
// trimming; the rest is lower-cased.
TEST(HeadingIdentifier, LowerCasesPiecesBetweenEveryNonAlphanumericCharacter) {
  struct Case {
    std::string_view heading;
    std::string_view identifier;
  };
  // "Step 1, then 2" shows this: the comma and the space after it give two dashes, so
  // step-1--then-2.
  const Case cases[] = {
      {"Getting started", "getting-started"},
      {"Step 1, then 2", "step-1--then-2"},
      {"", ""},
      {"!?.", "---"},
      {" Edge ", "-edge-"},
      {"Ünïcödé Straße", "ünïcödé-straße"},
      {"ΣΊΣΥΦΟΣ", "σίσυφος"},                        // full case mapping, with the final sigma
      {"e\xCC\x81t\xC3\xA9", "e\xCC\x81t\xC3\xA9"},  // a combining mark is alphanumeric
      {"x²½", "x²½"},                                // so are other numbers
      {"snake_case-name", "snake-case-name"},
      {"emoji 🎉 here", "emoji---here"},
  };
  // Letters outside ASCII are kept and lower-cased, while an emoji, being neither letter nor
  // number, becomes a dash like the spaces around it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(kebabCased(c.heading), c.identifier);
  }
}

// An image gives its source and its description as plain text with no link; a link whose only
// content is one image gives that image with the link's destination; any other inline gives
// nothing.
TEST(PictureDescription, DescribesImagesAndLinksAroundASingleImage) {
  struct Case {
    const char* name;
    Inline inline_;
    std::optional<Inline::Image> image;
  };
  const Case cases[] = {
      {"image", I::image("a.png", {I::text("alt "), I::code("x")}),
       Inline::Image{"a.png", "alt x", std::nullopt}},
      {"image without description", I::image("", {}), Inline::Image{"", "", std::nullopt}},
      {"link around an image", I::link("https://x.org", {I::image("a.png", {I::text("alt")})}),
       Inline::Image{"a.png", "alt", "https://x.org"}},
      {"link around an image and text",
       I::link("https://x.org", {I::image("a.png", {I::text("alt")}), I::text("more")}), std::nullopt},
      {"link around text", I::link("https://x.org", {I::text("alt")}), std::nullopt},
      {"emphasis around an image", I::emphasis({I::image("a.png", {})}), std::nullopt},
      {"text", I::text("a.png"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Inline::Image::from(c.inline_), c.image);
  }
}

// Only the URL's fragment counts, compared without regard to case: a dark-only fragment hides the
// picture in light, a light-only one hides it in dark, and any other or empty fragment, or the
// same words in a query, leaves it shown in both.
TEST(ColorSchemeFilter, ShowsPicturesMeantForTheSchemeOrForEvery) {
  struct Case {
    std::string_view url;
    bool shownInLight;
    bool shownInDark;
  };
  const Case cases[] = {
      {"https://x.org/a.png", true, true},
      {"https://x.org/a.png#gh-dark-mode-only", false, true},
      {"https://x.org/a.png#GH-Dark-Mode-Only", false, true},
      {"https://x.org/a.png#gh-light-mode-only", true, false},
      {"https://x.org/a.png#GH-LIGHT-MODE-ONLY", true, false},
      {"relative/a.png#gh-dark-mode-only", false, true},
      {"https://x.org/a.png#other", true, true},
      {"https://x.org/a.png#", true, true},
      {"https://x.org/a.png?gh-dark-mode-only", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto url = foundation::URL::parse(c.url);
    // Every case must parse as a URL, relative ones included, before isShown can be asked.
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(isShown(*url, ColorScheme::light), c.shownInLight);
    EXPECT_EQ(isShown(*url, ColorScheme::dark), c.shownInDark);
  }
}

// Hidden pictures are removed wherever they sit in inline content, and the blocks around them keep
// their kind and settings even when left empty.
TEST(ColorSchemeFilter, RemovesOnlyThePicturesHiddenInTheScheme) {
  const auto dark = [](std::vector<Inline> alt) {
    // A picture hidden in the light scheme, with the description given.
    return I::image("a.png#gh-dark-mode-only", std::move(alt));
  };
  // A picture hidden in the dark scheme.
  const auto light = I::image("b.png#gh-light-mode-only", {});
  struct Case {
    const char* name;
    Block block;
    ColorScheme scheme;
    Block filtered;
  };
  // Code and HTML blocks keep picture markup as text, table cells are emptied in place so the rows
  // keep their width, and a source that does not parse as a URL is never removed.
  const Case cases[] = {
      {"hidden picture in a paragraph", B::paragraph({I::text("a"), dark({}), I::text("b")}),
       ColorScheme::light, B::paragraph({I::text("a"), I::text("b")})},
      {"shown picture stays", B::paragraph({dark({})}), ColorScheme::dark, B::paragraph({dark({})})},
      {"light picture in the dark", B::paragraph({light}), ColorScheme::dark, B::paragraph({})},
      {"light picture in the light", B::paragraph({light}), ColorScheme::light, B::paragraph({light})},
      {"picture inside a link: only the picture goes",
       B::paragraph({I::link("u", {dark({}), I::text("caption")})}), ColorScheme::light,
       B::paragraph({I::link("u", {I::text("caption")})})},
      {"inside emphasis, strong and strikethrough",
       B::paragraph({I::emphasis({I::strong({I::strikethrough({dark({}), I::text("x")})})})}),
       ColorScheme::light, B::paragraph({I::emphasis({I::strong({I::strikethrough({I::text("x")})})})})},
      {"a source that is no URL is never removed",
       B::paragraph({I::image("not a url#gh-dark-mode-only", {})}), ColorScheme::light,
       B::paragraph({I::image("not a url#gh-dark-mode-only", {})})},
      {"the description of a shown picture is not filtered", B::paragraph({I::image("c.png", {dark({})})}),
       ColorScheme::light, B::paragraph({I::image("c.png", {dark({})})})},
      {"heading", B::heading(2, {dark({}), I::text("t")}), ColorScheme::light, B::heading(2, {I::text("t")})},
      {"quote", B::blockquote({B::paragraph({dark({})})}), ColorScheme::light,
       B::blockquote({B::paragraph({})})},
      {"lists keep tightness, start and boxes",
       B::numberedList(false, 4, {ListItem(std::vector<Block>{B::paragraph({dark({})})})}),
       ColorScheme::light, B::numberedList(false, 4, {ListItem(std::vector<Block>{B::paragraph({})})})},
      {"task list", B::taskList(true, {TaskListItem(true, std::vector<Block>{B::paragraph({dark({})})})}),
       ColorScheme::light, B::taskList(true, {TaskListItem(true, std::vector<Block>{B::paragraph({})})})},
      {"bulleted list", B::bulletedList(true, {ListItem(std::vector<Block>{B::heading(1, {dark({})})})}),
       ColorScheme::light, B::bulletedList(true, {ListItem(std::vector<Block>{B::heading(1, {})})})},
      {"table cells are emptied, never removed",
       B::table({TextTableColumnAlignment::center, std::nullopt},
                {{{dark({})}, {I::text("h")}}, {{}, {dark({})}}}),
       ColorScheme::light,
       B::table({TextTableColumnAlignment::center, std::nullopt}, {{{}, {I::text("h")}}, {{}, {}}})},
      {"code block", B::codeBlock("md", "![x](a.png#gh-dark-mode-only)"), ColorScheme::light,
       B::codeBlock("md", "![x](a.png#gh-dark-mode-only)")},
      {"html block", B::htmlBlock("<img>"), ColorScheme::light, B::htmlBlock("<img>")},
      {"thematic break", B::thematicBreak(), ColorScheme::dark, B::thematicBreak()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.block.filteredForColorScheme(c.scheme), c.filtered);
  }
}

// Pictures are found at any depth, inside links and emphasis, headings, table cells, list items
// and quotes, while picture markup in code is only text.
TEST(ColorSchemeFilter, KnowsWhetherAPictureLiesAnywhereInAValue) {
  struct Case {
    const char* name;
    Block block;
    bool holdsPictures;
  };
  const auto picture = I::image("a.png", {});
  const Case cases[] = {
      {"plain paragraph", B::paragraph({I::text("a"), I::strong({I::code("b")})}), false},
      {"picture in a paragraph", B::paragraph({I::text("a"), picture}), true},
      {"picture deep in emphasis inside a link", B::paragraph({I::link("u", {I::emphasis({picture})})}),
       true},
      {"picture in a heading", B::heading(3, {picture}), true},
      {"picture in a table cell",
       B::table({std::nullopt, std::nullopt}, {{{I::text("h")}, {}}, {{}, {picture}}}), true},
      {"table of text", B::table({std::nullopt}, {{{I::text("h")}}, {{I::text("c")}}}), false},
      {"picture in a list item inside a quote",
       B::blockquote({B::bulletedList(true, {ListItem(std::vector<Block>{B::paragraph({picture})})})}), true},
      {"picture in a task",
       B::taskList(false, {TaskListItem(true, std::vector<Block>{B::paragraph({picture})})}), true},
      {"list of text", B::numberedList(true, 1, {ListItem(std::vector<Block>{B::paragraph({I::text("x")})})}),
       false},
      {"picture markup in code is text", B::codeBlock("md", "![x](a.png)"), false},
      {"thematic break", B::thematicBreak(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.block.holdsPictures(), c.holdsPictures);
    // A value without pictures is its own filtered value, in either scheme.
    if (!c.holdsPictures) {
      EXPECT_EQ(c.block.filteredForColorScheme(ColorScheme::dark), c.block);
    }
  }
}

// At inline level the result is optional: a hidden picture gives nothing at all, while other
// inlines come back equal to themselves.
TEST(ColorSchemeFilter, AnInlineThatIsAHiddenPictureBecomesNothing) {
  EXPECT_EQ(I::image("a.png#gh-dark-mode-only", {}).filteredForColorScheme(ColorScheme::light), std::nullopt);
  EXPECT_EQ(I::text("x").filteredForColorScheme(ColorScheme::light), I::text("x"));
  EXPECT_EQ(I::lineBreak().filteredForColorScheme(ColorScheme::dark), I::lineBreak());
}

}  // namespace
}  // namespace MarkdownRender
