/*
 * Tests for the Markdown view: it parses its text once when made, and a view made from any prefix
 * of a reply holds what that prefix parses to. It also checks how the view passes its base and
 * image URLs to its blocks. The font and colours of the shown text come from the theme's text
 * style and the desktop text scale. The runFont and record helpers read the font of a shown text
 * and build the font expected for it.
 */
#include "MarkdownRender/views/markdown_view.h"

#include <gtest/gtest.h>

#include "MarkdownRender/model/parse_blocks.h"
#include "MarkdownRender/styles/font_properties.h"
#include "MarkdownRender/styles/text_style_environment.h"
#include "MarkdownRender/styles/text_styles.h"
#include "MarkdownRender/views/markdown_environment.h"
#include "platform/ui/inspector.h"
#include "platform/ui/text_scale.h"

namespace MarkdownRender {
namespace {

using ui::testing::Host;
using ui::testing::text;

// The font of the first run of the text view that shows `characters`.
std::optional<ui::Font> runFont(const Host& host, const std::string& characters) {
  // Yields nullopt when the found view has no TextSpec primitive, or when its attributed string
  // has no runs, so a failed lookup shows up as a mismatch against the expected font.
  auto* spec = host.find(text(characters)).primitive<ui::detail::TextSpec>();
  if (!spec) return std::nullopt;
  const auto shown = spec->attributedString();
  if (shown.runs().empty()) return std::nullopt;
  return shown.attributes(shown.runs()[0]).font;
}

// Scale defaults to 1 and weight to regular, so record(13) describes plain body text once passed
// to makeFont.
FontProperties record(double size, double scale = 1, ui::FontWeight weight = ui::FontWeight::regular) {
  FontProperties result;
  result.size = size;
  result.scale = scale;
  result.weight = weight;
  return result;
}

TEST(MarkdownView, ParsesItsTextOnceWhenMade) {
  Markdown view("# Title\n\nSome *text*.\n\n- a\n- b\n");
  EXPECT_EQ(view.content().blocks.size(), 3u);
  Markdown empty("");
  EXPECT_TRUE(empty.content().blocks.empty());
  Host host(empty);  // nothing to draw, and nothing fails
}

TEST(MarkdownView, AReplyMadeAgainForEachPieceStreamedInHoldsWhatItsWholeTextParsesTo) {
  const std::string reply =
      "# Plan\n\nFirst *step*,\nthen more.\n\n1. a\n2. b\n\n\n3. c\n\n```\ncode\n```\n\n| a |\n|---|\n| 1 "
      "|\n";
  // The length runs up to and including the full size, so the empty text and every cut (inside a
  // fence, a table row or a list marker) are compared with parseBlocks.
  for (std::size_t length = 0; length <= reply.size(); ++length) {
    const std::string shown = reply.substr(0, length);
    SCOPED_TRACE(shown);
    EXPECT_EQ(Markdown(shown).content().blocks, parseBlocks(shown));
  }
}

TEST(MarkdownView, ImagesUseTheBaseURLWithoutAnImageBaseURL) {
  auto base = foundation::URL::parse("https://a.example/docs/");
  auto images = foundation::URL::parse("https://img.example/");
  EXPECT_EQ(Markdown("x", base).imageBaseURL(), base);
  EXPECT_EQ(Markdown("x", base, images).imageBaseURL(), images);
  EXPECT_EQ(Markdown("x", base, images).baseURL(), base);
  EXPECT_EQ(Markdown("x").imageBaseURL(), std::nullopt);
}

TEST(MarkdownView, BuilderIsCalledOnceAtCreation) {
  int calls = 0;
  Markdown view(std::nullopt, std::nullopt, [&] {
    ++calls;
    return MarkdownContent(parseBlocks("hello"));
  });
  Host host(view);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(host.exists(text("hello")));
}

TEST(MarkdownView, BlocksSeeTheBaseURLs) {
  auto base = foundation::URL::parse("https://a.example/");
  auto images = foundation::URL::parse("https://img.example/");
  Host host(Markdown("hello", base, images));
  const auto& environment = host.find(text("hello")).environment();
  EXPECT_EQ(environment.get<BaseURLKey>(), base);
  EXPECT_EQ(environment.get<ImageBaseURLKey>(), images);
}

TEST(MarkdownView, ForegroundComesFromTheThemeTextStyleOnly) {
  // A foregroundStyle set outside the view does not reach its texts: their environment has no
  // foreground style at all.
  Host plain(ui::AnyView(Markdown("hello")).foregroundStyle(ui::Color::red()));
  EXPECT_EQ(plain.find(text("hello")).environment().foregroundStyle(), std::nullopt);

  Host coloured(
      theme(Markdown("hello"), Theme::standardTheme().withText(ForegroundColor(ui::Color::blue()))));
  EXPECT_EQ(coloured.find(text("hello")).environment().foregroundStyle(), ui::Color::blue());
}

TEST(MarkdownView, BackgroundComesFromTheThemeTextStyle) {
  Host host(theme(Markdown("hello"), Theme::standardTheme().withText(BackgroundColor(ui::Color::gray()))));
  // The background is drawn as a Color view, and there is none when the theme sets no background
  // colour.
  EXPECT_TRUE(host.exists(ui::testing::type("Color")));
  Host none(Markdown("hello"));
  EXPECT_FALSE(none.exists(ui::testing::type("Color")));
}

TEST(MarkdownView, BaseSizeIsTheRecordSizeWithoutItsScale) {
  // The record's scale of 2 is dropped, so the text uses size 15 at scale 1; without a text style
  // the base size is 13.
  Host host(textStyle(Markdown("hello"), record(15, 2)));
  EXPECT_EQ(runFont(host, "hello"), makeFont(record(15)));
  Host standard(Markdown("hello"));
  EXPECT_EQ(runFont(standard, "hello"), makeFont(record(13)));
}

TEST(MarkdownView, TheBaseSizeFollowsTheDesktopsTextSize) {
  // The desktop's text set a quarter larger: the base size and the sizes relative to it grow alike.
  Host host(ui::AnyView(Markdown("hello\n\n# Title")).environment<ui::TextScaleKey>(1.25));
  // 13 × 1.25 gives a base of 16.25; the heading keeps its scale of 2 and semibold weight on top
  // of that base.
  EXPECT_EQ(runFont(host, "hello"), makeFont(record(16.25)));
  EXPECT_EQ(runFont(host, "Title"), makeFont(record(16.25, 2, ui::FontWeight::semibold)));
}

TEST(MarkdownView, HeadingsScaleWithTheDocumentsBaseSize) {
  // A base of 20 gives the first-level heading the record (20, 2, semibold).
  Host host(textStyle(Markdown("# Title"), record(20)));
  EXPECT_EQ(runFont(host, "Title"), makeFont(record(20, 2, ui::FontWeight::semibold)));
}

}  // namespace
}  // namespace MarkdownRender
