#include "platform/foundation/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <thread>

#include "platform/foundation/utf16.h"

namespace foundation {
namespace {

using Clusters = std::vector<std::string>;

TEST(Unicode, GraphemeClustersAreUserPerceivedCharacters) {
  struct Case {
    std::string text;
    Clusters clusters;
  };
  const Case cases[] = {
      {"", {}},
      {"ab", {"a", "b"}},
      {"a\r\nb\rc\n", {"a", "\r\n", "b", "\r", "c", "\n"}},
      {"e\u0301x", {"e\u0301", "x"}},
      {"👩‍👩‍👧‍👦!",
       {"👩‍👩‍👧‍👦", "!"}},    // a family joined by ZERO WIDTH JOINERs
      {"🇫🇷🇩🇪", {"🇫🇷", "🇩🇪"}},                  // regional indicator pairs
      {"👍🏽ok", {"👍🏽", "o", "k"}},  // skin-tone modifier
      {"1️⃣", {"1️⃣"}},                // keycap sequence
      {"日本", {"日", "本"}},
      {"\u2028x", {"\u2028", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(graphemeClusters(c.text), c.clusters);
    EXPECT_EQ(graphemeCount(c.text), c.clusters.size());
  }
}

// The characters of a text found by walking it one character at a time, and by asking for the first
// character of what is left each time.
Clusters walked(const std::string& text) {
  Clusters characters;
  CharacterWalk walk(text);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = walk.characterEnd(at);
    EXPECT_GT(end, at);
    if (end <= at) break;
    characters.push_back(text.substr(at, end - at));
    at = end;
  }
  return characters;
}

Clusters firstCharacters(std::string_view text) {
  Clusters characters;
  while (!text.empty()) {
    const std::size_t length = firstCharacterLength(text);
    EXPECT_GT(length, 0u);
    if (length == 0) break;
    characters.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return characters;
}

TEST(Unicode, WalkingCharacterByCharacterFindsTheUserPerceivedCharacters) {
  const std::string texts[] = {
      "",
      "let x = 1\r\n",
      "e\u0301x a\u0308\u0301",
      "[\"👩‍👩‍👧\", \"🇯🇵🇫🇷\", \"👍🏽\", \"1️⃣\", \"❤️\"]",
      "\"吾輩は猫である。\" // 名前はまだ無い",
      "x\u200Dy \u0915\u094D\u0937 \u1100\u1161\u11A8",  // a joiner after ASCII, Devanagari, Hangul jamo
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(walked(text), graphemeClusters(text));
    EXPECT_EQ(firstCharacters(text), graphemeClusters(text));
  }
  // A long line beyond ASCII, walked in one pass.
  std::string line;
  for (int i = 0; i < 2000; ++i) line += "日本🇯🇵a\u0301 ";
  EXPECT_EQ(walked(line), graphemeClusters(line));
}

// Most characters end where the classes of their own scalars and of the next one say; the walk reads
// those without the break iterator. Texts where that reading must stop short, or go on, match it too.
TEST(Unicode, WalkingFindsTheSameCharactersInEveryKindOfText) {
  const std::string texts[] = {
      "日本語のテキスト。",
      "日\u0301本 か\u3099き",                                 // combining marks after ideographs and kana
      "👩\u200D👩\u200D👧\u200D👦👍🏽👍\u200D",  // families, a modifier, a joiner at the end
      "👩\u200Dx 😀\u200D\u0301 😀\u200D\u200D👧 😀\u0301\u200D👧",  // joiners before other scalars
      "😀\u0903\u200D👧 ❤️\u200D🔥 ❤\uFE0E 〰️ #️⃣ "
      "🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
      "🇯🇵🇫🇷🇩 🇯🇵🇫 🇯\u0301🇵 🇯🇵\u0301🇫🇷 日🇯🇵",  // flags, odd indicators, marks between them
      "\u1100\u1161\u11A8\u1100\uAC00\u11A8\uAC01\u11A8\uAC00\uAC01\u1161 \u11A8\u1100",  // Hangul jamo and
                                                                                          // syllables
      "\u0600\u0661 \u0600日 \u0915\u094D\u0937 \u0915\u093F\u0903",  // prepended marks, Devanagari
      "日\r\n本\u0085語\u2028😀\r😀\n🇯🇵\t\u200B日\u200Cx",  // line ends and controls beside wide text
      "\u0301日 \u200D日 \u0903😀",                        // marks and joiners with nothing before them
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(walked(text), graphemeClusters(text));
    EXPECT_EQ(firstCharacters(text), graphemeClusters(text));
  }
  // Random strings of such scalars, each walked from its start.
  const char32_t pieces[] = {U'日',     U'か',     U'\u3099', U'a',      U'\r',     U'\n',     U'\u0301',
                             U'\u0903', U'\u200D', U'\uFE0F', U'😀',      U'👧',      U'🏽',   U'🇯',
                             U'🇵',      U'\u1100', U'\u1161', U'\u11A8', U'\uAC00', U'\uAC01', U'\u0600',
                             U'\u0915', U'\u094D', U'\u0085', U'❤',      U' '};
  std::uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int i = 0; i < 8; ++i) {
      seed = seed * 1664525u + 1013904223u;
      text += utf8(pieces[(seed >> 16) % std::size(pieces)]);
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(walked(text), graphemeClusters(text));
    ASSERT_EQ(firstCharacters(text), graphemeClusters(text));
  }
}

TEST(Unicode, GraphemeClustersOnTwoThreadsAtOnce) {
  // Each thread segments with its own break iterator.
  auto segment = [] {
    for (int i = 0; i < 200; ++i) EXPECT_EQ(graphemeCount("👩‍👩‍👧‍👦 e\u0301 日本"), 6u);
  };
  std::thread other(segment);
  segment();
  other.join();
}

TEST(Unicode, GraphemeClustersOfInvalidUtf8UseReplacementCharacters) {
  EXPECT_EQ(graphemeClusters("a\xFF"
                             "é"),
            (Clusters{"a", "\uFFFD", "é"}));
}

TEST(Unicode, GraphemeBoundariesAreWhereCharactersBegin) {
  EXPECT_EQ(graphemeBoundaries(""), (std::vector<std::size_t>{0}));
  EXPECT_EQ(graphemeBoundaries("ab\r\n"), (std::vector<std::size_t>{0, 1, 2, 4}));
  // "e" with a combining acute, then a thumbs-up with a skin tone.
  EXPECT_EQ(graphemeBoundaries("e\xcc\x81\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"),
            (std::vector<std::size_t>{0, 3, 11}));
}

TEST(Unicode, WordSegmentsTellWordsFromWhatLiesBetweenThem) {
  struct Case {
    std::string text;
    std::vector<std::string> words;  // the segments that are words, in order
  };
  const Case cases[] = {
      {"Hello, world!", {"Hello", "world"}},
      {"don't stop 42", {"don't", "stop", "42"}},
      {"привет  мир", {"привет", "мир"}},
      {"東京へ行く", {"東京", "へ", "行く"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> words;
    std::size_t covered = 0;
    for (const auto& segment : wordSegments(c.text)) {
      EXPECT_EQ(segment.start, covered);  // no gaps
      covered = segment.end;
      if (segment.isWord) words.push_back(c.text.substr(segment.start, segment.end - segment.start));
    }
    EXPECT_EQ(covered, c.text.size());
    EXPECT_EQ(words, c.words);
  }
}

TEST(Unicode, GeneralCategories) {
  struct Case {
    char32_t scalar;
    std::string_view category;
  };
  const Case cases[] = {
      {U'A', "Lu"},   {U'a', "Ll"},   {U'ǅ', "Lt"},   {U'日', "Lo"},    {0x0301, "Mn"}, {U'7', "Nd"},
      {U'Ⅻ', "Nl"},   {U'½', "No"},   {U'_', "Pc"},   {U'-', "Pd"},     {U'(', "Ps"},   {U')', "Pe"},
      {U'«', "Pi"},   {U'»', "Pf"},   {U'!', "Po"},   {U'+', "Sm"},     {U'€', "Sc"},   {U'^', "Sk"},
      {U'😀', "So"},   {U' ', "Zs"},   {0x00A0, "Zs"}, {0x2028, "Zl"},   {0x2029, "Zp"}, {U'\n', "Cc"},
      {0x200D, "Cf"}, {0xE000, "Co"}, {0x0378, "Cn"}, {0x110000, "Cn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.scalar));
    EXPECT_EQ(abbreviation(generalCategory(c.scalar)), c.category);
  }
  EXPECT_EQ(generalCategoryOfFirstScalar("é!"), GeneralCategory::lowercaseLetter);
  EXPECT_EQ(generalCategoryOfFirstScalar("😀"), GeneralCategory::otherSymbol);
  EXPECT_EQ(generalCategoryOfFirstScalar(""), std::nullopt);
  EXPECT_EQ(firstScalar("\xFF"
                        "a"),
            U'\uFFFD');
  EXPECT_TRUE(isLetter(GeneralCategory::titlecaseLetter));
  EXPECT_TRUE(isPunctuation(GeneralCategory::finalPunctuation));
  EXPECT_FALSE(isSymbol(GeneralCategory::otherPunctuation));
}

TEST(Unicode, WhitespaceAndNewlineSets) {
  for (char32_t c : {U' ', U'\t', char32_t{0xA0}, char32_t{0x3000}, char32_t{0x2003}}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_TRUE(isWhitespace(c));
    EXPECT_FALSE(isNewline(c));
  }
  for (char32_t c :
       {U'\n', char32_t{0x0B}, char32_t{0x0C}, U'\r', char32_t{0x85}, char32_t{0x2028}, char32_t{0x2029}}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_TRUE(isNewline(c));
    EXPECT_FALSE(isWhitespace(c));
    EXPECT_TRUE(isWhitespaceOrNewline(c));
  }
  EXPECT_FALSE(isWhitespaceOrNewline(U'a'));
  EXPECT_FALSE(isWhitespaceOrNewline(0x200B));  // ZERO WIDTH SPACE is a format character
}

TEST(Unicode, RootLocaleCaseMapping) {
  struct Case {
    std::string text;
    std::string lower;
    std::string upper;
  };
  const Case cases[] = {
      {"Swift", "swift", "SWIFT"},
      {"ÉCOLE", "école", "ÉCOLE"},
      {"İstanbul", "i̇stanbul", "İSTANBUL"},  // no Turkish rules: dotted capital I keeps its dot
      {"Straße", "straße", "STRASSE"},
      {"ΣΑΣ", "σας", "ΣΑΣ"},  // final sigma
      {"gh-Dark-Mode-Only", "gh-dark-mode-only", "GH-DARK-MODE-ONLY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lowercased(c.text), c.lower);
    EXPECT_EQ(uppercased(c.text), c.upper);
  }
}

TEST(Unicode, CanonicalEquivalence) {
  EXPECT_TRUE(canonicallyEquivalent("\u00E9", "e\u0301"));
  EXPECT_TRUE(canonicallyEquivalent("\u1E69", "s\u0323\u0307"));
  EXPECT_TRUE(canonicallyEquivalent("s\u0307\u0323", "s\u0323\u0307"));  // mark order normalised
  EXPECT_FALSE(canonicallyEquivalent("e", "é"));
  EXPECT_FALSE(canonicallyEquivalent("ﬁ", "fi"));  // compatibility, not canonical
  EXPECT_EQ(nfc("e\u0301"), "\u00E9");
  EXPECT_EQ(nfd("\u00E9"), "e\u0301");

  EXPECT_TRUE(startsWithCanonically("\u00E9t\u00E9", "e\u0301"));
  EXPECT_FALSE(startsWithCanonically("e\u0301", "e"));  // whole characters only
  EXPECT_TRUE(endsWithCanonically("caf\u00E9", "e\u0301"));
  EXPECT_FALSE(endsWithCanonically("a\r\n", "\n"));
  EXPECT_TRUE(startsWithCanonically("abc", ""));
  EXPECT_TRUE(startsWithCanonically("abc", "ab"));
  EXPECT_FALSE(startsWithCanonically("ab", "abc"));
}

TEST(Unicode, ContainmentIgnoringCaseAndDiacritics) {
  struct Case {
    std::string haystack;
    std::string needle;
    bool contains;
  };
  const Case cases[] = {
      {"You Exceeded Your Current quota", "exceeded your current", true},
      {"éxceeded your current quota", "exceeded your current", true},
      {"e\u0301xceeded your current", "EXCEEDED", true},
      {"The model does not exist or you do not have access", "does not exist or you do not", true},
      {"résumé", "RESUME", true},
      {"Straße", "STRASSE", true},
      {"exceeded your quota", "exceeded your current", false},
      {"abc", "", false},
      {"", "a", false},
      {"naïve", "naive", true},
      {"ÅNGSTRÖM", "angstrom", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.haystack + " / " + c.needle);
    EXPECT_EQ(containsIgnoringCaseAndDiacritics(c.haystack, c.needle), c.contains);
  }
  EXPECT_EQ(foldedIgnoringCaseAndDiacritics("Éclair"), "eclair");
}

}  // namespace
}  // namespace foundation
