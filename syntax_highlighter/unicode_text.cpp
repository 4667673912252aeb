#include "syntax_highlighter/unicode_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/foundation/unicode.h"

namespace Glint::detail {
namespace {

bool isASCIIByte(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// Extra bytes around a short ASCII text that the canonical comparisons look at: enough for the
// characters the comparison reaches, so that a long token or code prefix is never normalised whole.
constexpr std::size_t comparisonWindow = 64;

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whether a character boundary certainly lies between the bytes at `offset - 1` and `offset` when both
// are ASCII: only CR LF joins two ASCII bytes into one character.
bool isASCIIBoundary(std::string_view text, std::size_t offset) {
  if (offset == 0 || offset >= text.size()) return true;
  if (!isASCIIByte(text[offset - 1]) || !isASCIIByte(text[offset])) return false;
  return !(text[offset - 1] == '\r' && text[offset] == '\n');
}

// Two texts whose first (or last) bytes are different ASCII characters cannot be canonically equivalent
// there: an ASCII character has no decomposition, so it stays the base of its character's decomposed form.
bool differInASCIIByte(char a, char b) { return isASCIIByte(a) && isASCIIByte(b) && a != b; }

// Whether a scalar that begins with this byte may decompose into something that begins with ASCII.
bool mayDecomposeToASCII(char lead) {
  static const auto& leadBytes = foundation::leadBytesDecomposingToASCII();
  return leadBytes[static_cast<unsigned char>(lead)];
}

// Two texts of which one begins with ASCII and the other with a scalar that decomposes into nothing that
// begins with ASCII (a kana, an ideograph, an emoji) differ in their first characters.
bool differInFirstCharacter(std::string_view a, std::string_view b) {
  const bool isFirstASCII = isASCIIByte(a.front()), isOtherFirstASCII = isASCIIByte(b.front());
  if (isFirstASCII == isOtherFirstASCII) return isFirstASCII && a.front() != b.front();
  return !mayDecomposeToASCII(isFirstASCII ? b.front() : a.front());
}

// The scalar of valid UTF-8 that starts at `offset` and its length in bytes.
std::pair<char32_t, std::size_t> scalarAt(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  length = std::min(length, text.size() - offset);
  char32_t scalar = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i)
    scalar = scalar << 6 | (static_cast<unsigned char>(text[offset + i]) & 0x3F);
  return {scalar, length};
}

// The start of the scalar that ends at `end` (> 0).
std::size_t scalarStartBefore(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && isContinuationByte(text[start])) --start;
  return start;
}

// Two texts of which one ends with an ASCII character and the other with a scalar that is equivalent to
// no ASCII character alone differ in their last characters (only such a scalar can end a character that
// is equivalent to an ASCII one).
bool differInLastCharacter(std::string_view a, std::string_view b) {
  if (differInASCIIByte(a.back(), b.back())) return true;
  if (isASCIIByte(a.back()) == isASCIIByte(b.back())) return false;
  const std::string_view beyond = isASCIIByte(a.back()) ? b : a;
  return !mayDecomposeToASCII(beyond[scalarStartBefore(beyond, beyond.size())]);
}

// Whether an ASCII text has a character boundary after its byte at `index` (only CR LF joins two).
bool asciiBoundaryAfter(std::string_view ascii, std::size_t index) {
  return index + 1 >= ascii.size() || !(ascii[index] == '\r' && ascii[index + 1] == '\n');
}

// Compares the start of `text` with an ASCII text by whole user-perceived characters: each character of
// `ascii` must be a character of `text` that is, or is canonically equivalent to, that ASCII character.
// Every scalar of such a character stands alone, so the comparison goes scalar by scalar and asks where
// the characters of `text` end only beside scalars beyond ASCII. Gives the bytes of `text` matched.
std::optional<std::size_t> matchedASCIIPrefix(std::string_view text, std::string_view ascii) {
  std::size_t at = 0;
  for (std::size_t index = 0; index < ascii.size(); ++index) {
    if (at >= text.size()) return std::nullopt;
    const auto [scalar, length] = scalarAt(text, at);
    if (scalar < 0x80 ? static_cast<char>(scalar) != ascii[index]
                      : foundation::canonicalASCII(scalar) != ascii[index])
      return std::nullopt;
    at += length;
    if (asciiBoundaryAfter(ascii, index) != foundation::isCharacterBoundary(text, at)) return std::nullopt;
  }
  return at;
}

// The same at the end of `text`; gives where the matched part of `text` starts.
std::optional<std::size_t> matchedASCIISuffix(std::string_view text, std::string_view ascii) {
  std::size_t at = text.size();
  for (std::size_t index = ascii.size(); index-- > 0;) {
    if (at == 0) return std::nullopt;
    const std::size_t start = scalarStartBefore(text, at);
    const char32_t scalar = scalarAt(text, start).first;
    if (scalar < 0x80 ? static_cast<char>(scalar) != ascii[index]
                      : foundation::canonicalASCII(scalar) != ascii[index])
      return std::nullopt;
    at = start;
    const bool isBoundary = index == 0 || asciiBoundaryAfter(ascii, index - 1);
    if (isBoundary != foundation::isCharacterBoundary(text, at)) return std::nullopt;
  }
  return at;
}

}  // namespace

