/*
 * Checks the Unicode text helpers that compare texts, count characters and measure them by whole
 * user-perceived characters and canonical equivalence, not by bytes. Prefix and suffix matches
 * count only when they end on a character boundary, so a combining mark joins the character before
 * it. One test checks the helpers against the foundation library's grapheme and normalization
 * routines for texts in other scripts. Further tests cover very long texts, the byte length of the
 * first character, letter and case checks, and canonical keys.
 */
#include "syntax_highlighter/unicode_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/foundation/unicode.h"

namespace Glint::detail {
namespace {

TEST(UnicodeText, ComparesByCanonicalEquivalenceOfWholeCharacters) {
  // One row per pair, giving the expected answers of isCanonically, startsWith and endsWith for
  // text against other; an empty other is a prefix and suffix of every text but equals only an
  // empty one.
  struct Case {
    std::string text;
    std::string other;
    bool is;
    bool startsWith;
    bool endsWith;
  };
  const Case cases[] = {
      {"let", "let", true, true, true},
      {"let", "le", false, true, false},
      {"\u00E9", "e\u0301", true, true, true},  // precomposed and decomposed é
      {"\u212A", "K", true, true, true},        // KELVIN SIGN is canonically K
      {"e\u0301x", "e", false, false, false},   // é does not start with e
      {"xa\u0301", "a", false, false, false},   // nor end with a
      {"x\u212A", "K", false, false, true},
      {"\u00E9t\u00E9", "e\u0301", false, true, true},
      {"(\u0301", "(", false, false, false},  // a mark joins the parenthesis
      {"\U0001F600", "\U0001F600", true, true, true},
      {"\U0001F600", "x", false, false, false},  // an emoji is no ASCII word
      {"x", "\U0001F600", false, false, false},
      {"\U0001D15E", "\U0001D157\U0001D165", true, true, true},  // a musical note and its parts
      {"a\r\n", "\n", false, false, false},                      // CR LF is one character
      {"", "", true, true, true},
      {"a", "", false, true, true},
      {"", "a", false, false, false},
  };
  for (const auto& c : cases) {
    // Names the failing pair, since every row runs in the same loop.
    SCOPED_TRACE(c.text + " / " + c.other);
    EXPECT_EQ(isCanonically(c.text, c.other), c.is);
    EXPECT_EQ(startsWith(c.text, c.other), c.startsWith);
    EXPECT_EQ(endsWith(c.text, c.other), c.endsWith);
  }
}

// Texts of other scripts are mostly told from the grammar's ASCII words by their first or last bytes; the
// answers must be those of comparing their characters in decomposed form.
TEST(UnicodeText, TellsOtherScriptsFromASCIIWordsAsTheirDecomposedFormsDo) {
  // Each text is compared with each word both ways, so the helpers' fast paths on first and last
  // bytes must agree with the decomposed comparison in every combination.
  const std::string texts[] = {
      "\u540D\u524D", "\u304B\u3099(",  "(\u304B",      "\u2260",      "=\u0338",   "\u212B",
      "A\u030A",      "\u037E",         "x\u037E",      "\u1FEF",      "\uD55C",    "\u1112\u1161\u11AB",
      "(\u0301",      "\u65E5(\u0301(", "\U0001F600(",  ")\U0001F600", "\u00E9",    "\u65E5\r\n",
      "\r\n",         "\u304B\u3099",   "\u212A\u212A", "\"\u540D\"",  "#\"\u540D", "\u540D\"#",
  };
  const std::string words[] = {"(", ")",  "=",  ";",   "`",   "A",      "K",
                               "e", "\n", "\"", "#\"", "\"#", "\u540D", "\u304C"};
  for (const auto& text : texts) {
    // The clusters are computed once per text and reused for every word's count.
    const auto characters = foundation::graphemeClusters(text);
    for (const auto& word : words) {
      SCOPED_TRACE(text + " / " + word);
      EXPECT_EQ(isCanonically(text, word), foundation::canonicallyEquivalent(text, word));
      // isCanonically must be symmetric, so both argument orders are held to the same reference
      // answer.
      EXPECT_EQ(isCanonically(word, text), foundation::canonicallyEquivalent(text, word));
      EXPECT_EQ(startsWith(text, word), foundation::startsWithCanonically(text, word));
      EXPECT_EQ(endsWith(text, word), foundation::endsWithCanonically(text, word));
      // The count must equal the number of whole clusters canonically equivalent to the word,
      // never a count of matching bytes.
      EXPECT_EQ(
          countOfCharacter(text, word),
          static_cast<std::size_t>(std::count_if(characters.begin(), characters.end(), [&](const auto& each) {
            return foundation::canonicallyEquivalent(each, word);
          })));
    }
  }
}

TEST(UnicodeText, LooksOnlyAtTheEndsOfLongTexts) {
  // A 100000-byte middle lies between the ends that decide each answer.
  const std::string longASCII(100000, 'a');
  EXPECT_TRUE(endsWith(longASCII + " .", " ."));
  EXPECT_TRUE(endsWith("\u00E9" + longASCII + "\u00E9", "e\u0301"));
  EXPECT_TRUE(startsWith("\u00E9" + longASCII + "\u00E9", "e\u0301"));
  // The first byte already differs from "f", so the answer is false whatever bytes follow it.
  EXPECT_FALSE(startsWith("e" + std::string(100, '\xCC') + longASCII, "f"));
}

TEST(UnicodeText, MeasuresUserPerceivedCharacters) {
  struct Case {
    std::string text;
    // Byte length of the character that starts at offset 0.
    std::size_t firstLength;
  };
  std::string longCluster = "a";
  // One "a" byte plus 60 two-byte marks gives 1 + 60 × 2 = 121 bytes.
  for (int index = 0; index < 60; ++index) longCluster += "\u0301";  // 121 bytes in one character
  const Case cases[] = {
      {"", 0},
      {"ab", 1},
      {"\r\n", 2},
      {"\r", 1},
      {"e\u0301x", 3},
      {"\U0001F1E9\U0001F1EA!", 8},
      {longCluster + "b", 121},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(characterLength(c.text, 0), c.firstLength);
  }
}

TEST(UnicodeText, LetterAndCaseTests) {
  EXPECT_TRUE(isLetter(U'a'));
  EXPECT_TRUE(isLetter(U'\u00DF'));
  EXPECT_TRUE(isLetter(U'\u540D'));
  EXPECT_FALSE(isLetter(U'_'));
  // A combining mark is not a letter on its own, but isLetterOrMark accepts it.
  EXPECT_FALSE(isLetter(U'\u0301'));
  EXPECT_TRUE(isLetterOrMark(U'\u0301'));
  EXPECT_FALSE(isLetterOrMark(U'1'));

  EXPECT_FALSE(equalsItsLowercase("A"));
  EXPECT_TRUE(equalsItsLowercase("a"));
  // Characters without case, such as "_" or a CJK character, equal their lowercase.
  EXPECT_TRUE(equalsItsLowercase("_"));
  EXPECT_TRUE(equalsItsLowercase("\u540D"));
  // A capital E stays capital under its mark, so the text differs from its lowercase.
  EXPECT_FALSE(equalsItsLowercase("E\u0301"));
  EXPECT_FALSE(equalsItsLowercase("\u00D6"));
  EXPECT_TRUE(equalsItsLowercase("\u00E9"));
}

TEST(UnicodeText, CountsWholeCharacters) {
  EXPECT_EQ(countOfCharacter("f((x)", "("), 2u);
  // The third "(" carries a mark, so it is another character and the count stays 2.
  EXPECT_EQ(countOfCharacter("((\u0301(", "("), 2u);
  // The precomposed and the decomposed é both count, giving 2.
  EXPECT_EQ(countOfCharacter("\u00E9e\u0301", "\u00E9"), 2u);
}

TEST(UnicodeText, CanonicalKeysMatchForEquivalentTexts) {
  EXPECT_EQ(canonicalKey("e\u0301"), canonicalKey("\u00E9"));
  EXPECT_EQ(canonicalKey("\u212A"), "K");
  EXPECT_EQ(canonicalKey("plain"), "plain");
}

}  // namespace
}  // namespace Glint::detail
