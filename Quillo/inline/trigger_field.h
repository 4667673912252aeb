// Reading the focused text field of the frontmost application when the person presses the send key:
// the field's snapshot with its text, caret and actions, and the prompt its trigger line holds.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "Quillo/inline/ui_element.h"

namespace Quillo {

// A field that holds a trigger line.
struct TriggerField {
  std::shared_ptr<UIElement> element;
  std::string prompt;
  // The process the field belongs to: the application the person is writing in.
  int processIdentifier = 0;
};

// Reads, in this order, the focused element of the frontmost application, its role, position, size and
// subrole, its selected range and text (in one call, so the text is read once), its action names and,
// when the trigger word stands on the line before the caret's, that line's bounds; five calls on the
// element's application at most. Each failure prints its line and gives nothing; nothing at all is printed
// once `isAbandoned` holds (the caller stopped waiting). Blocks for as long as the application takes to
// answer: call it off the main thread.
std::optional<TriggerField> readTriggerField(const std::string& triggerWord,
                                             const std::atomic<bool>& isAbandoned);

}  // namespace Quillo
