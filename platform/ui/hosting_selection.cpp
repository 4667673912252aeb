// The hosting view and read-only text that allows selection: the texts that take part, the place under
// the pointer, the selection's ends in order, and the selected text copied and offered as the desktop's
// primary selection.
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/key_equivalent.h"
#include "platform/appkit/pasteboard.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/window.h"
#include "platform/foundation/unicode.h"
#include "platform/ui/hosting.h"
#include "platform/ui/views.h"

namespace ui {

using detail::Node;

namespace {

// The places a selection of a text runs between (see TextSpec::selectableCharacters).
const std::string& unitsOf(const Node& text) {
  // Offsets held in TextPlace and in the selection ranges index this string, so orderedSelection
  // clamps stored offsets against its current size.
  return text.primitiveAs<detail::TextSpec>()->selectableCharacters();
}

// selectableRegion climbs the tree only while this environment switch holds, so one region is the
// outermost unbroken run of selectable ancestors.
bool allowsSelection(const Node& node) { return node.environment().get<IsTextSelectionEnabledKey>(); }

// What a stretch of a text's selectable characters shows: its characters and, for each picture wholly
// inside it, what accessibility reads for the picture (its alt text, where the picture was given one).
std::string shownBetween(const detail::TextSpec& text, std::size_t start, std::size_t end) {
  const std::string& units = text.selectableCharacters();
  // Without pictures the selectable characters are exactly what is shown, so a byte slice is
  // enough; for example, start 2 and end 5 give the three bytes at offsets 2 to 4.
  if (!text.hasImages()) return units.substr(start, end - start);
  std::string shown;
  const auto& segments = text.segments();
  const auto& starts = text.selectableStarts();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // Segment i covers units from starts[i] up to the next segment's start, and the last one runs
    // to the end of units; the wanted range is clipped to that span.
    const std::size_t segmentStart = starts[i],
                      segmentEnd = i + 1 < starts.size() ? starts[i + 1] : units.size();
    const std::size_t from = std::max(start, segmentStart), to = std::min(end, segmentEnd);
    // A segment that lies wholly outside the range, or touches it only at one end, adds nothing.
    if (from >= to) continue;
    if (!segments[i].image) {
      // Segment offsets are taken relative to the segment's own characters; for example, a segment
      // starting at 10 with a range of 12 to 15 copies 3 bytes from its index 2.
      shown.append(segments[i].text.characters(), from - segmentStart, to - from);
    } else if (from == segmentStart && to == segmentEnd) {
      shown += segments[i].image->label;
    }
  }
  return shown;
}

using Unit = SelectionUnit;

// The word or paragraph (up to and with its line break) around a place of `units`; just the place when
// growing by characters, or when no word holds it.
std::pair<std::size_t, std::size_t> unitAround(const std::string& units, std::size_t offset, Unit unit) {
  // Word segments are half-open, so an offset equal to a word's end belongs to the next segment;
  // an offset that no segment holds, such as one at units.size(), falls through to the empty
  // range.
  if (unit == Unit::word) {
    for (const auto& segment : foundation::wordSegments(units)) {
      if (offset >= segment.start && offset < segment.end) return {segment.start, segment.end};
    }
  } else if (unit == Unit::paragraph) {
    // The search for the previous break starts one before the offset, so a break at the offset
    // itself ends this paragraph; the zero test keeps offset - 1 from wrapping. For "ab\ncd",
    // offset 1 gives {0, 3} and offset 3 gives {3, 5}.
    const auto before = offset == 0 ? std::string::npos : units.rfind('\n', offset - 1);
    const auto lineBreak = units.find('\n', offset);
    return {before == std::string::npos ? 0 : before + 1,
            lineBreak == std::string::npos ? units.size() : lineBreak + 1};
  }
  return {offset, offset};
}

}  // namespace

// Returns null when the node itself does not allow selection; otherwise returns its highest
// ancestor reachable through selectable parents, and a drag can span every text under that
// ancestor.
const Node* HostingView::selectableRegion(const Node& node) const {
  if (!allowsSelection(node)) return nullptr;
  const Node* region = &node;
  for (const Node* parent = node.parent(); parent && allowsSelection(*parent); parent = parent->parent())
    region = parent;
  return region;
}

