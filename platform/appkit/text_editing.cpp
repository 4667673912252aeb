#include "platform/appkit/text_editing.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/appkit/controls.h"
#include "platform/appkit/event.h"
#include "platform/appkit/pasteboard.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/view.h"
#include "platform/appkit/window.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/input_settings_service.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/unicode.h"
#include "platform/foundation/utf16.h"

namespace appkit {

namespace {

using Movement = EditableText::Movement;

// A bullet stands for each character of a secure text.
constexpr std::string_view kBullet = "\u2022";

// Text a key types: its characters when they hold no special key and no control character.
std::optional<std::string> typedText(const Event& event) {
  if (event.characters().empty() || event.specialKey()) return std::nullopt;
  for (char32_t scalar : foundation::unicodeScalars(event.characters())) {
    // Any control scalar or DEL makes the whole key type nothing, so `keyDown` returns false and
    // the key is not consumed.
    if (scalar < 0x20 || scalar == 0x7F) return std::nullopt;
  }
  return event.characters();
}

// The letter of a shortcut: what the key types without modifiers, in lower case. A keyboard whose letters
// are not Latin names the key by its place instead (where the letter sits on an ANSI keyboard), so Ctrl-C
// copies on every layout.
char shortcutLetter(const Event& event) {
  const auto& typed = event.charactersIgnoringModifiers();
  // Only one ASCII letter counts, and "C" gives 'c'; the cast to unsigned char is needed because
  // `std::isalpha` is undefined for negative values.
  if (typed.size() == 1 && std::isalpha(static_cast<unsigned char>(typed[0]))) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(typed[0])));
  }
  // Key code fallback; 0 means the key has no shortcut letter, which `keyDown`'s letter switch
  // leaves unhandled.
  switch (event.keyCode()) {
    case 0:
      return 'a';
    case 6:
      return 'z';
    case 7:
      return 'x';
    case 8:
      return 'c';
    case 9:
      return 'v';
    case 16:
      return 'y';
    default:
      return 0;
  }
}

// Line breaks of every kind as one kind: `lineBreak` ("\n" for text that keeps them, " " for one line).
std::string withLineBreaks(const std::string& text, std::string_view lineBreak) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // A CR LF pair counts as one break, so "a\r\nb" with " " gives "a b", not "a  b"; a lone CR
      // is converted too.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result += lineBreak;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Lines broken only at line breaks, every character 7 points wide and every line 17 points high: the
// stand-in metric of a view given no way to lay its text out.
std::shared_ptr<const LaidOutText> plainLayout(const std::string& text) {
  // `starts` holds the byte offset of each line's first character: "ab\ncd" gives {0, 3}, and a
  // trailing newline adds an empty last line.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  return LeftToRightText::evenlySpaced(text, starts, 7, 17);
}

}  // namespace

// The text as it is shown: with the composition at the caret and, for a secure text, as bullets, and how
// positions of the text map to positions of what is shown and back.
struct TextEditing::Shown {
  std::string text;
  std::size_t head = 0;         // where the composition stands in the text
  std::size_t markedSize = 0;   // its bytes
  std::size_t markedCaret = 0;  // its cursor, in bytes into it
  bool isSecure = false;
  std::vector<std::size_t> composedBoundaries;  // of the text with the composition, for bullets

