/*
 * Checks the code highlighter that turns a block of code into display text. It colours only code
 * whose language tag is swift in any letter case, and it leaves any other code as plain text with
 * the same characters. The tests also check that a highlighter fed two blocks as they grow in
 * turns colours each one as a fresh highlighter would colour the whole. The helpers take the
 * attributed string out of the returned text and read the foreground colour of the run that covers
 * a piece. The last tests cover the light and dark presets, the fallback to the plain text colour,
 * and the output builder that joins tokens, whitespace and plain text.
 */
#include "Quillo/chat_views/glint_code_syntax_highlighter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "syntax_highlighter/font.h"
#include "syntax_highlighter/swift_grammar.h"

namespace Quillo {
namespace {

// Reads the attributed string from the text's spec. A text built some other way yields an empty
// string, so a comparison against it fails instead of crashing.
ui::AttributedString shown(const ui::Text& text) {
  auto* spec = dynamic_cast<const ui::detail::TextSpec*>(text.spec().get());
  return spec ? spec->attributedString() : ui::AttributedString();
}

// The colour of the run holding the first occurrence of `piece`; nothing when the run has none.
std::optional<ui::Color> colorOf(const ui::AttributedString& text, const std::string& piece) {
  // Only the first occurrence counts, so a short piece can land inside an earlier word. A missing
  // piece is recorded as a failure here.
  auto at = text.characters().find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  for (const auto& run : text.runs()) {
    // Runs are half-open, so a piece that starts exactly where one run ends belongs to the next
    // run.
    if (run.start <= at && at < run.start + run.length) return text.attributes(run).foregroundColor;
  }
  return std::nullopt;
}

// Returns true as soon as any run carries a foreground colour. Unhighlighted text has no such run
// at all.
bool hasColours(const ui::AttributedString& text) {
  for (const auto& run : text.runs()) {
    if (text.attributes(run).foregroundColor) return true;
  }
  return false;
}

// Holds a keyword, a name, a number, a line comment and a call on a second line, so the tests can
// look up "let", "answer", "42" and a space.
const std::string code = "let answer = 42 // the answer\nprint(answer)";

TEST(GlintCodeSyntaxHighlighter, ColoursOnlyCodeInSwiftWrittenInAnyCase) {
  struct Case {
    std::optional<std::string> language;
    bool isHighlighted;
  };
  // Only the exact letters of swift count, in any case. Surrounding spaces, a longer word, another
  // language, an empty tag or no tag all leave the code plain.
  const Case cases[] = {
      {"swift", true},   {"Swift", true},    {"SWIFT", true},   {"sWiFt", true}, {"swift ", false},
      {" swift", false}, {"swiftui", false}, {"python", false}, {"", false},     {std::nullopt, false},
  };
  auto highlighter = GlintCodeSyntaxHighlighter::forColorScheme(ui::ColorScheme::light);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language.value_or("(none)"));
    auto text = shown(highlighter.highlightedText(code, c.language));
    EXPECT_EQ(text.characters(), code);
    EXPECT_EQ(hasColours(text), c.isHighlighted);
    if (!c.isHighlighted) {
      // Plain output must equal an attributed string of the code that carries no attributes at
      // all.
      EXPECT_EQ(text, ui::AttributedString(code));
    }
  }
}

TEST(GlintCodeSyntaxHighlighter, BlocksGrowingSideBySideAreColouredAsTheyWouldBeWhole) {
  // Two replies stream a block each, a piece to one then a piece to the other; then one starts over.
  std::string line;
  // Builds 60 copies of a 25-character phrase, 1500 characters in all. The comment markers in it
  // end up inside a string literal in one block and inside an open block comment in the other.
  for (int word = 0; word < 60; ++word) line += "sort(by: date) /* and */ ";
  const std::string blocks[] = {
      "let line = \"" + line + "\"\n/* open\n" + line + " */ print(line)",
      "func 並べる() { let 日付 = \"\"\"\n配列を日付で並べ替える。\n\"\"\" } " + line};
  auto highlighter = GlintCodeSyntaxHighlighter::forColorScheme(ui::ColorScheme::light);
  auto whole = [](const std::string& code) {
    return shown(
        GlintCodeSyntaxHighlighter::forColorScheme(ui::ColorScheme::light).highlightedText(code, "swift"));
  };
  // The length grows in steps of 37 bytes, so cuts fall inside strings, comments and multibyte
  // characters. Once a length passes a block's size, substr returns the whole block.
  for (std::size_t length = 0; length < blocks[0].size() + 40; length += 37) {
    for (const std::string& block : blocks) {
      const std::string shownCode = block.substr(0, length);
      // whole builds a new highlighter for each call, so only the shared highlighter can carry
      // state over from the previous text.
      ASSERT_EQ(shown(highlighter.highlightedText(shownCode, "swift")), whole(shownCode)) << shownCode;
    }
  }
  // Returning to a shorter prefix must not reuse anything from the longer text that came before.
  const std::string again = blocks[0].substr(0, 100);
  EXPECT_EQ(shown(highlighter.highlightedText(again, "swift")), whole(again));
}

