// Cuts code into segments under a grammar: each segment is one token (a run of ordinary characters, or of
// delimiters that the grammar lets stand together) with the whitespace after it and its context.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/unicode.h"
#include "syntax_highlighter/grammar.h"
#include "syntax_highlighter/segment.h"

namespace Glint {

// One walk over the code, producing segments one at a time. Each segment handed out already knows the
// token after it, so the walk reads one segment ahead.
class SegmentWalk {
 public:
  class Checkpoint;

  SegmentWalk(std::shared_ptr<const std::string> code, std::shared_ptr<const Grammar> grammar);

  // The next segment, or nothing at the end (and on every call after it).
  std::optional<Segment> next();
  // The same, written into `segment` (whose storage is reused); false at the end.
  bool next(Segment& segment);

  // The code walked over (well-formed UTF-8).
  const std::shared_ptr<const std::string>& code() const { return code_; }
  // Whether text added after the end of the code could change nothing the walk has read so far, the next
  // segment included: the walk has read a whole character beyond it and the first scalar after that.
  bool isSettled() const { return hasStarted_ && lookAhead_ && settledEnd_ <= code_->size(); }
  // Where the walk stands, for a walk over a longer code to go on from (see SegmentSequence::walkFrom);
  // only while it is settled. Taken on the walk's thread.
  Checkpoint checkpoint() const;

 private:
  enum class CharacterClass { plain, delimiter, whitespace, newline };

  // Where a segment lies in the code, and what the walk knew when it started.
  struct Span {
    std::size_t tokenStart = 0;
    std::size_t tokenEnd = 0;
    std::size_t end = 0;  // of its trailing whitespace
    bool isDelimiter = false;
    bool isLastOnLine = false;
    std::size_t tokensBefore = 0;  // in the history
    std::size_t lineStart = 0;     // where its line's tokens begin in the history
  };

  // A character of the code and its class.
  struct Character {
    std::string_view text;
    CharacterClass kind = CharacterClass::plain;
  };

  SegmentWalk(std::shared_ptr<const std::string> code, std::shared_ptr<const Grammar> grammar,
              std::shared_ptr<detail::TokenHistory> history);
  friend class SegmentSequence;

  std::optional<Span> nextSpan();
  CharacterClass characterClass(std::string_view character);
  // The character at `position`, a character boundary the walk has reached.
  Character characterAt(std::size_t position);

  std::shared_ptr<const std::string> code_;
  std::shared_ptr<const Grammar> grammar_;
  const CharacterSet& delimiters_;
  std::shared_ptr<detail::TokenHistory> history_;
  foundation::CharacterWalk characters_;  // over the code, as far as the walk has read
  std::size_t position_ = 0;              // the next character to read
  std::size_t lineStart_ = 0;             // where the tokens of the line being read begin in the history
  std::optional<Span> previous_;          // the last span read, whose token enters the history next
  std::optional<Span> lookAhead_;         // read, not yet handed out
  bool hasStarted_ = false;
  // The character read last: the one that ends a token is read again as the first after it.
  std::size_t lastCharacterAt_ = std::string::npos;
  Character lastCharacter_;
  // The classes of scalars beyond ASCII met so far, by the scalar's low bits (an empty slot holds 0): text of
  // another script uses a few of them over and over.
  std::array<std::pair<char32_t, CharacterClass>, 64> classesBeyondASCII_{};
  // The end of the first scalar after the character that ended the segment read last (past the code's end
  // when there is none): what the walk has read depends on no text after it.
  std::size_t settledEnd_ = std::string::npos;
};

// A settled walk's position between two segments and what it had read up to there. It keeps the walk's
// tokens alive; it is used once the walk has ended, or on the walk's thread.
class SegmentWalk::Checkpoint {
 public:
  // Whether `code` begins with all the text that what the walk had read came from.
  bool isContinuedBy(std::string_view code) const {
    return settledEnd_ <= code_->size() && code.starts_with(std::string_view(*code_).substr(0, settledEnd_));
  }

 private:
  friend class SegmentWalk;
  friend class SegmentSequence;
  std::shared_ptr<const std::string> code_;
  std::size_t settledEnd_ = 0;
  const Grammar* grammar_ = nullptr;
  std::shared_ptr<const detail::TokenHistory> history_;
  std::size_t tokenCount_ = 0;
  detail::TokenHistory::RememberedFolds folds_;
  std::size_t position_ = 0;
  std::size_t lineStart_ = 0;
  Span lookAhead_;
};

// The segments of some code: every iteration starts a fresh walk from the beginning; nothing is read
// before the first segment is asked for.
class SegmentSequence {
 public:
  SegmentSequence(std::shared_ptr<const std::string> code, std::shared_ptr<const Grammar> grammar)
      : code_(std::move(code)), grammar_(std::move(grammar)) {}

  SegmentWalk walk() const { return SegmentWalk(code_, grammar_); }
  // A walk that hands out the segments from `checkpoint` on, as a walk from the start would; nothing when
  // this code does not begin with the text that everything read up to the checkpoint came from, or the
  // checkpoint's walk was under another grammar.
  std::optional<SegmentWalk> walkFrom(const SegmentWalk::Checkpoint& checkpoint) const;

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Segment;
    using difference_type = std::ptrdiff_t;
    using pointer = const Segment*;
    using reference = const Segment&;

    iterator() = default;
    explicit iterator(std::shared_ptr<SegmentWalk> walk) : walk_(std::move(walk)) { ++*this; }
    reference operator*() const { return *segment_; }
    pointer operator->() const { return &*segment_; }
    iterator& operator++();
    void operator++(int) { ++*this; }
    // Only the end of the sequence compares meaningfully: an iterator equals the end once its walk ended.
    bool operator==(const iterator& other) const {
      return segment_.has_value() == other.segment_.has_value();
    }

   private:
    std::shared_ptr<SegmentWalk> walk_;
    std::optional<Segment> segment_;
  };

  iterator begin() const { return iterator(std::make_shared<SegmentWalk>(walk())); }
  iterator end() const { return iterator(); }

 private:
  std::shared_ptr<const std::string> code_;
  std::shared_ptr<const Grammar> grammar_;
};

class Tokenizer {
 public:
  // Code that is not valid UTF-8 is read with each invalid sequence as U+FFFD.
  SegmentSequence segments(std::string_view code, std::shared_ptr<const Grammar> grammar) const;
  // The grammar is borrowed: it must outlive the sequence and its segments' walks.
  SegmentSequence segments(std::string_view code, const Grammar& grammar) const;
};

}  // namespace Glint
