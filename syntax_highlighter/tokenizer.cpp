/*
 * Splits code into segments, each a token plus the whitespace after it, served one at a time by a
 * walk that reads one span ahead so each segment also knows the next token. Characters are classed
 * from their bytes when ASCII and through a small cache otherwise; a token is a run of one class,
 * with the grammar deciding which adjacent delimiters join. A token enters the shared history only
 * when the span after it is read, so a segment's views end before its own token. A checkpoint lets
 * a later sequence resume the walk when its code begins with the checkpointed text. Code that is
 * not valid UTF-8 is sanitised first.
 */
#include "syntax_highlighter/tokenizer.h"

#include <algorithm>

#include "platform/foundation/unicode.h"
#include "platform/foundation/utf16.h"
#include "syntax_highlighter/unicode_text.h"

namespace Glint {
namespace {

// Reuses the string's storage when present, so refilling one segment in a loop does not allocate
// per token.
void assignText(std::optional<std::string>& target, std::string_view text) {
  if (target) {
    target->assign(text);
  } else {
    target.emplace(text);
  }
}

}  // namespace

SegmentWalk::SegmentWalk(std::shared_ptr<const std::string> code, std::shared_ptr<const Grammar> grammar)
    : code_(std::move(code)),
      grammar_(std::move(grammar)),
      delimiters_(grammar_->delimiters()),
      history_(std::make_shared<detail::TokenHistory>(code_)),
      characters_(*code_) {
  history_->reserve(code_->size() / 4);  // code has about one token per four bytes
}

SegmentWalk::SegmentWalk(std::shared_ptr<const std::string> code, std::shared_ptr<const Grammar> grammar,
                         std::shared_ptr<detail::TokenHistory> history)
    : code_(std::move(code)),
      grammar_(std::move(grammar)),
      delimiters_(grammar_->delimiters()),
      history_(std::move(history)),
      characters_(*code_) {}

SegmentWalk::Checkpoint SegmentWalk::checkpoint() const {
  Checkpoint checkpoint;
  checkpoint.code_ = code_;
  checkpoint.settledEnd_ = settledEnd_;
  checkpoint.grammar_ = grammar_.get();
  checkpoint.history_ = history_;
  checkpoint.tokenCount_ = history_->size();
  // lookAhead_ must hold a span here, as it is read without a check; the history itself is shared,
  // with only its count and fold states captured.
  checkpoint.folds_ = history_->foldsWithin(history_->size());
  checkpoint.position_ = position_;
  checkpoint.lineStart_ = lineStart_;
  checkpoint.lookAhead_ = *lookAhead_;
  return checkpoint;
}

std::optional<Segment> SegmentWalk::next() {
  Segment segment;
  if (!next(segment)) return std::nullopt;
  return segment;
}

// The first call reads the first span; later calls serve the span read ahead last time and then
// read the next one.
bool SegmentWalk::next(Segment& segment) {
  std::optional<Span> span;
  if (!hasStarted_) {
    hasStarted_ = true;
    span = nextSpan();
  } else {
    span = lookAhead_;
  }
  if (!span) {
    lookAhead_.reset();
    return false;
  }
  // Reading ahead appends this span's token to the history; the views below stop at
  // span->tokensBefore, so they exclude it.
  lookAhead_ = nextSpan();

  const std::string_view code = *code_;
  // The prefix ends where the token starts; the highlighter uses its size as the token's offset.
  segment.prefix.assign(code_, span->tokenStart);
  segment.tokens.all.assign(history_, 0, span->tokensBefore);
  segment.tokens.counts.assign(history_, span->tokensBefore);
  segment.tokens.onSameLine.assign(history_, span->lineStart, span->tokensBefore);
  if (span->tokensBefore > 0) {
    assignText(segment.tokens.previous, history_->text(span->tokensBefore - 1));
  } else {
    segment.tokens.previous.reset();
  }
  segment.tokens.current.assign(code.substr(span->tokenStart, span->tokenEnd - span->tokenStart));
  if (lookAhead_) {
    assignText(segment.tokens.next,
               code.substr(lookAhead_->tokenStart, lookAhead_->tokenEnd - lookAhead_->tokenStart));
  } else {
    segment.tokens.next.reset();
  }
  if (span->end > span->tokenEnd) {
    assignText(segment.trailingWhitespace, code.substr(span->tokenEnd, span->end - span->tokenEnd));
  } else {
    segment.trailingWhitespace.reset();
  }
  segment.currentTokenIsDelimiter = span->isDelimiter;
  segment.isLastOnLine = span->isLastOnLine;
  return true;
}

SegmentWalk::CharacterClass SegmentWalk::characterClass(std::string_view character) {
  // Callers always pass at least one byte.
  const auto lead = static_cast<unsigned char>(character[0]);
  if (lead < 0x80) {
    if (lead == ' ' || lead == '\t') return CharacterClass::whitespace;
    // Covers LF, VT, FF and CR.
    if (lead >= '\n' && lead <= '\r') return CharacterClass::newline;
    return delimiters_.contains(lead) ? CharacterClass::delimiter : CharacterClass::plain;
  }
  const char32_t scalar = detail::firstScalar(character);
  // One slot per scalar modulo the table size; a colliding scalar overwrites the slot and is
  // recomputed on its next miss.
  auto& slot = classesBeyondASCII_[scalar % classesBeyondASCII_.size()];
  if (slot.first == scalar) return slot.second;
  CharacterClass kind = CharacterClass::plain;
  if (foundation::isWhitespace(scalar)) {
    kind = CharacterClass::whitespace;
  } else if (foundation::isNewline(scalar)) {
    kind = CharacterClass::newline;
  } else if (delimiters_.contains(scalar)) {
    kind = CharacterClass::delimiter;
  }
  slot = {scalar, kind};
  return kind;
}

SegmentWalk::Character SegmentWalk::characterAt(std::size_t position) {
  // An ASCII byte followed by another (or by nothing) is a character of its own, save CR before LF: told
  // from the bytes, without the character walk.
  const std::string_view code = *code_;
  const auto lead = static_cast<unsigned char>(code[position]);
  if (lead < 0x80) {
    const bool isLast = position + 1 == code.size();
    // A non-ASCII byte after an ASCII one may belong to the same character, so that case takes the
    // character walk.
    if (isLast || (static_cast<unsigned char>(code[position + 1]) < 0x80 &&
                   !(lead == '\r' && code[position + 1] == '\n'))) {
      const std::string_view text = code.substr(position, 1);
      return {text, characterClass(text)};
    }
  }
  // nextSpan asks twice for the character that stops a loop, and again at the start of the next
  // span, so the last one is kept.
  if (position != lastCharacterAt_) {
    const std::string_view text =
        std::string_view(*code_).substr(position, characters_.characterEnd(position) - position);
    lastCharacter_ = {text, characterClass(text)};
    lastCharacterAt_ = position;
  }
  return lastCharacter_;
}

// A segment is a token (a run of plain characters, or of delimiters each of which the grammar lets join
// the last character before it) followed by every whitespace and newline character up to the next token.
// Only the first segment can have an empty token: when the code begins with whitespace.
std::optional<SegmentWalk::Span> SegmentWalk::nextSpan() {
  const std::string& code = *code_;
  // Checked before appending, so the final span's token never enters the history; no segment's
  // views reach it.
  if (position_ >= code.size()) return std::nullopt;
  // The token of the segment before enters the history now: this segment's views end after it.
  if (previous_) {
    history_->append(previous_->tokenStart, previous_->tokenEnd - previous_->tokenStart);
    // A newline in the previous span's whitespace starts the next line's views after its token.
    if (previous_->isLastOnLine) lineStart_ = history_->size();
  }
  Span span;
  span.tokenStart = position_;
  span.tokensBefore = history_->size();
  span.lineStart = lineStart_;

  Character character = characterAt(position_);
  const CharacterClass kind = character.kind;
  if (kind == CharacterClass::plain || kind == CharacterClass::delimiter) {
    span.isDelimiter = kind == CharacterClass::delimiter;
    position_ += character.text.size();
    while (position_ < code.size()) {
      const Character nextCharacter = characterAt(position_);
      if (nextCharacter.kind != kind) break;
      // Each delimiter is tested against the one just before it, so a run of several delimiters
      // joins only while every adjacent pair is allowed.
      if (span.isDelimiter && !grammar_->canMergeDelimiters(character.text, nextCharacter.text)) break;
      character = nextCharacter;
      position_ += character.text.size();
    }
  }
  span.tokenEnd = position_;
  while (position_ < code.size()) {
    character = characterAt(position_);
    if (character.kind != CharacterClass::whitespace && character.kind != CharacterClass::newline) break;
    if (character.kind == CharacterClass::newline) span.isLastOnLine = true;
    position_ += character.text.size();
  }
  span.end = position_;
  previous_ = span;
  // npos means this span gives no point to resume from.
  settledEnd_ = std::string::npos;
  if (position_ < code.size()) {
    const std::size_t characterEnd = position_ + character.text.size();
    if (characterEnd < code.size()) {
      // Covers the character that stopped the span and one more sequence after it: in "a bc",
      // after "a " position_ is 2, so settledEnd_ is 3 + 1 = 4; in "a b" it stays npos.
      settledEnd_ =
          characterEnd + std::max<std::size_t>(foundation::validUtf8SequenceLength(code, characterEnd), 1);
    }
  }
  return span;
}

SegmentSequence::iterator& SegmentSequence::iterator::operator++() {
  if (walk_) segment_ = walk_->next();
  if (!segment_) walk_.reset();
  return *this;
}

std::optional<SegmentWalk> SegmentSequence::walkFrom(const SegmentWalk::Checkpoint& checkpoint) const {
  // A checkpoint made with another grammar object, or whose text the new code does not begin with,
  // gives no walk; the caller then starts from the beginning.
  if (checkpoint.grammar_ != grammar_.get() || !checkpoint.isContinuedBy(*code_)) return std::nullopt;
  // The new history copies the kept tokens and folds, leaving the checkpoint's history untouched
  // for any views still reading it.
  SegmentWalk walk(code_, grammar_,
                   std::make_shared<detail::TokenHistory>(code_, *checkpoint.history_, checkpoint.tokenCount_,
                                                          checkpoint.folds_));
  walk.position_ = checkpoint.position_;
  walk.lineStart_ = checkpoint.lineStart_;
  // Both take the look-ahead span: the first next() serves it, and the nextSpan that call makes
  // appends its token, as the original walk would have.
  walk.previous_ = checkpoint.lookAhead_;
  walk.lookAhead_ = checkpoint.lookAhead_;
  walk.hasStarted_ = true;
  return walk;
}

SegmentSequence Tokenizer::segments(std::string_view code, std::shared_ptr<const Grammar> grammar) const {
  auto text = std::make_shared<const std::string>(
      foundation::isValidUtf8(code) ? std::string(code) : foundation::sanitizedUtf8(code));
  return SegmentSequence(std::move(text), std::move(grammar));
}

SegmentSequence Tokenizer::segments(std::string_view code, const Grammar& grammar) const {
  // The aliasing constructor shares no ownership, so the caller must keep grammar alive as long as
  // the sequence and its walks.
  return segments(code, std::shared_ptr<const Grammar>(std::shared_ptr<const Grammar>(), &grammar));
}

}  // namespace Glint