  // For a secure text, the count of grapheme boundaries below the position times the bullet's
  // bytes: in "aé" (boundaries 0, 1, 3), position 3 gives index 2, so shown offset 6. A position
  // inside a grapheme rounds up to the next bullet.
  std::size_t fromComposed(std::size_t composed) const {
    if (!isSecure) return composed;
    const auto at = std::lower_bound(composedBoundaries.begin(), composedBoundaries.end(), composed);
    return static_cast<std::size_t>(at - composedBoundaries.begin()) * kBullet.size();
  }
  std::size_t toShown(std::size_t position) const {
    // Text positions at or past `head` shift by the composition's length, so a position equal to
    // `head` lands after the marked text.
    return fromComposed(position < head ? position : position + markedSize);
  }
  std::size_t caret() const { return fromComposed(head + markedCaret); }
  std::size_t toText(std::size_t shown) const {
    std::size_t composed = shown;
    if (isSecure) {
      // Rounds to the nearest bullet. With 3-byte bullets, shown offset 4 gives (4 + 1) / 3 = 1,
      // so boundary 1, and the index is clamped to the last boundary.
      const std::size_t index = (shown + kBullet.size() / 2) / kBullet.size();
      composed =
          composedBoundaries.empty() ? 0 : composedBoundaries[std::min(index, composedBoundaries.size() - 1)];
    }
    if (composed <= head) return composed;
    // A position inside the composition maps to where it stands, since the text holds no bytes for
    // it.
    if (composed < head + markedSize) return head;
    return composed - markedSize;
  }
};

// The last layout made, with the shown text and wrap width it was made for.
struct TextEditing::Cache {
  std::string text;
  std::optional<double> width;
  std::shared_ptr<const LaidOutText> layout;
};

TextEditing::TextEditing(View& view, Kind kind) : view_(view), kind_(kind) {}

void TextEditing::setString(const std::string& text) {
  // Single-line kinds keep no line breaks: each becomes a space.
  text_.setText(kind_ == Kind::multiLine ? text : withLineBreaks(text, " "));
  keepCaretInView();
}

void TextEditing::select(std::size_t anchor, std::size_t head) {
  text_.select(anchor, head);
  keepCaretInView();
}

void TextEditing::setLayoutMaker(TextLayoutMaker maker) {
  maker_ = std::move(maker);
  // Another maker may lay the same text out differently, so the cached layout is dropped.
  cache_.reset();
}

TextEditing::Shown TextEditing::shown() const {
  Shown shown;
  const auto& text = text_.text();
  shown.isSecure = kind_ == Kind::secure;
  if (text_.hasMarkedText()) {
    shown.head = text_.selection().head;
    shown.markedSize = text_.markedText().size();
    shown.markedCaret = text_.markedCaret();
  }
  std::string composed = text;
  composed.insert(shown.head, text_.markedText());
  if (!shown.isSecure) {
    shown.text = std::move(composed);
    return shown;
  }
  shown.composedBoundaries = foundation::graphemeBoundaries(composed);
  // The loop starts at 1 so that one bullet stands between each pair of consecutive boundaries,
  // one per grapheme.
  for (std::size_t i = 1; i < shown.composedBoundaries.size(); ++i) shown.text += kBullet;
  return shown;
}

std::optional<double> TextEditing::wrapWidth() const {
  if (kind_ != Kind::multiLine) return std::nullopt;
  // Only multi-line text wraps, at the bounds' width less the inset on both sides, never below 0.
  return std::max(0.0, view_.bounds().width() - 2 * kInset);
}

std::shared_ptr<const LaidOutText> TextEditing::layout() const {
  auto text = shown().text;
  const auto width = wrapWidth();
  // A hit needs both the same shown text and the same width; two empty optionals compare equal, so
  // single-line layouts are reused.
  if (cache_ && cache_->text == text && cache_->width == width) return cache_->layout;
  std::shared_ptr<const LaidOutText> made = maker_ ? maker_(text, width) : nullptr;
  // The maker may return null, and a view with no maker gets the plain layout.
  if (!made) made = plainLayout(text);
  cache_ = std::make_shared<Cache>(Cache{std::move(text), width, made});
  return made;
}

// Lays out for a width that may not be the current one, so the cache is neither used nor replaced.
double TextEditing::heightForWidth(double viewWidth) const {
  const auto text = shown().text;
  const double width = std::max(0.0, viewWidth - 2 * kInset);
  std::shared_ptr<const LaidOutText> made = maker_ ? maker_(text, width) : nullptr;
  if (!made) made = plainLayout(text);
  return made->size().height;
}

