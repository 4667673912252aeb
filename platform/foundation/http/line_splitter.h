// Splits a byte stream into lines on the raw bytes (LF, CR LF or CR alone), before any text decoding, so
// a multi-byte character is never cut whatever the pieces the bytes arrive in.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class LineSplitter {
 public:
  // A splitter that holds no line longer than `maximumLineLength` bytes (terminator not counted).
  explicit LineSplitter(std::size_t maximumLineLength = std::numeric_limits<std::size_t>::max());

  // Adds the next bytes of the stream. False once a line is longer than the maximum: the lines complete
  // before it are still given, that line and every byte after it are dropped, and so is anything
  // appended later.
  bool append(std::string_view bytes);
  // The next complete line without its terminator, or nothing until more bytes arrive.
  std::optional<std::string> nextLine();
  // At the end of the stream: the next line, the last one too when it has no terminator; nothing once
  // every byte has been returned.
  std::optional<std::string> finish();
  // Bytes held that do not yet form a complete line (plus complete lines not taken yet).
  std::size_t bufferedSize() const { return buffer_.size() - start_; }
  bool hasOverlongLine() const { return hasOverlongLine_; }
  std::size_t maximumLineLength() const { return maximumLineLength_; }

 private:
  // The line from start_ to `end` (exclusive), its terminator starting at `end`.
  std::string takeLine(std::size_t end);

  std::size_t maximumLineLength_;
  std::string buffer_;
  std::size_t start_ = 0;    // first byte not yet returned
  std::size_t scanned_ = 0;  // bytes from start_ up to this offset hold no line end
  // Bytes after the last line end appended (the line still arriving).
  std::size_t openLineLength_ = 0;
  // The last line end taken was a CR: an LF right after it completes that terminator, it is no line end.
  bool isAfterCarriageReturn_ = false;
  bool hasOverlongLine_ = false;
};

}  // namespace foundation