TEST(GlintCodeSyntaxHighlighter, EmptySwiftCodeGivesAnEmptyText) {
  auto highlighter = GlintCodeSyntaxHighlighter::forColorScheme(ui::ColorScheme::dark);
  EXPECT_TRUE(shown(highlighter.highlightedText("", "swift")).isEmpty());
}

TEST(GlintCodeSyntaxHighlighter, ThePresetFollowsTheAppearance) {
  struct Case {
    ui::ColorScheme scheme;
    ui::Color keyword;
    ui::Color text;
  };
  const Case cases[] = {
      {ui::ColorScheme::light, ui::Color(0.161, 0.259, 0.467), ui::Color(0.0, 0.0, 0.0)},
      {ui::ColorScheme::dark, ui::Color(0.992, 0.791, 0.45), ui::Color(0.84, 0.84, 0.84)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scheme == ui::ColorScheme::dark ? "dark" : "light");
    auto text = shown(GlintCodeSyntaxHighlighter::forColorScheme(c.scheme).highlightedText(code, "swift"));
    EXPECT_EQ(colorOf(text, "let"), c.keyword);
    EXPECT_EQ(colorOf(text, "answer"), c.text);   // a plain name
    EXPECT_EQ(colorOf(text, " "), std::nullopt);  // whitespace keeps the surrounding colour
  }
}

TEST(GlintCodeSyntaxHighlighter, ATokenTypeWithoutAColourIsDrawnInThePlainTextColour) {
  Glint::Theme theme = Glint::Theme::creamPreset(Glint::Font(Glint::Font::System{}, 16.0));
  // With every token colour removed, every token type has to fall back to the plain text colour. A
  // distinct colour is chosen so the fallback can't be mistaken for a default.
  theme.tokenColors.clear();
  theme.plainTextColor = ui::Color(0.5, 0.25, 0.125);
  // The highlighter is built straight from an output format and the grammar, so the custom theme
  // is the one used.
  GlintCodeSyntaxHighlighter highlighter{
      Glint::SyntaxHighlighter<TextOutputFormat>(TextOutputFormat(theme), Glint::SwiftGrammar{})};
  auto text = shown(highlighter.highlightedText(code, "swift"));
  EXPECT_EQ(colorOf(text, "let"), theme.plainTextColor);
  EXPECT_EQ(colorOf(text, "42"), theme.plainTextColor);
}

TEST(TextOutputFormat, JoinsItsPiecesInOrderEachWithItsColour) {
  Glint::Theme theme = Glint::Theme::slatePreset(Glint::Font(Glint::Font::System{}, 16.0));
  auto builder = TextOutputFormat(theme).makeOutputBuilder();
  builder.appendToken("func", Glint::TokenType::keyword());
  builder.appendWhitespace(" ");
  builder.appendPlainText("f");
  auto text = shown(builder.buildOutput());
  EXPECT_EQ(text.characters(), "func f");
  EXPECT_EQ(colorOf(text, "func"), theme.color(Glint::TokenType::keyword()));
  EXPECT_EQ(colorOf(text, " "), std::nullopt);
  EXPECT_EQ(colorOf(text, "f"), theme.color(Glint::TokenType::keyword()));  // first "f" is in "func"
  // The final run is the plain "f", which takes the theme's plain text colour, while the
  // whitespace before it has no colour.
  EXPECT_EQ(text.attributes(text.runs().back()).foregroundColor, theme.plainTextColor);
}

}  // namespace
}  // namespace Quillo