bool isASCII(std::string_view text) {
  // Eight bytes at a time, stopping at the first that is not ASCII: a long token of another script is
  // told in its first bytes.
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text.data() + at, 8);
    if (bytes & 0x8080808080808080u) return false;
  }
  unsigned char bits = 0;
  for (; at < text.size(); ++at) bits |= static_cast<unsigned char>(text[at]);
  return bits < 0x80;
}

std::string canonicalKey(std::string_view text) {
  if (isASCII(text)) return std::string(text);
  return foundation::nfc(text);
}

bool isItsOwnCanonicalKey(std::string_view text) { return isASCII(text) || foundation::isCertainlyNFC(text); }

std::optional<std::string> asciiEquivalent(std::string_view text) {
  if (isASCII(text)) return std::string(text);
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto [scalar, length] = scalarAt(text, at);
    const auto equivalent = foundation::canonicalASCII(scalar);
    if (!equivalent) return std::nullopt;
    ascii += *equivalent;
    at += length;
  }
  return ascii;
}

bool isCanonicallyBeyondASCII(std::string_view text, std::string_view other) {
  if (differInFirstCharacter(text, other) || differInLastCharacter(text, other)) return false;
  // A text that begins with a scalar equivalent to no ASCII character is no ASCII text: the common case of
  // a word of another script held against the grammar's words, decided by its first scalar.
  if (!isASCIIByte(text.front()) && !foundation::canonicalASCII(scalarAt(text, 0).first) && isASCII(other))
    return false;
  if (!isASCIIByte(other.front()) && !foundation::canonicalASCII(scalarAt(other, 0).first) && isASCII(text))
    return false;
  const bool isTextASCII = isASCII(text), isOtherASCII = isASCII(other);
  if (isTextASCII && isOtherASCII) return false;
  // Against an ASCII text (the grammar's words), the other's decomposed form must be that very ASCII: every
  // one of its scalars is an ASCII character or equivalent to one alone.
  if (isTextASCII || isOtherASCII) {
    const std::string_view ascii = isTextASCII ? text : other, beyond = isTextASCII ? other : text;
    std::size_t at = 0;
    for (char expected : ascii) {
      if (at >= beyond.size()) return false;
      const auto [scalar, length] = scalarAt(beyond, at);
      if (foundation::canonicalASCII(scalar) != expected) return false;
      at += length;
    }
    return at == beyond.size();
  }
  return foundation::canonicallyEquivalent(text, other);
}

bool startsWith(std::string_view text, std::string_view prefix) {
  if (prefix.empty()) return true;
  if (text.empty() || differInFirstCharacter(text, prefix)) return false;
  if (isASCII(prefix) && text.size() >= prefix.size() && isASCII(text.substr(0, prefix.size())) &&
      isASCIIBoundary(text, prefix.size())) {
    return text.substr(0, prefix.size()) == prefix;
  }
  if (isASCII(prefix)) {
    // An ASCII text shorter than an ASCII prefix cannot begin with it.
    if (text.size() < prefix.size() && isASCII(text)) return false;
    return matchedASCIIPrefix(text, prefix).has_value();
  }
  std::size_t windowEnd = std::min(text.size(), prefix.size() * 4 + comparisonWindow);
  while (windowEnd < text.size() && isContinuationByte(text[windowEnd])) ++windowEnd;
  return foundation::startsWithCanonically(text.substr(0, windowEnd), prefix);
}

