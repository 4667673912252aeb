// The text a person edits: its characters, the selection (the caret when empty), moves of the caret by
// character, word, line and document, the text an input method is composing, and the history of edits
// that undo and redo walk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/appkit/laid_out_text.h"

namespace appkit {

// Positions are UTF-8 byte offsets at the boundaries of user-perceived characters (a letter with its
// accents, an emoji with its modifiers, CR LF). The text is always well-formed UTF-8: what comes in is
// read with each invalid sequence as U+FFFD. Main thread only, like the views that own one.
class EditableText {
 public:
  // The selected characters lie between the anchor (where the selection began) and the head (where the
  // caret is, and where extending moves it).
  struct Selection {
    std::size_t anchor = 0;
    std::size_t head = 0;
    std::size_t start() const { return anchor < head ? anchor : head; }
    std::size_t end() const { return anchor < head ? head : anchor; }
    bool isEmpty() const { return anchor == head; }
    bool operator==(const Selection&) const = default;
  };

  // What an edit was, for grouping edits into steps of undo: a run of typed characters is one step, so is
  // a run of deletions in one direction; anything else is a step of its own.
  enum class EditKind { typing, deletingBackward, deletingForward, other };

  enum class Movement {
    left,  // one character, as the characters are shown
    right,
    wordBackward,  // to the start of the word before the caret (or the one it is in)
    wordForward,   // to the end of the word after the caret (or the one it is in)
    lineStart,     // of the line as laid out
    lineEnd,
    documentStart,
    documentEnd,
    lineUp,  // to the line above (below), keeping to the place across where vertical moves began
    lineDown,
    pageUp,  // as many lines as a page holds
    pageDown,
  };

  // How far a click's selection reaches: the character, the word (or the run between words) under it,
  // or its whole paragraph (its line up to and with a hard line break).
  enum class Granularity { character, word, paragraph };

  const std::string& text() const { return text_; }
  // Replaces the whole text as its owner does (not a person's edit): the history is forgotten, the
  // selection kept where it still fits. A text equal to the current one changes nothing.
  void setText(std::string_view text);
  Selection selection() const { return selection_; }
  // Selects from `anchor` to `head` (each moved back to a character boundary and into the text).
  void select(std::size_t anchor, std::size_t head);
  void selectAll() { select(0, text_.size()); }
  std::string selectedText() const;

  // A person's edit: the selection is replaced and the caret put after the replacement. Returns whether
  // the text changed.
  bool replaceSelection(std::string_view replacement, EditKind kind = EditKind::other);
  // Delete and BackSpace: the selection, or else the character (the word, with `byWord`) after or before
  // the caret. Return whether the text changed.
  bool deleteBackward(bool byWord = false);
  bool deleteForward(bool byWord = false);

  // Moves the caret, or with `isExtending` the selection's head; a move without extending from a
  // selection leaves the caret at the selection's edge on that side for `left` and `right`. Moves by
  // lines and pages need the text as laid out (`layout`, of this text); without it a line is a paragraph
  // and left and right follow the order of the characters.
  void move(Movement movement, bool isExtending, const LaidOutText* layout = nullptr, double pageHeight = 0);

  // The range of the given granularity around the character at `position` (see Granularity).
  Selection rangeAround(std::size_t position, Granularity granularity) const;

  bool canUndo() const { return !undoSteps_.empty(); }
  bool canRedo() const { return !redoSteps_.empty(); }
  // Takes back the last step (puts back the text and the selection it had before); redo does it again.
  // Return whether there was one.
  bool undo();
  bool redo();

  // Text an input method is composing, shown at the caret but not yet part of the text; `caret` is the
  // byte offset of the composition's own cursor within it. Composing over a selection deletes it first.
  const std::string& markedText() const { return markedText_; }
  std::size_t markedCaret() const { return markedCaret_; }
  bool hasMarkedText() const { return !markedText_.empty(); }
  void setMarkedText(std::string_view text, std::size_t caret);
  void unmarkText();

 private:
  struct Change {
    std::size_t start = 0;
    std::string removed;
    std::string inserted;
    Selection before;
    Selection after;
  };
  struct Step {
    EditKind kind = EditKind::other;
    std::vector<Change> changes;
  };

  // Replaces [start, end) with `replacement` as a person's edit, leaving the caret at `caret` bytes into
  // the replacement.
  bool replace(std::size_t start, std::size_t end, std::string_view replacement, EditKind kind);
  void apply(std::size_t start, std::size_t length, const std::string& replacement);
  // Ends the step of typing or deleting being gathered.
  void closeStep() { isStepOpen_ = false; }
  std::size_t previousBoundary(std::size_t position) const;
  std::size_t nextBoundary(std::size_t position) const;
  std::size_t snapped(std::size_t position) const;
  std::size_t paragraphStart(std::size_t position) const;
  std::size_t paragraphEnd(std::size_t position) const;

  std::string text_;
  Selection selection_;
  std::vector<std::size_t> boundaries_{0};  // of text_
  std::vector<Step> undoSteps_;
  std::vector<Step> redoSteps_;
  bool isStepOpen_ = false;
  // Where vertical moves began across the line, kept while they follow one another.
  std::optional<double> goalX_;
  std::string markedText_;
  std::size_t markedCaret_ = 0;
};

}  // namespace appkit