foundation::Point TextEditing::textOrigin(const LaidOutText& layout) const {
  if (kind_ == Kind::multiLine) return {kInset, 0};
  const double lineHeight = layout.lines().front().height;
  // A single line is moved left by the horizontal scroll and centred vertically on its first line:
  // bounds 22 high with a 17-point line gives y = 2.5.
  return {kInset - scrollX_, (view_.bounds().height() - lineHeight) / 2};
}

ShownText TextEditing::shownText() const {
  const auto layout = this->layout();
  const auto shown = this->shown();
  ShownText result;
  result.text = shown.text;
  result.origin = textOrigin(*layout);
  result.width = wrapWidth();
  const auto selection = text_.selection();
  result.selectionStart = shown.toShown(selection.start());
  result.selectionEnd = shown.toShown(selection.end());
  // While composing, the marked range is reported and the selection is blanked to 0..0.
  if (shown.markedSize > 0) {
    result.markedStart = shown.fromComposed(shown.head);
    result.markedEnd = shown.fromComposed(shown.head + shown.markedSize);
    result.selectionStart = result.selectionEnd = 0;
  }
  result.isActive = isActive();
  // A selection stands for the caret while there is one.
  if (isCaretShown() && (selection.isEmpty() || shown.markedSize > 0)) {
    // While composing, the caret stands at the composition's own cursor, not at the selection
    // head.
    auto caret = layout->caretRect(shown.markedSize > 0 ? shown.caret() : shown.toShown(selection.head));
    result.caret = foundation::Rect(result.origin.x + caret.minX(), result.origin.y + caret.minY(),
                                    kCaretWidth, caret.height());
  }
  return result;
}

std::size_t TextEditing::positionAt(foundation::Point local) const {
  const auto layout = this->layout();
  const auto origin = textOrigin(*layout);
  // The point is made relative to the text origin, looked up in the layout, then mapped back: a
  // press on bullets or inside the composition lands on a real text position.
  return shown().toText(layout->positionAt({local.x - origin.x, local.y - origin.y}));
}

std::size_t TextEditing::characterAt(foundation::Point local) const {
  const auto layout = this->layout();
  const auto origin = textOrigin(*layout);
  const auto line = layout->lineAt(local.y - origin.y);
  return shown().toText(layout->characterAt(line, local.x - origin.x));
}

std::shared_ptr<const LaidOutText> TextEditing::movesLayout() const {
  // Layout positions differ from text positions when bullets or a composition are shown, so no
  // layout is handed to moves then.
  if (kind_ == Kind::secure || text_.hasMarkedText()) return nullptr;
  return layout();
}

void TextEditing::viewDidResize() {
  // A new width can change wrapping and the single-line scroll, so the layout is made again and
  // the caret is brought back into view.
  cache_.reset();
  keepCaretInView();
}

bool TextEditing::isActive() const {
  auto window = view_.window();
  // Active only while the window is key and this view is its first responder.
  return window && window->isKeyWindow() && firstResponder(*window).get() == &view_;
}

bool TextEditing::isCaretShown() const {
  if (!isActive()) return false;
  auto* desktop = desktop::Desktop::current();
  // With no desktop, or no blinking, the caret stays on.
  if (!desktop) return true;
  const auto blinking = desktop->inputSettings().caretBlinking();
  const auto period = blinking.period;
  if (!blinking.blinks || period <= foundation::Duration::zero()) return true;
  const auto elapsed = foundation::currentClock()->now() - lastActivity_;
  // The caret is always shown during the first period after activity and once the timeout has
  // passed.
  if (elapsed >= blinking.timeout || elapsed < period) return true;
  // Hidden for the first third of each period after the first, shown for the rest.
  return (elapsed - period) % period >= period / 3;
}

