/*
 * Keeps a scripted model of other processes' accessibility elements behind one mutex. Tests add
 * and focus elements per process, the program reads and writes them through reach and the setters,
 * and key events delivered to a process edit its focused text element. A process record is created
 * on first use by the calls that change elements or focus and by delivered key events, while
 * readers look it up without creating it and fall back to a default application element or to
 * nothing. reach may block on a condition variable while its process is marked silent, and
 * setAnswering releases those waiters.
 */
#include "platform/desktop/headless_accessibility.h"

#include <utility>

#include "platform/foundation/utf16.h"

namespace desktop {
namespace {

// A key down that carries no characters and has this code inserts a line break.
constexpr std::uint16_t kReturnKeyCode = 36;

}  // namespace

// When the process is unknown or has none set, a fresh element of role AXApplication is returned
// without being stored.
AccessibleElement HeadlessAccessibility::applicationElement(int processIdentifier) const {
  std::lock_guard lock(mutex_);
  const auto found = processes_.find(processIdentifier);
  if (found != processes_.end() && found->second.applicationElement) return *found->second.applicationElement;
  AccessibleElement element;
  element.role = "AXApplication";
  return element;
}

// Creates the process record if needed; from then on element() and reach() answer this element for
// kApplicationElementId.
void HeadlessAccessibility::setApplicationElement(int processIdentifier, AccessibleElement element) {
  std::lock_guard lock(mutex_);
  processes_[processIdentifier].applicationElement = std::move(element);
}

// Identifiers come from each process's own counter, which only grows: the first element added to
// process 42 gets 1 and the next gets 2, while another process also starts at 1.
int HeadlessAccessibility::addElement(int processIdentifier, AccessibleElement element) {
  std::lock_guard lock(mutex_);
  Process& process = processes_[processIdentifier];
  const int id = process.nextElementId++;
  process.elements.emplace(id, std::move(element));
  return id;
}

// Numbered as in addElement; focus moves to the new element, replacing any earlier focus.
int HeadlessAccessibility::addFocusedElement(int processIdentifier, AccessibleElement element) {
  std::lock_guard lock(mutex_);
  Process& process = processes_[processIdentifier];
  const int id = process.nextElementId++;
  process.elements.emplace(id, std::move(element));
  process.focusedElementId = id;
  return id;
}

// A nullopt clears the focus; an id not among the process's elements is refused and the focus
// stays as it was.
bool HeadlessAccessibility::setFocusedElement(int processIdentifier, std::optional<int> elementId) {
  std::lock_guard lock(mutex_);
  Process& process = processes_[processIdentifier];
  if (elementId && !process.elements.contains(*elementId)) return false;
  process.focusedElementId = elementId;
  return true;
}

// An unknown process gives nothing and, this being const, no record is created.
std::optional<int> HeadlessAccessibility::focusedElementId(int processIdentifier) const {
  std::lock_guard lock(mutex_);
  const auto found = processes_.find(processIdentifier);
  if (found == processes_.end()) return std::nullopt;
  return found->second.focusedElementId;
}

// Caller must hold mutex_. For kApplicationElementId the default AXApplication element is stored
// into the process, so a change made through the returned pointer persists. Any other absent id
// gives nullptr. Use the pointer only under the same lock.
AccessibleElement* HeadlessAccessibility::findElement(Process& process, int elementId) {
  if (elementId == kApplicationElementId) {
    if (!process.applicationElement) {
      process.applicationElement = AccessibleElement{};
      process.applicationElement->role = "AXApplication";
    }
    return &*process.applicationElement;
  }
  const auto found = process.elements.find(elementId);
  return found == process.elements.end() ? nullptr : &found->second;
}

std::optional<AccessibleElement> HeadlessAccessibility::element(int processIdentifier, int elementId) const {
  std::lock_guard lock(mutex_);
  return elementLocked(processIdentifier, elementId);
}

// Caller must hold mutex_. Unlike findElement it stores nothing: the application element is
// answered even for an unknown process, while any other id of an unknown process gives nothing.
std::optional<AccessibleElement> HeadlessAccessibility::elementLocked(int processIdentifier,
                                                                      int elementId) const {
  const auto process = processes_.find(processIdentifier);
  if (elementId == kApplicationElementId) {
    if (process != processes_.end() && process->second.applicationElement)
      return *process->second.applicationElement;
    AccessibleElement element;
    element.role = "AXApplication";
    return element;
  }
  if (process == processes_.end()) return std::nullopt;
  const auto found = process->second.elements.find(elementId);
  if (found == process->second.elements.end()) return std::nullopt;
  return found->second;
}

// processes_[] creates the record, so changing the application element of a process never seen
// before succeeds and leaves that element stored.
bool HeadlessAccessibility::updateElement(int processIdentifier, int elementId,
                                          const std::function<void(AccessibleElement&)>& change) {
  std::lock_guard lock(mutex_);
  AccessibleElement* element = findElement(processes_[processIdentifier], elementId);
  if (element == nullptr) return false;
  change(*element);
  return true;
}

// The wait comes first and counts itself in waitingCalls_, so a test can see the call blocked;
// wait releases mutex_, so setAnswering can run meanwhile and the predicate is rechecked on each
// wake.
std::optional<AccessibleElement> HeadlessAccessibility::reach(const AccessibilityCall& call) {
  std::unique_lock lock(mutex_);
  if (silentProcesses_.contains(call.processIdentifier)) {
    ++waitingCalls_;
    answered_.wait(lock, [&] { return !silentProcesses_.contains(call.processIdentifier); });
    --waitingCalls_;
  }
  std::optional<AccessibleElement> found;
  // Process 0 is the system-wide element, made anew on each call and never looked up.
  if (call.processIdentifier == 0) {
    found = AccessibleElement{};
    found->role = "AXSystemWide";
  } else {
    found = elementLocked(call.processIdentifier, call.elementId);
  }
  if (!found) return std::nullopt;
  // The stored application element does not track focus, so the process's current focused id is
  // copied into the answer; process 0 has no record to consult.
  if (call.processIdentifier != 0 && call.elementId == kApplicationElementId) {
    const auto process = processes_.find(call.processIdentifier);
    if (process != processes_.end()) found->focusedElementId = process->second.focusedElementId;
  }
  // Bounds are computed only for a parameterized read that carries a range, from the element's own
  // layout.
  if (call.kind == AccessibilityCall::Kind::readParameterized && call.range) {
    found->rangeBounds = found->boundsForRange(*call.range);
  }
  // Only a call that found its element reaches the log.
  calls_.push_back(call);
  return found;
}

// The set changes under the lock and notify_all runs after it is released. Each waiter rechecks
// its own process, so letting one process answer leaves calls to other silent processes waiting.
void HeadlessAccessibility::setAnswering(int processIdentifier, bool isAnswering) {
  {
    std::lock_guard lock(mutex_);
    if (isAnswering) {
      silentProcesses_.erase(processIdentifier);
    } else {
      silentProcesses_.insert(processIdentifier);
    }
  }
  answered_.notify_all();
}

std::size_t HeadlessAccessibility::waitingCalls() const {
  std::lock_guard lock(mutex_);
  return waitingCalls_;
}

// element() takes the lock and returns a copy, so the layout computation runs on that copy outside
// the lock.
std::optional<foundation::Rect> HeadlessAccessibility::boundsForRange(int processIdentifier, int elementId,
                                                                      AccessibleRange range) const {
  const auto found = element(processIdentifier, elementId);
  if (!found) return std::nullopt;
  return found->boundsForRange(range);
}

// The three writers go through updateElement, so each can target the application element and each
// creates the process record.
bool HeadlessAccessibility::setValue(int processIdentifier, int elementId, const std::string& text) {
  return updateElement(processIdentifier, elementId, [&](AccessibleElement& target) { target.value = text; });
}

bool HeadlessAccessibility::setSelectedTextRange(int processIdentifier, int elementId,
                                                 AccessibleRange range) {
  return updateElement(processIdentifier, elementId,
                       [&](AccessibleElement& target) { target.selectedTextRange = range; });
}

bool HeadlessAccessibility::setAttribute(int processIdentifier, int elementId, const std::string& name,
                                         const AccessibleValue& value) {
  return updateElement(processIdentifier, elementId, [&](AccessibleElement& target) {
    // A name written again overwrites its earlier value.
    target.otherAttributes.insert_or_assign(name, value);
  });
}

std::vector<AccessibilityCall> HeadlessAccessibility::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void HeadlessAccessibility::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

// Every event, of any type, is recorded before any check, so receivedKeyEvents also holds key ups
// and events for processes with no focused text element.
void HeadlessAccessibility::deliverKeyEvent(int processIdentifier, InputEvent event) {
  std::lock_guard lock(mutex_);
  Process& process = processes_[processIdentifier];
  process.receivedKeyEvents.push_back(event);
  if (event.type != "keyDown" || !process.focusedElementId) return;
  AccessibleElement* element = findElement(process, *process.focusedElementId);
  if (element == nullptr || !element->isText()) return;

  // Characters take precedence over the Return fallback; an event with neither changes nothing.
  std::string inserted = event.characters;
  if (inserted.empty() && event.keyCode == kReturnKeyCode) inserted = "\n";
  if (inserted.empty()) return;

  std::string text = element->value.value_or("");
  const auto length = static_cast<std::int64_t>(foundation::utf16Length(text));
  // A selection that does not lie within the text puts the caret at the end, as a field does when it
  // gains the focus without one.
  AccessibleRange selection = element->selectedTextRange.value_or(AccessibleRange{length, 0});
  // Comparing length against length - location avoids adding location and length. For example,
  // with "abc" (length 3) a selection {5,0} lies outside the text and becomes {3,0}, which
  // appends.
  if (selection.location < 0 || selection.length < 0 || selection.location > length ||
      selection.length > length - selection.location) {
    selection = {length, 0};
  }
  // Ranges count UTF-16 units, so they are turned into byte offsets in the UTF-8 text before the
  // replacement.
  const std::size_t start = foundation::utf8Offset(text, static_cast<std::size_t>(selection.location));
  const std::size_t end =
      foundation::utf8Offset(text, static_cast<std::size_t>(selection.location + selection.length));
  text.replace(start, end - start, inserted);
  element->value = std::move(text);
  // The caret advances by the insertion's UTF-16 length. Replacing {1,1} in "abc" with "é" gives
  // "aéc" with the caret at {2,0}, although "é" takes two bytes.
  element->selectedTextRange =
      AccessibleRange{selection.location + static_cast<std::int64_t>(foundation::utf16Length(inserted)), 0};
}

// An unknown process gives an empty list and no record is created.
std::vector<InputEvent> HeadlessAccessibility::receivedKeyEvents(int processIdentifier) const {
  std::lock_guard lock(mutex_);
  const auto found = processes_.find(processIdentifier);
  if (found == processes_.end()) return {};
  return found->second.receivedKeyEvents;
}

}  // namespace desktop