// A depth-first walk in child order, so a text's index in the result is its place in reading
// order; the walk does not descend into a text, and texts with no drawn frame are left out.
std::vector<const Node*> HostingView::selectableTexts(const Node& region) const {
  std::vector<const Node*> texts;
  const std::function<void(const Node&)> collect = [&](const Node& node) {
    if (node.primitiveAs<detail::TextSpec>()) {
      if (drawnFrame(node)) texts.push_back(&node);
      return;
    }
    for (const auto& child : node.children()) collect(*child);
  };
  collect(region);
  return texts;
}

std::optional<HostingView::TextPlace> HostingView::textPlaceAt(const Node& region, Point point) const {
  const auto texts = selectableTexts(region);
  if (texts.empty()) return std::nullopt;
  // The text across the point's height nearest it sideways; else the first below the point (from its
  // start) or, below them all, the end of the last.
  const Node* chosen = nullptr;
  double chosenDistance = std::numeric_limits<double>::infinity();
  for (const Node* text : texts) {
    const auto drawn = drawnFrame(*text);
    // The vertical test is half-open: a point on a text's bottom edge belongs to the text below
    // it.
    if (!(drawn->minY() <= point.y && point.y < drawn->maxY())) continue;
    // The sideways distance is zero inside the text, or the gap to its nearer edge otherwise.
    const double distance = point.x < drawn->minX()   ? drawn->minX() - point.x
                            : point.x > drawn->maxX() ? point.x - drawn->maxX()
                                                      : 0;
    // The strict comparison keeps the earlier text in reading order when two texts are equally
    // near.
    if (distance < chosenDistance) {
      chosenDistance = distance;
      chosen = text;
    }
  }
  if (chosen) {
    // The point in the coordinates the text was laid out in (a code block's content unscrolled).
    const auto drawn = drawnFrame(*chosen);
    const auto laidOut = pass_.frame(*chosen);
    // The point is moved from drawn to layout coordinates; for example, drawn minX 100, laid-out
    // minX 40 and point x 130 give x 70.
    const Point inLayout{point.x - drawn->minX() + laidOut->minX(),
                         point.y - drawn->minY() + laidOut->minY()};
    return TextPlace{chosen->weak_from_this(), pass_.characterOffset(*chosen, inLayout)};
  }
  // Texts are tried in reading order, not sorted by height, and the first one whose top lies below
  // the point wins.
  for (const Node* text : texts) {
    if (drawnFrame(*text)->minY() > point.y) return TextPlace{text->weak_from_this(), 0};
  }
  return TextPlace{texts.back()->weak_from_this(), unitsOf(*texts.back()).size()};
}

void HostingView::beginSelection(const Node& region, const TextPlace& place, int clickCount) {
  const auto text = place.text.lock();
  if (!text) return;
  // One click, or a count below one, selects by character, two by word, and three or more by
  // paragraph.
  const Unit unit = clickCount >= 3 ? Unit::paragraph : clickCount == 2 ? Unit::word : Unit::character;
  const auto [start, end] = unitAround(unitsOf(*text), place.offset, unit);
  const TextPlace first{place.text, start}, last{place.text, end};
  // The first unit is stored twice: once as anchor and head, and once as firstStart and firstEnd,
  // which extendSelection grows from. A single click leaves both ends at one offset, which
  // orderedSelection treats as no selection.
  textSelection_ = TextSelection{region.weak_from_this(), first, last, unit, first, last};
}

