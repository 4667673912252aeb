/*
 * Implements EditableText by keeping the UTF-8 text together with a sorted table of grapheme
 * boundaries, rebuilt after each change, and snapping every incoming position onto that table.
 * Each edit goes through replace, which records a Change holding the removed and inserted bytes
 * and the selection before and after. That Change either joins the open Step or starts a new one.
 * Undo replays a step's changes backward and redo forward. Anything that sets the selection
 * without editing closes the open step, so later typing starts a fresh undo step; only vertical
 * moves keep goalX_.
 */
#include "platform/appkit/editable_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/unicode.h"
#include "platform/foundation/utf16.h"

namespace appkit {

namespace {

// Steps of undo kept; older ones are forgotten.
constexpr std::size_t kUndoLimit = 500;

// The start of the word before `position` (or of the one it is inside).
std::size_t wordStartBefore(const std::vector<foundation::TextSegment>& segments, std::size_t position) {
  // Segments are read in order, and the loop stops at the first one starting at or after
  // `position`. For "ab cd" with words [0,2) and [3,5), position 4 gives 3, but position 3 gives
  // 0.
  std::size_t found = 0;
  for (const auto& segment : segments) {
    if (segment.start >= position) break;
    if (segment.isWord) found = segment.start;
  }
  return found;
}

// The end of the word after `position` (or of the one it is inside).
std::size_t wordEndAfter(const std::vector<foundation::TextSegment>& segments, std::size_t position,
                         std::size_t textEnd) {
  // For "ab cd", position 2 skips [0,2), whose end is not past 2, and returns 5.
  for (const auto& segment : segments) {
    if (segment.isWord && segment.end > position) return segment.end;
  }
  return textEnd;
}

}  // namespace

void EditableText::setText(std::string_view text) {
  // The comparison uses the sanitized form, so input whose invalid bytes sanitize to the current
  // text changes nothing.
  std::string valid = foundation::sanitizedUtf8(text);
  if (valid == text_) return;
  text_ = std::move(valid);
  // The boundaries must be rebuilt before the snapping below, which reads them.
  boundaries_ = foundation::graphemeBoundaries(text_);
  selection_ = {snapped(selection_.anchor), snapped(selection_.head)};
  undoSteps_.clear();
  redoSteps_.clear();
  closeStep();
  goalX_.reset();
}

void EditableText::select(std::size_t anchor, std::size_t head) {
  selection_ = {snapped(anchor), snapped(head)};
  closeStep();
  goalX_.reset();
}

std::string EditableText::selectedText() const {
  // The selection was snapped into the text, so both offsets are in range.
  return text_.substr(selection_.start(), selection_.end() - selection_.start());
}

bool EditableText::replaceSelection(std::string_view replacement, EditKind kind) {
  return replace(selection_.start(), selection_.end(), replacement, kind);
}

bool EditableText::deleteBackward(bool byWord) {
  // Deleting a selection counts as `other`, so it never joins a run of deletions.
  if (!selection_.isEmpty()) return replace(selection_.start(), selection_.end(), "", EditKind::other);
  const std::size_t caret = selection_.head;
  const std::size_t start =
      byWord ? wordStartBefore(foundation::wordSegments(text_), caret) : previousBoundary(caret);
  return replace(start, caret, "", EditKind::deletingBackward);
}

bool EditableText::deleteForward(bool byWord) {
  if (!selection_.isEmpty()) return replace(selection_.start(), selection_.end(), "", EditKind::other);
  const std::size_t caret = selection_.head;
  const std::size_t end =
      byWord ? wordEndAfter(foundation::wordSegments(text_), caret, text_.size()) : nextBoundary(caret);
  return replace(caret, end, "", EditKind::deletingForward);
}

bool EditableText::replace(std::size_t start, std::size_t end, std::string_view replacement, EditKind kind) {
  std::string inserted = foundation::sanitizedUtf8(replacement);
  start = snapped(start);
  // A reversed range becomes an empty range at `start`, so it works as a pure insertion.
  end = std::max(start, snapped(end));
  // A no-op still ends the open step, so Backspace at the start of the text breaks a run of
  // typing.
  if (start == end && inserted.empty()) {
    closeStep();
    return false;
  }
  // The removed bytes and the prior selection are captured before apply overwrites them.
  Change change{start, text_.substr(start, end - start), inserted, selection_, {}};
  apply(start, end - start, inserted);
  change.after = {start + inserted.size(), start + inserted.size()};
  selection_ = change.after;
  goalX_.reset();

  bool joins = false;
  // The kinds join in different ways. Typing joins when it inserts where the last insertion ended:
  // "a" at 5 allows the next insertion at 6. A backward deletion joins when it ends where the last
  // one began, so [4,5) follows one at 5. A forward deletion joins when it starts at the same
  // place, because the text closes up behind it.
  if (isStepOpen_ && !undoSteps_.empty() && undoSteps_.back().kind == kind) {
    const Change& last = undoSteps_.back().changes.back();
    switch (kind) {
      case EditKind::typing:
        joins = change.removed.empty() && change.start == last.start + last.inserted.size();
        break;
      case EditKind::deletingBackward:
        joins = change.inserted.empty() && change.start + change.removed.size() == last.start;
        break;
      case EditKind::deletingForward:
        joins = change.inserted.empty() && change.start == last.start;
        break;
      case EditKind::other:
        break;
    }
  }
  if (joins) {
    undoSteps_.back().changes.push_back(std::move(change));
  } else {
    undoSteps_.push_back(Step{kind, {std::move(change)}});
    // Past the limit the oldest step is dropped, so 501 steps become 500.
    if (undoSteps_.size() > kUndoLimit) undoSteps_.erase(undoSteps_.begin());
  }
  // An `other` edit leaves the step closed, so the next typing cannot join it.
  isStepOpen_ = kind != EditKind::other;
  // Any new edit makes the redo history meaningless.
  redoSteps_.clear();
  return true;
}

void EditableText::apply(std::size_t start, std::size_t length, const std::string& replacement) {
  text_.replace(start, length, replacement);
  // Undo and redo edit through here, so the boundaries stay current for them too.
  boundaries_ = foundation::graphemeBoundaries(text_);
}

std::size_t EditableText::snapped(std::size_t position) const {
  position = std::min(position, text_.size());
  auto after = std::upper_bound(boundaries_.begin(), boundaries_.end(), position);
  // Returns the largest boundary not after the clamped position. With boundaries {0,1,4,5},
  // position 3 gives 1.
  return after == boundaries_.begin() ? 0 : *(after - 1);
}

std::size_t EditableText::previousBoundary(std::size_t position) const {
  // Returns the largest boundary strictly before `position`, or 0. With {0,1,4,5}, position 4
  // gives 1.
  auto at = std::lower_bound(boundaries_.begin(), boundaries_.end(), position);
  return at == boundaries_.begin() ? 0 : *(at - 1);
}

std::size_t EditableText::nextBoundary(std::size_t position) const {
  auto after = std::upper_bound(boundaries_.begin(), boundaries_.end(), position);
  // Returns the smallest boundary strictly after `position`, or the text's end.
  return after == boundaries_.end() ? text_.size() : *after;
}

std::size_t EditableText::paragraphStart(std::size_t position) const {
  if (position == 0) return 0;
  // The search starts one byte back, so a newline just before `position` marks the start.
  const auto found = text_.rfind('\n', position - 1);
  return found == std::string::npos ? 0 : found + 1;
}

std::size_t EditableText::paragraphEnd(std::size_t position) const {
  const auto found = text_.find('\n', position);
  if (found == std::string::npos) return text_.size();
  // A CR before the LF is left out unless it lies before `position`. For "ab\r\n", position 0
  // gives 2 and position 3 gives 3.
  return found > 0 && text_[found - 1] == '\r' && found - 1 >= position ? found - 1 : found;
}

void EditableText::move(Movement movement, bool isExtending, const LaidOutText* layout, double pageHeight) {
  // A layout of other text is ignored, and the character and paragraph fallbacks apply.
  if (layout && layout->text() != text_) layout = nullptr;
  const bool isVertical = movement == Movement::lineUp || movement == Movement::lineDown ||
                          movement == Movement::pageUp || movement == Movement::pageDown;
  // Only vertical moves reuse the stored x; every other move clears it at the end.
  const std::optional<double> goal = isVertical ? goalX_ : std::nullopt;
  const std::size_t head = selection_.head;
  std::size_t target = head;
  switch (movement) {
    case Movement::left:
    case Movement::right: {
      const bool isRightward = movement == Movement::right;
      if (!isExtending && !selection_.isEmpty()) {
        target = isRightward ? selection_.end() : selection_.start();
        break;
      }
      if (layout) {
        const auto beside = layout->positionBeside(head, isRightward);
        target = beside ? snapped(*beside) : head;
        // A shaping engine's idea of a character may end inside one of ours: never stand still.
        if (beside && target == head) target = isRightward ? nextBoundary(head) : previousBoundary(head);
      } else {
        target = isRightward ? nextBoundary(head) : previousBoundary(head);
      }
      break;
    }
    case Movement::wordBackward:
      target = wordStartBefore(foundation::wordSegments(text_), head);
      break;
    case Movement::wordForward:
      target = wordEndAfter(foundation::wordSegments(text_), head, text_.size());
      break;
    case Movement::lineStart:
      target = layout ? layout->lines()[layout->lineOf(head)].start : paragraphStart(head);
      break;
    case Movement::lineEnd:
      target = layout ? layout->lineEnd(layout->lineOf(head)) : paragraphEnd(head);
      break;
    case Movement::documentStart:
      target = 0;
      break;
    case Movement::documentEnd:
      target = text_.size();
      break;
    case Movement::lineUp:
    case Movement::lineDown:
    case Movement::pageUp:
    case Movement::pageDown: {
      const bool isUp = movement == Movement::lineUp || movement == Movement::pageUp;
      if (!layout) {
        // Without a layout there are no lines, so up goes to the start and down to the end.
        target = isUp ? 0 : text_.size();
        break;
      }
      const auto& lines = layout->lines();
      const std::size_t line = layout->lineOf(head);
      const double x = goal.value_or(layout->caretOffset(head));
      std::size_t count = 1;
      if (movement == Movement::pageUp || movement == Movement::pageDown) {
        // A height of zero or below counts as 1. A page of 100 with lines of 18 moves floor(5.55)
        // = 5 lines, and a pageHeight of 0 still moves 1.
        const double lineHeight = lines[line].height > 0 ? lines[line].height : 1;
        count = static_cast<std::size_t>(std::max(1.0, std::floor(pageHeight / lineHeight)));
      }
      if (isUp) {
        target = line == 0 ? 0 : layout->positionNearest(line >= count ? line - count : 0, x);
      } else {
        // On the last line, down goes to the end of the text.
        target = line + 1 >= lines.size()
                     ? text_.size()
                     : layout->positionNearest(std::min(line + count, lines.size() - 1), x);
      }
      selection_ = isExtending ? Selection{selection_.anchor, snapped(target)}
                               : Selection{snapped(target), snapped(target)};
      closeStep();
      // The x is kept, so a run of vertical moves returns to the same place across after passing
      // short lines.
      goalX_ = x;
      return;
    }
  }
  target = snapped(target);
  selection_ = isExtending ? Selection{selection_.anchor, target} : Selection{target, target};
  closeStep();
  goalX_.reset();
}

EditableText::Selection EditableText::rangeAround(std::size_t position, Granularity granularity) const {
  position = snapped(position);
  switch (granularity) {
    case Granularity::character:
      return {position, position};
    case Granularity::word: {
      const auto segments = foundation::wordSegments(text_);
      // Text with no segments yields an empty range at 0.
      if (segments.empty()) return {0, 0};
      for (const auto& segment : segments) {
        if (position >= segment.start && position < segment.end) return {segment.start, segment.end};
      }
      // A position past every segment, such as the text's end, takes the last segment.
      return {segments.back().start, segments.back().end};
    }
    case Granularity::paragraph: {
      const std::size_t start = paragraphStart(position);
      const auto lineBreak = text_.find('\n', position);
      // The range includes the trailing '\n' when there is one.
      return {start, lineBreak == std::string::npos ? text_.size() : lineBreak + 1};
    }
  }
  return {position, position};
}

bool EditableText::undo() {
  if (undoSteps_.empty()) return false;
  Step step = std::move(undoSteps_.back());
  undoSteps_.pop_back();
  // The changes are undone newest first, because each one's start was measured on the text left by
  // the changes before it.
  for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change) {
    apply(change->start, change->inserted.size(), change->removed);
  }
  // The first change's `before` is the selection the step began from.
  selection_ = step.changes.front().before;
  redoSteps_.push_back(std::move(step));
  closeStep();
  goalX_.reset();
  return true;
}

bool EditableText::redo() {
  if (redoSteps_.empty()) return false;
  Step step = std::move(redoSteps_.back());
  redoSteps_.pop_back();
  for (const auto& change : step.changes) apply(change.start, change.removed.size(), change.inserted);
  selection_ = step.changes.back().after;
  undoSteps_.push_back(std::move(step));
  closeStep();
  goalX_.reset();
  return true;
}

void EditableText::setMarkedText(std::string_view text, std::size_t caret) {
  if (text.empty()) {
    unmarkText();
    return;
  }
  // Clearing the selection goes through replace, so it is recorded as an undo step of its own.
  if (!selection_.isEmpty()) replace(selection_.start(), selection_.end(), "", EditKind::other);
  markedText_ = foundation::sanitizedUtf8(text);
  // The caret is clamped to the composition's length but not snapped to a character boundary.
  markedCaret_ = std::min(caret, markedText_.size());
}

void EditableText::unmarkText() {
  markedText_.clear();
  markedCaret_ = 0;
}

}  // namespace appkit
