// Unicode text services over ICU: grapheme clusters, general categories, root-locale case mapping,
// canonical equivalence, case- and diacritic-insensitive search, whitespace and newline sets.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The user-perceived characters (extended grapheme clusters) of a UTF-8 text, each as its UTF-8 text. A
// CARRIAGE RETURN followed by a LINE FEED is one character. Invalid UTF-8 reads as U+FFFD.
std::vector<std::string> graphemeClusters(std::string_view text);
// The number of user-perceived characters of a text.
std::size_t graphemeCount(std::string_view text);
// The byte length of the first user-perceived character of a text (0 for ""). It reads no further into
// the text than the character reaches, so it costs the same for a long text as for a short one.
std::size_t firstCharacterLength(std::string_view text);

// Whether a boundary between user-perceived characters lies at the byte `offset` of a text (its start and
// its end are boundaries). Between two ASCII characters the bytes decide; elsewhere it reads only the
// characters around the offset.
bool isCharacterBoundary(std::string_view text, std::size_t offset);

// The ASCII character that a scalar is canonically equivalent to on its own: the scalar itself when it is
// ASCII, a few others (KELVIN SIGN is "K", GREEK QUESTION MARK is ";"); nothing for all the rest.
std::optional<char> canonicalASCII(char32_t scalar);
// For each byte, whether a scalar whose UTF-8 begins with it can have a canonical decomposition that begins
// with an ASCII character: true for the ASCII bytes and the lead bytes of accented Latin letters (and of
// the scalars canonicalASCII answers for), false for the rest. A text whose first scalar begins with a byte
// answered false is equivalent to no text that begins with ASCII (a word of Japanese, an emoji).
const std::array<bool, 256>& leadBytesDecomposingToASCII();

// One walk over the user-perceived characters of a text from its start, for reading a long text
// character by character (code cut into tokens): ASCII characters are told apart byte by byte, most
// others (ideographs, kana, syllables, emoji sequences, flags) by the break classes of their scalars and
// the next one, and the rest by one break iterator that goes along the text with the reader, instead of
// one per character. The text must outlive the walk. Not thread-safe: one walk serves one reader.
class CharacterWalk {
 public:
  explicit CharacterWalk(std::string_view text);
  ~CharacterWalk();
  CharacterWalk(CharacterWalk&& other) noexcept;
  CharacterWalk& operator=(CharacterWalk&& other) noexcept;

  // The end of the character that starts at `offset`, which must be a character boundary (the start of
  // the text, or an end given before); the text's size at its end.
  std::size_t characterEnd(std::size_t offset);

 private:
  struct Iterator;
  std::string_view text_;
  std::unique_ptr<Iterator> iterator_;  // made the first time a character is not ASCII
};

// The byte offsets at which the user-perceived characters of a well-formed UTF-8 text begin, followed by
// the text's size: {0} for an empty text. (Offsets into invalid UTF-8 refer to the text with each invalid
// sequence read as U+FFFD, see sanitizedUtf8.)
std::vector<std::size_t> graphemeBoundaries(std::string_view text);

// One piece of a text as word segmentation divides it, by byte offsets: a word (letters, digits, kana,
// ideographs, in any script) or what lies between words (a run of spaces, a punctuation mark, a symbol).
struct TextSegment {
  std::size_t start = 0;
  std::size_t end = 0;
  bool isWord = false;
  bool operator==(const TextSegment&) const = default;
};
// The segments of a well-formed UTF-8 text, in order, covering it without gaps (none for ""). Scripts
// written without spaces between words (Thai, Chinese, Japanese) are divided by dictionary.
std::vector<TextSegment> wordSegments(std::string_view text);

// The Unicode general categories.
enum class GeneralCategory {
  uppercaseLetter,       // Lu
  lowercaseLetter,       // Ll
  titlecaseLetter,       // Lt
  modifierLetter,        // Lm
  otherLetter,           // Lo
  nonspacingMark,        // Mn
  spacingMark,           // Mc
  enclosingMark,         // Me
  decimalNumber,         // Nd
  letterNumber,          // Nl
  otherNumber,           // No
  connectorPunctuation,  // Pc
  dashPunctuation,       // Pd
  openPunctuation,       // Ps
  closePunctuation,      // Pe
  initialPunctuation,    // Pi
  finalPunctuation,      // Pf
  otherPunctuation,      // Po
  mathSymbol,            // Sm
  currencySymbol,        // Sc
  modifierSymbol,        // Sk
  otherSymbol,           // So
  spaceSeparator,        // Zs
  lineSeparator,         // Zl
  paragraphSeparator,    // Zp
  control,               // Cc
  format,                // Cf
  surrogate,             // Cs
  privateUse,            // Co
  unassigned,            // Cn
};

// The two-letter abbreviation of a category ("Lu", "Zs", ...).
std::string_view abbreviation(GeneralCategory category);
// The general category of a code point (unassigned for values beyond U+10FFFF).
GeneralCategory generalCategory(char32_t scalar);
// The first scalar of a UTF-8 text (U+FFFD when it starts with invalid UTF-8), or nothing for "".
std::optional<char32_t> firstScalar(std::string_view text);
// The general category of the first scalar of a text (a grapheme cluster), or nothing for "".
std::optional<GeneralCategory> generalCategoryOfFirstScalar(std::string_view text);

// Category groups.
bool isLetter(GeneralCategory category);       // L*
bool isMark(GeneralCategory category);         // M*
bool isNumber(GeneralCategory category);       // N*
bool isPunctuation(GeneralCategory category);  // P*
bool isSymbol(GeneralCategory category);       // S*
bool isSeparator(GeneralCategory category);    // Z*

// The whitespace set: category Zs and CHARACTER TABULATION (U+0009).
bool isWhitespace(char32_t scalar);
// The newline set: U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isNewline(char32_t scalar);
// Either of the two sets above.
bool isWhitespaceOrNewline(char32_t scalar);

// Full case mapping in the root locale (no language-specific rules: "I" lowercases to "i" everywhere).
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Normalisation forms C (composed) and D (decomposed).
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);
// Whether a text of valid UTF-8 is certainly in form C, told scalar by scalar without normalising it: true
// for most text of any script; false when a scalar could change or move in normalisation.
bool isCertainlyNFC(std::string_view text);

// Whether two texts are canonically equivalent ("é" precomposed equals "e" with a combining acute).
bool canonicallyEquivalent(std::string_view a, std::string_view b);
// Whether a text begins / ends with another, comparing whole user-perceived characters by canonical
// equivalence ("é" does not start with "e"). Every text starts and ends with "".
bool startsWithCanonically(std::string_view text, std::string_view prefix);
bool endsWithCanonically(std::string_view text, std::string_view suffix);

// The text folded for loose comparison: decomposed, combining marks (Mn) removed, full case folding,
// recomposed. Two texts that differ only in case and diacritics fold to the same text.
std::string foldedIgnoringCaseAndDiacritics(std::string_view text);

// Whether the haystack contains the needle when case and diacritics are ignored ("Exceeded Your Current"
// and "éxceeded your current" both contain "exceeded your current"). An empty needle is contained nowhere,
// as with the platform's standard containment test.
bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle);

}  // namespace foundation