void HostingView::extendSelection(const Node& region, const TextPlace& place) {
  // The caller must have started a selection, because the optional is dereferenced without a
  // check.
  auto& selection = *textSelection_;
  const auto text = place.text.lock();
  if (selection.unit == Unit::character || !text) {
    selection.head = place;
    return;
  }
  // Places in the order they are read: by text, then within it.
  const auto texts = selectableTexts(region);
  // A place becomes (text index, offset), so pair comparison orders places by text first and then
  // by offset; a text that is gone or no longer selectable gives nullopt.
  auto order = [&](const TextPlace& of) -> std::optional<std::pair<std::size_t, std::size_t>> {
    const auto at = std::find(texts.begin(), texts.end(), of.text.lock().get());
    if (at == texts.end()) return std::nullopt;
    return std::pair(static_cast<std::size_t>(at - texts.begin()), of.offset);
  };
  const auto at = order(place), first = order(selection.firstStart), last = order(selection.firstEnd);
  if (!at || !first || !last) {
    selection.head = place;
    return;
  }
  // Before the word (or paragraph) first clicked the selection reaches back to the start of the one the
  // pointer is in, after it on to that one's end; a place between two of them is taken as it is.
  const auto [start, end] = unitAround(unitsOf(*text), place.offset, selection.unit);
  // Dragging before the first unit anchors at that unit's end and reaches back to the start of the
  // unit under the pointer; for example, with "cat" first clicked at 10 to 13 and the pointer at 3
  // in a word spanning 2 to 5, the result is anchor 13 and head 2.
  if (*at < *first) {
    selection.anchor = selection.firstEnd;
    selection.head = TextPlace{place.text, start};
  } else if (*at > *last) {
    selection.anchor = selection.firstStart;
    // When the place sits at its unit's start, or no unit holds it (start and end both equal the
    // offset), the head stays at the place and does not take in the following unit.
    selection.head = TextPlace{place.text, start == place.offset ? place.offset : end};
  } else {
    // A place inside the first unit, including its two ends, restores exactly that unit.
    selection.anchor = selection.firstStart;
    selection.head = selection.firstEnd;
  }
}

std::optional<HostingView::OrderedSelection> HostingView::orderedSelection(
    const std::vector<const Node*>& texts) const {
  if (!textSelection_) return std::nullopt;
  auto anchor = textSelection_->anchor.text.lock(), head = textSelection_->head.text.lock();
  if (!anchor || !head) return std::nullopt;
  const auto anchorAt = std::find(texts.begin(), texts.end(), anchor.get());
  const auto headAt = std::find(texts.begin(), texts.end(), head.get());
  if (anchorAt == texts.end() || headAt == texts.end()) return std::nullopt;
  // Stored offsets are clamped to each text's current length, because a text may have shrunk since
  // the selection was made.
  OrderedSelection ordered{static_cast<std::size_t>(anchorAt - texts.begin()),
                           std::min(textSelection_->anchor.offset, unitsOf(*anchor).size()),
                           static_cast<std::size_t>(headAt - texts.begin()),
                           std::min(textSelection_->head.offset, unitsOf(*head).size())};
  // Swapping puts the earlier place first when the head was dragged back before the anchor.
  if (std::pair(ordered.lastText, ordered.lastOffset) < std::pair(ordered.firstText, ordered.firstOffset)) {
    std::swap(ordered.firstText, ordered.lastText);
    std::swap(ordered.firstOffset, ordered.lastOffset);
  }
  // A collapsed selection, such as one left by a single click, counts as none.
  if (ordered.firstText == ordered.lastText && ordered.firstOffset == ordered.lastOffset) return std::nullopt;
  return ordered;
}

std::optional<std::pair<std::size_t, std::size_t>> HostingView::selectedRange(const Node& text) const {
  if (!textSelection_) return std::nullopt;
  auto region = textSelection_->region.lock();
  if (!region || !region->isAttached()) return std::nullopt;
  bool isInside = false;
  // The text must be the region or lie inside it; the walk stops at the root.
  for (const Node* current = &text; current && !isInside; current = current->parent())
    isInside = current == region.get();
  if (!isInside) return std::nullopt;
  const auto texts = selectableTexts(*region);
  const auto ordered = orderedSelection(texts);
  const auto at = std::find(texts.begin(), texts.end(), &text);
  if (!ordered || at == texts.end()) return std::nullopt;
  const auto index = static_cast<std::size_t>(at - texts.begin());
  if (index < ordered->firstText || index > ordered->lastText) return std::nullopt;
  // The first text is selected from its offset, the last up to its offset, and every text between
  // them in full.
  const std::size_t start = index == ordered->firstText ? ordered->firstOffset : 0;
  const std::size_t end = index == ordered->lastText ? ordered->lastOffset : unitsOf(text).size();
  // An empty stretch, such as the last text ending at offset 0, reports no range.
  if (start >= end) return std::nullopt;
  return std::pair(start, end);
}

