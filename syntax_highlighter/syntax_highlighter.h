// The highlighter: walks the segments of some code, types each token with the first rule of the grammar
// that accepts it, and feeds the output builder of its format.
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax_highlighter/grammar.h"
#include "syntax_highlighter/output_format.h"
#include "syntax_highlighter/tokenizer.h"

namespace Glint {

// The type of the first rule that accepts the segment; nothing when none does.
std::optional<TokenType> tokenType(const Segment& segment, const Grammar& grammar);

template <OutputFormat Format>
class SyntaxHighlighter {
 public:
  using Builder = typename Format::Builder;
  using Output = typename Builder::Output;
  class Progress;

  SyntaxHighlighter(Format format, std::shared_ptr<const Grammar> grammar)
      : format(std::move(format)), grammar(std::move(grammar)) {}
  template <std::derived_from<Grammar> GrammarType>
  SyntaxHighlighter(Format format, GrammarType grammar)
      : SyntaxHighlighter(std::move(format), std::make_shared<const GrammarType>(std::move(grammar))) {}

  // Never fails: every code gives an output.
  Output highlightedOutput(std::string_view code) const;
  // The same output, for code that may continue a code highlighted before (a code block that grows as a
  // reply streams in). When `progress` was left by highlighting a code that `code` begins with, only what
  // follows the point it stands at is read again. `progress` is left standing as far into `code` as text
  // added after its end could change nothing, or empty when that is nowhere.
  Output highlightedOutput(std::string_view code,
                           std::optional<Progress>& progress) const requires std::copyable<Builder>;

  Format format;
  std::shared_ptr<const Grammar> grammar;
  Tokenizer tokenizer;

 private:
  // Tokens of one type that touch without whitespace reach the builder as one text: the stretch
  // [start, end) of the code, kept as offsets so that a long run costs no copying until it ends.
  struct PendingRun {
    std::size_t start = 0;
    std::size_t end = 0;
    std::optional<TokenType> type;
  };
  // A text for the builder, held back while it may still have to be taken back.
  struct Piece {
    enum class Kind { token, plain, whitespace };
    Kind kind;
    std::string text;
    std::optional<TokenType> type;
  };
  struct Standing;
  static void append(Builder& builder, const Piece& piece);
  Output highlightedOutput(SegmentWalk walk, Builder builder, std::optional<PendingRun> pending,
                           std::optional<Progress>* progress, std::optional<Standing> standing) const;
};

// Where highlighting a code stood at a point that text added after its end cannot change: the walk, the
// output up to there, and the run of tokens not yet handed to the output.
template <OutputFormat Format>
class SyntaxHighlighter<Format>::Progress {
 public:
  // Whether `code` begins with all the text this progress depends on (well-formed UTF-8 is compared as it
  // stands).
  bool isContinuedBy(std::string_view code) const { return walk_.isContinuedBy(code); }