bool endsWith(std::string_view text, std::string_view suffix) {
  if (suffix.empty()) return true;
  if (text.empty() || differInLastCharacter(text, suffix)) return false;
  if (isASCII(suffix) && text.size() >= suffix.size()) {
    const std::size_t start = text.size() - suffix.size();
    if (isASCII(text.substr(start)) && (start == 0 || isASCIIBoundary(text, start))) {
      return text.substr(start) == suffix;
    }
  }
  if (isASCII(suffix)) {
    if (text.size() < suffix.size() && isASCII(text)) return false;
    return matchedASCIISuffix(text, suffix).has_value();
  }
  std::size_t windowStart = text.size() - std::min(text.size(), suffix.size() * 4 + comparisonWindow);
  while (windowStart > 0 && isContinuationByte(text[windowStart])) --windowStart;
  return foundation::endsWithCanonically(text.substr(windowStart), suffix);
}

std::size_t characterLength(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return 0;
  if (isASCIIByte(text[offset]) && isASCIIBoundary(text, offset + 1)) return 1;
  return foundation::firstCharacterLength(text.substr(offset));
}

std::string_view firstCharacter(std::string_view text) { return text.substr(0, characterLength(text, 0)); }

char32_t firstScalar(std::string_view text) {
  if (text.empty()) return 0;
  if (isASCIIByte(text[0])) return static_cast<unsigned char>(text[0]);
  return foundation::firstScalar(text).value_or(U'\uFFFD');
}

bool isLetter(char32_t scalar) {
  if (scalar < 0x80) return (scalar >= 'a' && scalar <= 'z') || (scalar >= 'A' && scalar <= 'Z');
  return foundation::isLetter(foundation::generalCategory(scalar));
}

bool isLetterOrMark(char32_t scalar) {
  if (scalar < 0x80) return isLetter(scalar);
  const auto category = foundation::generalCategory(scalar);
  return foundation::isLetter(category) || foundation::isMark(category);
}

bool equalsItsLowercase(std::string_view character) {
  if (character.size() == 1 && isASCIIByte(character[0]))
    return !(character[0] >= 'A' && character[0] <= 'Z');
  return foundation::canonicallyEquivalent(foundation::lowercased(character), character);
}

std::size_t countOfCharacter(std::string_view text, std::string_view character) {
  if (isASCII(text) && character.size() == 1) {
    if (character[0] == '\r' || character[0] == '\n') {
      std::size_t count = 0;
      for (std::size_t offset = 0; offset < text.size(); offset += characterLength(text, offset)) {
        count += text.substr(offset, characterLength(text, offset)) == character ? 1 : 0;
      }
      return count;
    }
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), character[0]));
  }
  if (character.size() == 1 && isASCIIByte(character[0])) {
    // A character equal to one ASCII character is one scalar standing alone: only the scalars that are,
    // or are equivalent to, that character are looked at, and where the characters end only beside them.
    // The bytes tell which scalars can be: that ASCII byte, or a lead byte of a scalar equivalent to ASCII.
    const auto& leadBytes = foundation::leadBytesDecomposingToASCII();
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const char byte = text[at];
      if (isASCIIByte(byte) ? byte != character[0] : !leadBytes[static_cast<unsigned char>(byte)]) continue;
      const auto [scalar, length] = scalarAt(text, at);
      if (foundation::canonicalASCII(scalar) == character[0] && foundation::isCharacterBoundary(text, at) &&
          foundation::isCharacterBoundary(text, at + length)) {
        ++count;
      }
      at += length - 1;
    }
    return count;
  }
  std::size_t count = 0;
  for (const auto& each : foundation::graphemeClusters(text)) count += isCanonically(each, character) ? 1 : 0;
  return count;
}

}  // namespace Glint::detail
