#include "platform/foundation/unicode.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

#include "platform/foundation/utf16.h"

namespace foundation {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Runs an ICU "preflighting" string function: first into a buffer of the input's size, then once more
// with the exact size it asked for. Gives nothing when ICU reports a failure.
template <typename Call>
std::optional<std::u16string> runIcuStringFunction(std::size_t sizeHint, Call call) {
  std::u16string out(sizeHint + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = call(out.data(), static_cast<int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(length) + 1, u'\0');
    status = U_ZERO_ERROR;
    length = call(out.data(), static_cast<int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status) || length < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::u16string normalized(const std::u16string& text, bool decomposed) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer =
      decomposed ? unorm2_getNFDInstance(&status) : unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return text;
  auto result = runIcuStringFunction(text.size() * 3, [&](UChar* dest, int32_t capacity, UErrorCode* s) {
    return unorm2_normalize(normalizer, text.data(), static_cast<int32_t>(text.size()), dest, capacity, s);
  });
  return result ? *result : text;
}

std::u16string caseFolded(const std::u16string& text) {
  auto result = runIcuStringFunction(text.size() * 3, [&](UChar* dest, int32_t capacity, UErrorCode* s) {
    return u_strFoldCase(dest, capacity, text.data(), static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT,
                         s);
  });
  return result ? *result : text;
}

std::u16string folded(std::string_view text) {
  std::u16string decomposed = normalized(caseFolded(normalized(toUtf16(text), true)), true);
  std::u16string withoutMarks;
  withoutMarks.reserve(decomposed.size());
  for (std::size_t i = 0; i < decomposed.size();) {
    UChar32 c;
    const std::size_t start = i;
    U16_NEXT(decomposed.data(), i, decomposed.size(), c);
    if (u_charType(c) != U_NON_SPACING_MARK) withoutMarks.append(decomposed, start, i - start);
  }
  return normalized(withoutMarks, false);
}

// One break iterator of each kind per thread, made on first use: opening one loads its rules, which
// costs far more than a short text takes to segment. It refers to a text only while one call runs.
UBreakIterator* breakIterator(UBreakIteratorType type) {
  using Pointer = std::unique_ptr<UBreakIterator, decltype(&ubrk_close)>;
  auto open = [](UBreakIteratorType kind) {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* made = ubrk_open(kind, "", nullptr, 0, &status);
    if (U_FAILURE(status)) made = nullptr;
    return Pointer(made, &ubrk_close);
  };
  thread_local Pointer characters = open(UBRK_CHARACTER);
  thread_local Pointer words = open(UBRK_WORD);
  return type == UBRK_WORD ? words.get() : characters.get();
}

// Runs `visit(start, end, ruleStatus)` for each piece between the breaks of `type` in a well-formed UTF-8
// text; false when ICU could not segment it.
template <typename Visit>
bool visitBreaks(const std::string& valid, UBreakIteratorType type, Visit visit) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, decltype(&utext_close)> utext(
      utext_openUTF8(nullptr, valid.data(), static_cast<int64_t>(valid.size()), &status), &utext_close);
  UBreakIterator* breaks = breakIterator(type);
  if (breaks && U_SUCCESS(status)) ubrk_setUText(breaks, utext.get(), &status);
  if (!breaks || U_FAILURE(status)) return false;
  // With a UTF-8 UText the boundaries are byte offsets into `valid`.
  int32_t start = ubrk_first(breaks);
  for (int32_t end = ubrk_next(breaks); end != UBRK_DONE; start = end, end = ubrk_next(breaks)) {
    visit(static_cast<std::size_t>(start), static_cast<std::size_t>(end), ubrk_getRuleStatus(breaks));
  }
  return true;
}

std::vector<std::size_t> boundariesOf(const std::string& valid) {
  std::vector<std::size_t> boundaries{0};
  if (valid.empty()) return boundaries;
  if (isAscii(valid)) {
    // Among ASCII characters only CR LF joins into one cluster.
    for (std::size_t i = 0; i < valid.size(); ++i) {
      if (valid[i] == '\r' && i + 1 < valid.size() && valid[i + 1] == '\n') ++i;
      boundaries.push_back(i + 1);
    }
    return boundaries;
  }
  const bool segmented = visitBreaks(
      valid, UBRK_CHARACTER, [&](std::size_t, std::size_t end, int32_t) { boundaries.push_back(end); });
  if (!segmented) {
    // No break iterator: one cluster per scalar rather than failing.
    boundaries = {0};
    for (std::size_t i = 0; i < valid.size();) {
      i += std::max<std::size_t>(1, validUtf8SequenceLength(valid, i));
      boundaries.push_back(std::min(i, valid.size()));
    }
  }
  return boundaries;
}

std::vector<std::string> clustersOf(std::string_view text) {
  std::vector<std::string> clusters;
  if (text.empty()) return clusters;
  const std::string valid = sanitizedUtf8(text);
  const auto boundaries = boundariesOf(valid);
  for (std::size_t i = 1; i < boundaries.size(); ++i) {
    clusters.push_back(valid.substr(boundaries[i - 1], boundaries[i] - boundaries[i - 1]));
  }
  return clusters;
}

}  // namespace

