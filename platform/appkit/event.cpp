/*
 * Maps event types to and from their names, builds Event values for key, pointer and scroll-wheel
 * input, converts the desktop's input events, and reads a special key from a key event's text.
 * Both name lookups share the one table below. fromInputEvent depends on eventTypeFromName, so a
 * desktop event whose type name is not in the table or its aliases produces no Event at all.
 * specialKey depends on SpecialKey::fromCharacter, so both must agree on which characters are
 * special.
 */
#include "platform/appkit/event.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/desktop/desktop.h"
#include "platform/desktop/workspace_service.h"
#include "platform/foundation/utf16.h"  // unicodeScalars, utf8

namespace appkit {
namespace {

// Each EventType appears once; both lookups scan the table linearly, so a type added to the enum
// but not here gets an empty name and can never be parsed.
constexpr std::array<std::pair<EventType, std::string_view>, 16> kEventTypeNames{{
    {EventType::leftMouseDown, "leftMouseDown"},
    {EventType::leftMouseUp, "leftMouseUp"},
    {EventType::rightMouseDown, "rightMouseDown"},
    {EventType::rightMouseUp, "rightMouseUp"},
    {EventType::mouseMoved, "mouseMoved"},
    {EventType::leftMouseDragged, "leftMouseDragged"},
    {EventType::rightMouseDragged, "rightMouseDragged"},
    {EventType::mouseEntered, "mouseEntered"},
    {EventType::mouseExited, "mouseExited"},
    {EventType::keyDown, "keyDown"},
    {EventType::keyUp, "keyUp"},
    {EventType::flagsChanged, "flagsChanged"},
    {EventType::scrollWheel, "scrollWheel"},
    {EventType::otherMouseDown, "otherMouseDown"},
    {EventType::otherMouseUp, "otherMouseUp"},
    {EventType::otherMouseDragged, "otherMouseDragged"},
}};

}  // namespace

std::string_view eventTypeName(EventType type) {
  for (const auto& [candidate, name] : kEventTypeNames) {
    if (candidate == type) return name;
  }
  // Reached only for a value missing from the table, such as a raw number cast to EventType.
  return {};
}

std::optional<EventType> eventTypeFromName(std::string_view name) {
  for (const auto& [type, candidate] : kEventTypeNames) {
    if (candidate == name) return type;
  }
  // These aliases are tried only after the table fails, and eventTypeName never returns them, so
  // "mouseDown" turns into "leftMouseDown" on a round trip.
  if (name == "mouseDown") return EventType::leftMouseDown;
  if (name == "mouseUp") return EventType::leftMouseUp;
  if (name == "mouseDragged") return EventType::leftMouseDragged;
  return std::nullopt;
}

std::optional<SpecialKey> SpecialKey::fromCharacter(char32_t character) {
  switch (character) {
    // The control codes the header names enter, backspace, tab, newline, carriage return, back tab
    // and delete; any other control character, for example 0x1B, gives nothing.
    case 0x03:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case 0x19:
    case 0x7F:
      return SpecialKey{character};
    default:
      break;
  }
  // The platform reserves U+F700 to U+F8FF for keys without a character of their own.
  if (character >= 0xF700 && character <= 0xF8FF) return SpecialKey{character};
  // An ordinary character, for example 'a' (0x61) or 0xF900, which lies above the reserved range.
  return std::nullopt;
}

std::string SpecialKey::characters() const { return foundation::utf8(rawValue); }

Event Event::keyEvent(EventType type, std::uint16_t keyCode, ModifierFlags modifierFlags,
                      std::string characters, std::optional<std::string> charactersIgnoringModifiers) {
  Event event;
  event.type_ = type;
  event.keyCode_ = keyCode;
  event.modifierFlags_ = modifierFlags;
  // value_or copies characters before the next line moves it away; swapping the two lines would
  // fill the default from a moved-from string.
  event.charactersIgnoringModifiers_ = charactersIgnoringModifiers.value_or(characters);
  event.characters_ = std::move(characters);
  return event;
}

namespace {

// A press or release of one of the pointer's buttons.
bool isButtonEvent(EventType type) {
  switch (type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
      return true;
    default:
      return false;
  }
}

}  // namespace

Event Event::mouseEvent(EventType type, foundation::Point locationInWindow, ModifierFlags modifierFlags,
                        int windowNumber, int clickCount) {
  Event event;
  event.type_ = type;
  event.modifierFlags_ = modifierFlags;
  event.locationInWindow_ = locationInWindow;
  event.windowNumber_ = windowNumber;
  // The count is kept only for presses and releases, so a mouseMoved built with clickCount 2
  // stores 0.
  event.clickCount_ = isButtonEvent(type) ? clickCount : 0;
  return event;
}

Event Event::scrollWheelEvent(foundation::Point locationInWindow, double deltaX, double deltaY,
                              ModifierFlags modifierFlags, int windowNumber) {
  // Built through mouseEvent so that location, flags and window are set the same way; clickCount
  // ends up 0 because scrollWheel is not a button event.
  Event event = mouseEvent(EventType::scrollWheel, locationInWindow, modifierFlags, windowNumber);
  event.scrollingDeltaX_ = deltaX;
  event.scrollingDeltaY_ = deltaY;
  return event;
}

std::optional<foundation::Point> Event::mouseLocation() {
  desktop::Desktop* desktop = desktop::Desktop::current();
  // Nothing when no desktop is installed; otherwise whatever the workspace reports, which may
  // itself be nothing.
  return desktop != nullptr ? desktop->workspace().pointerLocation() : std::nullopt;
}

std::optional<Event> Event::fromInputEvent(const desktop::InputEvent& input) {
  const auto type = eventTypeFromName(input.type);
  if (!type) return std::nullopt;
  Event event;
  event.type_ = *type;
  // The raw flags are taken unchanged, device-dependent low bits included.
  event.modifierFlags_ = ModifierFlags{input.modifierFlags};
  if (event.isKeyEvent()) {
    event.keyCode_ = input.keyCode;
    event.characters_ = input.characters;
    // The desktop gives one text, so both character fields are equal; no hot-key flags are set, so
    // hotKeyModifierFlags() falls back to modifierFlags.
    event.charactersIgnoringModifiers_ = input.characters;
  } else {
    event.locationInWindow_ = input.location;
    // The desktop's input carries no click count, so every press or release becomes a single
    // click; windowNumber stays 0.
    event.clickCount_ = isButtonEvent(event.type_) ? 1 : 0;
  }
  return event;
}

Event Event::withHotKeyModifierFlags(ModifierFlags flags) const {
  Event event = *this;
  event.hotKeyModifierFlags_ = flags;
  return event;
}

bool Event::isKeyEvent() const {
  return type_ == EventType::keyDown || type_ == EventType::keyUp || type_ == EventType::flagsChanged;
}

ModifierFlags Event::heldModifiers() const {
  // Example: shift, capsLock and function plus a device-dependent low bit: the mask keeps the
  // three flags and the subtraction leaves only shift.
  return (modifierFlags_ & ModifierFlags::deviceIndependentFlagsMask)
      .subtracting(ModifierFlags::capsLock | ModifierFlags::numericPad | ModifierFlags::function);
}

std::optional<SpecialKey> Event::specialKey() const {
  // flagsChanged counts as a key event for isKeyEvent but never yields a special key here.
  if (type_ != EventType::keyDown && type_ != EventType::keyUp) return std::nullopt;
  const auto scalars = foundation::unicodeScalars(charactersIgnoringModifiers_);
  // Exactly one Unicode scalar is required: empty text or two scalars such as "ab" give nothing.
  if (scalars.size() != 1) return std::nullopt;
  return SpecialKey::fromCharacter(scalars.front());
}

}  // namespace appkit
