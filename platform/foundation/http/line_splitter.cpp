#include "platform/foundation/http/line_splitter.h"

#include <algorithm>

namespace foundation {

namespace {

bool isLineEnd(char byte) { return byte == '\n' || byte == '\r'; }

// From this length on a line is handed over in the buffer that holds it instead of as a copy; shorter
// ones are copied, so the buffer keeps its room for the next bytes.
constexpr std::size_t kLongLineLength = 1 << 16;

}  // namespace

LineSplitter::LineSplitter(std::size_t maximumLineLength) : maximumLineLength_(maximumLineLength) {}

bool LineSplitter::append(std::string_view bytes) {
  if (hasOverlongLine_) return false;
  // Every line the bytes complete, and the one they leave open, is measured here once, so that a line
  // past the maximum is never held: its bytes are dropped as soon as it is too long.
  std::size_t lineStart = 0;              // in `bytes`, where the line being measured starts
  std::size_t carried = openLineLength_;  // bytes of that line that arrived before `bytes`
  bool isOverlong = false;
  for (std::size_t at = 0; at < bytes.size() && !isOverlong; ++at) {
    if (!isLineEnd(bytes[at])) continue;
    isOverlong = carried + (at - lineStart) > maximumLineLength_;
    if (!isOverlong) {
      lineStart = at + 1;
      carried = 0;
    }
  }
  isOverlong = isOverlong || carried + (bytes.size() - lineStart) > maximumLineLength_;
  if (isOverlong) {
    hasOverlongLine_ = true;
    // The part of the line held from earlier bytes is unterminated, so none of it has been handed out.
    buffer_.resize(buffer_.size() - carried);
    scanned_ = std::min(scanned_, buffer_.size());
    bytes = bytes.substr(0, lineStart);
    openLineLength_ = 0;
  } else {
    openLineLength_ = carried + (bytes.size() - lineStart);
  }
  // Drop the bytes already handed out before growing, so the buffer stays about one line long.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
  }
  buffer_.append(bytes);
  return !hasOverlongLine_;
}

std::string LineSplitter::takeLine(std::size_t end) {
  const std::size_t after = std::min(end + 1, buffer_.size());
  isAfterCarriageReturn_ = end < buffer_.size() && buffer_[end] == '\r';
  std::string line;
  if (end - start_ >= kLongLineLength && buffer_.size() - after < end - start_) {
    // The line is most of the buffer (a long line): the buffer itself becomes the line and only the
    // bytes after it are copied, so a long line is never held twice.
    std::string rest = buffer_.substr(after);
    line = std::move(buffer_);
    line.resize(end);
    line.erase(0, start_);
    buffer_ = std::move(rest);
    start_ = 0;
  } else {
    line.assign(buffer_, start_, end - start_);
    start_ = after;
  }
  scanned_ = start_;
  return line;
}

std::optional<std::string> LineSplitter::nextLine() {
  if (isAfterCarriageReturn_ && start_ < buffer_.size()) {
    isAfterCarriageReturn_ = false;
    if (buffer_[start_] == '\n') scanned_ = ++start_;
  }
  const auto begin = buffer_.begin();
  const auto found = std::find_if(begin + static_cast<std::ptrdiff_t>(scanned_), buffer_.end(), isLineEnd);
  if (found == buffer_.end()) {
    scanned_ = buffer_.size();
    return std::nullopt;
  }
  return takeLine(static_cast<std::size_t>(found - begin));
}

std::optional<std::string> LineSplitter::finish() {
  if (auto line = nextLine()) return line;
  if (start_ == buffer_.size()) return std::nullopt;
  std::string rest = takeLine(buffer_.size());
  buffer_.clear();
  start_ = 0;
  scanned_ = 0;
  openLineLength_ = 0;
  return rest;
}

}  // namespace foundation
