// The desktop's pasteboards: declare the types of new contents, then set data for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {
class PasteboardService;
}  // namespace desktop

namespace appkit {

// The platform's name of the plain-text type.
inline constexpr const char* pasteboardTypeString = "public.utf8-plain-text";

// A handle to one of the desktop's pasteboards. Without a desktop (none installed) every write fails and
// every read gives nothing.
class Pasteboard {
 public:
  // What a person copies and pastes.
  static Pasteboard generalPasteboard() { return Pasteboard(Name::general); }
  // The text a person selected last, in this program or another, which a middle click pastes (the X
  // Window System's primary selection).
  static Pasteboard selectionPasteboard() { return Pasteboard(Name::selection); }

  // Empties the pasteboard and declares the types of its new contents (no owner supplies data lazily);
  // returns the new change count (0 without a desktop).
  std::int64_t declareTypes(const std::vector<std::string>& types) const;
  // Stores the text for a declared type; false when it could not be stored.
  bool setString(const std::string& value, const std::string& type) const;
  std::optional<std::string> stringForType(const std::string& type) const;

 private:
  enum class Name { general, selection };
  explicit Pasteboard(Name name) : name_(name) {}
  desktop::PasteboardService* service() const;

  Name name_;
};

}  // namespace appkit
