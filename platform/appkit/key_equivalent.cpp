/*
 * Matches a key press against a key equivalent by comparing its unmodified text and its Shift,
 * Control, Option and Command flags, folding single ASCII letters to lowercase.
 */
#include "platform/appkit/key_equivalent.h"

#include <cctype>

namespace appkit {
namespace {

std::string lowercasedLetter(std::string text) {
  if (text.size() == 1) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

bool isKeyEquivalent(const Event& event, std::string key, ModifierFlags mask) {
  if (event.type() != EventType::keyDown || key.empty()) return false;
  const auto relevant = ModifierFlags::shift | ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;
  mask = mask & relevant;
  // Example: "E" with Command becomes "e" with Command and Shift.
  if (key.size() == 1 && std::isupper(static_cast<unsigned char>(key[0]))) {
    key = lowercasedLetter(std::move(key));
    mask |= ModifierFlags::shift;
  }
  return lowercasedLetter(event.charactersIgnoringModifiers()) == key && (event.modifierFlags() & relevant) == mask;
}

}  // namespace appkit
