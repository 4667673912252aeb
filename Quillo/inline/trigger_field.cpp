#include "Quillo/inline/trigger_field.h"

#include <variant>
#include <vector>

#include "Quillo/inline/accessibility_access.h"
#include "Quillo/inline/trigger_line.h"
#include "platform/accessibility/attributes.h"
#include "platform/foundation/log.h"
#include "platform/foundation/utf16.h"

namespace Quillo {
namespace {

constexpr std::int64_t kMissingPosition = -1;

bool isTextRole(const std::string& role) {
  return role == ax::role::textArea || role == ax::role::textField || role == ax::role::comboBox;
}

// Whether a selection reported by another application lies within its text.
bool isValidSelection(const ax::Range& range, const std::string& value) {
  if (range.location == kMissingPosition || range.length == kMissingPosition) return false;
  if (range.location < 0 || range.length < 0) return false;
  return foundation::isUtf16RangeWithin(
      {static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length)},
      foundation::utf16Length(value));
}

}  // namespace

std::optional<TriggerField> readTriggerField(const std::string& triggerWord,
                                             const std::atomic<bool>& isAbandoned) {
  const auto say = [&](const std::string& line) {
    if (!isAbandoned.load()) foundation::log(line);
  };
  // Once the caller has stopped waiting, an application that answers slowly is asked nothing more.
  const auto focused = copyElementAttribute(ax::Element::systemWide(), ax::attribute::focusedUIElement);
  if (isAbandoned.load()) return std::nullopt;
  if (!focused.succeeded() || !focused.value) {
    say("Unable to fetch focused element.");
    return std::nullopt;
  }
  const ax::Element& ref = *focused.value;
  const std::shared_ptr<UIElement> element = UIElement::fromElement(ref);
  if (isAbandoned.load()) return std::nullopt;
  if (!element) {
    say("Unable to fetch focused element.");
    return std::nullopt;
  }
  if (!isTextRole(element->role)) {
    say("Focused element is not a text field.");
    return std::nullopt;
  }

  std::optional<ax::Range> range;
  if (const auto values =
          copyMultipleAttributeValues(ref, {ax::attribute::selectedTextRange, ax::attribute::value});
      values && values->size() == 2) {
    if (const auto* read = std::get_if<ax::Range>(&(*values)[0])) range = *read;
    if (const auto* read = std::get_if<ax::Object>(&(*values)[1]); read && read->string())
      element->value = *read->string();
  }
  if (isAbandoned.load()) return std::nullopt;
  element->actions = Quillo::copyActionNames(ref);

  if (!range || !element->value) {
    say("Unable to fetch text field attributes.");
    return std::nullopt;
  }
  const std::string& text = *element->value;
  if (!isValidSelection(*range, text)) {
    say("Invalid selected text range.");
    return std::nullopt;
  }
  if (isAbandoned.load()) return std::nullopt;
  const auto location = static_cast<std::size_t>(range->location);
  const auto length = static_cast<std::size_t>(range->length);
  foundation::logReadText("Selected text:  " + foundation::utf16Substring(text, {location, length}));

  const std::string beforeCaret = text.substr(0, foundation::utf8Offset(text, location));
  const auto found = extractInlinePrompt(beforeCaret, location, triggerWord);
  if (!found) return std::nullopt;

  if (found->line == TriggerLine::previous && found->previousLineRange) {
    const auto& line = *found->previousLineRange;
    element->selectedTextBounds = copyBoundsForRange(
        ref, ax::Range{static_cast<std::int64_t>(line.location), static_cast<std::int64_t>(line.length)});
  }
  return TriggerField{element, found->prompt, ref.processIdentifier()};
}

}  // namespace Quillo
