#include "platform/desktop/atspi/atspi_field_input.h"

#include <atspi/atspi-constants.h>

#include <utility>

#include "platform/foundation/utf16.h"

namespace desktop::atspi {
namespace {

constexpr const char* kPlainText = "public.utf8-plain-text";

}  // namespace

const char* const AtspiFieldInput::clipboardNotice =
    "Inline: this field takes no text from other programs, so the answer is on the clipboard: paste it "
    "with Ctrl-V.";

AtspiFieldInput::AtspiFieldInput(AtspiBus& bus, PasteboardService& pasteboard, Teller tell, KeyTyper typeKeys)
    : bus_(bus),
      pasteboard_(pasteboard),
      tell_(std::move(tell)),
      typeKeys_(std::move(typeKeys)),
      watch_([this](const ObjectRef& object) { return describe(object); },
             FocusedFieldWatch::Reactions{
                 [this](const InputEvent& event) { observers_.notify(event); },
                 [this](int processIdentifier) { applicationObservers_.notify(processIdentifier); }}) {
  isListening_ = bus_.listen(FocusedFieldWatch::eventKinds(), [this](const BusEvent& event) {
    // No exception may cross the bus's C callback.
    try {
      watch_.handle(event);
    } catch (...) {
    }
  });
}

std::optional<FocusedObject> AtspiFieldInput::describe(const ObjectRef& object) {
  const auto role = bus_.role(object);
  if (!role) return std::nullopt;
  const auto process = bus_.processOf(object.busName);
  if (!process) return std::nullopt;
  FocusedObject described;
  described.processIdentifier = *process;
  // A password field is never asked for more than its role.
  if (*role == ATSPI_ROLE_PASSWORD_TEXT) return described;
  const auto states = bus_.states(object);
  if (!states || !hasState(*states, ATSPI_STATE_EDITABLE)) return described;
  described.isEditableText = true;
  described.isMultiLine = hasState(*states, ATSPI_STATE_MULTI_LINE);
  described.caretOffset = bus_.caretOffset(object).value_or(0);
  return described;
}

std::size_t AtspiFieldInput::addApplicationObserver(std::function<void(int processIdentifier)> observer) {
  return applicationObservers_.add(std::move(observer));
}

std::size_t AtspiFieldInput::addEventObserver(EventObserver observer) {
  return observers_.add(std::move(observer));
}

void AtspiFieldInput::removeEventObserver(std::size_t token) { observers_.remove(token); }

bool AtspiFieldInput::postKeyboardEvent(int processIdentifier, const InputEvent& event) {
  if (event.type != "keyDown") return true;
  const std::string text =
      event.keyCode == FocusedFieldWatch::returnKeyCode ? std::string("\n") : event.characters;
  if (text.empty()) return true;
  const auto point = watch_.reserveInsertion(processIdentifier, text);
  if (!point) return false;
  if (bus_.insertText(point->field, point->offset, text)) {
    // Some fields keep their caret before text inserted at it; the next piece follows this one.
    bus_.setCaretOffset(point->field, point->offset + std::int64_t(foundation::unicodeScalars(text).size()));
    return true;
  }
  // A field that refuses text from other programs (some browsers' fields do, though they offer it) is
  // one that takes none through the bus. Keys typed at its caret land where the reservation says, and
  // the field announces them as this program's.
  if (typeKeys_ && typeKeys_(text)) return true;
  watch_.cancelInsertion(*point, text);
  keepOnClipboard(*point, text);
  return true;
}

void AtspiFieldInput::keepOnClipboard(const InsertionPoint& point, const std::string& text) {
  bool isNewAnswer = false;
  std::string answer;
  {
    std::lock_guard lock(mutex_);
    isNewAnswer = !clipboardAnswerStart_ || clipboardAnswerStart_->field != point.field ||
                  clipboardAnswerStart_->offset != point.offset;
    if (isNewAnswer) {
      clipboardAnswerStart_ = point;
      clipboardAnswer_.clear();
    }
    clipboardAnswer_ += text;
    answer = clipboardAnswer_;
  }
  pasteboard_.declareTypes({kPlainText});
  pasteboard_.setString(answer, kPlainText);
  if (isNewAnswer && tell_) tell_(clipboardNotice);
}

}  // namespace desktop::atspi
