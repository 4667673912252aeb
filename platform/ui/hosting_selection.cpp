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

const std::string& charactersOf(const Node& text) {
  return text.primitiveAs<detail::TextSpec>()->attributedString().characters();
}

bool allowsSelection(const Node& node) { return node.environment().get<IsTextSelectionEnabledKey>(); }

}  // namespace

const Node* HostingView::selectableRegion(const Node& node) const {
  if (!allowsSelection(node)) return nullptr;
  const Node* region = &node;
  for (const Node* parent = node.parent(); parent && allowsSelection(*parent); parent = parent->parent())
    region = parent;
  return region;
}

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
    if (!(drawn->minY() <= point.y && point.y < drawn->maxY())) continue;
    const double distance = point.x < drawn->minX()   ? drawn->minX() - point.x
                            : point.x > drawn->maxX() ? point.x - drawn->maxX()
                                                      : 0;
    if (distance < chosenDistance) {
      chosenDistance = distance;
      chosen = text;
    }
  }
  if (chosen) {
    // The point in the coordinates the text was laid out in (a code block's content unscrolled).
    const auto drawn = drawnFrame(*chosen);
    const auto laidOut = pass_.frame(*chosen);
    const Point inLayout{point.x - drawn->minX() + laidOut->minX(),
                         point.y - drawn->minY() + laidOut->minY()};
    return TextPlace{chosen->weak_from_this(), pass_.characterOffset(*chosen, inLayout)};
  }
  for (const Node* text : texts) {
    if (drawnFrame(*text)->minY() > point.y) return TextPlace{text->weak_from_this(), 0};
  }
  return TextPlace{texts.back()->weak_from_this(), charactersOf(*texts.back()).size()};
}

std::optional<HostingView::OrderedSelection> HostingView::orderedSelection(
    const std::vector<const Node*>& texts) const {
  if (!textSelection_) return std::nullopt;
  auto anchor = textSelection_->anchor.text.lock(), head = textSelection_->head.text.lock();
  if (!anchor || !head) return std::nullopt;
  const auto anchorAt = std::find(texts.begin(), texts.end(), anchor.get());
  const auto headAt = std::find(texts.begin(), texts.end(), head.get());
  if (anchorAt == texts.end() || headAt == texts.end()) return std::nullopt;
  OrderedSelection ordered{static_cast<std::size_t>(anchorAt - texts.begin()),
                           std::min(textSelection_->anchor.offset, charactersOf(*anchor).size()),
                           static_cast<std::size_t>(headAt - texts.begin()),
                           std::min(textSelection_->head.offset, charactersOf(*head).size())};
  if (std::pair(ordered.lastText, ordered.lastOffset) < std::pair(ordered.firstText, ordered.firstOffset)) {
    std::swap(ordered.firstText, ordered.lastText);
    std::swap(ordered.firstOffset, ordered.lastOffset);
  }
  if (ordered.firstText == ordered.lastText && ordered.firstOffset == ordered.lastOffset) return std::nullopt;
  return ordered;
}

std::optional<std::pair<std::size_t, std::size_t>> HostingView::selectedRange(const Node& text) const {
  if (!textSelection_) return std::nullopt;
  auto region = textSelection_->region.lock();
  if (!region || !region->isAttached()) return std::nullopt;
  bool isInside = false;
  for (const Node* current = &text; current && !isInside; current = current->parent())
    isInside = current == region.get();
  if (!isInside) return std::nullopt;
  const auto texts = selectableTexts(*region);
  const auto ordered = orderedSelection(texts);
  const auto at = std::find(texts.begin(), texts.end(), &text);
  if (!ordered || at == texts.end()) return std::nullopt;
  const auto index = static_cast<std::size_t>(at - texts.begin());
  if (index < ordered->firstText || index > ordered->lastText) return std::nullopt;
  const std::size_t start = index == ordered->firstText ? ordered->firstOffset : 0;
  const std::size_t end = index == ordered->lastText ? ordered->lastOffset : charactersOf(text).size();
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
    const auto& characters = charactersOf(*texts[i]);
    const std::size_t start = i == ordered->firstText ? ordered->firstOffset : 0;
    const std::size_t end = i == ordered->lastText ? ordered->lastOffset : characters.size();
    const auto drawn = drawnFrame(*texts[i]);
    if (previous) {
      const bool isBeside = drawn->minX() >= previous->maxX() && drawn->minY() < previous->maxY() &&
                            previous->minY() < drawn->maxY();
      selected += isBeside ? " " : "\n";
    }
    previous = drawn;
    if (start < end) selected.append(characters, start, end - start);
  }
  return selected;
}

void HostingView::claimPrimarySelection() const {
  const auto selected = selectedText();
  if (selected.empty()) return;
  const auto pasteboard = appkit::Pasteboard::selectionPasteboard();
  pasteboard.declareTypes({appkit::pasteboardTypeString});
  pasteboard.setString(selected, appkit::pasteboardTypeString);
}

bool HostingView::acceptsFirstResponder() const {
  if (!textSelection_) return false;
  auto region = textSelection_->region.lock();
  return region && region->isAttached();
}

bool HostingView::keyDown(const appkit::Event& event) {
  if (!acceptsFirstResponder()) return false;
  using appkit::ModifierFlags;
  if (appkit::isKeyEquivalent(event, "a", ModifierFlags::command)) {
    auto region = textSelection_->region.lock();
    const auto texts = selectableTexts(*region);
    if (texts.empty()) return false;
    textSelection_->anchor = TextPlace{texts.front()->weak_from_this(), 0};
    textSelection_->head = TextPlace{texts.back()->weak_from_this(), charactersOf(*texts.back()).size()};
    claimPrimarySelection();
    return true;
  }
  const bool isCopy = appkit::isKeyEquivalent(event, "c", ModifierFlags::command) ||
                      (event.specialKey() == appkit::SpecialKey::insert &&
                       event.heldModifiers().subtracting(ModifierFlags::function) == ModifierFlags::command);
  if (!isCopy) return false;
  const auto selected = selectedText();
  if (selected.empty()) return false;
  const auto pasteboard = appkit::Pasteboard::generalPasteboard();
  pasteboard.declareTypes({appkit::pasteboardTypeString});
  pasteboard.setString(selected, appkit::pasteboardTypeString);
  return true;
}

}  // namespace ui