void TextEditing::restartBlinking() {
  lastActivity_ = foundation::currentClock()->now();
  // A new generation makes every earlier scheduled tick return at its first check.
  scheduleBlink(++blinkGeneration_);
}

// Reschedules itself at each show or hide moment until the timeout, as long as its generation is
// current.
void TextEditing::scheduleBlink(std::uint64_t generation) {
  if (generation != blinkGeneration_) return;
  auto* desktop = desktop::Desktop::current();
  if (!desktop) return;
  const auto blinking = desktop->inputSettings().caretBlinking();
  const auto period = blinking.period;
  if (!blinking.blinks || period <= foundation::Duration::zero()) return;
  const auto elapsed = foundation::currentClock()->now() - lastActivity_;
  if (elapsed >= blinking.timeout) return;
  // The next time the caret shows or hides: the window is drawn again then.
  foundation::Duration untilNext = period - elapsed;
  if (elapsed >= period) {
    const auto phase = (elapsed - period) % period;
    // Period 900 ms: at elapsed 500 the next change is at 400 ms from now (hide at 900); at 1000,
    // phase 100 gives 200 ms until it shows again.
    untilNext = phase < period / 3 ? period / 3 - phase : period - phase;
  }
  // The last tick falls at the timeout, after which the caret stays on.
  untilNext = std::min(untilNext, blinking.timeout - elapsed);
  std::weak_ptr<View> weak = view_.weak_from_this();
  foundation::RunLoop::main().asyncAfter(untilNext, [weak, this, generation] {
    // The editing lives inside its view: while the view lives, so does it.
    if (auto alive = weak.lock()) scheduleBlink(generation);
  });
}

void TextEditing::focusDidChange(bool isFocused, bool selectsAll) {
  // A drag never survives a focus change.
  isDragging_ = false;
  if (!isFocused) {
    // Losing focus commits any composition.
    text_.unmarkText();
    ++blinkGeneration_;  // the caret stops blinking with the focus gone
    return;
  }
  // Only single-line kinds select everything on focus.
  if (selectsAll && kind_ != Kind::multiLine) text_.selectAll();
  keepCaretInView();
  restartBlinking();
}

void TextEditing::keepCaretInView() {
  // The multi-line kind scrolls only when the view sits in a ClipView inside a ScrollView.
  if (kind_ == Kind::multiLine) {
    // The view fits its text first, then its scroll view shows the caret.
    if (fitViewToText) fitViewToText();
    auto clip = std::dynamic_pointer_cast<ClipView>(view_.superview());
    auto scroll = clip ? std::dynamic_pointer_cast<ScrollView>(clip->superview()) : nullptr;
    if (!scroll) return;
    const auto layout = this->layout();
    const auto shown = this->shown();
    auto caret =
        layout->caretRect(shown.markedSize > 0 ? shown.caret() : shown.toShown(text_.selection().head));
    const auto origin = textOrigin(*layout);
    scroll->scrollRectToVisible(
        foundation::Rect(origin.x + caret.minX(), origin.y + caret.minY(), kCaretWidth, caret.height()));
    return;
  }
  // A single line scrolls horizontally by `scrollX_`. With 100 points visible and the caret at
  // 150, `scrollX_` becomes 50 plus the caret width.
  const auto layout = this->layout();
  const auto shown = this->shown();
  const double caretX =
      layout->caretOffset(shown.markedSize > 0 ? shown.caret() : shown.toShown(text_.selection().head));
  const double visible = std::max(0.0, view_.bounds().width() - 2 * kInset);
  // No room is wasted past the text's end, and the caret is always in sight.
  scrollX_ = std::clamp(scrollX_, 0.0, std::max(0.0, layout->size().width + kCaretWidth - visible));
  if (caretX + kCaretWidth - scrollX_ > visible) scrollX_ = caretX + kCaretWidth - visible;
  if (caretX - scrollX_ < 0) scrollX_ = caretX;
  scrollX_ = std::max(0.0, scrollX_);
}