std::vector<std::string> graphemeClusters(std::string_view text) { return clustersOf(text); }

std::size_t graphemeCount(std::string_view text) { return clustersOf(text).size(); }

namespace {

bool isASCIIByte(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// The end of the character at `offset` when it is told by its bytes alone: an ASCII character followed by
// another ASCII byte (or by nothing) ends there, except a CARRIAGE RETURN before a LINE FEED.
std::optional<std::size_t> asciiCharacterEnd(std::string_view text, std::size_t offset) {
  if (!isASCIIByte(text[offset])) return std::nullopt;
  if (offset + 1 == text.size()) return offset + 1;
  if (!isASCIIByte(text[offset + 1])) return std::nullopt;
  if (text[offset] == '\r' && text[offset + 1] == '\n') return offset + 2;
  return offset + 1;
}

// A boundary following `offset` found by `breaks`, which is set on a UTF-8 text; the text's end when
// the iterator finds none.
std::size_t followingBoundary(UBreakIterator* breaks, std::size_t offset, std::size_t size) {
  const int32_t end = ubrk_following(breaks, static_cast<int32_t>(offset));
  if (end == UBRK_DONE || static_cast<std::size_t>(end) <= offset) return size;
  return std::min(static_cast<std::size_t>(end), size);
}

// The next scalar's end as a fall-back when no break iterator can be had.
std::size_t scalarEnd(std::string_view text, std::size_t offset) {
  std::size_t end = offset + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end;
}

}  // namespace

namespace {

// The thread's character break iterator set on `text`; null when ICU gives none. The text object is one
// per thread, opened again on each text: opening it anew would allocate its buffers for every character
// asked about.
UBreakIterator* characterBreaksOver(std::string_view text) {
  struct ReusedText {
    UText utext = UTEXT_INITIALIZER;
    ~ReusedText() { utext_close(&utext); }
  };
  thread_local ReusedText reused;
  UErrorCode status = U_ZERO_ERROR;
  utext_openUTF8(&reused.utext, text.data(), static_cast<int64_t>(text.size()), &status);
  UBreakIterator* breaks = breakIterator(UBRK_CHARACTER);
  if (breaks && U_SUCCESS(status)) ubrk_setUText(breaks, &reused.utext, &status);
  return breaks && U_SUCCESS(status) ? breaks : nullptr;
}

// The scalar of well-formed UTF-8 at `offset` (before the end) and the offset after it; a negative
// scalar for ill-formed bytes.
std::pair<UChar32, std::size_t> scalarFrom(std::string_view text, std::size_t offset) {
  UChar32 scalar = 0;
  int32_t at = static_cast<int32_t>(offset);
  U8_NEXT(text.data(), at, static_cast<int32_t>(text.size()), scalar);
  return {scalar, static_cast<std::size_t>(at)};
}

int32_t clusterBreakClass(UChar32 scalar) {
  return u_getIntPropertyValue(scalar, UCHAR_GRAPHEME_CLUSTER_BREAK);
}

// Whether a scalar of this class joins whatever character comes before it (unless that is a control).
bool extendsCharacter(int32_t kind) {
  return kind == U_GCB_EXTEND || kind == U_GCB_ZWJ || kind == U_GCB_SPACING_MARK;
}

// Whether two Hangul jamo or syllables of these classes form one syllable block.
bool joinsAsHangul(int32_t before, int32_t after) {
  switch (before) {
    case U_GCB_L:
      return after == U_GCB_L || after == U_GCB_V || after == U_GCB_LV || after == U_GCB_LVT;
    case U_GCB_V:
    case U_GCB_LV:
      return after == U_GCB_V || after == U_GCB_T;
    case U_GCB_LVT:
    case U_GCB_T:
      return after == U_GCB_T;
    default:
      return false;
  }
}

// The end of an emoji character from `offset`, just after its first pictographic scalar: modifiers and
// variation selectors (which extend any character) and zero-width joiners each followed by another
// pictograph belong to it; the first scalar of any other kind starts the next character. Nothing when
// the character goes on in a way these rules do not settle alone (a spacing mark, or a joiner followed by
// a scalar that extends it).
std::optional<std::size_t> emojiSequenceEnd(std::string_view text, std::size_t offset) {
  while (offset < text.size()) {
    const auto [scalar, next] = scalarFrom(text, offset);
    if (scalar < 0) return std::nullopt;
    const int32_t kind = clusterBreakClass(scalar);
    if (kind == U_GCB_EXTEND) {
      offset = next;
    } else if (kind == U_GCB_ZWJ) {
      if (next == text.size()) return next;
      const auto [joined, afterJoined] = scalarFrom(text, next);
      if (joined < 0) return std::nullopt;
      if (u_hasBinaryProperty(joined, UCHAR_EXTENDED_PICTOGRAPHIC)) {
        offset = afterJoined;
      } else {
        return extendsCharacter(clusterBreakClass(joined)) ? std::nullopt : std::optional(next);
      }
    } else {
      return kind == U_GCB_SPACING_MARK ? std::nullopt : std::optional(offset);
    }
  }
  return offset;
}

// The end of the character that starts at `offset`, a character boundary, when the character rules
// decide it from the classes of the scalars in it and the one after it alone: most text of any script
// (an ideograph, kana, a syllable, an emoji with its modifier, a flag) is read so. Nothing when an
// earlier scalar or a rarer rule could matter; the break iterator answers then.
std::optional<std::size_t> plainCharacterEnd(std::string_view text, std::size_t offset) {
  const auto [first, second] = scalarFrom(text, offset);
  if (first < 0) return std::nullopt;
  if (second == text.size()) return second;
  const int32_t firstKind = clusterBreakClass(first);
  const auto [next, third] = scalarFrom(text, second);
  if (next < 0) return std::nullopt;
  const int32_t nextKind = clusterBreakClass(next);
  switch (firstKind) {
    case U_GCB_CONTROL:
    case U_GCB_LF:
      return second;
    case U_GCB_OTHER:
    case U_GCB_L:
    case U_GCB_V:
    case U_GCB_T:
    case U_GCB_LV:
    case U_GCB_LVT:
      if (!extendsCharacter(nextKind) && !joinsAsHangul(firstKind, nextKind)) return second;
      if (firstKind == U_GCB_OTHER && u_hasBinaryProperty(first, UCHAR_EXTENDED_PICTOGRAPHIC))
        return emojiSequenceEnd(text, second);
      return std::nullopt;
    case U_GCB_REGIONAL_INDICATOR:
      // At a character boundary an indicator begins a pair (a flag) when another follows it.
      if (nextKind != U_GCB_REGIONAL_INDICATOR)
        return extendsCharacter(nextKind) ? std::nullopt : std::optional(second);
      if (third == text.size()) return third;
      {
        const UChar32 after = scalarFrom(text, third).first;
        if (after < 0 || extendsCharacter(clusterBreakClass(after))) return std::nullopt;
      }
      return third;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::size_t firstCharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  if (auto end = asciiCharacterEnd(text, 0)) return *end;
  if (auto end = plainCharacterEnd(text, 0)) return *end;
  UBreakIterator* breaks = characterBreaksOver(text);
  return breaks ? followingBoundary(breaks, 0, text.size()) : scalarEnd(text, 0);
}

bool isCharacterBoundary(std::string_view text, std::size_t offset) {
  if (offset == 0 || offset >= text.size()) return true;
  if ((static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) return false;  // inside a scalar
  const char before = text[offset - 1], after = text[offset];
  if (isASCIIByte(before) && isASCIIByte(after)) return !(before == '\r' && after == '\n');
  UBreakIterator* breaks = characterBreaksOver(text);
  if (!breaks) return true;  // no iterator: every scalar stands alone
  return ubrk_isBoundary(breaks, static_cast<int32_t>(offset)) != 0;
}

namespace {

// What canonical decomposition makes ASCII of, found once among the scalars that it changes (a few
// thousand, most of them Hangul syllables): the scalars beyond ASCII whose decomposition is one ASCII
// character, with that character, in ascending order (a handful); and the bytes that begin the UTF-8 of a
// scalar whose decomposition begins with an ASCII character (every ASCII byte, and the lead bytes of
// accented Latin letters and the like).
struct ASCIIDecompositions {
  std::vector<std::pair<char32_t, char>> singletons;
  std::array<bool, 256> leadBytes{};
};

const ASCIIDecompositions& asciiDecompositions() {
  static const ASCIIDecompositions found = [] {
    ASCIIDecompositions result;
    for (std::size_t byte = 0; byte < 0x80; ++byte) result.leadBytes[byte] = true;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    static const UChar pattern[] = u"[:NFD_QC=No:]";
    std::unique_ptr<USet, decltype(&uset_close)> changed(uset_openPattern(pattern, -1, &status), &uset_close);
    if (U_FAILURE(status) || !changed) {
      result.leadBytes.fill(true);  // nothing known: any byte may begin one
      return result;
    }
    for (int32_t range = 0; range < uset_getRangeCount(changed.get()); ++range) {
      UChar32 first = 0, last = 0;
      uset_getItem(changed.get(), range, &first, &last, nullptr, 0, &status);
      for (UChar32 scalar = std::max<UChar32>(first, 0x80); scalar <= last; ++scalar) {
        UChar decomposition[8];
        UErrorCode each = U_ZERO_ERROR;
        const int32_t length = unorm2_getDecomposition(nfd, scalar, decomposition, 8, &each);
        if (each == U_BUFFER_OVERFLOW_ERROR || (U_SUCCESS(each) && length > 0 && decomposition[0] < 0x80))
          result.leadBytes[utf8(static_cast<char32_t>(scalar)).front() & 0xFF] = true;
        if (U_SUCCESS(each) && length == 1 && decomposition[0] < 0x80)
          result.singletons.emplace_back(static_cast<char32_t>(scalar), static_cast<char>(decomposition[0]));
      }
    }
    return result;
  }();
  return found;
}

}  // namespace

std::optional<char> canonicalASCII(char32_t scalar) {
  if (scalar < 0x80) return static_cast<char>(scalar);
  static const auto& singletons = asciiDecompositions().singletons;
  // The few lie close together: most scalars are told apart by the range alone.
  if (singletons.empty() || scalar < singletons.front().first || scalar > singletons.back().first)
    return std::nullopt;
  for (const auto& [singleton, ascii] : singletons) {
    if (singleton == scalar) return ascii;
  }
  return std::nullopt;
}

const std::array<bool, 256>& leadBytesDecomposingToASCII() { return asciiDecompositions().leadBytes; }

// A break iterator of its own over the walk's text: a copy of the thread's iterator, which has its rules
// loaded already.
struct CharacterWalk::Iterator {
  UText utext = UTEXT_INITIALIZER;
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks{nullptr, &ubrk_close};

  explicit Iterator(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
    UBreakIterator* prototype = breakIterator(UBRK_CHARACTER);
    if (!prototype || U_FAILURE(status)) return;
    breaks.reset(ubrk_clone(prototype, &status));
    if (breaks && U_SUCCESS(status)) ubrk_setUText(breaks.get(), &utext, &status);
    if (U_FAILURE(status)) breaks.reset();
  }
  ~Iterator() {
    breaks.reset();
    utext_close(&utext);
  }
  Iterator(const Iterator&) = delete;
  Iterator& operator=(const Iterator&) = delete;
};

CharacterWalk::CharacterWalk(std::string_view text) : text_(text) {}
CharacterWalk::~CharacterWalk() = default;
CharacterWalk::CharacterWalk(CharacterWalk&& other) noexcept = default;
CharacterWalk& CharacterWalk::operator=(CharacterWalk&& other) noexcept = default;

std::size_t CharacterWalk::characterEnd(std::size_t offset) {
  if (offset >= text_.size()) return text_.size();
  if (auto end = asciiCharacterEnd(text_, offset)) return *end;
  // One scalar followed by an ASCII character is a character of its own unless it is one of the few
  // that join with whatever follows them (prepended concatenation marks).
  const std::size_t next = scalarEnd(text_, offset);
  if (next < text_.size() && isASCIIByte(text_[next])) {
    UChar32 scalar = 0;
    int32_t at = static_cast<int32_t>(offset);
    U8_NEXT(text_.data(), at, static_cast<int32_t>(text_.size()), scalar);
    if (scalar >= 0 && u_getIntPropertyValue(scalar, UCHAR_GRAPHEME_CLUSTER_BREAK) != U_GCB_PREPEND)
      return next;
  }
  if (auto end = plainCharacterEnd(text_, offset)) return *end;
  if (!iterator_) iterator_ = std::make_unique<Iterator>(text_);
  if (!iterator_->breaks) return scalarEnd(text_, offset);
  return followingBoundary(iterator_->breaks.get(), offset, text_.size());
}

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
  return boundariesOf(sanitizedUtf8(text));
}

std::vector<TextSegment> wordSegments(std::string_view text) {
  std::vector<TextSegment> segments;
  if (text.empty()) return segments;
  const std::string valid = sanitizedUtf8(text);
  // Pieces that the rules give no word status are spaces, punctuation and symbols.
  const bool segmented = visitBreaks(valid, UBRK_WORD, [&](std::size_t start, std::size_t end, int32_t rule) {
    segments.push_back({start, end, rule >= UBRK_WORD_NONE_LIMIT});
  });
  if (segmented) return segments;
  // Without ICU's rules: runs of letters and digits are words, everything else stands alone.
  const auto boundaries = boundariesOf(valid);
  for (std::size_t i = 1; i < boundaries.size(); ++i) {
    const auto category = generalCategoryOfFirstScalar(
        std::string_view(valid).substr(boundaries[i - 1], boundaries[i] - boundaries[i - 1]));
    const bool isWord = category && (isLetter(*category) || isNumber(*category));
    if (isWord && !segments.empty() && segments.back().isWord) {
      segments.back().end = boundaries[i];
    } else {
      segments.push_back({boundaries[i - 1], boundaries[i], isWord});
    }
  }
  return segments;
}

std::string_view abbreviation(GeneralCategory category) {
  static constexpr std::string_view names[] = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl",
                                               "No", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc",
                                               "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"};
  return names[static_cast<std::size_t>(category)];
}

GeneralCategory generalCategory(char32_t scalar) {
  if (scalar > 0x10FFFF) return GeneralCategory::unassigned;
  using C = GeneralCategory;
  switch (static_cast<UCharCategory>(u_charType(static_cast<UChar32>(scalar)))) {
    case U_UPPERCASE_LETTER:
      return C::uppercaseLetter;
    case U_LOWERCASE_LETTER:
      return C::lowercaseLetter;
    case U_TITLECASE_LETTER:
      return C::titlecaseLetter;
    case U_MODIFIER_LETTER:
      return C::modifierLetter;
    case U_OTHER_LETTER:
      return C::otherLetter;
    case U_NON_SPACING_MARK:
      return C::nonspacingMark;
    case U_COMBINING_SPACING_MARK:
      return C::spacingMark;
    case U_ENCLOSING_MARK:
      return C::enclosingMark;
    case U_DECIMAL_DIGIT_NUMBER:
      return C::decimalNumber;
    case U_LETTER_NUMBER:
      return C::letterNumber;
    case U_OTHER_NUMBER:
      return C::otherNumber;
    case U_CONNECTOR_PUNCTUATION:
      return C::connectorPunctuation;
    case U_DASH_PUNCTUATION:
      return C::dashPunctuation;
    case U_START_PUNCTUATION:
      return C::openPunctuation;
    case U_END_PUNCTUATION:
      return C::closePunctuation;
    case U_INITIAL_PUNCTUATION:
      return C::initialPunctuation;
    case U_FINAL_PUNCTUATION:
      return C::finalPunctuation;
    case U_OTHER_PUNCTUATION:
      return C::otherPunctuation;
    case U_MATH_SYMBOL:
      return C::mathSymbol;
    case U_CURRENCY_SYMBOL:
      return C::currencySymbol;
    case U_MODIFIER_SYMBOL:
      return C::modifierSymbol;
    case U_OTHER_SYMBOL:
      return C::otherSymbol;
    case U_SPACE_SEPARATOR:
      return C::spaceSeparator;
    case U_LINE_SEPARATOR:
      return C::lineSeparator;
    case U_PARAGRAPH_SEPARATOR:
      return C::paragraphSeparator;
    case U_CONTROL_CHAR:
      return C::control;
    case U_FORMAT_CHAR:
      return C::format;
    case U_SURROGATE:
      return C::surrogate;
    case U_PRIVATE_USE_CHAR:
      return C::privateUse;
    default:
      return C::unassigned;
  }
}

std::optional<char32_t> firstScalar(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return scalarAt(text, 0);
}

std::optional<GeneralCategory> generalCategoryOfFirstScalar(std::string_view text) {
  const auto scalar = firstScalar(text);
  if (!scalar) return std::nullopt;
  return generalCategory(*scalar);
}

bool isLetter(GeneralCategory c) { return c <= GeneralCategory::otherLetter; }
bool isMark(GeneralCategory c) {
  return c >= GeneralCategory::nonspacingMark && c <= GeneralCategory::enclosingMark;
}
bool isNumber(GeneralCategory c) {
  return c >= GeneralCategory::decimalNumber && c <= GeneralCategory::otherNumber;
}
bool isPunctuation(GeneralCategory c) {
  return c >= GeneralCategory::connectorPunctuation && c <= GeneralCategory::otherPunctuation;
}
bool isSymbol(GeneralCategory c) {
  return c >= GeneralCategory::mathSymbol && c <= GeneralCategory::otherSymbol;
}
bool isSeparator(GeneralCategory c) {
  return c >= GeneralCategory::spaceSeparator && c <= GeneralCategory::paragraphSeparator;
}

bool isWhitespace(char32_t scalar) {
  if (scalar == U'\t' || scalar == U' ') return true;
  if (scalar < 0x80) return false;
  return generalCategory(scalar) == GeneralCategory::spaceSeparator;
}

bool isNewline(char32_t scalar) {
  return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

bool isWhitespaceOrNewline(char32_t scalar) { return isWhitespace(scalar) || isNewline(scalar); }

std::string lowercased(std::string_view text) {
  if (isAscii(text)) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
  }
  const std::u16string source = toUtf16(text);
  auto result = runIcuStringFunction(source.size(), [&](UChar* dest, int32_t capacity, UErrorCode* s) {
    return u_strToLower(dest, capacity, source.data(), static_cast<int32_t>(source.size()), "", s);
  });
  return toUtf8(result ? *result : source);
}

std::string uppercased(std::string_view text) {
  if (isAscii(text)) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiUpper);
    return out;
  }
  const std::u16string source = toUtf16(text);
  auto result = runIcuStringFunction(source.size(), [&](UChar* dest, int32_t capacity, UErrorCode* s) {
    return u_strToUpper(dest, capacity, source.data(), static_cast<int32_t>(source.size()), "", s);
  });
  return toUtf8(result ? *result : source);
}