std::string HostingView::selectedText() const {
  if (!textSelection_) return {};
  auto region = textSelection_->region.lock();
  if (!region || !region->isAttached()) return {};
  const auto texts = selectableTexts(*region);
  const auto ordered = orderedSelection(texts);
  if (!ordered) return {};
  std::string selected;
  std::optional<Rect> previous;
  for (std::size_t i = ordered->firstText; i <= ordered->lastText; ++i) {
    const std::size_t start = i == ordered->firstText ? ordered->firstOffset : 0;
    const std::size_t end = i == ordered->lastText ? ordered->lastOffset : unitsOf(*texts[i]).size();
    const auto drawn = drawnFrame(*texts[i]);
    if (previous) {
      // Consecutive texts are joined by a space when the next starts at or right of the previous
      // one's right edge and their heights overlap, otherwise by a newline. For example, frames
      // (0,0,50,20) and (60,5,40,20) are joined by a space.
      const bool isBeside = drawn->minX() >= previous->maxX() && drawn->minY() < previous->maxY() &&
                            previous->minY() < drawn->maxY();
      selected += isBeside ? " " : "\n";
    }
    // Each text moves the previous frame on and gets a separator, even one that adds no
    // characters.
    previous = drawn;
    if (start < end) selected += shownBetween(*texts[i]->primitiveAs<detail::TextSpec>(), start, end);
  }
  return selected;
}

void HostingView::claimPrimarySelection() const {
  const auto selected = selectedText();
  // An empty selection leaves whatever the selection pasteboard already holds.
  if (selected.empty()) return;
  const auto pasteboard = appkit::Pasteboard::selectionPasteboard();
  pasteboard.declareTypes({appkit::pasteboardTypeString});
  pasteboard.setString(selected, appkit::pasteboardTypeString);
}

bool HostingView::acceptsFirstResponder() const {
  // keyDown depends on this check: it only goes on while a selection exists whose region is still
  // alive and attached.
  if (!textSelection_) return false;
  auto region = textSelection_->region.lock();
  return region && region->isAttached();
}

bool HostingView::keyDown(const appkit::Event& event) {
  if (!acceptsFirstResponder()) return false;
  using appkit::ModifierFlags;
  // Command-A spans from the start of the first text to the end of the last, by character, with
  // firstStart and firstEnd both collapsed at the start.
  if (appkit::isKeyEquivalent(event, "a", ModifierFlags::command)) {
    auto region = textSelection_->region.lock();
    const auto texts = selectableTexts(*region);
    // A region that has no drawn texts left leaves the key untaken.
    if (texts.empty()) return false;
    const TextPlace start{texts.front()->weak_from_this(), 0},
        end{texts.back()->weak_from_this(), unitsOf(*texts.back()).size()};
    textSelection_ = TextSelection{region, start, end, SelectionUnit::character, start, start};
    claimPrimarySelection();
    return true;
  }
  // A copy is Command-C, or Insert held with exactly Command, where the function flag the key may
  // carry is ignored.
  const bool isCopy = appkit::isKeyEquivalent(event, "c", ModifierFlags::command) ||
                      (event.specialKey() == appkit::SpecialKey::insert &&
                       event.heldModifiers().subtracting(ModifierFlags::function) == ModifierFlags::command);
  if (!isCopy) return false;
  const auto selected = selectedText();
  // With nothing selected the key is not taken, so it passes on to the next responder.
  if (selected.empty()) return false;
  // A copy goes to the general pasteboard, while select-all offers its text as the primary
  // selection.
  const auto pasteboard = appkit::Pasteboard::generalPasteboard();
  pasteboard.declareTypes({appkit::pasteboardTypeString});
  pasteboard.setString(selected, appkit::pasteboardTypeString);
  return true;
}

}  // namespace ui