void TextEditing::didEdit(bool textChanged) {
  if (textChanged && textDidChange) {
    auto report = textDidChange;  // the report may replace the handler
    report();
  }
  keepCaretInView();
  restartBlinking();
}

// Every move commits the composition first.
void TextEditing::move(Movement movement, bool isExtending) {
  if (kind_ == Kind::secure) {
    // The words of a hidden text are not for anyone to find: word moves go to its ends.
    if (movement == Movement::wordBackward) movement = Movement::documentStart;
    if (movement == Movement::wordForward) movement = Movement::documentEnd;
  }
  text_.unmarkText();
  // A page is the clip view's height when the view is in one, else the view's own height.
  double pageHeight = view_.bounds().height();
  if (auto clip = std::dynamic_pointer_cast<ClipView>(view_.superview()))
    pageHeight = clip->bounds().height();
  const auto layout = movesLayout();
  text_.move(movement, isExtending, layout.get(), pageHeight);
  // Extending the selection offers it at once as the primary selection.
  if (isExtending) claimPrimarySelection();
  didEdit(false);
}

bool TextEditing::keyDown(const Event& event) {
  // Caps lock, numeric pad and function flags are dropped so they never block a shortcut; Shift is
  // judged apart.
  const auto held =
      (event.modifierFlags() & ModifierFlags::deviceIndependentFlagsMask)
          .subtracting(ModifierFlags::capsLock | ModifierFlags::numericPad | ModifierFlags::function);
  const bool isShift = held.contains(ModifierFlags::shift);
  const auto others = held.subtracting(ModifierFlags::shift);
  const auto special = event.specialKey();
  const bool isMultiLine = kind_ == Kind::multiLine;
  if (others == ModifierFlags::command) {
    if (special) {
      if (*special == SpecialKey::leftArrow) {
        move(Movement::wordBackward, isShift);
      } else if (*special == SpecialKey::rightArrow) {
        move(Movement::wordForward, isShift);
      } else if (*special == SpecialKey::home) {
        move(Movement::documentStart, isShift);
      } else if (*special == SpecialKey::end) {
        move(Movement::documentEnd, isShift);
      } else if (*special == SpecialKey::delete_ || *special == SpecialKey::backspace) {
        text_.unmarkText();
        didEdit(text_.deleteBackward(true));
      } else if (*special == SpecialKey::deleteForward) {
        text_.unmarkText();
        didEdit(text_.deleteForward(true));
      } else if (*special == SpecialKey::insert) {
        // Command-Insert copies.
        copy();
      } else {
        return false;
      }
      return true;
    }
    // Shift-Command-Z redoes, like Command-Y.
    switch (shortcutLetter(event)) {
      case 'a':
        selectAll();
        return true;
      case 'c':
        copy();
        return true;
      case 'x':
        cut();
        return true;
      case 'v':
        paste();
        return true;
      case 'z':
        if (isShift) {
          redo();
        } else {
          undo();
        }
        return true;
      case 'y':
        redo();
        return true;
      default:
        return false;
    }
  }
  // Any other combination, such as Control or Option alone, is left unconsumed for other handlers.
  if (!others.isEmpty()) return false;
  if (special) {
    if (*special == SpecialKey::leftArrow) {
      move(Movement::left, isShift);
    } else if (*special == SpecialKey::rightArrow) {
      move(Movement::right, isShift);
    } else if (*special == SpecialKey::upArrow || *special == SpecialKey::downArrow) {
      // A single line has no line above or below; the key stays with it all the same.
      if (isMultiLine) move(*special == SpecialKey::upArrow ? Movement::lineUp : Movement::lineDown, isShift);
    } else if (*special == SpecialKey::pageUp || *special == SpecialKey::pageDown) {
      if (isMultiLine) move(*special == SpecialKey::pageUp ? Movement::pageUp : Movement::pageDown, isShift);
    } else if (*special == SpecialKey::home) {
      move(Movement::lineStart, isShift);
    } else if (*special == SpecialKey::end) {
      move(Movement::lineEnd, isShift);
    } else if (*special == SpecialKey::delete_ || *special == SpecialKey::backspace) {
      text_.unmarkText();
      didEdit(text_.deleteBackward());
    } else if (*special == SpecialKey::deleteForward) {
      // Shift-DeleteForward cuts and Shift-Insert pastes.
      if (isShift) {
        cut();
      } else {
        text_.unmarkText();
        didEdit(text_.deleteForward());
      }
    } else if (*special == SpecialKey::insert && isShift) {
      paste();
    } else {
      return false;
    }
    return true;
  }
  // Typing counts only with no modifier but Shift.
  if (auto typed = typedText(event)) {
    insertTyped(*typed);
    return true;
  }
  return false;
}