// Every scalar passes the quick check for form C and none is a combining mark that reordering could move.
bool isCertainlyNFC(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    UChar32 scalar = 0;
    int32_t offset = static_cast<int32_t>(at);
    U8_NEXT(text.data(), offset, static_cast<int32_t>(text.size()), scalar);
    if (scalar < 0) return false;
    if (u_getIntPropertyValue(scalar, UCHAR_NFC_QUICK_CHECK) != UNORM_YES || u_getCombiningClass(scalar) != 0)
      return false;
    at = static_cast<std::size_t>(offset);
  }
  return true;
}

std::string nfc(std::string_view text) {
  if (isAscii(text) || isCertainlyNFC(text)) return std::string(text);
  return toUtf8(normalized(toUtf16(text), false));
}

std::string nfd(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  return toUtf8(normalized(toUtf16(text), true));
}

bool canonicallyEquivalent(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (isAscii(a) && isAscii(b)) return false;
  return normalized(toUtf16(a), true) == normalized(toUtf16(b), true);
}

bool startsWithCanonically(std::string_view text, std::string_view prefix) {
  if (prefix.empty()) return true;
  if (isAscii(text) && isAscii(prefix)) {
    // ASCII clusters are single bytes except CR LF, which must not be split.
    if (!text.starts_with(prefix)) return false;
    return !(prefix.back() == '\r' && text.size() > prefix.size() && text[prefix.size()] == '\n');
  }
  const auto whole = clustersOf(text);
  const auto part = clustersOf(prefix);
  if (part.size() > whole.size()) return false;
  return std::equal(part.begin(), part.end(), whole.begin(),
                    [](const std::string& x, const std::string& y) { return canonicallyEquivalent(x, y); });
}

bool endsWithCanonically(std::string_view text, std::string_view suffix) {
  if (suffix.empty()) return true;
  if (isAscii(text) && isAscii(suffix)) {
    if (!text.ends_with(suffix)) return false;
    const std::size_t start = text.size() - suffix.size();
    return !(suffix.front() == '\n' && start > 0 && text[start - 1] == '\r');
  }
  const auto whole = clustersOf(text);
  const auto part = clustersOf(suffix);
  if (part.size() > whole.size()) return false;
  return std::equal(part.rbegin(), part.rend(), whole.rbegin(),
                    [](const std::string& x, const std::string& y) { return canonicallyEquivalent(x, y); });
}

std::string foldedIgnoringCaseAndDiacritics(std::string_view text) { return toUtf8(folded(text)); }

bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return false;
  if (isAscii(haystack) && isAscii(needle)) {
    const auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                                   [](char x, char y) { return asciiLower(x) == asciiLower(y); });
    return found != haystack.end();
  }
  const std::u16string foldedNeedle = folded(needle);
  if (foldedNeedle.empty()) return false;
  return folded(haystack).find(foldedNeedle) != std::u16string::npos;
}

}  // namespace foundation
