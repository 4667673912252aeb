// A failure described by a text that can be shown to the user as it stands.
#pragma once

#include <stdexcept>
#include <string>

namespace foundation {

// The text is kept whole, bytes and all: what() is a C string and ends at the first NUL byte, so a text
// that holds one (a service's message may) is read through text().
class TextError : public std::runtime_error {
 public:
  explicit TextError(std::string text) : std::runtime_error(text), text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace foundation