 private:
  friend class SyntaxHighlighter;
  Progress(SegmentWalk::Checkpoint walk, Builder builder, std::optional<PendingRun> pending)
      : walk_(std::move(walk)), builder_(std::move(builder)), pending_(std::move(pending)) {}
  SegmentWalk::Checkpoint walk_;
  Builder builder_;
  std::optional<PendingRun> pending_;
};

template <OutputFormat Format>
struct SyntaxHighlighter<Format>::Standing {
  SegmentWalk::Checkpoint walk;
  std::optional<PendingRun> pending;
};

template <OutputFormat Format>
void SyntaxHighlighter<Format>::append(Builder& builder, const Piece& piece) {
  switch (piece.kind) {
    case Piece::Kind::token:
      builder.appendToken(piece.text, *piece.type);
      break;
    case Piece::Kind::plain:
      builder.appendPlainText(piece.text);
      break;
    case Piece::Kind::whitespace:
      builder.appendWhitespace(piece.text);
      break;
  }
}

template <OutputFormat Format>
typename SyntaxHighlighter<Format>::Output SyntaxHighlighter<Format>::highlightedOutput(
    std::string_view code) const {
  auto builder = format.makeOutputBuilder();
  if constexpr (requires { builder.reserve(code.size()); }) builder.reserve(code.size());
  const SegmentSequence segments = tokenizer.segments(code, grammar);
  return highlightedOutput(segments.walk(), std::move(builder), std::nullopt, nullptr, std::nullopt);
}

template <OutputFormat Format>
typename SyntaxHighlighter<Format>::Output SyntaxHighlighter<Format>::highlightedOutput(
    std::string_view code, std::optional<Progress>& progress) const requires std::copyable<Builder> {
  const SegmentSequence segments = tokenizer.segments(code, grammar);
  std::optional<SegmentWalk> resumed = progress ? segments.walkFrom(progress->walk_) : std::nullopt;
  if (resumed) {
    // The highlight stands where the progress stood until it reaches a later settled point.
    Standing standing{std::move(progress->walk_), progress->pending_};
    return highlightedOutput(std::move(*resumed), std::move(progress->builder_),
                             std::move(progress->pending_), &progress, std::move(standing));
  }
  auto builder = format.makeOutputBuilder();
  if constexpr (requires { builder.reserve(code.size()); }) builder.reserve(code.size());
  return highlightedOutput(segments.walk(), std::move(builder), std::nullopt, &progress, std::nullopt);
}

template <OutputFormat Format>
typename SyntaxHighlighter<Format>::Output SyntaxHighlighter<Format>::highlightedOutput(
    SegmentWalk walk, Builder builder, std::optional<PendingRun> pending, std::optional<Progress>* progress,
    std::optional<Standing> standing) const {
  const std::string_view code = *walk.code();
  // With progress to leave, the builder stays as it was at the last settled point met, and what came
  // after waits here.
  std::vector<Piece> sinceStanding;
  std::string text;  // of the pending run, in storage kept from one run to the next
  auto emitPending = [&] {
    text.assign(code.substr(pending->start, pending->end - pending->start));
    if (progress) {
      const auto kind = pending->type ? Piece::Kind::token : Piece::Kind::plain;
      sinceStanding.push_back(Piece{kind, text, std::move(pending->type)});
    } else if (pending->type) {
      builder.appendToken(text, *pending->type);
    } else {
      builder.appendPlainText(text);
    }
    pending.reset();
  };
  auto emitWhitespace = [&](const std::string& whitespace) {
    if (progress) {
      sinceStanding.push_back(Piece{Piece::Kind::whitespace, whitespace, std::nullopt});
    } else {
      builder.appendWhitespace(whitespace);
    }
  };

  // Settled points are taken at every one near the end, where the last one lies, and now and then before,
  // for code whose last token is long.
  constexpr std::size_t nearEnd = 256;
  constexpr std::size_t segmentsBetweenStandings = 128;
  std::size_t segmentCount = 0;

  Segment segment;
  while (walk.next(segment)) {
    if (segment.tokens.current.empty()) {
      if (segment.trailingWhitespace) emitWhitespace(*segment.trailingWhitespace);
    } else {
      const std::size_t start = segment.prefix.size(), end = start + segment.tokens.current.size();
      std::optional<TokenType> type = tokenType(segment, *grammar);
      if (pending && pending->type == type) {
        pending->end = end;
      } else {
        if (pending) emitPending();
        pending = PendingRun{start, end, std::move(type)};
      }
      if (segment.trailingWhitespace) {
        emitPending();
        emitWhitespace(*segment.trailingWhitespace);
      }
    }
    ++segmentCount;
    if (progress && walk.isSettled() &&
        (segment.prefix.size() + nearEnd >= code.size() || segmentCount % segmentsBetweenStandings == 0)) {
      for (const Piece& piece : sinceStanding) append(builder, piece);
      sinceStanding.clear();
      standing = Standing{walk.checkpoint(), pending};
    }
  }
  if (pending) emitPending();
  if (!progress) return std::move(builder).buildOutput();

  Builder whole = builder;
  for (const Piece& piece : sinceStanding) append(whole, piece);
  progress->reset();
  if (standing)
    progress->emplace(Progress(std::move(standing->walk), std::move(builder), std::move(standing->pending)));
  return std::move(whole).buildOutput();
}

}  // namespace Glint