void TextEditing::insertTyped(const std::string& typed) {
  text_.unmarkText();
  // Line breaks in typed text become spaces for single-line kinds; `changed` comes from the
  // replacement itself.
  const bool changed = text_.replaceSelection(kind_ == Kind::multiLine ? typed : withLineBreaks(typed, " "),
                                              EditableText::EditKind::typing);
  didEdit(changed);
}

void TextEditing::otherMouseDown(const Event& event) {
  // Pastes the primary selection where the pointer is pressed, moving the caret there; with
  // nothing on that pasteboard, only the composition is committed.
  text_.unmarkText();
  const auto pasted = Pasteboard::selectionPasteboard().stringForType(pasteboardTypeString);
  if (!pasted) return;
  const auto at = positionAt(view_.convertPointFromView(event.locationInWindow(), nullptr));
  text_.select(at, at);
  insertPasted(*pasted);
}

void TextEditing::replaceText(const std::string& text) {
  text_.unmarkText();
  // The whole text is selected and replaced as one edit.
  text_.selectAll();
  const bool changed = text_.replaceSelection(kind_ == Kind::multiLine ? text : withLineBreaks(text, " "),
                                              EditableText::EditKind::other);
  didEdit(changed);
}

void TextEditing::mouseDown(const Event& event) {
  text_.unmarkText();
  const auto local = view_.convertPointFromView(event.locationInWindow(), nullptr);
  const int clicks = event.clickCount();
  const bool isShift = event.modifierFlags().contains(ModifierFlags::shift);
  using Granularity = EditableText::Granularity;
  // Click count picks the granularity: one click a character, two a word, three or more a
  // paragraph.
  dragGranularity_ = clicks >= 3   ? Granularity::paragraph
                     : clicks == 2 ? Granularity::word
                                   : Granularity::character;
  isDragging_ = true;
  if (dragGranularity_ == Granularity::character) {
    const auto at = positionAt(local);
    // Shift-click keeps the existing anchor and moves the head to the pointer.
    const auto anchor = isShift ? text_.selection().anchor : at;
    text_.select(anchor, at);
    dragOrigin_ = {anchor, anchor};
  } else {
    auto range = text_.rangeAround(characterAt(local), dragGranularity_);
    // A single line has one paragraph: the whole text.
    if (dragGranularity_ == Granularity::paragraph && kind_ != Kind::multiLine) range = {0, string().size()};
    text_.select(range.start(), range.end());
    // `dragOrigin_` keeps the first chosen range for the drag to grow from.
    dragOrigin_ = range;
  }
  didEdit(false);
}

