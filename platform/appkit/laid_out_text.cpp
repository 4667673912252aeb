/*
 * Answers an editor's geometry questions about laid-out text. LaidOutText derives line lookup,
 * caret rectangles, hit testing and selection rectangles from lines() and the per-line queries a
 * subclass supplies. LeftToRightText answers those queries from stops, the caret's x at each
 * position of a line, which evenlySpaced builds for evenly spaced text.
 */
#include "platform/appkit/laid_out_text.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/unicode.h"

namespace appkit {

// Lines are half-open, so a position at a line's end falls to the next line; the text's end, past
// every range, falls through to the last line, which relies on lines() never being empty.
std::size_t LaidOutText::lineOf(std::size_t position) const {
  const auto& all = lines();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (position >= all[i].start && position < all[i].end) return i;
  }
  return all.size() - 1;
}

std::size_t LaidOutText::lineAt(double y) const {
  const auto& all = lines();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (y < all[i].top + all[i].height) return i;
  }
  return all.size() - 1;
}

std::size_t LaidOutText::lineEnd(std::size_t line) const {
  const auto& all = lines();
  const TextLine& shown = all[std::min(line, all.size() - 1)];
  const std::string& characters = text();
  if (shown.end <= shown.start || line + 1 >= all.size()) return shown.end;
  const char last = characters[shown.end - 1];
  if (last == '\n' || last == '\r') {
    std::size_t end = shown.end - 1;
    if (last == '\n' && end > shown.start && characters[end - 1] == '\r') --end;
    return end;
  }
  // A line wrapped at a space keeps the caret before it; one wrapped inside a long word has no place
  // after its last character but the next line's start.
  if (last == ' ' || last == '\t') return shown.end - 1;
  return shown.end;
}

foundation::Rect LaidOutText::caretRect(std::size_t position) const {
  const TextLine& line = lines()[lineOf(position)];
  return {caretOffset(position), line.top, 0, line.height};
}

std::size_t LaidOutText::positionAt(foundation::Point point) const {
  return positionNearest(lineAt(point.y), point.x);
}

// Lines are in text order, so the loop skips those ending at or before start and stops at the
// first one starting at or past end; each line's part of the range is clipped to its own range
// before spans is asked.
std::vector<foundation::Rect> LaidOutText::selectionRects(std::size_t start, std::size_t end) const {
  std::vector<foundation::Rect> rects;
  if (end <= start) return rects;
  const auto& all = lines();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const TextLine& line = all[i];
    if (line.end <= start) continue;
    if (line.start >= end) break;
    for (const auto& [from, to] : spans(i, std::max(start, line.start), std::min(end, line.end))) {
      rects.emplace_back(from, line.top, to - from, line.height);
    }
  }
  return rects;
}

LeftToRightText::LeftToRightText(std::string text, std::vector<Line> lines, foundation::Size size)
    : text_(std::move(text)), lines_(std::move(lines)), size_(size) {
  // With no lines given, one line of zero height covers the whole text, with a single stop at x 0.
  if (lines_.empty()) lines_.push_back(Line{TextLine{0, text_.size(), 0, 0}, {{0, 0}}});
  for (const auto& line : lines_) textLines_.push_back(line.line);
}

