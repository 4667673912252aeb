#include "platform/desktop/atspi/focused_field_watch.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/utf16.h"

namespace desktop::atspi {
namespace {

// The platform's virtual key codes of the keys a person most likely pressed for each kind of change.
constexpr std::uint16_t kReturnKey = FocusedFieldWatch::returnKeyCode;
constexpr std::uint16_t kTabKey = 48;
constexpr std::uint16_t kDeleteKey = 51;
constexpr std::uint16_t kLeftArrowKey = 123;
// A key that types text.
constexpr std::uint16_t kTextKey = 0;

std::u32string scalarsOf(const std::string& text) {
  const auto scalars = foundation::unicodeScalars(text);
  return std::u32string(scalars.begin(), scalars.end());
}

// A text of line ends only: one line feed, a carriage return and line feed, or a few of them.
bool isLineBreak(const std::string& text) {
  return !text.empty() && text.size() <= 4 && text.find('\n') != std::string::npos &&
         text.find_first_not_of("\r\n") == std::string::npos;
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

const std::vector<std::string>& FocusedFieldWatch::eventKinds() {
  static const std::vector<std::string> kinds = {"object:state-changed:focused", "object:text-changed",
                                                 "object:text-caret-moved", "window:activate",
                                                 "window:deactivate"};
  return kinds;
}

FocusedFieldWatch::FocusedFieldWatch(Describer describe, Reactions reactions)
    : describe_(std::move(describe)), reactions_(std::move(reactions)) {}

std::optional<int> FocusedFieldWatch::focusedProcess() const {
  std::lock_guard lock(mutex_);
  return focusedProcess_;
}

void FocusedFieldWatch::handle(const BusEvent& event) {
  std::vector<std::function<void()>> reactions;
  if (event.signal == "StateChanged" && event.detail == "focused") {
    handleFocus(event.source, event.detail1 != 0, reactions);
  } else if (event.signal == "Activate") {
    // A window of an application came forward; its focused object follows with an event of its own.
    handleActivation(event.source, reactions);
  } else if (event.signal == "Deactivate") {
    std::lock_guard lock(mutex_);
    if (field_ && field_->object.busName == event.source.busName) {
      field_.reset();
      answerStart_.reset();
      personActed(kTabKey, {}, reactions);
    }
  } else if (event.signal == "TextChanged" || event.signal == "TextCaretMoved") {
    std::lock_guard lock(mutex_);
    if (field_ && field_->facts.isEditableText && field_->object == event.source) {
      if (event.signal == "TextCaretMoved") {
        const std::int64_t caret = event.detail1;
        const bool isMoved = caret != caret_;
        caret_ = caret;
        if (caretAfterChange_ == caret) {
          caretAfterChange_.reset();
        } else if (!isMoved) {
          // Announced again where it already was.
        } else if (!answerStart_ || caret < *answerStart_ || caret > answerEnd_) {
          answerStart_.reset();
          personActed(kLeftArrowKey, {}, reactions);
        }
      } else if (startsWith(event.detail, "insert")) {
        handleInsertion(event, reactions);
      } else if (startsWith(event.detail, "delete")) {
        // A browser's text area drops the empty line it showed below the text's last line feed once text
        // is typed there: a line break deleted where this program's next characters go is the field's
        // own doing.
        if (answerStart_ && isLineBreak(event.text) && isAwaitedInsertionAt(event.detail1)) return;
        caret_ = event.detail1;
        caretAfterChange_ = event.detail1;
        answerStart_.reset();
        personActed(kDeleteKey, {}, reactions);
      }
    }
  }
  for (const auto& reaction : reactions) reaction();
}

void FocusedFieldWatch::handleActivation(const ObjectRef& window,
                                         std::vector<std::function<void()>>& reactions) {
  const auto facts = describe_(window);
  if (!facts) return;
  std::lock_guard lock(mutex_);
  if (!focusProcess(facts->processIdentifier, reactions)) return;
  if (field_) personActed(kTabKey, {}, reactions);
  field_.reset();
  answerStart_.reset();
}

void FocusedFieldWatch::handleFocus(const ObjectRef& object, bool isFocused,
                                    std::vector<std::function<void()>>& reactions) {
  if (!isFocused) {
    std::lock_guard lock(mutex_);
    if (field_ && field_->object == object) {
      field_.reset();
      answerStart_.reset();
      personActed(kTabKey, {}, reactions);
    }
    return;
  }
  // Described outside the lock: the bus calls take their time, and typing goes on meanwhile.
  const auto facts = describe_(object);
  if (!facts) return;
  std::lock_guard lock(mutex_);
  focusProcess(facts->processIdentifier, reactions);
  if (field_ && field_->object == object) return;
  if (field_) personActed(kTabKey, {}, reactions);
  field_.reset();
  answerStart_.reset();
  ownInsertions_.clear();
  caretAfterChange_.reset();
  if (facts->isEditableText) {
    field_ = Field{object, *facts};
    caret_ = facts->caretOffset;
  }
}

bool FocusedFieldWatch::focusProcess(int process, std::vector<std::function<void()>>& reactions) {
  if (focusedProcess_ == process) return false;
  focusedProcess_ = process;
  reactions.push_back([this, process] {
    if (reactions_.applicationFocused) reactions_.applicationFocused(process);
  });
  return true;
}

void FocusedFieldWatch::handleInsertion(const BusEvent& event,
                                        std::vector<std::function<void()>>& reactions) {
  const std::u32string text = scalarsOf(event.text);
  const std::int64_t offset = event.detail1;
  const auto length = std::int64_t(text.size());
  caretAfterChange_ = offset + length;
  if (answerStart_ && isOwnInsertion(offset, text)) return;
  caret_ = offset + length;
  answerStart_.reset();
  ownInsertions_.clear();
  // The field shows the person's Return (or Shift-Return) as the line feed it inserts; a browser's text
  // area announces the line it then shows below the text's last line feed as one more.
  if (isLineBreak(event.text)) {
    personActed(kReturnKey, "\n", reactions);
  } else {
    personActed(kTextKey, event.text, reactions);
  }
}

bool FocusedFieldWatch::isAwaitedInsertionAt(std::int64_t offset) const {
  return std::any_of(ownInsertions_.begin(), ownInsertions_.end(),
                     [&](const OwnInsertion& own) { return own.offset + own.announced == offset; });
}

bool FocusedFieldWatch::isOwnInsertion(std::int64_t offset, const std::u32string& text) {
  for (auto own = ownInsertions_.begin(); own != ownInsertions_.end(); ++own) {
    const std::int64_t within = offset - own->offset;
    if (within < 0 || within + std::int64_t(text.size()) > std::int64_t(own->text.size())) continue;
    if (own->text.compare(std::size_t(within), text.size(), text) != 0) continue;
    own->announced += std::int64_t(text.size());
    if (own->announced >= std::int64_t(own->text.size())) ownInsertions_.erase(own);
    return true;
  }
  return false;
}

void FocusedFieldWatch::personActed(std::uint16_t keyCode, std::string characters,
                                    std::vector<std::function<void()>>& reactions) {
  reactions.push_back([this, keyCode, characters = std::move(characters)] {
    if (reactions_.keyPressed) reactions_.keyPressed(InputEvent::key("keyDown", keyCode, 0, characters));
  });
}

std::optional<InsertionPoint> FocusedFieldWatch::reserveInsertion(int processIdentifier,
                                                                  const std::string& text) {
  std::lock_guard lock(mutex_);
  if (!field_ || !field_->facts.isEditableText || field_->facts.processIdentifier != processIdentifier)
    return std::nullopt;
  if (!answerStart_) {
    answerStart_ = caret_;
    answerEnd_ = caret_;
    ownInsertions_.clear();
  }
  InsertionPoint point{field_->object, answerEnd_};
  OwnInsertion own{answerEnd_, scalarsOf(text), 0};
  answerEnd_ += std::int64_t(own.text.size());
  ownInsertions_.push_back(std::move(own));
  return point;
}

void FocusedFieldWatch::cancelInsertion(const InsertionPoint& point, const std::string& text) {
  std::lock_guard lock(mutex_);
  const std::u32string scalars = scalarsOf(text);
  const auto found = std::find_if(ownInsertions_.begin(), ownInsertions_.end(), [&](const OwnInsertion& own) {
    return own.offset == point.offset && own.text == scalars;
  });
  if (found == ownInsertions_.end()) return;
  if (point.offset + std::int64_t(scalars.size()) == answerEnd_) answerEnd_ = point.offset;
  ownInsertions_.erase(found);
}

}  // namespace desktop::atspi
