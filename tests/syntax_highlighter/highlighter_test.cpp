/*
 * Tests the Swift syntax highlighter by plugging small output formats into it: one records each
 * builder call as text, one joins everything it receives, and the HTML format is checked for its
 * spans and escaping. The cases check which runs become typed tokens, and that highlighting
 * resumed from a saved progress matches highlighting the same prefix afresh. They also check that
 * no character is lost except invalid UTF-8, and that highlighters on several threads agree.
 * Fixture code is read from the test directory's sample file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "syntax_highlighter/html_output_format.h"
#include "syntax_highlighter/swift_grammar.h"
#include "syntax_highlighter/syntax_highlighter.h"

namespace Glint {
namespace {

// Writes down every builder call as text: token(type:text), plain(text), space(text).
struct RecordingFormat {
  // The highlighter drives a format through this nested type: it takes a builder from
  // makeOutputBuilder, feeds it tokens, plain text and whitespace, then returns what buildOutput
  // gives, so Output becomes highlightedOutput's result type.
  struct Builder {
    using Output = std::vector<std::string>;
    void appendToken(const std::string& token, const TokenType& type) {
      // The type's stringValue goes into the entry, so an expected entry such as
      // token(keyword:let) pins both the token type and its exact text.
      calls.push_back("token(" + type.stringValue() + ":" + token + ")");
    }
    void appendPlainText(const std::string& text) { calls.push_back("plain(" + text + ")"); }
    void appendWhitespace(const std::string& whitespace) { calls.push_back("space(" + whitespace + ")"); }
    Output buildOutput() { return calls; }
    std::vector<std::string> calls;
  };
  Builder makeOutputBuilder() const { return {}; }
};

using Calls = std::vector<std::string>;

// Builds a new highlighter for each call, so cases share no state; the result is the list of
// recorded builder calls.
Calls builderCalls(std::string_view code) {
  return SyntaxHighlighter<RecordingFormat>(RecordingFormat(), SwiftGrammar()).highlightedOutput(code);
}

TEST(SyntaxHighlighter, FeedsTheBuilderEveryCharacterOnceInOrder) {
  struct Case {
    std::string code;
    Calls calls;
  };
  // Each case shows how runs are joined: "private(set)" reaches the builder as one keyword token,
  // "foo(x)" gives a call token followed by a single plain run "(x)" rather than several plain
  // pieces, and empty code gives no calls at all.
  const Case cases[] = {
      {"", {}},
      {"  let", {"space(  )", "token(keyword:let)"}},
      {"private(set) var",
       {"token(keyword:private(set))", "space( )", "token(keyword:var)"}},  // touching keywords join
      {"public static", {"token(keyword:public)", "space( )", "token(keyword:static)"}},
      {"foo(x)", {"token(call:foo)", "plain((x))"}},  // untyped tokens join too
      {"return x\n", {"token(keyword:return)", "space( )", "plain(x)", "space(\n)"}},
      {"a.b", {"plain(a.)", "token(property:b)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(builderCalls(c.code), c.calls);
  }
}

// Joins every text the builder receives.
struct ConcatenatingFormat {
  // Drops token types and keeps only text, so its output equals the input exactly when every
  // character reached the builder once and in order.
  struct Builder {
    using Output = std::string;
    void appendToken(const std::string& token, const TokenType&) { text += token; }
    void appendPlainText(const std::string& plain) { text += plain; }
    void appendWhitespace(const std::string& whitespace) { text += whitespace; }
    Output buildOutput() { return text; }
    std::string text;
  };
  Builder makeOutputBuilder() const { return {}; }
};

// Reads in binary mode so CR LF pairs and every byte come through unchanged; a file that fails to
// open yields an empty string.
std::string sampleCode() {
  std::ifstream file(std::string(QUILLO_TEST_DIR) + "/fixtures/sample.swift", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(SyntaxHighlighter, CodeThatGrowsPieceByPieceIsHighlightedAsItWouldBeWhole) {
  // Comments, multi-line and raw strings and interpolations that open before a piece ends and close
  // after it; characters that join what comes after them (a combining accent, the halves of a flag, CR
  // then LF); a long token at the end; text beyond ASCII; and pieces that end inside a UTF-8 sequence.
  const std::string codes[] = {
      sampleCode(),
      "let a = 1 /* a comment\nthat goes on */ let b = \"\"\"\nmulti \\(x) line\n\"\"\" + #\"raw \\#(y)\"# "
      "// end",
      "cafe\u0301 = e\u0301\u0301 + \U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8 \r\nx\r\n\r\ny",
      "let line = \"" + std::string(300, 'a') + "\" " + std::string(200, '+'),
      "let s = \"配列を日付で並べ替える。配列を日付で並べ替える。\" // 日付\nfunc 並べる() {}",
  };
  // One highlighter serves every code and piece size, and it is only ever called as const.
  const SyntaxHighlighter<RecordingFormat> highlighter{RecordingFormat{}, SwiftGrammar{}};
  for (const std::string& code : codes) {
    // Each code is grown 1, 3 or 17 bytes at a time; with multi-byte UTF-8 text, these steps end
    // some pieces in the middle of a sequence.
    for (std::size_t piece : {1u, 3u, 17u}) {
      SCOPED_TRACE(::testing::Message() << code << " in pieces of " << piece);
      // The same progress goes to every call for one code and piece size, so each call may pick up
      // where the previous, shorter prefix left off; every result is compared with a call that has
      // no progress.
      std::optional<SyntaxHighlighter<RecordingFormat>::Progress> progress;
      // Length starts at 0 and is clamped to the code's size, so the full code is always checked
      // before the break; for a 20-byte code in pieces of 17 the lengths are 0, 17 and 20.
      for (std::size_t length = 0;; length = std::min(length + piece, code.size())) {
        const std::string_view shown = std::string_view(code).substr(0, length);
        ASSERT_EQ(highlighter.highlightedOutput(shown, progress), highlighter.highlightedOutput(shown))
            << "at " << length;
        if (length == code.size()) break;
      }
      // A code that changes before where the progress stands is highlighted afresh.
      std::string edited = code;
      // Changing the first byte alters the code before any point the progress could have reached,
      // so the resumed result must equal a fresh one.
      edited[0] = '{';
      EXPECT_EQ(highlighter.highlightedOutput(edited, progress), highlighter.highlightedOutput(edited));
    }
  }
}

