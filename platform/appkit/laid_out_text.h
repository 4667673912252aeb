// Where the characters of a laid-out text stand, as an editor needs to know it: its lines, the caret's place
// at each position between characters and the characters under a point. Positions are UTF-8 byte offsets
// into the text, at the boundaries of its user-perceived characters; coordinates have their origin at the
// top-left corner of the text's first line, y growing downwards.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/geometry.h"

namespace appkit {

// One line of a laid-out text: the bytes it holds, [start, end), and where it stands. The lines cover the
// text without gaps; a hard line break is the last byte of the line it ends.
struct TextLine {
  std::size_t start = 0;
  std::size_t end = 0;
  double top = 0;
  double height = 0;
  bool operator==(const TextLine&) const = default;
};

// Immutable once made, so it may be kept and read on any thread.
class LaidOutText {
 public:
  virtual ~LaidOutText() = default;

  virtual const std::string& text() const = 0;
  // The widest line and the height of all lines.
  virtual foundation::Size size() const = 0;
  // At least one line, even for an empty text.
  virtual const std::vector<TextLine>& lines() const = 0;

  // Where the caret stands at a position, across its line (for text written right to left, at the right
  // edge of the character after it).
  virtual double caretOffset(std::size_t position) const = 0;
  // The position of a line nearest to a place across it.
  virtual std::size_t positionNearest(std::size_t line, double x) const = 0;
  // The character of a line under a place across it (where it starts); the line's end beyond them all.
  virtual std::size_t characterAt(std::size_t line, double x) const = 0;
  // The position one character to the right (left) as the characters are shown, moving on to the next
  // (previous) line at a line's edge; nothing beyond the text's first or last character.
  virtual std::optional<std::size_t> positionBeside(std::size_t position, bool isRightward) const = 0;
  // The stretches across a line that its characters in [start, end) cover, left to right.
  virtual std::vector<std::pair<double, double>> spans(std::size_t line, std::size_t start,
                                                       std::size_t end) const = 0;

  // The line a position belongs to: the one holding the character after it (the last line for the text's
  // end), so the position after a line break or a wrap starts the next line.
  std::size_t lineOf(std::size_t position) const;
  // The line at a height (the first above the text, the last below it).
  std::size_t lineAt(double y) const;
  // The last position of a line a caret can stay on: before a hard line break, before the space a line
  // wrapped at.
  std::size_t lineEnd(std::size_t line) const;
  // The caret at a position: a line's height at the caret's offset (no width).
  foundation::Rect caretRect(std::size_t position) const;
  // The position nearest a point.
  std::size_t positionAt(foundation::Point point) const;
  // The rectangles the characters in [start, end) cover, line by line.
  std::vector<foundation::Rect> selectionRects(std::size_t start, std::size_t end) const;
};

// A text set left to right, described by its lines and the caret's place at each position of each line
// (the way a measurer without a shaping engine lays text out).
class LeftToRightText final : public LaidOutText {
 public:
  // The caret's place at one position.
  struct Stop {
    std::size_t position = 0;
    double x = 0;
  };
  // A line with its stops in order: every position from the line's start to its end, the end itself left
  // out where another line starts there.
  struct Line {
    TextLine line;
    std::vector<Stop> stops;
  };
  LeftToRightText(std::string text, std::vector<Line> lines, foundation::Size size);
  // A text whose every Unicode scalar is `advance` wide (line breaks take no room), its lines starting at
  // `lineStarts` (0 first), each `lineHeight` high. Spaces a line wrapped at do not count to its width.
  static std::shared_ptr<const LeftToRightText> evenlySpaced(std::string text,
                                                             const std::vector<std::size_t>& lineStarts,
                                                             double advance, double lineHeight);

  const std::string& text() const override { return text_; }
  foundation::Size size() const override { return size_; }
  const std::vector<TextLine>& lines() const override { return textLines_; }
  double caretOffset(std::size_t position) const override;
  std::size_t positionNearest(std::size_t line, double x) const override;
  std::size_t characterAt(std::size_t line, double x) const override;
  std::optional<std::size_t> positionBeside(std::size_t position, bool isRightward) const override;
  std::vector<std::pair<double, double>> spans(std::size_t line, std::size_t start,
                                               std::size_t end) const override;

 private:
  std::string text_;
  std::vector<Line> lines_;
  std::vector<TextLine> textLines_;
  foundation::Size size_;
};

}  // namespace appkit
