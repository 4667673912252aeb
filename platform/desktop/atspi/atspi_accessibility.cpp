/*
 * Answers the desktop accessibility service from the AT-SPI bus. Each call becomes a Wanted set of
 * reads, and fetch asks the bus only for those, mapping AT-SPI roles and states to the platform's
 * roles and character offsets to UTF-16 ranges. Under mutex_ it keeps, per process, a list of
 * object references whose index is the element number (0 the application) and the last text read
 * per element, plus a map from bus names to processes. findApplication rebuilds a process's list
 * whenever it locates the application anew; writes convert UTF-16 ranges back to characters before
 * calling the bus.
 */
#include "platform/desktop/atspi/atspi_accessibility.h"

#include <atspi/atspi-constants.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/foundation/utf16.h"

namespace desktop::atspi {
namespace {

// A window's focused element is looked for in at most this many of the application's windows.
constexpr std::size_t kMostWindowsSearched = 16;

// A process exists when signal 0 can be sent to it, or when sending fails only for lack of
// permission (EPERM); identifiers of 0 and below are never treated as running, which also keeps
// kill from addressing a process group.
bool isProcessRunning(int processIdentifier) {
  return processIdentifier > 0 && (::kill(processIdentifier, 0) == 0 || errno == EPERM);
}

// Offsets of AT-SPI count characters (Unicode scalars); the platform counts UTF-16 code units.
std::int64_t utf16OffsetOfCharacter(const std::vector<char32_t>& scalars, std::int64_t characterOffset) {
  // Adds 1 unit per scalar up to U+FFFF and 2 above, stopping at the end of the text: for a,
  // U+1F600, b, character offset 2 gives 3 units, and offset 9 gives 4, the whole text.
  std::int64_t units = 0;
  for (std::int64_t i = 0; i < characterOffset && i < std::int64_t(scalars.size()); ++i)
    units += scalars[std::size_t(i)] > 0xFFFF ? 2 : 1;
  return units;
}

// The character offset of a UTF-16 offset; nothing when it lies beyond the text or inside a character.
std::optional<std::int64_t> characterOffsetOfUtf16(const std::vector<char32_t>& scalars, std::int64_t units) {
  // Walks the scalars until the counted units reach `units`: for a, U+1F600, b, units 3 gives 2
  // characters and units 4 (the end) gives 3, while 2 falls inside the second scalar and 5 lies
  // past the end, so both give nothing.
  if (units < 0) return std::nullopt;
  std::int64_t counted = 0;
  std::int64_t characters = 0;
  for (const char32_t scalar : scalars) {
    if (counted == units) return characters;
    if (counted > units) return std::nullopt;
    counted += scalar > 0xFFFF ? 2 : 1;
    ++characters;
  }
  return counted == units ? std::optional<std::int64_t>(characters) : std::nullopt;
}

// Whether a role needs the state set to be named: text roles are one or several lines, and the
// sections of web pages and editors are text where they are editable.
bool roleDependsOnStates(std::uint32_t role) {
  // These are exactly the roles for which platformRole consults the states, so every other role is
  // named without a states read.
  switch (AtspiRole(role)) {
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_SECTION:
      return true;
    default:
      return false;
  }
}

// The platform's role of an element.
std::string platformRole(std::uint32_t role, std::uint64_t states) {
  // The multi-line state decides between a text area and a text field; any role not listed below
  // becomes AXUnknown.
  const auto lines = [&] { return hasState(states, ATSPI_STATE_MULTI_LINE) ? "AXTextArea" : "AXTextField"; };
  switch (AtspiRole(role)) {
    case ATSPI_ROLE_PASSWORD_TEXT:
      return "AXSecureTextField";
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_PARAGRAPH:
      return lines();
    case ATSPI_ROLE_COMBO_BOX:
      return "AXComboBox";
    case ATSPI_ROLE_APPLICATION:
      return "AXApplication";
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
      return "AXWindow";
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
      return "AXButton";
    case ATSPI_ROLE_CHECK_BOX:
      return "AXCheckBox";
    case ATSPI_ROLE_RADIO_BUTTON:
      return "AXRadioButton";
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
      return "AXStaticText";
    case ATSPI_ROLE_MENU_BAR:
      return "AXMenuBar";
    case ATSPI_ROLE_MENU:
      return "AXMenu";
    case ATSPI_ROLE_MENU_ITEM:
      return "AXMenuItem";
    case ATSPI_ROLE_LIST:
      return "AXList";
    case ATSPI_ROLE_SCROLL_PANE:
      return "AXScrollArea";
    case ATSPI_ROLE_IMAGE:
      return "AXImage";
    case ATSPI_ROLE_LINK:
      return "AXLink";
    case ATSPI_ROLE_TABLE:
      return "AXTable";
    case ATSPI_ROLE_TOOL_BAR:
      return "AXToolbar";
    case ATSPI_ROLE_DOCUMENT_WEB:
      return "AXWebArea";
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_SECTION:
      // Editable regions of web pages and editors come as sections with text.
      if (hasState(states, ATSPI_STATE_EDITABLE)) return lines();
      return "AXGroup";
    default:
      return "AXUnknown";
  }
}

// Only elements with these roles get text, character count, selection and range bounds read, and
// only they accept text and selection writes.
bool isTextRole(const std::string& role) {
  return role == "AXTextArea" || role == "AXTextField" || role == "AXComboBox";
}

// An attribute counts as named whether it is the call's single attribute or one of its list, so
// read and readMultiple are handled alike.
bool names(const AccessibilityCall& call, std::string_view attribute) {
  if (call.attribute == attribute) return true;
  return std::find(call.attributes.begin(), call.attributes.end(), attribute) != call.attributes.end();
}

}  // namespace

// bus_ stays null when no accessibility bus is found; findApplication and reach then answer
// nothing.
AtspiAccessibility::AtspiAccessibility() : bus_(AtspiBus::connect()) {
  if (!bus_)
    foundation::log("Accessibility: the session has no accessibility bus; other applications cannot be read");
}

AtspiAccessibility::~AtspiAccessibility() = default;

AtspiAccessibility::Wanted AtspiAccessibility::wantedFor(const AccessibilityCall& call) {
  using Kind = AccessibilityCall::Kind;
  Wanted wanted;
  // Text is also wanted when the selection is, because fetch converts the selection to UTF-16 over
  // the element's text and skips it without that text.
  switch (call.kind) {
    case Kind::read:
    case Kind::readMultiple:
      wanted.name = names(call, "AXTitle");
      wanted.extents = names(call, "AXPosition") || names(call, "AXSize");
      wanted.selection = names(call, "AXSelectedTextRange") || names(call, "AXSelectedText");
      wanted.text = wanted.selection || names(call, "AXValue");
      wanted.characterCount = names(call, "AXNumberOfCharacters");
      wanted.focus = names(call, "AXFocusedUIElement");
      break;
    case Kind::readActionNames:
      // An action-names read skips the role read altogether, and fetch answers from the action
      // list alone.
      wanted.role = false;
      wanted.actions = true;
      break;
    case Kind::readAttributeNames:
      return everything();
    case Kind::readParameterized:
      wanted.boundsOfRange = call.range;
      break;
    case Kind::write:
      break;
  }
  return wanted;
}

AtspiAccessibility::Wanted AtspiAccessibility::everything() {
  Wanted wanted;
  wanted.name = wanted.extents = wanted.text = wanted.selection = wanted.actions = true;
  return wanted;
}

std::optional<ObjectRef> AtspiAccessibility::findApplication(int processIdentifier) const {
  // This program's own windows are there for the person's screen reader, never for this program to read:
  // a read would also wait on the very main loop that answers it.
  if (!bus_ || processIdentifier == ::getpid() || !isProcessRunning(processIdentifier)) {
    // A process that is gone or excluded loses its element list and remembered texts, so its
    // element numbers no longer resolve.
    forgetProcess(processIdentifier);
    return std::nullopt;
  }
  {
    std::lock_guard lock(mutex_);
    // The front of a process's element list is its application, so a non-empty list answers
    // without asking the bus.
    if (const auto known = processes_.find(processIdentifier);
        known != processes_.end() && !known->second.elements.empty())
      return known->second.elements.front();
  }
  // Otherwise each application on the bus is matched to its process; owners of bus names are
  // cached in busProcesses_ so later searches skip that lookup.
  const auto applications = bus_->applications();
  if (!applications) return std::nullopt;
  for (const ObjectRef& application : *applications) {
    std::optional<int> owner;
    {
      std::lock_guard lock(mutex_);
      if (const auto known = busProcesses_.find(application.busName); known != busProcesses_.end())
        owner = known->second;
    }
    if (!owner) {
      owner = bus_->processOf(application.busName);
      // A bus name whose owner cannot be read is skipped and not cached, so it is asked again next
      // time.
      if (!owner) continue;
      std::lock_guard lock(mutex_);
      busProcesses_[application.busName] = *owner;
    }
    if (*owner != processIdentifier) continue;
    std::lock_guard lock(mutex_);
    Process& process = processes_[processIdentifier];
    // Finding the application anew restarts the element list at it and drops the remembered texts:
    // numbers handed out earlier may then name other objects or none.
    process.elements = {application};
    process.texts.clear();
    return application;
  }
  return std::nullopt;
}

void AtspiAccessibility::forgetProcess(int processIdentifier) const {
  std::lock_guard lock(mutex_);
  processes_.erase(processIdentifier);
}

std::optional<ObjectRef> AtspiAccessibility::objectOf(int processIdentifier, int elementId) const {
  const auto application = findApplication(processIdentifier);
  // Negative numbers never name an element; other numbers index the list that idOf builds, and a
  // number beyond its end answers nothing.
  if (!application || elementId < 0) return std::nullopt;
  if (elementId == kApplicationElementId) return application;
  std::lock_guard lock(mutex_);
  const auto& elements = processes_[processIdentifier].elements;
  if (std::size_t(elementId) >= elements.size()) return std::nullopt;
  return elements[std::size_t(elementId)];
}

int AtspiAccessibility::idOf(int processIdentifier, const ObjectRef& object) const {
  std::lock_guard lock(mutex_);
  auto& elements = processes_[processIdentifier].elements;
  // An object already listed keeps its number; a new one is appended, so numbers grow from 1 in
  // the order objects are first seen.
  if (const auto found = std::find(elements.begin(), elements.end(), object); found != elements.end())
    return int(found - elements.begin());
  elements.push_back(object);
  return int(elements.size() - 1);
}

std::optional<int> AtspiAccessibility::findFocused(int processIdentifier,
                                                   const ObjectRef& application) const {
  const auto windows = bus_->children(application);
  if (!windows) return std::nullopt;
  // The application searches each window's tree itself, in one call, however large the tree is.
  for (std::size_t i = 0; i < windows->size() && i < kMostWindowsSearched; ++i) {
    const ObjectRef& window = (*windows)[i];
    // Null references are skipped; windows are tried in child order, at most kMostWindowsSearched
    // of them, and the first with a focused descendant decides.
    if (window.isNull()) continue;
    if (const auto focused = bus_->firstDescendantInState(window, ATSPI_STATE_FOCUSED))
      return idOf(processIdentifier, *focused);
  }
  return std::nullopt;
}

void AtspiAccessibility::rememberText(int processIdentifier, int elementId, const std::string& text) const {
  std::lock_guard lock(mutex_);
  // The text is stored with its count of Unicode scalars, the unit the bus counts characters in,
  // for the check in currentText.
  processes_[processIdentifier].texts[elementId] =
      ReadText{text, std::int64_t(foundation::unicodeScalars(text).size())};
}

std::optional<std::string> AtspiAccessibility::currentText(int processIdentifier, int elementId,
                                                           const ObjectRef& object) const {
  std::optional<ReadText> remembered;
  {
    std::lock_guard lock(mutex_);
    const auto& texts = processes_[processIdentifier].texts;
    if (const auto found = texts.find(elementId); found != texts.end()) remembered = found->second;
  }
  // When the bus still reports the remembered character count, the remembered text is used without
  // reading the whole text again; a failed count read never matches, so the text is read afresh.
  if (remembered && bus_->characterCount(object) == remembered->characters) return remembered->text;
  auto text = bus_->text(object);
  // A failed text read leaves the remembered text in place and answers nothing.
  if (text) rememberText(processIdentifier, elementId, *text);
  return text;
}

std::optional<AccessibleElement> AtspiAccessibility::fetch(int processIdentifier, int elementId,
                                                           const Wanted& wanted) const {
  auto object = objectOf(processIdentifier, elementId);
  if (!object) return std::nullopt;
  AccessibleElement element;
  // Without the role, the answer carries only the action names and an empty role.
  if (!wanted.role) {
    // The action read itself says whether the element is still there.
    const auto actions = bus_->actionNames(*object);
    if (!actions) return std::nullopt;
    element.actionNames = *actions;
    return element;
  }
  auto role = bus_->role(*object);
  if (!role && elementId == kApplicationElementId) {
    // The application may have come back on the bus under a new name.
    forgetProcess(processIdentifier);
    // Retried once: objectOf runs findApplication again, which searches the bus and restarts the
    // element list.
    object = objectOf(processIdentifier, elementId);
    role = object ? bus_->role(*object) : std::nullopt;
  }
  // A failed role read means the element is gone, and nothing is answered.
  if (!role) return std::nullopt;
  std::uint64_t states = 0;
  // States are read only where the role's name depends on them; otherwise states stays 0, which
  // platformRole does not consult for such roles. A failed states read also counts as the element
  // being gone.
  if (roleDependsOnStates(*role)) {
    const auto read = bus_->states(*object);
    if (!read) return std::nullopt;
    states = *read;
  }

  element.role = platformRole(*role, states);
  if (*role == ATSPI_ROLE_PASSWORD_TEXT) element.subrole = "AXSecureTextField";
  if (elementId == kApplicationElementId) bus_->attributes(*object);
  if (wanted.name) {
    // An empty name gives no title, as a missing one does.
    if (auto name = bus_->name(*object); name && !name->empty()) element.title = std::move(*name);
  }
  if (wanted.extents) {
    // Failed extents leave position and size unset without failing the answer, unlike failed
    // action names below.
    if (const auto extents = bus_->extents(*object)) {
      element.position = extents->origin;
      element.size = extents->size;
    }
  }
  if (wanted.actions) {
    const auto actions = bus_->actionNames(*object);
    if (!actions) return std::nullopt;
    element.actionNames = *actions;
  }
  // Only the application element answers the focus; for other elements focusedElementId stays
  // unset even when asked.
  if (wanted.focus && elementId == kApplicationElementId)
    element.focusedElementId = findFocused(processIdentifier, *object);

  const bool isText = isTextRole(element.role);
  if (isText && wanted.text) {
    // A fresh text read also refreshes what currentText remembers.
    element.value = bus_->text(*object);
    if (element.value) rememberText(processIdentifier, elementId, *element.value);
  }
  if (isText && wanted.characterCount) {
    // The count is given in Unicode scalars as the bus reports it, not in UTF-16 units.
    if (const auto count = bus_->characterCount(*object))
      element.otherAttributes["AXNumberOfCharacters"] = double(*count);
  }
  if (isText && wanted.selection && element.value) {
    const auto scalars = foundation::unicodeScalars(*element.value);
    std::optional<CharacterRange> selected;
    // The first selection is used when there is one; otherwise the caret becomes an empty range at
    // its offset, so a caret at character 2 of xyz gives {2, 0}.
    if (bus_->selectionCount(*object).value_or(0) > 0) selected = bus_->selection(*object, 0);
    if (!selected) {
      if (const auto caret = bus_->caretOffset(*object)) selected = CharacterRange{*caret, *caret};
    }
    // Negative offsets give no selection, and a backward selection is put in order: for a,
    // U+1F600, b with characters 3 to 1, start 1 and end 3 become location 1 and length 3.
    if (selected && selected->start >= 0 && selected->end >= 0) {
      const std::int64_t start = std::min(selected->start, selected->end);
      const std::int64_t end = std::max(selected->start, selected->end);
      const std::int64_t location = utf16OffsetOfCharacter(scalars, start);
      element.selectedTextRange = AccessibleRange{location, utf16OffsetOfCharacter(scalars, end) - location};
    }
  }
  // Range bounds need a text role, a non-negative length and areTextBoundsOnScreen_; the text
  // comes through currentText, so a repeated read of an unchanged element avoids fetching the
  // whole text.
  if (isText && wanted.boundsOfRange && wanted.boundsOfRange->length >= 0 && areTextBoundsOnScreen_) {
    if (const auto text = currentText(processIdentifier, elementId, *object)) {
      const auto scalars = foundation::unicodeScalars(*text);
      const auto start = characterOffsetOfUtf16(scalars, wanted.boundsOfRange->location);
      const auto end =
          characterOffsetOfUtf16(scalars, wanted.boundsOfRange->location + wanted.boundsOfRange->length);
      // Both ends must fall on scalar boundaries within the text; a range that splits a surrogate
      // pair, starts below 0 or runs past the end gets no bounds.
      if (start && end) element.rangeBounds = bus_->rangeExtents(*object, {*start, *end});
    }
  }
  return element;
}

std::optional<AccessibleElement> AtspiAccessibility::reach(const AccessibilityCall& call) {
  // Process 0 is the system-wide element: only its role is answered, and no bus call is made for
  // it.
  if (call.processIdentifier == 0) {
    if (!bus_) return std::nullopt;
    AccessibleElement systemWide;
    systemWide.role = "AXSystemWide";
    return systemWide;
  }
  return fetch(call.processIdentifier, call.elementId, wantedFor(call));
}

std::optional<AccessibleElement> AtspiAccessibility::element(int processIdentifier, int elementId) const {
  // Uses the reads that everything() selects, so no focus search and no character count are made
  // here.
  return fetch(processIdentifier, elementId, everything());
}

std::optional<int> AtspiAccessibility::focusedElementId(int processIdentifier) const {
  Wanted wanted;
  wanted.focus = true;
  // Focus is answered only for the application element, so element 0 is fetched with focus wanted.
  const auto application = fetch(processIdentifier, kApplicationElementId, wanted);
  return application ? application->focusedElementId : std::nullopt;
}

std::optional<foundation::Rect> AtspiAccessibility::boundsForRange(int processIdentifier, int elementId,
                                                                   AccessibleRange range) const {
  Wanted wanted;
  wanted.boundsOfRange = range;
  // fetch gives no bounds when the element is not text, the range does not map to characters or
  // areTextBoundsOnScreen_ is false.
  const auto found = fetch(processIdentifier, elementId, wanted);
  return found ? found->rangeBounds : std::nullopt;
}

bool AtspiAccessibility::setValue(int processIdentifier, int elementId, const std::string& text) {
  const auto object = objectOf(processIdentifier, elementId);
  // The describing fetch confirms the element is still there and has a text role before its
  // contents are replaced; other roles fail.
  const auto described = object ? fetch(processIdentifier, elementId, Wanted{}) : std::nullopt;
  if (!described || !isTextRole(described->role)) return false;
  return bus_->setTextContents(*object, text);
}

bool AtspiAccessibility::setSelectedTextRange(int processIdentifier, int elementId, AccessibleRange range) {
  Wanted wanted;
  wanted.text = true;
  const auto object = objectOf(processIdentifier, elementId);
  const auto described = object ? fetch(processIdentifier, elementId, wanted) : std::nullopt;
  // Offsets are converted against the text just read: for a, U+1F600, b, {1, 2} becomes characters
  // 1 to 2, while {2, 1} starts inside a surrogate pair and fails.
  if (!described || !isTextRole(described->role) || !described->value || range.length < 0) return false;
  const auto scalars = foundation::unicodeScalars(*described->value);
  const auto start = characterOffsetOfUtf16(scalars, range.location);
  const auto end = characterOffsetOfUtf16(scalars, range.location + range.length);
  if (!start || !end) return false;
  // An empty range moves the caret instead of selecting.
  if (*start == *end) return bus_->setCaretOffset(*object, *start);
  // An existing first selection is replaced; with none, a new selection is added.
  if (bus_->selectionCount(*object).value_or(0) > 0) return bus_->setSelection(*object, 0, {*start, *end});
  return bus_->addSelection(*object, {*start, *end});
}

bool AtspiAccessibility::setAttribute(int processIdentifier, int /*elementId*/, const std::string& name,
                                      const AccessibleValue& value) {
  // Only these two names are accepted, and only with the boolean true; anything else fails without
  // any bus call.
  if (name != "AXManualAccessibility" && name != "AXEnhancedUserInterface") return false;
  const bool* isOn = std::get_if<bool>(&value);
  if (isOn == nullptr || !*isOn || !bus_) return false;
  // Process 0, the system-wide element, needs no running check.
  if (processIdentifier != 0 && !isProcessRunning(processIdentifier)) return false;
  // The write becomes setting the IsEnabled accessibility status to true, which names neither the
  // process nor the element; its result is the answer.
  return setAccessibilityStatus("IsEnabled", true);
}

}  // namespace desktop::atspi