TEST(SyntaxHighlighter, LosesNoCharacterOfAnyCode) {
  const std::string sample = sampleCode();
  const SyntaxHighlighter<ConcatenatingFormat> highlighter{ConcatenatingFormat{}, SwiftGrammar{}};
  // The cases cover leading whitespace and a tab, a multi-line string left open with an
  // interpolation inside, CR LF, a non-ASCII line break, a combining mark and a scalar outside the
  // Basic Multilingual Plane.
  for (const std::string& code : {sample, std::string(" \n\t x"), std::string("\"\"\"\n\\(a)\n"),
                                  std::string("a\r\nb\u2028c e\u0301 \U0001F600!")}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(highlighter.highlightedOutput(code), code);
  }
  // Invalid UTF-8 comes through as replacement characters.
  EXPECT_EQ(highlighter.highlightedOutput("a\xC3(b"), "a\uFFFD(b");
}

// classPrefix is put in front of every span's class name, as the "pre-" case below shows.
std::string html(std::string_view code, std::string classPrefix = "") {
  return SyntaxHighlighter<HTMLOutputFormat>(HTMLOutputFormat(std::move(classPrefix)), SwiftGrammar())
      .highlightedOutput(code);
}

TEST(HTMLOutputFormat, WrapsRunsOfOneTypeInSpans) {
  struct Case {
    std::string code;
    std::string html;
  };
  // Neighbouring tokens of one type share a span, with the whitespace between them inside it;
  // plain text and other whitespace stay outside spans; <, > and & are escaped while quote marks
  // are left as they are.
  const Case cases[] = {
      {"", ""},
      {"public static", "<span class=\"keyword\">public static</span>"},
      {"let x", "<span class=\"keyword\">let</span> x"},
      {"let x = 1 \n", "<span class=\"keyword\">let</span> x = <span class=\"number\">1</span> \n"},
      {"a < b && c > d", "a &lt; b &amp;&amp; c &gt; d"},
      {"// a <b> & c", "<span class=\"comment\">// a &lt;b&gt; &amp; c</span>"},
      {"\"it's\"", "<span class=\"string\">\"it's\"</span>"},  // quotes stay
      {"\tlet", "\t<span class=\"keyword\">let</span>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(html(c.code), c.html);
  }
  EXPECT_EQ(html("// note", "pre-"), "<span class=\"pre-comment\">// note</span>");
}

TEST(HTMLOutputFormat, BuilderKeepsWhitespaceBetweenTokensOfOneType) {
  // Driving the builder directly keeps the grammar out: whitespace between two tokens of one
  // custom type lands inside their span, while whitespace before plain text comes after the span
  // is closed.
  HTMLOutputFormat::Builder builder = HTMLOutputFormat("g-").makeOutputBuilder();
  builder.appendWhitespace("  ");
  builder.appendToken("<", TokenType::custom("op"));
  builder.appendWhitespace(" ");
  builder.appendToken("<<", TokenType::custom("op"));
  builder.appendWhitespace("\n");
  builder.appendPlainText("x&y");
  EXPECT_EQ(builder.buildOutput(), "  <span class=\"g-op\">&lt; &lt;&lt;</span>\nx&amp;y");
}

TEST(HTMLOutputFormat, EscapesMarkupCharactersEvenWithCombiningMarks) {
  // The combining mark after < forms one user-perceived character with it, yet the < must still be
  // escaped.
  EXPECT_EQ(escapedHTML("<\u0301a>"), "&lt;\u0301a&gt;");
  EXPECT_EQ(escapedHTML("\"'"), "\"'");
}

}  // namespace
}  // namespace Glint

namespace Glint {
namespace {

TEST(SyntaxHighlighter, HighlightsOnSeveralThreadsAtOnce) {
  // The grammar's word sets and rules are made on first use and then only read, so highlighters on
  // different threads may start together.
  const std::string code = "struct A<T: Equatable> { let x: Int = 1 } // done";
  const std::string expected = html(code);
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  // Each thread writes only to its own result slot and reads the shared code string, and twenty
  // rounds each let calls on different threads overlap.
  for (auto& result : results) {
    threads.emplace_back([&result, &code] {
      for (int round = 0; round < 20; ++round) result = html(code);
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace Glint