void TextEditing::mouseDragged(const Event& event) {
  if (!isDragging_) return;
  const auto local = view_.convertPointFromView(event.locationInWindow(), nullptr);
  using Granularity = EditableText::Granularity;
  if (dragGranularity_ == Granularity::character) {
    text_.select(dragOrigin_.anchor, positionAt(local));
  } else {
    auto range = text_.rangeAround(characterAt(local), dragGranularity_);
    if (dragGranularity_ == Granularity::paragraph && kind_ != Kind::multiLine) range = {0, string().size()};
    // The range first chosen stays selected; the selection reaches out to the range under the pointer.
    if (range.start() < dragOrigin_.start()) {
      text_.select(dragOrigin_.end(), range.start());
    } else {
      text_.select(dragOrigin_.start(), std::max(range.end(), dragOrigin_.end()));
    }
  }
  didEdit(false);
}

void TextEditing::mouseUp(const Event&) {
  if (!isDragging_) return;
  isDragging_ = false;
  // The primary selection is claimed only at the end of a drag that began with a press here.
  claimPrimarySelection();
}

void TextEditing::claimPrimarySelection() {
  // Secure text and empty selections are never offered.
  if (kind_ == Kind::secure || text_.selection().isEmpty()) return;
  const auto pasteboard = Pasteboard::selectionPasteboard();
  pasteboard.declareTypes({pasteboardTypeString});
  pasteboard.setString(text_.selectedText(), pasteboardTypeString);
}

void TextEditing::copy() {
  // A secure text never leaves its field.
  if (kind_ == Kind::secure || text_.selection().isEmpty()) return;
  const auto pasteboard = Pasteboard::generalPasteboard();
  pasteboard.declareTypes({pasteboardTypeString});
  pasteboard.setString(text_.selectedText(), pasteboardTypeString);
}

void TextEditing::cut() {
  // Cut copies first, then deletes the selection as one edit.
  if (kind_ == Kind::secure || text_.selection().isEmpty()) return;
  copy();
  text_.unmarkText();
  didEdit(text_.replaceSelection("", EditableText::EditKind::other));
}

void TextEditing::paste() {
  const auto pasted = Pasteboard::generalPasteboard().stringForType(pasteboardTypeString);
  if (pasted) insertPasted(*pasted);
}

void TextEditing::insertPasted(std::string pasted) {
  text_.unmarkText();
  // Pasted breaks become "\n" for multi-line text and spaces otherwise, so "\r\n" never enters the
  // text.
  pasted = withLineBreaks(pasted, kind_ == Kind::multiLine ? "\n" : " ");
  didEdit(text_.replaceSelection(pasted, EditableText::EditKind::other));
}

void TextEditing::selectAll() {
  text_.unmarkText();
  text_.selectAll();
  claimPrimarySelection();
  didEdit(false);
}

void TextEditing::undo() {
  text_.unmarkText();
  didEdit(text_.undo());
}

void TextEditing::redo() {
  text_.unmarkText();
  didEdit(text_.redo());
}

void TextEditing::setMarkedText(const std::string& text, std::size_t caret) {
  const auto before = string().size();
  text_.setMarkedText(kind_ == Kind::multiLine ? text : withLineBreaks(text, " "), caret);
  // Composing over a selection deletes it.
  didEdit(string().size() != before);
}

void TextEditing::unmarkText() {
  // Without a composition, nothing changes, and the blink is not restarted.
  if (!text_.hasMarkedText()) return;
  text_.unmarkText();
  didEdit(false);
}

std::optional<foundation::Rect> TextEditing::caretRectInWindow() const {
  // A view outside a window has no caret rectangle.
  if (!view_.window()) return std::nullopt;
  const auto layout = this->layout();
  const auto shown = this->shown();
  const auto caret =
      layout->caretRect(shown.markedSize > 0 ? shown.caret() : shown.toShown(text_.selection().head));
  const auto origin = textOrigin(*layout);
  // The caret rectangle, taken from the layout and moved by the text origin, in window
  // coordinates.
  return view_.convertRectToView(
      foundation::Rect(origin.x + caret.minX(), origin.y + caret.minY(), kCaretWidth, caret.height()),
      nullptr);
}

}  // namespace appkit