std::shared_ptr<const LeftToRightText> LeftToRightText::evenlySpaced(
    std::string text, const std::vector<std::size_t>& lineStarts, double advance, double lineHeight) {
  const auto boundaries = foundation::graphemeBoundaries(text);
  auto isBreak = [&](char c) { return c == '\n' || c == '\r'; };
  std::vector<Line> lines;
  double widest = 0;
  std::size_t next = 0;  // the first boundary not yet on a line
  for (std::size_t i = 0; i < lineStarts.size(); ++i) {
    const std::size_t start = std::min(lineStarts[i], text.size());
    const std::size_t end =
        i + 1 < lineStarts.size() ? std::min(lineStarts[i + 1], text.size()) : text.size();
    Line line{TextLine{start, end, static_cast<double>(i) * lineHeight, lineHeight}, {}};
    double x = 0;
    std::size_t at = start;
    while (next < boundaries.size() && boundaries[next] < start) ++next;
    for (std::size_t b = next; b < boundaries.size() && boundaries[b] <= end; ++b) {
      for (; at < boundaries[b]; ++at) {
        const char c = text[at];
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && !isBreak(c)) x += advance;
      }
      line.stops.push_back({boundaries[b], x});
    }
    // The width leaves out the spaces a wrapped line ends in.
    double width = x;
    // The last line keeps its trailing spaces in its width.
    for (std::size_t back = end; back > start && i + 1 < lineStarts.size() && text[back - 1] == ' '; --back) {
      width -= advance;
    }
    widest = std::max(widest, width);
    lines.push_back(std::move(line));
  }
  // An empty lineStarts still counts one line high, like the line the constructor adds.
  const double height = static_cast<double>(std::max<std::size_t>(lines.size(), 1)) * lineHeight;
  return std::make_shared<const LeftToRightText>(std::move(text), std::move(lines),
                                                 foundation::Size{widest, height});
}

// Takes the x of the last stop at or before the position; a position before the first stop gets
// the first stop's x.
double LeftToRightText::caretOffset(std::size_t position) const {
  const auto& stops = lines_[lineOf(position)].stops;
  double x = stops.empty() ? 0 : stops.front().x;
  for (const auto& stop : stops) {
    if (stop.position > position) break;
    x = stop.x;
  }
  return x;
}

std::size_t LeftToRightText::positionNearest(std::size_t line, double x) const {
  const auto& shown = lines_[std::min(line, lines_.size() - 1)];
  const bool isLast = &shown == &lines_.back();
  std::size_t best = shown.line.start;
  double distance = INFINITY;
  for (const auto& stop : shown.stops) {
    // The line's end starts the next line, unless this is the last one.
    if (stop.position >= shown.line.end && !isLast) break;
    // Strict less-than keeps the earlier stop on a tie, so a point midway between two stops goes
    // to the left one.
    if (std::abs(stop.x - x) < distance) {
      distance = std::abs(stop.x - x);
      best = stop.position;
    }
  }
  return best;
}

std::size_t LeftToRightText::characterAt(std::size_t line, double x) const {
  const auto& stops = lines_[std::min(line, lines_.size() - 1)].stops;
  if (stops.empty()) return lines_[std::min(line, lines_.size() - 1)].line.start;
  // Each stop owns the stretch from its x to the next stop's x.
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    if (x < stops[i + 1].x) return stops[i].position;
  }
  return stops.back().position;
}

// Takes the closest stop strictly after (or before) the position on any line, so a move past a
// line's edge reaches the neighbouring line; for left-to-right lines, text order is display order.
std::optional<std::size_t> LeftToRightText::positionBeside(std::size_t position, bool isRightward) const {
  std::optional<std::size_t> found;
  for (const auto& line : lines_) {
    for (const auto& stop : line.stops) {
      if (isRightward && stop.position > position && (!found || stop.position < *found))
        found = stop.position;
      if (!isRightward && stop.position < position && (!found || stop.position > *found))
        found = stop.position;
    }
  }
  return found;
}

std::vector<std::pair<double, double>> LeftToRightText::spans(std::size_t line, std::size_t start,
                                                              std::size_t end) const {
  const auto& stops = lines_[std::min(line, lines_.size() - 1)].stops;
  std::optional<double> from, to;
  for (const auto& stop : stops) {
    // from is the x of the first stop at or after start, and to is the x of the last stop at or
    // before end.
    if (!from && stop.position >= start) from = stop.x;
    if (stop.position <= end) to = stop.x;
  }
  if (!from || !to || *to <= *from) return {};
  return {{*from, *to}};
}

}  // namespace appkit
