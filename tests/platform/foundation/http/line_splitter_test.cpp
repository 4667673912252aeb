/*
 * Tests LineSplitter, which takes bytes in pieces through append, hands out each complete line
 * through nextLine, and gives the unterminated rest through finish. LF, CR LF and a lone CR each
 * end a line, even when a CR LF pair is split between pieces. With a maximum length set, a line
 * past it stops all further lines, and append reports the refusal. The last test checks
 * HTTPHeaderFields' case-insensitive names.
 */
#include "platform/foundation/http/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/http/http_header_fields.h"

namespace {

using foundation::LineSplitter;

// Drains nextLine after every piece, then finish until it gives nothing, as a streamed body would
// be read.
std::vector<std::string> linesOf(const std::vector<std::string_view>& pieces) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  for (const auto piece : pieces) {
    splitter.append(piece);
    while (auto line = splitter.nextLine()) lines.push_back(*line);
  }
  while (auto line = splitter.finish()) lines.push_back(*line);
  return lines;
}

TEST(LineSplitter, SplitsOnLineFeedCarriageReturnLineFeedAndCarriageReturn) {
  struct Case {
    std::string_view body;
    std::vector<std::string> lines;
  };
  // "\r\r\n\n" gives three empty lines: a lone CR, then CR LF counted as one ending, then LF.
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo\n", {"one", "two"}},
      {"one\n\ntwo", {"one", "", "two"}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\rb\n", {"a", "b"}},
      {"tail\r", {"tail"}},
      {"\r\r\n\n", {"", "", ""}},  // CR, CR LF, LF
      {"Hel\rlo\r", {"Hel", "lo"}},
      {"data: x\r\rdata: y\r\r", {"data: x", "", "data: y", ""}},
      {"data: {\"x\":1}\n\ndata: [DONE]\n\n", {"data: {\"x\":1}", "", "data: [DONE]", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(linesOf({c.body}), c.lines);
  }
}

TEST(LineSplitter, GivesTheSameLinesWhereverTheBytesAreCut) {
  // Two- three- and four-byte characters, a CR LF pair and a last line without terminator.
  const std::string body =
      "data: h\xC3\xA9llo\r\ndata: \xE4\xB8\x96\xE7\x95\x8C\n\n\xF0\x9F\x98\x80 end\r\ncr\r\rlast \xC3\xA9";
  const std::vector<std::string> expected = {
      "data: h\xC3\xA9llo", "data: \xE4\xB8\x96\xE7\x95\x8C", "", "\xF0\x9F\x98\x80 end", "cr", "",
      "last \xC3\xA9"};
  const std::string_view view = body;
  // Every pair of cut points, empty pieces included, so a cut between CR and LF or inside a
  // multi-byte character must still give the same lines.
  for (std::size_t first = 0; first <= body.size(); ++first) {
    for (std::size_t second = first; second <= body.size(); ++second) {
      SCOPED_TRACE(testing::Message() << "cut at " << first << " and " << second);
      ASSERT_EQ(linesOf({view.substr(0, first), view.substr(first, second - first), view.substr(second)}),
                expected);
    }
  }
}

TEST(LineSplitter, GivesTheSameLinesWhenFedOneByteAtATime) {
  const std::string body = "alpha\r\nbeta\n\ngamma";
  std::vector<std::string_view> pieces;
  for (std::size_t i = 0; i < body.size(); ++i) pieces.push_back(std::string_view(body).substr(i, 1));
  EXPECT_EQ(linesOf(pieces), (std::vector<std::string>{"alpha", "beta", "", "gamma"}));
}

TEST(LineSplitter, HoldsOnlyTheUnfinishedLine) {
  LineSplitter splitter;
  splitter.append("first\nsec");
  EXPECT_EQ(splitter.nextLine(), "first");
  EXPECT_EQ(splitter.nextLine(), std::nullopt);
  // "first" is dropped once handed out, leaving the 3 bytes of "sec".
  EXPECT_EQ(splitter.bufferedSize(), 3u);
  splitter.append("ond\n");
  EXPECT_EQ(splitter.nextLine(), "second");
  EXPECT_EQ(splitter.bufferedSize(), 0u);
  EXPECT_EQ(splitter.finish(), std::nullopt);
}

TEST(LineSplitter, GivesLongLinesWholeWhereverTheBytesAreCut) {
  // 300 << 10 is 307200 bytes, so each long line spans many 1 KiB and 16 KiB pieces, and at least
  // one boundary of the 200 KiB pieces.
  const std::string longLine(300 << 10, 'x');
  const std::string body = "a\n" + longLine + "\r\nb\r" + longLine + "\nc";
  const std::vector<std::string> expected = {"a", longLine, "b", longLine, "c"};
  for (const std::size_t pieceSize : {std::size_t{1} << 10, std::size_t{16} << 10, std::size_t{200} << 10}) {
    SCOPED_TRACE(pieceSize);
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < body.size(); at += pieceSize)
      pieces.push_back(std::string_view(body).substr(at, pieceSize));
    EXPECT_EQ(linesOf(pieces), expected);
  }
}

TEST(LineSplitter, ALineLongerThanTheMaximumStopsTheSplittingAfterTheLinesBeforeIt) {
  struct Case {
    std::string name;
    std::vector<std::string_view> pieces;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"lines up to the maximum pass", {"12345678\r\n1234", "5678\rend"}, {"12345678", "12345678", "end"}},
      {"an overlong line inside one piece", {"ok\n123456789\nnever\n"}, {"ok"}},
      {"an overlong line over pieces", {"ok\r\n1234", "56789", "\nnever\n"}, {"ok"}},
      {"an overlong last line without end", {"ok\n12345", "6789"}, {"ok"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A maximum of 8: "12345678" has exactly 8 bytes and passes, "123456789" has 9 and stops the
    // splitting, so nothing after it comes out, not even "never".
    LineSplitter splitter(8);
    std::vector<std::string> lines;
    bool isAccepted = true;
    for (const auto piece : c.pieces) {
      // append is called first, so every piece is still appended after a refusal, and isAccepted
      // stays false once any append returns false.
      isAccepted = splitter.append(piece) && isAccepted;
      while (auto line = splitter.nextLine()) lines.push_back(*line);
    }
    while (auto line = splitter.finish()) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(isAccepted, !splitter.hasOverlongLine());
    EXPECT_EQ(splitter.hasOverlongLine(), c.name != "lines up to the maximum pass");
  }
}

TEST(LineSplitter, ALineThatNeverEndsHoldsNoMoreThanTheMaximum) {
  constexpr std::size_t kMaximum = 1 << 20;
  LineSplitter splitter(kMaximum);
  const std::string piece(16 << 10, 'x');
  std::size_t appended = 0;
  // 16 KiB pieces fill the 1 MiB maximum after 64 accepted appends. The 65th is refused, and the
  // buffered bytes are dropped.
  while (splitter.append(piece)) {
    appended += piece.size();
    EXPECT_EQ(splitter.nextLine(), std::nullopt);
    ASSERT_LE(splitter.bufferedSize(), kMaximum);
  }
  EXPECT_EQ(appended, kMaximum);
  EXPECT_EQ(splitter.bufferedSize(), 0u);
  // Once a line is overlong, even a line feed is refused, and finish has nothing to give.
  EXPECT_FALSE(splitter.append("\n"));
  EXPECT_EQ(splitter.finish(), std::nullopt);
}

TEST(HTTPHeaderFields, NamesCompareRegardlessOfCaseAndSetReplaces) {
  foundation::HTTPHeaderFields fields;
  fields.setValue("text/plain", "Content-Type");
  fields.setValue("application/json", "content-type");
  fields.addValue("a=1", "Set-Cookie");
  fields.addValue("b=2", "Set-Cookie");
  // setValue replaced the value whatever the case of the name. value() gives the first of the two
  // Set-Cookie values, and size() counts one Content-Type plus both cookies.
  EXPECT_EQ(fields.value("CONTENT-TYPE"), "application/json");
  EXPECT_EQ(fields.value("set-cookie"), "a=1");
  EXPECT_EQ(fields.value("Missing"), std::nullopt);
  EXPECT_EQ(fields.size(), 3u);
}

}  // namespace
